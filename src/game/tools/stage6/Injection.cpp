/*
 * Runs the plunger as a sequence of states that Update checks on each tick: filling, held full,
 * emptying, and held empty. Taps and holds only change the slider's value; the state's own step
 * then accepts a move in the due direction or puts back currentSliderValue. In stage 6, a full
 * plunger starts the return to the tray, and canBeEmptied, set by ToolCollider after the hand
 * contact, opens the way down. In stage 7 the upward push lowers the tube image's fill, and
 * reaching the minimum starts the change to the triple stand.
 */
#include "game/tools/stage6/Injection.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {

using engine::Child;
using engine::RequireComponent;
namespace hints6 = treatment::stage6::handPointers;
namespace hints7 = treatment::stage7::handPointers;

// Both ends are compared with exact equality, so the slider has to stop exactly on 0 and 100 for a
// state to finish.
constexpr float kFull = 100.0f;
constexpr float kEmpty = 0.0f;

// Per patient variant (1: patient 1, 2: patient 4, 0: the others); nullptr plays the default clip.
constexpr const char* kInjectionHintClip[3] = {nullptr, "InjectionHandPointer2Character2Anim",
                                               "InjectionHandPointer2Character5Anim"};
constexpr const char* kLeavingClip[3] = {"InjectionIdleDeAttachAnim", "Character2InjectionDeAttach",
                                         "Character4InjectionDeAttach"};

void PlayOn(engine::Node& node, const char* clip) {
    auto& player = RequireComponent<engine::ClipPlayer>(node);
    if (clip)
        player.Play(clip);
    else
        player.Play();
}

}  // namespace

void Injection::Start() {
    slider = &RequireComponent<engine::Slider>(*node());
    engine::RequireObjects(*this, gameManager, soundManager);
    // The number has to be known before InjectionDrag() below, which picks the patient's tool-use
    // node through Variant().
    characterNumber = StoredPatient(engine());
    // The first move is judged against the slider's starting value, whatever the scene has set.
    currentSliderValue = slider->value();
    // The injection cannot be carried away before it is full.
    if (InStage6()) InjectionDrag().SetEnabled(false);
}

unsigned Injection::PointerEvents() const {
    return engine::kPointerDown | engine::kPointerBeginDrag | engine::kPointerUp;
}

void Injection::OnPointerDown(const engine::PointerEvent&) {
    pressed_ = true;
    held_ = false;
    pressedAt_ = engine().time().gameTime;
}

void Injection::OnBeginDrag(const engine::PointerEvent&) { pressed_ = false; }

void Injection::OnPointerUp(const engine::PointerEvent& e) {
    // A drag clears pressed_ and a hold sets held_, so neither adds a tap step on release. From
    // 50, a tap leads to 75 while filling and to 25 while emptying.
    const bool tap = pressed_ && !held_ && !e.dragging;
    pressed_ = false;
    held_ = false;
    if (tap && slider->interactable()) slider->SetValue(slider->value() + DueWay() * kTapStep);
}

float Injection::DueWay() const {
    // The fill test comes first, so canBeEmptied has no effect until the injection is full. After
    // emptying, canBeEmptied is false again and the result is 0.
    if (!injectionFilled) return 1.0f;
    if (gameManager->canBeEmptied) return -1.0f;
    return 0.0f;
}

void Injection::Update() {
    if (pressed_ && slider->interactable()) {
        const double now = engine().time().gameTime;
        if (!held_ && now - pressedAt_ >= kHoldAfter) held_ = true;
        if (held_) {
            const auto dt = static_cast<float>(engine().time().deltaTime);
            // At 60 per second the whole way takes about 1.67 s; a tick of 0.02 s moves the
            // plunger by 1.2. This runs before the state checks below, so they see the new value
            // in the same tick.
            slider->SetValue(slider->value() + DueWay() * kHoldSpeed * dt);
        }
    }
    if (!injectionFilled) {
        SliderWhenWeWantToFillInjection();
        return;
    }
    if (gameManager->canBeEmptied) {
        SliderWhenWeWantToEmptiedInjection();
        return;
    }
    if (injectionCanNotBeEmpty) {
        // Once emptied, the plunger is set back to 0 on each tick, so a drag cannot refill it.
        if (injectionEmpited) slider->SetValue(kEmpty);
        return;
    }
    slider->SetValue(kFull);
    // A plunger that reached the top within a frame or two can leave the tube drained but not yet
    // seen as drained; the held-full tick goes on checking it so that stage 7 always continues.
    if (InStage7() && !testTubeDrained) TestTubeFillDecrease();
}

void Injection::SliderWhenWeWantToFillInjection() {
    const float value = slider->value();
    if (value != kFull) {
        if (value > currentSliderValue) {
            currentSliderValue = value;
            soundManager->InjectionFill();
        } else {
            // A move back, or no move at all, ends here. After reaching 40, a drag down to 30 is
            // returned to 40.
            slider->SetValue(currentSliderValue);
        }
    } else {
        injectionFilled = true;
        // Stage 7 has no tray step; there the drained tube carries the sequence on.
        if (InStage6()) StartCoroutine(FilledInjectionBackOnTray());
    }
    TestTubeFillDecrease();
}

