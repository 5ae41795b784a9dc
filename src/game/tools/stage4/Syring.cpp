/*
 * Turns each push of the syringe handle into a clip, a sound and a larger drop, and counts the
 * pushes in handlePushed. The third push also starts two routines that finish the step: one points
 * to the plate, the other puts the syringe back and frees the plate.
 */
#include "game/tools/stage4/Syring.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

namespace {
constexpr int kLastCountedPush = 3;
constexpr float kBloodGrowthPerPush = 0.25f;
}  // namespace

Syring::Syring() {
    Expose("PushingSyringHandle", [this] { PushingSyringHandle(); });
}

void Syring::Start() {
    if (!syringHandleAnimation || !blood || !bloodInSyring) {
        engine::Fatal("scene asset broken: the syringe at '" + node()->Path() +
                      "' lacks its handle, drop or blood");
    }
    blood->SetActive(true);
    engine::RequireObjects(*this, gameManager, soundManager);
}

void Syring::PushingSyringHandle() {
    // Pushes after the third replay the last push clip and never complete the syringe again.
    if (handlePushed > kLastCountedPush + 1) handlePushed = kLastCountedPush + 1;
    soundManager->BloodDropOnMicroscopePlate();
    syringHandleAnimation->Play("SyringHandlePush" + std::to_string(handlePushed) + "Anim");
    StartCoroutine(ScalingBloodImageOntoPlate());
    const std::int32_t push = handlePushed++;
    // Tests for equality, so that later pushes, which give 4, do not start the ending again.
    if (push != kLastCountedPush) return;
    engine::RequireComponent<engine::Image>(*bloodInSyring).SetFillAmount(0.0f);
    engine::Child(gameManager->Scene4HandPointers, treatment::stage4::handPointers::pushTheHandle)
        ->SetActive(false);
    StartCoroutine(SyringTaskComplete());
    // Its 1 s wait must stay shorter than the 1.25 s of SyringTaskComplete, which hides this node
    // and ends its routines.
    StartCoroutine(PlateHandPointer());
}

engine::Routine Syring::ScalingBloodImageOntoPlate() {
    co_await engine::WaitForSeconds(0.25);
    // The scale is read after the wait, so quick pushes add up: three of them grow x and y by
    // 0.75.
    engine::Vec3 s = blood->localScale();
    blood->SetLocalScale({s.x + kBloodGrowthPerPush, s.y + kBloodGrowthPerPush, s.z});
}

engine::Routine Syring::SyringTaskComplete() {
    co_await engine::WaitForSeconds(1.25);
    bloodInSyring->SetActive(false);
    // The tray syringe was hidden at contact, so it has to be shown before its clip plays.
    gameManager->syringIdleAnimation->node()->SetActive(true);
    gameManager->syringIdleAnimation->Play("SyringIdleDeAttachAnim");
    gameManager->plateUsed = false;
    // The syringe is back on the tray: the one over the plate, with its handle, goes (and this
    // routine with it).
    node()->SetActive(false);
}

engine::Routine Syring::PlateHandPointer() {
    co_await engine::WaitForSeconds(1.0);
    engine::Child(gameManager->Scene4HandPointers, treatment::stage4::handPointers::plateHint)
        ->SetActive(true);
}
