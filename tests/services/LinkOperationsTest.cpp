/*
 * Checks the ad controller's link operations, the settings it takes over, and the stored gate in
 * front of the app open ad. The controller tests build a ControllerScene, call an operation and
 * judge it by the "link" or "ad" entries in that world's trace. Order matters: settings go in
 * before the scene loads, and a stored gate value before ShowAppOpenAd is called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ShippedFiles.h"
#include "scenes/AdsManagerAsset.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/World.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::World;

// A world holding the ad controller as the game's scenes carry it, built from the given settings
// (none: the world was given no settings file).
class ControllerScene {
  public:
    explicit ControllerScene(const std::optional<BuildSettings>& settings) : settings_(settings) {
        // The service is given a pointer to the member copy, not to the caller's argument, so a
        // test may pass a temporary. Without settings nothing is registered, which is the case of
        // the missing file.
        if (settings_) world.engine().services().Set<BuildSettings>(&*settings_);
        world.engine().RegisterScene("controller",
                                     [](engine::Node& root) { scenes::AddAdsManager(root); });
        world.LoadScene("controller");
        world.Frame();
    }

    // Valid only once the constructor has loaded the scene, since the instance is dereferenced
    // without a check.
    AdsManager& controller() { return *AdsManager::instance; }
    std::vector<std::string> Links() const {
        std::vector<std::string> out;
        for (const auto& e : world.Trace("link")) out.push_back(e["url"]);
        return out;
    }

    World world;

  private:
    std::optional<BuildSettings> settings_;
};

// Starts from the shipped settings, so that the cases differ in store and platform alone.
BuildSettings With(int store, BuildPlatform platform) {
    BuildSettings s = ShippedBuildSettings();
    s.selectStore = store;
    s.platform = platform;
    return s;
}

TEST(LinkOperationsTest, OpenThePageOfTheSelectedStoreAndTheStorePageOnAndroidOnly) {
    const std::string privacy = "https://pocket-clinic.example/privacy/";
    const std::string developer = "https://pocket-clinic.example/developer/";
    const std::string storePage =
        "https://pocket-clinic.example/store/details?id=example.pocketclinic";
    struct Case {
        const char* name;
        std::optional<BuildSettings> settings;
        std::vector<std::string> privacyPolicy, moreGames, rateUs;
    };
    // The page address ends in the store number: store 3 gives the privacy address followed by
    // "3". Numbers 0 to 10 are accepted at both ends and 11 opens no page, while the store page
    // ignores the store number and depends on the platform. No settings file acts like store 0 on
    // Android. An empty list means that no link may be opened.
    const Case cases[] = {
        {"no settings file", std::nullopt, {privacy + "0"}, {developer + "0"}, {storePage}},
        {"first store",
         With(0, BuildPlatform::Android),
         {privacy + "0"},
         {developer + "0"},
         {storePage}},
        {"fourth store",
         With(3, BuildPlatform::Android),
         {privacy + "3"},
         {developer + "3"},
         {storePage}},
        {"eleventh store",
         With(10, BuildPlatform::Android),
         {privacy + "10"},
         {developer + "10"},
         {storePage}},
        {"no such store", With(11, BuildPlatform::Android), {}, {}, {storePage}},
        {"ios", With(2, BuildPlatform::Ios), {privacy + "2"}, {developer + "2"}, {}},
        {"editor", With(2, BuildPlatform::Editor), {privacy + "2"}, {developer + "2"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Operation {
            void (AdsManager::*op)();
            const std::vector<std::string>& links;
        };
        for (const auto& [op, links] : {Operation{&AdsManager::PrivacyPolicy, c.privacyPolicy},
                                        Operation{&AdsManager::MoreGames, c.moreGames},
                                        Operation{&AdsManager::RateUs, c.rateUs}}) {
            // A new scene for each operation keeps the trace down to the links of that one call.
            ControllerScene scene(c.settings);
            (scene.controller().*op)();
            EXPECT_EQ(scene.Links(), links);
        }
    }
}

TEST(LinkOperationsTest, ScenesTakeTheControllersSettingsFromTheBuildSettings) {
    BuildSettings s = ShippedBuildSettings();
    s.adBannerID = "banner-unit";
    s.adInterstitialID1 = "interstitial-unit";
    s.selectAdPosition = ads::AdPosition::TopLeft;
    s.usingBannerAd = false;
    s.usingMREC = true;
    s.IsDebuging = true;
    // By the end of this constructor, after the load and one frame, the controller's own fields
    // must carry the values set above.
    ControllerScene scene(s);
    const AdsManager& ads = scene.controller();
    EXPECT_EQ(ads.adBannerID, "banner-unit");
    EXPECT_EQ(ads.adInterstitialID1, "interstitial-unit");
    EXPECT_EQ(ads.selectAdPosition, ads::AdPosition::TopLeft);
    EXPECT_FALSE(ads.usingBannerAd);
    EXPECT_TRUE(ads.usingMREC);
    EXPECT_TRUE(ads.IsDebuging);
}

// The shipped file, found as the program finds it, is what a world without a settings file plays
// with.
TEST(BuildSettingsTest, ShippedFileHoldsTheShippedSettings) {
    std::string error;
    const auto settings = LoadBuildSettings(engine::ShippedFolder() / "settings.json", error);
    // Stops here with the loader's message, because the next line would dereference an empty
    // optional.
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(*settings, ShippedBuildSettings());
}

std::vector<std::string> AdOperations(const World& world) {
    std::vector<std::string> out;
    for (const auto& e : world.Trace("ad")) out.push_back(e["operation"]);
    return out;
}

TEST(AppOpenGateTest, StoredGateDecidesWhetherTheAppOpenAdIsRequested) {
    struct Case {
        std::optional<int> stored;  // none: never written
        bool requested;
        int after;
    };
    // A gate never written acts like 0: the ad is requested and the value stays 0. A stored 1
    // blocks the request and stays 1. A stored 2 blocks it this time but becomes 3, and 3 lets the
    // request through from then on.
    const Case cases[] = {
        {std::nullopt, true, 0}, {0, true, 0}, {1, false, 1}, {2, false, 3}, {3, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "never written");
        ControllerScene scene(std::nullopt);
        if (c.stored) {
            scene.world.store().SetInt("notOpeningFirstTime", *c.stored);
            scene.world.store().Save();
        }
        scene.controller().ShowAppOpenAd();
        // The call itself is traced even when the gate is closed; only the second entry depends on
        // the gate.
        std::vector<std::string> expected = {"ShowAppOpenAd"};
        if (c.requested) expected.push_back("RequestAppOpenAd");
        EXPECT_EQ(AdOperations(scene.world), expected);
        scene.world.ReopenStore();
        EXPECT_EQ(scene.world.store().GetInt("notOpeningFirstTime"), c.after)
            << "the gate is saved, so it holds across a restart";
    }
}

TEST(AppOpenGateTest, RequestStopsAtItsGuardsAndOpensNothing) {
    ControllerScene scene(std::nullopt);
    scene.controller().ShowAppOpenAd();
    // Eight seconds pass so that a panel, a paused clock or a link that came late would still show
    // up in the checks below.
    scene.world.RunFor(8.0);
    EXPECT_FALSE(scene.controller().Only_One_AppOpen_Ad_Req_Allow);
    EXPECT_FALSE(scene.world.Get("AdsManager/loadingAdPanel").activeSelf());
    EXPECT_EQ(scene.world.engine().timeScale(), 1.0);
    EXPECT_THAT(scene.Links(), IsEmpty());
    EXPECT_THAT(AdOperations(scene.world), ElementsAre("ShowAppOpenAd", "RequestAppOpenAd"));
}

}  // namespace
