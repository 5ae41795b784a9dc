// Stage 7: the blood-group test.
//
// scene7 children: 0 singleStand, 1 testTubeFill (the tube of blood), 2 scene7ToolUse
// (0 plunger injection, 1 highlight on the blood tube, 2 timer), 3 tripleStandWithTestTube
// (0 to 2 the tubes O, B, A: testingTube[k]), 4 injectionWithButton (0 its drop button),
// 5 tray (0 board, 1 the blood-test injection), 6 targets (0 the blood tube), 7 scene7HandPointers
// (0 the hints 0 to 7).
//
// The blood-test injection rises straight from the tray to the tube; the drop injection goes
// from the table to each tube in turn, and only the tube it goes to has its trigger on.
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/tools/stage6/Injection.h"
#include "game/tools/stage7/InjectionWithButton.h"
#include "platform/engine/Button.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameStages.h"
#include "scenes/SceneKit.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kTrayInjection{600, 205};
constexpr Vec2 kBloodTube{600, 640};
constexpr Vec2 kBloodTubeTop{600, 760};
constexpr Vec2 kPlunger{600, 900};
// The table stands below tube B and the tubes far enough apart that the drop injection, carried
// straight from the table to one tube, touches no other.
constexpr Vec2 kTable{1350, 260};
constexpr Vec2 kTubes[3] = {{1100, 620}, {1350, 620}, {1600, 620}};
constexpr const char* kTubeNames[3] = {"O", "B", "A"};
// Where the drop injection rests over a tube: clear of the tube's trigger, so that the attach
// clip never takes it out of the trigger and back in (which would count as a second arrival).
constexpr Vec2 kRestAboveTube{0, 180};
constexpr Vec2 kDropButton{0, 95};  // from the drop injection's centre

void BuildTubes(Node& scene7, GameManager& gm) {
    Node* stand = SceneKit::Add(scene7, "tripleStandWithTestTube", {1350, 560}, {800, 320},
                                "triple-stand", false);
    for (int k = 0; k < 3; ++k) {
        const Vec2 at = kTubes[k];
        Node* tube = SceneKit::Add(*stand, SceneKit::Entry("testingTube", k), at, {80, 220},
                                   std::string("test-tube-") + kTubeNames[k]);
        tube->SetTag("TestingTube" + std::to_string(k + 1));
        // Tubes B and A take the drop injection only after the drop into the tube before.
        engine::Collider2D::Box(tube, {70, 200})->SetEnabled(k == 0);
        tube->AddComponent<ToolCollider>();
        SceneKit::Player(*tube).AddClip(ClipLibrary::Pulse("TestTubeResultAnim", 0.8f), true);
        SceneKit::Add(*tube, "drop", at + Vec2{0, 70}, {30, 30}, "tube-drop", false);
        SceneKit::Add(*tube, "label", at + Vec2{0, -150}, {80, 40});
        // Inside the tube's glass (48 wide, its outline within).
        SceneKit::Add(*tube, "reagent", at + Vec2{0, -20}, {40, 140}, "tube-reagent", false);
        gm.testingTube.push_back(tube);
    }
    gm.tripleStandWithTestTube = stand;
}

void BuildDropInjection(Node& scene7, GameManager& gm) {
    Node* injection =
        SceneKit::AddToolIcon(scene7, "injectionWithButton", "InjectionWithButton_Idle", kTable,
                              "tool-drop-injection", false);
    const Vec3 home = SceneKit::Local(*injection);
    auto& clips = SceneKit::Player(*injection);
    for (int k = 0; k < 3; ++k) {
        const std::string tube = kTubeNames[k];
        clips.AddClip(SceneKit::SettleAt("InjectionWithButtonAttachTestTube" + tube + "Anim",
                                         *injection, kTubes[k] + kRestAboveTube));
        clips.AddClip(
            ClipLibrary::ReturnTo("InjectionWithButtonDeAttachTestTube" + tube + "Anim", home));
    }
    auto* dropper = injection->AddComponent<InjectionWithButton>();
    Node* button = SceneKit::AddButton(*injection, "dropButton", kTable + kDropButton, {80, 80},
                                       "drop-button", [dropper] { dropper->InjectionDrop(); });
    auto& drops = SceneKit::Player(*button);
    for (const char* tube : kTubeNames)
        drops.AddClip(ClipLibrary::Pulse(std::string("DropInTestTube") + tube, 0.4f));
    gm.injectionWithButton = injection;
}

