#include <gtest/gtest.h>

#include <algorithm>

#include "TreatmentWorld.h"
#include "platform/engine/Engine.h"
#include "services/AdsManager.h"
#include "support/ScriptedAdSdk.h"

namespace game_tests {
namespace {

using Strings = std::vector<std::string>;

// The tool sequences raise the start flags; 1.5 s later the tick switches the effect off for good.
TEST(FrameTick, EffectsOfTheFourToolsGoOneAndAHalfSecondsAfterTheirStartFlag) {
    TreatmentWorld t;
    t.Start(6);
    struct Effect {
        bool GameManager::*start;
        const char* node;
    };
    const Effect effects[] = {
        {&GameManager::bpMachineParticleSystemStart,
         "canvas/scene1/patients/characters[6]/bpEffect"},
        {&GameManager::thermometerParticleSystemStart,
         "canvas/scene1/patients/characters[6]/feverEffect"},
        {&GameManager::sthethoscopeParticleSystemStart,
         "canvas/scene1/patients/characters[6]/heartEffect"},
        {&GameManager::oxygenMaskParticleSystemStart,
         "canvas/scene2/patients/scene2Characters[6]/breathEffect"},
    };
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.node);
        ASSERT_TRUE(t.Get(e.node).activeSelf());
        const double raised = t.world().now();
        t.gm().*e.start = true;
        t.world().RunFor(1.4);
        EXPECT_TRUE(t.Get(e.node).activeSelf());
        t.world().RunFor(0.2);
        EXPECT_FALSE(t.Get(e.node).activeSelf());
        const auto off = t.SwitchTimes(e.node, false);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_NEAR(off.back() - raised, 1.5, 2.0 / 60);
        // Shown again by something else, the tick switches it off again: the start flag stays up.
        t.Get(e.node).SetActive(true);
        t.world().Frame();
        EXPECT_FALSE(t.Get(e.node).activeSelf());
    }
}

struct ChewCase {
    int patient;
    const char* text;
};

class MedicineChew : public ::testing::TestWithParam<ChewCase> {};

TEST_P(MedicineChew, OnceChewedThePatientSmilesThePopUpComesAndAnInterstitialIsShown) {
    const ChewCase& c = GetParam();
    TreatmentWorld t;
    t.Start(c.patient);
    t.FinishStageAndPressOk(&GameManager::scene1AllTasksComplete);
    t.world().RunFor(2.0);
    const std::string patient =
        "canvas/scene2/patients/scene2Characters[" + std::to_string(c.patient) + "]";
    t.engine().trace().Clear();

    // What the medicine sequence does 2.5 s after the tablet touches the mouth.
    t.gm().medicineParticleSystemStart = true;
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
    AdsManager::instance->InitializeAds();  // as the consent flow does once ads may be requested
    ASSERT_TRUE(
        sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
    t.world().RunFor(0.3);
    ASSERT_NE(sdk.CompleteInterstitialLoad(), nullptr);
    ASSERT_TRUE(AdsManager::instance->AdIsReady());
    t.engine().trace().Clear();

    t.gm().medicineParticleSystemStart = true;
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
