// Steps and routines of the stage-5 contact branches of ToolCollider: the bacteria under the
// microscope, treated with the laser, the blue dropper or the green liquid. The routines run on
// the treated bacterium's own target and read which bacterium it is from its tag.
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

namespace {

constexpr double kNextBacteriumDelay = 5.0;

// The k of a bacterium tagged "Bactaria" + k (1 to 6); 0 for any other tag.
int BacteriumNumber(const engine::Node& node) {
    // "Bactaria3" gives 3, while "Bactaria7" and "Bactaria12" both give 0, the first for its digit
    // and the second for its length.
    const std::string& tag = node.tag();
    const std::string prefix = "Bactaria";
    // The length test comes first, so an empty tag returns here and back() below is not called on
    // it.
    if (tag.size() != prefix.size() + 1 || tag.compare(0, prefix.size(), prefix) != 0) return 0;
    const char digit = tag.back();
    return digit >= '1' && digit <= '6' ? digit - '0' : 0;
}

// The index counts from 0 while the tags count from 1, so the bacterium tagged "Bactaria5" is
// asked for as index 4.
engine::Node* Bacterium(const GameManager& gm, std::size_t index) {
    if (index >= gm.bactarias.size() || !gm.bactarias[index]) {
        // The return below indexes the list without another check, so it relies on Fatal not
        // coming back.
        engine::Fatal("scene asset broken: no bacterium " + std::to_string(index));
    }
    return gm.bactarias[index];
}

// LazerRemoveAnimation turns the drag on again after bacteria 1 and 3, and GreenLiquidFalse does
// so once the green liquid is put away.
void SetLazerDraggable(const GameManager& gm, bool on) {
    engine::RequireComponent<ToolDraging>(*gm.lazerIdleAnimation->node()).SetEnabled(on);
}

engine::Node* LazerBeam(const GameManager& gm) {
    return engine::Child(gm.lazerIdleAnimation->node(),
                         treatment::stage5::lazerIdleAnimation::beam);
}

// The clip name is built from the tag: a node tagged "Bactaria4" plays "LazerBactaria4KillAnim". A
// bacterium treated with the laser therefore needs both the right tag and a clip of that exact
// name.
void PlayLazerKillClip(const GameManager& gm, const engine::Node& bacterium) {
    gm.lazerIdleAnimation->Play("LazerBactaria" + std::to_string(BacteriumNumber(bacterium)) +
                                "KillAnim");
}

}  // namespace

// --- Laser ---------------------------------------------------------------------------------

void ToolCollider::Bactaria1LazerContact(engine::Collider2D& /*tool*/) {
    PlayLazerKillClip(*gameManager, *node());
    // The three routines run side by side, each timed from the contact: beam on at 0.9 s, kill
    // clip at 1.0 s, beam off at 3.12 s, laser hidden at 4.12 s. The swap follows at 5.0 s.
    StartCoroutine(EnablingLazerBeamImage());
    StartCoroutine(PlayBactariaKillAnimation());
    StartCoroutine(LazerRemoveAnimation());
    Invoke("RemoveBactaria1AndShowBactaria2", kNextBacteriumDelay);
}

void ToolCollider::Bactaria3LazerContact(engine::Collider2D& /*tool*/) {
    PlayLazerKillClip(*gameManager, *node());
    StartCoroutine(EnablingLazerBeamImage());
    StartCoroutine(PlayBactariaKillAnimation());
    StartCoroutine(LazerRemoveAnimation());
    // The method is named by a string, so renaming it means changing this text as well. Unlike the
    // swap after bacterium 1, this one also clears lazerUsed.
    Invoke("RemoveBactaria3AndShowBactaria4", kNextBacteriumDelay);
}

// The last bacterium of a chain: the contact's flags have already marked the stage complete.
void ToolCollider::Bactaria4LazerContact(engine::Collider2D& /*tool*/) {
    PlayLazerKillClip(*gameManager, *node());
    StartCoroutine(EnablingLazerBeamImage());
    StartCoroutine(PlayBactariaKillAnimation());
    StartCoroutine(LazerRemoveAnimation());
    // No swap is scheduled here. The pop-up call comes at 2.0 s, while the beam stays on until
    // 3.12 s, so this node has to remain active until 4.12 s for the laser to be put away.
    StartCoroutine(ChangeBacteriaScene());
}

void ToolCollider::Bactaria6LazerContact(engine::Collider2D& /*tool*/) {
    PlayLazerKillClip(*gameManager, *node());
    StartCoroutine(EnablingLazerBeamImage());
    StartCoroutine(PlayBactariaKillAnimation());
    StartCoroutine(LazerRemoveAnimation());
    // The ending is the same as for bacterium 4, and the number 6 leaves the laser's drag as it is
    // in LazerRemoveAnimation.
    StartCoroutine(ChangeBacteriaScene());
}

engine::Routine ToolCollider::EnablingLazerBeamImage() {
    co_await engine::WaitForSeconds(0.9);
    LazerBeam(*gameManager)->SetActive(true);
    soundManager->Lazer();
}

