#include "game/ToolDraging.h"

#include <string_view>

#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"

namespace {

using engine::Node;

// The nodes a tool's reactions touch. U = the stage's tool-use node (drop highlights),
// H = the stage's hand-pointer root; both picked for the patient (or variant) at hand.
struct Ctx {
    ToolDraging& tool;
    GameManager& gm;
    int p;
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
    Node* U7() const { return gm.scene7ToolUse; }
    Node* H7() const { return Child(gm.scene7HandPointers, 0); }

    static Node* Child(Node* n, int i) {
        if (!n) engine::Fatal("scene asset broken: a treatment-scene node is missing");
        return n->GetChild(i);
    }
    static void Set(Node* n, int i, bool on) { Child(n, i)->SetActive(on); }
    // A hand-pointer group: child 0 the hint at the tray, child 1 the hint while held.
    static void Held(Node* hints, int group) {
        Set(Child(hints, group), 0, false);
        Set(Child(hints, group), 1, true);
    }
    void IconImage(const std::vector<engine::SpriteRef>& sprites, std::size_t i) const {
        if (i >= sprites.size()) engine::Fatal("scene asset broken: '" + tool.node()->Path() + "' lacks an image");
        if (auto* image = tool.node()->GetComponent<engine::Image>()) image->SetSprite(sprites[i]);
    }
    void PlayHeldHint(Node* hint, const char* variant1, const char* variant2) const {
        auto* player = hint->GetComponent<engine::ClipPlayer>();
        if (!player) return;
        if (v == 1) player->Play(variant1);
        else if (v == 2) player->Play(variant2);
        else player->Play();
    }
};

using Reaction = void (*)(const Ctx&);

struct TagRow {
    std::string_view tag;
    bool GameManager::*lock;
    bool stage3;  // the reactions of the stage-3 tools do nothing for patient 1
    Reaction down;
    Reaction endDrag;
    Reaction up;
};

// clang-format off
const TagRow kTags[] = {
    {"BP-Machine_Idle", &GameManager::bpMachineUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U1(), 1, true); Ctx::Held(c.H1(), 0); },
     [](const Ctx& c) { Ctx::Set(c.U1(), 1, false); Ctx::Set(Ctx::Child(c.H1(), 0), 1, false); },
     nullptr},
    {"Thermometer_Idle", &GameManager::thermometerUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U1(), 3, true); Ctx::Held(c.H1(), 1); },
     [](const Ctx& c) { Ctx::Set(c.U1(), 3, false); Ctx::Set(Ctx::Child(c.H1(), 1), 1, false); },
     nullptr},
    {"Sthethoscope_Idle", &GameManager::sthetoscopeUsed, false,
     [](const Ctx& c) { c.IconImage(c.gm.sthethoscopeImages, 1); Ctx::Set(c.U1(), 5, true); Ctx::Held(c.H1(), 2); },
     [](const Ctx& c) {
         c.IconImage(c.gm.sthethoscopeImages, 0);
         Ctx::Set(c.U1(), 5, false);
         Ctx::Set(Ctx::Child(c.H1(), 2), 1, false);
     },
     [](const Ctx& c) {
         if (c.gm.sthetoscopeUsed) return;
         c.IconImage(c.gm.sthethoscopeImages, 0);
         Ctx::Set(c.U1(), 5, false);
         Ctx::Set(Ctx::Child(c.H1(), 2), 0, !c.gm.sthetoscopeCollide);
         Ctx::Set(Ctx::Child(c.H1(), 2), 1, false);
     }},
    {"OxygenMask_Idle", &GameManager::oxygenMaskUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U2(), 1, true); Ctx::Held(c.H2(), 0); },
     [](const Ctx& c) { Ctx::Set(c.U2(), 1, false); Ctx::Set(Ctx::Child(c.H2(), 0), 1, false); },
     [](const Ctx& c) {
         if (c.gm.oxygenMaskUsed) return;
         Ctx::Set(c.U2(), 1, false);
         Ctx::Set(Ctx::Child(c.H2(), 0), 0, !c.gm.oxygenMaskCollide);
         Ctx::Set(Ctx::Child(c.H2(), 0), 1, false);
     }},
    {"Medicine_Idle", &GameManager::medicineUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U2(), 3, true); Ctx::Held(c.H2(), 1); },
     [](const Ctx& c) { Ctx::Set(c.U2(), 3, false); Ctx::Set(Ctx::Child(c.H2(), 1), 1, false); },
     nullptr},
    {"HandTight_Idle", &GameManager::handTightUsed, true,
     [](const Ctx& c) { Ctx::Set(c.U3(), 2, true); Ctx::Held(c.H3(), 0); },
     [](const Ctx& c) { Ctx::Set(c.U3(), 2, false); Ctx::Set(Ctx::Child(c.H3(), 0), 1, false); },
     nullptr},
    {"Wipe_Idle", &GameManager::wipeUsed, true,
     [](const Ctx& c) {
         c.IconImage(c.gm.wipeImages, 1);
         Ctx::Set(c.U3(), 3, true);
         Ctx::Set(c.U3(), 4, true);
         Ctx::Held(c.H3(), 3);
     },
     [](const Ctx& c) {
         Ctx::Set(c.U3(), 4, false);
         if (c.gm.wipeCollide) return;
         c.IconImage(c.gm.wipeImages, 0);
         Ctx::Set(c.U3(), 3, false);
         Ctx::Set(c.U3(), 4, false);
     },
     nullptr},
    {"Drip_Idle", &GameManager::dripUsed, true,
     [](const Ctx& c) { Ctx::Set(c.U3(), 8, true); Ctx::Held(c.H3(), 4); },
     [](const Ctx& c) { Ctx::Set(c.U3(), 8, false); Ctx::Set(Ctx::Child(c.H3(), 4), 1, false); },
     nullptr},
    {"DripBottle_Idle", &GameManager::dripBottelUsed, true,
     [](const Ctx& c) { Ctx::Set(c.U3(), 11, true); Ctx::Held(c.H3(), 5); },
     [](const Ctx& c) { Ctx::Set(c.U3(), 11, false); },
     nullptr},
    {"DripBottleFilled_Idle", &GameManager::bloodBottelUsed, true,
     [](const Ctx& c) { Ctx::Set(Ctx::Child(c.H3(), 5), 2, false); },
     nullptr,
     nullptr},
    {"Syring_Idle", &GameManager::syringUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U4(), 1, true); Ctx::Held(c.H4(), 0); },
     [](const Ctx& c) { Ctx::Set(c.U4(), 1, false); },
     nullptr},
    {"Plate_Idle", &GameManager::plateUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U4(), 3, true); Ctx::Set(c.H4(), 1, false); },
     [](const Ctx& c) { Ctx::Set(c.U4(), 3, false); },
     nullptr},
    {"Lazer_Idle", &GameManager::lazerUsed, false, nullptr, nullptr, nullptr},
    {"GreenLiquid_Idle", &GameManager::greenLiquidUsed, false, nullptr, nullptr, nullptr},
    {"BlueDropper_Idle", &GameManager::blueDropperUsed, false, nullptr, nullptr, nullptr},
    {"Injection_Idle", &GameManager::injectionUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U6(), 1, true); Ctx::Set(Ctx::Child(c.H6(), 2), 0, false); },
     [](const Ctx& c) {
         if (!c.gm.injectionUsed) Ctx::Set(c.U6(), 1, false);
     },
     nullptr},
    {"InjectionSlider", &GameManager::injectionCantBeDrag, false, nullptr, nullptr, nullptr},
    {"Cotton_Idle", &GameManager::cottonUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.U6(), 3, true);
         Ctx::Held(c.H6(), 3);
         c.PlayHeldHint(Ctx::Child(Ctx::Child(c.H6(), 3), 1), "CottonHandPointer2Character2Anim",
                        "CottonHandPointer2Character5Anim");
     },
     [](const Ctx& c) { Ctx::Set(c.U6(), 3, false); },
     nullptr},
    {"Bandage_Idle", &GameManager::bandageUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.U6(), 6, true);
         Ctx::Held(c.H6(), 4);
         c.PlayHeldHint(Ctx::Child(Ctx::Child(c.H6(), 4), 1), "BandageHandPointer2Character2Anim",
                        "BandageHandPointer2Character5Anim");
     },
     [](const Ctx& c) {
         // For patients 1 and 4 the bandage's highlight stays on after a drop off target.
         if (!c.gm.bandageUsed) Ctx::Set(c.U6(), 6, c.v != 0);
     },
     nullptr},
    {"InjectionBloodTest_Idle", &GameManager::injectionBloodTestUsed, false,
     [](const Ctx& c) { Ctx::Set(c.U7(), 1, true); Ctx::Set(c.H7(), 0, false); },
     [](const Ctx& c) { Ctx::Set(c.U7(), 1, false); },
     nullptr},
    {"InjectionWithButton_Idle", &GameManager::injectionWithButtonUsed, false,
     [](const Ctx& c) {
         Ctx::Set(c.H7(), 2, false);
         Ctx::Set(c.H7(), 4, false);
         Ctx::Set(c.H7(), 6, false);
     },
     nullptr,
     nullptr},
};
// clang-format on

