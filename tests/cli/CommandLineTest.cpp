#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Program.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;
using cli_test::ReadFile;
using cli_test::WriteFile;

// Every line a JSON object with "t", "f" and "ev".
bool IsTrace(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        const bool traceLine =
            json.is_object() && json.contains("t") && json.contains("f") && json.contains("ev");
        if (!traceLine) return false;
        ++count;
    }
    return count > 0;
}

// The names of the files that differ between two looks at a folder.
std::string Changed(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
    std::string names;
    auto note = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes) note(name);
    }
    for (const auto& [name, bytes] : after) {
        if (!before.contains(name)) note(name);
    }
    return names;
}

std::string Describe(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

// A work folder as an operator's machine might hold it: a data folder with a store, some notes,
// an earlier trace, links into the data folder.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Run(Args({"--headless", "--seconds", "0.1"})).exitCode, 0);
        ASSERT_TRUE(fs::exists(data() / "store.sqlite3"));
        fs::create_directory(work() / "sub");
        WriteFile(work() / "notes.txt", "my notes\n");
        WriteFile(work() / "picture.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
        WriteFile(work() / "half.jsonl",
                  "{\"t\":0,\"rt\":0,\"f\":0,\"ev\":\"scene\"}\nmy notes\nmore\n");
        // Trace lines for far more than the pieces a file is read in, then a line of notes.
        std::string lines;
        for (int f = 0; lines.size() < 200 * 1024; ++f) {
            lines += "{\"t\":0,\"rt\":0,\"f\":" + std::to_string(f) + ",\"ev\":\"frame\"}\n";
        }
        WriteFile(work() / "notes-at-the-end.jsonl", lines + "my notes\n" + lines);
        fs::create_symlink(data() / "store.sqlite3", work() / "link-to-store");
        fs::create_symlink(data() / "not-yet.jsonl", work() / "dangling-link");
        fs::create_symlink(data(), work() / "link-to-data");
    }

    const fs::path& work() const { return work_.path(); }
    fs::path data() const { return work() / "data"; }
    std::string Data() const { return data().string(); }

    // {work} and {data} in the arguments stand for the two folders; the data folder is given last.
    std::vector<std::string> Args(std::vector<std::string> args) const {
        for (auto& arg : args) {
            for (const auto& [mark, path] : {std::pair{std::string("{work}"), work().string()},
                                             std::pair{std::string("{data}"), Data()}}) {
                const auto at = arg.find(mark);
                if (at != std::string::npos) arg.replace(at, mark.size(), path);
            }
        }
        args.insert(args.end(), {"--data-dir", Data()});
        return args;
    }

    // Every file under the work folder with its bytes (links are not followed).
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(work())) {
            const std::string name = fs::relative(entry.path(), work()).string();
            if (name == "stdout.txt" || name == "stderr.txt") continue;
            if (entry.is_symlink()) {
                files[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                files[name] = ReadFile(entry.path());
            }
        }
        return files;
    }

    Outcome Run(const std::vector<std::string>& args) const { return cli_test::Run(args, work()); }

  private:
    testing_support::TempDir work_;
};

