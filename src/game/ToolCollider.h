#pragma once

#include <cstdint>

#include "game/GameManager.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"

class SoundManager;

// The behaviour on every body target of the treatment scene. A dragged tool entering the
// target's trigger runs the one contact branch for the pair (target tag, tool tag): the shared
// frame (input block, patient expression 2, drag off, flags at contact) around the branch's own
// steps. The branch table lives in ToolCollider.cpp; the steps and routines of each stage's
// branches live in tools/stageN/ToolColliderStageN.cpp.
class ToolCollider : public engine::Behaviour {
  public:
    std::int32_t characterNumber = 0;
    GameManager* gameManager = nullptr;
    float alphaColor = 0.0f;  // raised by 0.02 per rub by the wipe and cotton branches
    SoundManager* soundManager = nullptr;
    bool oneallow = false;  // once-only guard of the cotton-done ad request

    ToolCollider();

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    // Input block: the UI input dispatcher goes off now and comes back 0.5 s later.
    void TurnOffEventSystem();
    // Stops the sound player if it is playing; otherwise plays the tool-complete sound.
    void ToolCompleteSound();

    // The patient variant of the stage-6 arrays: 1 for patient 1, 2 for patient 4, otherwise 0.
    int Variant() const;

    using Steps = void (ToolCollider::*)(engine::Collider2D& tool);
    struct Branch {
        const char* targetTag;
        const char* toolTag;
        bool (*guard)(const ToolCollider&);  // nullptr: no guard
        bool inputBlock;
        int expressionStage;  // 0: no patient expression; 1 or 2: expression 2 on that stage's
                              // nodes
        // Drag off: the tool icon whose drag behaviour is disabled at contact; nullptr: none.
        engine::Node* (*dragOff)(const GameManager&, engine::Collider2D& tool);
        void (*flags)(
            GameManager&);  // flags set or cleared at the moment of contact; may be nullptr
        Steps steps;
    };

  private:
    engine::Routine TurnOnEventSystem();
    void Run(const Branch& branch, engine::Collider2D& tool);

    // --- Branch steps (one per row of the branch table) -------------------------------------
    // Stage 1
    void BPMachineContact(engine::Collider2D& tool);
    void ThermometerContact(engine::Collider2D& tool);
    void SthethoscopeContact(engine::Collider2D& tool);
    // Stage 2
    void OxygenMaskContact(engine::Collider2D& tool);
    void MedicineContact(engine::Collider2D& tool);
    // Stage 3
    void HandTightContact(engine::Collider2D& tool);
    void WipeContact(engine::Collider2D& tool);
    void DripContact(engine::Collider2D& tool);
    void DripBottleContact(engine::Collider2D& tool);
    void DripBottleFilledContact(engine::Collider2D& tool);
    // Stage 4
    void SyringContact(engine::Collider2D& tool);
    void PlateContact(engine::Collider2D& tool);
    // Stage 5
    void Bactaria1LazerContact(engine::Collider2D& tool);
    void Bactaria2BlueDropperContact(engine::Collider2D& tool);
    void Bactaria3LazerContact(engine::Collider2D& tool);
    void Bactaria4LazerContact(engine::Collider2D& tool);
    void Bactaria5GreenLiquidContact(engine::Collider2D& tool);
    void Bactaria6LazerContact(engine::Collider2D& tool);
    // Stage 6
    void InjectionBottleContact(engine::Collider2D& tool);
    void InjectionHandContact(engine::Collider2D& tool);
    void CottonContact(engine::Collider2D& tool);
    void BandageContact(engine::Collider2D& tool);
    // Stage 7
    void TestTubeWithBloodContact(engine::Collider2D& tool);
    void TestingTube1Contact(engine::Collider2D& tool);
    void TestingTube2Contact(engine::Collider2D& tool);
    void TestingTube3Contact(engine::Collider2D& tool);

    // --- Routines and delayed operations of the stage branches -------------------------------
    // Stage 1
    engine::Routine EnablingBP_MachineImage();
    engine::Routine EnablingThemometerImage();
    engine::Routine EnablingSthethoscopeImage();
    // Stage 2
    engine::Routine EnablingOxygenMaskImage();
    engine::Routine EnablingMedicineParticleSystem();
    // Stage 3
    engine::Routine EnablingHandTightImage();
    engine::Routine HandTightCollideHandPointer();
    engine::Routine DripHandPointer();
    engine::Routine EnablingDripImage();
    engine::Routine DripBottleHandPointer();
    engine::Routine EnablingDripBottleImage();
    engine::Routine TakingAwayDripBottelFilledInPlasticBag();
    engine::Routine DripRemoveHandPointer();
    // Stage 4
    engine::Routine EnablingSyringImage();
    engine::Routine DisablingSyringIdleBloodImage();
    engine::Routine EnablingPlateImage();
    engine::Routine SyringHandPointer();
    // Stage 5
    engine::Routine EnablingLazerBeamImage();
    engine::Routine PlayBactariaKillAnimation();
    engine::Routine LazerRemoveAnimation();
    void RemoveBactaria1AndShowBactaria2();
    void RemoveBactaria3AndShowBactaria4();
    engine::Routine EnablingGreenSplash();
    engine::Routine RemoveGreenLiquid();
    engine::Routine GreenLiquidFalse();
    void RemoveBactaria5AndShowBactaria6();
    engine::Routine ChangeBacteriaScene();
    // Stage 6
    engine::Routine EnablingInjectionImage();
    engine::Routine EnablingInjectionCanBeEmptied();
    engine::Routine DisablingCotton();
    engine::Routine BandageHandPointer();
    engine::Routine Scene6End();
    engine::Routine BandAgeSound();
    engine::Routine BandAgePartcileSystemOff();
    // Stage 7
    engine::Routine EnablingInjectionSliderForBloodTest();
    engine::Routine HandPointerForTestTubeO();
    engine::Routine HandPointerForTestTubeB();
    engine::Routine HandPointerForTestTubeA();

    static const Branch kBranches[];
};
