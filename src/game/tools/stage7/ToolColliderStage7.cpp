// Steps and routines of the stage-7 contact branches of ToolCollider.
#include "game/ToolCollider.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

namespace {

using engine::Child;
namespace use7 = treatment::stage7::toolUse;
namespace hints7 = treatment::stage7::handPointers;

void ShowHint(const GameManager& gm, const engine::ChildPath& hint) {
    Child(gm.scene7HandPointers, hint)->SetActive(true);
}

// Plays on the injection node itself, while the drop clips of InjectionWithButton play on its
// button child.
void PlayOnDropInjection(const GameManager& gm, const char* clip) {
    engine::RequireComponent<engine::ClipPlayer>(*gm.injectionWithButton).Play(clip);
}

}  // namespace

void ToolCollider::TestTubeWithBloodContact(engine::Collider2D& /*tool*/) {
    Child(gameManager->scene7ToolUse, use7::bloodTubeHighlight)->SetActive(false);
    gameManager->injectionBloodTestIdleAnimation->Play();
    StartCoroutine(EnablingInjectionSliderForBloodTest());
}

engine::Routine ToolCollider::EnablingInjectionSliderForBloodTest() {
    // The injection node and its plunger hint appear together, 0.9 s after the contact that
    // started the idle animation.
    co_await engine::WaitForSeconds(0.9);
    Child(gameManager->scene7ToolUse, use7::injection)->SetActive(true);
    ShowHint(*gameManager, hints7::pushThePlunger);
}

// The three testing-tube contacts share one pattern: the attach clip of the tube starts at once
// and the hint to press the button follows 1 s later. InjectionWithButton::DropInto hides that
// same hint when the drop falls.
void ToolCollider::TestingTube1Contact(engine::Collider2D& /*tool*/) {
    PlayOnDropInjection(*gameManager, "InjectionWithButtonAttachTestTubeOAnim");
    StartCoroutine(HandPointerForTestTubeO());
}

void ToolCollider::TestingTube2Contact(engine::Collider2D& /*tool*/) {
    PlayOnDropInjection(*gameManager, "InjectionWithButtonAttachTestTubeBAnim");
    StartCoroutine(HandPointerForTestTubeB());
}

void ToolCollider::TestingTube3Contact(engine::Collider2D& /*tool*/) {
    PlayOnDropInjection(*gameManager, "InjectionWithButtonAttachTestTubeAAnim");
    StartCoroutine(HandPointerForTestTubeA());
}

engine::Routine ToolCollider::HandPointerForTestTubeO() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(*gameManager, hints7::pressOverTubeO);
}

// InjectionWithButton has a routine of the same name, but that one shows the toTubeB hint that
// sends the player to the tube. This one shows the press hint once the injection has reached it.
engine::Routine ToolCollider::HandPointerForTestTubeB() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(*gameManager, hints7::pressOverTubeB);
}

engine::Routine ToolCollider::HandPointerForTestTubeA() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(*gameManager, hints7::pressOverTubeA);
}
