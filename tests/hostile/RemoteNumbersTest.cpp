// Numbers from the remote configuration come from outside: each number key has its range, and a
// value outside it (or no finite number) is ignored with one warning, the value in use staying.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "scenes/AdsManagerAsset.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using remoteconfig::ScriptedRemoteConfig;
using testing_support::World;

struct NumberCase {  // one row of the table
    const char* key;
    const char* served;  // the text the service hands over
    float stored;        // what the store holds afterwards
    bool warned;         // one warning naming the key and the value
};

// The ad controller as the scenes carry it, the real store and analytics, the scripted service.
class RemoteNumbers : public ::testing::Test {
  protected:
    RemoteNumbers() {
        world.engine().RegisterScene("controller",
                                     [](engine::Node& root) { scenes::AddAdsManager(root); });
    }
    void Start() {
        world.engine().services().Set<BuildSettings>(&settings);
        analytics = std::make_unique<analytics::JsonLinesAnalytics>(world.engine().trace(),
                                                                    world.dataDir());
        world.engine().services().Set<analytics::Analytics>(analytics.get());
        world.LoadScene("controller");
        world.Frame();
        analytics->WaitForPendingChecks();
        world.Frame(4);
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& e : world.Trace("log")) {
            if (e["level"] == "warning") out.push_back(e["text"]);
        }
        return out;
    }

    World world;
    ScriptedRemoteConfig remoteConfig{world.engine()};
    BuildSettings settings = ShippedBuildSettings();
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics;
};

// One row per served value, each on a first run of its own.
class RemoteNumberRow : public RemoteNumbers, public ::testing::WithParamInterface<NumberCase> {};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.key << " = " << c.served; }

