// Steps and routines of the stage-6 contact branches of ToolCollider.
#include "audio/SoundManager.h"
#include "game/ToolCollider.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/engine/Text.h"
#include "services/AdsManager.h"
#include "services/OptionalServices.h"
#include "services/Patients.h"

namespace {

using engine::Child;
using engine::RequireComponent;
namespace use6 = treatment::stage6::toolUse;
namespace hints6 = treatment::stage6::handPointers;

// One rub adds a twentieth of the full mark, so a mark that starts empty takes 20 rubs.
constexpr float kCottonRub = 0.05f;
// Over those 20 rubs alphaColor rises by 20 * 0.02 = 0.4, so the glow grows more slowly than the
// mark.
constexpr float kCottonGlowRub = 0.02f;
constexpr const char* kCottonCompletion = "Send_Ad_Request_On_Cotton_Completion";

// Per patient variant (0: most patients, 1: patient 1, 2: patient 4); nullptr plays the default
// clip.
constexpr const char* kHandContactClip[3] = {"InjectionFilledOnHandAnim",
                                             "Character2InjectionFilledOnHand",
                                             "Character4InjectionAttachAnim"};
// The entry is chosen by Variant(), so each of these tables needs one clip for each of the three
// variants, in the same order.
constexpr const char* kUnFillHintClip[3] = {"InjectionUnFill1Anim", "InjectionUnFill2Anim",
                                            "InjectionUnFill3Anim"};
// Variants 0 and 2 share a clip here, unlike in the other tables.
constexpr const char* kCottonDoneClip[3] = {"CottonCH1Anim", "CottonCH2Anim", "CottonCH1Anim"};
constexpr const char* kBandageClip[3] = {"Bandage1Anim", "Bandage2Anim", "Bandage3Anim"};

engine::Node* ToolUseChild(const GameManager& gm, int v, engine::ChildLink child) {
    return Child(gm.scene6CharacterToolsUse[v], child);
}

engine::Node* Hint(const GameManager& gm, const engine::ChildPath& hint) {
    return Child(gm.scene6HandPointers, hint);
}

}  // namespace

void ToolCollider::InjectionBottleContact(engine::Collider2D& /*tool*/) {
    ToolUseChild(*gameManager, Variant(), use6::injectionHighlight)->SetActive(false);
    gameManager->injectionIdleAnimation->Play("InjectionIdleAttachAnim");
    // The usable injection and the plunger hints appear 0.9 s after the idle injection's attach
    // clip starts.
    StartCoroutine(EnablingInjectionImage());
    // Arm 2's bottle contact (patient 4's) plays on the variant-0 injection, as every arm but arm 1
    // does.
    gameManager->injectionUseAnimation[Variant() == 1 ? 1 : 0]->Play("InjectionUseAttachAnim");
}

engine::Routine ToolCollider::EnablingInjectionImage() {
    co_await engine::WaitForSeconds(0.9);
    // This is the node whose drag Injection turns off in Start and turns on again once the plunger
    // has been pushed to the top.
    ToolUseChild(*gameManager, Variant(), use6::injection)->SetActive(true);
    Hint(*gameManager, hints6::plungerHints)->SetActive(true);
}

void ToolCollider::InjectionHandContact(engine::Collider2D& /*tool*/) {
    const int v = Variant();
    Hint(*gameManager, hints6::injectionHints)->SetActive(false);
    // The use animation is taken by the full variant here, so patient 4 plays on entry 2, while
    // the bottle contact uses entry 0 for the same patient.
    gameManager->injectionUseAnimation[v]->Play(kHandContactClip[v]);
    // The node stays visible through the emptying; Injection::EmptiedInjectionBackOnTray hides it
    // again.
    ToolUseChild(*gameManager, v, use6::injectionOnHand)->SetActive(true);
    StartCoroutine(EnablingInjectionCanBeEmptied());
}

engine::Routine ToolCollider::EnablingInjectionCanBeEmptied() {
    co_await engine::WaitForSeconds(1.0);
    // Until this flag is set, Injection::Update holds the full plunger at 100. From here on its
    // due direction is down, and Injection clears the flag when the plunger reaches 0.
    gameManager->canBeEmptied = true;
    engine::Node* pullDown = Hint(*gameManager, hints6::pullDown);
    // The hint is activated before its clip is started, and Injection hides it as soon as the
    // plunger is at the bottom.
    pullDown->SetActive(true);
    RequireComponent<engine::ClipPlayer>(*pullDown).Play(kUnFillHintClip[Variant()]);
}

