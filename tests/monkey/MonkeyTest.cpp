// The monkey: random play over the whole app with every launch checked frame by frame, and over
// small scenes made to hold one fault each, so that each check is seen to catch its fault.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/Monkey.h"
#include "autoplay/MonkeyChecks.h"
#include "autoplay/MonkeyInput.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/InputRecorder.h"
#include "platform/engine/InputReplayer.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using autoplay::LaunchedApp;
using autoplay::MonkeyChecks;
using autoplay::MonkeyReport;
using autoplay::MonkeySettings;
using testing_support::TempDir;
using testing_support::World;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file of a folder with its bytes, by its path inside the folder.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            out[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
        }
    }
    return out;
}

// One start of the app as the program makes it, on a shared data folder: the store, the crash
// log, the consent dialog and the local ad network around a fresh engine with every scene. A
// test may give a scene of its own to start in instead of the logo.
class TestLaunch final : public LaunchedApp {
  public:
    // Recorded from its start, or, given a recording, playing it back.
    TestLaunch(const fs::path& dataDir, std::uint64_t adSeed,
               const std::function<void(engine::Node&)>& scene = {},
               std::optional<engine::ReplayLog> replay = {})
        : store_(store::SqliteStore::Open(dataDir)), crashLog_(dataDir) {
        settings_.localAds.seed = adSeed;
        auto& services = engine_->services();
        services.Set<store::KeyValueStore>(store_.get());
        services.Set<BuildSettings>(&settings_);
        services.Set<analytics::CrashLog>(&crashLog_);
        scenes::RegisterScenes(*engine_);
        consent_ = std::make_unique<consent::LocalConsent>(*engine_, dataDir);
        services.Set<consent::ConsentSdk>(consent_.get());
        adNetwork_ = std::make_unique<ads::LocalAdNetwork>(*engine_, settings_.localAds);
        services.Set<ads::AdSdk>(adNetwork_.get());
        const std::string first = scene ? "fixture" : scenes::FirstScene();
        if (scene) engine_->RegisterScene(first, scene);
        if (replay) {
            replayer_ = std::make_unique<engine::InputReplayer>(*engine_, std::move(*replay));
        } else {
            engine::ReplayHeader header;
            header.scene = first;
            recorder_ = std::make_unique<engine::InputRecorder>(*engine_, header);
        }
        engine_->LoadSceneNow(first);
    }
    ~TestLaunch() override {
        recorder_.reset();
        replayer_.reset();
        engine_->services().Set<ads::AdSdk>(nullptr);
        adNetwork_.reset();
        engine_->services().Set<consent::ConsentSdk>(nullptr);
        consent_.reset();
    }
    engine::Engine& engine() override { return *engine_; }
    bool SaveReplay(const fs::path& file, std::string& error) override {
        return recorder_->Save(file, error);
    }
    const store::SqliteStore* store() const override { return store_.get(); }
    engine::InputReplayer& replayer() { return *replayer_; }

  private:
    std::unique_ptr<store::SqliteStore> store_;
    analytics::JsonLinesCrashLog crashLog_;
    BuildSettings settings_ = ShippedBuildSettings();
    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
    std::unique_ptr<consent::LocalConsent> consent_;
    std::unique_ptr<ads::LocalAdNetwork> adNetwork_;
    std::unique_ptr<engine::InputRecorder> recorder_;
    std::unique_ptr<engine::InputReplayer> replayer_;
};

// A button that does `onClick` when tapped, `size` canvas units wide and high, centred at `at`.
engine::Node* AddButton(engine::Node& root, const std::string& name, engine::Vec2 at, float size,
                        std::function<void()> onClick) {
    engine::Node* n = root.AddChild(name);
    n->SetLocalPosition({at.x, at.y, 0});
    n->SetSize({size, size});
    n->AddComponent<engine::Image>();
    auto* button = n->AddComponent<engine::Button>();
    if (onClick) button->AddListener(std::move(onClick));
    return n;
}