// scene7HandPointers/0/k: 0 take the blood-test injection, 1 push its plunger, 2 take the drop
// injection to tube O, 3 press over O, 4 to B, 5 press over B, 6 to A, 7 press over A.
Node* BuildHints(Node& scene7) {
    Node* h = SceneKit::Group(scene7, "scene7HandPointers");
    Node* hints = SceneKit::Group(*h, "hints");
    SceneKit::AddTapHint(*hints, "takeTheInjection", kTrayInjection, false);
    SceneKit::AddWayHint(*hints, "pushThePlunger", kPlunger - Vec2{0, 80}, kPlunger + Vec2{0, 60});
    for (int k = 0; k < 3; ++k) {
        SceneKit::AddWayHint(*hints, std::string("toTube") + kTubeNames[k], kTable, kTubes[k]);
        SceneKit::AddTapHint(*hints, std::string("pressOverTube") + kTubeNames[k],
                             kTubes[k] + kRestAboveTube + kDropButton, false);
    }
    return h;
}

}  // namespace

void BuildStage7(Node& scene7, GameManager& gm) {
    Node* stand = SceneKit::Add(scene7, "singleStand", {600, 560}, {200, 480}, "single-stand");
    auto& standClips = SceneKit::Player(*stand);
    standClips.AddClip(ClipLibrary::FadeOut("SingleTestTubeStandAnim", 0.6f));
    gm.singleStandAnimation = &standClips;

    Node* tube = SceneKit::Add(scene7, "testTubeFill", kBloodTube, {70, 220}, "blood-tube-fill");
    tube->GetComponent<engine::Image>()->SetFillMethod(engine::FillMethod::Vertical);
    SceneKit::Player(*tube).AddClip(ClipLibrary::FadeOut("SingleTestTubeGoneAnim", 0.6f));
    gm.testTubeFill = tube;

    Node* use = SceneKit::Group(scene7, "scene7ToolUse");
    Node* plunger =
        SceneKit::Add(*use, "injection", kPlunger, {100, 220}, "plunger-injection", false);
    plunger->GetComponent<engine::Image>()->SetRaycastTarget(true);
    auto* slider = plunger->AddComponent<engine::Slider>();
    slider->SetDirection(engine::SliderDirection::BottomToTop);
    slider->SetRange(0, 100);
    plunger->AddComponent<Injection>();
    const Vec3 at = SceneKit::Local(*plunger);
    auto& side = SceneKit::Player(*plunger);
    side.AddClip(
        ClipLibrary::Slide("InjectionSliderOnTheSideAnim", at, at + Vec3{-250, -100, 0}, 0.8f));
    gm.injectionSliderAnim = &side;
    SceneKit::AddHighlight(*use, "bloodTubeHighlight", kBloodTubeTop, {150, 150}, "blood-test");
    Node* timer = SceneKit::Add(*use, "timer", {960, 860}, {170, 170}, "timer", false);
    SceneKit::Player(*timer).AddClip(ClipLibrary::Pulse("TimerAnim", 1.0f, true), true);
    gm.scene7ToolUse = use;

    BuildTubes(scene7, gm);
    BuildDropInjection(scene7, gm);

    // The one tool lies on the table by itself: no tray box stays behind, empty, once it is taken.
    Node* tray = SceneKit::Group(scene7, "tray");
    Node* injection =
        SceneKit::AddToolIcon(*tray, "injectionBloodTestIdleAnimation", "InjectionBloodTest_Idle",
                              kTrayInjection, "tool-blood-test-injection");
    auto& clips = SceneKit::Player(*injection);
    clips.AddClip(ClipLibrary::FadeOut("InjectionBloodTestIdleAnim"), true);
    gm.injectionBloodTestIdleAnimation = &clips;

    Node* targets = SceneKit::Group(scene7, "targets");
    SceneKit::AddTarget(*targets, "bloodTubeTarget", "TestTubeWithBlood_Collider", kBloodTubeTop,
                        {80, 60});

    gm.scene7HandPointers = BuildHints(scene7);
}

}  // namespace scenes
