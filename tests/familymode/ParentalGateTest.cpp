// Family mode as a child and a grown-up meet it: every link that leaves the app waits behind the
// parental gate, and only the right answer, tapped, lets it out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "crosspromo/Pictures.h"
#include "net/LoopbackServer.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/Text.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureDownload.h"
#include "scenes/ParentalGate.h"
#include "screens/Rating.h"
#include "services/BuildSettings.h"
#include "services/CrossPromo.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using namespace std::chrono_literals;
using scenes::GateQuestion;
using scenes::ParentalGate;
using testing_support::RecordingOpener;
using testing_support::World;
using Strings = std::vector<std::string>;

constexpr int kStore = 2;
constexpr const char* kGameLink = "https://store.example/apps/details?id=pocket.zoo";

// A world whose links go to a recording opener, through the gate when family mode is on, as the
// program sets it up. The cross-promotion's picture comes from a server on loopback.
class FamilyMode : public ::testing::Test {
  public:
    FamilyMode() : analytics(world.engine().trace(), world.dataDir()) {
        settings.selectStore = kStore;
        settings.familyMode = true;
        world.engine().services().Set<BuildSettings>(&settings);
        world.engine().services().Set<analytics::Analytics>(&analytics);
        world.store().SetInt("musicVolume", 1);
        world.store().Save();
    }
    void SetUp() override { Install(); }
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    void Install(std::uint32_t seed = 7) {
        gate = scenes::InstallLinkOpener(world.engine(), settings, &opener, seed);
    }

    engine::Node* Dialog() const { return world.Find(ParentalGate::kNodeName); }
    bool GateUp() const { return Dialog() && Dialog()->activeInHierarchy(); }
    std::string QuestionShown() const {
        return world.Get(std::string(ParentalGate::kNodeName) + "/question")
            .GetComponent<engine::Text>()
            ->text();
    }
    // The answer button holding the product, or the first that does not.
    engine::Node& AnswerButton(bool right) const {
        const GateQuestion& q = *gate->question();
        for (int i = 0; i < ParentalGate::kAnswers; ++i) {
            if ((q.choices[i] == q.answer()) == right)
                return world.Get(std::string(ParentalGate::kNodeName) + "/answer" +
                                 std::to_string(i));
        }
        ADD_FAILURE() << "no such answer";
        std::abort();
    }
    void Answer(bool right) {
        world.Tap(AnswerButton(right));
        world.Frame();
    }
    void CloseGate() {
        world.Tap(world.Get(std::string(ParentalGate::kNodeName) + "/gateCloseButton"));
        world.Frame();
    }
    std::vector<bool> Gates(const std::string& link) const {
        std::vector<bool> passed;
        for (const auto& e : world.Trace("gate"))
            if (e.value("link", "") == link) passed.push_back(e.value("passed", false));
        return passed;
    }

