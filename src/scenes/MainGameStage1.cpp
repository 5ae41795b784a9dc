// Stage 1: blood pressure, temperature and heartbeat.
//
// scene1 children: 0 patients (characters[p]), 1 tray (0 board, 1 blood-pressure machine,
// 2 thermometer, 3 stethoscope), 2 toolUse (characterToolUse[p]), 3 handPointers
// (scene1charactersToolhandPointers[p]), 4 heartBeatMonitor, 5 slowDown, 6 and 7 the attach
// bursts of the blood-pressure machine and the thermometer.
//
// The tray stands right of the patient; each tool travels to its target on its own band of
// height (machine to the arm, thermometer to the mouth, stethoscope to the chest), so no tool
// crosses another tool's target on the way.
#include "game/GameManager.h"
#include "game/tools/stage1/BpMachine.h"
#include "game/tools/stage1/Sthethoscope.h"
#include "game/tools/stage1/Thermometer.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "scenes/ArtCatalogue.h"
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

constexpr Vec2 kTrayBp{1640, 360};
constexpr Vec2 kTrayThermometer{1640, 620};
constexpr Vec2 kTrayStethoscope{1640, 205};
constexpr Vec2 kGauge{1220, 570};
constexpr Vec2 kPump{1220, 250};

// characters[p]: 0 body, 1 head, 2 eyes, 3 to 5 the effects of the three tools, 6 lip,
// 7 eyebrows, 8 to 10 the targets of the three tools.
const P::Layout kPatient{
    .field = "characters",
    .parts = {P::Part::Body(), P::Part::Head(), P::Part::Eyes(),
              P::Part::Effect("bpEffect", P::kUpperArm, {150, 150}, "effect-pressure"),
              P::Part::Effect("feverEffect", P::kForehead, {240, 56}, "effect-fever"),
              P::Part::Effect("heartEffect", P::kChest, {110, 100}, "effect-heart"),
              P::Part::Lip("charactersLip"), P::Part::Eyebrows(),
              P::Part::Target("bpMachineTarget", "BP-Machine_Collider", P::kUpperArm, {150, 110}),
              P::Part::Target("thermometerTarget", "Thermometer_Collider", P::kMouth, {120, 90}),
              P::Part::Target("sthethoscopeTarget", "Sthethoscope_Collider", P::kChest,
                              {150, 120})},
};

// The gauge's bar stands for the needle: each counted pump raises it, a too-fast pump drops it
// back.
void AddNeedleClips(engine::ClipPlayer& needle) {
    const float levels[] = {0.15f, 0.45f, 0.72f, 1.0f};
    auto bar = [](const std::string& name, float from, float to) {
        return ClipLibrary::Builder(name, 0.3f)
            .Track(engine::ClipProperty::Scale, {{0, {from, 1, 1}}, {0.3f, {to, 1, 1}}})
            .Build();
    };
    for (int n = 1; n <= 3; ++n)
        needle.AddClip(bar("NeddleAnim" + std::to_string(n), levels[n - 1], levels[n]));
    for (int n = 0; n <= 2; ++n)
        needle.AddClip(bar("NeddleBackAnim" + std::to_string(n), levels[n], levels[0]));
}

