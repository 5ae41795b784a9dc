#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace scenes {

// The parts of a patient as the stages place them. All seven patients sit in the same place on
// the examination chair, so a tool's target is where it is whoever the patient is.
class PatientAsset {
public:
    static constexpr engine::Vec2 kBody{740, 300};
    static constexpr engine::Vec2 kHead{740, 700};
    static constexpr engine::Vec2 kEyes{740, 722};
    static constexpr engine::Vec2 kBrows{740, 768};
    static constexpr engine::Vec2 kMouth{740, 620};
    static constexpr engine::Vec2 kNose{740, 690};
    static constexpr engine::Vec2 kUpperArm{1000, 353};
    static constexpr engine::Vec2 kChest{640, 250};
    static constexpr engine::Vec2 kForehead{740, 800};

    static engine::Node* AddBody(engine::Node& parent, int p);
    static engine::Node* AddHead(engine::Node& parent, int p);
    static engine::Node* AddEyes(engine::Node& parent, int p);
    // The eyebrows carry the clip "CharactersEyeBrowAnim": they rise and settle.
    static engine::Node* AddEyebrows(engine::Node& parent, int p);
    // The lip image, showing lip sprite 0.
    static engine::Node* AddLip(engine::Node& parent, int p, const std::string& name);
    // The whole child, lying back beside the arm close-ups of stages 3 and 6.
    static engine::Node* AddFigure(engine::Node& parent, int p, const std::string& name);

    // The arm close-up of stages 3 and 6: the arm image (sprites "armV-0" to "armV-3") with its
    // children 0 to 5 the arm's details, 6 the squeeze control, 7 the vein control.
    static constexpr engine::Vec2 kArm{830, 520};
    static constexpr engine::Vec2 kUpperArmClose{450, 520};
    static constexpr engine::Vec2 kElbow{700, 520};
    static constexpr engine::Vec2 kVeins{860, 520};
    static constexpr engine::Vec2 kInjectionSpot{880, 530};
    static constexpr engine::Vec2 kVein{950, 520};
    static constexpr engine::Vec2 kHand{1340, 520};
    static engine::Node* AddArm(engine::Node& parent, int variant, const std::string& name, bool squeezeOn,
                                bool veinControlOn);
};

}  // namespace scenes