TEST_F(CommandLine, RejectedCommandLinesExitTwoWithAShortMessageAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string said;  // part of the message
    };
    const Case cases[] = {
        {{"--headless", "--seconds", "nan"}, "--seconds"},
        {{"--headless", "--seconds", "inf"}, "--seconds"},
        {{"--headless", "--seconds", "1e300"}, "--seconds"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--seconds", "0"}, "--seconds"},
        {{"--headless", "--seconds", "5s"}, "--seconds"},
        {{"--screenshot", "{work}/shot.png", "--at", "nan"}, "--at"},
        {{"--screenshot", "{work}/shot.png", "--at", "1e300"}, "--at"},
        {{"--screenshot", "{work}/shot.png", "--at-real", "-1"}, "--at-real"},
        {{"--screenshot", "{work}/shot.png", "--at", "1", "--at-real", "2"}, "--at"},
        {{"--headless", "--taps"}, "--taps needs --autoplay"},
        {{"--headless", "--autoplay", "--pause", "nan"}, "--pause"},
        {{"--headless", "--autoplay", "--pause", "-inf"}, "--pause"},
        {{"--headless", "--autoplay", "--pause", "1e300"}, "--pause"},
        {{"--headless", "--window", "1280x720junk"}, "--window"},
        {{"--headless", "--window", "1280x"}, "--window"},
        {{"--headless", "--window", "10x10"}, "--window"},
        {{"--headless", "--autoplay", "--patient", std::to_string(kNoPatient)}, "--patient"},
        {{"--headless", "--autoplay", "--scene", "6-MainGame", "--route", "shortcut"}, "--route"},
        // The whole app counts its rounds and alternates its routes itself.
        {{"--headless", "--autoplay", "--rounds", "0"}, "--rounds"},
        {{"--headless", "--autoplay", "--rounds", "101"}, "--rounds"},
        {{"--headless", "--autoplay", "--scene", "6-MainGame", "--rounds", "2"}, "--rounds"},
        {{"--headless", "--rounds", "2"}, "--rounds"},
        {{"--headless", "--autoplay", "--route", "microscope"}, "--route"},
        {{"--headless", "--autoplay", "--consent", "maybe"}, "--consent"},
        {{"--headless", "--bogus"}, "--bogus"},
        // Settings given with a bad scene are not stored either.
        {{"--autoplay", "--headless", "--patient", "5", "--scene", "nonexistent"}, "nonexistent"},
        {{"--autoplay", "--headless", "--patient", "5", "--route", "microscope", "--seconds",
          "nan"},
         "--seconds"},
        // A trace truncates its file: never one in the data folder, however the path is spelt,
        // and never a file that is not a trace.
        {{"--headless", "--trace", "{data}/store.sqlite3"}, "data folder"},
        {{"--headless", "--trace", "{data}/trace.jsonl"}, "data folder"},
        {{"--headless", "--trace", "{data}"}, "data folder"},
        {{"--headless", "--trace", "{work}/sub/../data/store.sqlite3"}, "data folder"},
        {{"--headless", "--trace", "{work}/link-to-store"}, "data folder"},
        {{"--headless", "--trace", "{work}/link-to-data/analytics.jsonl"}, "data folder"},
        {{"--headless", "--trace", "{work}/dangling-link"}, "data folder"},
        {{"--headless", "--trace", "{work}/notes.txt"}, "not a trace"},
        {{"--headless", "--trace", "{work}/half.jsonl"}, "not a trace"},
        {{"--headless", "--trace", "{work}/notes-at-the-end.jsonl"}, "not a trace"},
        {{"--headless", "--trace", "{work}/picture.png"}, "not a trace"},
        {{"--headless", "--trace", "{work}/sub"}, "folder"},
        // The remote configuration goes over https, or plain http only to this machine.
        {{"--headless", "--remote-config", "http://config.example/c.json"}, "--remote-config"},
        {{"--headless", "--remote-config", "ftp://127.0.0.1/c.json"}, "--remote-config"},
    };
    const auto before = Files();
    for (const auto& c : cases) {
        const auto args = Args(c.args);
        SCOPED_TRACE(Describe(args));
        const Outcome outcome = Run(args);
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
        EXPECT_LT(outcome.err.size(), 400u) << outcome.err;
        EXPECT_FALSE(std::regex_search(outcome.err, std::regex("[0-9]{20}"))) << outcome.err;
        EXPECT_EQ(Changed(before, Files()), "") << "a rejected command line changed these files";
    }
}

TEST_F(CommandLine, TraceIsWrittenToANewFileAnEmptyOneOrOverAnEarlierTrace) {
    ASSERT_EQ(
        Run(Args({"--headless", "--seconds", "0.1", "--trace", "{work}/earlier.jsonl"})).exitCode,
        0);
    const std::string earlier = ReadFile(work() / "earlier.jsonl");
    ASSERT_TRUE(IsTrace(earlier));
    WriteFile(work() / "empty.jsonl", "");
    // A run killed while writing leaves its last line cut short.
    WriteFile(work() / "cut.jsonl", earlier + earlier.substr(0, 20));
    // A long trace, its lines across the pieces it is read in.
    std::string longer;
    while (longer.size() < 200 * 1024) longer += earlier;
    WriteFile(work() / "long.jsonl", longer);
    for (const char* name :
         {"new.jsonl", "empty.jsonl", "earlier.jsonl", "cut.jsonl", "long.jsonl"}) {
        SCOPED_TRACE(name);
        const fs::path trace = work() / name;
        const Outcome outcome =
            Run(Args({"--headless", "--seconds", "0.1", "--trace", trace.string()}));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(IsTrace(ReadFile(trace)));
    }
}

