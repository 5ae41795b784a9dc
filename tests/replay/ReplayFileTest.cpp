// A replay file comes from outside: whatever is wrong with it gets a clear message and exit code
// 2, never a crash, and nothing in the data folder is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/Program.h"
#include "platform/engine/ReplayFile.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader =
    R"({"replay":1,"scene":"0-Logo","settings":{"path":"/nowhere/settings.json","hash":"0"},)"
    R"("data":[],"flags":{}})"
    "\n";

std::string WithHeader(const std::string& rest) { return kHeader + rest; }

// One bad file and a piece of the message it must bring, searched for anywhere in the error
// output. The text is a std::string because it may hold a null byte, which would end a C string
// early.
struct Malformed {
    const char* what;
    std::string text;
    const char* message;
};

TEST(ReplayFile, AMalformedOrCutFileExitsWithCodeTwoAndSaysWhy) {
    // The binary case gives its length, 5 bytes, because its first byte is null: without the
    // length the string would end there and only repeat the empty case. The cases about flags and
    // data write out a header of their own, since what is wrong lies in the header and WithHeader
    // puts in a valid one.
    const std::vector<Malformed> cases = {
        {"empty", "", "the file is empty"},
        {"not JSON", "hello\n", "line 1: not a JSON object"},
        {"binary", std::string("\x00\xff\xfe{\n", 5), "line 1: not a JSON object"},
        {"a frame first", "{\"f\":1}\n{\"end\":1}\n", "not a replay header"},
        {"another version", "{\"replay\":7,\"scene\":\"0-Logo\"}\n", "replay version 7"},
        {"no scene", "{\"replay\":1}\n", "names no first scene"},
        {"no end line", WithHeader("{\"f\":3,\"back\":true}\n"), "cut short"},
        {"cut inside a line", WithHeader("{\"f\":3,\"ba"), "line 2: the file ends inside"},
        {"frames out of order", WithHeader("{\"f\":5}\n{\"f\":4}\n{\"end\":9}\n"),
         "line 3: frame 4 comes after frame 5"},
        {"frame zero", WithHeader("{\"f\":0}\n{\"end\":1}\n"), "frames count from 1"},
        {"a negative step", WithHeader("{\"f\":1,\"dt\":-0.5}\n{\"end\":1}\n"), "'dt'"},
        {"a step past the clamp", WithHeader("{\"f\":1,\"dt\":2}\n{\"end\":1}\n"), "'dt'"},
        {"an unknown pointer", WithHeader("{\"f\":1,\"pointer\":[[\"poke\",1,2]]}\n{\"end\":1}\n"),
         "a pointer event"},
        {"a pointer far away",
         WithHeader("{\"f\":1,\"pointer\":[[\"up\",1e300,2]]}\n{\"end\":1}\n"), "a pointer event"},
        {"a screen of no size", WithHeader("{\"f\":1,\"screen\":[0,10]}\n{\"end\":1}\n"),
         "'screen'"},
        {"a task without number", WithHeader("{\"f\":1,\"tasks\":[[\"main\"]]}\n{\"end\":1}\n"),
         "a task"},
        {"an unknown field", WithHeader("{\"f\":1,\"warp\":1}\n{\"end\":1}\n"), "unknown field"},
        {"more frames than the end", WithHeader("{\"f\":9}\n{\"end\":3}\n"), "fewer than"},
        {"too many frames", WithHeader("{\"end\":1e30}\n"), "'end'"},
        {"text after the end", WithHeader("{\"end\":1}\n{\"f\":2}\n"), "text after the end"},
        {"nested too deep", WithHeader(std::string(5000, '[') + "\n{\"end\":1}\n"),
         "nested too deeply"},
        {"a flag a replay does not take",
         R"({"replay":1,"scene":"0-Logo","settings":{"path":"s","hash":"0"},"data":[],)"
         R"("flags":{"--trace":"/etc/passwd"}})"
         "\n{\"end\":1}\n",
         "'--trace', which a replay does not take"},
        {"a flag out of range",
         R"({"replay":1,"scene":"0-Logo","settings":{"path":"s","hash":"0"},"data":[],)"
         R"("flags":{"--patient":"9"}})"
         "\n{\"end\":1}\n",
         "flags are refused"},
        {"data out of order",
         R"({"replay":1,"scene":"0-Logo","settings":{"path":"s","hash":"0"},)"
         R"("data":[{"name":"b","size":1,"hash":"0"},{"name":"a","size":1,"hash":"0"}]})"
         "\n{\"end\":1}\n",
         "not in order of name"},
    };
    testing_support::TempDir work;
    // The folder is only named here, not made, so finding it after a run means a run made it. The
    // cases share this path: one that creates it also fails the check for those that follow.
    const fs::path data = work.path() / "data";
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = work.path() / "bad.replay";
        cli_test::WriteFile(file, c.text);
        const cli_test::Outcome outcome =
            cli_test::Run({"--replay", file.string(), "--data-dir", data.string()}, work.path());
        // EXPECT rather than ASSERT, so that a case that fails does not keep the later ones from
        // running.
        EXPECT_TRUE(outcome.exited) << outcome.err;
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(data)) << "a refused replay creates no data folder";
    }
    // No case writes a file named "none", so this run fails at reading the file, before there is
    // any text to parse.
    const cli_test::Outcome missing = cli_test::Run(
        {"--replay", (work.path() / "none").string(), "--data-dir", data.string()}, work.path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read the replay file"), std::string::npos) << missing.err;
}