    // Reaching each kind of link as a player does.
    void FromFirstScreen() {
        if (world.engine().activeSceneName() != "0-EmptyScene") {
            world.LoadScene("0-EmptyScene");
            world.Frame(2);
        }
        world.Tap(world.Get("canvas/privacyButton"));
    }
    void Menu() {
        if (world.engine().activeSceneName() == "2-MainMenu") return;
        world.LoadScene("2-MainMenu");
        world.Frame(2);
    }
    void MenuPopUp(const char* button, const std::string& yes) {
        Menu();
        world.Tap(world.Get(std::string("canvas/") + button));
        world.Tap(world.Get("canvas/" + yes));
    }
    void RateDialog() {
        Menu();
        if (!Rating::instance->rateUs->activeInHierarchy()) {
            world.Tap(world.Get("canvas/rateUsButton"));
            world.Tap(*Rating::instance->Stars[4]);
            world.RunFor(0.6);  // the rate button has popped up
        }
        world.Tap(*Rating::instance->rateUsButton);
    }
    void CrossPromotion() {
        if (!server) {
            server = std::make_unique<net_test::LoopbackServer>();
            server->server().Get("/pic.png", [](const httplib::Request&, httplib::Response& r) {
                r.set_content(crosspromo_test::Png(64, 48), "image/png");
            });
            server->Start();
            download =
                std::make_unique<net::PictureDownload>(client, world.engine().mainThreadQueue());
            world.engine().services().Set<net::PictureDownload>(download.get());
            remote.SetServerValue("cross_promo_game_image", server->Url("/pic.png"));
            remote.SetServerValue("cross_promo_game_id", kGameLink);
            world.LoadScene("2-MainMenu");
            ASSERT_TRUE(world.RunUntilAnswered(
                [] { return CrossPromo::i && CrossPromo::i->ImageIsDownload; }, 10s))
                << "the picture never came";
            world.engine().input().QueueBackKey();  // the quit pop-up holds the button
            world.Frame(2);
        }
        world.Tap(*CrossPromo::i->CrossPromoGO);
    }
    void AdClick() {
        if (!network) {
            world.engine().CreateNode("EventSystem")->AddComponent<engine::InputDispatcher>();
            network = std::make_unique<ads::LocalAdNetwork>(world.engine(), settings.localAds);
            banner = network->CreateBannerView("unit", ads::AdSize::MediumRectangle(),
                                               ads::AdPosition::BottomLeft);
            banner->LoadAd({});
            world.RunFor(1.1);
        }
        world.Tap(world.Get("LocalAdMREC/creative"));
        world.Frame();  // the network hands the click on at the next frame
    }

    std::unique_ptr<net_test::LoopbackServer> server;
    net::HttpClient client;
    std::unique_ptr<net::PictureDownload> download;
    BuildSettings settings = ShippedBuildSettings();
    RecordingOpener opener;
    World world;  // goes before the download and the client it cancels through
    analytics::JsonLinesAnalytics analytics;
    remoteconfig::ScriptedRemoteConfig remote{world.engine()};
    std::unique_ptr<ParentalGate> gate;
    std::unique_ptr<ads::LocalAdNetwork> network;
    std::shared_ptr<ads::BannerView> banner;
};

struct LinkCase {
    const char* name;
    void (*reach)(FamilyMode&);
    std::string (*link)(const BuildSettings&);
};

class EachLink : public FamilyMode, public ::testing::WithParamInterface<LinkCase> {
  public:
    static void FirstScreen(FamilyMode& f) { f.FromFirstScreen(); }
    static void MenuPrivacy(FamilyMode& f) {
        f.MenuPopUp("privacyButton", "PRIVACYPOPUP/panel/privacyYesButton");
    }
    static void MenuMoreGames(FamilyMode& f) {
        f.MenuPopUp("moreGamesButton", "MORGAMESPOPUP/panel/moreGamesYesButton");
    }
    static void Rate(FamilyMode& f) { f.RateDialog(); }
    static void Promotion(FamilyMode& f) { f.CrossPromotion(); }
    static void Ad(FamilyMode& f) { f.AdClick(); }
    void Reach() { GetParam().reach(*this); }
    std::string Link() const { return GetParam().link(settings); }
};

