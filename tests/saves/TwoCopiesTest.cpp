// Two copies of the game on one data folder: the second finds the folder in use, says so, and
// plays from what is saved there without writing anything to it; a copy that was killed leaves the
// folder free for the next.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "Saves.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using saves_test::Play;

constexpr const char* kInUse = "another copy of the game is using the data folder";

// Every file of a folder with a digest of its bytes, but SQLite's shared memory between the
// connections to the store and an empty journal, which a reader may make.
std::map<std::string, std::size_t> Contents(const fs::path& folder) {
    std::map<std::string, std::size_t> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = cli_test::ReadFile(entry.path());
        if (name.ends_with("-shm") || (name.ends_with("-wal") && bytes.empty())) continue;
        out[name] = std::hash<std::string>{}(bytes);
    }
    return out;
}

struct Holder {
    const char* what;
    // Starts what holds the folder `data` (played once) while the second copy runs.
    std::unique_ptr<cli_test::Program> (*start)(const fs::path& data, const fs::path& out);
    bool killedFirst;  // the holder is killed (SIGKILL) before the second copy starts
};

std::ostream& operator<<(std::ostream& out, const Holder& h) { return out << h.what; }

std::unique_ptr<cli_test::Program> TheGame(const fs::path& data, const fs::path& out) {
    fs::create_directories(out);
    return std::make_unique<cli_test::Program>(
        std::vector<std::string>{"--headless", "--realtime", "--seconds", "300", "--data-dir",
                                 data.string()},
        out);
}

std::unique_ptr<cli_test::Program> ALockOnly(const fs::path& data, const fs::path& out) {
    fs::create_directories(out);
    return std::make_unique<cli_test::Program>(
        "flock", std::vector<std::string>{(data / "pocket-clinic.lock").string(), "sleep", "300"},
        out);
}

class TwoCopies : public testing::TestWithParam<Holder> {};

TEST_P(TwoCopies, TheSecondWritesNothingToAFolderInUse) {
    const Holder& h = GetParam();
    testing_support::TempDir temp;
    const fs::path data = temp.path() / "data";
    ASSERT_EQ(Play({"--headless", "--autoplay", "--rounds", "1", "--data-dir", data.string()},
                   temp.path() / "first")
                  .exitCode,
              0);
    saves_test::RunSql(data, "UPDATE kv SET value = 5 WHERE key = 'CharacterSelected'");
    const fs::path copy = temp.path() / "copy";
    fs::copy(data, copy);

    auto holder = h.start(data, temp.path() / "holder");
    // The holder has the folder once the lock file is held: a try to take it fails.
    ASSERT_TRUE(cli_test::WaitFor([&] {
        cli_test::Program probe("flock", {"-n", (data / "pocket-clinic.lock").string(), "true"},
                                temp.path());
        return probe.Wait().exitCode != 0;
    })) << "the holder never took the folder";
    if (h.killedFirst) holder->Kill();
    const auto before = Contents(data);

    // Patient 2 on the microscope route: a run that saves both before its treatment.
    const std::vector<std::string> treatment = {"--headless", "--autoplay", "--scene",
                                                "6-MainGame", "--patient",  "2",
                                                "--route",    "microscope", "--data-dir"};
    auto args = [&](const fs::path& dir) {
        auto a = treatment;
        a.push_back(dir.string());
        return a;
    };
    const auto second = Play(args(data), temp.path() / "second");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    if (h.killedFirst) {
        EXPECT_EQ(second.err.find(kInUse), std::string::npos) << second.err;
        EXPECT_EQ(saves_test::Stored(data, "CharacterSelected"), "int 2");
        return;
    }
    EXPECT_NE(second.err.find(kInUse), std::string::npos) << second.err;
    // It played as it would on the folder, from the same saved state...
    const auto alone = Play(args(copy), temp.path() / "alone");
    EXPECT_EQ(second.out, alone.out);
    // ... and left every file of the folder as it was, while the holder still holds it.
    if (std::string(h.what).find("lock") != std::string::npos) {
        EXPECT_EQ(Contents(data), before);
    } else {
        EXPECT_EQ(saves_test::Stored(data, "CharacterSelected"), "int 5");
    }
    EXPECT_TRUE(holder->Running());
}

INSTANTIATE_TEST_SUITE_P(Saves, TwoCopies,
                         testing::Values(Holder{"the game running", TheGame, false},
                                         Holder{"a process holding its lock", ALockOnly, false},
                                         Holder{"the game killed", TheGame, true}),
                         [](const testing::TestParamInfo<Holder>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
