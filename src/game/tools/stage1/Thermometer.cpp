/*
 * Fills the thermometer and finishes it by two independent timers, then opens the way for the
 * stethoscope. The first Update starts both routines, and routinesStarted keeps later frames from
 * starting them again. FillAnimation marks the thermometer as used, and ThermometerTaskComplete
 * later hides it and enables the next tool.
 */
#include "game/tools/stage1/Thermometer.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
namespace hints1 = treatment::stage1::handPointers;
namespace use1 = treatment::stage1::toolUse;

constexpr double kFillDelaySeconds = 1.0;
// Runs alongside the fill delay, not after it: the column starts rising at 1 s, which leaves it 4
// s before the thermometer is hidden.
constexpr double kCompleteDelaySeconds = 5.0;
}  // namespace

void Thermometer::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    characterNumber = StoredPatient(engine());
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
    // Set as the filling starts, 4 s before the tool is finished; BpMachine cleared it when the
    // pump was done.
    gameManager->thermometerUsed = true;
}

engine::Routine Thermometer::ThermometerTaskComplete() {
    co_await engine::WaitForSeconds(kCompleteDelaySeconds);
    const int p = characterNumber;
    GameManager& gm = *gameManager;
    soundManager->ToolComplete();
    // This node goes off here; the routine ends with this step.
    Child(gm.characterToolUse[p], use1::thermometer)->SetActive(false);
    Child(gm.characterToolUse[p], use1::thermometerHighlight)->SetActive(false);
    gm.thermometerUseAnimation->Play("ThermometerDisableAnim");
    gm.thermometerIdleAnimation->Play(GameManager::PatientClip(p, "ThermometerDeAttachAnim"));
    // The flag and the ToolDraging component below change together to hand over to the
    // stethoscope, and Sthethoscope reverses both when it ends.
    gm.sthetoscopeUsed = false;
    engine::RequireComponent<ToolDraging>(
        *Child(gm.scene1, treatment::stage1::scene::sthethoscopeIdleAnimation))
        .SetEnabled(true);
    gm.thermometerParticleSystemStart = true;
    Child(gm.scene1charactersToolhandPointers[p], hints1::sthethoscopeHints)->SetActive(true);
    gm.ShowExpression(1, 0);
}
