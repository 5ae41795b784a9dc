#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/analytics/Analytics.h"

namespace analytics {

// Analytics whose dependency check is held until the test answers it, from a thread of its own
// as the real service answers from its worker. It records nothing, so it may outlive the trace.
class HeldAnalytics final : public Analytics {
  public:
    using Analytics::Analytics;
    void CheckDependencies(std::function<void(DependencyStatus)> done) override {
        pending = std::move(done);
    }
    AppHandle DefaultApp() const override { return {"held"}; }
    std::function<void(DependencyStatus)> pending;

  protected:
    void Record(std::string_view, const std::optional<Parameter>&) override {}
};

}  // namespace analytics
