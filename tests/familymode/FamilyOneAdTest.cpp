// Family mode as a child meets its ads, placement by placement: one ad on screen at a time, no
// full-screen ad before the first treatment, and nothing that names a child, a device or a run in
// what leaves for the ad network, the analytics or the consent service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/consent/LocalConsent.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/ConsentedAds.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using nlohmann::json;
using testing_support::World;
using Strings = std::vector<std::string>;

// A screen with the ad controller and the controls a screen may use to place its ads.
void BuildPlacementsRoom(engine::Node& root) {
    engine::Node& canvas = scenes::AddScreenBase(root, "background-menu");
    const struct {
        const char* name;
        void (*call)();
    } controls[] = {
        {"bannerButton", [] { AdsManager::instance->ShowBanner(); }},
        {"mrecButton", [] { AdsManager::instance->ShowMREC(); }},
        {"interstitialButton", [] { AdsManager::instance->ShowInterstitial(); }},
        {"rewardButton", [] { AdsManager::instance->FetchAndCheckRewardedAd("coins"); }},
        {"preloadButton", [] { AdsManager::instance->FristRequestRewardedAd(); }},
    };
    float x = 200;
    for (const auto& c : controls) {
        scenes::SceneKit::AddButton(canvas, c.name, {x, 300}, {200, 150}, "gate-answer",
                                    [call = c.call] {
                                        if (AdsManager::instance) call();
                                    });
        x += 320;
    }
}

class Placements : public ::testing::TestWithParam<bool> {
  protected:
    Placements() {
        settings = ShippedBuildSettings();
        settings.familyMode = family;
        settings.usingMREC = true;
        world.engine().services().Set<BuildSettings>(&settings);
        world.engine().RegisterScene("placements", BuildPlacementsRoom);
        // The treatment, as far as the ads see it: the same room under the treatment's name.
        world.engine().RegisterScene("6-MainGame", BuildPlacementsRoom);
        remote.SetServerValue("show_mrec_ad", "true");
    }
    ~Placements() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    void Tap(const char* control) {
        world.Tap(world.Get(std::string("canvas/") + control));
        world.Frame();
    }
    std::shared_ptr<ads::ScriptedBannerView> View(ads::AdSize::Kind kind) {
        std::shared_ptr<ads::ScriptedBannerView> last;
        for (const auto& view : ads.sdk.bannerViews())
            if (view->size().kind == kind && !view->destroyed()) last = view;
        return last;
    }

    const bool family = GetParam();
    World world;
    BuildSettings settings;
    remoteconfig::ScriptedRemoteConfig remote{world.engine()};
    testing_support::ConsentedAds ads{world};
};

INSTANTIATE_TEST_SUITE_P(Mode, Placements, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FamilyMode" : "Off");
});

TEST_P(Placements, TheBannerAndTheMediumRectangleAreNeverOnScreenTogetherInFamilyMode) {
    world.LoadScene("placements");
    world.Frame();
    ASSERT_TRUE(ads.AnswerStart());
    world.RunFor(10.5);  // the banner at 0.1 s, the rectangle at 10 s
    auto banner = View(ads::AdSize::Kind::Banner);
    auto mrec = View(ads::AdSize::Kind::MediumRectangle);
    ASSERT_TRUE(banner && mrec);
    ASSERT_TRUE(banner->CompleteLoad());
    ASSERT_TRUE(mrec->CompleteLoad());
    world.Frame();

    // The screen asks for one, then the other, then both again in turn, as screens do.
    const struct {
        const char* tap;
        bool banner, mrec;  // what shows in family mode
    } steps[] = {
        {"bannerButton", true, false}, {"mrecButton", false, true}, {"bannerButton", true, false},
        {"bannerButton", true, false}, {"mrecButton", false, true}, {"mrecButton", false, true},
    };
    bool together = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tap);
        Tap(step.tap);
        together = together || (banner->visible() && mrec->visible());
        if (family) {
            EXPECT_EQ(banner->visible(), step.banner);
            EXPECT_EQ(mrec->visible(), step.mrec);
        }
    }
    EXPECT_EQ(together, !family) << "outside family mode a screen may show both";
}

