/*
 * Reacts to the microscope glass touching a bacterium by offering the matching tool.
 * OnTriggerEnter2D looks the collider's tag up in kOffers, moves the glass onto the bacterium,
 * activates the tool's node and plays its show clip through gameManager.
 */
#include "game/tools/stage5/MagnifierGlass.h"

#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

namespace {

namespace tools = treatment::stage5::toolIdle;

// The clips field is a pointer to a GameManager member, so the table can name a clip player before
// a GameManager exists; it is resolved at the moment of contact.
struct Offer {
    const char* bacterium;
    engine::ChildLink tool;
    engine::ClipPlayer* GameManager::*clips;
    const char* showClip;
};

// Which tool each bacterium asks for.
const Offer kOffers[] = {
    {"Bactaria1", tools::lazerIdleAnimation, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
    {"Bactaria2", tools::blueDropperIdleAnimation, &GameManager::blueDropperIdleAnimation,
     "BlueDropperShowAnim"},
    {"Bactaria3", tools::lazerIdleAnimation, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
    {"Bactaria4", tools::lazerIdleAnimation, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
    {"Bactaria5", tools::greenLiquidIdleAnimation, &GameManager::greenLiquidIdleAnimation,
     "GreenLiquidShowAnim"},
    {"Bactaria6", tools::lazerIdleAnimation, &GameManager::lazerIdleAnimation, "LazerShowAnim"},
};

}  // namespace

void MagnifierGlass::Start() { FindGameManager(); }

void MagnifierGlass::FindGameManager() { engine::RequireObjects(*this, gameManager); }

void MagnifierGlass::OnTriggerEnter2D(engine::Collider2D& other) {
    // A bacterium can touch the glass in the physics step of the frame the stage was shown in,
    // before the glass's start step has run.
    if (!gameManager) FindGameManager();
    // The first matching tag wins, and a collider with another tag changes nothing. Tag Bactaria5,
    // for example, activates the green liquid and plays GreenLiquidShowAnim.
    for (const Offer& offer : kOffers) {
        if (other.tag() != offer.bacterium) continue;
        node()->SetPosition(other.node()->position());
        engine::Child(gameManager->scene5ToolIdle, offer.tool)->SetActive(true);
        (gameManager->*offer.clips)->Play(offer.showClip);
        return;
    }
}
