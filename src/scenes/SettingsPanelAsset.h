#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Node.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"

namespace scenes {

// The corner control of a screen whose controller has the settings-panel fields and the
// operations "Setting" and "Sound": the sound button (and the home button, calling
// "BackToMainMenu") rests behind the settings button at `corner` and slides down out of it; the
// sound button's two pictures (on, off) go in `soundImage`. A screen without a `homeButton` field
// (the main menu) gets no home button, and its sound button slides back in with "SoundCloseAnim".
template <typename Screen>
void BuildSettingsPanel(engine::Node& canvas, Screen& screen, engine::Vec2 corner) {
    using engine::Vec3;
    auto call = [&screen](const char* operation) { return SceneKit::Call(&screen, operation); };
    engine::Node* sound = SceneKit::AddButton(canvas, "soundButton", corner, {100, 100},
                                              "button-sound-on", call("Sound"));
    const Vec3 rest = SceneKit::Local(*sound);
    auto& soundSlide = SceneKit::Player(*sound);
    soundSlide.AddClip(ClipLibrary::Slide("SoundDownAnim", rest, rest + Vec3{0, -120, 0}, 0.3f),
                       true);
    constexpr bool kHasHome = requires { screen.homeButton; };
    soundSlide.AddClip(ClipLibrary::Slide(kHasHome ? "SoundUpAnim" : "SoundCloseAnim",
                                          rest + Vec3{0, -120, 0}, rest, 0.3f));

    if constexpr (kHasHome) {
        engine::Node* home = SceneKit::AddButton(canvas, "homeButton", corner, {100, 100},
                                                 "button-home", call("BackToMainMenu"));
        auto& homeSlide = SceneKit::Player(*home);
        homeSlide.AddClip(ClipLibrary::Slide("HomeDownAnim", rest, rest + Vec3{0, -240, 0}, 0.3f),
                          true);
        homeSlide.AddClip(ClipLibrary::Slide("HomeUpAnim", rest + Vec3{0, -240, 0}, rest, 0.3f));
        screen.homeButton = home;
        screen.HomeAnimation = &homeSlide;
    }

    engine::Node* setting = SceneKit::AddButton(canvas, "setting", corner, {110, 110},
                                                "button-setting", call("Setting"));
    SceneKit::Player(*setting).AddClip(ClipLibrary::Pulse("SettingPressAnim", 0.3f), true);

    screen.soundButton = sound;
    screen.setting = setting;
    screen.soundAnimation = &soundSlide;
    screen.soundImage = {ArtCatalogue::Get("button-sound-on"),
                         ArtCatalogue::Get("button-sound-off")};
}

}  // namespace scenes
