// Stage 4: syringe and microscope plate.
//
// scene4 children: 0 microscope, 1 targets (0 the plate's place under the microscope, 1 the
// syringe's place over the plate), 2 scene4ToolUse, 3 tray (0 syringe mat, 1 syringe, 2 plate
// mat, 3 plate), 4 Scene4HandPointers.
//
// The syringe comes down from the upper right to its place above the plate; the plate then
// slides left and up into the microscope, passing below the syringe's place.
#include "game/GameManager.h"
#include "game/tools/stage4/Syring.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameStages.h"
#include "scenes/SceneKit.h"

namespace scenes {
namespace {

using engine::ClipProperty;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kTraySyringe{1600, 700};
constexpr Vec2 kTrayPlate{1200, 250};
constexpr Vec2 kSyringeTarget{1200, 430};
constexpr Vec2 kSyringeInUse{1200, 570};
constexpr Vec2 kHandle{1200, 730};
constexpr Vec2 kMicroscopeSlot{690, 452};

// scene4ToolUse: 0 syringe in use (0/0 handle, 0/1 cover, 0/2 the blood in it), 1 its
// highlight, 2 plate in the microscope, 3 its highlight.
Node* BuildToolUse(Node& scene4, GameManager& gm) {
    Node* u = SceneKit::Group(scene4, "scene4ToolUse", false);
    Node* syringe = SceneKit::Add(*u, "syring", kSyringeInUse, {120, 240}, "syringe-in-use", false);
    auto& use = SceneKit::Player(*syringe);
    use.AddClip(ClipLibrary::Pop("SyringUseAnim"));
    gm.syringUseAnimation = &use;

    // The handle is the control that pushes blood out, a step further down with every push.
    Node* handle = SceneKit::AddButton(*syringe, "handle", kHandle, {130, 130}, "syringe-handle");
    const Vec3 top = SceneKit::Local(*handle);
    auto& handleClips = SceneKit::Player(*handle);
    handleClips.AddClip(ClipLibrary::Pop("SyringHandleUseAnim"));
    for (int n = 1; n <= 4; ++n) {
        const float from = -22.0f * static_cast<float>(std::min(n - 1, 3));
        const float to = -22.0f * static_cast<float>(std::min(n, 3));
        handleClips.AddClip(ClipLibrary::Slide("SyringHandlePush" + std::to_string(n) + "Anim",
                                               top + Vec3{0, from, 0}, top + Vec3{0, to, 0},
                                               0.25f));
    }
    Node* cover = SceneKit::Add(*syringe, "cover", {1200, 440}, {50, 60}, "syringe-cover");
    SceneKit::Player(*cover).AddClip(ClipLibrary::FadeOut("SyringCoverUseAnim"));
    // Inside the barrel's glass (60 by 168, its outline within).
    Node* blood =
        SceneKit::Add(*syringe, "bloodInSyring", kSyringeInUse, {40, 150}, "blood-in-syringe");
    blood->GetComponent<engine::Image>()->SetFillMethod(engine::FillMethod::Vertical);

    SceneKit::AddHighlight(*u, "syringHighlight", kSyringeTarget, {170, 170}, "syringe");
    Node* plate = SceneKit::Add(*u, "plateInMicroscope", kMicroscopeSlot, {220, 80},
                                "plate-in-microscope", false);
    auto& plateUse = SceneKit::Player(*plate);
    plateUse.AddClip(ClipLibrary::Pop("PlateUseAnim"));
    gm.plateUseAnimation = &plateUse;
    SceneKit::AddHighlight(*u, "plateHighlight", kMicroscopeSlot, {260, 140}, "plate");
    return u;
}

void BuildTray(Node& scene4, GameManager& gm) {
    Node* tray = SceneKit::Group(scene4, "tray");
    SceneKit::Add(*tray, "syringMat", kTraySyringe, {200, 200}, "tray");
    Node* syringe = SceneKit::AddToolIcon(*tray, "syringIdleAnimation", "Syring_Idle", kTraySyringe,
                                          "tool-syringe");
    // Inside the icon's barrel (27 wide, its outline within).
    SceneKit::Add(*syringe, "bloodInTraySyringe", kTraySyringe, {17, 60}, "blood-in-syringe");
    gm.syringIdleAnimation =
        &SceneKit::AddAttachClips(*syringe, "SyringIdleAttachAnim", "SyringIdleDeAttachAnim");

    SceneKit::Add(*tray, "plateMat", kTrayPlate, {220, 170}, "tray");
    Node* plate =
        SceneKit::AddToolIcon(*tray, "plateIdleAnimation", "Plate_Idle", kTrayPlate, "tool-plate");
    auto& pClips = SceneKit::Player(*plate);
    pClips.AddClip(ClipLibrary::FadeOut("PlateIdleAnim"));
    gm.plateIdleAnimation = &pClips;
    // The drop of blood on the plate; the syringe shows it and makes it grow.
    // The drop stays on the slide (120 by 45) at its largest, five pushes on.
    Node* blood =
        SceneKit::Add(*plate, "plateBloodIdleAnimation", kTrayPlate, {32, 26}, "blood-drop", false);
    // Each of the three pushes adds a quarter, so the third leaves the drop at its full size.
    blood->SetLocalScale({0.25f, 0.25f, 1});
    auto& bClips = SceneKit::Player(*blood);
    bClips.AddClip(ClipLibrary::FadeOut("BloodIdleAnim"));
    gm.plateBloodIdleAnimation = &bClips;
}

// Scene4HandPointers: 0 the syringe (0/2 push the handle), 1 the plate into the microscope.
Node* BuildHints(Node& scene4) {
    Node* h = SceneKit::Group(scene4, "Scene4HandPointers", false);
    Node* syringe = SceneKit::AddToolHints(*h, "syringHints", kTraySyringe, kSyringeTarget);
    SceneKit::AddTapHint(*syringe, "pushTheHandle", kHandle, false);
    SceneKit::AddWayHint(*h, "plateHint", kTrayPlate, kMicroscopeSlot);
    return h;
}

}  // namespace

void BuildStage4(Node& scene4, GameManager& gm) {
    SceneKit::Add(scene4, "microscope", {650, 560}, {420, 600}, "microscope");
    Node* targets = SceneKit::Group(scene4, "targets");
    SceneKit::AddTarget(*targets, "plateTarget", "Plate_Collider", kMicroscopeSlot, {160, 80});
    SceneKit::AddTarget(*targets, "syringTarget", "Syring_Collider", kSyringeTarget, {100, 100});
    gm.scene4ToolUse = BuildToolUse(scene4, gm);
    BuildTray(scene4, gm);
    gm.Scene4HandPointers = BuildHints(scene4);

    // The syringe in use pushes its blood onto the tray plate; its handle is the push control.
    Node* inUse = gm.scene4ToolUse->GetChild(0);
    auto* syring = inUse->AddComponent<Syring>();
    syring->syringHandleAnimation = &SceneKit::Player(*inUse->GetChild(0));
    syring->blood = gm.plateBloodIdleAnimation->node();
    syring->bloodInSyring = inUse->GetChild(2);
    inUse->GetChild(0)->GetComponent<engine::Button>()->AddListener(
        [syring] { syring->PushingSyringHandle(); });
}

}  // namespace scenes
