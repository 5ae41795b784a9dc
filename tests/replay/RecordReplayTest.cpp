// A headless run recorded with --record plays back with --replay, from a copy of its data folder,
// to the same trace, also when the remote configuration answers from a server at whatever moment
// its worker gets the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "ReplayRuns.h"
#include "cli/Program.h"
#include "net/LoopbackServer.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;

// A remote configuration served on loopback, each answer held back a random while, so that
// the answers reach the game on other frames in every run.
class SlowServer {
  public:
    SlowServer() {
        server_.server().Get("/config.json", [this](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(Delay()));
            r.set_content(R"({"show_banner_ad": false, "banner_ad_retry_delay": 7.5})",
                          "application/json");
        });
        server_.Start();
    }
    std::string Url() const { return server_.Url("/config.json"); }
    int requests() const { return server_.requests(); }

  private:
    int Delay() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::uniform_int_distribution<int>(0, 150)(random_);
    }
    net_test::LoopbackServer server_;
    std::mutex mutex_;
    std::mt19937 random_{std::random_device{}()};
};

class RecordReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        // A data folder that a first run has left, in two copies: one to record on, one to replay.
        replay_test::WriteSettings(settings, {{"remoteConfigPollSeconds", 5}});
        const Outcome first =
            cli_test::Run({"--headless", "--seconds", "2", "--data-dir", (dir / "first").string(),
                           "--settings", settings.string()},
                          dir);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        fs::copy(dir / "first", dir / "recorded", fs::copy_options::recursive);
        fs::copy(dir / "first", dir / "replayed", fs::copy_options::recursive);
    }

    Outcome Record(const std::vector<std::string>& flags) {
        std::vector<std::string> args{
            "--headless",       "--data-dir",      (dir / "recorded").string(),
            "--settings",       settings.string(), "--record",
            recording.string(), "--trace",         (dir / "recorded.jsonl").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        return cli_test::Run(args, dir);
    }
    Outcome Replay(const fs::path& data, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{"--replay",   recording.string(),
                                      "--data-dir", data.string(),
                                      "--trace",    (dir / "replayed.jsonl").string()};
        args.insert(args.end(), more.begin(), more.end());
        return cli_test::Run(args, dir);
    }

    testing_support::TempDir work;
    const fs::path dir = work.path();
    const fs::path settings = dir / "settings.json";
    const fs::path recording = dir / "run.replay";
};

TEST_F(RecordReplay, AWholeAppAutoplayReplaysToTheSameTrace) {
    SlowServer server;
    const Outcome recorded =
        Record({"--autoplay", "--patient", "2", "--remote-config", server.Url()});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    ASSERT_GT(server.requests(), 2) << "the remote configuration was polled during the run";

    const Outcome replayed = Replay(dir / "replayed");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("replay: played the "), std::string::npos) << replayed.out;

    const auto original = replay_test::ReplayableLines(dir / "recorded.jsonl");
    const auto again = replay_test::ReplayableLines(dir / "replayed.jsonl");
    EXPECT_EQ(replay_test::FirstDifference(original, again), "");
    // The run went round the app, and the served values came in on the worker's time.
    int scenes = 0, fetched = 0;
    for (const auto& line : original) {
        scenes += line["ev"] == "scene";
        fetched += line["ev"] == "remoteconfig" && line.value("status", "") == "Success";
    }
    EXPECT_GE(scenes, 7);
    EXPECT_GE(fetched, 1);
    const std::string file = cli_test::ReadFile(recording);
    EXPECT_NE(file.find(R"(["remoteconfig",)"), std::string::npos)
        << "the server's answers are among the recorded tasks";
    EXPECT_NE(file.find(R"("back":true)"), std::string::npos) << "the menu's back key";
    EXPECT_NE(file.find(R"("clock":[)"), std::string::npos) << "the fetch times";
}

