/*
 * Builds the corner settings control: a sound and a home button that rest at the same corner as
 * the settings button and slide down from it. The three callbacks are moved into their buttons,
 * and the result hands the nodes and the two slide players to the caller, which plays the clips by
 * name.
 */
#include "scenes/SettingsPanelAsset.h"

#include <utility>

#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"

namespace scenes {

using engine::Node;
using engine::Vec3;

SettingsPanelAsset AddSettingsPanel(Node& canvas, engine::Vec2 corner,
                                    std::function<void()> setting, std::function<void()> sound,
                                    std::function<void()> home) {
    Node* soundButton = SceneKit::AddButton(canvas, "soundButton", corner, {100, 100},
                                            "button-sound-on", std::move(sound));
    // Slides work in local positions. The home button has the same parent and corner, so this one
    // rest position serves both.
    const Vec3 rest = SceneKit::Local(*soundButton);
    auto& soundSlide = SceneKit::Player(*soundButton);
    soundSlide.AddClip(ClipLibrary::Slide("SoundDownAnim", rest, rest + Vec3{0, -120, 0}, 0.3f),
                       true);
    soundSlide.AddClip(ClipLibrary::Slide("SoundUpAnim", rest + Vec3{0, -120, 0}, rest, 0.3f));

    Node* homeButton = SceneKit::AddButton(canvas, "homeButton", corner, {100, 100}, "button-home",
                                           std::move(home));
    auto& homeSlide = SceneKit::Player(*homeButton);
    // The home button travels 240 down and the sound button 120, so the two 100-high buttons end
    // up 20 apart.
    homeSlide.AddClip(ClipLibrary::Slide("HomeDownAnim", rest, rest + Vec3{0, -240, 0}, 0.3f),
                      true);
    homeSlide.AddClip(ClipLibrary::Slide("HomeUpAnim", rest + Vec3{0, -240, 0}, rest, 0.3f));

    Node* settingButton = SceneKit::AddButton(canvas, "setting", corner, {110, 110},
                                              "button-setting", std::move(setting));
    SceneKit::Player(*settingButton).AddClip(ClipLibrary::Pulse("SettingPressAnim", 0.3f), true);

    return {settingButton, soundButton, homeButton, &soundSlide, &homeSlide};
}

}  // namespace scenes
