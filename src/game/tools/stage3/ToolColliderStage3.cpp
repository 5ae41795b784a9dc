// Steps and routines of the stage-3 contact branches of ToolCollider. The branch table keeps
// them from running for patient 1, who never plays stage 3.
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"

namespace {
using engine::Child;
using engine::RequireComponent;
namespace group = treatment::handPointerGroup;
namespace use3 = treatment::stage3::toolUse;
namespace hints3 = treatment::stage3::handPointers;

constexpr double kAttachSeconds = 1.0;
constexpr double kHintDelaySeconds = 1.0;
// This delay and the next one both count from the filled bottle's contact, so the drip removal
// control appears 0.25 s after the bag starts to leave (2.5 - 2.25).
constexpr double kBagLeavesSeconds = 2.25;
constexpr double kDripRemovalSeconds = 2.5;
constexpr float kWipeFillPerRub = 0.05f;
constexpr float kWipeAlphaPerRub = 0.02f;
}  // namespace

// The tourniquet on the arm is hidden at contact and shown again by EnablingHandTightImage 1 s
// later, which leaves that second to the attach clips started here.
void ToolCollider::HandTightContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    Child(toolUse, use3::handTight)->SetActive(false);
    StartCoroutine(EnablingHandTightImage());
    gm.handTightIdleAnimation->Play("Character1HandTightAttachAnim");
    gm.handTightUseAnimation->Play("HandTightUseAnim");
    Child(gm.scene3CharactersToolUseHandPointers, {hints3::handTightHints, group::toTarget})
        ->SetActive(false);
    // Waits as long as EnablingHandTightImage, so the hint to tap comes up together with the
    // tourniquet it points to.
    StartCoroutine(HandTightCollideHandPointer());
}

// Every fresh entry of the wipe counts once, so the player rubs it back and forth: in single
// precision the 20th entry brings the fill to exactly 1 (clamped), with the overlay at alpha 0.4.
void ToolCollider::WipeContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    // Runs on each entry of the wipe; from the second entry on, the highlight and the hint are
    // already off and nothing changes.
    Child(toolUse, use3::wipeHighlight)->SetActive(false);
    Child(gm.scene3CharactersToolUseHandPointers, {hints3::wipeHints, group::toTarget})
        ->SetActive(false);
    soundManager->Wipe();
    auto& cleaned = RequireComponent<engine::Image>(
        *Child(toolUse, {use3::wipeEffect, treatment::stage3::wipeEffect::cleanedArea}));
    // The image itself holds the progress between entries, while the overlay's alpha is kept in
    // alphaColor. After four entries the fill is about 0.2 and the alpha about 0.08.
    cleaned.SetFillAmount(cleaned.fillAmount() + kWipeFillPerRub);
    alphaColor += kWipeAlphaPerRub;
    RequireComponent<engine::Image>(*Child(toolUse, use3::veinsClean))
        .SetColor({1.0f, 1.0f, 1.0f, alphaColor});
    // The exact comparison relies on the fill being clamped: with a larger step such as 0.3 the
    // fourth entry would reach 1.2 and still read back as 1. Without the clamp an overshoot would
    // never match.
    if (cleaned.fillAmount() != 1.0f) return;
    // The arm is clean: the wipe's wet patch goes, even while the wipe is still held on it.
    Child(toolUse, use3::wipeEffect)->SetActive(false);
    soundManager->ToolComplete();
    gm.wipeIdleAnimation->Play("WipeUsed1Anim");
    // The pair of flags passes the turn from the wipe to the drip, and DripHandPointer adds the
    // matching hint 1 s later.
    gm.wipeUsed = true;
    gm.dripUsed = false;
    StartCoroutine(DripHandPointer());
}

void ToolCollider::DripContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.dripIdleAnimation->Play("Character1DripAttachAnim");
    Child(gm.scene3CharactersToolsUse[0], use3::dripHighlight)->SetActive(false);
    StartCoroutine(EnablingDripImage());
    gm.dripUseAnimation->Play("DripUseAnim");
    // Only the part of the hint that points to the target is hidden. DripRemoveHandPointer shows
    // the same part again when the drip has to come out.
    Child(gm.scene3CharactersToolUseHandPointers, {hints3::dripHints, group::toTarget})
        ->SetActive(false);
    // Both routines of this contact wait 1 s, so the hint for the bottle appears when the drip is
    // shown in the arm.
    StartCoroutine(DripBottleHandPointer());
}

