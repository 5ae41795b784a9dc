/*
 * Runs the patient carousel, from checking the scene to opening the detail screen. Start ties each
 * card's button to its patient number and shows card temp; Next and Previous then move temp by
 * one, play a pair of swipe clips and lock the arrows. Coroutines do the delayed half: hiding the
 * card that left, whose index is in previousTemp, and unlocking the arrows. Choosing a patient
 * writes the number to the store first, and PATIENTDETAIL then changes scene after the ad step.
 */
#include "screens/CharaceterSelectionManager.h"

#include <string>

#include "audio/MusicManager.h"
#include "audio/SettingsPanel.h"
#include "audio/SoundManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/store/KeyValueStore.h"
#include "screens/ScreenServices.h"
#include "screens/SelectionNodes.h"
#include "services/OptionalServices.h"
#include "services/Patients.h"

namespace {

using Manager = CharaceterSelectionManager;

// Must stay shorter than the arrow lock. The card is hidden at 0.5 s by reading previousTemp, and
// the next press, possible from 1.0 s, overwrites that field; a shorter lock could leave an old
// card on show.
constexpr double kOldCardHiddenAfter = 0.5;
constexpr double kArrowsLockedFor = 1.0;
// Together with the next delay this puts 1.5 + 1.3 = 2.8 s of waiting between the tap and the
// detail screen.
constexpr double kAdOfferedAfter = 1.5;
constexpr double kDetailAfterAd = 1.3;

// Card I of the carousel, if the scene set it.
template <int I>
const engine::Node* Card(const Manager& m) {
    // The index is a template argument so that each card has its own plain function taking just
    // the manager, as the contract table needs. A list that is too short gives null, not a read
    // past its end.
    return I < static_cast<int>(m.characters.size()) ? m.characters[I] : nullptr;
}

template <int... I>
std::vector<engine::NodeContract<Manager>> CardContracts(std::integer_sequence<int, I...>) {
    // The pack expands to one contract per index, "characters[0]" up to "characters[6]" for seven
    // patients, each asking for the choose button's child index.
    return {{"characters[" + std::to_string(I) + "]",
             &Card<I>,
             {selection::characters::chooseButton}}...};
}

// The swipe clip of card `card`: "Character" + its number from 1 + what the clip does.
std::string SwipeClip(int card, const char* what) {
    // Cards count from 0 and clip names from 1: card 0 with "LeftSwipeAnim" gives
    // "Character1LeftSwipeAnim".
    return "Character" + std::to_string(card + 1) + what;
}

void SetActive(engine::Node* node, bool on) {
    if (!node) engine::Fatal("scene asset broken: a patient-selection node is missing");
    node->SetActive(on);
}

constexpr const char* kScreen = "patient selection";

}  // namespace

// Makes the methods callable by name. SelectCharacter is left out because it needs a number, which
// Start supplies through its listeners.
CharaceterSelectionManager::CharaceterSelectionManager() {
    Expose("Next", [this] { Next(); });
    Expose("Previous", [this] { Previous(); });
    Expose("BackToMainMenu", [this] { BackToMainMenu(); });
    Expose("Setting", [this] { Setting(); });
    Expose("Sound", [this] { Sound(); });
}

std::span<const engine::NodeContract<Manager>> CharaceterSelectionManager::Contracts() {
    // Static because the returned span only points into the vector and must not outlive it.
    static const std::vector<engine::NodeContract<Manager>> contracts =
        CardContracts(std::make_integer_sequence<int, kPatients>{});
    return contracts;
}

void CharaceterSelectionManager::Start() {
    engine::RequireObjects(*this, settings.soundManager, settings.musicManager);
    // Runs before the loop below, which follows the same child index on each card.
    engine::CheckContracts(Contracts(), *this);
    // Card i chooses patient i, whatever its button was bound to before.
    for (int i = 0; i < kPatients; ++i) {
        auto& button = engine::RequireComponent<engine::Button>(
            *engine::Child(characters[i], selection::characters::chooseButton));
        // Old listeners go first, or one tap could run two actions.
        button.RemoveAllListeners();
        // i is captured by value, so each button keeps its own number after the loop has ended.
        button.AddListener([this, i] { SelectCharacter(i); });
    }

    // Clears the 2 that SelectCharacter stores under this key.
    StoreInts(engine(), kScreen, {{"Loading", 0}});

    // Only switches a card on; the other cards have to be inactive in the scene already.
    SetActive(characters[temp], true);
    // Hiding the arrow at either end is what keeps temp within the cards, since Next and Previous
    // do not check it themselves. The scene may start on any card, so both ends are tested.
    if (temp == 0) SetActive(PreviousButton, false);
    if (temp == kPatients - 1) SetActive(NextButton, false);

    SettingsPanel::ApplyStored(engine(), settings);

    settings.soundManager->ChooseYourPatient();
    CallAdsIfPresent(&AdsManager::ShowBanner);
}

