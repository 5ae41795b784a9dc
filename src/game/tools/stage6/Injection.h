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
// reached is kept in currentSliderValue and a move back snaps to it. Without a drag, a tap on
// the plunger moves it a quarter of its way in the direction it is due, and a finger held on it
// moves it steadily.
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
    unsigned PointerEvents() const override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnBeginDrag(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;

    // A tap's share of the plunger's way, and a held finger's speed per second.
    static constexpr float kTapStep = 25.0f;
    static constexpr float kHoldSpeed = 60.0f;
    // A press held this long without a drag is a hold.
    static constexpr double kHoldAfter = 0.3;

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

    // Which way the plunger is due now: +1 to fill, -1 to empty, 0 while it may not move.
    float DueWay() const;

    bool testTubeDrained = false;
    bool pressed_ = false;  // a press without a drag is down on the plunger
    bool held_ = false;     // ... and has been held past kHoldAfter
    double pressedAt_ = 0.0;
};
