#include "game/tools/stage3/Viens.h"

#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"

namespace {
// The tap count at which the veins show; it starts one below.
constexpr std::int32_t kVeinTap = 3;
constexpr double kWipeHintDelaySeconds = 1.0;
}  // namespace

Viens::Viens() {
    Expose("ShowViens", [this] { ShowViens(); });
}

void Viens::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
}

void Viens::ShowViens() {
    if (gameManager->scene3->activeInHierarchy()) {
        ShowViensStage3();
    } else {
        ShowViensStage6();
    }
}

void Viens::ShowViensStage3() {
    GameManager& gm = *gameManager;
    if (tap == kVeinTap) {
        engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
        toolUse->GetChild(5)->SetActive(true);
        toolUse->GetChild(6)->SetActive(true);
        toolUse->GetChild(5)->GetComponent<engine::ClipPlayer>()->Play("ShowViensAnim");
        gm.scene3CharactersToolUseHandPointers->GetChild(2)->SetActive(false);
        StartCoroutine(WipeHandPointer());
    } else {
        ++tap;
    }
    // The wipe can be dragged from the first tap on; its hint waits for the veins.
    gm.wipeUsed = false;
}

void Viens::ShowViensStage6() {
    GameManager& gm = *gameManager;
    if (tap != kVeinTap) {
        ++tap;
        return;
    }
    engine::Node* toolUse = gm.scene6CharacterToolsUse[GameManager::VariantOf(characterNumber)];
    toolUse->GetChild(4)->SetActive(true);
    toolUse->GetChild(5)->SetActive(true);
    toolUse->GetChild(4)->GetComponent<engine::ClipPlayer>()->Play("ShowViensAnim");
    gm.scene6HandPointers->GetChild(1)->SetActive(false);
    gm.scene6HandPointers->GetChild(2)->SetActive(true);
    gm.injectionUsed = false;
    node()->SetActive(false);
}

engine::Routine Viens::WipeHandPointer() {
    co_await engine::WaitForSeconds(kWipeHintDelaySeconds);
    gameManager->scene3CharactersToolUseHandPointers->GetChild(3)->SetActive(true);
    node()->SetActive(false);
}