// A run stopped at its --seconds and a carousel opened at a card replay alike: the recording
// keeps where each started and the replay ends where the recorded frames do.
TEST_F(RecordReplay, ABoundedAutoplayAndACarouselAtACardReplayToTheSameTrace) {
    const std::vector<std::vector<std::string>> cases = {
        {"--autoplay", "--seconds", "6"},
        {"--scene", "4-CharacterSelection", "--patient", std::to_string(kLastPatient), "--seconds",
         "2"},
    };
    for (const auto& flags : cases) {
        SCOPED_TRACE(flags[1]);
        for (const char* copy : {"recorded", "replayed"}) {
            fs::remove_all(dir / copy);
            fs::copy(dir / "first", dir / copy, fs::copy_options::recursive);
        }
        const Outcome recorded = Record(flags);
        ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
        const Outcome replayed = Replay(dir / "replayed");
        ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
        const auto original = replay_test::ReplayableLines(dir / "recorded.jsonl");
        EXPECT_EQ(replay_test::FirstDifference(
                      original, replay_test::ReplayableLines(dir / "replayed.jsonl")),
                  "");
        ASSERT_FALSE(original.empty());
        EXPECT_LE(original.back().value("t", 0.0), 6.1) << "the run ended at its bound";
    }
}

// Family mode's parental gate draws its questions from a seed, random in the window: the
// recording keeps it, so a replay is asked the same questions and its taps answer them alike.
TEST_F(RecordReplay, FamilyModeAndTheGateSeedCarryOverToTheReplay) {
    const Outcome recorded = Record({"--autoplay", "--family-mode", "--gate-seed", "9"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string file = cli_test::ReadFile(recording);
    EXPECT_NE(file.find(R"("--family-mode":"true")"), std::string::npos) << file.substr(0, 400);
    EXPECT_NE(file.find(R"("--gate-seed":"9")"), std::string::npos) << file.substr(0, 400);

    const Outcome replayed = Replay(dir / "replayed");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replay_test::FirstDifference(replay_test::ReplayableLines(dir / "recorded.jsonl"),
                                           replay_test::ReplayableLines(dir / "replayed.jsonl")),
              "");
    EXPECT_EQ(Replay(dir / "replayed", {"--gate-seed", "3"}).exitCode, 2)
        << "a replay takes the recorded seed, not another";
}

// The start must be the recorded one: anything else is refused in one line naming the
// difference, before the data folder is touched.
TEST_F(RecordReplay, AReplayFromAnotherStartIsRefusedAndNamesWhatDiffers) {
    const Outcome recorded = Record({"--seconds", "3"});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;

    struct Case {
        const char* what;
        std::function<void(const fs::path& data)> change;
        std::vector<std::string> flags;
        const char* named;
    };
    const fs::path otherSettings = dir / "other-settings.json";
    replay_test::WriteSettings(otherSettings, {{"remoteConfigPollSeconds", 30}});
    const std::vector<Case> cases = {
        {"a file changed",
         [](const fs::path& data) { cli_test::WriteFile(data / "analytics.jsonl", "{}\n"); },
         {},
         "analytics.jsonl has 3 bytes, the recorded one 53"},
        {"a file more",
         [](const fs::path& data) { cli_test::WriteFile(data / "extra", "x"); },
         {},
         "extra was not there when the run was recorded"},
        {"a file gone",
         [](const fs::path& data) { fs::remove(data / "store.sqlite3"); },
         {},
         "store.sqlite3 is missing"},
        {"other settings",
         [](const fs::path&) {},
         {"--settings", otherSettings.string()},
         "the settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir / c.what;
        fs::copy(std::string(c.what) == "the recorded folder itself" ? dir / "recorded"
                                                                     : dir / "replayed",
                 data, fs::copy_options::recursive);
        c.change(data);
        const auto before = cli_test::ReadFile(data / "analytics.jsonl");
        const Outcome refused = Replay(data, c.flags);
        EXPECT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find(c.named), std::string::npos) << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_EQ(cli_test::ReadFile(data / "analytics.jsonl"), before) << "nothing was played";
    }
}

// The replay file is written only where it cannot change the start it describes or replace a
// file of another kind.
TEST_F(RecordReplay, ARecordingIsNotWrittenIntoTheDataFolderNorOverAnotherFile) {
    cli_test::WriteFile(dir / "notes.txt", "keep me\n");
    for (const fs::path& target : {dir / "recorded" / "run.replay", dir / "notes.txt", dir}) {
        SCOPED_TRACE(target.string());
        const Outcome refused =
            cli_test::Run({"--headless", "--seconds", "1", "--data-dir",
                           (dir / "recorded").string(), "--record", target.string()},
                          dir);
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_NE(refused.err.find("replay file"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(fs::exists(dir / "recorded" / "run.replay"));
    EXPECT_EQ(cli_test::ReadFile(dir / "notes.txt"), "keep me\n");
}

}  // namespace
