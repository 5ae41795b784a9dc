/*
 * Runs the main menu by turning button presses and the back key into scene changes, small pop-ups
 * and calls to services that may be absent. Start has to succeed before a handler runs, because
 * the handlers use the sound player and the pop-up nodes without checking them. The quit pop-up
 * spans several methods: Quit opens it and sets quitPopUp, QuitNoButton starts the closing clip,
 * and the QuitPopUpClose routine hides the nodes and clears the flag. The banner is hidden for as
 * long as that pop-up is up.
 */
#include "screens/MainMenuManager.h"

#include <string>

#include "audio/MusicManager.h"
#include "audio/SettingsPanel.h"
#include "audio/SoundManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "screens/Rating.h"
#include "screens/ScreenServices.h"
#include "services/CrossPromo.h"

namespace {

constexpr const char* kScreen = "main menu";
constexpr const char* kPlayPlacement = "Send_Ad_Request_On_Play_Button";
// Seconds from the start of the closing clip to the hiding of the pop-up. Change it together with
// the length of PopUpCloseAnim, or the clip is cut off or its last frame lingers.
constexpr double kQuitPopUpCloses = 0.5;

void Require(bool set, const char* what) {
    if (!set) engine::Fatal(std::string("scene asset broken: the main menu has no ") + what);
}

}  // namespace

// The strings are the names by which callers outside this class reach the handlers, so renaming a
// method must leave its string alone unless the bindings change too.
MainMenuManager::MainMenuManager() {
    Expose("PlayButton", [this] { PlayButton(); });
    Expose("RateUs", [this] { RateUs(); });
    Expose("PrivacyPolicy", [this] { PrivacyPolicy(); });
    Expose("PRIVACYYES", [this] { PRIVACYYES(); });
    Expose("PRIVACYCLOSE", [this] { PRIVACYCLOSE(); });
    Expose("moreGames", [this] { moreGames(); });
    Expose("MORGAMEYES", [this] { MORGAMEYES(); });
    Expose("MORGAMESCLOSE", [this] { MORGAMESCLOSE(); });
    Expose("Quit", [this] { Quit(); });
    Expose("QuitNoButton", [this] { QuitNoButton(); });
    Expose("QuitYesButton", [this] { QuitYesButton(); });
    Expose("Setting", [this] { Setting(); });
    Expose("Sound", [this] { Sound(); });
}

void MainMenuManager::Start() {
    CallAdsIfPresent(&AdsManager::ShowBanner);
    engine::RequireObjects(*this, settings.soundManager, settings.musicManager);
    Require(popUp, "popUp");
    Require(quit, "quit");
    Require(containerAnimation, "containerAnimation");
    Require(PRIVACYPOPUP, "PRIVACYPOPUP");
    Require(MORGAMESPOPUP, "MORGAMESPOPUP");
    // The dialog persists; the scene asset carries a copy so that the menu always has one.
    engine::RequireObject<Rating>(*this);
    SettingsPanel::ApplyStored(engine(), settings);
}

void MainMenuManager::Update() {
    if (!engine().input().backKeyDown()) return;
    // The back key closes the topmost pop-up; only over a bare menu does it ask about quitting.
    if (Rating::instance && Rating::instance->isOpen()) {
        Rating::instance->CloseRateUs();
    } else if (PRIVACYPOPUP->activeSelf()) {
        PRIVACYCLOSE();
    } else if (MORGAMESPOPUP->activeSelf()) {
        MORGAMESCLOSE();
    } else if (quitPopUp) {
        // quitPopUp stays true until the closing routine ends, so a second back key during the
        // close lands here again and restarts it instead of opening the pop-up anew.
        QuitNoButton();
    } else {
        Quit();
    }
}

void MainMenuManager::PlayButton() {
    settings.soundManager->PlaySoundClip();
    // Route 1 is the patient selection, the same scene that is loaded directly below.
    StoreInts(engine(), kScreen, {{"Loading", 1}});
    CallAdsIfPresent(&AdsManager::RequestInterstitial);
    LogPlacement(engine(), kPlayPlacement, true);
    engine().LoadScene("4-CharacterSelection");
}

void MainMenuManager::RateUs() {
    settings.soundManager->ButtonSoundClip();
    // There is no null check because Start has already required a Rating, which sets its instance
    // when it wakes.
    Rating::instance->OpenRateus();
}

void MainMenuManager::PrivacyPolicy() {
    settings.soundManager->ButtonSoundClip();
    PRIVACYPOPUP->SetActive(true);
}

// The pop-up closes even when there is no ads object to open the page.
void MainMenuManager::PRIVACYYES() {
    CallAdsIfPresent(&AdsManager::PrivacyPolicy);
    PRIVACYPOPUP->SetActive(false);
}

void MainMenuManager::PRIVACYCLOSE() { PRIVACYPOPUP->SetActive(false); }

void MainMenuManager::moreGames() {
    settings.soundManager->SmallButtonSoundClip();
    MORGAMESPOPUP->SetActive(true);
}

void MainMenuManager::MORGAMEYES() {
    CallAdsIfPresent(&AdsManager::MoreGames);
    MORGAMESPOPUP->SetActive(false);
}

void MainMenuManager::MORGAMESCLOSE() { MORGAMESPOPUP->SetActive(false); }

void MainMenuManager::Quit() {
    settings.soundManager->SmallButtonSoundClip();
    popUp->SetActive(true);
    containerAnimation->Play();
    quit->SetActive(true);
    quitPopUp = true;
    CallCrossPromoIfPresent(&CrossPromo::ShowCrossPromotionIcon);
    CallAdsIfPresent(&AdsManager::HideBanner);
}

void MainMenuManager::QuitNoButton() {
    settings.soundManager->SmallButtonSoundClip();
    containerAnimation->Play("PopUpCloseAnim");
    // A press during the close starts it over: the pop-up goes when the restarted clip ends.
    StopCoroutine(closing_);
    closing_ = StartCoroutine(QuitPopUpClose());
}

void MainMenuManager::QuitYesButton() {
    settings.soundManager->SmallButtonSoundClip();
    engine().application().Quit();
}

void MainMenuManager::Setting() { SettingsPanel::Setting(settings); }

void MainMenuManager::Sound() { SettingsPanel::Sound(engine(), settings); }

engine::Routine MainMenuManager::QuitPopUpClose() {
    co_await engine::WaitForSeconds(kQuitPopUpCloses);
    popUp->SetActive(false);
    quit->SetActive(false);
    quitPopUp = false;
    // Reverses the service calls made in Quit: the icon goes and the banner returns.
    CallCrossPromoIfPresent(&CrossPromo::HideCrossPromotionIcon);
    CallAdsIfPresent(&AdsManager::ShowBanner);
}
