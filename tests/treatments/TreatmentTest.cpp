// Whole treatments played by the autoplay player through pointer events on the fixed clock, read
// back from the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "support/PatientNumbers.h"
#include "treatments/AutoplayRun.h"

namespace e2e {
namespace {

using Strings = std::vector<std::string>;

const std::string kStage1Text = "Patient has high blood pressure and temperature.";
const std::string kStage2Text = "Patient is ready for blood draw.";
const std::string kStage2TextPatient1 = "Patient is not well, give her the injection.";
const std::string kStage3Text = "Check patient blood.";
const std::string kStage5Text =
    "We have found some deadly bacteria in patient blood give patient injection.";
const std::string kStage7Text =
    "Patient blood group is A, and we have found some deadly bacterias in patient blood.";
const std::string kStage6Text = "Patient is healthy now.";

std::vector<int> StagesOf(int patient, int route) {
    if (patient == 1) return {1, 2, 6};
    return route == kMicroscope ? std::vector<int>{1, 2, 3, 4, 5, 6}
                                : std::vector<int>{1, 2, 3, 7, 6};
}

// The message each stage end gives the pop-up, once: stage 4 leaves stage 3's.
Strings MessagesOf(int patient, int route) {
    if (patient == 1) return {kStage1Text, kStage2TextPatient1, kStage6Text};
    if (route == kMicroscope)
        return {kStage1Text, kStage2Text, kStage3Text, kStage5Text, kStage6Text};
    return {kStage1Text, kStage2Text, kStage3Text, kStage7Text, kStage6Text};
}

// Each stage end opens the pop-up once and sets its message once: a tool whose contact comes
// again after its stage has ended shows up here.
void ExpectEachStageEndsOnce(const Treatment& t, int patient, int route) {
    EXPECT_EQ(t.popUpMessages, MessagesOf(patient, route)) << t.Story();
    EXPECT_EQ(t.popUpOpenings, static_cast<int>(StagesOf(patient, route).size())) << t.Story();
}

// What each opening of the pop-up shows without words: the next stage's tools in the order it
// asks for them (stage 4's plate goes into the microscope, stage 5 steers the glass onto a
// bacterium for the laser, stage 7 drops blood into the tubes), and the child with a heart once the
// child is healthy.
const std::string kStage2Tools = "tool-oxygen-mask > tool-medicine";
const std::string kStage3Tools = "tool-tourniquet > tool-wipe > tool-drip > tool-drip-bottle";
const std::string kStage4Tools = "tool-syringe > tool-plate > microscope";
const std::string kStage5Tools = "magnifier-glass > bacterium1 > tool-laser";
const std::string kStage6Tools = "tool-injection > tool-cotton > tool-bandage";
const std::string kStage7Tools = "tool-blood-test-injection > tool-drop-injection > test-tube-A";

std::string Healthy(int patient) {
    return "patient" + std::to_string(patient) + "-figure > loading-heart";
}

Strings PicturesOf(int patient, int route) {
    if (patient == 1) return {kStage2Tools, kStage6Tools, Healthy(1)};
    if (route == kMicroscope)
        return {kStage2Tools, kStage3Tools, kStage4Tools,
                kStage5Tools, kStage6Tools, Healthy(patient)};
    return {kStage2Tools, kStage3Tools, kStage7Tools, kStage6Tools, Healthy(patient)};
}

// Every message of the pop-up has its picture, on screen, on the pop-up and over no control or
// words, at every frame it shows.
void ExpectEachMessageHasItsPicture(const Treatment& t, int patient, int route) {
    EXPECT_EQ(t.popUpPictures, PicturesOf(patient, route)) << t.Story();
    for (const std::string& fault : t.pictureFaults) ADD_FAILURE() << fault;
}

const char* RouteName(int route) { return route == kMicroscope ? "microscope" : "blood-group"; }

struct RouteCase {
    int patient;
    int route;
    Strings popUpTexts;  // read at each OK
    Strings placements;
};
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << "patient " << c.patient << ", " << RouteName(c.route);
}

// The placements of the treatment scene in the order a treatment meets them: the banner at the
// start, an interstitial loaded at the first OK and shown after the medicine, then the stage
// transitions and the cotton; each stage's start and the treatment's end are analytics events.
const RouteCase kRoutes[] = {
    {0,
     kMicroscope,
     {kStage1Text, kStage2Text, kStage3Text, kStage3Text, kStage5Text, kStage6Text},
     {"analytics:screen_view screen=6-MainGame",
      "analytics:stage_start stage=1",
      "ad:ShowBanner",
      "analytics:stage_start stage=2",
      "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_First_PopUp_Ok",
      "log:Send_Ad_Request_On_First_PopUp_Ok",
      "log:Show_Ad_On_After_Tablet_Chew",
      "ad:ShowInterstitial",
      "analytics:stage_start stage=3",
      "ad:HideBanner",
      "analytics:stage_start stage=4",
      "ad:ShowBanner",
      "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_Third_PopUp_Ok",
      "log:Send_Ad_Request_On_Third_PopUp_Ok",
      "analytics:stage_start stage=5",
      "ad:HideBanner",
      "log:Show_Ad_On_Magnifier_Arrival",
      "ad:ShowInterstitial",
      "analytics:stage_start stage=6",
      "ad:HideBanner",
      "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_Cotton_Completion",
      "log:Send_Ad_Request_On_Cotton_Completion",
      "analytics:treatment_end"}},
    {3,
     kBloodGroup,
     {kStage1Text, kStage2Text, kStage3Text, kStage7Text, kStage6Text},
     {"analytics:screen_view screen=6-MainGame",
      "analytics:stage_start stage=1",
      "ad:ShowBanner",
      "analytics:stage_start stage=2",
      "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_First_PopUp_Ok",
      "log:Send_Ad_Request_On_First_PopUp_Ok",
      "log:Show_Ad_On_After_Tablet_Chew",
      "ad:ShowInterstitial",
      "analytics:stage_start stage=3",
      "ad:HideBanner",
      "analytics:stage_start stage=7",
      "ad:HideBanner",
      "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_Third_PopUp_Ok",
      "log:Send_Ad_Request_On_Third_PopUp_Ok",
      "analytics:stage_start stage=6",
      "log:Show_Ad_On_Fourth_PopUp_Ok",
      "ad:HideBanner",
      "ad:ShowInterstitial",
      "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_Cotton_Completion",
      "log:Send_Ad_Request_On_Cotton_Completion",
      "analytics:treatment_end"}},
    // Patient 1 goes from stage 2 straight to stage 6, whatever the route.
    {1,
     kBloodGroup,
     {kStage1Text, kStage2TextPatient1, kStage6Text},
     {"analytics:screen_view screen=6-MainGame", "analytics:stage_start stage=1", "ad:ShowBanner",
      "analytics:stage_start stage=2", "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_First_PopUp_Ok", "log:Send_Ad_Request_On_First_PopUp_Ok",
      "log:Show_Ad_On_After_Tablet_Chew", "ad:ShowInterstitial", "analytics:stage_start stage=6",
      "ad:HideBanner", "ad:ShowBanner", "ad:RequestInterstitial",
      "analytics:Send_Ad_Request_On_Cotton_Completion", "log:Send_Ad_Request_On_Cotton_Completion",
      "analytics:treatment_end"}},
};

class RouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, PopUpsAndPlacementsComeInTheOrderOfTheRoute) {
    const RouteCase& c = GetParam();
    AutoplayWorld w;
    const Treatment t = w.Play(c.patient, c.route);
    ASSERT_TRUE(t.finished()) << t.Story();
    EXPECT_EQ(t.stages, StagesOf(c.patient, c.route));
    EXPECT_EQ(t.popUpTexts, c.popUpTexts);
    ExpectEachStageEndsOnce(t, c.patient, c.route);
    ExpectEachMessageHasItsPicture(t, c.patient, c.route);
    EXPECT_EQ(t.placements, c.placements);
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteTest, ::testing::ValuesIn(kRoutes), [](const auto& info) {
    return "Patient" + std::to_string(info.param.patient) +
           (info.param.route == kMicroscope ? "Microscope" : "BloodGroup");
});