void Injection::SliderWhenWeWantToEmptiedInjection() {
    const float value = slider->value();
    if (value != kEmpty) {
        if (value < currentSliderValue) {
            currentSliderValue = value;
            soundManager->InjectionFill();
        } else {
            slider->SetValue(currentSliderValue);
        }
        return;
    }
    Child(gameManager->scene6HandPointers, hints6::pullDown)->SetActive(false);
    // Clearing canBeEmptied keeps Update from entering this method again on the next tick, which
    // would start both routines a second time.
    gameManager->canBeEmptied = false;
    injectionCanNotBeEmpty = true;
    injectionEmpited = true;
    // The cotton hint must come first: the other routine hides this node, ending its routines.
    StartCoroutine(HandPointerCotton());
    StartCoroutine(EmptiedInjectionBackOnTray());
}

void Injection::TestTubeFillDecrease() {
    if (!InStage7()) return;
    auto& tube = RequireComponent<engine::Image>(*gameManager->testTubeFill);
    const float fill = tube.fillAmount();
    if (fill <= testTubeMinFillAmount) {
        // The plunger may stay pushed up after the tube is drained, so this flag lets the
        // follow-up routine start only once.
        if (testTubeDrained) return;
        testTubeDrained = true;
        Child(gameManager->scene7HandPointers, hints7::pushThePlunger)->SetActive(false);
        StartCoroutine(InjectionSliderOnTheSideAnimation());
        return;
    }
    // The amount is taken on each call, not once per move, so a plunger resting above 0 goes on
    // draining. With the slider at 25, a fill of 1.0 drops to 0.75 and then 0.5; the third call
    // finds the default minimum of 0.5 and marks the tube drained.
    tube.SetFillAmount(fill - slider->value() / 100.0f);
}

engine::Routine Injection::FilledInjectionBackOnTray() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->injectionUseAnimation[Variant()]->Play("InjectionFilledAttachAnim");
    // This undoes the lock set in Start, and injectionCantBeDrag is cleared in the same step. The
    // hint towards the hand follows a second later.
    InjectionDrag().SetEnabled(true);
    Child(gameManager->scene6HandPointers, hints6::pushUp)->SetActive(false);
    StartCoroutine(HandPointerInjection());
    gameManager->injectionCantBeDrag = false;
}

engine::Routine Injection::HandPointerInjection() {
    co_await engine::WaitForSeconds(1.0);
    engine::Node* hint = Child(gameManager->scene6HandPointers, hints6::toTheHand);
    hint->SetActive(true);
    PlayOn(*hint, kInjectionHintClip[Variant()]);
}

engine::Routine Injection::HandPointerCotton() {
    co_await engine::WaitForSeconds(1.0);
    Child(gameManager->scene6HandPointers, hints6::injectionHints)->SetActive(false);
    Child(gameManager->scene6HandPointers, hints6::cottonHints)->SetActive(true);
}

engine::Routine Injection::EmptiedInjectionBackOnTray() {
    co_await engine::WaitForSeconds(1.0);
    // Hiding this node ends its routines, so no wait may be added after this line.
    node()->SetActive(false);
    gameManager->injectionIdleAnimation->Play(kLeavingClip[Variant()]);
    // ToolCollider::DisablingCotton sets this flag to true again when the rubbing is done.
    gameManager->cottonUsed = false;
    // The needle leaves the arm with the injection.
    engine::Child(gameManager->scene6CharacterToolsUse[Variant()],
                  treatment::stage6::toolUse::injectionOnHand)
        ->SetActive(false);
}

engine::Routine Injection::InjectionSliderOnTheSideAnimation() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->injectionSliderAnim->Play("InjectionSliderOnTheSideAnim");
    gameManager->singleStandAnimation->Play("SingleTestTubeStandAnim");
    RequireComponent<engine::ClipPlayer>(*gameManager->testTubeFill).Play("SingleTestTubeGoneAnim");
    StartCoroutine(TripleStandSetActive());
}

engine::Routine Injection::TripleStandSetActive() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->tripleStandWithTestTube->SetActive(true);
    gameManager->injectionWithButton->SetActive(true);
    Child(gameManager->scene7HandPointers, hints7::toTubeO)->SetActive(true);
    // This comes last because it hides the routine's own node; by then the triple stand, the next
    // injection and its hint are already showing.
    node()->SetActive(false);
}

int Injection::Variant() const { return GameManager::VariantOf(characterNumber); }

bool Injection::InStage6() const {
    // An unset scene counts as not active, and a scene under a hidden parent does too.
    return gameManager->scene6 && gameManager->scene6->activeInHierarchy();
}

bool Injection::InStage7() const {
    return gameManager->scene7 && gameManager->scene7->activeInHierarchy();
}

ToolDraging& Injection::InjectionDrag() const {
    engine::Node* toolUse = gameManager->scene6CharacterToolsUse[Variant()];
    return RequireComponent<ToolDraging>(*Child(toolUse, treatment::stage6::toolUse::injection));
}
