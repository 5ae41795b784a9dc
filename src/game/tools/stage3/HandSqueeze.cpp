/*
 * Closes the hand through a chain of routines, each of which waits, sets one sprite and starts the
 * next. HandForward begins the chain, so the frames appear 0.5, 1.0 and 1.5 s after the tap. The
 * last routine opens the vein step for stage 3 and, if the stage-6 scene is active, for that stage
 * too.
 */
#include "game/tools/stage3/HandSqueeze.h"

#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
namespace hints3 = treatment::stage3::handPointers;
namespace hints6 = treatment::stage6::handPointers;

constexpr int kPatientWithoutSqueezeInStage6 = 1;
constexpr double kFrameSeconds = 0.5;
}  // namespace

HandSqueeze::HandSqueeze() {
    // The quoted name is a run-time string, so renaming the method does not change it.
    Expose("HandForward", [this] { HandForward(); });
}

void HandSqueeze::Start() {
    engine::RequireObjects(*this, gameManager);
    characterNumber = StoredPatient(engine());
}

void HandSqueeze::HandForward() {
    // Transparent but still hit: a second tap runs a second fist over the same frames.
    engine::RequireComponent<engine::Image>(*node()).SetAlpha(0.0f);
    StartCoroutine(Hand2Image());
}

engine::Routine HandSqueeze::Hand2Image() {
    co_await engine::WaitForSeconds(kFrameSeconds);
    SetHandImage(1);
    StartCoroutine(Hand3Image());
    // The hint stays up until the first frame shows, half a second after the tap.
    Child(gameManager->scene3CharactersToolUseHandPointers, hints3::squeezeHint)->SetActive(false);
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
    Child(hand, treatment::arm::veinControl)->SetActive(true);
    Child(gm.scene3CharactersToolUseHandPointers, hints3::veinsHint)->SetActive(true);
    // The stage-3 nodes above are set in either stage; this block adds the stage-6 ones. Patient 1
    // skips it.
    if (gm.scene6->activeInHierarchy() && characterNumber != kPatientWithoutSqueezeInStage6) {
        Child(gm.scene6CharacterHands[0], treatment::arm::veinControl)->SetActive(true);
        Child(gm.scene6HandPointers, hints6::squeezeHint)->SetActive(false);
        Child(gm.scene6HandPointers, hints6::veinsHints)->SetActive(true);
        engine::RequireComponent<engine::ClipPlayer>(
            *Child(gm.scene6HandPointers, hints6::tapTheVeins))
            .Play();
    }
    // This node goes off here; the routine ends with this step.
    node()->SetActive(false);
}

// The index is not range-checked, so handImages needs at least four entries although entry 0 is
// not used here.
void HandSqueeze::SetHandImage(int index) {
    engine::RequireComponent<engine::Image>(*hand).SetSprite(handImages[index]);
}