// The route of the next treatment is toggled when a treatment ends and kept over a restart.
TEST(TreatmentEnd, StoresTheOtherRouteForTheNextTreatment) {
    for (int route : {kMicroscope, kBloodGroup}) {
        SCOPED_TRACE(RouteName(route));
        AutoplayWorld w;
        const Treatment t = w.Play(2, route);
        ASSERT_TRUE(t.finished()) << t.Story();
        w.world().ReopenStore();
        EXPECT_EQ(w.world().store().GetInt("GamePlay"),
                  route == kMicroscope ? kBloodGroup : kMicroscope);
    }
}

TEST(TreatmentEnd, TwoTreatmentsInARowTakeDifferentRoutes) {
    AutoplayWorld w;
    const Treatment first = w.Play(5, kMicroscope);
    ASSERT_TRUE(first.finished()) << first.Story();
    EXPECT_EQ(first.stages, StagesOf(5, kMicroscope));

    // Back from the end screen into the treatment scene, with what the first treatment stored.
    const Treatment second = w.PlayStored();
    ASSERT_TRUE(second.finished()) << second.Story();
    EXPECT_EQ(second.stages, StagesOf(5, kBloodGroup));
    EXPECT_EQ(second.popUpTexts.at(3), kStage7Text);
    EXPECT_EQ(w.world().store().GetInt("GamePlay"), kMicroscope);
}