TEST_F(CommandLine, AFailedWriteFailsTheRunWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        fs::path stdoutFile;
        std::uintmax_t fileSizeLimit;  // 0: none; else each file it writes is held to this size
        const char* reason;
    };
    // An output path must be a regular file, so a full disk is played by a file-size limit that
    // the trace or the picture outgrows (a log of a few lines still fits).
    const Case cases[] = {
        // The trace fails when it is closed, or already at its flush during the run.
        {{"--headless", "--seconds", "0.1", "--trace", "{work}/full.jsonl"},
         {},
         2048,
         "File too large"},
        {{"--headless", "--realtime", "--seconds", "2", "--trace", "{work}/full.jsonl"},
         {},
         2048,
         "File too large"},
        {{"--screenshot", "{work}/full.png", "--at", "0.1"}, {}, 16384, "File too large"},
        {{"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "1"},
         "/dev/full",
         0,
         "No space left on device"},
    };
    for (const auto& c : cases) {
        const auto args = Args(c.args);
        SCOPED_TRACE(Describe(args));
        fs::remove(work() / "full.jsonl");
        fs::remove(work() / "full.png");
        const Outcome outcome = c.fileSizeLimit
                                    ? cli_test::RunWithFileSizeLimit(args, work(), c.fileSizeLimit)
                                    : cli_test::Run(args, work(), c.stdoutFile);
        if (outcome.err.find("no front end") != std::string::npos) continue;
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("written"), std::string::npos) << outcome.out;
    }
}

TEST_F(CommandLine, LogLinesGoToStderrAndTheProgramsOwnLinesToStdout) {
    const Outcome outcome =
        Run(Args({"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "1"}));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::regex logLine(R"(^\[[0-9-]+ [0-9:.]+\] \[[a-z]+\] )");
    EXPECT_TRUE(std::regex_match(outcome.out, std::regex("autoplay: treatment done [^\n]*\n")))
        << outcome.out;
    std::istringstream err(outcome.err);
    std::string line;
    int logLines = 0;
    while (std::getline(err, line)) logLines += std::regex_search(line, logLine);
    EXPECT_GT(logLines, 0) << outcome.err;

    const Outcome plain = Run(Args({"--headless", "--seconds", "0.1"}));
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(plain.err.find("headless run ended"), std::string::npos) << plain.err;
}

// The player's own data folder (the default one, under $XDG_DATA_HOME) as a test run finds it.
class DefaultDataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        fs::create_directories(home() / "pocket-clinic");
        fs::create_directories(temp());
        ::setenv("XDG_DATA_HOME", home().c_str(), 1);
        ::setenv("TMPDIR", temp().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    fs::path home() const { return work_.path() / "home"; }
    fs::path temp() const { return work_.path() / "tmp"; }
    fs::path kept() const { return home() / "pocket-clinic"; }
    const fs::path& work_path() const { return work_.path(); }

  private:
    testing_support::TempDir work_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DefaultDataFolder, AutoplayLeavesThePlayersConsentAnswerAndDataUntouched) {
    // The player declined; an autoplay told to accept answers the form in a folder of its own.
    WriteFile(kept() / "consent.json", R"({"answer": "declined"})");
    ASSERT_EQ(cli_test::Run({"--headless", "--seconds", "0.1"}, work_path()).exitCode, 0);
    ASSERT_TRUE(fs::exists(kept() / "store.sqlite3"));
    const std::string consent = ReadFile(kept() / "consent.json");
    const std::string store = ReadFile(kept() / "store.sqlite3");

    const fs::path trace = home() / "trace.jsonl";
    const Outcome outcome = cli_test::Run({"--headless", "--autoplay", "--rounds", "1", "--consent",
                                           "accept", "--trace", trace.string()},
                                          work_path());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(ReadFile(trace).find(R"("op":"form")"), std::string::npos)
        << "the autoplay was shown no consent form";
    EXPECT_EQ(ReadFile(kept() / "consent.json"), consent);
    EXPECT_EQ(ReadFile(kept() / "store.sqlite3"), store);
    // Its own folder is gone with the run.
    EXPECT_TRUE(fs::is_empty(temp())) << fs::directory_iterator(temp())->path();

    // Given a data folder, the autoplay plays on that one.
    const fs::path given = home() / "given";
    ASSERT_EQ(
        cli_test::Run({"--headless", "--autoplay", "--rounds", "1", "--data-dir", given.string()},
                      work_path())
            .exitCode,
        0);
    EXPECT_NE(ReadFile(given / "consent.json").find("consent"), std::string::npos);
    EXPECT_EQ(ReadFile(kept() / "consent.json"), consent);
}

}  // namespace