// Every fresh entry of the cotton counts as one rub.
void ToolCollider::CottonContact(engine::Collider2D& /*tool*/) {
    const int v = Variant();
    soundManager->Wipe();
    ToolUseChild(*gameManager, v, use6::cottonHighlight)->SetActive(false);
    engine::Node* mark = ToolUseChild(*gameManager, v, use6::cottonMark);
    mark->SetActive(true);
    Hint(*gameManager, hints6::cottonHints)->SetActive(false);
    auto& fill =
        RequireComponent<engine::Image>(*Child(mark, treatment::stage6::cottonMark::cottonFill));
    // The progress is kept in the image itself: each rub reads the current fill and adds to it,
    // for example 0.50 to 0.55.
    fill.SetFillAmount(fill.fillAmount() + kCottonRub);
    // The glow's strength is kept in this member between rubs and is not read back from the image.
    // The colour stays white and only the alpha changes.
    alphaColor += kCottonGlowRub;
    RequireComponent<engine::Image>(*ToolUseChild(*gameManager, v, use6::veinsGlow))
        .SetColor({1, 1, 1, alphaColor});
    // The fill is clamped, so the 20th rub lands on exactly 1.
    if (fill.fillAmount() == 1.0f) StartCoroutine(DisablingCotton());
}

engine::Routine ToolCollider::DisablingCotton() {
    // During this short wait another rub still finds the fill at 1 and starts this routine again,
    // so its steps have to bear being repeated.
    co_await engine::WaitForSeconds(0.1);
    gameManager->cottonIdleAnimation->Play(kCottonDoneClip[Variant()]);
    ToolUseChild(*gameManager, Variant(), use6::cottonMark)->SetActive(false);
    StartCoroutine(BandageHandPointer());
    // The two flags change together to hand over from cotton to bandage, a second before the
    // bandage hint appears.
    gameManager->cottonUsed = true;
    gameManager->bandageUsed = false;
}

engine::Routine ToolCollider::BandageHandPointer() {
    co_await engine::WaitForSeconds(1.0);
    // A rub just after the last one repeats the cotton-done step; the ad is asked for once.
    if (!oneallow) {
        // The flag is set before the request, and the hint below stays outside the check, so a
        // repeated run still shows it.
        oneallow = true;
        CallAdsIfPresent(&AdsManager::RequestInterstitial);
        LogPlacement(engine(), kCottonCompletion, true);
    }
    Hint(*gameManager, hints6::bandageHints)->SetActive(true);
}

void ToolCollider::BandageContact(engine::Collider2D& /*tool*/) {
    const int v = Variant();
    // From the contact on, the completion sound comes at 1.0 s, the end of the stage at 2.0 s and
    // the end of the sparkle at 0.75 + 2.0 = 2.75 s.
    StartCoroutine(BandAgeSound());
    ToolUseChild(*gameManager, v, use6::bandageHighlight)->SetActive(false);
    gameManager->bandageIdleAnimation->Play(kBandageClip[v]);
    Hint(*gameManager, hints6::bandageHints)->SetActive(false);
    // The sound is started through its method's name as text, so a rename has to be made here too.
    Invoke("ToolCompleteSound", 1.0);
    StartCoroutine(Scene6End());
}

engine::Routine ToolCollider::Scene6End() {
    co_await engine::WaitForSeconds(2.0);
    // The sparkle is still on at this point and goes off 0.75 s later, so the routine timing it
    // must be able to run past this call.
    gameManager->PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gameManager->popUpPatientDetail->SetText(gameManager->engine().words().Tr(
        "stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
        "Patient is healthy now."));
}

// Plays no sound: it only times the sparkle's end.
engine::Routine ToolCollider::BandAgeSound() {
    co_await engine::WaitForSeconds(0.75);
    StartCoroutine(BandAgePartcileSystemOff());
}

engine::Routine ToolCollider::BandAgePartcileSystemOff() {
    co_await engine::WaitForSeconds(2.0);
    // The sparkle belongs to the patient's hand, so it is looked up under scene6CharacterHands and
    // not under the tool-use node.
    Child(gameManager->scene6CharacterHands[Variant()], treatment::stage6::hands::bandageSparkle)
        ->SetActive(false);
}
