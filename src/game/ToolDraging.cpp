/*
 * Moves a tool icon with the finger and switches its highlights and hand-pointer hints on the way.
 * The handlers look up the icon's tag in kTags; the row gives the GameManager flag that locks the
 * tool and its reactions to pointer down, end of drag and pointer up. ToolCollider sets such flags
 * at contact, so a tool can become locked in the middle of a drag. A tap takes another route:
 * OnPointerUp passes the tool to ToolTapCarry, and PutBack runs the reactions that were held back.
 */
#include "game/ToolDraging.h"

#include <string_view>

#include "game/GameManager.h"
#include "game/ToolTapCarry.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "services/Patients.h"
#include "services/StoredPatient.h"

namespace {

using engine::Child;
using engine::ChildLink;
using engine::ChildPath;
using engine::Node;
namespace group = treatment::handPointerGroup;
namespace use1 = treatment::stage1::toolUse;
namespace hints1 = treatment::stage1::handPointers;
namespace use2 = treatment::stage2::toolUse;
namespace hints2 = treatment::stage2::handPointers;
namespace use3 = treatment::stage3::toolUse;
namespace hints3 = treatment::stage3::handPointers;
namespace use4 = treatment::stage4::toolUse;
namespace hints4 = treatment::stage4::handPointers;
namespace use6 = treatment::stage6::toolUse;
namespace hints6 = treatment::stage6::handPointers;
namespace use7 = treatment::stage7::toolUse;
namespace hints7 = treatment::stage7::handPointers;

// The nodes a tool's reactions touch. U = the stage's tool-use node (drop highlights),
// H = the stage's hand-pointer root; both picked for the patient (or variant) at hand.
struct Ctx {
    ToolDraging& tool;
    GameManager& gm;
    int p;
    // The variant of the same patient, for the stage-6 nodes and clips: patient 4 gives p = 4 but
    // v = 2.
    int v;

    Node* U1() const { return gm.characterToolUse[p]; }
    Node* H1() const { return gm.scene1charactersToolhandPointers[p]; }
    Node* U2() const { return gm.scene2CharacterToolUse[p]; }
    Node* H2() const { return gm.scene2CharactersToolHandPointers[p]; }
    Node* U3() const { return gm.scene3CharactersToolsUse.at(0); }
    Node* H3() const { return gm.scene3CharactersToolUseHandPointers; }
    Node* U4() const { return gm.scene4ToolUse; }
    Node* H4() const { return gm.Scene4HandPointers; }
    Node* U6() const { return gm.scene6CharacterToolsUse[v]; }
    Node* H6() const { return gm.scene6HandPointers; }
    Node* H7() const { return gm.scene7HandPointers; }
    Node* U7() const { return gm.scene7ToolUse; }

