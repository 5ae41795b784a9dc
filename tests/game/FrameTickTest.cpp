#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "TreatmentWorld.h"
#include "platform/engine/Engine.h"
#include "services/AdsManager.h"
#include "support/ScriptedAdSdk.h"

namespace game_tests {
namespace {

using Strings = std::vector<std::string>;

// Each of the four tools raises its effect's start flag as it completes, with the completion
// sound; 1.5 s later the tick switches the effect off for good.
TEST(FrameTick, EffectsOfTheFourToolsGoOneAndAHalfSecondsAfterTheirStartFlag) {
    TreatmentWorld t;
    t.Start(6);
    // In the order the tools complete.
    const char* const effects[] = {
        "canvas/scene1/patients/characters[6]/bpEffect",
        "canvas/scene1/patients/characters[6]/feverEffect",
        "canvas/scene1/patients/characters[6]/heartEffect",
        "canvas/scene2/patients/scene2Characters[6]/breathEffect",
    };
    for (const char* node : effects) ASSERT_TRUE(t.Get(node).activeSelf()) << node;
    ASSERT_TRUE(t.play().PlayUntil("drop the medicine in the mouth"));
    t.world().RunFor(1.6);
    const auto completed = t.world().TimesOf("sound", {{"name", "ToolComplete"}});
    ASSERT_EQ(completed.size(), std::size(effects));
    for (std::size_t k = 0; k < std::size(effects); ++k) {
        const char* node = effects[k];
        SCOPED_TRACE(node);
        EXPECT_FALSE(t.Get(node).activeSelf());
        const auto off = t.SwitchTimes(node, false);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_NEAR(off.back() - completed[k], 1.5, testing_support::kFrameSlack);
        // Shown again by something else, the tick switches it off again: the start flag stays up.
        t.Get(node).SetActive(true);
        t.world().Frame();
        EXPECT_FALSE(t.Get(node).activeSelf());
    }
}

struct ChewCase {
    int patient;
    const char* text;
};
void PrintTo(const ChewCase& c, std::ostream* os) { *os << "patient " << c.patient; }

class MedicineChew : public ::testing::TestWithParam<ChewCase> {};

TEST_P(MedicineChew, OnceChewedThePatientSmilesThePopUpComesAndAnInterstitialIsShown) {
    const ChewCase& c = GetParam();
    TreatmentWorld t;
    t.Start(c.patient);
    ASSERT_TRUE(t.play().PlayUntil("drop the medicine in the mouth"));
    const std::string patient =
        "canvas/scene2/patients/scene2Characters[" + std::to_string(c.patient) + "]";
    t.play().Drop(t.UI("scene2/tray/medicineIdleAnimation"), "Medicine_Collider");

    // 2.5 s after the tablet touches the mouth the medicine sequence raises its start flag, with
    // its sound; the chew follows 1.5 s later.
    ASSERT_TRUE(t.world().RunUntil([&] { return t.world().SoundCount("Medicine") > 0; }, 3.0));
    t.engine().trace().Clear();
    t.world().RunFor(1.6);
    EXPECT_TRUE(t.gm().scene2AllTasksComplete);
    EXPECT_TRUE(t.gm().popUpShowed);
    EXPECT_EQ(t.world().TextsOf("canvas/popUp/panel/popUpPatientDetail"), Strings{c.text});
    EXPECT_FALSE(t.gm().medicineParticleSystemStart) << "the reaction lowers the start flag";
    EXPECT_FALSE(t.Get(patient + "/tummyEffect").activeSelf());
    EXPECT_EQ(t.world().ClipsOn(patient + "/eyebrows"), Strings{"CharactersEyeBrowAnim"});
    EXPECT_EQ(
        t.SpriteOf(t.Get(patient + "/scene2CharactersLip[" + std::to_string(c.patient) + "]")),
        "patient" + std::to_string(c.patient) + "-lip0");

    t.world().RunFor(2.5);
    EXPECT_TRUE(t.On("popUp")) << "the pop-up is shown 2.5 s after it was asked for";
    EXPECT_EQ(t.AdCallsSince(0), Strings{"ShowInterstitial"})
        << "addelay shows the interstitial 1 s after the chew";
    EXPECT_FALSE(t.Get("canvas/adText").activeSelf()) << "no interstitial was ready: no notice";
    const Strings logs = t.LogTextsSince(0);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Show_Ad_On_After_Tablet_Chew"), 1);

    // Once per treatment: the tick lowered the start flag, so nothing follows later.
    t.world().RunFor(3.0);
    EXPECT_EQ(t.world().TextsOf("canvas/popUp/panel/popUpPatientDetail").size(), 1u);
    EXPECT_EQ(t.AdCallsSince(0), Strings{"ShowInterstitial"});
    EXPECT_EQ(t.world().ClipsOn(patient + "/eyebrows").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Patients, MedicineChew,
                         ::testing::Values(ChewCase{1,
                                                    "Patient is not well, give her the injection."},
                                           ChewCase{0, "Patient is ready for blood draw."},
                                           ChewCase{4, "Patient is ready for blood draw."}));

// With an interstitial loaded and showable, addelay shows the ad notice for the second before
// it asks for the interstitial.
TEST(AdHook, AReadyInterstitialIsAnnouncedForOneSecond) {
    TreatmentWorld t;
    ads::ScriptedAdSdk sdk;
    t.engine().services().Set<ads::AdSdk>(&sdk);
    t.Start(0);
    ASSERT_NE(AdsManager::instance, nullptr);
    ASSERT_TRUE(t.play().PlayUntil("drop the medicine in the mouth"));
    AdsManager::instance->InitializeAds();  // as the consent flow does once ads may be requested
    ASSERT_TRUE(
        sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
    t.world().RunFor(0.3);
    ASSERT_NE(sdk.CompleteInterstitialLoad(), nullptr);
    ASSERT_TRUE(AdsManager::instance->AdIsReady());
    t.play().Drop(t.UI("scene2/tray/medicineIdleAnimation"), "Medicine_Collider");
    ASSERT_TRUE(t.world().RunUntil([&] { return t.world().SoundCount("Medicine") > 0; }, 3.0));
    t.engine().trace().Clear();

    t.world().RunFor(3.0);
    const auto on = t.SwitchTimes("canvas/adText", true);
    const auto off = t.SwitchTimes("canvas/adText", false);
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_NEAR(off[0] - on[0], 1.0, 1.0 / 60 + 1e-6);
    EXPECT_EQ(t.AdCallsSince(0), Strings{"ShowInterstitial"});
}

}  // namespace
}  // namespace game_tests
