#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Clip.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Math.h"

namespace scenes {

// The clip shapes the scenes are animated with. Positions are local positions of the node that
// plays the clip (or of the named descendant), so a clip fits the node it was made for.
class ClipLibrary {
  public:
    // A clip under any name, built step by step.
    class Builder {
      public:
        Builder(std::string name, float duration, bool loop = false);
        Builder& Track(engine::ClipProperty property, std::vector<engine::ClipKey> keys,
                       std::string target = {});
        Builder& Event(float time, std::string operation);
        engine::ClipRef Build() const;

      private:
        engine::Clip clip_;
    };

    // Scale 0.6 → 1.1 → 1: something arrives.
    static engine::ClipRef Pop(const std::string& name, float duration = 0.4f);
    // Alpha 1 → 0, and it stays so: a tray tool goes onto the patient.
    static engine::ClipRef FadeOut(const std::string& name, float duration = 0.4f);
    // Back to `home` (local position) and alpha 0 → 1: a tool returns to its tray.
    static engine::ClipRef ReturnTo(const std::string& name, engine::Vec3 home,
                                    float duration = 0.5f);
    // A small shake in place, ending where it began.
    static engine::ClipRef Wiggle(const std::string& name, engine::Vec3 at, float duration = 0.6f);
    // Slide from one local position to another; optionally switched off at the end.
    static engine::ClipRef Slide(const std::string& name, engine::Vec3 from, engine::Vec3 to,
                                 float duration, bool offAtEnd = false);
    // A looping hint hand tapping at its place.
    static engine::ClipRef Tap(const std::string& name, engine::Vec3 at);
    // A looping hint hand that shows the way from one local position to another.
    static engine::ClipRef Way(const std::string& name, engine::Vec3 from, engine::Vec3 to);
    // Alpha 0 → 1 → 0 with a scale-up: a burst on a node that rests invisible.
    static engine::ClipRef Flash(const std::string& name, float duration = 0.6f);
    // Alpha to `to` from `from`.
    static engine::ClipRef Fade(const std::string& name, float from, float to, float duration);
    // The image's fill amount from `from` to `to`.
    static engine::ClipRef Fill(const std::string& name, float from, float to, float duration);
    // Scale pulse; looping when asked.
    static engine::ClipRef Pulse(const std::string& name, float duration = 0.6f, bool loop = false);
    // The same clip under another name.
    static engine::ClipRef Renamed(const engine::ClipRef& clip, const std::string& name);
    // The same clip with an operation call added at `time`.
    static engine::ClipRef WithEvent(const engine::ClipRef& clip, float time,
                                     const std::string& operation);

    // Adds the clip under "Character1" + suffix to "Character7" + suffix.
    static void AddPerPatient(engine::ClipPlayer& player, const std::string& suffix,
                              const engine::ClipRef& clip);
};

}  // namespace scenes
