#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SettingsPanel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Text.h"
#include "services/Patients.h"

class SoundManager;
class MusicManager;
class SceneCamera;

// The one controller of the treatment scene. Its public fields are the shared state of a
// treatment: every behaviour of the scene finds this object when it starts and reads and writes
// them directly. Scene references are set by the scene builder; per-patient arrays are indexed
// by the patient number, the three-entry stage-6 arrays by the patient variant. The children that
// behaviours reach below these references are listed in TreatmentNodes.h and checked at start.
class GameManager : public engine::Behaviour {
  public:
    // --- General and stage 1 -------------------------------------------------------------
  private:
    std::int32_t gamePlay = 0;

  public:
    engine::Node* backGroundImage = nullptr;
    // [0] stages 1 and 2, [1] stages 3 and 6, [2] stage 6 of patient 1, [3] stage 4,
    // [4] stage 5, [5] stage 7.
    std::vector<engine::SpriteRef> backGroundImages;
    // Child 1 is the tray; child 3 of the tray is the stethoscope.
    engine::Node* scene1 = nullptr;
    std::array<engine::Node*, kPatients> characters{};
    // The settings panel and sound toggle (its state is read through SoundOn, SettingPressed,
    // Sounds and Music).
    SettingsControls settings;
    std::vector<engine::SpriteRef> sthethoscopeImages;  // [0] resting, [1] held

    bool bpMachineUsed = false;
    bool thermometerUsed = true;
    bool sthetoscopeUsed = true;
    bool sthetoscopeCollide = false;
    bool scene1AllTasksComplete = false;
    bool oxygenMaskUsed = false;
    bool medicineUsed = true;

  private:
    std::int32_t characterNumber = 0;

  public:
    std::array<engine::Node*, kPatients> characterToolUse{};
    engine::ClipPlayer* bpMachineIdleAnimation = nullptr;
    engine::ClipPlayer* bpMachineUseAnimation = nullptr;
    engine::ClipPlayer* thermometerIdleAnimation = nullptr;
    engine::ClipPlayer* thermometerUseAnimation = nullptr;
    engine::ClipPlayer* sthethoscopeIdleAnimation = nullptr;
    std::array<engine::ClipPlayer*, kPatients> sthethoscopeUseAnimation{};
    engine::Node* heartBeatMonitor = nullptr;
    engine::Node* slowDown = nullptr;
    engine::Canvas* canvas = nullptr;
    bool bpMachineParticleSystemStart = false;

  private:
    bool bpMachineParticleSystemComplete = false;

  public:
    bool thermometerParticleSystemStart = false;

  private:
    bool thermometerParticleSystemComplete = false;

  public:
    bool sthethoscopeParticleSystemStart = false;

  private:
    bool sthethoscopeParticleSystemComplete = false;

  public:
    engine::Node* popUp = nullptr;
    engine::Text* popUpPatientDetail = nullptr;
    std::string detailFullText;  // declared; no operation uses it
    // Children 0, 1, 2: hand-pointer groups of the blood-pressure machine, thermometer,
    // stethoscope.
    std::array<engine::Node*, kPatients> scene1charactersToolhandPointers{};
    std::array<engine::Node*, kPatients> charactersLip{};
    // The lip sets character1LipSprites to character7LipSprites, one a patient: [p] is patient
    // p's (character{p + 1}LipSprites).
    std::array<std::vector<engine::SpriteRef>, kPatients> characterLipSprites{};

    // --- Stage 2 -------------------------------------------------------------------------
    engine::Node* scene2 = nullptr;
    std::array<engine::Node*, kPatients> scene2Characters{};
    std::array<engine::Node*, kPatients> scene2CharacterToolUse{};
    engine::ClipPlayer* oxygenMaskIdleAnimation = nullptr;
    engine::ClipPlayer* oxygenMaskUseAnimation = nullptr;
    engine::ClipPlayer* medicineIdleAnimation = nullptr;
    bool oxygenMaskParticleSystemStart = false;

  private:
    bool oxygenMaskParticleSystemComplete = false;

  public:
    bool medicineParticleSystemStart = false;

  private:
    bool medicineParticleSystemComplete = false;