    static void Set(Node* n, const ChildPath& path, bool on) { Child(n, path)->SetActive(on); }
    // A hand-pointer group while its tool is held: the tray hint goes, the way to the target shows.
    static void Held(Node* hints, ChildLink group) {
        Set(hints, {group, group::atTray}, false);
        Set(hints, {group, group::toTarget}, true);
    }
    void IconImage(const std::vector<engine::SpriteRef>& sprites, std::size_t i) const {
        // Checked before the subscript, because the scene fills the list. Index 1 is the held
        // picture and 0 the one at rest, so a tool that changes its picture needs two.
        if (i >= sprites.size())
            engine::Fatal("scene asset broken: '" + tool.node()->Path() + "' lacks an image");
        engine::RequireComponent<engine::Image>(*tool.node()).SetSprite(sprites[i]);
    }
    // The held hint of a stage-6 tool plays the clip named for patients 1 and 4.
    void PlayHeldHint(Node* hints, ChildLink group, const char* variant1,
                      const char* variant2) const {
        auto& player =
            engine::RequireComponent<engine::ClipPlayer>(*Child(hints, {group, group::toTarget}));
        // Variant 0 plays the player's default clip. The clip names count patients from one:
        // patient 1 has variant 1 and plays the Character2 clip, patient 4 has variant 2 and plays
        // the Character5 clip.
        if (v == 0) {
            player.Play();
            return;
        }
        player.Play(v == 1 ? variant1 : variant2);
    }
};

using Reaction = void (*)(const Ctx&);

// The rules for one tool tag; a null reaction means that nothing happens. A row without reactions
// still matters: Lazer_Idle has none, but without its row OnDrag and Free would refuse the tool.
struct TagRow {
    std::string_view tag;
    // While this flag is true, the tool does not follow the finger, is not picked up by a tap and
    // shows no hint on pointer down.
    bool GameManager::*lock;
    bool stage3;  // the reactions of the stage-3 tools do nothing for patient 1
    Reaction down;
    Reaction endDrag;
    Reaction up;
};

// clang-format off
const TagRow kTags[] = {
    {"BP-Machine_Idle", &GameManager::bpMachineUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U1(), use1::bpMachineHighlight, true); Ctx::Held(c.H1(), hints1::bpMachineHints); },
     [](const Ctx& c) {
         // Pointer down hid the tray hint, and it stays hidden even after a drop that missed; just
         // the highlight and the way to the target go off here.
         Ctx::Set(c.U1(), use1::bpMachineHighlight, false);
         Ctx::Set(c.H1(), {hints1::bpMachineHints, group::toTarget}, false);
     },
     nullptr},
    {"Thermometer_Idle", &GameManager::thermometerUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U1(), use1::thermometerHighlight, true); Ctx::Held(c.H1(), hints1::thermometerHints); },
     [](const Ctx& c) {
         Ctx::Set(c.U1(), use1::thermometerHighlight, false);
         Ctx::Set(c.H1(), {hints1::thermometerHints, group::toTarget}, false);
     },
     nullptr},
    {"Sthethoscope_Idle", &GameManager::sthetoscopeUsed, false,
     [](const Ctx& c) {
         c.IconImage(c.gm.sthethoscopeImages, 1);
         Ctx::Set(c.U1(), use1::sthethoscopeHighlight, true);
         Ctx::Held(c.H1(), hints1::sthethoscopeHints);
     },
     [](const Ctx& c) {
         c.IconImage(c.gm.sthethoscopeImages, 0);
         Ctx::Set(c.U1(), use1::sthethoscopeHighlight, false);
         Ctx::Set(c.H1(), {hints1::sthethoscopeHints, group::toTarget}, false);
     },
     [](const Ctx& c) {
         // PointerUpReactions does not test the lock, so the reaction does: once sthetoscopeUsed
         // is set, the picture and hints are left as they are.
         if (c.gm.sthetoscopeUsed) return;
         c.IconImage(c.gm.sthethoscopeImages, 0);
         Ctx::Set(c.U1(), use1::sthethoscopeHighlight, false);
         // After a miss sthetoscopeCollide is false, so the tray hint returns and invites another
         // try. Contact sets the flag, which keeps the hint away even while sthetoscopeUsed is
         // still false.
         Ctx::Set(c.H1(), {hints1::sthethoscopeHints, group::atTray}, !c.gm.sthetoscopeCollide);
         Ctx::Set(c.H1(), {hints1::sthethoscopeHints, group::toTarget}, false);
     }},
    {"OxygenMask_Idle", &GameManager::oxygenMaskUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U2(), use2::oxygenMaskHighlight, true); Ctx::Held(c.H2(), hints2::oxygenMaskHints); },
     [](const Ctx& c) {
         Ctx::Set(c.U2(), use2::oxygenMaskHighlight, false);
         Ctx::Set(c.H2(), {hints2::oxygenMaskHints, group::toTarget}, false);
     },
     [](const Ctx& c) {
         if (c.gm.oxygenMaskUsed) return;
         Ctx::Set(c.U2(), use2::oxygenMaskHighlight, false);
         Ctx::Set(c.H2(), {hints2::oxygenMaskHints, group::atTray}, !c.gm.oxygenMaskCollide);
         Ctx::Set(c.H2(), {hints2::oxygenMaskHints, group::toTarget}, false);
     }},
    {"Medicine_Idle", &GameManager::medicineUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U2(), use2::medicineHighlight, true); Ctx::Held(c.H2(), hints2::medicineHints); },
     [](const Ctx& c) {
         Ctx::Set(c.U2(), use2::medicineHighlight, false);
         Ctx::Set(c.H2(), {hints2::medicineHints, group::toTarget}, false);
     },
     nullptr},
    {"HandTight_Idle", &GameManager::handTightUsed, true,
     [](const Ctx& c) { Ctx::Set(c.U3(), use3::handTightHighlight, true); Ctx::Held(c.H3(), hints3::handTightHints); },
     [](const Ctx& c) {
         Ctx::Set(c.U3(), use3::handTightHighlight, false);
         Ctx::Set(c.H3(), {hints3::handTightHints, group::toTarget}, false);
     },
     nullptr},
    {"Wipe_Idle", &GameManager::wipeUsed, true,
     [](const Ctx& c) {
         c.IconImage(c.gm.wipeImages, 1);
         Ctx::Set(c.U3(), use3::wipeEffect, true);
         Ctx::Set(c.U3(), use3::wipeHighlight, true);
         Ctx::Held(c.H3(), hints3::wipeHints);
     },
     [](const Ctx& c) {
         Ctx::Set(c.U3(), use3::wipeHighlight, false);
         // Once wipeCollide is set, the wipe keeps its held picture and its effect after a
         // release; before that, a drop undoes both.
         if (c.gm.wipeCollide) return;
         c.IconImage(c.gm.wipeImages, 0);
         Ctx::Set(c.U3(), use3::wipeEffect, false);
         Ctx::Set(c.U3(), use3::wipeHighlight, false);
     },
     nullptr},
    {"Drip_Idle", &GameManager::dripUsed, true,
     [](const Ctx& c) { Ctx::Set(c.U3(), use3::dripHighlight, true); Ctx::Held(c.H3(), hints3::dripHints); },
     [](const Ctx& c) {
         Ctx::Set(c.U3(), use3::dripHighlight, false);
         Ctx::Set(c.H3(), {hints3::dripHints, group::toTarget}, false);
     },
     nullptr},
    {"DripBottle_Idle", &GameManager::dripBottelUsed, true,
     [](const Ctx& c) { Ctx::Set(c.U3(), use3::dripBottleHighlight, true); Ctx::Held(c.H3(), hints3::dripBottleHints); },
     [](const Ctx& c) { Ctx::Set(c.U3(), use3::dripBottleHighlight, false); },
     nullptr},
    {"DripBottleFilled_Idle", &GameManager::bloodBottelUsed, true,
     [](const Ctx& c) { Ctx::Set(c.H3(), hints3::filledToBag, false); },
     nullptr,
     nullptr},
    {"Syring_Idle", &GameManager::syringUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U4(), use4::syringHighlight, true); Ctx::Held(c.H4(), hints4::syringHints); },
     [](const Ctx& c) { Ctx::Set(c.U4(), use4::syringHighlight, false); },
     nullptr},
    {"Plate_Idle", &GameManager::plateUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U4(), use4::plateHighlight, true); Ctx::Set(c.H4(), hints4::plateHint, false); },
     [](const Ctx& c) { Ctx::Set(c.U4(), use4::plateHighlight, false); },
     nullptr},
    {"Lazer_Idle", &GameManager::lazerUsed, false, nullptr, nullptr, nullptr},
    {"GreenLiquid_Idle", &GameManager::greenLiquidUsed, false, nullptr, nullptr, nullptr},
    {"BlueDropper_Idle", &GameManager::blueDropperUsed, false, nullptr, nullptr, nullptr},
    {"Injection_Idle", &GameManager::injectionUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.U6(), use6::injectionHighlight, true);
         Ctx::Set(c.H6(), hints6::takeTheInjection, false);
     },
     [](const Ctx& c) {
         // Contact sets injectionUsed, and from then on the highlight is left alone here. After a
         // miss the flag is still false and the highlight goes off.
         if (!c.gm.injectionUsed) Ctx::Set(c.U6(), use6::injectionHighlight, false);
     },
     nullptr},
    {"InjectionSlider", &GameManager::injectionCantBeDrag, false, nullptr, nullptr, nullptr},
    {"Cotton_Idle", &GameManager::cottonUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.U6(), use6::cottonHighlight, true);
         Ctx::Held(c.H6(), hints6::cottonHints);
         // Held has just switched this node on, so the clip starts on a node that is showing; keep
         // the two calls in this order.
         c.PlayHeldHint(c.H6(), hints6::cottonHints, "CottonHandPointer2Character2Anim",
                        "CottonHandPointer2Character5Anim");
     },
     [](const Ctx& c) { Ctx::Set(c.U6(), use6::cottonHighlight, false); },
     nullptr},
    {"Bandage_Idle", &GameManager::bandageUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.U6(), use6::bandageHighlight, true);
         Ctx::Held(c.H6(), hints6::bandageHints);
         c.PlayHeldHint(c.H6(), hints6::bandageHints, "BandageHandPointer2Character2Anim",
                        "BandageHandPointer2Character5Anim");
     },
     [](const Ctx& c) {
         // For patients 1 and 4 the bandage's highlight stays on after a drop off target.
         if (!c.gm.bandageUsed) Ctx::Set(c.U6(), use6::bandageHighlight, c.v != 0);
     },
     nullptr},
    {"InjectionBloodTest_Idle", &GameManager::injectionBloodTestUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.U7(), use7::bloodTubeHighlight, true);
         Ctx::Set(c.H7(), hints7::takeTheInjection, false);
     },
     [](const Ctx& c) { Ctx::Set(c.U7(), use7::bloodTubeHighlight, false); },
     nullptr},
    {"InjectionWithButton_Idle", &GameManager::injectionWithButtonUsed, false,
     [](const Ctx& c) {
         // One injection serves three tubes, each with its own hint. Which hint is showing is not
         // known here, so taking hold clears all three.
         Ctx::Set(c.H7(), hints7::toTubeO, false);
         Ctx::Set(c.H7(), hints7::toTubeB, false);
         Ctx::Set(c.H7(), hints7::toTubeA, false);
     },
     nullptr,
     nullptr},
};
// clang-format on