const TagRow* RowFor(const std::string& tag) {
    for (const TagRow& row : kTags) {
        if (row.tag == tag) return &row;
    }
    return nullptr;
}

}  // namespace

unsigned ToolDraging::PointerEvents() const {
    return engine::kPointerDown | engine::kPointerBeginDrag | engine::kPointerDrag | engine::kPointerEndDrag |
           engine::kPointerUp;
}

void ToolDraging::Awake() {
    iconRect = node();
    gameManager = engine().FindObjectOfType<GameManager>();
    startPosition = node()->position();
    characterNumber = StoredSettings::PatientNumber(engine());
    if (!gameManager) engine::Fatal("scene asset broken: '" + node()->Path() + "' finds no GameManager");
}

void ToolDraging::OnPointerDown(const engine::PointerEvent&) {
    const TagRow* row = RowFor(node()->tag());
    if (!row || !row->down || gameManager->*row->lock) return;
    if (row->stage3 && characterNumber == 1) return;
    row->down({*this, *gameManager, characterNumber, GameManager::VariantOf(characterNumber)});
}

void ToolDraging::OnBeginDrag(const engine::PointerEvent&) {}

void ToolDraging::OnDrag(const engine::PointerEvent& e) {
    const TagRow* row = RowFor(node()->tag());
    if (!row || gameManager->*row->lock) return;
    // Drag movement comes in screen pixels; the icon moves in canvas units.
    const float s = gameManager->canvas ? gameManager->canvas->scaleFactor() : 1.0f;
    if (s <= 0.0f) return;
    iconRect->SetAnchoredPosition(iconRect->anchoredPosition() + e.delta / s);
}

void ToolDraging::OnEndDrag(const engine::PointerEvent&) {
    node()->SetPosition(startPosition);
    const TagRow* row = RowFor(node()->tag());
    if (!row || !row->endDrag) return;
    if (row->stage3 && characterNumber == 1) return;
    row->endDrag({*this, *gameManager, characterNumber, GameManager::VariantOf(characterNumber)});
}

void ToolDraging::OnPointerUp(const engine::PointerEvent&) {
    const TagRow* row = RowFor(node()->tag());
    if (!row || !row->up) return;
    row->up({*this, *gameManager, characterNumber, GameManager::VariantOf(characterNumber)});
}
