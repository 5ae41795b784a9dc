#pragma once

#include <vector>

#include "audio/SettingsPanel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Sprite.h"

// The end screen after a finished treatment: the treated patient's card, a praise sound, an
// interstitial offered 2 s in, and then the next-patient button, which opens the next patient's
// detail screen. The home button leads to the main menu. The back key does nothing here.
class EndSceneManager : public engine::Behaviour {
  public:
    std::vector<engine::Node*> characters;  // one end card per patient, in patient-number order
    int characterNumber = 0;
    engine::Node* nextbutton = nullptr;      // hidden until the ad step is over
    engine::Node* adscomingpanel = nullptr;  // on only in the step that calls the interstitial
    engine::Node* LOADING = nullptr;         // no operation of this screen shows it

    SettingsControls settings;  // the settings panel and sound toggle

    EndSceneManager();

    void NextPatient();
    void BackToMainMenu();
    void Setting();
    void Sound();

    void Start() override;

  private:
    engine::Routine ChildGiggleSound();
    engine::Routine addelay();
};