TEST_P(RemoteNumberRow, IsStoredInRangeOrIgnoredWithOneWarning) {
    const NumberCase& c = GetParam();
    world.store().SetInt("CharacterSelected", 4);
    remoteConfig.SetServerValue(c.key, c.served);
    Start();
    EXPECT_EQ(world.store().GetFloat(c.key), c.stored);
    const auto warnings = Warnings();
    const auto naming = std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
        return w.find(c.key) != std::string::npos && w.find(c.served) != std::string::npos;
    });
    EXPECT_EQ(naming, c.warned ? 1 : 0) << ::testing::PrintToString(warnings);
    // The saved game is untouched: a key of the player's progress reads as before.
    EXPECT_EQ(world.store().GetInt("CharacterSelected"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Served, RemoteNumberRow,
    ::testing::Values(NumberCase{"interstitial_after_attempt", "-1e18", 0, true},
                      NumberCase{"interstitial_after_attempt", "1e308", 0, true},
                      NumberCase{"interstitial_after_attempt", "101", 0, true},
                      NumberCase{"interstitial_after_attempt", "3", 3, false},
                      NumberCase{"banner_ad_retry_delay", "-20", 20, true},
                      NumberCase{"banner_ad_retry_delay", "0", 20, true},
                      NumberCase{"banner_ad_retry_delay", "inf", 20, true},
                      NumberCase{"banner_ad_retry_delay", "nan", 20, true},
                      NumberCase{"banner_ad_retry_delay", "soon", 20, true},
                      NumberCase{"banner_ad_retry_delay", "3601", 20, true},
                      NumberCase{"banner_ad_retry_delay", "2.5", 2.5f, false},
                      NumberCase{"mrec_ad_refresh_rate", "-0.5", 5, true},
                      NumberCase{"mrec_ad_refresh_rate", "0", 0, false},
                      NumberCase{"appopen_splash_delay_count", "1e9", 2, true},
                      // In range, the narrowing to float stays.
                      NumberCase{"appopenad_refresh_rate", "0.1", static_cast<float>(0.1), false}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Every number key with its own default and bounds: a key checked against another key's
// bounds, or refused back to another key's default, fails here.
struct KeyBounds {
    const char* key;
    float defaultValue;
    float low;
    float high;
};
constexpr KeyBounds kEveryNumberKey[] = {
    {"interstitial_after_attempt", 0, 0, 100},    {"banner_ad_retry_delay", 20, 1, 3600},
    {"interstitial_ad_retry_delay", 20, 1, 3600}, {"rewarded_ad_retry_delay", 20, 1, 3600},
    {"mrec_ad_retry_delay", 20, 1, 3600},         {"appopenad_retry_delay", 20, 1, 3600},
    {"banner_ad_refresh_rate", 5, 0, 3600},       {"interstitial_ad_refresh_rate", 5, 0, 3600},
    {"rewarded_ad_refresh_rate", 5, 0, 3600},     {"mrec_ad_refresh_rate", 5, 0, 3600},
    {"appopenad_refresh_rate", 5, 0, 3600},       {"appopen_splash_delay_count", 2, 0, 100},
};

// Every key served one value on a first run: at a bound it is kept, a little past it the key's own
// default is stored with one warning naming the key.
struct Serving {
    const char* name;
    float (*served)(const KeyBounds&);
    bool kept;
};
class EveryNumberKey : public RemoteNumbers, public ::testing::WithParamInterface<Serving> {};
void PrintTo(const Serving& s, std::ostream* os) { *os << "every key at " << s.name; }

TEST_P(EveryNumberKey, HasItsOwnBoundsAndDefault) {
    const Serving& serving = GetParam();
    for (const KeyBounds& k : kEveryNumberKey) {
        remoteConfig.SetServerValue(k.key, fmt::format("{:g}", serving.served(k)));
    }
    Start();
    const auto warnings = Warnings();
    for (const KeyBounds& k : kEveryNumberKey) {
        EXPECT_EQ(world.store().GetFloat(k.key), serving.kept ? serving.served(k) : k.defaultValue)
            << k.key;
        const auto naming =
            std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
                return w.find(std::string("'") + k.key + "'") != std::string::npos;
            });
        EXPECT_EQ(naming, serving.kept ? 0 : 1) << k.key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, EveryNumberKey,
    ::testing::Values(
        Serving{"the top", [](const KeyBounds& k) { return k.high; }, true},
        Serving{"the bottom", [](const KeyBounds& k) { return k.low; }, true},
        Serving{"just above the top", [](const KeyBounds& k) { return k.high + 0.5f; }, false},
        Serving{"just below the bottom", [](const KeyBounds& k) { return k.low - 0.5f; }, false}),
    [](const auto& info) { return "serving" + std::to_string(info.index); });

TEST_F(RemoteNumbers, AStoredValueOutOfRangeGivesWayToTheDefault) {
    // As a build that stored whatever came left it.
    world.store().SetFloat("banner_ad_retry_delay", -20.0f);
    world.store().SetFloat("interstitial_after_attempt", -1e18f);
    remoteConfig.SetServerValue("banner_ad_retry_delay", "-20");
    remoteConfig.SetServerValue("interstitial_after_attempt", "-1e18");
    Start();
    EXPECT_EQ(world.store().GetFloat("banner_ad_retry_delay"), 20.0f);
    EXPECT_EQ(world.store().GetFloat("interstitial_after_attempt"), 0.0f);
    EXPECT_EQ(AdsManager::instance->banner_ad_retry_delay, 20.0f);
}

TEST_F(RemoteNumbers, AnUpdateOutOfRangeKeepsThePreviousValueAndWarnsOnce) {
    remoteConfig.SetServerValue("banner_ad_retry_delay", "30");
    Start();
    ASSERT_EQ(world.store().GetFloat("banner_ad_retry_delay"), 30.0f);

    remoteConfig.SetServerValue("banner_ad_retry_delay", "-20");
    remoteConfig.PushUpdate({"banner_ad_retry_delay"});
    world.Frame(4);
    // Another update copies the whole table again, the bad value with it.
    remoteConfig.SetServerValue("show_mrec_ad", "true");
    remoteConfig.PushUpdate({"show_mrec_ad"});
    world.Frame(4);

    EXPECT_EQ(world.store().GetFloat("banner_ad_retry_delay"), 30.0f);
    EXPECT_EQ(AdsManager::instance->banner_ad_retry_delay, 30.0f) << "no request storm";
    const auto warnings = Warnings();
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) {
                                return w.find("'banner_ad_retry_delay' is -20") !=
                                       std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(warnings);
}

}  // namespace
