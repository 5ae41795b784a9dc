/*
 * Runs the squeeze of the blue dropper as a chain of timed steps. DroperPressed, exposed by name
 * in the constructor, starts two routines: SplashImage lands the drop after 0.5 s, while
 * BlueDropperRemove plays the leaving clip after 1.5 s and then hands over to BlueDropperFalse,
 * which swaps the bacteria. The steps reach the bacteria and the tools through gameManager, so
 * Start has to find it before the first press.
 */
#include "game/tools/stage5/BlueDropper.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

BlueDropper::BlueDropper() {
    Expose("DroperPressed", [this] { DroperPressed(); });
}

void BlueDropper::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    if (!dropLet || !splash || !dropperImage[0] || !dropperImage[1]) {
        engine::Fatal("scene asset broken: the dropper at '" + node()->Path() +
                      "' lacks its drop, splash or images");
    }
    // The dropper's bacterium and the one that follows it.
    const auto& bactarias = gameManager->bactarias;
    // The later steps use indexes 1 and 2, so three entries are the minimum; index 0 is not needed
    // here.
    if (bactarias.size() < 3 || !bactarias[1] || !bactarias[2]) {
        engine::Fatal("scene asset broken: the dropper finds no bacteria 2 and 3");
    }
}

void BlueDropper::DroperPressed() {
    if (pressed) return;
    SetImage(1);
    dropLet->SetActive(true);
    engine::RequireComponent<engine::ClipPlayer>(*dropLet).Play();
    engine::RequireComponent<engine::ClipPlayer>(*gameManager->bactarias[1]).Play();
    StartCoroutine(SplashImage());
    StartCoroutine(BlueDropperRemove());
    pressed = true;
}

engine::Routine BlueDropper::SplashImage() {
    co_await engine::WaitForSeconds(0.5);
    soundManager->LiquidDropOnBactaria();
    SetImage(0);
    splash->SetActive(true);
    engine::RequireComponent<engine::ClipPlayer>(*splash).Play();
}

engine::Routine BlueDropper::BlueDropperRemove() {
    co_await engine::WaitForSeconds(1.5);
    gameManager->blueDropperIdleAnimation->Play("BlueDropperGoneAnim");
    StartCoroutine(BlueDropperFalse());
}

engine::Routine BlueDropper::BlueDropperFalse() {
    co_await engine::WaitForSeconds(1.0);
    // Hiding the dropper hides this button too: the rest of this step still runs, but no later one.
    gameManager->blueDropperIdleAnimation->node()->SetActive(false);
    gameManager->bactarias[1]->SetActive(false);
    gameManager->bactarias[2]->SetActive(true);
    // The bacterium just shown is treated with the laser, so the laser has to be draggable again
    // by now.
    engine::RequireComponent<ToolDraging>(*gameManager->lazerIdleAnimation->node())
        .SetEnabled(true);
}

void BlueDropper::SetImage(int index) {
    engine::RequireComponent<engine::Image>(*node()).SetSprite(
        dropperImage[static_cast<std::size_t>(index)]);
}