void CharaceterSelectionManager::Update() {
    if (engine().input().backKeyDown()) BackToMainMenu();
}

void CharaceterSelectionManager::BackToMainMenu() {
    settings.soundManager->SmallButtonSoundClip();
    engine().LoadScene("2-MainMenu");
}

void CharaceterSelectionManager::Next() {
    settings.soundManager->SwipePlayerSoundClip();
    CardClips(temp).Play(SwipeClip(temp, "LeftSwipeAnim"));
    // Started before previousTemp is updated, which works because the coroutine reads the field
    // only after its wait.
    StartCoroutine(CharacterDisable());
    // temp is still the old card here: with seven cards, leaving card 5 leads to card 6, the last
    // one.
    if (temp == static_cast<int>(characters.size()) - 2) SetActive(NextButton, false);
    previousTemp = temp;
    temp = temp + 1;
    SetActive(PreviousButton, true);
    // The incoming card is switched on before its clip is played on it.
    SetActive(characters[temp], true);
    CardClips(temp).Play(SwipeClip(temp, "RightComingAnim"));
    SetArrowsClickable(false);
    StartCoroutine(NextButtonAndPerviousButtonInteractableTrue());
}

void CharaceterSelectionManager::Previous() {
    settings.soundManager->SwipePlayerSoundClip();
    CardClips(temp).Play(SwipeClip(temp, "RightSwipeAnim"));
    StartCoroutine(CharacterDisable());
    SetActive(NextButton, true);
    previousTemp = temp;
    temp = temp - 1;
    // Leaving card 1 means card 0 is now on show, with nothing before it.
    if (previousTemp == 1) SetActive(PreviousButton, false);
    SetActive(characters[temp], true);
    CardClips(temp).Play(SwipeClip(temp, "LeftComingAnim"));
    SetArrowsClickable(false);
    StartCoroutine(NextButtonAndPerviousButtonInteractableTrue());
}

void CharaceterSelectionManager::SelectCharacter(int characterNumber) {
    settings.soundManager->SelectCharacter();
    // Stored before the coroutine starts, so the choice is in place well before the scene changes.
    StoreInts(engine(), kScreen, {{"CharacterSelected", characterNumber}, {"Loading", 2}});
    LogGameEvent(engine(), "patient_chosen", "patient", std::to_string(characterNumber));
    StartCoroutine(PATIENTDETAIL());
}

void CharaceterSelectionManager::Setting() { SettingsPanel::Setting(settings); }

void CharaceterSelectionManager::Sound() { SettingsPanel::Sound(engine(), settings); }

engine::Routine CharaceterSelectionManager::CharacterDisable() {
    co_await engine::WaitForSeconds(kOldCardHiddenAfter);
    SetActive(characters[previousTemp], false);
}

engine::Routine CharaceterSelectionManager::NextButtonAndPerviousButtonInteractableTrue() {
    co_await engine::WaitForSeconds(kArrowsLockedFor);
    SetArrowsClickable(true);
}

engine::Routine CharaceterSelectionManager::PATIENTDETAIL() {
    SetActive(LOADING, true);
    co_await engine::WaitForSeconds(kAdOfferedAfter);
    // Without an ads manager the call is skipped, but both waits still run and the detail screen
    // opens all the same.
    CallAdsIfPresent(&AdsManager::ShowInterstitial);
    LogPlacement(engine(), "Show_Ad_On_Patient_Selection", false);
    co_await engine::WaitForSeconds(kDetailAfterAd);
    engine().LoadScene("5-PatientDetail");
}

void CharaceterSelectionManager::SetArrowsClickable(bool on) {
    // Covers the hidden arrow too, so an arrow that is shown again later is not left locked.
    // Visibility is not touched.
    for (engine::Node* arrow : {NextButton, PreviousButton}) {
        if (!arrow) engine::Fatal("scene asset broken: a carousel arrow is missing");
        engine::RequireComponent<engine::Button>(*arrow).SetClickable(on);
    }
}

engine::ClipPlayer& CharaceterSelectionManager::CardClips(int card) {
    // The index is not checked: card must lie between 0 and the last card.
    return engine::RequireComponent<engine::ClipPlayer>(*characters[card]);
}
