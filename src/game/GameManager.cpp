/*
 * Runs one treatment from start to end as a state machine driven by flags. Start picks the patient
 * and shows stage 1; the scene's other behaviours then raise public flags, which Update polls to
 * start timed coroutines and switch effects off. When a stage is done the pop-up appears, and its
 * OK button runs the switchboard, which opens the next stage and logs it. Stages differ by patient
 * and by a stored route number that EndTreatment flips before it loads the end scene. Waits are
 * coroutines, so a flag set before a wait can be seen by other code during it.
 */
#include "game/GameManager.h"

#include <spdlog/spdlog.h>

#include "audio/MusicManager.h"
#include "audio/SettingsPanel.h"
#include "audio/SoundManager.h"
#include "game/SceneCamera.h"
#include "game/StoredSettings.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"
#include "services/OptionalServices.h"
#include "services/Patients.h"
#include "services/StoredPatient.h"

namespace {

using engine::Child;
using engine::RequireComponent;

// Seconds from the end of a stage's work to its pop-up, multiplied by SettingsPanel::WaitScale
// when used.
constexpr double kPopUpDelay = 2.5;
// The looping pulse of every drop highlight.
constexpr const char* kHighlightPulse = "HighlightPulseAnim";
// Seconds from the frame that sees an effect's start flag to its complete flag. Unlike the
// pop-up's waits, this one is not scaled by WaitScale.
constexpr double kEffectSwitchOffDelay = 1.5;

// Puts the null check in one place: openers pass scene references straight in, and a missing one
// ends in engine::Fatal with a message.
void SetActive(engine::Node* node, bool on) {
    if (!node) engine::Fatal("scene asset broken: a treatment-scene node is missing");
    node->SetActive(on);
}

}  // namespace

// The strings are what scene controls and clips call by, so renaming one means changing the scene
// too. PopUpClose is a coroutine, hence its handler hands it to StartCoroutine where the others
// make a plain call.
GameManager::GameManager() {
    Expose("BackToMainMenu", [this] { BackToMainMenu(); });
    Expose("Setting", [this] { Setting(); });
    Expose("Sound", [this] { Sound(); });
    Expose("PopUpCloseAnimationByButton", [this] { PopUpCloseAnimationByButton(); });
    Expose("RemoveDripFromHand", [this] { RemoveDripFromHand(); });
    Expose("PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete",
           [this] { PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete(); });
    // Started by the pop-up's close clip at its beginning, so the pop-up goes 1 s after OK.
    Expose("PopUpClose", [this] { StartCoroutine(PopUpClose()); });
}

// ---------------------------------------------------------------------------------------------
// Scene start and frame tick

void GameManager::Start() {
    engine().application().SetKeepScreenAwake(true);

    // Must come before the sound objects are used: BackToMainMenu and the pop-up's OK handler
    // dereference soundManager with no check of their own.
    engine::RequireObjects(*this, settings.soundManager, settings.musicManager, cam);

    // The route after stage 3: 0 goes through stages 4 and 5, another value through stage 7. Both
    // meet again at stage 6.
    gamePlay = StoredSettings::GetInt(engine(), "GamePlay");
    SetBackground(0);

    // Has to be set before the contract check and the activations below, since they work for this
    // patient. Later code uses it as an array index, mostly without a range check.
    characterNumber = StoredPatient(engine(), "treatment scene");
    // Every child-index contract of the scene, for this patient: a broken builder stops here.
    engine::CheckContracts(treatment::TreatmentContracts(), *this);
    SetActive(characters[characterNumber], true);

    ApplyStoredSound();

    SetActive(characterToolUse[characterNumber], true);
    SetActive(scene1charactersToolhandPointers[characterNumber], true);
    Child(scene1charactersToolhandPointers[characterNumber],
          treatment::stage1::handPointers::bpMachineHints)
        ->SetActive(true);

    // The stethoscope waits for the thermometer; its drag behaviour comes back when that is done.
    RequireComponent<ToolDraging>(
        *Child(scene1, treatment::stage1::scene::sthethoscopeIdleAnimation))
        .SetEnabled(false);

    // Logged here because stage 1 has no row in the switchboard, which logs the later stages.
    LogGameEvent(engine(), "stage_start", "stage", "1");
    CallAdsIfPresent(&AdsManager::ShowBanner);
}

