#pragma once

#include <span>
#include <vector>

#include "audio/SettingsPanel.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ChildLink.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

// The links that the patient detail screen follows by child index, below one detail card
// (characters[p]).
namespace patientDetail::characters {
inline constexpr engine::ChildLink complaint{2, "complaint"};
}  // namespace patientDetail::characters

// The patient detail screen: the card of the stored patient with a complaint that says which
// treatment follows. Next starts the treatment, home leads to the main menu and the back key to
// the patient selection.
class PatientDetailManager : public engine::Behaviour {
  public:
    std::vector<engine::Node*> characters;  // one card per patient, in patient-number order
    int characterNumber = 0;
    int gamePlay = 0;
    engine::Node* LOADING = nullptr;

    SettingsControls settings;  // the settings panel and sound toggle

    PatientDetailManager();

    void Next();
    void BackToCharacterSelection();
    void BackToMainMenu();
    void Setting();
    void Sound();

    void Start() override;
    void Update() override;

    // The complaint that announces the treatment for `patient` on route `gamePlay`.
    static const char* Complaint(int patient, int gamePlay);
    // The child-index contracts that the controller follows from its fields.
    static std::span<const engine::NodeContract<PatientDetailManager>> Contracts();
};