const TagRow* RowFor(const std::string& tag) {
    // The table has static lifetime, so the returned pointer stays valid. An unlisted tag gives
    // null, which the callers treat as a tool that cannot be dragged and has no reactions.
    for (const TagRow& row : kTags) {
        if (row.tag == tag) return &row;
    }
    return nullptr;
}

}  // namespace

unsigned ToolDraging::PointerEvents() const {
    return engine::kPointerDown | engine::kPointerBeginDrag | engine::kPointerDrag |
           engine::kPointerEndDrag | engine::kPointerUp;
}

void ToolDraging::Awake() {
    iconRect = node();
    engine::RequireObjects(*this, gameManager);
    // Read before a drag can move the icon, since EndDragReactions returns it to this place.
    startPosition = node()->position();
    characterNumber = StoredPatient(engine());
}

void ToolDraging::OnPointerDown(const engine::PointerEvent&) {
    const TagRow* row = RowFor(node()->tag());
    // The lock is a pointer to member, so this expression reads the tool's own flag in
    // GameManager. A row without a down reaction ends here, but its tool can still be dragged.
    if (!row || !row->down || gameManager->*row->lock) return;
    if (row->stage3 && PatientRowOf(characterNumber).medicineThenInjection) return;
    row->down({*this, *gameManager, characterNumber, GameManager::VariantOf(characterNumber)});
}

