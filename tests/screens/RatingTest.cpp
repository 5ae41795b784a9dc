#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "scenes/AdsManagerAsset.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "scenes/SoundLibrary.h"
#include "screens/Rating.h"
#include "support/World.h"

namespace {

using testing_support::World;

// A menu with the rate-us dialog and a button that opens it, as the main menu's rate button does;
// with or without the ad controller.
void RegisterMenu(World& world, bool withAds) {
    world.engine().RegisterScene("menu", [withAds](engine::Node& root) {
        root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
        scenes::AddSoundManager(root);
        if (withAds) scenes::AddAdsManager(root);
        scenes::AddRating(root);
        scenes::SceneKit::AddButton(root, "rateButton", {1700, 950}, {200, 120}, "button-ok",
                                    [] { Rating::instance->OpenRateus(); });
    });
}

// Which stars have their child 0 on, first to fifth.
std::string Shining(const Rating& rating) {
    std::string out;
    for (engine::Node* star : rating.Stars) out += star->GetChild(0)->activeSelf() ? '*' : '.';
    return out;
}

class RatingDialog : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        RegisterMenu(world, GetParam());
        world.LoadScene("menu");
        world.Frame();
        ASSERT_NE(Rating::instance, nullptr);
    }
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), std::vector<std::string>{}); }
    Rating& rating() { return *Rating::instance; }
    void Open() { world.Tap(world.Get("rateButton")); }
    void TapStar(int i) { world.Tap(*rating().Stars[i]); }
    // Which stars show the filled picture, first to fifth.
    std::string Filled() {
        std::string out;
        for (engine::Node* star : rating().Stars)
            out += star->GetComponent<engine::Image>()->sprite() == rating().filled ? '*' : '.';
        return out;
    }
    bool ButtonsShown() {
        EXPECT_EQ(rating().rateUsButton->activeSelf(), rating().NotNowButton->activeSelf());
        return rating().rateUsButton->activeInHierarchy();
    }
    World world;
};

TEST_P(RatingDialog, OpensWithTwoStarsAndNoButtonsWhileTheStarsCallForATap) {
    EXPECT_FALSE(rating().rateUs->activeInHierarchy());
    Open();
    EXPECT_TRUE(rating().rateUs->activeInHierarchy());
    EXPECT_EQ(Filled(), "**...");
    EXPECT_FALSE(ButtonsShown());
    EXPECT_TRUE(rating().StarAnimator->isPlaying());
}

// Stars tapped one after the other, and the stars filled after the last tap.
struct StarCase {
    std::vector<int> taps;
    const char* filled;
};
const StarCase kStarCases[] = {
    {{0}, "*...."},    {{1}, "**..."},    {{2}, "***.."},    {{4}, "*****"},
    {{4, 1}, "**..."}, {{2, 0}, "*...."}, {{0, 3}, "****."},
};

TEST_P(RatingDialog, ATappedStarFillsTheStarsUpToItFromScratch) {
    for (const StarCase& c : kStarCases) {
        Open();
        for (int star : c.taps) TapStar(star);
        SCOPED_TRACE(c.filled);
        EXPECT_EQ(Filled(), c.filled);
        EXPECT_TRUE(ButtonsShown());
        EXPECT_FALSE(rating().StarAnimator->isPlaying());
        for (int k = 2; k < 5; ++k)
            EXPECT_FALSE(rating().Stars[k]->GetChild(0)->activeSelf()) << "star " << k;
        world.Tap(*rating().NotNowButton);
    }
}

TEST_P(RatingDialog, NotNowClosesAndTheNextOpeningShowsTwoStarsAgain) {
    Open();
    TapStar(4);
    world.Tap(*rating().NotNowButton);
    EXPECT_FALSE(rating().rateUs->activeInHierarchy());
    EXPECT_EQ(Filled(), "*****") << "closing fills the first two and leaves the rest";
    Open();
    EXPECT_EQ(Filled(), "**...");
    EXPECT_FALSE(ButtonsShown());
    EXPECT_TRUE(rating().StarAnimator->isPlaying());
    TapStar(0);
    EXPECT_EQ(Filled(), "*....");
}