// Cut anywhere, a file is refused (a run killed while writing it leaves such a file); whole, it
// reads back as it was written.
TEST(ReplayFile, EveryCutOfAFileIsRefusedAndTheWholeReadsBackAsWritten) {
    engine::ReplayLog log;
    log.header.scene = "2-MainMenu";
    log.header.settingsPath = "/a/settings.json";
    log.header.settingsHash = engine::ContentHash("{}");
    // The entries stand in order of name, as the parser demands: the case above with "b" before
    // "a" is refused.
    log.header.data = {{"consent.json", 12, "00ff"}, {"store.sqlite3", 8192, "abcd"}};
    log.header.flags = {{"--patient", "3"}};
    log.header.screen = {1280, 720};
    engine::ReplayFrame first;
    first.frame = 1;
    first.dt = 0.016;
    first.screen = std::pair{1280, 720};
    // The second event names the design point it was made at, as the scripted player's do.
    first.pointers = {{engine::PointerAction::Down, {10.5f, 20.25f}, {}, false},
                      {engine::PointerAction::Move, {11.0f, 0.1f}, {20.625f, 0.1875f}, true}};
    first.tasks = {{"main", 0}, {"picture 3", 0}};
    engine::ReplayFrame later;
    // Frame numbers must rise but may skip: 40 follows 1 here with nothing between them.
    later.frame = 40;
    later.back = true;
    later.focus = {false, true};
    later.pointers = {{engine::PointerAction::Up, {11.0f, 0.1f}, {}, false}};
    log.frames = {first, later};
    // The count may not be below the last frame's number, here 40. Frame 9 with an end of 3 is
    // refused above.
    log.frameCount = 41;
    log.quit = true;
    const std::string text = engine::FormatReplay(log);

    std::string error;
    // The cuts run from no bytes at all to all but the last byte. The full length is left out
    // because that text must parse, which is checked after the loop.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        ASSERT_FALSE(engine::ParseReplay(std::string_view(text).substr(0, cut), error))
            << "a file cut after " << cut << " bytes was taken";
        ASSERT_FALSE(error.empty());
    }
    const auto read = engine::ParseReplay(text, error);
    ASSERT_TRUE(read) << error;
    // Equal text shows that nothing written was lost in reading, but a field the writer left out
    // would be missing from both texts. The checks below therefore compare the values read with
    // those set above.
    EXPECT_EQ(engine::FormatReplay(*read), text);
    EXPECT_EQ(read->frames[0].pointers[0].position, (engine::Vec2{10.5f, 20.25f}));
    // The flag tells an event without a design point from one whose point merely equals the
    // default, so it is checked for both kinds.
    EXPECT_FALSE(read->frames[0].pointers[0].worldGiven);
    EXPECT_TRUE(read->frames[0].pointers[1].worldGiven);
    EXPECT_EQ(read->frames[0].pointers[1].world, (engine::Vec2{20.625f, 0.1875f}));
    EXPECT_EQ(read->frames[1].focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(read->header.data, log.header.data);
}

}  // namespace