// characterToolUse[p]: 0 machine on the arm (with the gauge and the pump), 1 its highlight,
// 2 thermometer in the mouth, 3 its highlight, 4 stethoscope on the chest, 5 its highlight.
Node* BuildToolUse(Node& parent, int p, GameManager& gm) {
    Node* u = SceneKit::Group(parent, SceneKit::Entry("characterToolUse", p), false);

    Node* machine = SceneKit::Add(*u, "bpMachine", P::kUpperArm, {170, 120}, "bp-cuff", false);
    Node* gauge = SceneKit::Add(*machine, "gauge", kGauge, {210, 210}, "bp-gauge");
    Node* needle = SceneKit::Add(*gauge, "NeddleAnimation", kGauge, {150, 22}, "bp-needle");
    // The unit below the needle's pivot, where the needle never passes.
    SceneKit::Add(*gauge, "unit", kGauge + Vec2{0, -58}, {110, 40})
        ->AddComponent<engine::Text>("mmHg", 28.0f)
        ->SetColor({0.15f, 0.12f, 0.12f, 1});
    needle->SetLocalScale({0.15f, 1, 1});
    AddNeedleClips(SceneKit::Player(*needle));
    Node* pump = SceneKit::AddButton(*machine, "pump", kPump, {130, 150}, "bp-pump");
    // Shown for 0.3 s after each counted pump, over the pump and larger than it: the next press
    // of a player who pumps too fast lands on it instead of the pump.
    Node* tooFast = SceneKit::AddButton(*pump, "pressingTooMuchPumpObject", kPump, {170, 190},
                                        "bp-too-fast", {}, false);
    auto* bp = pump->AddComponent<BpMachine>();
    engine::Words& words = pump->engine().words();
    bp->pumpImages = {words.Picture(ArtCatalogue::Get("bp-pump")),
                      words.Picture(ArtCatalogue::Get("bp-pump-pressed"))};
    bp->NeddleAnimation = needle->GetComponent<engine::ClipPlayer>();
    bp->pressingTooMuchPumpObject = tooFast;
    pump->GetComponent<engine::Button>()->AddListener([bp] { bp->Pump(); });
    tooFast->GetComponent<engine::Button>()->AddListener([bp] { bp->PressingTooMuchPump(); });
    SceneKit::AddHighlight(*u, "bpMachineHighlight", P::kUpperArm, {200, 160}, "bp-machine");

    Node* thermometer =
        SceneKit::Add(*u, "thermometer", {800, 615}, {210, 56}, "thermometer-in-mouth", false);
    Node* column =
        SceneKit::Add(*thermometer, "fillAnim", {820, 615}, {130, 14}, "thermometer-column");
    column->GetComponent<engine::Image>()->SetFillAmount(0.1f);
    SceneKit::Player(*column).AddClip(ClipLibrary::Fill("ThermometerFillAnim", 0.1f, 1.0f, 4.0f),
                                      true);
    thermometer->AddComponent<Thermometer>()->fillAnim = column->GetComponent<engine::ClipPlayer>();
    SceneKit::AddHighlight(*u, "thermometerHighlight", P::kMouth, {170, 130}, "thermometer");

    Node* stethoscope =
        SceneKit::Add(*u, "sthethoscope", P::kChest, {180, 180}, "stethoscope-on-chest", false);
    auto& use = SceneKit::Player(*stethoscope);
    use.AddClip(ClipLibrary::Renamed(ClipLibrary::Pop("Use"),
                                     "Character" + std::to_string(p + 1) + "SthethoscopeUseAnim"));
    use.AddClip(
        ClipLibrary::Renamed(ClipLibrary::FadeOut("Disable"),
                             "Character" + std::to_string(p + 1) + "SthethoscopeDisableAnim"));
    gm.sthethoscopeUseAnimation[p] = &use;
    stethoscope->AddComponent<Sthethoscope>();  // its monitor screen is set with the monitor
    SceneKit::AddHighlight(*u, "sthethoscopeHighlight", P::kChest, {200, 170}, "stethoscope");
    return u;
}

// Hand-pointer groups: 0 machine (2: press the pump), 1 thermometer, 2 stethoscope. Child 0 of a
// group waits at the tray, child 1 shows the way while the tool is held.
Node* BuildHints(Node& parent, int p) {
    Node* h =
        SceneKit::Group(parent, SceneKit::Entry("scene1charactersToolhandPointers", p), false);
    Node* bp = SceneKit::AddToolHints(*h, "bpMachineHints", kTrayBp, P::kUpperArm);
    SceneKit::AddTapHint(*bp, "pressThePump", kPump, false);
    SceneKit::AddToolHints(*h, "thermometerHints", kTrayThermometer, P::kMouth);
    SceneKit::AddToolHints(*h, "sthethoscopeHints", kTrayStethoscope, P::kChest);
    return h;
}

