/*
 * Runs the blood draw in two timed routines and hands the result to Update through the bloodFill
 * flag. Start launches the first routine, which shows the flowing blood and launches the second;
 * that one only raises the flag and shows the next hint. Update does the actual swap, about 7.6 s
 * after Start (1.0 + 6.6).
 */
#include "game/tools/stage3/DripBottle.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
namespace use3 = treatment::stage3::toolUse;
namespace drip = treatment::stage3::drip;

constexpr int kPatientWithoutStage3 = 1;
constexpr double kExtractionDelaySeconds = 1.0;
constexpr double kFillSeconds = 6.6;
}  // namespace

void DripBottle::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    characterNumber = StoredPatient(engine());
    StartCoroutine(SettingUpBloodExtraction());
}

void DripBottle::Update() {
    if (!bloodFill) return;
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    engine::Node* inVein = Child(toolUse, use3::drip);
    Child(inVein, drip::bloodFlow1)->SetActive(false);
    Child(inVein, drip::bloodFlow2)->SetActive(false);
    // The bottle leaves the stand: the tube that led to it goes with it.
    Child(inVein, drip::dripPipe)->SetActive(false);
    Child(toolUse, use3::bloodExtraction)->SetActive(false);
    node()->SetActive(false);
    gm.bloodBottleFilled->SetActive(true);
    // Lowered again so that the swap runs once, even if this node is shown again later.
    bloodFill = false;
    gm.bloodBottelUsed = false;
    gm.plasticBag->SetActive(true);
    engine::RequireComponent<engine::ClipPlayer>(*gm.plasticBag).Play("PlasticBagShowAnim");
}

engine::Routine DripBottle::SettingUpBloodExtraction() {
    co_await engine::WaitForSeconds(kExtractionDelaySeconds);
    // Leaving here means BloodFillComplete never starts, so bloodFill stays false and Update does
    // nothing for this patient.
    if (characterNumber == kPatientWithoutStage3) co_return;
    GameManager& gm = *gameManager;
    // Entry 0 serves every patient who gets this far; characterNumber is not used as an index.
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    engine::Node* inVein = Child(toolUse, use3::drip);
    soundManager->BloodExtraction();
    engine::RequireComponent<engine::Image>(*Child(inVein, drip::dripPipe))
        .SetSprite(gm.dripPipeImages[1]);
    Child(inVein, drip::bloodFlow1)->SetActive(true);
    Child(inVein, drip::bloodFlow2)->SetActive(true);
    Child(toolUse, use3::bloodExtraction)->SetActive(true);
    StartCoroutine(BloodFillComplete());
}

engine::Routine DripBottle::BloodFillComplete() {
    co_await engine::WaitForSeconds(kFillSeconds);
    bloodFill = true;
    // The hint is shown in the same step as the flag, because the next Update hides this node.
    Child(gameManager->scene3CharactersToolUseHandPointers,
          treatment::stage3::handPointers::filledToBag)
        ->SetActive(true);
}
