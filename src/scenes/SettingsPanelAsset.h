#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Node.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"

namespace scenes {

// The corner control of a screen whose controller has the settings-panel fields and the
// operations "Setting", "Sound" and "BackToMainMenu": the sound and home buttons rest behind the
// settings button at `corner` and slide down out of it; the sound button's two pictures (on, off)
// go in `soundImage`.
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
    soundSlide.AddClip(ClipLibrary::Slide("SoundUpAnim", rest + Vec3{0, -120, 0}, rest, 0.3f));

    engine::Node* home = SceneKit::AddButton(canvas, "homeButton", corner, {100, 100},
                                             "button-home", call("BackToMainMenu"));
    auto& homeSlide = SceneKit::Player(*home);
    homeSlide.AddClip(ClipLibrary::Slide("HomeDownAnim", rest, rest + Vec3{0, -240, 0}, 0.3f),
                      true);
    homeSlide.AddClip(ClipLibrary::Slide("HomeUpAnim", rest + Vec3{0, -240, 0}, rest, 0.3f));

    engine::Node* setting = SceneKit::AddButton(canvas, "setting", corner, {110, 110},
                                                "button-setting", call("Setting"));
    SceneKit::Player(*setting).AddClip(ClipLibrary::Pulse("SettingPressAnim", 0.3f), true);

    screen.soundButton = sound;
    screen.homeButton = home;
    screen.setting = setting;
    screen.soundAnimation = &soundSlide;
    screen.HomeAnimation = &homeSlide;
    screen.soundImage = {ArtCatalogue::Get("button-sound-on"),
                         ArtCatalogue::Get("button-sound-off")};
}

}  // namespace scenes
