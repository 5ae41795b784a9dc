#include "game/tools/stage1/Thermometer.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace {
constexpr double kFillDelaySeconds = 1.0;
constexpr double kCompleteDelaySeconds = 5.0;
}  // namespace

void Thermometer::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
}

void Thermometer::Update() {
    // Once per treatment: a second drop of the thermometer shows this node again but must not
    // fill or finish it twice.
    if (routinesStarted) return;
    routinesStarted = true;
    StartCoroutine(FillAnimation());
    StartCoroutine(ThermometerTaskComplete());
}

engine::Routine Thermometer::FillAnimation() {
    co_await engine::WaitForSeconds(kFillDelaySeconds);
    fillAnim->Play();
    soundManager->ThermometerTemperatureRising();
    fillComplete = true;
    gameManager->thermometerUsed = true;
}

engine::Routine Thermometer::ThermometerTaskComplete() {
    co_await engine::WaitForSeconds(kCompleteDelaySeconds);
    const int p = characterNumber;
    GameManager& gm = *gameManager;
    soundManager->ToolComplete();
    // This node goes off here; the routine ends with this step.
    gm.characterToolUse[p]->GetChild(2)->SetActive(false);
    gm.characterToolUse[p]->GetChild(3)->SetActive(false);
    gm.thermometerUseAnimation->Play("ThermometerDisableAnim");
    gm.thermometerIdleAnimation->Play("Character" + std::to_string(p + 1) +
                                      "ThermometerDeAttachAnim");
    gm.sthetoscopeUsed = false;
    gm.scene1->GetChild(1)->GetChild(3)->GetComponent<ToolDraging>()->SetEnabled(true);
    gm.thermometerParticleSystemStart = true;
    gm.scene1charactersToolhandPointers[p]->GetChild(2)->SetActive(true);
    gm.ShowExpression(1, 0);
}
