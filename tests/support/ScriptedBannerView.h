#pragma once

#include <string>

#include "platform/ads/BannerView.h"

namespace ads {

// A banner view whose loads a test completes or fails. It is visible while it has loaded, has not
// been hidden since, and is not destroyed.
class ScriptedBannerView final : public BannerView {
  public:
    ScriptedBannerView(std::string unitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request) override;
    void Show() override { hidden_ = false; }
    void Hide() override { hidden_ = true; }
    void Destroy() override { destroyed_ = true; }

    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    int loadCount() const { return loadCount_; }
    const AdRequest& lastRequest() const { return lastRequest_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    bool destroyed() const { return destroyed_; }
    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }

    // Each returns false when a real view could not raise the event.
    bool CompleteLoad();
    bool FailLoad(const AdError& error);
    bool Click();

  private:
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    int loadCount_ = 0;
    AdRequest lastRequest_;
    bool loading_ = false;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

}  // namespace ads
