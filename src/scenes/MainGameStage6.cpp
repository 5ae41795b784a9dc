// Stage 6: injection, cotton and bandage.
//
// scene6 children: 0 patients (scene6Characters[p]), 1 hands (scene6CharacterHands[v]),
// 2 toolUse (scene6CharacterToolsUse[v]), 3 medicineBottle (0 its target), 4 tray (0 board,
// 1 injection, 2 cotton, 3 bandage, 4 injectionIdleOnTray), 5 scene6HandPointers.
//
// The three variants (v = 1 patient 1, v = 2 patient 4, v = 0 the others) share one layout; the
// arms differ in skin. Each hand: 0 to 5 details, 6 squeeze control (on for variant 0, which
// starts with the squeeze), 7 vein control (on for variants 1 and 2, which start with the vein
// taps), 8 the sparkle marking the spot to treat, 9 to 11 the targets of the filled injection,
// the cotton and the bandage, all on the injection spot.
//
// The medicine bottle stands at the left: the empty injection goes straight up to it and the
// filled one, narrow, leaves it sideways for the hand; cotton and bandage rise from the tray.
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "game/tools/stage6/Injection.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameStages.h"
#include "scenes/PatientAsset.h"
#include "scenes/SceneKit.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;
using P = PatientAsset;

constexpr Vec2 kTrayInjection{400, 205};
constexpr Vec2 kTrayCotton{880, 205};
constexpr Vec2 kTrayBandage{1150, 205};
// Low enough that the filled injection above the bottle, and the hint pushing it up, stay on the
// screen.
constexpr Vec2 kBottle{400, 690};
constexpr Vec2 kBottleNeck{400, 780};
constexpr Vec2 kPlunger{400, 895};
// Where the injection rests on the hand: just clear of the hand's target.
const Vec2 kOnHand{P::kInjectionSpot.x, P::kInjectionSpot.y + 135};

// The hand of variant v, its children as above.
P::Layout HandLayout(int v) {
    return {
        .field = "scene6CharacterHands",
        .arm = P::ArmControls{.squeezeOn = v == 0, .veinControlOn = v != 0},
        .parts = {P::Part::Effect("bandageSparkle", P::kInjectionSpot + Vec2{0, 70}, {90, 90},
                                  "sparkle")  // 8
                      .Pulsing("SparkleAnim", 0.7f),
                  P::Part::Target("injectionHandTarget", "InjectionHand_Collider",
                                  P::kInjectionSpot, {100, 80}),  // 9
                  P::Part::Target("cottonTarget", "Cotton_Collider", P::kInjectionSpot,
                                  {80, 70}),  // 10
                  P::Part::Target("bandageTarget", "Bandage_Collider", P::kInjectionSpot,
                                  {120, 90})},  // 11
    };
}

// scene6CharacterToolsUse[v]: 0 plunger injection, 1 its highlight at the bottle, 2 cotton mark
// (2/0 its fill), 3 cotton highlight, 4 veins, 5 the glow with the veins, 6 bandage highlight,
// 7 the injection on the hand.
Node* BuildToolUse(Node& parent, int v, GameManager& gm) {
    Node* u = SceneKit::Group(parent, SceneKit::Entry("scene6CharacterToolsUse", v), false);

    Node* injection =
        SceneKit::Add(*u, "injection", kPlunger, {100, 220}, "plunger-injection", false);
    injection->GetComponent<engine::Image>()->SetRaycastTarget(true);
    injection->SetTag("InjectionSlider");
    engine::Collider2D::Box(injection, {50, 160});
    auto* slider = injection->AddComponent<engine::Slider>();
    slider->SetDirection(engine::SliderDirection::BottomToTop);
    slider->SetRange(0, 100);
    injection->AddComponent<ToolDraging>();
    injection->AddComponent<Injection>();
    auto& use = SceneKit::Player(*injection);
    use.AddClip(ClipLibrary::Pop("InjectionUseAttachAnim"));
    use.AddClip(ClipLibrary::Pulse("InjectionFilledAttachAnim", 0.5f));
    for (const char* name : {"Character2InjectionFilledOnHand", "Character4InjectionAttachAnim",
                             "InjectionFilledOnHandAnim"}) {
        use.AddClip(SceneKit::SettleAt(name, *injection, kOnHand));
    }
    gm.injectionUseAnimation[v] = &use;

    SceneKit::AddHighlight(*u, "injectionHighlight", kBottleNeck, {150, 150}, "injection");
    Node* mark =
        SceneKit::Add(*u, "cottonMark", P::kInjectionSpot, {130, 100}, "cotton-mark", false);
    Node* fill = SceneKit::Add(*mark, "cottonFill", P::kInjectionSpot, {110, 80}, "cotton-fill");
    fill->GetComponent<engine::Image>()->SetFillAmount(0);
    SceneKit::AddHighlight(*u, "cottonHighlight", P::kInjectionSpot, {150, 130}, "cotton");
    Node* veins = SceneKit::Add(*u, "veins", P::kVeins, {460, 90}, "veins", false);
    SceneKit::Player(*veins).AddClip(ClipLibrary::Fade("ShowViensAnim", 0, 1, 0.6f));
    Node* glow =
        SceneKit::Add(*u, "veinsGlow", P::kInjectionSpot, {150, 150}, "veins-clean", false);
    glow->GetComponent<engine::Image>()->SetAlpha(0);
    SceneKit::AddHighlight(*u, "bandageHighlight", P::kInjectionSpot, {180, 140}, "bandage");
    SceneKit::Add(*u, "injectionOnHand", P::kInjectionSpot + Vec2{80, 30}, {200, 60},
                  "injection-on-hand", false);
    return u;
}