// Walks the hint and tool-use trees and stops playing clips. Update calls it on each frame while
// reduced motion is chosen, so a clip that starts later is caught on a following frame.
void GameManager::HoldHintsStill() {
    // Under the hint roots every clip is a hint's; under the tool-use nodes only the drop
    // highlights' pulse is (the rest are the tools at work).
    auto still = [](auto& self, engine::Node* n, bool onlyPulses) -> void {
        // An inactive node ends the branch: nothing below it can be active in the hierarchy, so no
        // visible clip is missed. Null references are skipped here too, unlike in SetActive.
        if (!n || !n->activeInHierarchy()) return;
        if (auto* clips = n->GetComponent<engine::ClipPlayer>(); clips && clips->isPlaying()) {
            if (!onlyPulses || (clips->current() && clips->current()->name == kHighlightPulse))
                clips->Stop();
        }
        for (int i = 0; i < n->childCount(); ++i) self(self, n->GetChild(i), onlyPulses);
    };
    for (engine::Node* n : scene1charactersToolhandPointers) still(still, n, false);
    for (engine::Node* n : scene2CharactersToolHandPointers) still(still, n, false);
    for (engine::Node* n : {scene3CharactersToolUseHandPointers, Scene4HandPointers,
                            scene6HandPointers, scene7HandPointers})
        still(still, n, false);
    // One range test covers both arrays below, as both have kPatients entries.
    if (characterNumber >= 0 && characterNumber < static_cast<int>(characterToolUse.size())) {
        const auto p = static_cast<std::size_t>(characterNumber);
        still(still, characterToolUse[p], true);
        still(still, scene2CharacterToolUse[p], true);
    }
    still(still, scene4ToolUse, true);
    still(still, scene7ToolUse, true);
    for (engine::Node* n : scene3CharactersToolsUse) still(still, n, true);
    for (engine::Node* n : scene6CharacterToolsUse) still(still, n, true);
}

void GameManager::Update() {
    // Read every frame: a choice made on the panel holds the hints at once.
    if (SettingsPanel::ReducedMotion(engine())) HoldHintsStill();
    // Pointers to members let one loop serve four effects whose flags are separate fields.
    struct Effect {
        bool GameManager::*start;
        bool GameManager::*complete;
        bool GameManager::*seen;
        engine::Node* node;
    };
    const int p = characterNumber;
    // Built anew on each call because the nodes depend on the patient. The first three effects sit
    // on the stage-1 figure, the last on the stage-2 figure.
    const Effect effects[] = {
        {&GameManager::bpMachineParticleSystemStart, &GameManager::bpMachineParticleSystemComplete,
         &GameManager::bpMachineParticleSeen,
         Child(characters[p], treatment::stage1::patient::bpEffect)},
        {&GameManager::thermometerParticleSystemStart,
         &GameManager::thermometerParticleSystemComplete, &GameManager::thermometerParticleSeen,
         Child(characters[p], treatment::stage1::patient::feverEffect)},
        {&GameManager::sthethoscopeParticleSystemStart,
         &GameManager::sthethoscopeParticleSystemComplete, &GameManager::sthethoscopeParticleSeen,
         Child(characters[p], treatment::stage1::patient::heartEffect)},
        {&GameManager::oxygenMaskParticleSystemStart,
         &GameManager::oxygenMaskParticleSystemComplete, &GameManager::oxygenMaskParticleSeen,
         Child(scene2Characters[p], treatment::stage2::patient::breathEffect)},
    };
    for (const Effect& e : effects) {
        // The start flag is not lowered here, so the seen flag is what limits an effect to one
        // coroutine. Without it, 60 frames a second would start about 90 of them during the 1.5 s
        // wait.
        if (this->*e.start && !(this->*e.seen)) {
            this->*e.seen = true;
            StartCoroutine(ParticleSystemComplete(&(this->*e.complete)));
        }
        // The complete flag stays up, so the node is switched off again on later frames even if
        // something turns it back on.
        if (this->*e.complete) e.node->SetActive(false);
    }

    // Medicine is kept out of the table because its end does more than hide a node: it also
    // changes the face, starts the ad wait and brings up the pop-up.
    if (medicineParticleSystemStart && !medicineParticleSeen) {
        medicineParticleSeen = true;
        StartCoroutine(MedicineParticleSystemComplete());
    }
    // The chew reaction runs once: lowering the start flag is what keeps it from running again.
    if (medicineParticleSystemComplete && medicineParticleSystemStart) {
        medicineParticleSystemStart = false;
        Child(scene2Characters[p], treatment::stage2::patient::tummyEffect)->SetActive(false);
        ShowExpression(2, 0);
        StartCoroutine(addelay());
        LogPlacement(engine(), "Show_Ad_On_After_Tablet_Chew", false);
    }
}

