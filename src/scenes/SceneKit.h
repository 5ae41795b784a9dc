#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Clip.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace scenes {

// Small builders for scene assets. Every position is a world position on the 1920×1080
// reference canvas (origin bottom left, y up), set after the parent's, so a builder reads like
// a layout. Images are not hit by touches unless they are controls or tools.
class SceneKit {
  public:
    // An image node; `sprite` empty gives a node without an image.
    static engine::Node* Add(engine::Node& parent, const std::string& name, engine::Vec2 at,
                             engine::Vec2 size, const std::string& sprite = {}, bool active = true);
    // A node at the parent's position, without an image.
    static engine::Node* Group(engine::Node& parent, const std::string& name, bool active = true);
    // A control: an image that takes touches and a button whose tap runs `onTap` (may be empty:
    // the behaviour that serves the control binds it).
    static engine::Node* AddButton(engine::Node& parent, const std::string& name, engine::Vec2 at,
                                   engine::Vec2 size, const std::string& sprite,
                                   std::function<void()> onTap = {}, bool active = true);
    // A tool icon: image, tag, box collider with the same tag, clip player and drag behaviour.
    static engine::Node* AddToolIcon(engine::Node& parent, const std::string& name,
                                     const std::string& tag, engine::Vec2 at,
                                     const std::string& sprite, bool active = true);
    // The clips of a tray tool that goes onto the patient and comes back: `attach` fades the icon
    // out, `detach` brings it back to where it rests. Returns the icon's clip player.
    static engine::ClipPlayer& AddAttachClips(engine::Node& icon, const std::string& attach,
                                              const std::string& detach);
    // The same clips once for each patient, named "Character1" + suffix to "Character7" + suffix.
    static engine::ClipPlayer& AddAttachClipsPerPatient(engine::Node& icon,
                                                        const std::string& attachSuffix,
                                                        const std::string& detachSuffix);
    // A clip that puts the tool at `at` and holds it there, without changing its size: a clip that
    // scaled it at its target would take its collider out of the target and back in, which counts
    // as a new contact.
    static engine::ClipRef SettleAt(const std::string& name, const engine::Node& tool,
                                    engine::Vec2 at);
    // A body target: tag, trigger box and contact behaviour; it draws nothing.
    static engine::Node* AddTarget(engine::Node& parent, const std::string& name,
                                   const std::string& tag, engine::Vec2 at, engine::Vec2 size);
    // A drop highlight in the tool's colour, hidden until the tool is picked up.
    static engine::Node* AddHighlight(engine::Node& parent, const std::string& name,
                                      engine::Vec2 at, engine::Vec2 size, const std::string& tool);
    // Hint hands: one tapping at a place, one showing the way from a tool to its target.
    static engine::Node* AddTapHint(engine::Node& parent, const std::string& name, engine::Vec2 at,
                                    bool active = true);
    static engine::Node* AddWayHint(engine::Node& parent, const std::string& name,
                                    engine::Vec2 from, engine::Vec2 to, bool active = false);
    // A tool's hint group, switched off: 0 "atTray" taps the tool where it waits, 1 "toTarget"
    // shows the way to its target while the tool is held (its clip also under `wayAlsoAs`).
    static engine::Node* AddToolHints(engine::Node& parent, const std::string& name,
                                      engine::Vec2 tray, engine::Vec2 target,
                                      std::initializer_list<const char*> wayAlsoAs = {});
    // The node's default clip also under each of `names`; returns the node.
    static engine::Node* AlsoAs(engine::Node* node, std::initializer_list<const char*> names);
    // A burst that marks the moment a tool clicks into place: it rests invisible until a clip
    // flashes it. Returns its clip player.
    static engine::ClipPlayer& AddBurst(engine::Node& parent, const std::string& name,
                                        engine::Vec2 at, engine::Vec2 size);
    // Makes `clip` the node's default and plays it whenever the node is shown.
    static void PlayWhenShown(engine::Node& node, engine::ClipRef clip);
    // The clip player of a node, added if it has none.
    static engine::ClipPlayer& Player(engine::Node& node);
    // The node's local position, for clips made for it.
    static engine::Vec3 Local(const engine::Node& node) { return node.localPosition(); }
    // The local position that `world` has under the node's parent.
    static engine::Vec3 LocalOf(const engine::Node& node, engine::Vec2 world);
    // A tap listener that runs the behaviour's operation exposed under `operation`.
    static std::function<void()> Call(engine::Behaviour* behaviour, const char* operation) {
        return [behaviour, operation] { behaviour->CallOperation(operation); };
    }
    // "name[index]", the name of an entry of an array field.
    static std::string Entry(const std::string& field, int index);

    static constexpr engine::Vec2 kIconSize{150, 150};
    static constexpr engine::Vec2 kIconCollider{110, 110};
};

}  // namespace scenes
