// The ad controller's start with the real local consent dialog and the scripted ad SDK: consent
// is gathered on every start, and the ads are initialised once consent allows requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/consent/LocalConsent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputDispatcher.h"
#include "scenes/AdsManagerAsset.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/ScriptedAdSdk.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using consent::LocalConsent;
using consent::LocalConsentOptions;
using testing_support::World;

// FormShown looks this node up by name, and Answer builds a button's path from it, such as
// "ConsentForm/declineButton".
constexpr const char* kForm = "ConsentForm";

// One start of the game: a world with the ad controller's scene, the scripted ad SDK and the
// local consent keeping its answer in `dataDir` (shared between starts).
struct Start {
    // The services are set before the scene loads so that its components find them when they
    // start. One frame then runs, so the start step is over when the constructor returns, and a
    // test can check at once what that step did.
    explicit Start(const fs::path& dataDir, LocalConsentOptions options = {})
        : consent(world.engine(), dataDir, options) {
        settings.testDeviceHashedId = "0123456789ABCDEF0123456789ABCDEF";
        auto& services = world.engine().services();
        services.Set<ads::AdSdk>(&sdk);
        services.Set<BuildSettings>(&settings);
        services.Set<consent::ConsentSdk>(&consent);
        world.engine().RegisterScene("start", [](engine::Node& root) {
            root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
            scenes::AddAdsManager(root);
        });
        world.LoadScene("start");
        world.Frame();
    }
    // Members go in reverse order, so the consent is destroyed before the world. Clearing the
    // service first keeps the engine from holding a pointer to a consent that is gone.
    ~Start() { world.engine().services().Set<consent::ConsentSdk>(nullptr); }

    // Counts exact matches in the SDK's call list, so calls recorded under other text don't add to
    // it.
    long Initializations() const {
        return std::count(sdk.calls().begin(), sdk.calls().end(), std::string("Initialize"));
    }
    // False both before the dialog's node exists and while it or a parent of it is inactive.
    bool FormShown() const {
        const engine::Node* form = world.Find(kForm);
        return form && form->activeInHierarchy();
    }
    // Matches the beginning of a log text, so an error can be checked without its details. A short
    // start also accepts longer lines: "Can-Request-Ad-FROM GDPR" is found in "Can-Request-Ad-FROM
    // GDPR-Completeed" too.
    bool Logged(const std::string& start) const {
        for (const auto& e : world.Trace("log")) {
            if (e.value("text", "").rfind(start, 0) == 0) return true;
        }
        return false;
    }
    // The ASSERT leaves just this function when the dialog doesn't come up in time; the calling
    // test carries on. The short run after the tap lets the answer take effect before the caller
    // checks it.
    void Answer(const std::string& button) {
        ASSERT_TRUE(world.RunUntil([this] { return FormShown(); }, 2.0));
        world.Tap(world.Get(std::string(kForm) + "/" + button));
        world.RunFor(0.1);
    }

    // The world must stay above the consent, whose initialiser takes the engine from it.
    World world;
    ads::ScriptedAdSdk sdk;
    BuildSettings settings = ShippedBuildSettings();
    LocalConsent consent;
};

TEST(ConsentFlow, FirstStartInTheEeaShowsTheDialogAndEitherAnswerInitialisesTheAds) {
    // Each button gets a new data folder; with a shared one the second pass would find the first
    // pass's answer and no longer be a first start.
    for (const std::string button : {"consentButton", "declineButton"}) {
        SCOPED_TRACE(button);
        testing_support::TempDir data;
        Start game(data.path());
        ASSERT_TRUE(game.world.RunUntil([&] { return game.FormShown(); }, 2.0));
        // The dialog stays open for a further second, so that an initialisation that doesn't wait
        // for the answer has time to show up in the count.
        game.world.RunFor(1.0);
        EXPECT_EQ(game.Initializations(), 0) << "no ad SDK start before the answer";
        EXPECT_FALSE(game.Logged("InitializeSDK-FROMAdsManager"));

        game.Answer(button);
        EXPECT_FALSE(game.FormShown());
        EXPECT_TRUE(game.consent.CanRequestAds());
        EXPECT_EQ(game.consent.IsPersonalised(), button == "consentButton");
        EXPECT_TRUE(game.Logged("Can-Request-Ad-FROM GDPR-Completeed"));
        EXPECT_EQ(game.Initializations(), 1);
    }
}

// Either answer of an earlier run allows requests: the next start initialises the ads in its start
// step, before the consent update it still asks for has answered.
TEST(ConsentFlow, AnAnswerFromAnEarlierRunInitialisesInTheStartStepAndOnlyOnce) {
    for (const std::string button : {"consentButton", "declineButton"}) {
        SCOPED_TRACE(button);
        testing_support::TempDir data;
        {
            // The first run ends with this scope, before the next begins. What passes between them
            // is the data folder with the stored answer.
            Start first(data.path());
            first.Answer(button);
        }
        Start next(data.path());
        // No frame is run between the constructor and these checks, so they see just the start
        // step.
        EXPECT_TRUE(next.Logged("InitializeSDK-FROMAdsManager"));
        EXPECT_EQ(next.Initializations(), 1) << "initialised before the consent update answered";
        EXPECT_EQ(next.world.Count("consent", "op", "update"), 0);

        // The update answers while the SDK's start is still in flight: nothing starts twice.
        next.world.RunFor(0.5);
        EXPECT_EQ(next.world.Count("consent", "op", "update"), 1) << "the update still runs";
        EXPECT_TRUE(next.Logged("Can-Request-Ad-FROM GDPR"));
        EXPECT_EQ(next.world.Count("consent", "op", "form"), 0);
        EXPECT_FALSE(next.FormShown());
        EXPECT_EQ(next.Initializations(), 1);
        // The scripted SDK finishes its start when told to, which is what kept it in flight
        // through the half second above.
        ASSERT_TRUE(next.sdk.CompleteInitialization(
            ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
        next.world.RunFor(0.3);
        ASSERT_NE(AdsManager::instance, nullptr);
        EXPECT_TRUE(AdsManager::instance->isAdsInitialized);
        const auto& calls = next.sdk.calls();
        EXPECT_NE(
            std::find_if(calls.begin(), calls.end(),
                         [](const std::string& c) { return c.rfind("CreateBannerView", 0) == 0; }),
            calls.end());
    }
}

TEST(ConsentFlow, FailingConsentLogsTheErrorAndInitialisesOnlyWhenRequestsAreAllowed) {
    struct Case {
        const char* name;
        bool answeredEarlier;
        LocalConsentOptions options;
        long initializations;
    };
    // A stored answer lets the first row initialise once although its update fails. The other two
    // rows have no answer to fall back on, so they stay at 0.
    const Case cases[] = {
        {"update fails after an earlier answer", true, {true, false}, 1},
        {"update fails on the first start", false, {true, false}, 0},
        {"form fails on the first start", false, {false, true}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir data;
        if (c.answeredEarlier) {
            // The earlier run uses the default options, since its dialog has to appear and be
            // answered. Declining is enough, because either answer allows requests.
            Start first(data.path());
            first.Answer("declineButton");
        }
        Start game(data.path(), c.options);
        game.world.RunFor(1.0);
        EXPECT_TRUE(game.Logged("Failed to gather consent with error: "));
        EXPECT_EQ(game.Initializations(), c.initializations);
    }
}

}  // namespace