// Writes through the pointer after the wait, so the flag must outlive it. Update passes the
// address of a member of this object.
engine::Routine GameManager::ParticleSystemComplete(bool* completeFlag) {
    co_await engine::WaitForSeconds(kEffectSwitchOffDelay);
    *completeFlag = true;
}

engine::Routine GameManager::MedicineParticleSystemComplete() {
    co_await engine::WaitForSeconds(kEffectSwitchOffDelay);
    medicineParticleSystemComplete = true;
    // PopUpShow waits before it shows anything, so the text set after it is started is in place in
    // time. At a wait scale of 1 the pop-up comes 1.5 + 2.5 = 4 s after the medicine effect is
    // noticed.
    if (!popUpShowed) {
        StartCoroutine(PopUpShow());
        popUpPatientDetail->SetText(
            engine().words().Tr(kStagePopUpContext, PatientRowOf(characterNumber).afterMedicine));
        popUpShowed = true;
        scene2AllTasksComplete = true;
    }
}

// Gives notice of an ad for one second, then asks for it. The readiness test governs the notice
// alone: the interstitial is requested and adText hidden whichever way it went.
engine::Routine GameManager::addelay() {
    if (AdsManager* ads = AdsManagerIfPresent().get(); ads && ads->AdIsReady())
        SetActive(adText, true);
    co_await engine::WaitForSeconds(1.0);
    CallAdsIfPresent(&AdsManager::ShowInterstitial);
    SetActive(adText, false);
}

// ---------------------------------------------------------------------------------------------
// Patient expression

std::string GameManager::PatientClip(int patient, std::string_view suffix) {
    // Patients count from 0 but clip names from 1, so patient 4 gives a name that starts with
    // "Character5".
    return "Character" + std::to_string(patient + 1) + std::string(suffix);
}

// The range check guards the unchecked array index below. Callers still have to check the index of
// a sprite within the set, as ShowExpression does.
const std::vector<engine::SpriteRef>& GameManager::LipSpritesOf(int patient) const {
    if (patient < 0 || patient >= kPatients)
        engine::Fatal("no lip set for patient " + std::to_string(patient));
    return characterLipSprites[static_cast<std::size_t>(patient)];
}

// Sets the mouth to lip sprite k and replays the same eyebrow clip whatever k is. Any stage other
// than 1 selects the stage-2 nodes.
void GameManager::ShowExpression(int stage, int k) {
    const int p = characterNumber;
    engine::Node* patient = stage == 1 ? characters[p] : scene2Characters[p];
    engine::Node* lip = stage == 1 ? charactersLip[p] : scene2CharactersLip[p];
    engine::Node* eyebrow = Child(patient, stage == 1 ? treatment::stage1::patient::eyebrows
                                                      : treatment::stage2::patient::eyebrows);
    RequireComponent<engine::ClipPlayer>(*eyebrow).Play("CharactersEyeBrowAnim");
    const auto& lips = LipSpritesOf(p);
    // Valid values run from 0 to size - 1, so an empty lip set rejects every k.
    if (k < 0 || static_cast<std::size_t>(k) >= lips.size()) {
        engine::Fatal("scene asset broken: patient " + std::to_string(p) + " has no lip sprite " +
                      std::to_string(k));
    }
    if (!lip) engine::Fatal("scene asset broken: no lip image for patient " + std::to_string(p));
    RequireComponent<engine::Image>(*lip).SetSprite(lips[static_cast<std::size_t>(k)]);
}