// Whatever the stars, the rate button leads to the same store page (the shipped settings behave
// as android, where the page opens); without an ad controller it only sounds.
TEST_P(RatingDialog, TheRateButtonPlaysItsSoundForAnyStarsAndLeavesTheDialogOpen) {
    for (int star = 0; star < 5; ++star) {
        Open();
        TapStar(star);
        const int before = world.SoundCount("ButtonSoundClip");
        const auto linksBefore = world.Trace("link").size();
        world.Tap(*rating().rateUsButton);
        EXPECT_EQ(world.SoundCount("ButtonSoundClip"), before + 1);
        const auto links = world.Trace("link");
        ASSERT_EQ(links.size(), linksBefore + (GetParam() ? 1 : 0)) << "star " << star;
        if (GetParam()) {
            EXPECT_EQ(links.back()["url"], links.front()["url"]) << "one store page for every star";
            EXPECT_NE(links.back()["url"].get<std::string>().find("/store/"), std::string::npos);
        }
        EXPECT_TRUE(rating().rateUs->activeInHierarchy());
        EXPECT_TRUE(ButtonsShown());
        world.Tap(*rating().NotNowButton);
    }
}

TEST_P(RatingDialog, StaysTheOneDialogAcrossScreens) {
    Rating* first = Rating::instance;
    Open();
    TapStar(3);
    world.LoadScene("menu");
    world.Frame();
    EXPECT_EQ(Rating::instance, first);
    EXPECT_EQ(world.engine().FindObjectsOfType<Rating>().size(), 1u);
    EXPECT_EQ(Filled(), "****.") << "the same dialog, as it was left";
    EXPECT_TRUE(rating().rateUs->activeInHierarchy());
}

// Child 0 of each star: opening the dialog leaves them as they are; a chosen star switches off
// those of the third, fourth and fifth stars, and of no other; nothing switches them on again.
struct ShineCase {
    const char* name;
    std::vector<int> steps;  // a star's index taps it; -1 opens the dialog, -2 taps NOT NOW
    const char* shining;
};
void PrintTo(const ShineCase& c, std::ostream* os) { *os << c.name; }
const ShineCase kShineCases[] = {
    {"opened", {-1}, "*****"},
    {"oneStar", {-1, 0}, "**..."},
    {"fiveStars", {-1, 4}, "**..."},
    {"twoThenFive", {-1, 1, 4}, "**..."},
    {"closedAndOpenedAgain", {-1, 2, -2, -1}, "**..."},
    {"openedClosedOpened", {-1, -2, -1}, "*****"},
};

class RatingChildZero : public ::testing::TestWithParam<ShineCase> {};

TEST_P(RatingChildZero, AChosenStarSwitchesOffThatOfTheLastThreeStarsOnly) {
    World world;
    RegisterMenu(world, true);
    world.LoadScene("menu");
    world.Frame();
    Rating& rating = *Rating::instance;
    EXPECT_EQ(Shining(rating), "*****") << "as the scene made them";
    for (int step : GetParam().steps) {
        if (step == -1) {
            world.Tap(world.Get("rateButton"));
        } else if (step == -2) {
            world.Tap(*rating.NotNowButton);
        } else {
            world.Tap(*rating.Stars[step]);
        }
    }
    EXPECT_EQ(Shining(rating), GetParam().shining);
}

// A scene that makes the dialog before the sound player: the dialog still sounds through the one
// surviving player, in that scene and in a later one that carries copies of both.
TEST(RatingOrder, ADialogMadeBeforeTheSoundPlayerSoundsThroughTheSurvivingPlayer) {
    World world;
    world.engine().RegisterScene("dialog first", [](engine::Node& root) {
        root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
        scenes::AddRating(root);
        scenes::AddSoundManager(root);
        scenes::SceneKit::AddButton(root, "rateButton", {1700, 950}, {200, 120}, "button-ok",
                                    [] { Rating::instance->OpenRateus(); });
    });
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first scene" : "a later scene with copies");
        world.LoadScene("dialog first");
        world.Frame();
        ASSERT_NE(Rating::instance, nullptr);
        world.Tap(world.Get("rateButton"));
        world.Tap(*Rating::instance->Stars[4]);
        const int before = world.SoundCount("ButtonSoundClip");
        world.Tap(*Rating::instance->rateUsButton);
        EXPECT_EQ(world.SoundCount("ButtonSoundClip"), before + 1);
        world.Tap(*Rating::instance->NotNowButton);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, RatingChildZero, ::testing::ValuesIn(kShineCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(AdController, RatingDialog, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "present" : "absent"; });

}  // namespace