const LinkCase kLinks[] = {
    {"privacyOnTheFirstScreen", &EachLink::FirstScreen,
     [](const BuildSettings& s) { return s.links.privacyPolicyLinks[kStore]; }},
    {"privacyOnTheMenu", &EachLink::MenuPrivacy,
     [](const BuildSettings& s) { return s.links.privacyPolicyLinks[kStore]; }},
    {"moreGames", &EachLink::MenuMoreGames,
     [](const BuildSettings& s) { return s.links.developerPageLinks[kStore]; }},
    {"rateDialogStorePage", &EachLink::Rate,
     [](const BuildSettings& s) { return s.links.storeDetailsPage + s.links.packageId; }},
    {"crossPromotion", &EachLink::Promotion,
     [](const BuildSettings&) { return std::string(kGameLink); }},
    {"adClick", &EachLink::Ad, [](const BuildSettings& s) { return s.localAds.clickUrl; }},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

TEST_P(EachLink, WaitsBehindTheGateAndOnlyTheRightAnswerOpensIt) {
    Reach();
    ASSERT_TRUE(GateUp()) << "the link went round the gate";
    EXPECT_EQ(opener.opened, Strings{});
    const std::string firstQuestion = QuestionShown();
    Answer(false);
    EXPECT_FALSE(GateUp());
    EXPECT_EQ(opener.opened, Strings{}) << "a wrong answer opened the link";

    Reach();
    ASSERT_TRUE(GateUp());
    EXPECT_NE(QuestionShown(), firstQuestion);
    CloseGate();
    EXPECT_FALSE(GateUp());
    EXPECT_EQ(opener.opened, Strings{}) << "the close button opened the link";

    Reach();
    ASSERT_TRUE(GateUp());
    Answer(true);
    EXPECT_FALSE(GateUp());
    EXPECT_EQ(opener.opened, Strings{Link()});
    EXPECT_EQ(Gates(Link()), (std::vector<bool>{false, false, true}));
}

INSTANTIATE_TEST_SUITE_P(Links, EachLink, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FamilyMode, TheQuestionIsInWordsAndChangesEveryTime) {
    Strings asked;
    std::set<int> rightPlaces;
    for (int round = 0; round < 40; ++round) {
        FromFirstScreen();
        ASSERT_TRUE(GateUp());
        const GateQuestion& q = *gate->question();
        asked.push_back(QuestionShown());
        EXPECT_THAT(asked.back(), ::testing::StartsWith("Ask a grown-up: what is "));
        EXPECT_EQ(asked.back().find_first_of("0123456789"), std::string::npos) << asked.back();
        // Four different numbers on the buttons, the product among them.
        std::set<std::string> labels;
        for (int i = 0; i < ParentalGate::kAnswers; ++i) {
            labels.insert(
                world.Get(std::string(ParentalGate::kNodeName) + "/answer" + std::to_string(i))
                    .GetComponent<engine::Text>()
                    ->text());
            if (q.choices[i] == q.answer()) rightPlaces.insert(i);
        }
        EXPECT_EQ(labels.size(), 4u) << asked.back();
        EXPECT_EQ(labels.count(std::to_string(q.answer())), 1u) << asked.back();
        CloseGate();
    }
    for (std::size_t k = 1; k < asked.size(); ++k)
        EXPECT_NE(asked[k], asked[k - 1]) << "the same question twice in a row, at " << k;
    EXPECT_GT(std::set<std::string>(asked.begin(), asked.end()).size(), 15u);
    EXPECT_EQ(rightPlaces.size(), 4u) << "the right answer is not always in one place";
    EXPECT_EQ(opener.opened, Strings{});
}

TEST_F(FamilyMode, TheSameSeedAsksTheSameQuestions) {
    auto ask = [this](std::uint32_t seed) {
        Install(seed);
        Strings asked;
        for (int round = 0; round < 5; ++round) {
            FromFirstScreen();
            asked.push_back(QuestionShown());
            CloseGate();
        }
        return asked;
    };
    const Strings first = ask(11);
    EXPECT_EQ(ask(11), first);
    EXPECT_NE(ask(12), first);
}

TEST_F(FamilyMode, TheGameUnderTheGateTakesNoTouches) {
    Menu();
    MenuPopUp("privacyButton", "PRIVACYPOPUP/panel/privacyYesButton");
    ASSERT_TRUE(GateUp());
    const double at = world.now();
    for (const char* button : {"setting", "rateUsButton", "moreGamesButton", "playButton"}) {
        world.Tap(world.Get(std::string("canvas/") + button));
        world.Frame();
    }
    EXPECT_EQ(world.SoundCount("PlaySoundClip", at), 0);
    EXPECT_EQ(world.SoundCount("ButtonSoundClip", at), 0);
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", at), 0);
    EXPECT_EQ(world.Count("scene", "name", "4-CharacterSelection"), 0);
    EXPECT_TRUE(GateUp());
    EXPECT_EQ(world.Trace("gate").size(), 0u) << "a tap on the backdrop is no answer";
}

TEST_F(FamilyMode, TheBackKeyClosesTheGateLikeItsCloseButtonAndNeverReachesTheScreenUnderIt) {
    Menu();
    MenuPopUp("privacyButton", "PRIVACYPOPUP/panel/privacyYesButton");
    ASSERT_TRUE(GateUp());
    const double at = world.now();
    world.engine().input().QueueBackKey();
    world.Frame();
    EXPECT_FALSE(GateUp());
    EXPECT_EQ(opener.opened, Strings{});
    EXPECT_EQ(Gates(settings.links.privacyPolicyLinks[kStore]), std::vector<bool>{false});
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", at), 0) << "the quit pop-up opened";
    // With the gate gone, the back key is the menu's again.
    world.engine().input().QueueBackKey();
    world.Frame();
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", at), 1);
}

TEST_F(FamilyMode, ASecondLinkWhileTheGateAsksIsRefusedAndTheFirstStillWaits) {
    FromFirstScreen();
    ASSERT_TRUE(GateUp());
    const std::string question = QuestionShown();
    // Another caller asks for a link while the grown-up reads the question.
    EXPECT_FALSE(world.engine().application().OpenURL("https://elsewhere.example/"));
    EXPECT_TRUE(GateUp());
    EXPECT_EQ(QuestionShown(), question);
    bool logged = false;
    for (const auto& e : world.Trace("log"))
        logged =
            logged || e.value("text", "").find("https://elsewhere.example/") != std::string::npos;
    EXPECT_TRUE(logged) << "the refusal has a log line";

    Answer(true);
    EXPECT_EQ(opener.opened, Strings{settings.links.privacyPolicyLinks[kStore]});
    EXPECT_EQ(world.Trace("gate").size(), 1u);
}

TEST_F(FamilyMode, TheGateStaysOverTheNextScreenUntilAnswered) {
    Menu();
    MenuPopUp("privacyButton", "PRIVACYPOPUP/panel/privacyYesButton");
    ASSERT_TRUE(GateUp());
    world.LoadScene("4-CharacterSelection");
    world.Frame(2);
    EXPECT_TRUE(GateUp());
    Answer(true);
    EXPECT_EQ(opener.opened, Strings{settings.links.privacyPolicyLinks[kStore]});
}

TEST_F(FamilyMode, TheAutoplayAnswersTheGateAsAGrownUpWould) {
    world.LoadScene("0-EmptyScene");
    world.Frame(2);
    autoplay::AutoplaySettings play;
    play.rounds = 1;
    play.pauseBetweenActions = 0.1;
    autoplay::AutoplayPlayer player(world.engine(), play);
    for (int round = 0; round < 5; ++round) {
        FromFirstScreen();
        ASSERT_TRUE(GateUp());
        for (int frame = 0; frame < 120 && GateUp(); ++frame) {
            player.Tick();
            world.Frame();
        }
        ASSERT_FALSE(GateUp()) << "the autoplay left the gate up: " << QuestionShown();
    }
    const std::string privacy = settings.links.privacyPolicyLinks[kStore];
    EXPECT_EQ(opener.opened, Strings(5, privacy));
    EXPECT_EQ(Gates(privacy), std::vector<bool>(5, true));
    EXPECT_EQ(std::count(player.steps().begin(), player.steps().end(), "parental gate: answer"), 5);
}

TEST(FamilyModeOff, TheLinkOpenerIsThePlainOneAndNoGateShows) {
    World world;
    RecordingOpener opener;
    BuildSettings settings = ShippedBuildSettings();
    ASSERT_FALSE(settings.familyMode) << "family mode is off unless asked for";
    world.engine().services().Set<BuildSettings>(&settings);
    EXPECT_EQ(scenes::InstallLinkOpener(world.engine(), settings, &opener, 1), nullptr);
    world.LoadScene("0-EmptyScene");
    world.Frame(2);
    world.Tap(world.Get("canvas/privacyButton"));
    EXPECT_EQ(opener.opened, Strings{settings.links.privacyPolicyLinks[0]});
    EXPECT_EQ(world.Find(ParentalGate::kNodeName), nullptr);
    EXPECT_TRUE(world.Trace("gate").empty());
}

}  // namespace
