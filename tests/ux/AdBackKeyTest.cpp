// The back key while a full-screen ad of the local network is up belongs to the ad, as on a phone:
// before its close button shows it does nothing, after it closes the ad, and it never reaches the
// screen under the ad.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/Engine.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::World;
using Strings = std::vector<std::string>;

class AdBackKey : public ::testing::Test {
  protected:
    // The screens the test leaves for are empty scenes, unless it plays them.
    explicit AdBackKey(std::vector<const char*> emptyScenes = {"2-MainMenu", "5-PatientDetail"}) {
        for (const char* next : emptyScenes)
            world.engine().RegisterScene(next, [](engine::Node&) {});
        // The player answered the consent form in an earlier run.
        std::ofstream(world.dataDir() / consent::LocalConsent::kFile) << R"({"answer": "consent"})";
        consent = std::make_unique<consent::LocalConsent>(world.engine(), world.dataDir());
        network = std::make_unique<ads::LocalAdNetwork>(world.engine());
        world.engine().services().Set<consent::ConsentSdk>(consent.get());
        world.engine().services().Set<ads::AdSdk>(network.get());
    }
    ~AdBackKey() override {
        world.engine().services().Set<ads::AdSdk>(nullptr);
        world.engine().services().Set<consent::ConsentSdk>(nullptr);
        network.reset();
    }
    void BackKey() {
        world.engine().input().QueueBackKey();
        world.Frame(2);
    }
    double LoadedAt(const char* scene, double since = 0) {
        return world.FirstTime("scene", "name", scene, since);
    }
    bool InterstitialLoaded() {
        for (const auto& e : world.Trace("adsdk"))
            if (e.value("format", "") == "interstitial" && e.value("event", "") == "loaded")
                return true;
        return false;
    }

    World world;
    std::unique_ptr<consent::LocalConsent> consent;
    std::unique_ptr<ads::LocalAdNetwork> network;
};

TEST_F(AdBackKey, OnThePatientSelectionItClosesTheInterstitialOnlyOnceItsCloseButtonShows) {
    world.LoadScene("4-CharacterSelection");
    ASSERT_TRUE(world.RunUntil([&] { return InterstitialLoaded(); }, 6.0));
    const double tap = world.now();
    world.Tap(world.Get("canvas/characters[0]/chooseButton"));
    ASSERT_TRUE(world.RunUntil([&] { return world.Find("LocalAd") != nullptr; }, 3.0));
    engine::Node& close = world.Get("LocalAd/closeButton");
    ASSERT_FALSE(close.activeSelf());

    for (int press = 0; press < 3; ++press) BackKey();
    EXPECT_NE(world.Find("LocalAd"), nullptr) << "no close button yet: the key does nothing";
    EXPECT_LT(LoadedAt("2-MainMenu"), 0) << "the key never reaches the screen under the ad";

    ASSERT_TRUE(world.RunUntil([&] { return close.activeSelf(); }, 4.0));
    const double closedReal = world.engine().time().realTime;
    BackKey();
    EXPECT_EQ(world.Find("LocalAd"), nullptr) << "the close button shows: the key closes the ad";
    EXPECT_LT(LoadedAt("2-MainMenu"), 0);

    ASSERT_TRUE(world.RunUntil([&] { return LoadedAt("5-PatientDetail", tap) >= 0; }, 3.0));
    EXPECT_NEAR(world.engine().time().realTime - closedReal, 1.3, 3 * kFrameSlack)
        << "the child goes on to the patient they chose";
    EXPECT_LT(LoadedAt("2-MainMenu"), 0);
    world.Frame(2);

    // With the ad gone, the key is the screen's again.
    world.LoadScene("4-CharacterSelection");
    world.Frame(2);
    const double at = world.now();
    BackKey();
    EXPECT_GE(LoadedAt("2-MainMenu", at), 0);
}

// The back key during the wait before a full-screen ad, while the "Loading ad..." panel is up and
// game time stands still: it belongs to the wait from its first frame, and the screen behind
// never sees it. Pressed on each frame of the wait, from the first.
TEST_F(AdBackKey, DuringTheInterstitialsLoadingWaitTheKeyNeverReachesTheSelection) {
    world.LoadScene("4-CharacterSelection");
    ASSERT_TRUE(world.RunUntil([&] { return InterstitialLoaded(); }, 6.0));
    const double tap = world.now();
    engine::Node& panel = world.Get("AdsManager/loadingAdPanel");
    world.Tap(world.Get("canvas/characters[0]/chooseButton"));
    ASSERT_TRUE(world.RunUntil([&] { return panel.activeInHierarchy(); }, 3.0));
    int pressed = 0;
    while (world.Find("LocalAd") == nullptr && pressed < 120) {
        ASSERT_TRUE(panel.activeInHierarchy()) << "the wait is on";
        world.engine().input().QueueBackKey();
        world.Frame();
        ++pressed;
    }
    EXPECT_GE(pressed, 50) << "the wait lasts a second of real time";
    EXPECT_LT(LoadedAt("2-MainMenu"), 0) << "the key never reaches the screen behind the wait";
    ASSERT_NE(world.Find("LocalAd"), nullptr);
    ASSERT_TRUE(world.RunUntil([&] { return world.Get("LocalAd/closeButton").activeSelf(); }, 4.0));
    world.Tap(world.Get("LocalAd/closeButton"));
    ASSERT_TRUE(world.RunUntil([&] { return LoadedAt("5-PatientDetail", tap) >= 0; }, 3.0));
    EXPECT_LT(LoadedAt("2-MainMenu"), 0) << "the child lands on the patient they chose";
}

class AppOpenBackKey : public AdBackKey {
  protected:
    AppOpenBackKey() : AdBackKey({}) {}
    bool QuitAsked() const { return world.Get("canvas/quit").activeSelf(); }
};

// Coming back to the game on the menu asks for an app-open ad: during its wait, and while it is up,
// the back key never opens the quit pop-up behind it; once the ad is gone, the key is the menu's.
TEST_F(AppOpenBackKey, DuringTheAppOpenWaitTheKeyNeverOpensTheQuitPopUpBehind) {
    world.LoadScene("2-MainMenu");
    world.RunFor(4.0);  // the ads start, and the pause after the start-up ad is over
    ASSERT_FALSE(QuitAsked());
    auto& input = world.engine().input();
    input.QueueFocus(false);
    world.Frame();
    input.QueueFocus(true);
    world.Frame();
    engine::Node& panel = world.Get("AdsManager/loadingAdPanel");
    ASSERT_TRUE(panel.activeInHierarchy()) << "the app-open wait begins on the way back";
    int pressed = 0;
    while (panel.activeInHierarchy() && world.Find("LocalAd") == nullptr && pressed < 600) {
        input.QueueBackKey();
        world.Frame();
        ++pressed;
        ASSERT_FALSE(QuitAsked()) << "after " << pressed << " presses";
    }
    if (engine::Node* ad = world.Find("LocalAd")) {
        (void)ad;
        for (int i = 0; i < 3 && world.Find("LocalAd"); ++i) BackKey();
        EXPECT_EQ(world.Find("LocalAd"), nullptr) << "the key closes the app-open ad";
        EXPECT_FALSE(QuitAsked());
    }
    world.RunFor(1.0);
    ASSERT_FALSE(panel.activeInHierarchy());
    BackKey();
    EXPECT_TRUE(QuitAsked()) << "with the wait over, the key asks about quitting";
}

}  // namespace