// Starts no hint routine of its own: the next hint belongs to the filled bottle, and
// DripBottle::BloodFillComplete shows it once the blood has run.
void ToolCollider::DripBottleContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.dripBottleIdleAnimation->Play("Character1DripBottleAttachAnim");
    Child(gm.scene3CharactersToolsUse[0], use3::dripBottleHighlight)->SetActive(false);
    StartCoroutine(EnablingDripBottleImage());
    gm.dripBottleUseAnimation->Play("DripBottleUseAnim");
    Child(gm.scene3CharactersToolUseHandPointers, {hints3::dripBottleHints, group::toTarget})
        ->SetActive(false);
}

void ToolCollider::DripBottleFilledContact(engine::Collider2D& /*tool*/) {
    // Plays the default clip first; TakingAwayDripBottelFilledInPlasticBag starts a named clip on
    // the same player 2.25 s later, so the default clip has that long to be seen.
    RequireComponent<engine::ClipPlayer>(*gameManager->bloodBottleFilled).Play();
    StartCoroutine(TakingAwayDripBottelFilledInPlasticBag());
    StartCoroutine(DripRemoveHandPointer());
}

engine::Routine ToolCollider::EnablingHandTightImage() {
    co_await engine::WaitForSeconds(kAttachSeconds);
    engine::Node* toolUse = gameManager->scene3CharactersToolsUse[0];
    Child(toolUse, use3::handTight)->SetActive(true);
    Child(toolUse, use3::handTightFastened)->SetActive(true);
    soundManager->HandTightAttach();
}

engine::Routine ToolCollider::HandTightCollideHandPointer() {
    co_await engine::WaitForSeconds(kHintDelaySeconds);
    Child(gameManager->scene3CharactersToolUseHandPointers, hints3::tapTheTourniquet)
        ->SetActive(true);
}

engine::Routine ToolCollider::DripHandPointer() {
    co_await engine::WaitForSeconds(kHintDelaySeconds);
    // Turns on the whole hint group, whose target part DripContact later hides by itself.
    Child(gameManager->scene3CharactersToolUseHandPointers, hints3::dripHints)->SetActive(true);
}

engine::Routine ToolCollider::EnablingDripImage() {
    co_await engine::WaitForSeconds(kAttachSeconds);
    Child(gameManager->scene3CharactersToolsUse[0], use3::drip)->SetActive(true);
}

engine::Routine ToolCollider::DripBottleHandPointer() {
    co_await engine::WaitForSeconds(kHintDelaySeconds);
    Child(gameManager->scene3CharactersToolUseHandPointers, hints3::dripBottleHints)
        ->SetActive(true);
}

engine::Routine ToolCollider::EnablingDripBottleImage() {
    co_await engine::WaitForSeconds(kAttachSeconds);
    Child(gameManager->scene3CharactersToolsUse[0], use3::dripBottle)->SetActive(true);
    // The sound waits for the bottle to appear instead of playing at contact.
    soundManager->DripBottleAttach();
}

engine::Routine ToolCollider::TakingAwayDripBottelFilledInPlasticBag() {
    co_await engine::WaitForSeconds(kBagLeavesSeconds);
    GameManager& gm = *gameManager;
    soundManager->BloodTubeInABag();
    // Bottle and bag start their leaving clips in the same step so that they go together.
    RequireComponent<engine::ClipPlayer>(*gm.bloodBottleFilled)
        .Play("TakingAwayDripBottleInPlasticBagAnim");
    RequireComponent<engine::ClipPlayer>(*gm.plasticBag).Play("PlasticBagGoneAnim");
}

engine::Routine ToolCollider::DripRemoveHandPointer() {
    co_await engine::WaitForSeconds(kDripRemovalSeconds);
    GameManager& gm = *gameManager;
    Child(gm.scene3CharactersToolsUse[0], use3::removeDrip)->SetActive(true);
    // Showing this child is enough because DripContact left its parent group on; if the whole
    // group were hidden there, this hint would stay invisible.
    Child(gm.scene3CharactersToolUseHandPointers, {hints3::dripHints, group::toTarget})
        ->SetActive(true);
}
