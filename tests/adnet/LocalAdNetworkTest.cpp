/*
 * Drives the local ad network through a test world: a test makes the network with chosen settings,
 * asks for an ad, runs frames or seconds, and taps nodes. The outcome is compared in the ad's
 * event handlers, in the nodes found by path and in the trace lines under "adsdk". The shared
 * fixture owns the world, the recording link opener and the network, and its loading helpers need
 * Network() to have run first. The parameterised suites repeat one scenario over latencies, sizes,
 * formats, time scales or tap timings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/Text.h"
#include "support/RecordingOpener.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::RecordingOpener;
using testing_support::World;
using Strings = std::vector<std::string>;

// A world with touches switched on, a link opener that records, and the network under test
// (made after the world, so it goes first).
class LocalAdNetworkTest : public ::testing::Test {
  protected:
    LocalAdNetworkTest() {
        world.engine().CreateNode("EventSystem")->AddComponent<engine::InputDispatcher>();
        world.engine().application().SetLinkOpener(&opener);
    }

    // The new network is built before the old one is destroyed, since the assignment runs last, so
    // two overlap for a moment when a test calls this twice. The returned reference is good until
    // the next call.
    ads::LocalAdNetwork& Network(ads::LocalAdSettings settings = {}) {
        network = std::make_unique<ads::LocalAdNetwork>(world.engine(), std::move(settings));
        return *network;
    }
    double realNow() { return world.engine().time().realTime; }

    // The SDK's trace lines of one format, as their event names.
    Strings Traced(const std::string& format) const {
        // The trace keeps the lines of the whole test, so a second network in the same world adds
        // to the same list. A line with no format counts as having an empty one and is passed over
        // instead of throwing.
        Strings events;
        for (const auto& line : world.Trace("adsdk"))
            if (line.value("format", "") == format) events.push_back(line.value("event", ""));
        return events;
    }

    // The handlers of a full-screen ad, each writing its event's name into `log`.
    static void Record(ads::FullScreenAd& ad, Strings& log) {
        // The handlers hold log by reference, so it has to live as long as the ad can raise
        // events. A failure to show is logged with its message, which lets a test tell one reason
        // from another.
        ad.events.onOpened = [&log] { log.push_back("opened"); };
        ad.events.onImpressionRecorded = [&log] { log.push_back("impression"); };
        ad.events.onPaid = [&log](const ads::AdValue&) { log.push_back("paid"); };
        ad.events.onClicked = [&log] { log.push_back("clicked"); };
        ad.events.onClosed = [&log] { log.push_back("closed"); };
        ad.events.onFailedToShow = [&log](const ads::AdError& e) {
            log.push_back("failed-to-show: " + e.message);
        };
    }

    template <typename Ad, typename Load>
    std::shared_ptr<Ad> Loaded(Load load) {
        // The answer comes on a later frame, so frames are run until the pointer arrives, for at
        // most 2 seconds. An error is dropped here: a failed load ends as a null result with a
        // failed expectation, not as an abort of the test. Ad appears in the signature just as
        // part of the return type, so callers name it while Load is deduced.
        std::shared_ptr<Ad> got;
        load([&](std::shared_ptr<Ad> ad, std::optional<ads::AdError>) { got = std::move(ad); });
        EXPECT_TRUE(world.RunUntil([&] { return got != nullptr; }, 2.0)) << "no ad loaded";
        return got;
    }
    std::shared_ptr<ads::InterstitialAd> LoadedInterstitial() {
        return Loaded<ads::InterstitialAd>(
            [&](auto done) { network->LoadInterstitialAd("unit", {}, done); });
    }

    engine::Node* Overlay() const { return world.Find("LocalAd"); }
    engine::Node* CloseButton() const { return world.Find("LocalAd/closeButton"); }
    // The button's node exists while the ad is up but is inactive until closing is allowed, so
    // finding it is not enough.
    bool CloseShown() const { return CloseButton() && CloseButton()->activeInHierarchy(); }

    World world;
    RecordingOpener opener;
    std::unique_ptr<ads::LocalAdNetwork> network;
};

// --- Initialisation --------------------------------------------------------------------------

struct InitCase {
    bool ready;
    double latency;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case with it in
// failure messages, instead of raw bytes.
void PrintTo(const InitCase& c, std::ostream* os) {
    *os << (c.ready ? "ready" : "not ready") << " after " << c.latency << " s";
}

class Initialisation : public LocalAdNetworkTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(Initialisation, ReportsTheLocalAdapterAfterItsLatencyAndNeverInsideTheCall) {
    const InitCase c = GetParam();
    ads::LocalAdSettings settings;
    settings.adapterReady = c.ready;
    settings.initializationLatency = c.latency;
    auto& sdk = Network(settings);
    std::optional<ads::InitializationStatus> status;
    double answeredAt = -1.0;
    // The clock is read before the call so that the measured wait starts at the request. The
    // answer is delivered on a frame, hence a tolerance of kFrameSlack rather than equality.
    const double askedAt = realNow();
    sdk.Initialize([&](const ads::InitializationStatus& s) {
        status = s;
        answeredAt = realNow();
    });
    // This matters most for the case with a latency of 0: even then the answer must come from a
    // later frame, so a caller can finish its own setup before its handler runs.
    EXPECT_FALSE(status) << "answered inside the call";
    ASSERT_TRUE(world.RunUntil([&] { return status.has_value(); }, c.latency + 1.0));
    EXPECT_NEAR(answeredAt - askedAt, c.latency, kFrameSlack);
    ASSERT_EQ(status->size(), 1u);
    ASSERT_EQ(status->count("local"), 1u);
    EXPECT_EQ(status->at("local").state,
              c.ready ? ads::AdapterState::Ready : ads::AdapterState::NotReady);
    const auto lines = world.Trace("adsdk");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["format"], "sdk");
    EXPECT_EQ(lines[0]["event"], "initialized");
    EXPECT_EQ(lines[0]["ready"], c.ready);
}

INSTANTIATE_TEST_SUITE_P(LocalAdNetwork, Initialisation,
                         ::testing::Values(InitCase{true, 0.5}, InitCase{false, 0.5},
                                           InitCase{true, 0.0}));

// --- Banner views ----------------------------------------------------------------------------

struct BannerCase {
    const char* name;
    ads::AdSize size;
    ads::AdPosition position;
    int screenWidth, screenHeight;
    engine::Orientation orientation;
    engine::Vec2 center;  // expected, in world units of the 1920×1080 canvas
    engine::Vec2 extent;
};
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class BannerPlacement : public LocalAdNetworkTest,
                        public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerPlacement, LoadsAfterItsLatencyAtItsAnchorAndHidesAndGoes) {
    const BannerCase c = GetParam();
    world.engine().screen().SetSize(c.screenWidth, c.screenHeight);
    world.engine().application().SetOrientation(c.orientation);
    auto& sdk = Network();
    const bool mrec = c.size.kind == ads::AdSize::Kind::MediumRectangle;
    const std::string path = mrec ? "LocalAdMREC" : "LocalAdBanner";
    auto view = sdk.CreateBannerView("unit", c.size, c.position);
    int loaded = 0;
    double loadedAt = -1.0;
    view->events.onLoaded = [&] {
        ++loaded;
        loadedAt = realNow();
    };
    const double askedAt = realNow();
    view->LoadAd({});
    // The default latency is 1 second: at 0.9 nothing may have been drawn, and the next wait ends
    // at about 1.4 at the latest.
    world.RunFor(0.9);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(world.Find(path), nullptr) << "drawn before it loaded";
    ASSERT_TRUE(world.RunUntil([&] { return loaded == 1; }, 0.5));
    EXPECT_NEAR(loadedAt - askedAt, 1.0, kFrameSlack);

    // Loading and the impression are separate steps: a banner hidden in the step it loads makes no
    // impression. One more frame is therefore run before the trace is compared.
    world.Frame();
    engine::Node& node = world.Get(path);
    EXPECT_TRUE(node.activeInHierarchy());
    // The expected places follow from 1920 / 1280 = 1.5 units a pixel. A standard banner of 320 by
    // 50 pixels becomes 480 by 75 units, and at the top its centre is 1080 - 75 / 2 = 1042.5 units
    // up. The medium rectangle of 300 by 250 pixels becomes 450 by 375, so at the bottom right its
    // centre is at 1920 - 225 = 1695 across and 187.5 up.
    const engine::Rect rect = node.WorldRect();
    EXPECT_NEAR(rect.center.x, c.center.x, 0.5f);
    EXPECT_NEAR(rect.center.y, c.center.y, 0.5f);
    EXPECT_NEAR(rect.size.x, c.extent.x, 0.5f);
    EXPECT_NEAR(rect.size.y, c.extent.y, 0.5f);
    ASSERT_NE(node.FindChild("label"), nullptr);
    EXPECT_EQ(node.FindChild("label")->GetComponent<engine::Text>()->text(), "Test ad");
    ASSERT_NE(node.FindChild("creative"), nullptr);
    EXPECT_EQ(Traced(mrec ? "mrec" : "banner"), (Strings{"loaded", "impression", "paid"}));

    // Hiding keeps the node and just deactivates it, which is why the reference taken above is
    // still good after Show. After Destroy it is not used again.
    view->Hide();
    EXPECT_FALSE(node.activeInHierarchy());
    view->Show();
    EXPECT_TRUE(node.activeInHierarchy());
    view->Destroy();
    // A load asked for after Destroy must be ignored. 1.5 seconds is longer than the 1 second a
    // load takes, so a late answer would have raised loaded to 2.
    view->LoadAd({});
    world.RunFor(1.5);
    EXPECT_EQ(world.Find(path), nullptr);
    EXPECT_EQ(loaded, 1) << "an event after Destroy";
}

// A view is measured in the pixels of a canvas drawn 1280 wide (two thirds of a unit each) and
// scales with the canvas: the same place in the picture in any window.
INSTANTIATE_TEST_SUITE_P(
    LocalAdNetwork, BannerPlacement,
    ::testing::Values(BannerCase{"StandardTop",
                                 ads::AdSize::Banner(),
                                 ads::AdPosition::Top,
                                 1920,
                                 1080,
                                 engine::Orientation::Landscape,
                                 {960, 1042.5f},
                                 {480, 75}},
                      BannerCase{"StandardTopLeftOnAHalfSizeWindow",
                                 ads::AdSize::Banner(),
                                 ads::AdPosition::TopLeft,
                                 960,
                                 540,
                                 engine::Orientation::Landscape,
                                 {240, 1042.5f},
                                 {480, 75}},
                      BannerCase{"StandardBottomOnASmallWindow",
                                 ads::AdSize::Banner(),
                                 ads::AdPosition::Bottom,
                                 560,
                                 315,
                                 engine::Orientation::Landscape,
                                 {960, 37.5f},
                                 {480, 75}},
                      BannerCase{"MrecBottomRight",
                                 ads::AdSize::MediumRectangle(),
                                 ads::AdPosition::BottomRight,
                                 1920,
                                 1080,
                                 engine::Orientation::Landscape,
                                 {1695, 187.5f},
                                 {450, 375}},
                      BannerCase{"MrecCentre",
                                 ads::AdSize::MediumRectangle(),
                                 ads::AdPosition::Center,
                                 1920,
                                 1080,
                                 engine::Orientation::Landscape,
                                 {960, 540},
                                 {450, 375}},
                      // Full width; in landscape 1280 / 16 = 80 pixels, 120 units.
                      BannerCase{
                          "AdaptiveBottomLandscape",
                          ads::AdSize::AnchoredAdaptive(engine::Orientation::Landscape, 1920),
                          ads::AdPosition::Bottom,
                          1920,
                          1080,
                          engine::Orientation::Landscape,
                          {960, 60},
                          {1920, 120}},
                      // Upright: 1280 / 7 = 182, kept to 90 pixels, 135 units, whatever the window:
                      // 15 more than the canvas keeps free for a banner, so the canvas makes way,
                      // scaled to 360 / 1095 of a pixel a unit and kept to the bottom; the banner
                      // spans the window's 1946.7 units.
                      BannerCase{"AdaptiveTopPortraitSmallWindow",
                                 ads::AdSize::AnchoredAdaptive(engine::Orientation::Portrait, 640),
                                 ads::AdPosition::Top,
                                 640,
                                 360,
                                 engine::Orientation::Portrait,
                                 {960, 1095 - 67.5f},
                                 {640 * 1095 / 360.0f, 135}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a 21:9 screen an adaptive banner is 135 units high, 15 more than the canvas keeps free for
// one: the picture makes way (the canvas scaled down and raised) from the banner's request on, so
// the banner reaches up to the canvas's free room and no further, and it stays so when the banner
// goes and another comes: the picture does not jump at every banner that fails and comes back.
TEST_F(LocalAdNetworkTest, AWideScreensAdaptiveBannerMakesRoomOnceFromItsRequestOn) {
    engine::Screen& screen = world.engine().screen();
    // 1680 by 720 is wider than the canvas's 16:9, so the height decides the scale: 720 / 1080 =
    // 0.667 against 1680 / 1920 = 0.875 for the width.
    screen.SetSize(1680, 720);
    EXPECT_FLOAT_EQ(screen.scaleFactor(), 720.0f / 1080.0f);
    const ads::AdSize adaptive{ads::AdSize::Kind::AnchoredAdaptive, 0, 0};
    auto view = Network().CreateBannerView("unit", adaptive, ads::AdPosition::Bottom);
    view->LoadAd({});
    // Checked before a frame has run: the room is made by the request itself, not by the ad's
    // arrival. The picture now needs 1080 + 15 = 1095 units of height, a scale of 0.6575.
    EXPECT_FLOAT_EQ(screen.scaleFactor(), 720.0f / 1095.0f) << "no room made at the request";
    // The canvas's lower edge rises by those 15 units, 15 * 0.6575 = 9.86 pixels.
    EXPECT_NEAR(screen.WorldToScreen({0, 0}).y, 15.0f * 720.0f / 1095.0f, 0.01f);
    world.RunFor(1.1);
    const engine::Rect banner = world.Get("LocalAdBanner").WorldRect();
    // The screen's lower edge now lies at -15 units, so a banner 135 units high ends at 120, the
    // room the canvas keeps. Its width is 1680 / 0.6575, about 2555 units, more than the canvas's
    // own 1920.
    EXPECT_NEAR(banner.center.y + banner.size.y * 0.5f, engine::Screen::kBannerRoom, 0.01f);
    EXPECT_NEAR(banner.size.x, 1680 * 1095.0f / 720.0f, 0.5f) << "not the screen's whole width";
    view->Destroy();
    world.Frame(2);
    EXPECT_FLOAT_EQ(screen.scaleFactor(), 720.0f / 1095.0f) << "the picture jumped back";
    auto again = Network().CreateBannerView("unit", adaptive, ads::AdPosition::Bottom);
    again->LoadAd({});
    world.RunFor(1.1);
    EXPECT_FLOAT_EQ(screen.scaleFactor(), 720.0f / 1095.0f);
}

TEST_F(LocalAdNetworkTest, ABannerHiddenBeforeItLoadsStaysHiddenUntilShown) {
    auto view = Network().CreateBannerView("unit", ads::AdSize::Banner(), ads::AdPosition::Bottom);
    // Hide comes before there is an ad to hide, so the view has to remember it and apply it when
    // the load ends.
    view->Hide();
    view->LoadAd({});
    world.RunFor(1.1);
    engine::Node& node = world.Get("LocalAdBanner");
    EXPECT_FALSE(node.activeInHierarchy());
    EXPECT_EQ(Traced("banner"), (Strings{"loaded"})) << "an impression while hidden";
    view->Show();
    // The impression is recorded on a frame, not inside Show, hence the frame before the trace is
    // read.
    world.Frame();
    EXPECT_TRUE(node.activeInHierarchy());
    EXPECT_EQ(Traced("banner"), (Strings{"loaded", "impression", "paid"}));
}

// The controller shows a loaded banner and hides it again in the same step when the screen does
// not want it: that banner was never on screen, so it has made no impression yet.
TEST_F(LocalAdNetworkTest, ABannerHiddenInTheStepItLoadsMakesItsImpressionOnlyWhenShown) {
    auto view = Network().CreateBannerView("unit", ads::AdSize::Banner(), ads::AdPosition::Bottom);
    // The handler holds view by reference. A copy of the shared pointer kept inside the view's own
    // events would make the view own itself, and it would not be freed.
    view->events.onLoaded = [&view] {
        view->Show();
        view->Hide();
    };
    view->LoadAd({});
    world.RunFor(1.1);
    EXPECT_EQ(Traced("banner"), (Strings{"loaded"}));
    view->Show();
    world.Frame();
    world.Frame();
    EXPECT_EQ(Traced("banner"), (Strings{"loaded", "impression", "paid"}));
}

// --- Fill ------------------------------------------------------------------------------------

struct FormatCase {
    const char* format;
    // A pointer to member names the settings of the format under test, so one test body can change
    // the fill and latency of whichever format the case names.
    ads::LocalFormatSettings ads::LocalAdSettings::*settings;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format; }

class NoFill : public LocalAdNetworkTest, public ::testing::WithParamInterface<FormatCase> {
  protected:
    // Starts one load of the case's format; `done` gets the error, or none when it filled.
    void Load(const std::function<void(std::optional<ads::AdError>)>& done,
              const ads::AdRequest& request = {}) {
        const std::string format = GetParam().format;
        // One generic callback serves the three full-screen types. The expectation holds when
        // exactly one of the two is present: an ad without an error, or an error without an ad.
        auto full = [done](auto ad, std::optional<ads::AdError> error) {
            EXPECT_NE(ad == nullptr, error == std::nullopt);
            done(error);
        };
        if (format == "banner" || format == "mrec") {
            auto view = network->CreateBannerView(
                "unit", format == "mrec" ? ads::AdSize::MediumRectangle() : ads::AdSize::Banner(),
                ads::AdPosition::Top);
            view->events.onLoaded = [done] { done(std::nullopt); };
            view->events.onLoadFailed = [done](const ads::AdError& e) { done(e); };
            view->LoadAd(request);
            // Without this the test's last pointer to the view would go when Load returns, before
            // the answer has come.
            views.push_back(view);
        } else if (format == "interstitial") {
            network->LoadInterstitialAd("unit", request, full);
        } else if (format == "rewarded") {
            network->LoadRewardedAd("unit", request, full);
        } else {
            network->LoadAppOpenAd("unit", engine::Orientation::Landscape, request, full);
        }
    }
    std::vector<std::shared_ptr<ads::BannerView>> views;
};

TEST_P(NoFill, AFillOfZeroFailsWithNoFillAfterTheLatency) {
    // The case's format gets a fill of 0 and a latency of 0.25 seconds: at 0.2 no answer may have
    // come, at about 0.3 it must have.
    ads::LocalAdSettings settings;
    (settings.*GetParam().settings) = {0.0, 0.25};
    Network(settings);
    std::optional<ads::AdError> error;
    bool answered = false;
    Load([&](std::optional<ads::AdError> e) {
        answered = true;
        error = e;
    });
    world.RunFor(0.2);
    EXPECT_FALSE(answered);
    world.RunFor(0.1);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "no fill");
    EXPECT_EQ(Traced(GetParam().format), (Strings{"load-failed"}));
}

TEST_P(NoFill, APartFillFollowsTheSeed) {
    // Twenty loads at a fill of one half, twice with the same seed and once with another.
    auto outcomes = [&](std::uint64_t seed) {
        ads::LocalAdSettings settings;
        settings.seed = seed;
        (settings.*GetParam().settings) = {0.5, 0.1};
        Network(settings);
        std::string filled;
        // The twenty loads are started together and each takes 0.1 seconds, so the 0.2 seconds
        // below cover them all. The string records the answers in the order they arrive, + for a
        // fill and - for an error.
        for (int i = 0; i < 20; ++i) {
            Load([&](std::optional<ads::AdError> e) { filled += e ? '-' : '+'; });
        }
        world.RunFor(0.2);
        views.clear();
        return filled;
    };
    // Both signs must occur, or the comparisons below would prove little: a network that ignored
    // its seed and filled every load would repeat itself too. Two independent runs of twenty even
    // chances agree about once in 2^20, roughly a million.
    const std::string first = outcomes(7);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_NE(first.find('+'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
    EXPECT_EQ(outcomes(7), first);
    EXPECT_NE(outcomes(8), first);
}

// The trace line of a load's answer names whether the request allowed personalised ads.
TEST_P(NoFill, TheAnswerOfALoadNamesTheConsentMarkOfItsRequest) {
    // A fill of 1 brings loaded lines and a fill of 0 load-failed ones; both kinds must carry the
    // mark.
    for (const double fill : {1.0, 0.0}) {
        ads::LocalAdSettings settings;
        (settings.*GetParam().settings) = {fill, 0.1};
        Network(settings);
        // The trace still holds the lines of the earlier fill, so the count taken here marks where
        // this round begins.
        const auto before = world.Trace("adsdk").size();
        for (const auto mark :
             {ads::Personalisation::Personalised, ads::Personalisation::NonPersonalised}) {
            Load([](std::optional<ads::AdError>) {},
                 ads::AdRequestBuilder().SetPersonalisation(mark).Build());
            world.RunFor(0.2);
        }
        Strings marks;
        const auto lines = world.Trace("adsdk");
        for (auto i = before; i < lines.size(); ++i) {
            if (lines[i].value("format", "") != GetParam().format) continue;
            const std::string event = lines[i].value("event", "");
            if (event == "loaded" || event == "load-failed") marks.push_back(lines[i]["request"]);
        }
        EXPECT_EQ(marks, (Strings{"personalised", "non-personalised"})) << "fill " << fill;
        views.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(LocalAdNetwork, NoFill,
                         ::testing::Values(FormatCase{"banner", &ads::LocalAdSettings::banner},
                                           FormatCase{"mrec", &ads::LocalAdSettings::mrec},
                                           FormatCase{"interstitial",
                                                      &ads::LocalAdSettings::interstitial},
                                           FormatCase{"rewarded", &ads::LocalAdSettings::rewarded},
                                           FormatCase{"app-open", &ads::LocalAdSettings::appOpen}),
                         [](const auto& info) {
                             std::string name = info.param.format;
                             // GoogleTest does not accept a hyphen in a generated test name, so
                             // app-open becomes appopen.
                             std::erase(name, '-');
                             return name;
                         });

// --- Full-screen ads -------------------------------------------------------------------------

class InterstitialOnRealTime : public LocalAdNetworkTest,
                               public ::testing::WithParamInterface<double> {};

TEST_P(InterstitialOnRealTime, CoversTheWindowAndClosesByItsButtonAfterThreeSeconds) {
    // The scale is 1280 / 1920 = 0.667, so the canvas fills 720 of the 960 pixels and leaves bars
    // of 120 above and below. The overlay has to cover those too, not just the canvas.
    world.engine().screen().SetSize(1280, 960);  // letterboxed above and below
    Network();
    auto ad = LoadedInterstitial();
    ASSERT_TRUE(ad);
    Strings events;
    Record(*ad, events);
    // Set after the load, so the case with a scale of 0 tests the showing alone: game time stands
    // still while the ad's 3 seconds must still pass in real time.
    world.engine().SetTimeScale(GetParam());
    ASSERT_TRUE(ad->CanShowAd());
    const double shownAt = realNow();
    ad->Show();
    EXPECT_TRUE(events.empty()) << "an event inside Show";
    EXPECT_FALSE(ad->CanShowAd());
    world.Frame();
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid"}));

    engine::Node* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    const engine::Rect rect = overlay->WorldRect();
    const auto& screen = world.engine().screen();
    // Half the size either side of the centre gives two opposite corners of the overlay, which
    // must land on pixels (0, 0) and (1280, 960).
    EXPECT_NEAR(screen.WorldToScreen(rect.center - rect.size * 0.5f).x, 0.0f, 0.5f);
    EXPECT_NEAR(screen.WorldToScreen(rect.center - rect.size * 0.5f).y, 0.0f, 0.5f);
    EXPECT_NEAR(screen.WorldToScreen(rect.center + rect.size * 0.5f).x, 1280.0f, 0.5f);
    EXPECT_NEAR(screen.WorldToScreen(rect.center + rect.size * 0.5f).y, 960.0f, 0.5f);
    EXPECT_EQ(world.Get("LocalAd/label").GetComponent<engine::Text>()->text(), "Test ad");

    // Where the close button will be, a tap does nothing yet.
    ASSERT_NE(CloseButton(), nullptr);
    EXPECT_FALSE(CloseShown());
    // The inactive button still has a place on screen, so the tap lands where an impatient player
    // would press, and the ad must stay up.
    world.Tap(*CloseButton());
    // The wait allows up to 4 seconds more, but the check below holds the button to 3 seconds from
    // Show, whatever time the tap used.
    ASSERT_TRUE(world.RunUntil([&] { return CloseShown(); }, 4.0));
    EXPECT_NEAR(realNow() - shownAt, 3.0, kFrameSlack);
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid"}));

    world.Tap(*CloseButton());
    world.Frame();
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid", "closed"}));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(Traced("interstitial"),
              (Strings{"loaded", "opened", "impression", "paid", "closed"}));

    // Shown once only.
    ad->Show();
    world.Frame();
    EXPECT_EQ(events.back(), "failed-to-show: ad already shown");
    EXPECT_EQ(Overlay(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LocalAdNetwork, InterstitialOnRealTime, ::testing::Values(1.0, 0.0),
                         [](const auto& info) {
                             return info.param == 0.0 ? "TimeScaleZero" : "TimeScaleOne";
                         });

TEST_F(LocalAdNetworkTest, ASecondAdWhileOneIsUpFailsToShow) {
    Network();
    auto first = LoadedInterstitial();
    auto second = LoadedInterstitial();
    Strings firstEvents, secondEvents;
    Record(*first, firstEvents);
    Record(*second, secondEvents);
    first->Show();
    // The refusal goes to the second ad's own handler. The first ad stays up, so the persistent
    // root gains no second overlay.
    second->Show();
    world.Frame();
    EXPECT_EQ(secondEvents, (Strings{"failed-to-show: another ad is showing"}));
    EXPECT_EQ(world.engine().persistentRoot().childCount(), 2) << "the clock and one overlay";
}

TEST_F(LocalAdNetworkTest, ARewardedAdEarnsItsRewardAfterFiveSecondsThenShowsTheClose) {
    Network();
    auto ad =
        Loaded<ads::RewardedAd>([&](auto done) { network->LoadRewardedAd("unit", {}, done); });
    ASSERT_TRUE(ad);
    Strings events;
    Record(*ad, events);
    std::optional<ads::Reward> reward;
    double rewardedAt = -1.0;
    const double shownAt = realNow();
    ad->Show([&](const ads::Reward& r) {
        reward = r;
        rewardedAt = realNow();
        // Checked inside the callback to fix the order: the reward is given first and the button
        // appears after it, so a player cannot close the ad and miss the reward.
        EXPECT_FALSE(CloseShown()) << "closable before the reward";
    });
    world.RunFor(4.9);
    EXPECT_FALSE(reward);
    EXPECT_FALSE(CloseShown());
    ASSERT_TRUE(world.RunUntil([&] { return reward.has_value(); }, 0.5));
    EXPECT_NEAR(rewardedAt - shownAt, 5.0, kFrameSlack);
    EXPECT_GT(reward->amount, 0.0);
    EXPECT_TRUE(CloseShown());
    world.Tap(*CloseButton());
    world.Frame();
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid", "closed"}));
    // The reward stands in the trace but not in events, since it comes through the callback given
    // to Show, which Record does not set.
    EXPECT_EQ(Traced("rewarded"),
              (Strings{"loaded", "opened", "impression", "paid", "reward", "closed"}));
}

TEST_F(LocalAdNetworkTest, AnAppOpenAdCanBeClosedAtOnce) {
    Network();
    auto ad = Loaded<ads::AppOpenAd>([&](auto done) {
        network->LoadAppOpenAd("unit", engine::Orientation::Landscape, {}, done);
    });
    ASSERT_TRUE(ad);
    Strings events;
    Record(*ad, events);
    ad->Show();
    // One frame is enough here, where an interstitial keeps its button back for 3 seconds and a
    // rewarded ad for 5.
    world.Frame();
    ASSERT_TRUE(CloseShown());
    world.Tap(*CloseButton());
    world.Frame();
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid", "closed"}));
    EXPECT_EQ(Traced("app-open"), (Strings{"loaded", "opened", "impression", "paid", "closed"}));
}

TEST_F(LocalAdNetworkTest, ADestroyedAdLeavesTheScreenAndRaisesNothingMore) {
    Network();
    auto ad = LoadedInterstitial();
    Strings events;
    Record(*ad, events);
    ad->Show();
    world.Frame();
    ad->Destroy();
    // 4 seconds is past the moment the close button would have come, at 3, so a timer left running
    // would show itself here. Destroy does not count as closing, so no closed event is expected.
    world.RunFor(4.0);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid"}));
    // The screen is free for the next ad.
    auto next = LoadedInterstitial();
    next->Show();
    world.Frame();
    EXPECT_NE(Overlay(), nullptr);
}

// --- Clicks ----------------------------------------------------------------------------------

TEST_F(LocalAdNetworkTest, ATapOnTheCreativeIsAClickThatOpensTheLink) {
    auto& sdk = Network();
    auto view =
        sdk.CreateBannerView("unit", ads::AdSize::MediumRectangle(), ads::AdPosition::BottomLeft);
    int bannerClicks = 0;
    view->events.onClicked = [&] { ++bannerClicks; };
    view->LoadAd({});
    world.RunFor(1.1);
    world.Tap(world.Get("LocalAdMREC/creative"));
    world.Frame();
    EXPECT_EQ(bannerClicks, 1);
    ASSERT_EQ(opener.opened, (Strings{sdk.settings().clickUrl}));

    auto ad = LoadedInterstitial();
    Strings events;
    Record(*ad, events);
    ad->Show();
    world.Frame();
    // The overlay keeps a tap from the banner beneath it.
    world.Tap(world.Get("LocalAdMREC/creative"));
    world.Frame();
    EXPECT_EQ(bannerClicks, 1);
    world.RunFor(1.0);  // the creative takes no tap in its first second
    world.Tap(world.Get("LocalAd/creative"));
    world.Frame();
    EXPECT_EQ(events, (Strings{"opened", "impression", "paid", "clicked"}));
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(Traced("interstitial").back(), "clicked");
    EXPECT_EQ(world.Trace("link").size(), 2u);
}

// Fast taps meant for the game that land on a full-screen ad as it comes up: the creative takes
// no tap in its first second on screen, and one showing opens its link once at most. The close
// button works from the moment it shows (an app-open ad shows it at once).
struct TapCase {
    const char* name;
    std::vector<double> tapsAt;  // real seconds after the ad came up
    int links;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class FullScreenTaps : public LocalAdNetworkTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(FullScreenTaps, TheCreativeTakesNoTapInItsFirstSecondAndOpensItsLinkOnce) {
    Network();
    auto ad = LoadedInterstitial();
    Strings events;
    Record(*ad, events);
    ad->Show();
    const double shown = realNow();
    for (double at : GetParam().tapsAt) {
        // The wait is worked out from the time already gone since Show, so time used by earlier
        // taps does not add up. For a tap due at 0.3 with 0.27 gone it runs 0.03 more; a tap
        // already overdue waits 0 instead of a negative time.
        world.RunFor(std::max(0.0, shown + at - realNow()));
        world.Tap(world.Get("LocalAd/creative"));
    }
    world.Frame(2);
    EXPECT_EQ(static_cast<int>(opener.opened.size()), GetParam().links);
    EXPECT_EQ(std::count(events.begin(), events.end(), "clicked"), GetParam().links);
    EXPECT_NE(Overlay(), nullptr) << "a tap on the creative never closes the ad";
}

INSTANTIATE_TEST_SUITE_P(
    LocalAdNetwork, FullScreenTaps,
    ::testing::Values(TapCase{"FourFastTapsAsItComesUp", {0.0, 0.25, 0.5, 0.85}, 0},
                      TapCase{"FastTapsThenOneAfterASecond", {0.0, 0.3, 0.6, 1.1}, 1},
                      TapCase{"TapsAfterTheFirstSecond", {1.05, 1.3, 1.6, 2.5}, 1},
                      TapCase{"OneTapAfterTwoSeconds", {2.0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalAdNetworkTest, AnAppOpenAdsCloseButtonWorksOnItsFirstFrame) {
    Network();
    auto ad = Loaded<ads::AppOpenAd>([&](auto done) {
        network->LoadAppOpenAd("unit", engine::Orientation::Landscape, {}, done);
    });
    ASSERT_NE(ad, nullptr);
    Strings events;
    Record(*ad, events);
    ad->Show();
    world.Frame();
    ASSERT_TRUE(CloseShown());
    world.Tap(*CloseButton());
    world.Frame(2);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(events.back(), "closed");
    // The button takes the tap, so it does not also count as a click on the ad.
    EXPECT_TRUE(opener.opened.empty());
}

// The window's focus, as the front end queues it, is the app state the network tells its
// listeners: leaving the window is the background, coming back the foreground.
TEST_F(LocalAdNetworkTest, TheWindowsFocusDrivesTheAppState) {
    ads::LocalAdNetwork& sdk = Network();
    std::vector<ads::AppState> told;
    sdk.appStateNotifier().AddListener([&told](ads::AppState state) { told.push_back(state); });
    auto& input = world.engine().input();
    input.QueueFocus(false);
    EXPECT_TRUE(told.empty()) << "applied at the start of a frame, not when queued";
    world.Frame();
    // A repeated state is dropped: out, out, in gives Background once and Foreground once, and two
    // focus lines in the trace.
    input.QueueFocus(false);  // no change
    world.Frame();
    input.QueueFocus(true);
    world.Frame();
    EXPECT_EQ(told,
              (std::vector<ads::AppState>{ads::AppState::Background, ads::AppState::Foreground}));
    EXPECT_EQ(world.Trace("focus").size(), 2u);
    // A subscription ends with its holder, and may outlive the network it came from.
    std::vector<ads::AppState> subscribed;
    // Subscribe returns an object whose end removes the listener, so the caller has to keep it to
    // go on hearing changes.
    auto subscription = sdk.appStateNotifier().Subscribe(
        [&subscribed](ads::AppState state) { subscribed.push_back(state); });
    {
        auto shortLived = sdk.appStateNotifier().Subscribe([](ads::AppState) {});
        // The listener added at the start, the subscription and the short-lived one make 3;
        // leaving the block takes the last one away.
        EXPECT_EQ(sdk.appStateNotifier().listenerCount(), 3u);
    }
    EXPECT_EQ(sdk.appStateNotifier().listenerCount(), 2u);
    input.QueueFocus(false);
    world.Frame();
    EXPECT_EQ(subscribed, (std::vector<ads::AppState>{ads::AppState::Background}));
    network.reset();
    EXPECT_FALSE(subscription.active());
    // Resetting a subscription that has already ended with its network must change nothing.
    subscription.Reset();
    input.QueueFocus(true);
    world.Frame();
    // Background, Foreground and Background came while the network lived; the return of focus
    // after it went would have made 4.
    EXPECT_EQ(told.size(), 3u) << "a network that has gone tells nothing";
}

}  // namespace