// ---------------------------------------------------------------------------------------------
// Controls

void GameManager::BackToMainMenu() {
    settings.soundManager->SmallButtonSoundClip();
    engine().LoadScene("2-MainMenu");
}

void GameManager::Setting() { SettingsPanel::Setting(settings); }

void GameManager::Sound() { SettingsPanel::Sound(engine(), settings); }

void GameManager::ApplyStoredSound() { SettingsPanel::ApplyStored(engine(), settings); }

// The calls in this class use indexes 0 to 5, so a scene with fewer than six background images
// stops when a route reaches a missing one.
void GameManager::SetBackground(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= backGroundImages.size()) {
        engine::Fatal("scene asset broken: no background image " + std::to_string(index));
    }
    if (!backGroundImage)
        engine::Fatal("scene asset broken: the treatment scene has no backGroundImage");
    RequireComponent<engine::Image>(*backGroundImage)
        .SetSprite(backGroundImages[static_cast<std::size_t>(index)]);
}

// ---------------------------------------------------------------------------------------------
// Pop-up

void GameManager::PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete() {
    StartCoroutine(PopUpShow());
}

// Clearing popUpClosing_ once the pop-up is visible arms the OK button again; until then, presses
// left over from the last closing are ignored. The node is activated before its clip is played.
engine::Routine GameManager::PopUpShow() {
    co_await engine::WaitForSeconds(kPopUpDelay * SettingsPanel::WaitScale(engine()));
    SetActive(popUp, true);
    popUpClosing_ = false;
    RequireComponent<engine::ClipPlayer>(*popUp).Play("PopUpAnim");
}

// Hides the pop-up while the next stage is already open beneath it. The pace is read once, so a
// settings change during the waits does not affect this closing.
engine::Routine GameManager::PopUpClose() {
    // The waits between stages follow the parent's pace.
    const double pace = SettingsPanel::WaitScale(engine());
    co_await engine::WaitForSeconds(1.0 * pace);
    SetActive(popUp, false);
    ++temp;
    // Every second closing shows the ad notice. From 0, the first closing leaves temp at 1 and
    // ends after 1.0 + 0.5 = 1.5 s at pace 1; the second reaches 2, resets it to 0 and ends after
    // 1.0 + 1.5 + 0.5 = 3 s.
    if (temp % 2 == 0) {
        temp = 0;
        SetActive(adText, true);
        co_await engine::WaitForSeconds(1.5 * pace);
    }
    co_await engine::WaitForSeconds(0.5 * pace);
    SetActive(adText, false);
}

// Starts the close clip and opens the next stage in the same call, without waiting for the pop-up
// to go. If no row matches, the pop-up just closes.
void GameManager::PopUpCloseAnimationByButton() {
    if (popUpClosing_) return;
    popUpClosing_ = true;
    RequireComponent<engine::ClipPlayer>(*popUp).Play("PopUpCloseAnim");
    settings.soundManager->SmallButtonSoundClip();

    // The switchboard: the first row whose test holds runs; each row clears its own flag. Each
    // row begins its stage (logged as stage_start) or, with stage 0, ends the treatment.
    struct Row {
        bool (*test)(const GameManager&);
        void (GameManager::*open)();
        const char* stage;
    };
    // Order matters where two rows test the same flag: the narrower test comes first and the plain
    // one catches the rest. Were the two stage-2 rows swapped, everyone would go straight to stage
    // 6; were the stage-3 rows swapped, stage 4 would be unreachable.
    static const Row rows[] = {
        {[](const GameManager& g) { return g.scene1AllTasksComplete; }, &GameManager::OpenStage2,
         "2"},
        {[](const GameManager& g) {
             return g.scene2AllTasksComplete &&
                    !PatientRowOf(g.characterNumber).medicineThenInjection;
         },
         &GameManager::OpenStage3, "3"},
        {[](const GameManager& g) { return g.scene2AllTasksComplete; },
         &GameManager::OpenStage6ForPatient1, "6"},
        {[](const GameManager& g) { return g.scene3AllTasksComplete && g.gamePlay == 0; },
         &GameManager::OpenStage4, "4"},
        {[](const GameManager& g) { return g.scene3AllTasksComplete; }, &GameManager::OpenStage7,
         "7"},
        {[](const GameManager& g) { return g.scene4AllTasksComplete; }, &GameManager::OpenStage5,
         "5"},
        {[](const GameManager& g) { return g.scene5AllTasksComplete || g.scene7AllTasksComplete; },
         &GameManager::OpenStage6, "6"},
        {[](const GameManager& g) { return g.scene6AllTasksComplete; }, &GameManager::EndTreatment,
         nullptr},
    };
    for (const Row& row : rows) {
        if (row.test(*this)) {
            if (row.stage) {
                LogGameEvent(engine(), "stage_start", "stage", row.stage);
            } else {
                // Logged before the opener runs, because EndTreatment loads another scene.
                LogGameEvent(engine(), "treatment_end");
            }
            (this->*row.open)();
            return;
        }
    }
}

