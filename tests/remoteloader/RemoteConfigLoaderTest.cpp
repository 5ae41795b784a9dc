/*
 * Runs the ad controller and its remote configuration loader in a test world and checks what
 * reaches the store, the controller and the log. A value travels from the scripted service through
 * the loader into the store, and the controller reads it from there once it is told. Tests script
 * the service and seed the store first, then start the scene with Start or StartHeld. Answers take
 * effect as frames run, so a test calls Answers between a push and its checks. Saves are counted
 * through a log line that Android builds write, so the count stays 0 on other platforms even when
 * the controller was told.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "scenes/AdsManagerAsset.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "services/RemoteConfigLoader.h"
#include "support/HeldAnalytics.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using remoteconfig::ScriptedRemoteConfig;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::World;

// The nineteen keys as the store holds them on a first run without network.
struct StoredDefault {
    // The plain key, without the platform prefix that the service may use for the same value.
    const char* key;
    const char* text;  // a text value, or nullptr for a float
    // Read when text is nullptr; rows with a text carry a 0 here that no check looks at.
    float number;
};
// interstitial_after_attempt is a float whose default is really 0, not a text row with an unused
// number: its text is nullptr. The flags are stored as the words "true" and "false", not as
// numbers.
constexpr StoredDefault kStoredDefaults[] = {
    {"show_banner_ad", "true", 0},
    {"show_appopen_ad", "true", 0},
    {"show_mrec_ad", "false", 0},
    {"show_interstitial_ad", "true", 0},
    {"show_rewarded_ad", "true", 0},
    {"interstitial_after_attempt", nullptr, 0},
    {"banner_ad_retry_delay", nullptr, 20},
    {"interstitial_ad_retry_delay", nullptr, 20},
    {"rewarded_ad_retry_delay", nullptr, 20},
    {"mrec_ad_retry_delay", nullptr, 20},
    {"appopenad_retry_delay", nullptr, 20},
    {"banner_ad_refresh_rate", nullptr, 5},
    {"interstitial_ad_refresh_rate", nullptr, 5},
    {"rewarded_ad_refresh_rate", nullptr, 5},
    {"mrec_ad_refresh_rate", nullptr, 5},
    {"appopenad_refresh_rate", nullptr, 5},
    {"appopen_splash_delay_count", nullptr, 2},
    {"cross_promo_game_id", "NAN", 0},
    {"cross_promo_game_image", "NAN", 0},
};

// Checks that every key holds its default with the type it is stored as: a float key has no text.
void ExpectStoredDefaults(const store::KeyValueStore& store) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // checks still run. The scoped trace adds the key to each failure, since the checks themselves
    // look the same for every row.
    for (const StoredDefault& d : kStoredDefaults) {
        SCOPED_TRACE(d.key);
        ASSERT_TRUE(store.HasKey(d.key));
        if (d.text) {
            EXPECT_EQ(store.GetString(d.key), d.text);
        } else {
            // GetFloat alone could not tell a missing or text value from a stored 0, as for
            // interstitial_after_attempt; the empty text together with HasKey shows the type.
            EXPECT_EQ(store.GetString(d.key), "") << "stored as a float";
            EXPECT_EQ(store.GetFloat(d.key), d.number);
        }
    }
}

// Keeps the order in which the lines were logged, which the step-order test relies on.
std::vector<std::string> LogsOf(const World& world, const std::string& level) {
    std::vector<std::string> out;
    for (const auto& e : world.Trace("log")) {
        if (e["level"] == level) out.push_back(e["text"]);
    }
    return out;
}

// How many times the loader copied the table into the store and told the ad controller: an
// Android build says so each time.
int SavesOf(const World& world) {
    // Counts whole lines, so "Android-Enter" is not mistaken for a save.
    const auto info = LogsOf(world, "info");
    return static_cast<int>(std::count(info.begin(), info.end(), "Android-Enter-Save"));
}

// The ad controller as the game's scenes carry it, with its loader, the real store and analytics,
// and the scripted remote configuration service.
class RemoteConfigLoaderTest : public ::testing::Test {
  protected:
    // Registers the scene without loading it, which leaves each test room to script the service
    // and fill the store before anything starts.
    RemoteConfigLoaderTest() {
        world.engine().RegisterScene("controller",
                                     [](engine::Node& root) { scenes::AddAdsManager(root); });
    }

    // The scene starts; its start step sends the analytics check to a worker, whose answer starts
    // the remote configuration. Returns once the service's answers have come in.
    void Start(BuildPlatform platform = BuildPlatform::Android,
               const std::filesystem::path& analyticsDir = {}) {
        // Settings and analytics have to be registered before the scene loads, because its start
        // step already uses them. The wait then blocks until the worker has answered; without it
        // the frames in Answers could pass before the remote configuration had been started.
        settings.platform = platform;
        world.engine().services().Set<BuildSettings>(&settings);
        analytics = std::make_unique<analytics::JsonLinesAnalytics>(
            world.engine().trace(), analyticsDir.empty() ? world.dataDir() : analyticsDir);
        world.engine().services().Set<analytics::Analytics>(analytics.get());
        world.LoadScene("controller");
        world.Frame();
        analytics->WaitForPendingChecks();
        Answers();
    }
    // The scene starts with its analytics check held, for the test to answer.
    void StartHeld() {
        // Takes the place of the real analytics; no build settings are registered on this path.
        world.engine().services().Set<analytics::Analytics>(&held);
        world.LoadScene("controller");
        world.Frame();
        // A failure here returns from StartHeld alone, and the test goes on.
        ASSERT_TRUE(held.pending);
    }
    void AnswerHeldCheck() {
        // Calls the answer from another thread, as the real check does, and joins it so that the
        // call has returned before the test runs its next frame.
        std::thread(held.pending, analytics::DependencyStatus::Available).join();
    }
    // Frames enough for a completion, the activation it starts and the save after it.
    void Answers() { world.Frame(4); }

    // Valid between the scene's start and the controller's destruction. Tests that destroy it look
    // at AdsManager::instance directly, since dereferencing it then would be a null access.
    AdsManager& controller() { return *AdsManager::instance; }
    store::KeyValueStore& store() { return world.store(); }
    std::vector<std::string> Logs(const std::string& level) const { return LogsOf(world, level); }
    int Saves() const { return SavesOf(world); }

    // Declared first so that it exists before the members built from its engine or trace, and is
    // destroyed after them.
    World world;
    ScriptedRemoteConfig remoteConfig{world.engine()};
    BuildSettings settings = ShippedBuildSettings();
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics;
    analytics::HeldAnalytics held{world.engine().trace()};
};

// --- Start -----------------------------------------------------------------------------------

TEST_F(RemoteConfigLoaderTest, FirstRunWithoutNetworkStoresTheNineteenDefaultsWithTheirTypes) {
    // Must be scripted before Start, which returns after the fetch has been answered.
    remoteConfig.SetFetchOutcome(ScriptedRemoteConfig::FetchOutcome::Failure);
    Start();

    ExpectStoredDefaults(store());
    // The service receives typed defaults, a number, a bool and a string, whereas the store keeps
    // the same flag as the text "false".
    EXPECT_EQ(remoteConfig.defaults().size(), 19u);
    EXPECT_EQ(remoteConfig.defaults().at("banner_ad_retry_delay"), remoteconfig::DefaultValue(20));
    EXPECT_EQ(remoteConfig.defaults().at("show_mrec_ad"), remoteconfig::DefaultValue(false));
    EXPECT_EQ(remoteConfig.defaults().at("cross_promo_game_id"),
              remoteconfig::DefaultValue(std::string("NAN")));
    // One log entry with a line break inside, and ElementsAre also demands that it is the sole
    // error.
    EXPECT_THAT(Logs("error"),
                ElementsAre("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
    EXPECT_EQ(remoteConfig.activateCalls(), 0) << "a failed fetch activates nothing";

    // The ad controller read the stored defaults in place of its own start values.
    EXPECT_EQ(controller().banner_ad_retry_delay, 20.0f);
    EXPECT_EQ(controller().mrec_ad_refresh_rate, 5.0f);
    EXPECT_FALSE(controller().show_mrec_ad);
    // The defaults cause this save; a successful activation would have added a second.
    EXPECT_EQ(Saves(), 1);

    // The first-run save of the skip counter took the defaults to disk.
    world.ReopenStore();
    ExpectStoredDefaults(store());
    EXPECT_EQ(store().GetInt("firsttimeenter"), 1);
}

TEST_F(RemoteConfigLoaderTest, StartLogsItsStepsInOrder) {
    remoteConfig.SetServerValue("banner_ad_retry_delay", "30");
    Start();
    // The outer loop follows the log and the inner one picks out known steps, so the result keeps
    // the logged order and drops other lines. The fetch is begun before the defaults are saved.
    // "0attemp" carries the default 0 of interstitial_after_attempt, and the second save, after
    // activation, brings no further "FirstTimeEnter".
    const auto info = Logs("info");
    std::vector<std::string> steps;
    for (const auto& line : info) {
        for (const char* step : {"Android-Enter", "Fetching data...", "LoadDefaultValues",
                                 "Android-Enter-Save", "FirstTimeEnter", "0attemp"}) {
            if (line == step) steps.push_back(line);
        }
    }
    EXPECT_THAT(steps, ElementsAre("Android-Enter", "Fetching data...", "LoadDefaultValues",
                                   "Android-Enter-Save", "FirstTimeEnter", "0attemp",
                                   "Android-Enter-Save"));
    // The fetch time in the C locale's date-and-time form: "Thu Dec 24 02:55:35 2026".
    const std::regex loaded(
        R"(Remote data loaded and ready for use\. Last fetch time [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\.)");
    // regex_match needs the whole line to fit, and the day may be padded with a space, as in "Jan
    // 5". One matching line is enough.
    bool seen = false;
    for (const auto& line : info) seen |= std::regex_match(line, loaded);
    EXPECT_TRUE(seen) << "no 'Remote data loaded' line with the fetch time";
}

TEST_F(RemoteConfigLoaderTest, ServerValuesArriveNumbersNarrowedToFloatFlagsAsText) {
    remoteConfig.SetServerValue("banner_ad_retry_delay", "2.5");
    // 0.1 has no exact binary form, so the float read back differs from the double 0.1; the check
    // below therefore narrows its expected value the same way. 2.5 and 45 are exact in both types.
    remoteConfig.SetServerValue("mrec_ad_refresh_rate", "0.1");
    remoteConfig.SetServerValue("rewarded_ad_retry_delay", "45");
    remoteConfig.SetServerValue("show_banner_ad", "false");
    remoteConfig.SetServerValue("show_mrec_ad", "true");
    remoteConfig.SetServerValue("cross_promo_game_id", "example.other.game");
    Start();

    EXPECT_EQ(store().GetFloat("banner_ad_retry_delay"), 2.5f);
    EXPECT_EQ(store().GetFloat("mrec_ad_refresh_rate"), static_cast<float>(0.1));
    EXPECT_EQ(store().GetFloat("rewarded_ad_retry_delay"), 45.0f);
    EXPECT_EQ(store().GetString("show_banner_ad"), "false");
    EXPECT_EQ(store().GetString("show_mrec_ad"), "true");
    EXPECT_EQ(store().GetString("cross_promo_game_id"), "example.other.game");
    EXPECT_EQ(store().GetString("cross_promo_game_image"), "NAN") << "what the server lacks";
    // Keys that the server does not set keep their defaults through the save after activation.
    EXPECT_EQ(store().GetFloat("banner_ad_refresh_rate"), 5.0f);

    EXPECT_FALSE(controller().show_banner_ad);
    EXPECT_TRUE(controller().show_mrec_ad);
    EXPECT_EQ(controller().banner_ad_retry_delay, 2.5f);
    EXPECT_EQ(Saves(), 2) << "after the defaults and after activation";
}

TEST_F(RemoteConfigLoaderTest, FailedFetchLeavesTheStoreAsTheLastSaveLeftIt) {
    // Values unlike both the defaults and the controller's start values, so each possible source
    // of a later reading can be told apart: 7 from here, 20 from the defaults, 120 from the
    // controller.
    store().SetFloat("banner_ad_retry_delay", 7.0f);
    store().SetString("show_banner_ad", "false");
    // Without this the defaults would be saved over the seeded 7 and "false", and the test could
    // not show what the failed fetch alone does.
    remoteConfig.HoldDefaults();
    remoteConfig.SetFetchOutcome(ScriptedRemoteConfig::FetchOutcome::Failure);
    Start();

    EXPECT_THAT(Logs("error"),
                ElementsAre("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
    EXPECT_EQ(store().GetFloat("banner_ad_retry_delay"), 7.0f);
    EXPECT_EQ(store().GetString("show_banner_ad"), "false");
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(controller().banner_ad_retry_delay, 120.0f) << "the controller was not told";
}

TEST_F(RemoteConfigLoaderTest, UnfinishedFetchIsAnErrorLineAndChangesNothing) {
    // With the defaults held back, a stored key could come from nowhere but the fetch, so the
    // missing key proves that the served 3 was not taken over.
    remoteConfig.HoldDefaults();
    remoteConfig.SetServerValue("banner_ad_retry_delay", "3");
    remoteConfig.SetFetchOutcome(ScriptedRemoteConfig::FetchOutcome::Unfinished);
    Start();
    EXPECT_THAT(Logs("error"), ElementsAre("Retrieval hasn't finished."));
    EXPECT_FALSE(store().HasKey("banner_ad_retry_delay"));
    EXPECT_EQ(remoteConfig.activateCalls(), 0);
}

// --- Platforms ---------------------------------------------------------------------------------

struct PlatformCase {
    // Also becomes the last part of the test's name, so it must consist of letters, digits or
    // underscores.
    const char* name;
    BuildPlatform platform;
    const char* enterLine;   // nullptr: none
    const char* defaultKey;  // a service key of the table, nullptr: the table is empty
    float delay;             // "banner_ad_retry_delay" as the ad controller reads it afterwards
};
// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class PlatformTest : public RemoteConfigLoaderTest,
                     public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformTest, ServiceKeysFollowThePlatformAndTheStoreUsesThePlainKeys) {
    const PlatformCase& c = GetParam();
    // Both spellings are served with different numbers, so the delay reveals which key was read: 3
    // means the prefixed one, 9 the plain one. An Editor build asks for neither and ends at 0.
    remoteConfig.SetServerValue("ios_banner_ad_retry_delay", "3");
    remoteConfig.SetServerValue("banner_ad_retry_delay", "9");
    Start(c.platform);

    if (c.defaultKey) {
        EXPECT_EQ(remoteConfig.defaults().size(), 19u);
        EXPECT_TRUE(remoteConfig.defaults().count(c.defaultKey));
        EXPECT_EQ(store().GetFloat("banner_ad_retry_delay"), c.delay);
    } else {
        EXPECT_THAT(remoteConfig.defaults(), IsEmpty());
        // An empty table leaves nothing to copy, so not even the defaults reach the store.
        for (const StoredDefault& d : kStoredDefaults) EXPECT_FALSE(store().HasKey(d.key)) << d.key;
    }
    // Told on every platform: the controller's start value 120 is gone (an empty store reads 0).
    EXPECT_EQ(controller().banner_ad_retry_delay, c.delay);

    const auto info = Logs("info");
    for (const char* line : {"Android-Enter", "IOS-Enter"}) {
        // A null enterLine makes this false for both lines, so an Editor build must log neither.
        const bool expected = c.enterLine && std::string(line) == c.enterLine;
        EXPECT_EQ(std::count(info.begin(), info.end(), line), expected ? 1 : 0) << line;
    }
    // Two on Android, for the defaults and the activation. The 0 elsewhere speaks of the log line,
    // not of whether the store was written: the iOS case has its value stored above.
    EXPECT_EQ(Saves(), c.platform == BuildPlatform::Android ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformTest,
    ::testing::Values(PlatformCase{"Android", BuildPlatform::Android, "Android-Enter",
                                   "banner_ad_retry_delay", 9},
                      PlatformCase{"Ios", BuildPlatform::Ios, "IOS-Enter",
                                   "ios_banner_ad_retry_delay", 3},
                      PlatformCase{"Editor", BuildPlatform::Editor, nullptr, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Updates -----------------------------------------------------------------------------------

TEST_F(RemoteConfigLoaderTest, UpdateOfOneKeyRewritesAllNineteenAndTellsTheControllerOnce) {
    Start();
    // Emptying the store after the start makes the later HasKey checks meaningful; otherwise the
    // keys of the first saves would satisfy them. The count is taken here so that the update's own
    // save can be singled out.
    for (const StoredDefault& d : kStoredDefaults) store().DeleteKey(d.key);
    const int saves = Saves();

    // The server's value is set before the push, so the activation that the update starts finds
    // it.
    remoteConfig.SetServerValue("banner_ad_refresh_rate", "8");
    remoteConfig.PushUpdate({"banner_ad_refresh_rate"});
    Answers();

    EXPECT_THAT(Logs("info"), Contains("Updated keys: banner_ad_refresh_rate"));
    EXPECT_EQ(store().GetFloat("banner_ad_refresh_rate"), 8.0f);
    for (const StoredDefault& d : kStoredDefaults) EXPECT_TRUE(store().HasKey(d.key)) << d.key;
    EXPECT_EQ(Saves(), saves + 1);
    EXPECT_EQ(controller().banner_ad_refresh_rate, 8.0f);

    // Several keys are logged in one line, joined by a comma and a space.
    remoteConfig.PushUpdate({"show_banner_ad", "show_mrec_ad"});
    Answers();
    EXPECT_THAT(Logs("info"), Contains("Updated keys: show_banner_ad, show_mrec_ad"));
}

TEST_F(RemoteConfigLoaderTest, UpdateCarryingAnErrorChangesNothing) {
    Start();
    // Taken after the start, which has itself saved and activated; the checks below compare
    // against these counts.
    const int saves = Saves();
    const int activations = remoteConfig.activateCalls();

    // A new value is waiting on the server, so a loader that activated despite the error would
    // store 1 in place of the default 20.
    remoteConfig.SetServerValue("banner_ad_retry_delay", "1");
    remoteConfig.PushError("the source did not answer");
    Answers();

    EXPECT_THAT(Logs("error"),
                Contains("Error occurred while listening: the source did not answer"));
    EXPECT_EQ(remoteConfig.activateCalls(), activations);
    EXPECT_EQ(Saves(), saves);
    EXPECT_EQ(store().GetFloat("banner_ad_retry_delay"), 20.0f);
}

struct SwitchCase {
    // Served and expected in the store letter for letter.
    const char* text;
    // What the controller's show_banner_ad must be after the update.
    bool on;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
class BannerSwitchTest : public RemoteConfigLoaderTest,
                         public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BannerSwitchTest, OnlyTheExactTextFalseSwitchesBannersOffAtTheNextUpdate) {
    Start();
    // Banners start switched on through the default "true", so a false afterwards can be put down
    // to the update.
    ASSERT_TRUE(controller().show_banner_ad);
    remoteConfig.SetServerValue("show_banner_ad", GetParam().text);
    remoteConfig.PushUpdate({"show_banner_ad"});
    EXPECT_TRUE(controller().show_banner_ad) << "nothing changes before the update arrives";
    Answers();
    EXPECT_EQ(store().GetString("show_banner_ad"), GetParam().text);
    EXPECT_EQ(controller().show_banner_ad, GetParam().on);
}

// "False" and "0" leave banners on because the comparison is exact: neither a different case nor a
// zero counts as off.
INSTANTIATE_TEST_SUITE_P(Texts, BannerSwitchTest,
                         ::testing::Values(SwitchCase{"false", false}, SwitchCase{"False", true},
                                           SwitchCase{"0", true}, SwitchCase{"true", true}));

// --- The interstitial skip counter
// -----------------------------------------------------------------

TEST_F(RemoteConfigLoaderTest, OnlyTheFirstRemoteSaveOfTheFirstRunSetsTheSkipCounter) {
    // The fetch finishes before the defaults, so its value is the first one saved.
    remoteConfig.HoldDefaults();
    // Differs from the default 0, so "2attemp" shows that the fetched value, not the default, was
    // the first one saved.
    remoteConfig.SetServerValue("interstitial_after_attempt", "2");
    Start();
    EXPECT_EQ(store().GetInt("firsttimeenter"), 1);
    EXPECT_EQ(store().GetFloat("Interstitial_Call_After"), 2.0f);
    EXPECT_THAT(Logs("info"), Contains("2attemp"));

    // The late defaults bring a save of their own. Together with the fetch before and the update
    // after it that makes the three counted below, while the counter keeps the 2 of the first.
    remoteConfig.ReleaseDefaults();
    remoteConfig.SetServerValue("interstitial_after_attempt", "5");
    remoteConfig.PushUpdate({"interstitial_after_attempt"});
    Answers();
    EXPECT_EQ(store().GetFloat("interstitial_after_attempt"), 5.0f);
    EXPECT_EQ(store().GetFloat("Interstitial_Call_After"), 2.0f) << "later saves leave it";
    EXPECT_EQ(Saves(), 3);

    world.ReopenStore();
    EXPECT_EQ(store().GetFloat("Interstitial_Call_After"), 2.0f) << "saved at once";
}

// --- Starting once -------------------------------------------------------------------------------

TEST_F(RemoteConfigLoaderTest, SecondRemoteConfigInitIsALoggedNoOp) {
    Start();
    // Called directly on the running loader, as if its start had been triggered twice.
    controller().RC->RemoteConfigInit();
    Answers();

    EXPECT_THAT(
        Logs("warning"),
        Contains("RemoteConfigInit has run already; the remote configuration is left as it is"));
    EXPECT_EQ(remoteConfig.setDefaultsCalls(), 1);
    EXPECT_EQ(remoteConfig.fetchCalls(), 1);
    EXPECT_EQ(remoteConfig.listenerCount(), 1u);
    // A second fill of the table would show here as a size other than 19.
    EXPECT_EQ(controller().RC->defaultValues.size(), 19u);

    // Counting listeners is backed up by behaviour: two registered listeners would save twice for
    // one update.
    const int saves = Saves();
    remoteConfig.PushUpdate({"show_banner_ad"});
    Answers();
    EXPECT_EQ(Saves(), saves + 1) << "one listener, one save";
}

// --- The analytics check that starts it
// ------------------------------------------------------------

TEST_F(RemoteConfigLoaderTest, FailedAnalyticsCheckStillStartsTheRemoteConfiguration) {
    // A plain file stands where a folder is needed, so the analytics cannot create "data" beneath
    // it. The temporary stream closes at the end of its statement, so the file is there before
    // Start.
    const auto blocker = world.dataDir() / "not-a-folder";
    std::ofstream(blocker) << "x";
    remoteConfig.SetServerValue("banner_ad_retry_delay", "11");
    Start(BuildPlatform::Android, blocker / "data");

    EXPECT_THAT(Logs("error"),
                Contains("Could not resolve all analytics dependencies: StorageUnavailable"));
    // The check's result is recorded as failed, yet the fetch count and the stored 11 show that
    // the loader ran in full.
    EXPECT_FALSE(controller().IsAnalyticsInitialize);
    EXPECT_EQ(remoteConfig.fetchCalls(), 1);
    EXPECT_EQ(store().GetFloat("banner_ad_retry_delay"), 11.0f);
}

TEST(RemoteConfigLoaderWithoutServiceTest, StoreGetsTheDefaultsAndTheControllerIsTold) {
    // A bare world instead of the fixture, which would build the scripted service. Analytics and
    // build settings are not registered either, and the Android save line is still expected.
    World world;
    world.engine().RegisterScene("controller",
                                 [](engine::Node& root) { scenes::AddAdsManager(root); });
    world.LoadScene("controller");
    world.Frame(2);

    ExpectStoredDefaults(world.store());
    EXPECT_EQ(SavesOf(world), 1);
    EXPECT_EQ(AdsManager::instance->banner_ad_retry_delay, 20.0f);
}

TEST(RemoteConfigLoaderDeathTest, ControllerWithoutItsLoaderStopsTheSceneLoudly) {
    // The block runs in a child process, so the world is built inside it and the test process
    // survives. The text is matched as a pattern against what the child writes to its error
    // stream.
    EXPECT_DEATH(
        {
            World world;
            world.engine().RegisterScene("controller", [](engine::Node& root) {
                // Adds the controller by itself, where AddAdsManager would also supply the loader.
                // The node's name is the one quoted in the expected message.
                root.AddChild("AdsManager")->AddComponent<AdsManager>();
            });
            world.LoadScene("controller");
            world.Frame();
        },
        "AdsManager at 'AdsManager' has no RC");
}

// --- What is left when the controller goes -------------------------------------------------------

// Under the address sanitizer an answer that reaches the freed controller or loader ends the run.
TEST_F(RemoteConfigLoaderTest, ControllerGoneBeforeTheCheckAnswersStartsNothing) {
    StartHeld();
    world.engine().Destroy(AdsManager::instance->node());
    // The destruction takes effect during this frame; the check is answered afterwards, when the
    // controller is already gone.
    world.Frame();
    ASSERT_EQ(AdsManager::instance, nullptr);
    AnswerHeldCheck();
    Answers();

    EXPECT_EQ(remoteConfig.setDefaultsCalls(), 0);
    EXPECT_EQ(remoteConfig.fetchCalls(), 0);
    EXPECT_EQ(remoteConfig.listenerCount(), 0u);
    EXPECT_FALSE(store().HasKey("show_banner_ad"));
}

TEST_F(RemoteConfigLoaderTest, AnswersInFlightWhenTheLoaderGoesReachNothing) {
    StartHeld();
    // Held before the check is answered, so the defaults are still outstanding when the loader is
    // destroyed, next to the fetch and the pushed update.
    remoteConfig.HoldDefaults();
    AnswerHeldCheck();
    // One frame is enough to start the remote configuration and register the listener, but leaves
    // the answers in flight.
    world.Frame();
    ASSERT_EQ(remoteConfig.listenerCount(), 1u);
    remoteConfig.PushUpdate({"show_banner_ad"});

    world.engine().Destroy(AdsManager::instance->node());
    world.Frame();  // the fetch and the update answer while the loader is on its way out
    ASSERT_EQ(AdsManager::instance, nullptr);
    EXPECT_EQ(remoteConfig.listenerCount(), 0u) << "the loader takes its listener out";
    // Covers what can still come after the loader has gone: the defaults held since the start and
    // one more update with no listener left. Neither may lead to a save.
    remoteConfig.ReleaseDefaults();
    remoteConfig.PushUpdate({"show_banner_ad"});
    Answers();
    EXPECT_EQ(Saves(), 0);
}

}  // namespace
