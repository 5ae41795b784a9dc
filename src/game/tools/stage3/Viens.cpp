/*
 * Counts taps on the vein control and shows the veins once the count is reached. ShowViens picks
 * the stage from whether the stage-3 scene is active, and both branches use the instance's own
 * counter. Stage 3 leads on to the wipe through a delayed routine, while stage 6 releases the
 * injection and hides the control in the same call.
 */
#include "game/tools/stage3/Viens.h"

#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
namespace hints3 = treatment::stage3::handPointers;
namespace hints6 = treatment::stage6::handPointers;

// The tap count at which the veins show; it starts one below.
constexpr std::int32_t kVeinTap = 3;
constexpr double kWipeHintDelaySeconds = 1.0;

// The veins and the glow around them come up together.
void ShowVeins(engine::Node* veins, engine::Node* glow) {
    veins->SetActive(true);
    glow->SetActive(true);
    engine::RequireComponent<engine::ClipPlayer>(*veins).Play("ShowViensAnim");
}
}  // namespace

Viens::Viens() {
    Expose("ShowViens", [this] { ShowViens(); });
}

void Viens::Start() {
    engine::RequireObjects(*this, gameManager);
    characterNumber = StoredPatient(engine());
}

// Whenever the stage-3 scene is not active, the tap is treated as a stage-6 tap.
void Viens::ShowViens() {
    if (gameManager->scene3->activeInHierarchy()) {
        ShowViensStage3();
    } else {
        ShowViensStage6();
    }
}

void Viens::ShowViensStage3() {
    GameManager& gm = *gameManager;
    // The first tap raises tap from 2 to 3; the second finds 3 and shows the veins. The count then
    // stays at 3, so a further tap before the control hides shows them again.
    if (tap == kVeinTap) {
        namespace use3 = treatment::stage3::toolUse;
        engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
        ShowVeins(Child(toolUse, use3::veins), Child(toolUse, use3::veinsClean));
        Child(gm.scene3CharactersToolUseHandPointers, hints3::veinsHint)->SetActive(false);
        StartCoroutine(WipeHandPointer());
    } else {
        ++tap;
    }
    // The wipe can be dragged from the first tap on; its hint waits for the veins.
    gm.wipeUsed = false;
}

void Viens::ShowViensStage6() {
    GameManager& gm = *gameManager;
    // Returning here keeps the injection locked on the first tap, unlike the wipe in stage 3.
    if (tap != kVeinTap) {
        ++tap;
        return;
    }
    namespace use6 = treatment::stage6::toolUse;
    engine::Node* toolUse = gm.scene6CharacterToolsUse[GameManager::VariantOf(characterNumber)];
    ShowVeins(Child(toolUse, use6::veins), Child(toolUse, use6::veinsGlow));
    Child(gm.scene6HandPointers, hints6::veinsHints)->SetActive(false);
    Child(gm.scene6HandPointers, hints6::injectionHints)->SetActive(true);
    gm.injectionUsed = false;
    node()->SetActive(false);
}

engine::Routine Viens::WipeHandPointer() {
    co_await engine::WaitForSeconds(kWipeHintDelaySeconds);
    Child(gameManager->scene3CharactersToolUseHandPointers, hints3::wipeHints)->SetActive(true);
    // The control stays up until this point, a second after the veins appear.
    node()->SetActive(false);
}
