// Stage 2: oxygen mask and medicine.
//
// scene2 children: 0 patients (scene2Characters[p]), 1 tray (0 board, 1 oxygen mask,
// 2 medicine), 2 toolUse (scene2CharacterToolUse[p]), 3 handPointers
// (scene2CharactersToolHandPointers[p]), 4 the attach burst of the mask.
//
// The mask goes to the nose and the tablet to the mouth below it; they come from the top and
// the bottom of the tray, so neither passes the other's target.
#include "game/GameManager.h"
#include "game/tools/stage2/OxygenMask.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameStages.h"
#include "scenes/PatientAsset.h"
#include "scenes/SceneKit.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using P = PatientAsset;

constexpr Vec2 kTrayMask{1640, 800};
constexpr Vec2 kTrayMedicine{1640, 470};
constexpr Vec2 kMaskTarget{740, 690};
constexpr Vec2 kMedicineTarget{740, 600};

// scene2Characters[p]: 0 body, 1 head, 2 oxygen effect, 3 medicine effect, 4 eyes, 5 eyebrows,
// 6 lip, 7 and 8 the targets of the mask and the medicine.
const P::Layout kPatient{
    .field = "scene2Characters",
    .parts = {P::Part::Body(), P::Part::Head(),
              P::Part::Effect("breathEffect", {960, 620}, {130, 90}, "effect-breath"),
              P::Part::Effect("tummyEffect", {740, 220}, {170, 170}, "effect-tummy"),
              P::Part::Eyes(), P::Part::Eyebrows(), P::Part::Lip("scene2CharactersLip"),
              P::Part::Target("oxygenMaskTarget", "OxygenMask_Collider", kMaskTarget, {140, 50}),
              P::Part::Target("medicineTarget", "Medicine_Collider", kMedicineTarget, {110, 50})},
};

// scene2CharacterToolUse[p]: 0 mask on the face (0/0 the oxygen flow), 1 its highlight,
// 2 the tablet on the tongue, 3 the medicine's highlight.
Node* BuildToolUse(Node& parent, int p) {
    Node* u = SceneKit::Group(parent, SceneKit::Entry("scene2CharacterToolUse", p), false);
    // Over the nose and the mouth, below the eyes.
    Node* mask = SceneKit::Add(*u, "oxygenMask", {740, 626}, {240, 170}, "oxygen-mask-on", false);
    mask->AddComponent<OxygenMask>();
    // Beside the face, clear of the eyes.
    Node* flow = SceneKit::Add(*mask, "oxygenFlow", {975, 726}, {120, 120}, "oxygen-flow");
    SceneKit::PlayWhenShown(*flow, ClipLibrary::Pulse("OxygenFlowAnim", 0.9f, true));
    SceneKit::AddHighlight(*u, "oxygenMaskHighlight", kMaskTarget, {220, 120}, "oxygen-mask");
    SceneKit::Add(*u, "medicineOnTongue", {740, 612}, {60, 30}, "tablet-in-mouth", false);
    SceneKit::AddHighlight(*u, "medicineHighlight", kMedicineTarget, {170, 110}, "medicine");
    return u;
}

// Groups: 0 the mask, 1 the medicine. The medicine's group is on from the start (no step shows
// it); its hints appear only while the medicine is held.
Node* BuildHints(Node& parent, int p) {
    Node* h =
        SceneKit::Group(parent, SceneKit::Entry("scene2CharactersToolHandPointers", p), false);
    SceneKit::AddToolHints(*h, "oxygenMaskHints", kTrayMask, kMaskTarget);
    Node* medicine = SceneKit::Group(*h, "medicineHints");
    SceneKit::AddTapHint(*medicine, "atTray", kTrayMedicine, false);
    SceneKit::AddWayHint(*medicine, "toTarget", kTrayMedicine, kMedicineTarget);
    return h;
}

void BuildTray(Node& scene2, GameManager& gm) {
    Node* tray = SceneKit::Group(scene2, "tray");
    SceneKit::Add(*tray, "board", {1640, 635}, {240, 560}, "tray");

    Node* mask = SceneKit::AddToolIcon(*tray, "oxygenMaskIdleAnimation", "OxygenMask_Idle",
                                       kTrayMask, "tool-oxygen-mask");
    gm.oxygenMaskIdleAnimation = &SceneKit::AddAttachClipsPerPatient(
        *mask, "OxygenMaskIdleAttachAnim", "OxygenMaskIdleDeAttachAnim");

    Node* medicine = SceneKit::AddToolIcon(*tray, "medicineIdleAnimation", "Medicine_Idle",
                                           kTrayMedicine, "tool-medicine");
    auto& medicineClips = SceneKit::Player(*medicine);
    // The tablet shrinks into the mouth.
    ClipLibrary::AddPerPatient(
        medicineClips, "MedicineIdleAnim",
        ClipLibrary::Builder("swallow", 0.8f)
            .Track(engine::ClipProperty::Scale, {{0, {1, 1, 1}}, {0.8f, {0.2f, 0.2f, 1}}})
            .Track(engine::ClipProperty::Alpha, {{0, {1, 0, 0}}, {0.8f, {0, 0, 0}}})
            .Build());
    gm.medicineIdleAnimation = &medicineClips;
}

}  // namespace

void BuildStage2(Node& scene2, GameManager& gm) {
    Node* patients = SceneKit::Group(scene2, "patients");
    for (int p = 0; p < kPatients; ++p) {
        const P::Built patient = P::Build(*patients, p, kPatient);
        gm.scene2Characters[p] = patient.patient;
        gm.scene2CharactersLip[p] = patient.lip;
    }
    BuildTray(scene2, gm);
    Node* toolUse = SceneKit::Group(scene2, "toolUse");
    for (int p = 0; p < kPatients; ++p) gm.scene2CharacterToolUse[p] = BuildToolUse(*toolUse, p);
    Node* hints = SceneKit::Group(scene2, "handPointers");
    for (int p = 0; p < kPatients; ++p)
        gm.scene2CharactersToolHandPointers[p] = BuildHints(*hints, p);

    auto& use = SceneKit::AddBurst(scene2, "oxygenMaskUseAnimation", kMaskTarget, {240, 240});
    use.AddClip(ClipLibrary::Flash("OxygenMaskAttachAnim"));
    gm.oxygenMaskUseAnimation = &use;
}

}  // namespace scenes
