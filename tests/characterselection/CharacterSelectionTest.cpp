/*
 * Plays the patient selection screen inside a simulated world and checks what it shows, stores,
 * plays and logs. The fixture loads the screen, taps its nodes by path and runs the world's clock.
 * The checks then read node states, the reopened store and a timed trace of scenes, clips, sounds
 * and ads. Because that trace keeps growing while a test runs, many checks pass the time noted
 * just before a tap and so ignore earlier events. The tests cover the carousel, choosing a patient
 * with the ad offer that follows, leaving for the main menu, and the sound setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "scenes/ArtCatalogue.h"
#include "screens/CharaceterSelectionManager.h"
#include "support/ConsentedAds.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::World;
using Strings = std::vector<std::string>;

constexpr const char* kScene = "4-CharacterSelection";

// The patient selection screen started directly, as `--scene` does, with the next screens as
// empty scenes whose loads the trace shows.
class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* next : {"2-MainMenu", "5-PatientDetail"})
            world.engine().RegisterScene(next, [](engine::Node&) {});
        // Sound starts switched on, so the first tap on the sound button turns it off. A stored
        // value other than 1 would open the screen muted.
        world.store().SetInt("musicVolume", 1);
        world.store().Save();
    }
    // Each test also fails if the world collected an asset warning on the way, even when its own
    // checks pass.
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    // May be called several times in one test: it loads the screen again in the same world, which
    // puts the carousel back at the first card. The trace is not cleared here.
    void Open() {
        world.LoadScene(kScene);
        world.Frame(2);
    }
    // Cards are counted from 0 here, while the animation clips count from 1: card 0 moves with the
    // "Character1..." clips.
    engine::Node& Card(int p) { return world.Get("canvas/characters[" + std::to_string(p) + "]"); }
    engine::Node& Next() { return world.Get("canvas/NextButton"); }
    engine::Node& Previous() { return world.Get("canvas/PreviousButton"); }
    // The cards on show, by patient number.
    std::vector<int> Shown() {
        // Looks at every card instead of stopping at the first active one, so two cards left on
        // show together appear as two entries and fail the comparison.
        std::vector<int> out;
        for (int p = 0; p < kPatients; ++p)
            if (Card(p).activeSelf()) out.push_back(p);
        return out;
    }
    // Taps an arrow and waits until the carousel takes presses again.
    void Swipe(engine::Node& arrow) {
        world.Tap(arrow);
        // Arrow presses are ignored for about a second after a swipe (one at 0.95 s still does
        // nothing), so 1.1 s is just long enough. A shorter wait would lose the next swipe of a
        // loop.
        world.RunFor(1.1);
    }
    void BackKey() {
        world.engine().input().QueueBackKey();
        world.Frame();
    }
    // A negative result means that no such load happened since the given time, so callers test the
    // sign before they use the value as a time.
    double LoadedAt(const char* scene, double since = 0) {
        return world.FirstTime("scene", "name", scene, since);
    }
    Strings AdCalls(double since = 0) {
        Strings out;
        // An event without a time counts as time 0, so it is left out as soon as a later start is
        // given.
        for (const auto& e : world.Trace("ad"))
            if (e.value("t", 0.0) >= since) out.push_back(e.value("operation", ""));
        return out;
    }
    engine::SpriteRef SoundImage() {
        return world.Get("canvas/soundButton").GetComponent<engine::Image>()->sprite();
    }
    World world;
};

TEST_F(Selection, OpensOnTheFirstPatientWhicheverWasChosenBefore) {
    for (int stored = 0; stored < kPatients; ++stored) {
        SCOPED_TRACE(stored);
        world.store().SetInt("CharacterSelected", stored);
        // 2 is what choosing a patient leaves in the store. Starting from it shows that the screen
        // really resets the value to 0.
        world.store().SetInt("Loading", 2);
        world.store().Save();
        // The sound and ad checks below take no start time, so without this the second pass would
        // also count the events of the first.
        world.engine().trace().Clear();
        Open();  // every card's contract is walked as the screen starts
        EXPECT_EQ(Shown(), std::vector<int>{0});
        EXPECT_FALSE(Previous().activeSelf());
        EXPECT_TRUE(Next().activeSelf());
        EXPECT_FALSE(world.Get("canvas/LOADING").activeSelf());
        // Reading through a reopened store shows what was saved, not merely set.
        world.ReopenStore();
        EXPECT_EQ(world.store().GetInt("Loading"), 0) << "written and saved when the screen starts";
        EXPECT_EQ(world.store().GetInt("CharacterSelected"), stored);
        EXPECT_EQ(world.SoundCount("ChooseYourPatient"), 1);
        EXPECT_EQ(AdCalls(), Strings{"ShowBanner"});
    }
}

TEST_F(Selection, ArrowsWalkTheCarouselToBothEndsWithTheSwipeClipsOfEachCard) {
    Open();
    for (int p = 1; p < kPatients; ++p) {
        SCOPED_TRACE(p);
        const double at = world.now();
        Swipe(Next());
        // Here p is the card being reached. For p = 1, card 0 leaves with Character1LeftSwipeAnim
        // and card 1 arrives with Character2RightComingAnim.
        EXPECT_GE(world.ClipAt("Character" + std::to_string(p) + "LeftSwipeAnim", at), 0);
        EXPECT_GE(world.ClipAt("Character" + std::to_string(p + 1) + "RightComingAnim", at), 0);
        // The leaving card is switched off half a second into the swipe, well before the arrows
        // work again.
        EXPECT_NEAR(world.SwitchedAt(Card(p - 1), false, at) - at, 0.5, 2 * kFrameSlack);
        EXPECT_EQ(Shown(), std::vector<int>{p});
        EXPECT_TRUE(Previous().activeSelf());
        EXPECT_EQ(Next().activeSelf(), p < kPatients - 1) << "the last card hides the next arrow";
    }
    // The walk forward ended on the last card, so the first step back reaches kPatients - 2. The
    // leaving card is now p + 1, whose clips carry the number p + 2.
    for (int p = kPatients - 2; p >= 0; --p) {
        SCOPED_TRACE(p);
        const double at = world.now();
        Swipe(Previous());
        EXPECT_GE(world.ClipAt("Character" + std::to_string(p + 2) + "RightSwipeAnim", at), 0);
        EXPECT_GE(world.ClipAt("Character" + std::to_string(p + 1) + "LeftComingAnim", at), 0);
        EXPECT_EQ(Shown(), std::vector<int>{p});
        EXPECT_TRUE(Next().activeSelf());
        EXPECT_EQ(Previous().activeSelf(), p > 0) << "the first card hides the previous arrow";
    }
    EXPECT_EQ(world.SoundCount("SwipePlayerSoundClip"), 2 * (kPatients - 1));
}

TEST_F(Selection, ASecondArrowPressWithinASecondDoesNothing) {
    struct Case {
        const char* second;  // "next" or "previous"
        double after;        // seconds after the first press
    };
    const Case cases[] = {{"next", 0.1}, {"next", 0.9}, {"previous", 0.5}, {"previous", 0.95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.second) + " after " + std::to_string(c.after));
        Open();
        Swipe(Next());  // card 1, so both arrows are on show
        const double first = world.now();
        world.Tap(Next());
        // The tap itself may have used some game time, so that is subtracted. The second press
        // then starts c.after seconds after the first one began.
        world.RunFor(c.after - (world.now() - first));
        world.Tap(c.second == std::string("next") ? Next() : Previous());
        world.RunFor(1.2);
        // One step from card 1 gives card 2. Had the second press counted, "next" would have led
        // to card 3 and "previous" back to card 1.
        EXPECT_EQ(Shown(), std::vector<int>{2});
        EXPECT_EQ(world.SoundCount("SwipePlayerSoundClip", first), 1);
        Swipe(Previous());  // clickable again after the second
        EXPECT_EQ(Shown(), std::vector<int>{1});
    }
}

TEST_F(Selection, ChoosingAPatientStoresItAndOpensTheDetailScreenAfterTheAdOffer) {
    for (int p : {0, 3, kLastPatient}) {
        SCOPED_TRACE(p);
        Open();
        for (int k = 0; k < p; ++k) Swipe(Next());
        const double tap = world.now();
        world.Tap(*engine::Child(&Card(p), {0, "chooseButton"}));
        EXPECT_TRUE(world.Get("canvas/LOADING").activeSelf());
        EXPECT_EQ(world.SoundCount("SelectCharacter", tap), 1);
        world.ReopenStore();  // saved before any ad is offered
        EXPECT_EQ(world.store().GetInt("CharacterSelected"), p);
        EXPECT_EQ(world.store().GetInt("Loading"), 2);
        // Choosing must not offer the ad at once: the loading overlay and the saved choice come
        // first, and the offer follows 1.5 s later.
        EXPECT_EQ(AdCalls(tap), Strings{});

        ASSERT_TRUE(world.RunUntil([&] { return LoadedAt("5-PatientDetail", tap) >= 0; }, 4.0));
        EXPECT_NEAR(world.FirstTime("ad", "operation", "ShowInterstitial", tap) - tap, 1.5,
                    2 * kFrameSlack);
        EXPECT_NEAR(world.FirstTime("log", "text", "Show_Ad_On_Patient_Selection", tap) - tap, 1.5,
                    2 * kFrameSlack);
        // The 2.8 s are the 1.5 s before the ad offer plus the 1.3 s that follow it.
        EXPECT_NEAR(LoadedAt("5-PatientDetail", tap) - tap, 2.8, 2 * kFrameSlack)
            << "no interstitial is ready, so nothing holds the clock";
    }
}

// Once a patient is chosen, the "Loading..." overlay covers the screen until the detail screen
// replaces it: a tap on the card again, on an arrow or on the settings button reaches nothing
// under it, so no second patient is chosen and the ad is offered once.
TEST_F(Selection, TheLoadingOverlayTakesEveryTapUntilTheDetailScreen) {
    Open();
    Swipe(Next());  // card 1, so both arrows are on show
    engine::Node& choose = *engine::Child(&Card(1), {0, "chooseButton"});
    const double tap = world.now();
    world.Tap(choose);
    ASSERT_TRUE(world.Get("canvas/LOADING").activeSelf());
    // Each target would leave its own mark if a tap got through: a second choosing sound, a swipe
    // sound, or the settings button's sound and clip. The four waits of 10 frames take about 0.7 s
    // at 60 frames a second, so they end before the ad offer at 1.5 s.
    for (engine::Node* under : {&choose, &Next(), &Previous(), &world.Get("canvas/setting")}) {
        SCOPED_TRACE(under->name());
        world.Tap(*under);
        world.Frame(10);
    }
    EXPECT_EQ(Shown(), std::vector<int>{1});
    ASSERT_TRUE(world.RunUntil([&] { return LoadedAt("5-PatientDetail", tap) >= 0; }, 4.0));
    // The count starts before the first tap, so the one sound is that of the real choice.
    EXPECT_EQ(world.SoundCount("SelectCharacter", tap), 1);
    EXPECT_EQ(world.SoundCount("SwipePlayerSoundClip", tap), 0);
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", tap), 0);
    EXPECT_EQ(world.ClipCount("SettingPressAnim", tap), 0);
    EXPECT_EQ(world.Count("ad", "operation", "ShowInterstitial", tap), 1);
    world.ReopenStore();
    EXPECT_EQ(world.store().GetInt("CharacterSelected"), 1);
}

// An interstitial ready when the ad is offered holds the game: the detail screen comes 1.3 s of
// game time after the ad has closed, however long the player looked at it, and never while it is
// up.
TEST_F(Selection, AShownInterstitialHoldsTheDetailScreenUntilOnePointThreeSecondsAfterItCloses) {
    testing_support::ConsentedAds ads(world);
    Open();
    const auto ad = ads.FillFirstInterstitial();
    ASSERT_NE(ad, nullptr);
    const double tap = world.now();
    world.Tap(*engine::Child(&Card(0), {0, "chooseButton"}));
    ASSERT_TRUE(world.RunUntil([&] { return ad->showCount() == 1; }, 4.0));
    EXPECT_NEAR(world.FirstTime("ad", "operation", "ShowInterstitial", tap) - tap, 1.5,
                2 * kFrameSlack);
    const double shown = world.now();
    EXPECT_NEAR(shown - tap, 1.5, 2 * kFrameSlack) << "game time stood still from the offer on";

    // Counted in frames because game time does not move while the ad is up; 480 frames at 60 a
    // second make 8 s.
    world.Frame(8 * 60);  // the player looks at the ad for 8 s
    EXPECT_EQ(world.now(), shown) << "game time stands still while the ad is up";
    EXPECT_LT(LoadedAt("5-PatientDetail", tap), 0);
    EXPECT_TRUE(world.Get("canvas/LOADING").activeSelf());

    // Real time is noted as well, since the game clock still reads the moment the ad appeared.
    // Both clocks must then show 1.3 s: the game clock from the showing, the real one from the
    // closing.
    const double closedReal = world.engine().time().realTime;
    ASSERT_TRUE(ad->Close());
    ASSERT_TRUE(world.RunUntil([&] { return LoadedAt("5-PatientDetail", tap) >= 0; }, 3.0));
    EXPECT_NEAR(LoadedAt("5-PatientDetail", tap) - shown, 1.3, 2 * kFrameSlack);
    EXPECT_NEAR(world.engine().time().realTime - closedReal, 1.3, 2 * kFrameSlack);
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_FALSE(world.Get("AdsManager/loadingAdPanel").activeSelf());
}

TEST_F(Selection, TheBackKeyAndTheHomeButtonLeadToTheMainMenu) {
    struct Case {
        const char* how;
        bool homeButton;
    };
    for (const Case& c : {Case{"back key", false}, Case{"home button", true}}) {
        SCOPED_TRACE(c.how);
        Open();
        // Leaving is tried from the second card, so it does not depend on the carousel being where
        // it opened.
        Swipe(Next());
        const double at = world.now();
        if (c.homeButton) {
            world.Tap(world.Get("canvas/setting"));
            world.RunFor(0.5);  // the home button slides out
            world.Tap(world.Get("canvas/homeButton"));
        } else {
            BackKey();
        }
        world.Frame();
        EXPECT_GE(LoadedAt("2-MainMenu", at), 0);
        // At least one, because the home button's way also taps the settings button, which plays
        // the same clip.
        EXPECT_GE(world.SoundCount("SmallButtonSoundClip", at), 1);
    }
}

TEST_F(Selection, TheSettingsButtonSlidesTheSoundAndHomeButtonsOutAndBackIn) {
    Open();
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.5);
    EXPECT_GE(world.ClipAt("SoundDownAnim"), 0);
    EXPECT_GE(world.ClipAt("HomeDownAnim"), 0);
    // The first press may only slide the buttons out; the upward clips belong to the second press.
    EXPECT_EQ(world.ClipCount("SoundUpAnim"), 0);
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.5);
    EXPECT_EQ(world.ClipCount("SoundUpAnim"), 1);
    EXPECT_EQ(world.ClipCount("HomeUpAnim"), 1);
    EXPECT_EQ(world.ClipCount("SettingPressAnim"), 2);
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip"), 2);
}

TEST_F(Selection, TheSoundButtonTurnsSoundOffAndOnAndTheChoiceHoldsOnTheNextVisit) {
    Open();
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.5);
    world.Tap(world.Get("canvas/soundButton"));
    EXPECT_EQ(SoundImage(), scenes::ArtCatalogue::Get("button-sound-off"));
    world.ReopenStore();
    EXPECT_EQ(world.store().GetInt("musicVolume"), 0);

    Open();  // the screen again, after a restart of the store
    EXPECT_EQ(SoundImage(), scenes::ArtCatalogue::Get("button-sound-off"));
    // The newly loaded screen needs the settings button pressed again before the sound button is
    // tapped.
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.5);
    world.Tap(world.Get("canvas/soundButton"));
    EXPECT_EQ(SoundImage(), scenes::ArtCatalogue::Get("button-sound-on"));
    world.ReopenStore();
    EXPECT_EQ(world.store().GetInt("musicVolume"), 1);
}

TEST_F(Selection, AStoredSoundValueOtherThanOneOpensMuted) {
    // Only exactly 1 means sound on. The values 2 and -1 rule out a test for non-zero or for
    // positive numbers.
    for (int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        world.store().SetInt("musicVolume", stored);
        world.store().Save();
        Open();
        EXPECT_EQ(SoundImage(), scenes::ArtCatalogue::Get("button-sound-off"));
        world.ReopenStore();
        EXPECT_EQ(world.store().GetInt("musicVolume"), stored) << "applying it writes nothing";
    }
}

}  // namespace