// The whole run of a seed over the app, on a fresh data folder.
struct MonkeyRun {
    MonkeyRun(std::uint64_t seed, double seconds, std::function<void(engine::Node&)> scene = {},
              bool reportCrashes = false) {
        settings.seed = seed;
        settings.seconds = seconds;
        settings.dataDir = data.path() / "data";
        settings.workDir = data.path() / "work";
        fs::create_directories(settings.dataDir);
        launcher = [this, scene, reportCrashes] {
            // At each start the copy is the data folder as it is now, before the store opens it.
            launchCopies.push_back(Contents(settings.dataDir) ==
                                   Contents(settings.workDir / "launch-data"));
            auto launch = std::make_unique<TestLaunch>(settings.dataDir, settings.seed, scene);
            if (reportCrashes) {
                launch->engine()
                    .services()
                    .Get<analytics::CrashLog>()
                    ->SetReportUncaughtExceptionsAsFatal(true);
            }
            return launch;
        };
    }
    MonkeyReport Run() { return autoplay::RunMonkey(settings, launcher); }

    TempDir data;
    MonkeySettings settings;
    autoplay::Launcher launcher;
    std::vector<bool> launchCopies;  // per launch: its copy matched the data folder
};

TEST(Monkey, PlaysTheWholeAppFromTheLogoAndStartsItAgainAfterEachQuit) {
    // A seed whose random play quits from the menu within the time: the back key closes the menu's
    // pop-ups before it asks about quitting, so a random quit is rarer than it was.
    MonkeyRun run(7, 400.0);
    const MonkeyReport report = run.Run();
    EXPECT_FALSE(report.failed) << report.check;
    EXPECT_NEAR(report.gameSeconds, 400.0, 0.05);
    EXPECT_GE(report.relaunches, 1) << "the quit pop-up's yes starts the app again";
    EXPECT_EQ(run.launchCopies, std::vector<bool>(report.relaunches + 1, true));
    for (const char* scene :
         {"0-EmptyScene", "1-PreLoading", "2-MainMenu", "4-CharacterSelection"}) {
        EXPECT_TRUE(report.scenes.count(scene)) << scene;
    }
    EXPECT_GT(report.waits, 0) << "interstitials come with their full-screen wait";
    EXPECT_GT(report.linksAsked, 0) << "taps reach the privacy and ad links";
    EXPECT_TRUE(fs::exists(run.settings.dataDir / "consent.json")) << "the consent form answered";
}

TEST(Monkey, OneSeedPlaysOneRun) {
    auto summary = [](std::uint64_t seed) {
        MonkeyRun run(seed, 150.0);
        const MonkeyReport r = run.Run();
        return std::vector<std::uint64_t>{r.gestures, static_cast<std::uint64_t>(r.relaunches),
                                          static_cast<std::uint64_t>(r.waits),
                                          static_cast<std::uint64_t>(r.linksAsked)};
    };
    EXPECT_EQ(summary(5), summary(5));
    EXPECT_NE(summary(5), summary(6));
}

// The hand's own input over a scene with one small button in a corner and nothing else.
TEST(Monkey, AimsAtWhatTakesATouchAndReleasesEveryPress) {
    auto play = [](std::uint64_t seed) {
        World world;
        world.engine().RegisterScene("corner", [](engine::Node& root) {
            root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
            AddButton(root, "corner", {1850, 1010}, 80, [] {});
        });
        world.LoadScene("corner");
        std::mt19937_64 random(seed);
        autoplay::MonkeyInput input(world.engine(), random);
        for (int frame = 0; frame < 60 * 300; ++frame) {
            input.Tick();
            world.Frame();
        }
        return world.Trace("input");
    };
    const auto events = play(9);
    int downs = 0, ups = 0, onButton = 0;
    for (const auto& e : events) {
        const std::string kind = e.value("kind", "");
        downs += kind == "down";
        ups += kind == "up";
        onButton += kind == "down" && e.value("node", "") == "corner";
    }
    ASSERT_GT(downs, 100);
    // A random point would find the button once in three hundred presses.
    EXPECT_GT(onButton, downs / 2);
    EXPECT_LE(downs - ups, 1) << "every press but the one under way is released";
    EXPECT_EQ(play(9), events);
}

// --- Each check against the fault it is for ----------------------------------------------------

