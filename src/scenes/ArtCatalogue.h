#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

namespace scenes {

// The described art of the game: every sprite is a named entry built from primitives in the
// sprite's unit square, so the front end can draw it and a test can name it.
//
// Patients: "patientP-body", "-head", "-eyes", "-eyebrows", "-lip0" (smile), "-lip1" (upset),
// "-lip2" (open "oh"), "-figure" (the whole child as kPose places the parts, in one sprite of
// kPoseSize's shape), P = 0..6. Arms for the close-ups: "armV-0" (open hand) to "armV-3" (fist), V
// = variant 0..2. Tools, hints, effects, controls and backgrounds: see Names().
class ArtCatalogue {
  public:
    // Fatal for a name that is not in the catalogue: a scene asset that asks for it is broken.
    static engine::SpriteRef Get(const std::string& name);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();

    // What tells the seven patients apart, for the catalogue and for the tests.
    struct PatientLook {
        engine::Color skin;
        engine::Color hair;
        engine::Color shirt;
        engine::Color eyebrow;
        int hairStyle;  // 0 short, 1 long with a bow, 2 curly, 3 pigtails, 4 spiky, 5 bun, 6 cap
    };
    static const PatientLook& Look(int patient);
    // The skin of each stage-6 arm variant: 0 the shared arm, 1 patient 1's, 2 patient 4's.
    static engine::Color ArmSkin(int variant);
    // Each tool's colour: its icon outline, its drop highlight and its hint path share it.
    static engine::Color ToolColour(const std::string& tool);

    // How the parts of a standing patient sit together, in scene units from the middle of the
    // torso (the body's box reaches further right, for the arm held out), as the treatment shows
    // the child: the carousel card and the detail card's figure
    // use the same, scaled, so the child looks the same everywhere.
    struct PosePart {
        const char* part;  // "body", "head", "eyes", "eyebrows", "lip0"
        engine::Vec2 at;
        engine::Vec2 size;
    };
    static constexpr PosePart kPose[] = {
        {"body", {40, 0}, {720, 440}}, {"head", {0, 400}, {340, 360}},
        {"eyes", {0, 422}, {190, 55}}, {"eyebrows", {0, 468}, {210, 30}},
        {"lip0", {0, 320}, {110, 48}},
    };
    // The box around the pose: its middle from the middle of the body, and its size.
    static constexpr engine::Vec2 kPoseCentre{40, 180};
    static constexpr engine::Vec2 kPoseSize{720, 800};
};

}  // namespace scenes
