/*
 * Runs the end screen: shows the stored patient's card, plays the praise and offers an ad before
 * letting the player go on. Start checks the scene's nodes, reads the patient number and starts
 * the coroutines; addelay holds nextbutton back until the ad step is over. NextPatient then works
 * out the following patient, saves the number and opens the detail screen, so the store carries
 * the choice between scenes.
 */
#include "screens/EndSceneManager.h"

#include <algorithm>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SettingsPanel.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/store/KeyValueStore.h"
#include "screens/ScreenServices.h"
#include "services/Patients.h"

namespace {

constexpr double kGiggleAfter = 1.0;
constexpr double kAdOfferedAfter = 2.0;
// Game time: it stands still while an interstitial is on screen, so the button comes a second
// after the ad has closed.
constexpr double kButtonAfterAd = 1.0;

constexpr const char* kScreen = "end screen";

}  // namespace

EndSceneManager::EndSceneManager() {
    Expose("NextPatient", [this] { NextPatient(); });
    Expose("BackToMainMenu", [this] { BackToMainMenu(); });
    Expose("Setting", [this] { Setting(); });
    Expose("Sound", [this] { Sound(); });
}

void EndSceneManager::Start() {
    engine::RequireObjects(*this, settings.soundManager, settings.musicManager);
    // Both the count and the pointers are checked here, because the card is later picked by
    // patient number and used without another test.
    const bool cardsSet = characters.size() == kPatients &&
                          std::ranges::none_of(characters, [](auto* c) { return c == nullptr; });
    if (!cardsSet || !nextbutton || !adscomingpanel) {
        engine::Fatal("scene asset broken: the end screen needs " + std::to_string(kPatients) +
                      " cards, nextbutton and adscomingpanel");
    }

    SettingsPanel::ApplyStored(engine(), settings);

    characterNumber = StoredPatient(engine(), kScreen);
    // Switches one card on and none off, so the cards must start inactive.
    characters[static_cast<std::size_t>(characterNumber)]->SetActive(true);

    settings.soundManager->GoodJob();
    // The giggle depends on a flag in the patient's table row and runs beside the ad step, not
    // before it.
    if (PatientRowOf(characterNumber).giggles) StartCoroutine(ChildGiggleSound());
    StartCoroutine(addelay());
    CallAdsIfPresent(&AdsManager::ShowBanner);
}

void EndSceneManager::NextPatient() {
    settings.soundManager->SelectCharacter();
    // Wraps round at the end: with seven patients, 2 leads to 3 and 6 leads back to 0.
    const int next = characterNumber >= kPatients - 1 ? 0 : characterNumber + 1;
    // Saved at once, whichever patient comes next: the detail screen reads it from the store, and
    // the choice must outlive the app being killed on the way.
    StoreInts(engine(), kScreen, {{"CharacterSelected", next}});
    engine().LoadScene("5-PatientDetail");
}

void EndSceneManager::BackToMainMenu() {
    settings.soundManager->SmallButtonSoundClip();
    engine().LoadScene("2-MainMenu");
}

void EndSceneManager::Setting() { SettingsPanel::Setting(settings); }

void EndSceneManager::Sound() { SettingsPanel::Sound(engine(), settings); }

engine::Routine EndSceneManager::ChildGiggleSound() {
    co_await engine::WaitForSeconds(kGiggleAfter);
    settings.soundManager->ChildGiggle();
}

engine::Routine EndSceneManager::addelay() {
    // Hidden at the start of the ad step, so the scene may leave the button active.
    nextbutton->SetActive(false);
    co_await engine::WaitForSeconds(kAdOfferedAfter);
    // With no ads manager the block is skipped and the rest still runs, so the button appears
    // after 2 + 1 = 3 s.
    AdsManagerIfPresent().IfPresent([this](AdsManager& ads) {
        // The panel announces an ad only if one is ready; the interstitial is requested either
        // way.
        if (ads.AdIsReady()) adscomingpanel->SetActive(true);
        ads.ShowInterstitial();
    });
    // No wait lies between switching the panel on and off, so it is on just for the
    // ShowInterstitial call. It is switched off even if it was never on.
    adscomingpanel->SetActive(false);
    co_await engine::WaitForSeconds(kButtonAfterAd);
    nextbutton->SetActive(true);
    LogPlacement(engine(), "Show_Ad_On_Level_Complete", false);
}
