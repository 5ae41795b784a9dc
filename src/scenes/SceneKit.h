#pragma once

#include <functional>
#include <string>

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
    static engine::Node* Add(engine::Node& parent, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                             const std::string& sprite = {}, bool active = true);
    // A node at the parent's position, without an image.
    static engine::Node* Group(engine::Node& parent, const std::string& name, bool active = true);
    // A control: an image that takes touches and a button whose tap runs `onTap` (may be empty:
    // the behaviour that serves the control binds it).
    static engine::Node* AddButton(engine::Node& parent, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                                   const std::string& sprite, std::function<void()> onTap = {}, bool active = true);
    // A tool icon: image, tag, box collider with the same tag, clip player and drag behaviour.
    static engine::Node* AddToolIcon(engine::Node& parent, const std::string& name, const std::string& tag,
                                     engine::Vec2 at, const std::string& sprite, bool active = true);
    // A body target: tag, trigger box and contact behaviour; it draws nothing.
    static engine::Node* AddTarget(engine::Node& parent, const std::string& name, const std::string& tag,
                                   engine::Vec2 at, engine::Vec2 size);
    // A drop highlight in the tool's colour, hidden until the tool is picked up.
    static engine::Node* AddHighlight(engine::Node& parent, const std::string& name, engine::Vec2 at,
                                      engine::Vec2 size, const std::string& tool);
    // Hint hands: one tapping at a place, one showing the way from a tool to its target.
    static engine::Node* AddTapHint(engine::Node& parent, const std::string& name, engine::Vec2 at, bool active = true);
    static engine::Node* AddWayHint(engine::Node& parent, const std::string& name, engine::Vec2 from, engine::Vec2 to,
                                    bool active = false);
    // The clip player of a node, added if it has none.
    static engine::ClipPlayer& Player(engine::Node& node);
    // The node's local position, for clips made for it.
    static engine::Vec3 Local(const engine::Node& node) { return node.localPosition(); }
    // The local position that `world` has under the node's parent.
    static engine::Vec3 LocalOf(const engine::Node& node, engine::Vec2 world);
    // "name[index]", the name of an entry of an array field.
    static std::string Entry(const std::string& field, int index);

    static constexpr engine::Vec2 kIconSize{150, 150};
    static constexpr engine::Vec2 kIconCollider{110, 110};
};

}  // namespace scenes
