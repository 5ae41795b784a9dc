#pragma once

#include "game/GameManager.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

class JoyStick;

namespace testing_support {

// Plays stages 4 (syringe and microscope plate) and 5 (the glass and the bacteria) as a player
// would, and reaches them by playing the earlier stages of the microscope route through.
class MicroscopeStagesPlay {
public:
    MicroscopeStagesPlay(World& world, TreatmentPlay& play) : world_(world), play_(play) {}

    GameManager& gm() const { return play_.gm(); }

    // Stage 4 after stages 1, 2 and 3 of the microscope route (any patient but patient 1).
    void ReachStage4(int patient = 0);
    // Stage 5 after stage 4, and the 1 s until the stick is on.
    void ReachStage5(int patient = 0);

    // --- Stage 4 ---------------------------------------------------------------------------
    engine::Node& SyringInUse() const { return *gm().scene4ToolUse->GetChild(0); }
    engine::Node& SyringHandle() const { return *SyringInUse().GetChild(0); }
    engine::Node& PlateBlood() const { return *gm().plateBloodIdleAnimation->node(); }
    // The syringe onto its place, and the wait until it is in use.
    void DropSyringe();
    // Taps the handle `times` times, `apart` seconds from one tap to the next.
    void PushHandle(int times, double apart = 0.4);
    void DropPlate();
    // The whole stage, through to the OK of its pop-up.
    void PlayStage4();

    // --- Stage 5 ---------------------------------------------------------------------------
    JoyStick& Stick() const;
    engine::Node& Glass() const;
    engine::Node& Bacterium(int index) const { return *gm().bactarias.at(static_cast<std::size_t>(index)); }
    // Some stage tool is on offer (shown under scene5ToolIdle).
    bool ToolOffered() const;
    // Puts a finger down where nothing takes touches and moves it by `displacement` (scene
    // units, which are screen pixels on the test screen); the finger stays down.
    void HoldFinger(engine::Vec2 displacement);
    void LiftFinger();
    // Holds the stick towards the bacterium until the glass reaches it and offers its tool.
    void SteerGlassOnto(const engine::Node& bacterium);
    // The glass onto the bacterium and the laser onto it; returns the game time of the contact.
    double TreatWithLazer(int index);
    // The chain "Bactaria1", "Bactaria3", "Bactaria4", through to the OK of the stage pop-up.
    void PlayStage5();

    static constexpr engine::Vec2 kFingerStart{300, 150};

private:
    World& world_;
    TreatmentPlay& play_;
    engine::Vec2 finger_;
};

}  // namespace testing_support
