/*
 * Plays the treatment along its routes and checks what a press of the pop-up's OK leads to. The
 * Row constants describe one transition each, a Journey strings them together for a patient and a
 * stored route, and the parameterized test walks the rows in order in one world, so a row depends
 * on the earlier ones having been played. The later tests look at single presses and at the pop-up
 * itself: its delay, its closing, repeated taps and the ad notice. They clear the trace at a
 * chosen point, so what they read from it happened after that.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "TreatmentWorld.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

using Strings = std::vector<std::string>;

// One press of the pop-up's OK after a stage played to its end, and what it must lead to.
struct Row {
    const char* name;
    // A pointer to member lets one test body read a different flag of the game manager for each
    // row.
    bool GameManager::*flag;  // the stage's end raises it, the OK clears it
    Strings on;               // canvas paths shown
    Strings off;              // canvas paths hidden
    const char* background;
    // Ads and analytics are compared as whole lists, so an extra or missing call fails; logs and
    // clips are searched, and others may occur around the expected ones.
    Strings ads;        // ad-controller calls in the 1.5 s after OK, in order
    Strings analytics;  // analytics events in that time
    Strings logs;       // log lines among those of that time
    std::vector<std::pair<std::string, std::string>> clips;  // (canvas path, clip) played
};

struct Journey {
    const char* name;
    int patient;
    // Start stores this under "GamePlay"; nextRoute is what the same key must hold after the last
    // row. In the journeys below a finished treatment turns 0 into 1 and 1 into 0.
    int route;
    std::vector<Row> rows;
    int nextRoute;
};
void PrintTo(const Journey& c, std::ostream* os) { *os << c.name; }

const Row kStage1To2{
    "1: stage 1 to 2",
    &GameManager::scene1AllTasksComplete,
    {"scene2", "scene2/patients/scene2Characters[P]", "scene2/toolUse/scene2CharacterToolUse[P]",
     "scene2/handPointers/scene2CharactersToolHandPointers[P]/oxygenMaskHints/atTray"},
    {"scene1"},
    "background-exam-room",
    {"RequestInterstitial"},
    {"stage_start stage=2", "Send_Ad_Request_On_First_PopUp_Ok"},
    {"Send_Ad_Request_On_First_PopUp_Ok"},
    {}};
// The hand and the tools have the fixed index 0 here, while the patient follows [P]: patients 0, 3
// and 4, whose journeys use this row, share them.
const Row kStage2To3{
    "2: stage 2 to 3",
    &GameManager::scene2AllTasksComplete,
    {"scene3", "scene3/patients/scene3Characters[P]", "scene3/hands/scene3CharactersHand[0]",
     "scene3/toolUse/scene3CharactersToolsUse[0]",
     "scene3/scene3CharactersToolUseHandPointers/handTightHints/atTray"},
    {"scene2"},
    "background-treatment-room",
    {"HideBanner"},
    {"stage_start stage=3"},
    {},
    {}};
const Row kStage3To4{
    "4: stage 3 to 4",
    &GameManager::scene3AllTasksComplete,
    {"scene4", "scene4/scene4ToolUse", "scene4/Scene4HandPointers/syringHints/atTray"},
    {"scene3"},
    "background-lab-bench",
    {"ShowBanner", "RequestInterstitial"},
    {"stage_start stage=4", "Send_Ad_Request_On_Third_PopUp_Ok"},
    {"Send_Ad_Request_On_Third_PopUp_Ok"},
    {}};
// Starts from the same flag as the row to stage 4; the stored route decides between them, 0
// leading to stage 4 and 1 to stage 7.
const Row kStage3To7{"5: stage 3 to 7",
                     &GameManager::scene3AllTasksComplete,
                     {"scene7", "scene7/scene7HandPointers/hints/takeTheInjection"},
                     {"scene3"},
                     "background-blood-lab",
                     {"HideBanner", "RequestInterstitial"},
                     {"stage_start stage=7", "Send_Ad_Request_On_Third_PopUp_Ok"},
                     {"Send_Ad_Request_On_Third_PopUp_Ok"},
                     {}};
// The interstitial requested on the way to stage 4 is shown here. Its marker is expected in the
// log but not among the analytics events.
const Row kStage4To5{"6: stage 4 to 5",
                     &GameManager::scene4AllTasksComplete,
                     {"scene5"},
                     {"scene4"},
                     "background-microscope-view",
                     {"HideBanner", "ShowInterstitial"},
                     {"stage_start stage=5"},
                     {"Show_Ad_On_Magnifier_Arrival"},
                     {}};
const Row kStage5To6{
    "7: stage 5 to 6",
    &GameManager::scene5AllTasksComplete,
    {"scene6", "scene6/patients/scene6Characters[P]", "scene6/hands/scene6CharacterHands[0]",
     "scene6/toolUse/scene6CharacterToolsUse[0]", "scene6/scene6HandPointers/squeezeHint"},
    {"scene5", "scene7"},
    "background-treatment-room",
    {"HideBanner"},
    {"stage_start stage=6"},
    {},
    {}};
// Stage 6 looks the same as when patient 0 reaches it from stage 5, but another flag leads here,
// and the interstitial requested on the way to stage 7 is shown.
const Row kStage7To6{
    "7: stage 7 to 6",
    &GameManager::scene7AllTasksComplete,
    {"scene6", "scene6/patients/scene6Characters[P]", "scene6/hands/scene6CharacterHands[0]",
     "scene6/toolUse/scene6CharacterToolsUse[0]", "scene6/scene6HandPointers/squeezeHint"},
    {"scene5", "scene7"},
    "background-treatment-room",
    {"HideBanner", "ShowInterstitial"},
    {"stage_start stage=6"},
    {"Show_Ad_On_Fourth_PopUp_Ok"},
    {}};
// Patient 4 gets hand and tools 2 and the veins hint, so the off list names hand 0 and the squeeze
// hint that patient 0 gets.
const Row kStage5To6Patient4{
    "7: stage 5 to 6, patient 4",
    &GameManager::scene5AllTasksComplete,
    {"scene6", "scene6/patients/scene6Characters[4]", "scene6/hands/scene6CharacterHands[2]",
     "scene6/toolUse/scene6CharacterToolsUse[2]", "scene6/scene6HandPointers/veinsHints"},
    {"scene5", "scene6/hands/scene6CharacterHands[0]", "scene6/scene6HandPointers/squeezeHint"},
    "background-treatment-room",
    {"HideBanner"},
    {"stage_start stage=6"},
    {},
    {{"scene6/scene6HandPointers/veinsHints/tapTheVeins", "ViensHandPointerCharacter5Anim"}}};
// Patient 1 goes from stage 2 straight to stage 6. The number in the clip's name is one above the
// patient's index: Character2 for patient 1, as it is Character5 for patient 4.
const Row kStage2To6Patient1{
    "3: stage 2 to 6, patient 1",
    &GameManager::scene2AllTasksComplete,
    {"scene6", "scene6/patients/scene6Characters[1]", "scene6/hands/scene6CharacterHands[1]",
     "scene6/toolUse/scene6CharacterToolsUse[1]", "scene6/scene6HandPointers/veinsHints"},
    {"scene2", "scene3"},
    "background-treatment-room-2",
    {"HideBanner", "ShowBanner"},
    {"stage_start stage=6"},
    {},
    {{"scene6/scene6HandPointers/veinsHints/tapTheVeins", "ViensHandPointerCharacter2Anim"}}};
// Only the name and the flag of this row are used: the test recognizes the flag, checks the end
// screen and leaves the loop, so the null background is never read.
const Row kEnd{"8: stage 6 to the end screen",
               &GameManager::scene6AllTasksComplete,
               {},
               {},
               nullptr,
               {},
               {},
               {},
               {}};

// With p = 3, "scene2/patients/scene2Characters[P]" becomes "scene2/patients/scene2Characters[3]".
// Only the first [P] is replaced, and a path without one comes back unchanged. The path is taken
// by value, so the shared row stays as it is.
std::string ForPatient(std::string path, int p) {
    if (auto at = path.find("[P]"); at != std::string::npos)
        path.replace(at, 3, fmt::format("[{}]", p));
    return path;
}

class Switchboard : public ::testing::TestWithParam<Journey> {};

TEST_P(Switchboard, EveryOkLeadsToTheNextStageOfTheRoute) {
    const Journey& j = GetParam();
    TreatmentWorld t;
    t.Start(j.patient, j.route);
    for (const Row& row : j.rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(t.play().PlayUntil("close the pop-up"));
        ASSERT_TRUE(t.gm().*row.flag) << "the end of the stage raised its flag";
        // Taken before the tap, so what the tap itself sets off falls within the lists read since
        // this time.
        const double pressed = t.world().now();
        t.PressOk();
        if (row.flag == &GameManager::scene6AllTasksComplete) {
            EXPECT_EQ(t.engine().activeSceneName(), "7-EndScene");
            EXPECT_EQ(t.AnalyticsSince(pressed),
                      (Strings{"treatment_end", "screen_view screen=7-EndScene"}));
            break;
        }
        EXPECT_FALSE(t.gm().*row.flag) << "the row clears its flag";
        t.world().RunFor(1.5);
        for (const auto& path : row.on) EXPECT_TRUE(t.On(ForPatient(path, j.patient))) << path;
        for (const auto& path : row.off) EXPECT_FALSE(t.On(ForPatient(path, j.patient))) << path;
        EXPECT_EQ(t.SpriteOf(t.UI("backGroundImage")), row.background);
        EXPECT_EQ(t.AdCallsSince(pressed), row.ads);
        EXPECT_EQ(t.AnalyticsSince(pressed), row.analytics);
        const Strings logs = t.LogTextsSince(pressed);
        for (const auto& line : row.logs)
            EXPECT_NE(std::find(logs.begin(), logs.end(), line), logs.end()) << line;
        for (const auto& [path, clip] : row.clips) {
            const Strings played = t.world().ClipsOn("canvas/" + path);
            EXPECT_NE(std::find(played.begin(), played.end(), clip), played.end())
                << path << " " << clip;
        }
    }
    EXPECT_EQ(t.world().store().GetInt("GamePlay"), j.nextRoute);
    t.world().ReopenStore();
    EXPECT_EQ(t.world().store().GetInt("GamePlay"), j.nextRoute) << "the route is saved";
    EXPECT_EQ(t.AssetWarnings(), Strings{});
}

// The lambda makes the journey's name the test's name, where GoogleTest allows letters, digits and
// underscores; the row names may have spaces because they go to SCOPED_TRACE.
INSTANTIATE_TEST_SUITE_P(
    Routes, Switchboard,
    ::testing::Values(
        Journey{"MicroscopeRoute",
                0,
                0,
                {kStage1To2, kStage2To3, kStage3To4, kStage4To5, kStage5To6, kEnd},
                1},
        Journey{"BloodGroupRoute", 3, 1, {kStage1To2, kStage2To3, kStage3To7, kStage7To6, kEnd}, 0},
        Journey{"ShortRouteOfPatient1", 1, 1, {kStage1To2, kStage2To6Patient1, kEnd}, 0},
        Journey{"Patient4TakesTheSecondArm",
                4,
                0,
                {kStage1To2, kStage2To3, kStage3To4, kStage4To5, kStage5To6Patient4, kEnd},
                1}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// A second tap on OK while the pop-up shrinks away is no second closing: it starts no close
// clip, makes no click and opens nothing.
TEST(Switchboard, ASecondOkWhileThePopUpClosesDoesNothing) {
    TreatmentWorld t;
    t.Start(0);
    t.PlayStageAndPressOk();
    ASSERT_TRUE(t.On("scene2"));
    // The first OK has already switched to stage 2 while its pop-up is still shrinking, which is
    // why PressOk can tap it again. Clearing here leaves only what follows the first tap in the
    // trace.
    t.engine().trace().Clear();
    t.PressOk();
    EXPECT_EQ(t.world().ClipsOn("canvas/popUp"), Strings{});
    EXPECT_EQ(t.world().Sounds(), Strings{});
    t.world().RunFor(3.0);
    EXPECT_EQ(t.gm().PopUpClosings(), 1) << "one closing per showing";
    EXPECT_TRUE(t.On("scene2"));
    EXPECT_FALSE(t.On("scene3"));
    EXPECT_TRUE(t.AdCallsSince(0).empty());
}

TEST(Switchboard, HomeLeavesForTheMainMenuWithoutChangingTheRoute) {
    TreatmentWorld t;
    // The stored route starts as 1 so that a change made by leaving early would show; a finished
    // treatment from route 1 would store 0.
    t.Start(0, 1);
    t.PlayStageAndPressOk();
    t.world().Tap(t.UI("setting"));
    t.world().RunFor(0.4);  // the home button slides out
    t.engine().trace().Clear();
    t.world().Tap(t.UI("homeButton"));
    EXPECT_EQ(t.engine().activeSceneName(), "2-MainMenu");
    EXPECT_EQ(t.world().Sounds(), Strings{"SmallButtonSoundClip"});
    t.world().ReopenStore();
    EXPECT_EQ(t.world().store().GetInt("GamePlay"), 1);
}

// PopUpClose switches the pop-up off 1 s after OK; every second closing shows the ad notice
// for 2 s, from 1 s after OK.
TEST(PopUp, EverySecondClosingShowsTheAdNotice) {
    TreatmentWorld t;
    t.Start(0);
    t.engine().trace().Clear();
    double pressed[2];
    for (int i = 0; i < 2; ++i) {
        t.PlayStageAndPressOk();
        pressed[i] = t.world().now();  // the tap is delivered on the frame the finger lifts
        t.world().RunFor(3.0);
        EXPECT_FALSE(t.On("popUp"));
    }
    const auto popUpOff = t.SwitchTimes("canvas/popUp", false);
    ASSERT_EQ(popUpOff.size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(popUpOff[i] - pressed[i], 1.0, 2.0 / 60);
    const auto noticeOn = t.SwitchTimes("canvas/adText", true);
    const auto noticeOff = t.SwitchTimes("canvas/adText", false);
    ASSERT_EQ(noticeOn.size(), 1u) << "only the second closing shows it";
    ASSERT_EQ(noticeOff.size(), 1u);
    EXPECT_NEAR(noticeOn[0] - pressed[1], 1.0, 2.0 / 60);
    // Both ends of the notice come from the trace, so one frame of slack is enough here; the times
    // measured from the press, which is read off the test's own clock, are allowed two.
    EXPECT_NEAR(noticeOff[0] - noticeOn[0], 2.0, 1.0 / 60 + 1e-6);
    EXPECT_EQ(t.gm().PopUpClosings(), 0) << "the count starts again after the notice";
}

// A child's double or triple tap on OK is one closing: the ad notice still comes on every second
// showing, never on the first.
TEST(PopUp, FastRepeatedTapsOnOkCountAsOneClosingPerShowing) {
    for (int taps : {2, 3}) {
        SCOPED_TRACE(taps);
        TreatmentWorld t;
        t.Start(0);
        t.engine().trace().Clear();
        double pressed[2];
        for (int i = 0; i < 2; ++i) {
            t.PlayStageAndPressOk();
            pressed[i] = t.world().now();
            // Counting starts at 1 because PlayStageAndPressOk made the first tap.
            for (int more = 1; more < taps; ++more) t.world().Tap(t.UI("popUp/panel/okButton"));
            // The window opens 0.1 s early because the close clip may start before the tap returns
            // and the press time is read.
            EXPECT_EQ(t.world().ClipCount("PopUpCloseAnim", pressed[i] - 0.1), 1);
            EXPECT_EQ(t.gm().PopUpClosings(), i == 0 ? 0 : 1) << "the closing counts when it ends";
            t.world().RunFor(3.0);
            EXPECT_FALSE(t.On("popUp"));
        }
        const auto noticeOn = t.SwitchTimes("canvas/adText", true);
        ASSERT_EQ(noticeOn.size(), 1u) << "only the second showing's closing shows it";
        EXPECT_NEAR(noticeOn[0] - pressed[1], 1.0, 2.0 / 60);
    }
}

// The stethoscope's end asks for the pop-up as it writes the stage's message into it.
TEST(PopUp, ItShowsTwoAndAHalfSecondsAfterItIsAskedFor) {
    TreatmentWorld t;
    t.Start(0);
    t.engine().trace().Clear();
    ASSERT_TRUE(t.play().PlayUntil("close the pop-up"));
    // The time the message was written serves as the time of the request; a negative result means
    // no such line was found. The trace was cleared after loading so that a text set then is not
    // taken for it.
    const double asked =
        t.world().FirstTime("text", "node", "canvas/popUp/panel/popUpPatientDetail");
    ASSERT_GE(asked, 0.0) << "the stage's end wrote no message";
    const auto on = t.SwitchTimes("canvas/popUp", true);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_NEAR(on[0] - asked, 2.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(t.world().ClipsOn("canvas/popUp"), Strings{"PopUpAnim"});
}

}  // namespace
}  // namespace game_tests