void BuildTray(Node& scene6, GameManager& gm) {
    Node* tray = SceneKit::Group(scene6, "tray");
    SceneKit::Add(*tray, "board", {775, 205}, {1000, 210}, "tray");

    Node* injection = SceneKit::AddToolIcon(*tray, "injectionIdleAnimation", "Injection_Idle",
                                            kTrayInjection, "tool-injection");
    const Vec3 home = SceneKit::Local(*injection);
    auto& i = SceneKit::Player(*injection);
    i.AddClip(ClipLibrary::FadeOut("InjectionIdleAttachAnim"));
    for (const char* name : {"Character2InjectionDeAttach", "Character4InjectionDeAttach",
                             "InjectionIdleDeAttachAnim"}) {
        i.AddClip(ClipLibrary::ReturnTo(name, home));
    }
    gm.injectionIdleAnimation = &i;

    Node* cotton = SceneKit::AddToolIcon(*tray, "cottonIdleAnimation", "Cotton_Idle", kTrayCotton,
                                         "tool-cotton");
    auto& c = SceneKit::Player(*cotton);
    for (const char* name : {"CottonCH1Anim", "CottonCH2Anim"})
        c.AddClip(ClipLibrary::ReturnTo(name, SceneKit::Local(*cotton)));
    gm.cottonIdleAnimation = &c;

    Node* bandage = SceneKit::AddToolIcon(*tray, "bandageIdleAnimation", "Bandage_Idle",
                                          kTrayBandage, "tool-bandage");
    auto& b = SceneKit::Player(*bandage);
    for (const char* name : {"Bandage1Anim", "Bandage2Anim", "Bandage3Anim"}) {
        b.AddClip(SceneKit::SettleAt(name, *bandage, P::kInjectionSpot));
    }
    gm.bandageIdleAnimation = &b;

    gm.injectionIdleOnTray =
        SceneKit::Add(*tray, "injectionIdleOnTray", kTrayInjection, {170, 170});
}

// scene6HandPointers: 0 squeeze, 1 vein taps, 2 injection (0 take it, 1 the way to the hand),
// 3 cotton, 4 bandage, 5 plunger (0 push up to fill, 1 pull down to empty). Some hands also carry
// their clip under the other names the steps play it by (for patients 1 and 4, for each unfill).
Node* BuildHints(Node& scene6) {
    Node* h = SceneKit::Group(scene6, "scene6HandPointers");
    SceneKit::AddTapHint(*h, "squeezeHint", P::kHand, false);
    Node* veins = SceneKit::Group(*h, "veinsHints", false);
    SceneKit::AlsoAs(SceneKit::AddTapHint(*veins, "tapTheVeins", P::kVeins),
                     {"ViensHandPointerCharacter2Anim", "ViensHandPointerCharacter5Anim"});
    Node* injection = SceneKit::Group(*h, "injectionHints", false);
    SceneKit::AddTapHint(*injection, "takeTheInjection", kTrayInjection);
    SceneKit::AlsoAs(
        SceneKit::AddWayHint(*injection, "toTheHand", kPlunger, P::kInjectionSpot),
        {"InjectionHandPointer2Character2Anim", "InjectionHandPointer2Character5Anim"});
    SceneKit::AddToolHints(
        *h, "cottonHints", kTrayCotton, P::kInjectionSpot,
        {"CottonHandPointer2Character2Anim", "CottonHandPointer2Character5Anim"});
    SceneKit::AddToolHints(
        *h, "bandageHints", kTrayBandage, P::kInjectionSpot,
        {"BandageHandPointer2Character2Anim", "BandageHandPointer2Character5Anim"});
    Node* plunger = SceneKit::Group(*h, "plungerHints", false);
    SceneKit::AddWayHint(*plunger, "pushUp", kPlunger - Vec2{0, 80}, kPlunger + Vec2{0, 60}, true);
    SceneKit::AlsoAs(
        SceneKit::AddWayHint(*plunger, "pullDown", kOnHand + Vec2{0, 60}, kOnHand - Vec2{0, 80}),
        {"InjectionUnFill1Anim", "InjectionUnFill2Anim", "InjectionUnFill3Anim"});
    return h;
}

}  // namespace

void BuildStage6(Node& scene6, GameManager& gm) {
    Node* patients = SceneKit::Group(scene6, "patients");
    for (int p = 0; p < kPatients; ++p)
        gm.scene6Characters[p] = P::AddFigure(*patients, p, SceneKit::Entry("scene6Characters", p));
    Node* hands = SceneKit::Group(scene6, "hands");
    for (int v = 0; v < 3; ++v)
        gm.scene6CharacterHands[v] = P::Build(*hands, v, HandLayout(v)).patient;
    Node* toolUse = SceneKit::Group(scene6, "toolUse");
    for (int v = 0; v < 3; ++v) gm.scene6CharacterToolsUse[v] = BuildToolUse(*toolUse, v, gm);

    Node* bottle = SceneKit::Add(scene6, "medicineBottle", kBottle, {150, 200}, "medicine-bottle");
    SceneKit::AddTarget(*bottle, "injectionBottleTarget", "InjectionBottle_Collider", kBottleNeck,
                        {60, 40});

    BuildTray(scene6, gm);
    gm.scene6HandPointers = BuildHints(scene6);
}

}  // namespace scenes
