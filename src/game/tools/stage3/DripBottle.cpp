#include "game/tools/stage3/DripBottle.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace {
constexpr int kPatientWithoutStage3 = 1;
constexpr double kExtractionDelaySeconds = 1.0;
constexpr double kFillSeconds = 6.6;
}  // namespace

void DripBottle::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
    StartCoroutine(SettingUpBloodExtraction());
}

void DripBottle::Update() {
    if (!bloodFill) return;
    GameManager& gm = *gameManager;
    engine::Node* drip = gm.scene3CharactersToolsUse[0]->GetChild(7);
    drip->GetChild(1)->SetActive(false);
    drip->GetChild(2)->SetActive(false);
    gm.scene3CharactersToolsUse[0]->GetChild(9)->SetActive(false);
    node()->SetActive(false);
    gm.bloodBottleFilled->SetActive(true);
    bloodFill = false;
    gm.bloodBottelUsed = false;
    gm.plasticBag->SetActive(true);
    gm.plasticBag->GetComponent<engine::ClipPlayer>()->Play("PlasticBagShowAnim");
}

engine::Routine DripBottle::SettingUpBloodExtraction() {
    co_await engine::WaitForSeconds(kExtractionDelaySeconds);
    if (characterNumber == kPatientWithoutStage3) co_return;
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    engine::Node* drip = toolUse->GetChild(7);
    soundManager->BloodExtraction();
    drip->GetChild(0)->GetComponent<engine::Image>()->SetSprite(gm.dripPipeImages[1]);
    drip->GetChild(1)->SetActive(true);
    drip->GetChild(2)->SetActive(true);
    toolUse->GetChild(9)->SetActive(true);
    StartCoroutine(BloodFillComplete());
}

engine::Routine DripBottle::BloodFillComplete() {
    co_await engine::WaitForSeconds(kFillSeconds);
    bloodFill = true;
    gameManager->scene3CharactersToolUseHandPointers->GetChild(5)->GetChild(2)->SetActive(true);
}
