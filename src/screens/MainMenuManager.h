#pragma once

#include <vector>

#include "audio/SettingsPanel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

// The main menu: play leads to the patient selection; rate-us opens the persistent rating dialog
// over the menu; privacy and more games each ask first in a small pop-up before a page opens. The
// back key opens the quit pop-up and, while it is open, closes it. The corner panel slides only
// the sound button: the menu has no home button.
class MainMenuManager : public engine::Behaviour {
  public:
    engine::Node* popUp = nullptr;  // the quit pop-up's backdrop
    engine::Node* quit = nullptr;   // the quit pop-up's question with its yes and no buttons
    // Its default clip opens the quit pop-up's container, "PopUpCloseAnim" closes it.
    engine::ClipPlayer* containerAnimation = nullptr;
    bool quitPopUp = false;
    engine::Node* PRIVACYPOPUP = nullptr;
    engine::Node* MORGAMESPOPUP = nullptr;

    // The settings panel and sound toggle; the menu has no home button.
    SettingsControls settings{.withHome = false};

    MainMenuManager();

    void PlayButton();
    void RateUs();
    void PrivacyPolicy();
    void PRIVACYYES();
    void PRIVACYCLOSE();
    void moreGames();
    void MORGAMEYES();
    void MORGAMESCLOSE();
    void Quit();
    void QuitNoButton();
    void QuitYesButton();
    void Setting();
    void Sound();

    void Start() override;
    void Update() override;

  private:
    engine::Routine QuitPopUpClose();
    engine::RoutineId closing_ = 0;
};