void BuildTray(Node& scene1, GameManager& gm) {
    Node* tray = SceneKit::Group(scene1, "tray");
    SceneKit::Add(*tray, "board", {1640, 452}, {240, 656}, "tray");
    Node* bp = SceneKit::AddToolIcon(*tray, "bpMachineIdleAnimation", "BP-Machine_Idle", kTrayBp,
                                     "tool-bp-machine");
    gm.bpMachineIdleAnimation =
        &SceneKit::AddAttachClipsPerPatient(*bp, "BP-MachineAttachAnim", "BP-MachineDeAttachAnim");
    Node* th = SceneKit::AddToolIcon(*tray, "thermometerIdleAnimation", "Thermometer_Idle",
                                     kTrayThermometer, "tool-thermometer");
    gm.thermometerIdleAnimation = &SceneKit::AddAttachClipsPerPatient(*th, "ThermometerAttachAnim",
                                                                      "ThermometerDeAttachAnim");
    Node* st = SceneKit::AddToolIcon(*tray, "sthethoscopeIdleAnimation", "Sthethoscope_Idle",
                                     kTrayStethoscope, "tool-stethoscope");
    gm.sthethoscopeIdleAnimation =
        &SceneKit::AddAttachClips(*st, "SthethocopeAttachAnim", "SthethocopeDeAttachAnim");
}

void BuildMonitor(Node& scene1, GameManager& gm) {
    Node* monitor =
        SceneKit::Add(scene1, "heartBeatMonitor", {1200, 830}, {380, 240}, "heart-monitor", false);
    const Vec3 at = SceneKit::Local(*monitor);
    // It comes down from above the screen, so it never passes over the tray on its way.
    const Vec3 away = at + Vec3{0, 500, 0};
    auto& clips = SceneKit::Player(*monitor);
    clips.AddClip(ClipLibrary::Slide("HeartBeatMonitorComingAnim", away, at, 0.6f));
    clips.AddClip(ClipLibrary::Slide("HeartBeatMonitorGoingAnim", at, away, 0.6f, true));
    // The monitor's screen: its heartbeat line (the stethoscope's heartBeatMonitorAnimation).
    Node* screen = SceneKit::Add(*monitor, "screen", {1200, 845}, {320, 150}, "heart-line");
    auto& heartBeat = SceneKit::Player(*screen);
    heartBeat.AddClip(ClipLibrary::Pulse("HeartBeat-MoniterAnim", 0.8f, true));
    for (Node* toolUse : gm.characterToolUse) {
        toolUse->GetChild(4)->GetComponent<Sthethoscope>()->heartBeatMonitorAnimation = &heartBeat;
    }
    // The heart rate, in the screen's upper right corner, clear of the line.
    SceneKit::Add(*monitor, "heartRate", {1292, 890}, {130, 36})
        ->AddComponent<engine::Text>(
            monitor->engine().words().Tr("heart monitor: the heart rate, beats per minute",
                                         "90 BPM"),
            30.0f)
        ->SetColor({0.3f, 1, 0.4f, 1});
    gm.heartBeatMonitor = monitor;

    Node* slow = SceneKit::Add(scene1, "slowDown", {1220, 440}, {340, 110}, "slow-down", false);
    SceneKit::Player(*slow).AddClip(ClipLibrary::Pulse("SlowDownAnim", 0.5f, true), true);
    gm.slowDown = slow;
}

}  // namespace

void BuildStage1(Node& scene1, GameManager& gm) {
    Node* patients = SceneKit::Group(scene1, "patients");
    for (int p = 0; p < kPatients; ++p) {
        const P::Built patient = P::Build(*patients, p, kPatient);
        gm.characters[p] = patient.patient;
        gm.charactersLip[p] = patient.lip;
    }
    BuildTray(scene1, gm);
    Node* toolUse = SceneKit::Group(scene1, "toolUse");
    for (int p = 0; p < kPatients; ++p) gm.characterToolUse[p] = BuildToolUse(*toolUse, p, gm);
    Node* hints = SceneKit::Group(scene1, "handPointers");
    for (int p = 0; p < kPatients; ++p)
        gm.scene1charactersToolhandPointers[p] = BuildHints(*hints, p);
    BuildMonitor(scene1, gm);

    // Bursts at the targets that mark the moment a tool clicks into place.
    auto& bpUse = SceneKit::AddBurst(scene1, "bpMachineUseAnimation", P::kUpperArm, {220, 220});
    bpUse.AddClip(ClipLibrary::Flash("BP-MachineAttachAnim"));
    gm.bpMachineUseAnimation = &bpUse;
    auto& thUse = SceneKit::AddBurst(scene1, "thermometerUseAnimation", P::kMouth, {220, 220});
    thUse.AddClip(ClipLibrary::Flash("ThermometerUseAnim"));
    thUse.AddClip(ClipLibrary::Flash("ThermometerDisableAnim"));
    gm.thermometerUseAnimation = &thUse;
}

}  // namespace scenes
