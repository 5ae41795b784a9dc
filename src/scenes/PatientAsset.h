#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace scenes {

// The patients as the stages place them. All seven patients sit in the same place on the
// examination chair, so a tool's target is where it is whoever the patient is.
class PatientAsset {
  public:
    static constexpr engine::Vec2 kBody{740, 300};
    static constexpr engine::Vec2 kHead{740, 700};
    static constexpr engine::Vec2 kEyes{740, 722};
    static constexpr engine::Vec2 kBrows{740, 768};
    static constexpr engine::Vec2 kMouth{740, 620};
    static constexpr engine::Vec2 kUpperArm{1000, 353};
    static constexpr engine::Vec2 kChest{640, 250};
    static constexpr engine::Vec2 kForehead{740, 800};

    // The arm close-up of stages 3 and 6: the arm image (sprites "armV-0" to "armV-3") with its
    // children 0 to 5 the arm's details, 6 the squeeze control, 7 the vein control.
    static constexpr engine::Vec2 kArm{830, 520};
    static constexpr engine::Vec2 kUpperArmClose{450, 520};
    static constexpr engine::Vec2 kElbow{700, 520};
    static constexpr engine::Vec2 kVeins{860, 520};
    static constexpr engine::Vec2 kInjectionSpot{880, 530};
    static constexpr engine::Vec2 kVein{950, 520};
    static constexpr engine::Vec2 kHand{1340, 520};

    // One child that a stage gives its patient.
    struct Part {
        enum class Kind { Body, Head, Eyes, Eyebrows, Lip, Effect, Target };
        Kind kind = Kind::Body;
        std::string name{};  // an effect's or a target's node; the lip's GameManager array
        engine::Vec2 at{};
        engine::Vec2 size{};
        std::string sprite{};  // an effect's image
        std::string tag{};     // a target's tag
        std::string pulse{};   // an effect's pulse clip; empty: it stands still
        float period = 0.0f;

        static Part Body() { return {.kind = Kind::Body}; }
        static Part Head() { return {.kind = Kind::Head}; }
        static Part Eyes() { return {.kind = Kind::Eyes}; }
        // The eyebrows carry the clip "CharactersEyeBrowAnim": they rise and settle.
        static Part Eyebrows() { return {.kind = Kind::Eyebrows}; }
        // The lip image, showing lip sprite 0, named field[p].
        static Part Lip(std::string field) { return {.kind = Kind::Lip, .name = std::move(field)}; }
        // What a tool leaves on the patient: an image the tool's steps switch on.
        static Part Effect(std::string name, engine::Vec2 at, engine::Vec2 size,
                           std::string sprite) {
            return {.kind = Kind::Effect,
                    .name = std::move(name),
                    .at = at,
                    .size = size,
                    .sprite = std::move(sprite)};
        }
        // The effect pulses, looping, whenever it shows.
        Part Pulsing(std::string clip, float seconds) && {
            pulse = std::move(clip);
            period = seconds;
            return std::move(*this);
        }
        // Where a tool is applied: a trigger with the tool's target tag.
        static Part Target(std::string name, std::string tag, engine::Vec2 at, engine::Vec2 size) {
            return {.kind = Kind::Target,
                    .name = std::move(name),
                    .at = at,
                    .size = size,
                    .tag = std::move(tag)};
        }
    };

    // Whether the arm close-up's squeeze control (child 6) and vein control (child 7) are on
    // when the stage opens.
    struct ArmControls {
        bool squeezeOn = false;
        bool veinControlOn = false;
    };

    // A stage's patient: patient (or arm variant) p is the node field[p], switched off, with the
    // stage's parts as its children in this order.
    struct Layout {
        std::string field{};
        // Set: the node is the arm close-up of variant p, whose own children 0 to 7 come first.
        // Unset: a node without an image, at its parent's position.
        std::optional<ArmControls> arm{};
        std::vector<Part> parts{};
    };

    // The patient node and its lip (the Lip part, if the layout has one).
    struct Built {
        engine::Node* patient = nullptr;
        engine::Node* lip = nullptr;
    };
    static Built Build(engine::Node& parent, int p, const Layout& layout);

    // The whole child, lying back beside the arm close-ups of stages 3 and 6.
    static engine::Node* AddFigure(engine::Node& parent, int p, const std::string& name);
};

}  // namespace scenes
