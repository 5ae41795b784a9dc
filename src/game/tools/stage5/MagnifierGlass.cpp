#include "game/tools/stage5/MagnifierGlass.h"

#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

struct Offer {
    const char* bacterium;
    int tool;  // child of scene5ToolIdle
    engine::ClipPlayer* GameManager::*clips;
    const char* showClip;
};

// Which tool each bacterium asks for.
const Offer kOffers[] = {
    {"Bactaria1", 0, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
    {"Bactaria2", 2, &GameManager::blueDropperIdleAnimation, "BlueDropperShowAnim"},
    {"Bactaria3", 0, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
    {"Bactaria4", 0, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
    {"Bactaria5", 1, &GameManager::greenLiquidIdleAnimation, "GreenLiquidShowAnim"},
    {"Bactaria6", 0, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
};

}  // namespace

void MagnifierGlass::Start() { FindGameManager(); }

void MagnifierGlass::FindGameManager() {
    gameManager = engine().FindObjectOfType<GameManager>();
    if (!gameManager) engine::Fatal("scene asset broken: the microscope glass finds no GameManager");
}

void MagnifierGlass::OnTriggerEnter2D(engine::Collider2D& other) {
    // A bacterium can touch the glass in the physics step of the frame the stage was shown in,
    // before the glass's start step has run.
    if (!gameManager) FindGameManager();
    for (const Offer& offer : kOffers) {
        if (other.tag() != offer.bacterium) continue;
        node()->SetPosition(other.node()->position());
        gameManager->scene5ToolIdle->GetChild(offer.tool)->SetActive(true);
        (gameManager->*offer.clips)->Play(offer.showClip);
        return;
    }
}