  public:
    // Children 0 and 1: hand-pointer groups of the oxygen mask and the medicine.
    std::array<engine::Node*, kPatients> scene2CharactersToolHandPointers{};
    std::array<engine::Node*, kPatients> scene2CharactersLip{};
    bool oxygenMaskCollide = false;
    bool popUpShowed = false;
    bool scene2AllTasksComplete = false;

    // --- Stage 3 -------------------------------------------------------------------------
    engine::Node* scene3 = nullptr;
    std::array<engine::Node*, kPatients> scene3Characters{};
    std::vector<engine::Node*> scene3CharactersToolsUse;  // only entry 0 is used
    std::vector<engine::Node*> scene3CharactersHand;      // only entry 0 is used
    bool handTightUsed = false;
    bool wipeUsed = true;
    bool dripUsed = true;
    bool dripBottelUsed = true;
    bool bloodBottelUsed = true;
    engine::ClipPlayer* handTightIdleAnimation = nullptr;
    engine::ClipPlayer* handTightUseAnimation = nullptr;
    std::vector<engine::SpriteRef> wipeImages;  // [0] resting, [1] held
    bool wipeCollide = false;                   // read at the end of a drag; nothing raises it
    engine::ClipPlayer* wipeIdleAnimation = nullptr;
    engine::ClipPlayer* dripIdleAnimation = nullptr;
    engine::ClipPlayer* dripUseAnimation = nullptr;
    std::vector<engine::SpriteRef> dripPipeImages;  // [1] the pipe with blood in it
    engine::ClipPlayer* dripBottleIdleAnimation = nullptr;
    engine::ClipPlayer* dripBottleUseAnimation = nullptr;
    engine::Node* bloodBottleFilled = nullptr;
    engine::Node* plasticBag = nullptr;
    // Children 0, 3, 4, 5: groups of the tourniquet, wipe, drip and blood bottle.
    engine::Node* scene3CharactersToolUseHandPointers = nullptr;
    bool scene3AllTasksComplete = false;

    // --- Stage 4 -------------------------------------------------------------------------
    engine::Node* scene4 = nullptr;
    engine::Node* scene4ToolUse = nullptr;
    bool syringUsed = false;
    bool plateUsed = true;
    engine::ClipPlayer* syringIdleAnimation = nullptr;
    engine::ClipPlayer* syringUseAnimation = nullptr;
    engine::ClipPlayer* plateIdleAnimation = nullptr;
    engine::ClipPlayer* plateUseAnimation = nullptr;
    engine::ClipPlayer* plateBloodIdleAnimation = nullptr;
    // Child 0 the syringe group, child 1 the plate hint.
    engine::Node* Scene4HandPointers = nullptr;
    bool scene4AllTasksComplete = false;

    // --- Stage 5 -------------------------------------------------------------------------
    engine::Node* scene5 = nullptr;
    bool scene5AllTasksComplete = false;
    // Child 0 laser, child 1 green liquid, child 2 blue dropper.
    engine::Node* scene5ToolIdle = nullptr;
    bool lazerUsed = false;
    bool blueDropperUsed = true;
    bool greenLiquidUsed = true;
    engine::ClipPlayer* lazerIdleAnimation = nullptr;
    engine::ClipPlayer* blueDropperIdleAnimation = nullptr;
    engine::ClipPlayer* greenLiquidIdleAnimation = nullptr;
    std::vector<engine::ClipPlayer*> BactariaKillAnimation;
    std::vector<engine::Node*> bactarias;

  private:
    SceneCamera* cam = nullptr;

  public:
    // --- Stage 6 -------------------------------------------------------------------------
    engine::Node* scene6 = nullptr;
    std::array<engine::Node*, kPatients> scene6Characters{};
    std::array<engine::Node*, 3> scene6CharacterHands{};
    std::array<engine::Node*, 3> scene6CharacterToolsUse{};
    bool injectionUsed = true;
    bool cottonUsed = true;
    bool bandageUsed = true;
    bool injectionCantBeDrag = true;
    bool canBeEmptied = false;
    engine::ClipPlayer* injectionIdleAnimation = nullptr;
    std::array<engine::ClipPlayer*, 3> injectionUseAnimation{};
    engine::Node* injectionIdleOnTray = nullptr;  // declared; no operation uses it
    engine::ClipPlayer* cottonIdleAnimation = nullptr;
    engine::ClipPlayer* bandageIdleAnimation = nullptr;
    engine::Node* scene6HandPointers = nullptr;  // children 0 to 4 (and 5, the plunger hints)
    bool scene6AllTasksComplete = false;