void ToolDraging::OnBeginDrag(const engine::PointerEvent&) {}

void ToolDraging::OnDrag(const engine::PointerEvent& e) {
    const TagRow* row = RowFor(node()->tag());
    // Tested on every move and not just at the start: when contact sets the flag in mid-drag, as
    // it does with medicineUsed, the icon stops following the finger at the next event.
    if (!row || gameManager->*row->lock) return;
    // The icon moves in canvas units, as far as the finger did in design units.
    iconRect->SetAnchoredPosition(iconRect->anchoredPosition() + e.worldDelta);
}

void ToolDraging::OnEndDrag(const engine::PointerEvent&) { EndDragReactions(); }

void ToolDraging::OnPointerUp(const engine::PointerEvent& e) {
    // A tap on a free tool picks it up; its pointer-up reactions wait until it is put back.
    if (!e.dragging && Free()) {
        ToolTapCarry::PickUp(*this);
        return;
    }
    PointerUpReactions();
}

bool ToolDraging::Free() const {
    const TagRow* row = RowFor(node()->tag());
    if (!row || gameManager->*row->lock) return false;
    // For patient 1 an unlocked Drip_Idle still answers false, while an unlocked Syring_Idle
    // answers true, because its row is not marked stage3.
    return !(row->stage3 && characterNumber == 1);
}

// Picks out the tools whose branches build up ToolCollider::alphaColor rub by rub, so that one
// contact does not finish them.
bool ToolDraging::Rubs() const {
    return node()->CompareTag("Wipe_Idle") || node()->CompareTag("Cotton_Idle");
}

// After a tap OnPointerUp returned early and no drag came to an end, so neither set of reactions
// has run. Both run here, and the second also sends the icon home.
void ToolDraging::PutBack() {
    PointerUpReactions();
    EndDragReactions();
}

void ToolDraging::EndDragReactions() {
    // Comes before the lookup, so the icon goes home even when its tag has no row or the row has
    // no end reaction.
    node()->SetPosition(startPosition);
    const TagRow* row = RowFor(node()->tag());
    // The lock is deliberately absent from this test: contact may have set it during the drag, and
    // the highlight switched on at pointer down must still go off.
    if (!row || !row->endDrag) return;
    if (row->stage3 && PatientRowOf(characterNumber).medicineThenInjection) return;
    row->endDrag({*this, *gameManager, characterNumber, GameManager::VariantOf(characterNumber)});
}

// Tests neither the lock nor the patient. The two rows with an up reaction, Sthethoscope_Idle and
// OxygenMask_Idle, check their own used flag and are not stage-3 tools; a new reaction has to
// bring the checks it needs.
void ToolDraging::PointerUpReactions() {
    const TagRow* row = RowFor(node()->tag());
    if (!row || !row->up) return;
    row->up({*this, *gameManager, characterNumber, GameManager::VariantOf(characterNumber)});
}