engine::Routine ToolCollider::PlayBactariaKillAnimation() {
    co_await engine::WaitForSeconds(1.0);
    const int k = BacteriumNumber(*node());
    // A node without a bacterium tag simply has no kill clip; a valid number without a player is
    // treated as a broken scene instead.
    if (k == 0) co_return;
    const auto& kills = gameManager->BactariaKillAnimation;
    // k counts from 1, so bacterium 6 needs at least six entries and uses kills[5].
    if (static_cast<std::size_t>(k) > kills.size() || !kills[k - 1]) {
        engine::Fatal("scene asset broken: no kill clip player for bacterium " + std::to_string(k));
    }
    kills[k - 1]->Play();
}

engine::Routine ToolCollider::LazerRemoveAnimation() {
    // Counted from the contact, this leaves the beam on for 3.12 - 0.9 = 2.22 s.
    co_await engine::WaitForSeconds(3.12);
    const GameManager& gm = *gameManager;
    const int k = BacteriumNumber(*node());
    LazerBeam(gm)->SetActive(false);
    gm.lazerIdleAnimation->Play("LazerRemove" + std::to_string(k) + "Anim");
    // After the first and the middle bacterium the laser is needed again.
    if (k == 1 || k == 3) SetLazerDraggable(gm, true);
    // The removal clip gets this second before the laser's child node is hidden under it.
    co_await engine::WaitForSeconds(1.0);
    engine::Child(gameManager->scene5ToolIdle, treatment::stage5::toolIdle::lazerIdleAnimation)
        ->SetActive(false);
}

void ToolCollider::RemoveBactaria1AndShowBactaria2() {
    // Index 0 goes out and index 2 comes in, the same entry that RemoveBactaria3AndShowBactaria4
    // hides later. The laser treats that one too, which fits the drag being turned on again for k
    // = 1.
    Bacterium(*gameManager, 0)->SetActive(false);
    Bacterium(*gameManager, 2)->SetActive(true);
}

void ToolCollider::RemoveBactaria3AndShowBactaria4() {
    Bacterium(*gameManager, 2)->SetActive(false);
    Bacterium(*gameManager, 3)->SetActive(true);
    gameManager->lazerUsed = false;
}

// --- Blue dropper: the kill itself waits for the squeeze (BlueDropper) ----------------------

void ToolCollider::Bactaria2BlueDropperContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    engine::Node* button =
        engine::Child(gm.blueDropperIdleAnimation->node(),
                      treatment::stage5::blueDropperIdleAnimation::dropperButton);
    // The button is made clickable as the clip starts, and this contact schedules no swap or
    // removal of its own.
    engine::RequireComponent<engine::Button>(*button).SetClickable(true);
    gm.blueDropperIdleAnimation->Play("BlueDropperKillAnim");
}

// --- Green liquid ----------------------------------------------------------------------------

void ToolCollider::Bactaria5GreenLiquidContact(engine::Collider2D& /*tool*/) {
    gameManager->greenLiquidIdleAnimation->Play("GreenLiquidKillAnim");
    // From the contact on, the splash comes at 1.0 s, the leaving clip at 2.0 s, the hiding of the
    // liquid at 3.0 s and the swap to bacterium 6 at 5.0 s.
    StartCoroutine(EnablingGreenSplash());
    StartCoroutine(RemoveGreenLiquid());
    Invoke("RemoveBactaria5AndShowBactaria6", kNextBacteriumDelay);
}

engine::Routine ToolCollider::EnablingGreenSplash() {
    co_await engine::WaitForSeconds(1.0);
    engine::Node* splash = engine::Child(gameManager->greenLiquidIdleAnimation->node(),
                                         treatment::stage5::greenLiquidIdleAnimation::greenSplash);
    splash->SetActive(true);
    engine::RequireComponent<engine::ClipPlayer>(*splash).Play();
    // Index 4 is bacterium 5. Its clip is played by the player on its own node, not through the
    // BactariaKillAnimation list that the laser uses.
    engine::RequireComponent<engine::ClipPlayer>(*Bacterium(*gameManager, 4)).Play();
    soundManager->LiquidDropOnBactaria();
}

engine::Routine ToolCollider::RemoveGreenLiquid() {
    co_await engine::WaitForSeconds(2.0);
    gameManager->greenLiquidIdleAnimation->Play("GreenLiquidGoneAnim");
    StartCoroutine(GreenLiquidFalse());
}

engine::Routine ToolCollider::GreenLiquidFalse() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->greenLiquidIdleAnimation->node()->SetActive(false);
    // Bacterium 6 needs the laser, which can be dragged from here on, about 2 s before that
    // bacterium appears.
    SetLazerDraggable(*gameManager, true);
}

void ToolCollider::RemoveBactaria5AndShowBactaria6() {
    Bacterium(*gameManager, 4)->SetActive(false);
    Bacterium(*gameManager, 5)->SetActive(true);
}

// --- End of the stage --------------------------------------------------------------------------

engine::Routine ToolCollider::ChangeBacteriaScene() {
    co_await engine::WaitForSeconds(2.0);
    // The text is set right after the pop-up call with no wait between them, so both happen in the
    // same step.
    gameManager->PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gameManager->popUpPatientDetail->SetText(gameManager->engine().words().Tr(
        "stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
        "We have found some deadly bacteria in patient blood give patient injection."));
}