TEST(MonkeyChecks, StoredValuesOutsideTheirRangesAreNamed) {
    struct Case {
        const char* key;
        std::function<void(store::KeyValueStore&)> write;
    };
    const std::vector<Case> cases = {
        {"CharacterSelected", [](auto& s) { s.SetInt("CharacterSelected", kNoPatient); }},
        {"GamePlay", [](auto& s) { s.SetInt("GamePlay", -1); }},
        {"musicVolume", [](auto& s) { s.SetInt("musicVolume", 2); }},
        {"Loading", [](auto& s) { s.SetInt("Loading", 3); }},
        {"soundVolume", [](auto& s) { s.SetFloat("soundVolume", 1.5f); }},
        {"Interstitial_Call_After", [](auto& s) { s.SetFloat("Interstitial_Call_After", NAN); }},
        {"show_banner_ad", [](auto& s) { s.SetString("show_banner_ad", "yes"); }},
        {"notOpeningFirstTime", [](auto& s) { s.SetInt("notOpeningFirstTime", 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        World world;
        world.LoadScene("0-Logo");
        MonkeyChecks checks(world.engine());
        world.Frame();
        EXPECT_EQ(checks.AfterFrame({}), std::nullopt) << "the first-run defaults are in range";
        c.write(world.store());
        world.Frame();
        const auto failed = checks.AfterFrame({});
        ASSERT_TRUE(failed.has_value());
        EXPECT_NE(failed->find(c.key), std::string::npos) << *failed;
    }
}

TEST(MonkeyChecks, ATimeScaleOtherThanOneNeedsAFullScreenWait) {
    World world;
    world.LoadScene("0-Logo");
    world.Frame();
    MonkeyChecks checks(world.engine());
    world.engine().SetTimeScale(0.5);
    world.Frame();
    const auto failed = checks.AfterFrame(world.Trace());
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("time scale is 0.5 with no full-screen wait"), std::string::npos);
}

// A wait left standing with nothing on screen: the loading panel up, game time stopped.
TEST(MonkeyChecks, AFullScreenWaitMayNotOutlastItsLongestRoutine) {
    World world;
    world.LoadScene("0-Logo");
    world.Frame();
    ASSERT_NE(AdsManager::instance, nullptr);
    MonkeyChecks checks(world.engine());
    AdsManager::instance->loadingAdPanel->SetActive(true);
    world.engine().SetTimeScale(0.0);
    const double began = world.engine().time().realTime;
    std::optional<std::string> failed;
    double failedAt = 0.0;
    while (!failed && world.engine().time().realTime < 20.0) {
        world.Frame();
        failed = checks.AfterFrame(world.Trace());
        world.engine().trace().Clear();
        failedAt = world.engine().time().realTime;
    }
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("full-screen wait"), std::string::npos) << *failed;
    // Without a placement to tell its routine, the longest: 7.5 s of real time and a few frames.
    EXPECT_NEAR(failedAt - began, 7.5 + MonkeyChecks::kWaitSlack, 1.0 / 60.0);
}

TEST(MonkeyChecks, AScreenWithNothingToTouchIsStuckAfterTwoMinutes) {
    for (const bool withButton : {false, true}) {
        SCOPED_TRACE(withButton ? "a button" : "nothing");
        MonkeyRun run(3, 200.0, [withButton](engine::Node& root) {
            root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
            if (withButton) AddButton(root, "button", {960, 540}, 200, [] {});
        });
        const MonkeyReport report = run.Run();
        EXPECT_EQ(report.failed, !withButton) << report.check;
        if (!withButton) {
            EXPECT_NE(report.check.find("stuck"), std::string::npos) << report.check;
            EXPECT_NEAR(report.launchTime, MonkeyChecks::kStuckAfter, 0.05);
        }
    }
}

// A button whose clip the scene asset lacks: the first tap on it ends the run, and the launch's
// recording, played on a copy of the data folder as the launch found it, fails there again.
TEST(Monkey, AFailedCheckLeavesTheLaunchsRecordingThatFailsTheSameWay) {
    const auto scene = [](engine::Node& root) {
        root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
        engine::Node* button = AddButton(root, "button", {960, 540}, 300, {});
        auto* clips = button->AddComponent<engine::ClipPlayer>();
        button->GetComponent<engine::Button>()->AddListener([clips] { clips->Play("wobble"); });
    };
    MonkeyRun run(4, 300.0, scene);
    const MonkeyReport report = run.Run();
    ASSERT_TRUE(report.failed);
    EXPECT_NE(report.check.find("scene-asset warning"), std::string::npos) << report.check;
    EXPECT_NE(report.check.find("wobble"), std::string::npos) << report.check;
    const std::string text = autoplay::Describe(run.settings, report);
    const std::vector<std::string> parts = {"seed 4", "frame " + std::to_string(report.frame),
                                            "scene-asset warning",
                                            "--replay '" + report.replay.string() + "' --data-dir"};
    for (const std::string& part : parts) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }

    std::string error;
    auto log = engine::ParseReplay(ReadAll(report.replay), error);
    ASSERT_TRUE(log) << error;
    TempDir again;
    fs::copy(report.dataCopy, again.path(), fs::copy_options::recursive);
    TestLaunch replay(again.path(), 4, scene, std::move(*log));
    MonkeyChecks checks(replay.engine());
    replay.engine().trace().KeepInMemory(true);
    std::optional<std::string> failed;
    while (!failed && replay.replayer().StepFrame()) {
        failed = checks.AfterFrame(replay.engine().trace().Events());
        replay.engine().trace().Clear();
    }
    EXPECT_EQ(failed, report.check);
    EXPECT_EQ(replay.engine().time().frame, report.frame);
}

