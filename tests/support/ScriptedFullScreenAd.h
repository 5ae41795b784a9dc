#pragma once

#include <string>
#include <utility>

#include "platform/ads/FullScreenAd.h"

namespace ads {

// A full-screen ad whose life a test scripts: it is shown when the game says so, and opens, closes,
// fails or is clicked when the test says so. Each of those returns false when a real ad could not
// raise it (never shown, or destroyed), so a test notices a script that cannot happen.
template <typename Base>
class ScriptedFullScreenAd : public Base {
  public:
    explicit ScriptedFullScreenAd(std::string unitId) : unitId_(std::move(unitId)) {}

    bool CanShowAd() const override { return showable_ && !destroyed_ && showCount_ == 0; }
    void Destroy() override { destroyed_ = true; }

    const std::string& unitId() const { return unitId_; }
    bool destroyed() const { return destroyed_; }
    int showCount() const { return showCount_; }
    // False: the ad has expired and can no longer be shown.
    void SetShowable(bool on) { showable_ = on; }

    bool Open() { return shownAndAlive() && Raise(&FullScreenContentEvents::onOpened); }
    bool Close() { return shownAndAlive() && Raise(&FullScreenContentEvents::onClosed); }
    bool Click() { return shownAndAlive() && Raise(&FullScreenContentEvents::onClicked); }
    bool FailToShow(const AdError& error) {
        return shownAndAlive() && Raise(&FullScreenContentEvents::onFailedToShow, error);
    }

  protected:
    void RecordShow() { ++showCount_; }
    bool shownAndAlive() const { return showCount_ > 0 && !destroyed_; }

    // The handler is copied first: it may destroy this ad or replace its handlers.
    template <typename Member, typename... Args>
    bool Raise(Member member, const Args&... args) {
        auto handler = this->events.*member;
        if (handler) handler(args...);
        return true;
    }

  private:
    std::string unitId_;
    bool showable_ = true;
    bool destroyed_ = false;
    int showCount_ = 0;
};

}  // namespace ads