void GameManager::OpenStage2() {
    const int p = characterNumber;
    SetActive(scene1, false);
    SetActive(scene2, true);
    SetActive(scene2Characters[p], true);
    SetActive(scene2CharacterToolUse[p], true);
    SetActive(scene2CharactersToolHandPointers[p], true);
    SetActive(Child(scene2CharactersToolHandPointers[p],
                    treatment::stage2::handPointers::oxygenMaskHints),
              true);
    // Left raised, this flag would match the first row again at the next OK and reopen stage 2.
    // The flags cleared by the other stage openers follow the same rule.
    scene1AllTasksComplete = false;
    // Asked for ahead of time, to give the ad a chance to load before addelay shows it after the
    // medicine.
    CallAdsIfPresent(&AdsManager::RequestInterstitial);
    LogPlacement(engine(), "Send_Ad_Request_On_First_PopUp_Ok", true);
}

void GameManager::OpenStage3() {
    SetActive(scene2, false);
    SetActive(scene3, true);
    SetActive(scene3Characters[characterNumber], true);
    CallAdsIfPresent(&AdsManager::HideBanner);
    SetBackground(1);
    // Figures differ by patient, but the tools and hand of this stage are shared, so entry 0
    // serves everyone who gets here. An empty vector makes at() throw.
    SetActive(scene3CharactersToolsUse.at(0), true);
    SetActive(scene3CharactersHand.at(0), true);
    SetActive(scene3CharactersToolUseHandPointers, true);
    SetActive(
        Child(scene3CharactersToolUseHandPointers, treatment::stage3::handPointers::handTightHints),
        true);
    scene2AllTasksComplete = false;
}

// Jumps from stage 2 to stage 6. The figure comes from characterNumber, while hands and tools use
// the fixed variant 1, so the medicineThenInjection row must belong to a patient with that
// variant.
void GameManager::OpenStage6ForPatient1() {
    SetActive(scene2, false);
    SetActive(scene3, true);
    SetActive(scene3Characters[characterNumber], true);
    CallAdsIfPresent(&AdsManager::HideBanner);
    SetBackground(2);
    SetActive(scene3, false);
    CallAdsIfPresent(&AdsManager::ShowBanner);
    SetActive(scene6, true);
    SetActive(scene6Characters[characterNumber], true);
    SetActive(scene6CharacterHands[1], true);
    SetActive(scene6CharacterToolsUse[1], true);
    ShowVeinTapHint("ViensHandPointerCharacter2Anim");
    scene2AllTasksComplete = false;
}

void GameManager::OpenStage4() {
    SetActive(scene3, false);
    CallAdsIfPresent(&AdsManager::ShowBanner);
    SetActive(scene4, true);
    SetActive(scene4ToolUse, true);
    SetActive(Scene4HandPointers, true);
    SetActive(Child(Scene4HandPointers, treatment::stage4::handPointers::syringHints), true);
    SetBackground(3);
    scene3AllTasksComplete = false;
    // This request is for the interstitial that OpenStage5 shows through addelay.
    CallAdsIfPresent(&AdsManager::RequestInterstitial);
    LogPlacement(engine(), "Send_Ad_Request_On_Third_PopUp_Ok", true);
}