TEST_P(Placements, NoFullScreenAdShowsBeforeTheFirstTreatmentInFamilyMode) {
    world.LoadScene("placements");
    world.Frame();
    auto interstitial = ads.FillFirstInterstitial();
    ASSERT_TRUE(interstitial);
    world.Frame();

    Tap("interstitialButton");
    world.Frame(70);  // the second of the loading panel
    EXPECT_EQ(interstitial->showCount(), family ? 0 : 1);
    EXPECT_EQ(world.engine().timeScale(), family ? 1.0 : 0.0) << "no wait begins for it";
    if (!family) {
        interstitial->Open();
        interstitial->Close();
        world.Frame();
        return;
    }
    Tap("rewardButton");
    world.Frame();
    EXPECT_EQ(ads.sdk.pendingRewardedLoads(), 0u) << "no rewarded ad is asked for either";
    EXPECT_EQ(world.engine().timeScale(), 1.0);

    // Once the child has played, the placements show their ads again.
    world.LoadScene("6-MainGame");
    world.Frame(3);
    world.LoadScene("placements");
    world.Frame(3);
    Tap("interstitialButton");
    world.Frame(70);
    EXPECT_EQ(interstitial->showCount(), 1);
    interstitial->Open();
    interstitial->Close();
    world.Frame();
    EXPECT_EQ(world.engine().timeScale(), 1.0);
}

// The consent service as the game reaches it, noting every request it is handed.
class RecordingConsent final : public consent::ConsentSdk {
  public:
    explicit RecordingConsent(consent::ConsentSdk& next) : next_(next) {}
    void Update(const consent::ConsentRequestParameters& p, consent::ConsentCompletion d) override {
        requests.push_back(p);
        next_.Update(p, std::move(d));
    }
    bool CanRequestAds() const override { return next_.CanRequestAds(); }
    consent::ConsentStatus consentStatus() const override { return next_.consentStatus(); }
    bool IsConsentFormAvailable() const override { return next_.IsConsentFormAvailable(); }
    void LoadAndShowConsentFormIfRequired(consent::ConsentCompletion d) override {
        next_.LoadAndShowConsentFormIfRequired(std::move(d));
    }
    bool IsPersonalised() const override { return next_.IsPersonalised(); }
    void Reset() override { next_.Reset(); }
    std::vector<consent::ConsentRequestParameters> requests;

  private:
    consent::ConsentSdk& next_;
};

// Every field of what left, as "where.field" = value.
using Fields = std::vector<std::pair<std::string, std::string>>;

void AddRequest(Fields& fields, const std::string& where, const ads::AdRequest& r) {
    fields.push_back({where + ".personalisation", std::string(ads::ToString(r.personalisation))});
    fields.push_back({where + ".childDirected", r.childDirected ? "true" : "false"});
    for (const auto& [key, value] : r.extras) fields.push_back({where + ".extras." + key, value});
}

void AddJson(Fields& fields, const std::string& where, const json& value) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) AddJson(fields, where + "." + key, member);
    } else if (value.is_array()) {
        for (const auto& member : value) AddJson(fields, where + "[]", member);
    } else {
        fields.push_back({where, value.is_string() ? value.get<std::string>() : value.dump()});
    }
}

// A field that may leave in family mode, by its name with the place it went ("ad request",
// "analytics event", "consent request") cut off; ad unit ids name the game's ad slots, and an
// event's parameter names an ad format, a screen, a patient or a stage of the game.
bool Allowed(const std::string& field) {
    static const std::set<std::string> allowed = {
        "unitId",       "personalisation",         "childDirected",  "event",
        "params",       "params.placement",        "params.screen",  "params.patient",
        "params.stage", "tagForUnderAgeOfConsent", "debugGeography",
    };
    const std::string name = field.substr(field.find('.') + 1);
    return allowed.count(name) > 0;
}

