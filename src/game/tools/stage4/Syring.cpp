#include "game/tools/stage4/Syring.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"

namespace {
constexpr int kLastCountedPush = 3;
constexpr float kBloodGrowthPerPush = 0.25f;
}  // namespace

Syring::Syring() { Expose("PushingSyringHandle", [this] { PushingSyringHandle(); }); }

void Syring::Start() {
    if (!syringHandleAnimation || !blood || !bloodInSyring || !bloodInSyring->GetComponent<engine::Image>()) {
        engine::Fatal("scene asset broken: the syringe at '" + node()->Path() + "' lacks its handle, drop or blood");
    }
    blood->SetActive(true);
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
    if (!gameManager) engine::Fatal("scene asset broken: the syringe finds no GameManager");
}

void Syring::PushingSyringHandle() {
    // Pushes after the third replay the last push clip and never complete the syringe again.
    if (handlePushed > kLastCountedPush + 1) handlePushed = kLastCountedPush + 1;
    if (soundManager) soundManager->BloodDropOnMicroscopePlate();
    syringHandleAnimation->Play("SyringHandlePush" + std::to_string(handlePushed) + "Anim");
    StartCoroutine(ScalingBloodImageOntoPlate());
    const std::int32_t push = handlePushed++;
    if (push != kLastCountedPush) return;
    bloodInSyring->GetComponent<engine::Image>()->SetFillAmount(0.0f);
    gameManager->Scene4HandPointers->GetChild(0)->GetChild(2)->SetActive(false);
    StartCoroutine(SyringTaskComplete());
    StartCoroutine(PlateHandPointer());
}

engine::Routine Syring::ScalingBloodImageOntoPlate() {
    co_await engine::WaitForSeconds(0.25);
    engine::Vec3 s = blood->localScale();
    blood->SetLocalScale({s.x + kBloodGrowthPerPush, s.y + kBloodGrowthPerPush, s.z});
}

engine::Routine Syring::SyringTaskComplete() {
    co_await engine::WaitForSeconds(1.25);
    bloodInSyring->SetActive(false);
    gameManager->syringIdleAnimation->node()->SetActive(true);
    gameManager->syringIdleAnimation->Play("SyringIdleDeAttachAnim");
    gameManager->plateUsed = false;
}

engine::Routine Syring::PlateHandPointer() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->Scene4HandPointers->GetChild(1)->SetActive(true);
}
