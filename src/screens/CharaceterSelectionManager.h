#pragma once

#include <array>
#include <span>
#include <vector>

#include "audio/SettingsPanel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ChildLink.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

// The patient selection screen: a carousel of the seven patients, one card on show at a time.
// The arrows swipe the card on show out and its neighbour in, and are unclickable for 1 s after a
// press. Tapping the card chooses its patient, shows the loading overlay, offers an interstitial
// and opens the patient detail screen. The back key and the home button lead to the main menu.
class CharaceterSelectionManager : public engine::Behaviour {
  public:
    std::vector<engine::Node*> characters;  // one card per patient, in patient-number order
    engine::Node* NextButton = nullptr;
    engine::Node* PreviousButton = nullptr;
    int temp = 0;
    int previousTemp = 0;
    engine::Node* LOADING = nullptr;

    SettingsControls settings;  // the settings panel and sound toggle

    CharaceterSelectionManager();

    void Next();
    void Previous();
    void BackToMainMenu();
    void SelectCharacter(int characterNumber);
    void Setting();
    void Sound();

    void Start() override;
    void Update() override;

    // The child-index contracts that the controller follows from its fields.
    static std::span<const engine::NodeContract<CharaceterSelectionManager>> Contracts();

  private:
    engine::Routine CharacterDisable();
    engine::Routine NextButtonAndPerviousButtonInteractableTrue();
    engine::Routine PATIENTDETAIL();
    void SetArrowsClickable(bool on);
    engine::ClipPlayer& CardClips(int card);
};