// What reads as an identifier whatever its name: a long run of hexadecimal digits or a UUID.
bool LooksLikeAnIdentifier(const std::string& value) {
    int run = 0;
    for (char c : value) {
        run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : (c == '-' ? run : 0);
        if (run >= 16) return true;
    }
    return false;
}

TEST_P(Placements, NothingThatIdentifiesAChildOrADeviceLeavesWithARequestOrAnEventInFamilyMode) {
    analytics::JsonLinesAnalytics analytics(world.engine().trace(), world.dataDir());
    world.engine().services().Set<analytics::Analytics>(&analytics);
    consent::LocalConsent local(world.engine(), world.dataDir());
    RecordingConsent consentSdk(local);
    world.engine().services().Set<consent::ConsentSdk>(&consentSdk);

    // Every placement a screen has, and a tap on each ad.
    world.LoadScene("6-MainGame");
    world.Frame();
    // The analytics check answers from its worker; the remote values follow it.
    ASSERT_TRUE(world.RunUntilAnswered(
        [&] { return AdsManager::instance && AdsManager::instance->IsAnalyticsInitialize; }));
    ASSERT_TRUE(ads.AnswerStart());
    world.RunFor(12.0);
    for (const char* show : {"bannerButton", "mrecButton"}) {
        Tap(show);
        for (const auto& view : ads.sdk.bannerViews()) {
            view->CompleteLoad();
            view->Click();
        }
    }
    Tap("preloadButton");
    ads.sdk.CompleteRewardedLoad();
    auto interstitial = ads.sdk.CompleteInterstitialLoad();
    ASSERT_TRUE(interstitial);
    Tap("interstitialButton");
    world.Frame(70);
    interstitial->Open();
    interstitial->Click();
    interstitial->Close();
    Tap("rewardButton");
    world.RunFor(8.0);

    Fields fields;
    for (const auto& view : ads.sdk.bannerViews()) {
        fields.push_back({"ad request.unitId", view->unitId()});
        AddRequest(fields, "ad request", view->lastRequest());
    }
    for (const auto& request : ads.sdk.fullScreenRequests())
        AddRequest(fields, "ad request", request);
    ASSERT_EQ(consentSdk.requests.size(), 1u);
    for (const auto& p : consentSdk.requests) {
        fields.push_back({"consent request.tagForUnderAgeOfConsent",
                          p.tagForUnderAgeOfConsent ? "true" : "false"});
        if (p.debugSettings) {
            fields.push_back({"consent request.debugGeography",
                              consent::ToString(p.debugSettings->debugGeography)});
            for (const auto& id : p.debugSettings->testDeviceHashedIds)
                fields.push_back({"consent request.testDeviceHashedIds", id});
        }
    }
    std::ifstream lines(analytics.filePath());
    std::string line;
    int events = 0;
    while (std::getline(lines, line)) {
        AddJson(fields, "analytics event", json::parse(line));
        ++events;
    }
    EXPECT_GE(events, 4) << "the taps on the ads were counted";
    EXPECT_GE(ads.sdk.fullScreenRequests().size(), 2u);
    EXPECT_GE(ads.sdk.bannerViews().size(), 2u);

    Strings identifying;
    for (const auto& [field, value] : fields) {
        if (!Allowed(field) || LooksLikeAnIdentifier(value))
            identifying.push_back(field + " = " + value);
    }
    if (family) {
        EXPECT_EQ(identifying, Strings{});
        for (const auto& [field, value] : fields) {
            if (field.ends_with("childDirected") || field.ends_with("tagForUnderAgeOfConsent"))
                EXPECT_EQ(value, "true") << field;
        }
    } else {
        // Outside family mode the consent request names the developers' test device: the
        // listing above sees it.
        EXPECT_THAT(identifying, ::testing::Contains(
                                     ::testing::StartsWith("consent request.testDeviceHashedIds")));
    }
    world.engine().services().Set<consent::ConsentSdk>(nullptr);
    world.engine().services().Set<analytics::Analytics>(nullptr);
}

}  // namespace
