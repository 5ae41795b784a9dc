#pragma once

#include <functional>

#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace scenes {

// The corner control of a screen with a home button: the sound and home buttons rest behind the
// settings button and slide down out of it ("SoundDownAnim", "HomeDownAnim" by default) and back
// ("SoundUpAnim", "HomeUpAnim").
struct SettingsPanelAsset {
    engine::Node* setting = nullptr;
    engine::Node* soundButton = nullptr;
    engine::Node* homeButton = nullptr;
    engine::ClipPlayer* soundAnimation = nullptr;
    engine::ClipPlayer* homeAnimation = nullptr;

    // Sets a screen controller's fields of the same names.
    template <typename Controller>
    void KeepIn(Controller& controller) const {
        controller.setting = setting;
        controller.soundButton = soundButton;
        controller.homeButton = homeButton;
        controller.soundAnimation = soundAnimation;
        controller.HomeAnimation = homeAnimation;
    }
};

SettingsPanelAsset AddSettingsPanel(engine::Node& canvas, engine::Vec2 corner,
                                    std::function<void()> setting, std::function<void()> sound,
                                    std::function<void()> home);

}  // namespace scenes
