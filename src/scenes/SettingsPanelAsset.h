#pragma once

#include <memory>
#include <vector>

#include "audio/SettingsPanel.h"
#include "platform/engine/Button.h"
#include "platform/engine/Clip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/ParentsCorner.h"
#include "scenes/SceneKit.h"
#include "services/Language.h"

namespace scenes {

// The corner control of a screen whose controller keeps its SettingsControls in `settings` and has
// the operations "Setting" and "Sound": the sound button (and the home button, calling
// "BackToMainMenu") rests behind the settings button at `corner` and slides down out of it; the
// sound button's two pictures (on, off) go in `soundImage`. A screen whose controls are not
// `withHome` (the main menu) gets no home button, and its sound button slides back in with
// "SoundCloseAnim".
// Beside the sound button, shown while it is out, the parents button opens the parent's corner
// (behind its parental gate), and further along the parent's choices (music, effects, motion,
// pace), one button each that moves its choice on at a tap and shows it. They keep to the corner
// of the screen as it is anchored.
template <typename Screen>
void BuildSettingsPanel(engine::Node& canvas, Screen& screen, engine::Vec2 corner) {
    using engine::Vec3;
    SettingsControls& controls = screen.settings;
    auto call = [&screen](const char* operation) { return SceneKit::Call(&screen, operation); };
    engine::Node* sound = SceneKit::AddButton(canvas, "soundButton", corner, {100, 100},
                                              "button-sound-on", call("Sound"));
    const Vec3 rest = SceneKit::Local(*sound);
    engine::Node* parents = SceneKit::AddButton(
        *sound, "parentsButton", {corner.x - 150, corner.y}, {170, 100}, "gate-answer",
        [&screen] { OpenParentsCorner(screen.engine()); }, false);
    parents
        ->AddComponent<engine::Text>(
            screen.engine().words().Tr("settings: the button to the parent's corner", "Parents"),
            34.0f)
        ->SetColor({1, 1, 1, 1});
    std::vector<std::string> alongside = {"parentsButton"};
    float x = corner.x - 150;
    for (SettingsPanel::Choice choice : SettingsPanel::kChoices) {
        x -= 190;
        const std::string name = SettingsPanel::KeyOf(choice) + std::string("Button");
        engine::Node* button =
            SceneKit::AddButton(*sound, name, {x, corner.y}, {180, 100}, "gate-answer", {}, false);
        auto* label = button->AddComponent<engine::Text>(
            SettingsPanel::Label(screen.engine(), choice), 26.0f);
        label->SetColor({1, 1, 1, 1});
        button->GetComponent<engine::Button>()->AddListener([&screen, choice, label] {
            SettingsPanel::Next(screen.engine(), choice);
            label->SetText(SettingsPanel::Label(screen.engine(), choice));
        });
        alongside.push_back(name);
    }
    // The language, by its own name (no flags: a language is not a country): each tap the next
    // one, kept in the store. The button shows it at once, the screens from the next one on
    // (building this one again would undo what the player is in the middle of).
    x -= 190;
    engine::Node* language = SceneKit::AddButton(*sound, "languageButton", {x, corner.y},
                                                 {180, 100}, "gate-answer", {}, false);
    auto* languageLabel = language->AddComponent<engine::Text>(
        services::OwnName(screen.engine().words().language()), 26.0f);
    languageLabel->SetColor({1, 1, 1, 1});
    language->GetComponent<engine::Button>()->AddListener([&screen, languageLabel] {
        engine::Engine& engine = screen.engine();
        languageLabel->SetText(services::OwnName(
            services::ChooseLanguage(engine, services::NextLanguage(engine.words().language()))));
    });
    alongside.push_back("languageButton");
    // The parents button and the choices come out with the sound button and go back in with it.
    auto withParents = [alongside](engine::ClipRef slide, bool out) {
        auto clip = std::make_shared<engine::Clip>(*slide);
        for (const std::string& name : alongside) {
            clip->tracks.push_back(
                {name, engine::ClipProperty::Active,
                 out ? std::vector<engine::ClipKey>{{0, {0, 0, 0}}, {clip->duration, {1, 0, 0}}}
                     : std::vector<engine::ClipKey>{{0, {0, 0, 0}}}});
        }
        return engine::ClipRef(std::move(clip));
    };
    auto& soundSlide = SceneKit::Player(*sound);
    soundSlide.AddClip(
        withParents(ClipLibrary::Slide("SoundDownAnim", rest, rest + Vec3{0, -120, 0}, 0.3f), true),
        true);
    soundSlide.AddClip(
        withParents(ClipLibrary::Slide(controls.withHome ? "SoundUpAnim" : "SoundCloseAnim",
                                       rest + Vec3{0, -120, 0}, rest, 0.3f),
                    false));

    if (controls.withHome) {
        engine::Node* home = SceneKit::AddButton(canvas, "homeButton", corner, {100, 100},
                                                 "button-home", call("BackToMainMenu"));
        auto& homeSlide = SceneKit::Player(*home);
        homeSlide.AddClip(ClipLibrary::Slide("HomeDownAnim", rest, rest + Vec3{0, -240, 0}, 0.3f),
                          true);
        homeSlide.AddClip(ClipLibrary::Slide("HomeUpAnim", rest + Vec3{0, -240, 0}, rest, 0.3f));
        controls.homeButton = home;
        controls.HomeAnimation = &homeSlide;
    }

    engine::Node* setting = SceneKit::AddButton(canvas, "setting", corner, {110, 110},
                                                "button-setting", call("Setting"));
    SceneKit::Player(*setting).AddClip(ClipLibrary::Pulse("SettingPressAnim", 0.3f), true);

    // The three keep to the screen's corner nearest to them.
    const engine::Vec2 side{corner.x < 960 ? -1.0f : 1.0f, corner.y < 540 ? -1.0f : 1.0f};
    for (engine::Node* node : {sound, setting}) engine::ScreenAnchor::Attach(*node, side);
    if (controls.withHome) engine::ScreenAnchor::Attach(*controls.homeButton, side);

    controls.soundButton = sound;
    controls.setting = setting;
    controls.soundAnimation = &soundSlide;
    controls.soundImage = {ArtCatalogue::Get("button-sound-on"),
                           ArtCatalogue::Get("button-sound-off")};
}

}  // namespace scenes