// The microscope shows one bacterium chain; the scene may show another, with the tool that
// treats its first bacterium unlocked. Each chain ends the stage.
struct ChainCase {
    const char* name;
    int firstBacterium;                // index into bactarias
    bool GameManager::*firstTool;      // the lock flag the arrangement clears
    std::vector<int> bacteriaTreated;  // in order, as indices into bactarias
    int treatments;                    // tools carried onto bacteria
    int squeezes;                      // taps on the blue dropper
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

const ChainCase kChains[] = {
    {"Laser", 0, &GameManager::lazerUsed, {0, 2, 3}, 3, 0},
    {"BlueDropper", 1, &GameManager::blueDropperUsed, {1, 2, 3}, 3, 1},
    {"GreenLiquid", 4, &GameManager::greenLiquidUsed, {4, 5}, 2, 0},
};

class ChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainTest, TheMicroscopeStageEndsWithTheChainsLastBacterium) {
    const ChainCase& c = GetParam();
    AutoplayWorld w;
    std::vector<std::string> bacteria;
    const Treatment t = w.Play(6, kMicroscope, [&](GameManager& gm) {
        for (std::size_t k = 0; k < gm.bactarias.size(); ++k) {
            gm.bactarias[k]->SetActive(static_cast<int>(k) == c.firstBacterium);
            bacteria.push_back(gm.bactarias[k]->Path());
        }
        gm.*c.firstTool = false;
    });
    ASSERT_TRUE(t.finished()) << t.Story();
    EXPECT_EQ(t.stages, StagesOf(6, kMicroscope));
    ExpectEachStageEndsOnce(t, 6, kMicroscope);
    EXPECT_EQ(std::count(t.steps.begin(), t.steps.end(), "treat the bacterium under the glass"),
              c.treatments);
    EXPECT_EQ(std::count(t.steps.begin(), t.steps.end(), "squeeze the blue dropper"), c.squeezes);
    // Each bacterium of the chain after the first showed in turn.
    std::vector<std::string> shown;
    for (const auto& e : w.world().Trace("active")) {
        const std::string node = e.value("node", "");
        for (std::size_t i = 1; i < c.bacteriaTreated.size(); ++i) {
            if (node == bacteria[c.bacteriaTreated[i]] && e.value("on", false))
                shown.push_back(node);
        }
    }
    std::vector<std::string> expected;
    for (std::size_t i = 1; i < c.bacteriaTreated.size(); ++i)
        expected.push_back(bacteria[c.bacteriaTreated[i]]);
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

struct PatientCase {
    int patient;
    int route;
};
void PrintTo(const PatientCase& c, std::ostream* os) {
    *os << "patient " << c.patient << ", " << RouteName(c.route);
}

std::vector<PatientCase> EveryPatientOnBothRoutes() {
    std::vector<PatientCase> all;
    for (int p = 0; p < kPatients; ++p) {
        for (int route : {kMicroscope, kBloodGroup}) all.push_back({p, route});
    }
    return all;
}

class EveryPatientTest : public ::testing::TestWithParam<PatientCase> {};

// Every patient reaches the end screen on both routes through the stages of the route, using its
// own stage-6 arrangement, and no step of the way plays a clip its node does not have.
TEST_P(EveryPatientTest, ReachesTheEndScreen) {
    const auto [patient, route] = GetParam();
    AutoplayWorld w;
    const Treatment t = w.Play(patient, route);
    ASSERT_TRUE(t.finished()) << t.Story();
    EXPECT_EQ(t.stages, StagesOf(patient, route));
    EXPECT_TRUE(t.usedStage6Variant) << "stage 6 did not use the nodes of variant "
                                     << (patient == 1   ? 1
                                         : patient == 4 ? 2
                                                        : 0);
    EXPECT_EQ(t.popUpTexts.back(), kStage6Text);
    ExpectEachStageEndsOnce(t, patient, route);
    ExpectEachMessageHasItsPicture(t, patient, route);
    EXPECT_TRUE(t.warnings.empty()) << t.Story();
}

INSTANTIATE_TEST_SUITE_P(Patients, EveryPatientTest,
                         ::testing::ValuesIn(EveryPatientOnBothRoutes()), [](const auto& info) {
                             return "Patient" + std::to_string(info.param.patient) +
                                    (info.param.route == kMicroscope ? "Microscope" : "BloodGroup");
                         });

class TapOnlyTest : public ::testing::TestWithParam<PatientCase> {};

// A player who cannot drag finishes every patient on both routes with taps alone: each tool
// picked up with a tap and set down with another, the plungers tapped, the glass sent to a
// tapped bacterium. Every stage ends once, with the same messages as a dragged treatment.
TEST_P(TapOnlyTest, ReachesTheEndScreenWithoutADrag) {
    const auto [patient, route] = GetParam();
    AutoplayWorld w;
    w.PlayWithTaps(true);
    const Treatment t = w.Play(patient, route);
    ASSERT_TRUE(t.finished()) << t.Story();
    EXPECT_EQ(t.drags, 0) << t.Story();
    EXPECT_EQ(t.stages, StagesOf(patient, route));
    EXPECT_TRUE(t.usedStage6Variant);
    EXPECT_EQ(t.popUpTexts.back(), kStage6Text);
    ExpectEachStageEndsOnce(t, patient, route);
    ExpectEachMessageHasItsPicture(t, patient, route);
    EXPECT_TRUE(t.warnings.empty()) << t.Story();
}

INSTANTIATE_TEST_SUITE_P(Patients, TapOnlyTest, ::testing::ValuesIn(EveryPatientOnBothRoutes()),
                         [](const auto& info) {
                             return "Patient" + std::to_string(info.param.patient) +
                                    (info.param.route == kMicroscope ? "Microscope" : "BloodGroup");
                         });

// A parent's choices change how the treatment looks and how long it waits, never what it asks:
// with the hint hands held still and the quick pace, both routes still play to the end.
TEST(ParentChoicesTreatment, StillHintsAndTheQuickPaceStillReachTheEndScreen) {
    for (int route : {kMicroscope, kBloodGroup}) {
        SCOPED_TRACE(RouteName(route));
        AutoplayWorld w;
        w.world().store().SetInt("reducedMotion", 1);
        w.world().store().SetInt("gameSpeed", 2);
        const Treatment t = w.Play(0, route);
        ASSERT_TRUE(t.finished()) << t.Story();
        EXPECT_EQ(t.stages, StagesOf(0, route));
        ExpectEachStageEndsOnce(t, 0, route);
    }
}

}  // namespace
}  // namespace e2e
