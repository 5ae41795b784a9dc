/*
 * Builds two simple screens, a menu and an end screen, that both lead to the main game.
 * BuildScreen lays down the input, audio, ads, canvas and title, then AddMainButton adds the one
 * control with its caption. The end screen's tap also moves the stored patient number on before it
 * loads the game, so the next round starts with another patient.
 */
#include "scenes/StandInScenes.h"

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/Text.h"
#include "platform/store/KeyValueStore.h"
#include "scenes/AdsManagerAsset.h"
#include "scenes/SceneKit.h"
#include "scenes/SoundLibrary.h"

namespace scenes {
namespace {

// The patient selection has its own constant of the same value; the two must change together.
constexpr int kPatients = 7;

engine::Node& BuildScreen(engine::Node& root, const char* background, const char* title) {
    root.AddChild("eventSystem")->AddComponent<engine::InputDispatcher>();
    AddSoundManager(root);
    AddMusicManager(root);
    AddAdsManager(root);
    engine::Node* canvas = SceneKit::Add(root, "canvas", {960, 540}, {1920, 1080});
    canvas->AddComponent<engine::Canvas>();
    SceneKit::Add(*canvas, "background", {960, 540}, {1920, 1080}, background);
    SceneKit::Add(*canvas, "title", {960, 760}, {1400, 160})
        ->AddComponent<engine::Text>(title, 96.0f)
        ->SetColor({0.15f, 0.25f, 0.45f, 1});
    return *canvas;
}

// The big round button in the middle of a stand-in screen, with its caption under it.
void AddMainButton(engine::Node& canvas, const char* caption, std::function<void()> onTap) {
    // The button covers y 320 to 560 and the caption 215 to 305, so they don't overlap.
    SceneKit::AddButton(canvas, "nextButton", {960, 440}, {240, 240}, "button-ok",
                        std::move(onTap));
    SceneKit::Add(canvas, "caption", {960, 260}, {900, 90})
        ->AddComponent<engine::Text>(caption, 56.0f)
        ->SetColor({0.15f, 0.25f, 0.45f, 1});
}

}  // namespace

void BuildMainMenuStandIn(engine::Node& root) {
    engine::Engine& engine = root.engine();
    engine::Node& canvas = BuildScreen(root, "background-exam-room", "Pocket Clinic");
    // The callback holds the engine by reference, so the engine must outlive the button.
    AddMainButton(canvas, "Play", [&engine] { engine.LoadScene("6-MainGame"); });
}

void BuildEndSceneStandIn(engine::Node& root) {
    engine::Engine& engine = root.engine();
    engine::Node& canvas = BuildScreen(root, "background-treatment-room", "Well done, doctor!");
    AddMainButton(canvas, "Next patient", [&engine] {
        // The next treatment is for the next patient, as the end screen's next button leaves it.
        if (auto* store = engine.services().Get<store::KeyValueStore>()) {
            int p = store->GetInt("CharacterSelected");
            // Steps through 0 to 6 and wraps: 2 becomes 3, and 6 becomes 0. A stored number
            // outside the range, such as -1 or 9, also restarts at 0.
            store->SetInt("CharacterSelected", (p < 0 || p >= kPatients - 1) ? 0 : p + 1);
            store->Save();
        }
        // The scene loads even when there is no store; the patient number then just stays as it
        // was. With a store, the new number is saved first.
        engine.LoadScene("6-MainGame");
    });
}

}  // namespace scenes
