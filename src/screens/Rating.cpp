/*
 * Keeps one rating dialog across scenes and drives its stars, buttons and animation. Awake settles
 * which copy survives, and Start ends in a fatal error if a field the other methods rely on is not
 * set. A round goes from OpenRateus through StarSelected, which may repeat, to CloseRateUs, and
 * the closing step prepares the star pictures for the next opening.
 */
#include "screens/Rating.h"

#include <string>

#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "screens/RatingNodes.h"
#include "screens/ScreenServices.h"
#include "screens/SingleInstance.h"

Rating* Rating::instance = nullptr;

namespace {

template <int I>
const engine::Node* Star(const Rating& rating) {
    return rating.Stars[I];
}

// One row per star, checked in Start, since SetShine later follows the same child link without a
// check.
const engine::NodeContract<Rating> kRatingContracts[] = {
    {"Stars[0]", &Star<0>, {rating::Stars::shine}}, {"Stars[1]", &Star<1>, {rating::Stars::shine}},
    {"Stars[2]", &Star<2>, {rating::Stars::shine}}, {"Stars[3]", &Star<3>, {rating::Stars::shine}},
    {"Stars[4]", &Star<4>, {rating::Stars::shine}},
};

}  // namespace

Rating::Rating() {
    Expose("OpenRateus", [this] { OpenRateus(); });
    Expose("RateUs", [this] { RateUs(); });
    Expose("CloseRateUs", [this] { CloseRateUs(); });
}

void Rating::Awake() { TakeSingleInstance(*this, instance); }

void Rating::Start() {
    // The surviving sound player: by the first start step every object of the scene has woken, so
    // the player made after the dialog in the same scene is the instance by now.
    engine::RequireObjects(*this, soundManager);
    const std::string at = " at '" + node()->Path() + "'";
    if (!rateUs || !StarAnimator || !rateUsButton || !NotNowButton || !filled || !Empty)
        engine::Fatal("scene asset broken: a field of Rating" + at + " is not set");
    engine::CheckContracts<Rating>(kRatingContracts, *this);
    for (engine::Node* star : Stars) engine::RequireComponent<engine::Image>(*star);
    engine::RequireComponent<engine::ClipPlayer>(*rateUsButton);
}

void Rating::OnDestroy() { ReleaseSingleInstance(*this, instance); }

void Rating::SetStar(int i, const engine::SpriteRef& sprite) {
    engine::RequireComponent<engine::Image>(*Stars[i]).SetSprite(sprite);
}

void Rating::SetShine(int i, bool on) {
    engine::Child(Stars[i], rating::Stars::shine)->SetActive(on);
}

void Rating::EnableStarAnimator(bool on) {
    if (on) {
        StarAnimator->Play();
    } else {
        StarAnimator->Stop();
    }
}

void Rating::OpenRateus() {
    rateUsButton->SetActive(false);
    NotNowButton->SetActive(false);
    // The first two stars are left alone because CloseRateUs fills them again, so a reopened
    // dialog shows two filled stars and three empty ones.
    for (int i = 2; i < 5; ++i) SetStar(i, Empty);
    rateUs->SetActive(true);
    EnableStarAnimator(true);
}

// The index counts from 0: for i = 3 all five stars are emptied, then 0 to 3 are filled and star 4
// stays empty. An i above 4 fills all five and a negative one fills none.
void Rating::StarSelected(int i) {
    engine::RequireComponent<engine::ClipPlayer>(*rateUsButton).Play();
    EnableStarAnimator(false);
    for (int k = 0; k < 5; ++k) SetStar(k, Empty);
    // The sparkles of the last three stars go once the player has chosen, for good.
    for (int k = 2; k < 5; ++k) SetShine(k, false);
    for (int k = 0; k <= i && k < 5; ++k) SetStar(k, filled);
    rateUsButton->SetActive(true);
    NotNowButton->SetActive(true);
}

void Rating::RateUs() {
    soundManager->ButtonSoundClip();
    CallAdsIfPresent(&AdsManager::RateUs);
}

// Hiding rateUs makes isOpen false, which hands the back key back to the menu below.
void Rating::CloseRateUs() {
    rateUs->SetActive(false);
    EnableStarAnimator(true);
    for (int i = 0; i < 2; ++i) SetStar(i, filled);
}