// Stands in for stages 4 and 5 on the other route. The ad requested here is shown when OpenStage6
// finds the stage-7 flag raised.
void GameManager::OpenStage7() {
    SetActive(scene3, false);
    CallAdsIfPresent(&AdsManager::HideBanner);
    SetActive(scene7, true);
    SetActive(Child(scene7HandPointers, treatment::stage7::handPointers::takeTheInjection), true);
    SetBackground(5);
    scene3AllTasksComplete = false;
    CallAdsIfPresent(&AdsManager::RequestInterstitial);
    LogPlacement(engine(), "Send_Ad_Request_On_Third_PopUp_Ok", true);
}

void GameManager::OpenStage5() {
    SetActive(scene4, false);
    SetActive(scene5, true);
    CallAdsIfPresent(&AdsManager::HideBanner);
    SetBackground(4);
    StartCoroutine(TurningOnJoyStickScript());
    scene4AllTasksComplete = false;
    // Started, not awaited: the stage is set up at once while the one-second notice runs
    // alongside.
    StartCoroutine(addelay());
    LogPlacement(engine(), "Show_Ad_On_Magnifier_Arrival", false);
}

void GameManager::OpenStage6() {
    const int p = characterNumber;
    // Must be read before the flag is cleared at the end. The ad belongs to the stage-7 route
    // alone, since the other route had its own on opening stage 5.
    if (scene7AllTasksComplete) {
        StartCoroutine(addelay());
        LogPlacement(engine(), "Show_Ad_On_Fourth_PopUp_Ok", false);
    }
    // Either stage 5 or stage 7 may have led here, so both are switched off.
    SetActive(scene5, false);
    SetActive(scene6, true);
    SetActive(scene7, false);
    CallAdsIfPresent(&AdsManager::HideBanner);
    SetBackground(1);
    SetActive(scene6Characters[p], true);
    // Variant 2 is patient 4, who starts with the vein taps; the rest start with the squeeze hint.
    // Patient 1 is expected through OpenStage6ForPatient1, so variant 1 has no branch here.
    if (VariantOf(p) == 2) {
        SetActive(scene6CharacterHands[2], true);
        SetActive(scene6CharacterToolsUse[2], true);
        ShowVeinTapHint("ViensHandPointerCharacter5Anim");
    } else {
        SetActive(scene6CharacterHands[0], true);
        SetActive(scene6CharacterToolsUse[0], true);
        SetActive(Child(scene6HandPointers, treatment::stage6::handPointers::squeezeHint), true);
    }
    // One row tests both flags, so both are cleared. If either stayed up, that row would win over
    // the later EndTreatment row and stage 6 would reopen.
    scene5AllTasksComplete = false;
    scene7AllTasksComplete = false;
}

// Patients 1 and 4 start stage 6 with the vein taps, each with the hint clip named for them.
void GameManager::ShowVeinTapHint(const char* clip) {
    // The hint group is switched on before the clip is played on a node within it.
    Child(scene6HandPointers, treatment::stage6::handPointers::veinsHints)->SetActive(true);
    RequireComponent<engine::ClipPlayer>(
        *Child(scene6HandPointers, treatment::stage6::handPointers::tapTheVeins))
        .Play(clip);
}

// Flips the stored route for the next treatment's Start to read: 0 becomes 1, anything else
// becomes 0. This also happens after a treatment that skipped stage 3 and so did not use the
// route. The value is saved before the scene changes.
void GameManager::EndTreatment() {
    SetActive(scene6, false);
    if (store::KeyValueStore* s = StoredSettings::Store(engine())) {
        s->SetInt("GamePlay", gamePlay == 0 ? 1 : 0);
        s->Save();
    } else {
        spdlog::warn("no key-value store: the next treatment takes the same route");
    }
    engine().LoadScene("7-EndScene");
}
