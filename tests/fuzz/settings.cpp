// The settings file, as anyone with the game's folder (or --settings) may leave it: any bytes,
// JSON of any shape, values of the wrong kind. What the reader accepts must hold only values in
// their ranges; what it refuses must say why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "services/BuildSettings.h"

namespace {

bool Fraction(double value) { return value >= 0.0 && value <= 1.0; }

bool FormatInRange(const ads::LocalFormatSettings& format) {
    return Fraction(format.fillRate) && format.loadLatency >= 0.0 && format.loadLatency <= 60.0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::FreshDir("settings") / "settings.json";
    fuzz::WriteFile(file, data, size);
    std::string error;
    const auto settings = LoadBuildSettings(file, error);
    if (!settings) {
        fuzz::Require(!error.empty(), "a refused settings file says why");
        return 0;
    }
    const auto& s = *settings;
    fuzz::Require(s.selectStore >= 0 && s.selectStore < static_cast<int>(kStoreCount),
                  "selectStore names a publisher account");
    fuzz::Require(
        s.remoteConfigPollSeconds > 0.0 && s.remoteConfigPollSeconds <= kMaxRemoteConfigPollSeconds,
        "the poll interval is within its range");
    const auto& ads = s.localAds;
    for (const auto* format :
         {&ads.banner, &ads.mrec, &ads.interstitial, &ads.rewarded, &ads.appOpen}) {
        fuzz::Require(FormatInRange(*format), "an ad format's rates are within their ranges");
    }
    for (const double seconds :
         {ads.initializationLatency, ads.interstitialCloseDelay, ads.rewardedRewardDelay}) {
        fuzz::Require(seconds >= 0.0 && seconds <= 3600.0, "an ad delay is within its range");
    }
    fuzz::Require(ads.clickUrl.rfind("https://", 0) == 0, "the test ad's link is https");
    return 0;
}