    // --- Stage 7 and services --------------------------------------------------------------
    engine::Node* scene7 = nullptr;
    engine::Node* scene7ToolUse = nullptr;
    engine::Node* testTubeFill = nullptr;
    bool injectionBloodTestUsed = false;
    bool injectionWithButtonUsed = false;
    engine::ClipPlayer* injectionBloodTestIdleAnimation = nullptr;
    engine::ClipPlayer* injectionSliderAnim = nullptr;
    engine::ClipPlayer* singleStandAnimation = nullptr;
    engine::Node* tripleStandWithTestTube = nullptr;
    engine::Node* injectionWithButton = nullptr;
    bool injectionCollideWithTestTube1 = false;
    bool injectionCollideWithTestTube2 = false;
    bool injectionCollideWithTestTube3 = false;
    std::vector<engine::Node*> testingTube;
    engine::Node* scene7HandPointers = nullptr;
    bool scene7AllTasksComplete = false;
    engine::Node* adText = nullptr;

  public:
    engine::Node* eventSystem = nullptr;

  private:
    std::int32_t temp = 0;

  public:
    GameManager();

    // Bound to controls in the scene.
    void BackToMainMenu();
    void Setting();
    void Sound();
    void PopUpCloseAnimationByButton();
    void RemoveDripFromHand();

    // Called by the stage ends.
    void PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    engine::Routine addelay();

    // Read-only views of the private state, for the scene's other behaviours and for tests.
    std::int32_t GamePlay() const { return gamePlay; }
    std::int32_t CharacterNumber() const { return characterNumber; }
    bool SoundOn() const { return settings.sound; }
    bool SettingPressed() const { return settings.settingPressed; }
    std::int32_t PopUpClosings() const { return temp; }
    SceneCamera* Cam() const { return cam; }
    SoundManager* Sounds() const { return settings.soundManager; }
    MusicManager* Music() const { return settings.musicManager; }
    // The patient variant, the arm of the patient's row: 1 for patient 1, 2 for patient 4,
    // otherwise 0.
    static int VariantOf(int patient) {
        return patient >= 0 && patient < kPatients ? PatientRowOf(patient).armVariant : 0;
    }
    // A per-patient clip name: "Character" + (patient + 1) + suffix.
    static std::string PatientClip(int patient, std::string_view suffix);
    // The lip set of a patient (characterLipSprites[patient]; character1LipSprites for patient 0
    // ...).
    const std::vector<engine::SpriteRef>& LipSpritesOf(int patient) const;
    // Patient expression k on the stage-1 nodes (stage 1) or the stage-2 nodes (stage 2).
    void ShowExpression(int stage, int k);

    void Start() override;
    void Update() override;

  private:
    engine::Routine PopUpShow();
    engine::Routine PopUpClose();
    engine::Routine HandTightRemoveHandPonter();
    engine::Routine TurningOnJoyStickScript();
    engine::Routine ParticleSystemComplete(bool* completeFlag);
    engine::Routine MedicineParticleSystemComplete();

    // One row of the pop-up switchboard per finished stage.
    void OpenStage2();
    void OpenStage3();
    void OpenStage6ForPatient1();
    void OpenStage4();
    void OpenStage7();
    void OpenStage5();
    void OpenStage6();
    void EndTreatment();

    void ApplyStoredSound();
    // Reduced motion: the hint hands that play stop where they are, still shown.
    void HoldHintsStill();
    void SetBackground(int index);
    void ShowVeinTapHint(const char* clip);

    // OK was pressed on the pop-up now showing: one closing per showing, however fast the taps.
    bool popUpClosing_ = false;
    bool bpMachineParticleSeen = false;
    bool thermometerParticleSeen = false;
    bool sthethoscopeParticleSeen = false;
    bool oxygenMaskParticleSeen = false;
    bool medicineParticleSeen = false;
};