// A launch keeps the digest of the scene state after every tenth frame only (the digest of the
// whole app costs several frames'), and its replay checks each one: a recording changed at a
// digest frame stops the replay there.
TEST(Monkey, ALaunchsRecordingHoldsADigestEveryTenthFrameThatItsReplayChecks) {
    MonkeyRun run(3, 20.0);
    run.settings.keepLastLaunch = true;
    const MonkeyReport report = run.Run();
    ASSERT_FALSE(report.failed) << report.check;
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream text(ReadAll(report.replay));
    for (std::string line; std::getline(text, line);)
        lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_GT(lines.size(), 2u);
    const std::uint64_t frames = lines.back().at("end").get<std::uint64_t>();
    std::vector<std::uint64_t> digested;
    for (const auto& line : lines) {
        if (line.contains("h")) digested.push_back(line.at("f").get<std::uint64_t>());
    }
    ASSERT_GE(frames, 100u);
    ASSERT_EQ(digested.size(), frames / 10);
    for (std::size_t i = 0; i < digested.size(); ++i) ASSERT_EQ(digested[i], 10 * (i + 1));

    const auto replay = [&](const std::string& recording) {
        std::string error;
        auto log = engine::ParseReplay(recording, error);
        EXPECT_TRUE(log) << error;
        if (!log) return error;
        TempDir again;
        fs::copy(report.dataCopy, again.path(), fs::copy_options::recursive);
        TestLaunch launch(again.path(), 3, {}, std::move(*log));
        return launch.replayer().PlayToEnd();
    };
    std::string recording;
    for (const auto& line : lines) recording += line.dump() + "\n";
    EXPECT_EQ(replay(recording), "");
    recording.clear();
    for (auto line : lines) {
        if (line.value("f", 0) == 50) line["h"] = "fedcba9876543210";
        recording += line.dump() + "\n";
    }
    EXPECT_NE(replay(recording).find("frame 50: the state differs"), std::string::npos);
}

// A button that crashes the game: the crash log's report names the signal, and the watcher,
// outside the crashed process, writes the replay and says what happened.
TEST(Monkey, ACrashTheCrashLogReportsEndsTheRunWithItsReplay) {
    MonkeyRun run(
        6, 300.0,
        [](engine::Node& root) {
            root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
            AddButton(root, "button", {960, 540}, 300, [] { std::raise(SIGSEGV); });
        },
        true);
    const fs::path out = run.data.path() / "out.txt";
    std::FILE* file = std::fopen(out.c_str(), "w");
    ASSERT_NE(file, nullptr);
    const int code = autoplay::RunMonkeyWatched(run.settings, run.launcher, file);
    std::fclose(file);
    EXPECT_EQ(code, 1);
    const std::string text = ReadAll(out);
    EXPECT_NE(text.find("crash: the run was killed by SIGSEGV, and the crash log reports signal "
                        "SIGSEGV"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("replay with:"), std::string::npos) << text;
    const auto replay = nlohmann::json::parse(ReadAll(run.settings.workDir / "replay.json"));
    EXPECT_GT(replay["frame"].get<int>(), 0);
}

}  // namespace
