#include "game/tools/stage3/HandSqueeze.h"

#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace {
constexpr int kPatientWithoutSqueezeInStage6 = 1;
constexpr double kFrameSeconds = 0.5;
}  // namespace

HandSqueeze::HandSqueeze() {
    Expose("HandForward", [this] { HandForward(); });
}

void HandSqueeze::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
}

void HandSqueeze::HandForward() {
    // Transparent but still hit: a second tap runs a second fist over the same frames.
    node()->GetComponent<engine::Image>()->SetAlpha(0.0f);
    StartCoroutine(Hand2Image());
}

engine::Routine HandSqueeze::Hand2Image() {
    co_await engine::WaitForSeconds(kFrameSeconds);
    SetHandImage(1);
    StartCoroutine(Hand3Image());
    gameManager->scene3CharactersToolUseHandPointers->GetChild(1)->SetActive(false);
}

engine::Routine HandSqueeze::Hand3Image() {
    co_await engine::WaitForSeconds(kFrameSeconds);
    SetHandImage(2);
    StartCoroutine(Hand4Image());
}

engine::Routine HandSqueeze::Hand4Image() {
    co_await engine::WaitForSeconds(kFrameSeconds);
    GameManager& gm = *gameManager;
    SetHandImage(3);
    hand->GetChild(7)->SetActive(true);
    gm.scene3CharactersToolUseHandPointers->GetChild(2)->SetActive(true);
    if (gm.scene6->activeInHierarchy() && characterNumber != kPatientWithoutSqueezeInStage6) {
        gm.scene6CharacterHands[0]->GetChild(7)->SetActive(true);
        gm.scene6HandPointers->GetChild(0)->SetActive(false);
        engine::Node* veinHints = gm.scene6HandPointers->GetChild(1);
        veinHints->SetActive(true);
        veinHints->GetChild(0)->GetComponent<engine::ClipPlayer>()->Play();
    }
    // This node goes off here; the routine ends with this step.
    node()->SetActive(false);
}

void HandSqueeze::SetHandImage(int index) {
    hand->GetComponent<engine::Image>()->SetSprite(handImages[index]);
}
