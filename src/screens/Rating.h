#pragma once

#include <array>

#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

class SoundManager;

// The persistent rate-us dialog with five stars. Tapping a star fills the stars up to it and shows
// the rate and not-now buttons; the rate button goes to the store page whatever the number of
// stars. A later copy destroys itself when it wakes.
class Rating : public engine::Behaviour {
  public:
    engine::Node* rateUs = nullptr;
    std::array<engine::Node*, 5> Stars{};  // each with an image and a child 0
    engine::SpriteRef filled;
    engine::SpriteRef Empty;
    static Rating* instance;
    engine::ClipPlayer* StarAnimator = nullptr;  // the stars' attention animation
    engine::Node* rateUsButton = nullptr;        // its default clip is the button's tween
    engine::Node* NotNowButton = nullptr;
    SoundManager* soundManager = nullptr;

    Rating();

    void OpenRateus();
    void StarSelected(int i);
    void RateUs();
    void CloseRateUs();
    bool isOpen() const { return rateUs && rateUs->activeInHierarchy(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void SetStar(int i, const engine::SpriteRef& sprite);
    void SetShine(int i, bool on);
    void EnableStarAnimator(bool on);
};
