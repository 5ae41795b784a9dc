#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Slider.h"

class GameManager;
class SoundManager;
class ToolDraging;

// The plunger-slider injection. In stage 6 it sits on the patient variant's tool-use node (child
// 0): the player pushes the plunger up to fill it from the bottle, carries it to the hand and pulls
// the plunger down to empty it. In stage 7 it sits on scene7ToolUse (child 0) and pushing the
// plunger up drains the blood tube. The plunger only moves one way at a time: the furthest value
// reached is kept in currentSliderValue and a move back snaps to it.
class Injection : public engine::Behaviour {
  public:
    engine::Slider* slider = nullptr;  // the plunger, range 0 to 100
    float currentSliderValue = 0.0f;
    bool injectionFilled = false;
    bool injectionCanNotBeEmpty = false;
    bool injectionEmpited = false;
    std::int32_t characterNumber = 0;
    float testTubeMinFillAmount = 0.5f;
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    void Start() override;
    void Update() override;

    void SliderWhenWeWantToFillInjection();
    void SliderWhenWeWantToEmptiedInjection();
    void TestTubeFillDecrease();

    // Whether the stage-7 blood tube has been drained to its minimum.
    bool TestTubeDrained() const { return testTubeDrained; }

  private:
    engine::Routine FilledInjectionBackOnTray();
    engine::Routine HandPointerInjection();
    engine::Routine EmptiedInjectionBackOnTray();
    engine::Routine HandPointerCotton();
    engine::Routine InjectionSliderOnTheSideAnimation();
    engine::Routine TripleStandSetActive();

    int Variant() const;
    bool InStage6() const;
    bool InStage7() const;
    // The drag behaviour of the stage-6 injection (the patient variant's tool-use child 0).
    ToolDraging& InjectionDrag() const;

    bool testTubeDrained = false;
};
