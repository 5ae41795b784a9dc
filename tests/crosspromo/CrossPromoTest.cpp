#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Pictures.h"
#include "net/LoopbackServer.h"
#include "platform/engine/Application.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureDownload.h"
#include "services/BuildSettings.h"
#include "services/CrossPromo.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using namespace std::chrono_literals;
using net_test::LoopbackServer;
using testing_support::kFrameSlack;
using testing_support::RecordingOpener;
using testing_support::World;
using Strings = std::vector<std::string>;

constexpr const char* kGameLink = "https://store.example/apps/details?id=pocket.zoo&ref=menu";
constexpr const char* kConnection = "Connection Error!";
constexpr const char* kProtocol = "Protocol Error!";
constexpr const char* kData = "Data Processing Error!";
constexpr const char* kSuccess = "Success";
constexpr const char* kRefusedPort = "refused port";

// The pictures a server hands out, each made the first time a case asks for it and kept for the
// rest of the program: most cases need one or two of them, and the largest take seconds to encode
// under the sanitizers. Null for a path that serves no picture of its own.
const std::string* PictureAt(const std::string& which) {
    using Make = std::string (*)();
    static const std::map<std::string, Make> recipes = {
        {"/pic.png", [] { return crosspromo_test::Png(64, 48); }},
        {"/pic.jpg", [] { return crosspromo_test::Jpeg(40, 30); }},
        {"/pic.gif", [] { return crosspromo_test::Gif(); }},
        {"/overfull.jpg", [] { return crosspromo_test::JpegWithOverfullTable(40, 30); }},
        {"/empty-chunk.png", [] { return crosspromo_test::PngWithEmptyFirstDataChunk(32, 24); }},
        {"/long-chunk.png", [] { return crosspromo_test::PngWithOverlongChunk(32, 24); }},
        {"/undefined-table.jpg", [] { return crosspromo_test::JpegWithUndefinedTable(40, 30); }},
        // Compresses to a few kilobytes: only its size is wrong.
        {"/huge.png", [] { return crosspromo_test::Png(4000, 4000, 1); }},
        // A picture the game would show, but its file is larger than the cap.
        {"/big.png", [] { return crosspromo_test::Png(1024, 1024, 3, true); }},
    };
    // The server answers on its own threads.
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    const auto recipe = recipes.find(which);
    if (recipe == recipes.end()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(which);
    if (it == made.end()) it = made.emplace(which, recipe->second()).first;
    return &it->second;
}

const std::string& Served(const std::string& which) { return *PictureAt(which); }

// The main menu started on its own (as `--scene 2-MainMenu` does) with the promotion links stored
// as a remote save leaves them, a picture download over a real web client, and a server on
// loopback.
class CrossPromoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* path :
             {"/pic.png", "/pic.jpg", "/pic.gif", "/overfull.jpg", "/empty-chunk.png",
              "/long-chunk.png", "/undefined-table.jpg", "/huge.png", "/big.png"}) {
            server.server().Get(path,
                                [this, path](const httplib::Request&, httplib::Response& res) {
                                    Count(path);
                                    res.set_content(Served(path), "image/png");
                                });
        }
        server.server().Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            Count("/slow.png");
            std::this_thread::sleep_for(400ms);
            res.set_content(Served("/pic.png"), "image/png");
        });
        server.server().Get("/missing.png",
                            [this](const httplib::Request&, httplib::Response& res) {
                                Count("/missing.png");
                                res.status = 404;
                                res.set_content("not here", "text/plain");
                            });
        server.server().Get("/garbage", [this](const httplib::Request&, httplib::Response& res) {
            Count("/garbage");
            res.set_content(std::string(3000, 'x') + "no picture in here", "image/png");
        });
        server.server().Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            Count("/redirect");
            res.set_redirect("http://promo.invalid/pic.png");
        });
        server.Start();
        // A port that was just free: nothing listens on it any more.
        LoopbackServer gone;
        gone.Start();
        refusedUrl = gone.Url("/pic.png");
        gone.Stop();

        download = std::make_unique<net::PictureDownload>(client, world.engine().mainThreadQueue());
        world.engine().services().Set<net::PictureDownload>(download.get());
        world.engine().services().Set<BuildSettings>(&settings);
        world.engine().application().SetLinkOpener(&opener);
    }
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    // A served picture is made here, before any request asks for it.
    std::string Url(const std::string& path) const {
        if (path == kRefusedPort) return refusedUrl;
        PictureAt(path == "/slow.png" ? "/pic.png" : path);
        return server.Url(path);
    }
    void Count(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        ++requests[path];
    }
    int Requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return requests[path];
    }

    // The links the remote configuration's server holds.
    void ServeLinks(const std::string& image, const std::string& game) {
        remote.SetServerValue("cross_promo_game_image", image);
        remote.SetServerValue("cross_promo_game_id", game);
    }
    // The menu starts; its ad controller starts the remote configuration, whose saves (the
    // defaults, then the fetched links) ask the promotion to read the links.
    void Start(const std::string& image, const std::string& game) {
        ServeLinks(image, game);
        world.LoadScene("2-MainMenu");
        world.RunUntil(
            [] {
                return CrossPromo::i && CrossPromo::i->imageLink != "NAN" &&
                       !CrossPromo::i->imageLink.empty();
            },
            1.0);
    }
    // New links pushed while the game runs: the remote save asks the promotion to read them.
    void RemoteSave(const std::string& image, const std::string& game) {
        ServeLinks(image, game);
        remote.PushUpdate({"cross_promo_game_image", "cross_promo_game_id"});
        world.RunUntil([&] { return CrossPromo::i->imageLink == image; }, 1.0);
    }

    // The download results, in order, with their game times.
    struct Result {
        double t;
        std::string line;
        std::string level;
    };
    std::vector<Result> Results() const {
        std::vector<Result> out;
        for (const auto& e : world.Trace("log")) {
            const std::string text = e.value("text", "");
            if (text == kSuccess || text == kConnection || text == kProtocol || text == kData) {
                out.push_back({e.value("t", 0.0), text, e.value("level", "")});
            }
        }
        return out;
    }
    std::vector<double> Retries() const {
        return world.TimesOf("invoke", {{"name", "GetStoreLink"}});
    }
    // Frames until `n` downloads have ended. While one runs the frames keep pace with the network,
    // a millisecond each; in between, game time runs on at full speed. Bounded in wall time.
    bool AwaitResults(std::size_t n, std::chrono::seconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::size_t results = Results().size();
        // A download's line is logged on the frame its answer is taken in or the next one, so the
        // log (which grows with every frame of the menu) is read again only in the few frames
        // after one was in flight.
        int framesSinceInFlight = 0;
        while (results < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            const bool inFlight = download->running() > 0;
            if (inFlight) std::this_thread::sleep_for(1ms);
            world.Frame();
            framesSinceInFlight = inFlight ? 0 : framesSinceInFlight + 1;
            if (framesSinceInFlight < 3) results = Results().size();
        }
        return true;
    }
    // Game seconds from each result to the retry it scheduled.
    std::vector<double> Delays() const {
        const auto results = Results();
        const auto retries = Retries();
        std::vector<double> out;
        for (std::size_t k = 0; k < results.size() && k < retries.size(); ++k) {
            out.push_back(retries[k] - results[k].t);
        }
        return out;
    }
    void ExpectDelays(const std::vector<double>& expected) const {
        const auto delays = Delays();
        ASSERT_GE(delays.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(delays[k], expected[k], kFrameSlack) << "retry " << k;
        }
    }

    void BackKey() {
        world.engine().input().QueueBackKey();
        world.Frame();
    }
    engine::Node& Button() const { return *CrossPromo::i->CrossPromoGO; }
    bool ButtonShown() const {
        return Button().activeInHierarchy() && CrossPromo::i->cpIcon->node()->activeInHierarchy();
    }
    // The size of the picture the button shows, {0, 0} for none.
    std::pair<int, int> ShownPicture() const {
        const auto& sprite = CrossPromo::i->cpIcon->sprite();
        if (!sprite || !sprite->texture) return {0, 0};
        return {sprite->texture->width, sprite->texture->height};
    }

    LoopbackServer server;
    std::string refusedUrl;
    std::mutex mutex;
    std::map<std::string, int> requests;
    net::HttpClient client;
    std::unique_ptr<net::PictureDownload> download;
    BuildSettings settings = ShippedBuildSettings();
    RecordingOpener opener;
    World world;  // goes first, while the download and the client it cancels through still live
    // The remote configuration's server, as the menu's ad controller and its loader reach it.
    remoteconfig::ScriptedRemoteConfig remote{world.engine()};
};

struct UnsetCase {
    const char* name;
    const char* image;  // nullptr: the server holds neither link
    const char* game;
};
void PrintTo(const UnsetCase& c, std::ostream* os) { *os << c.name; }

class UnsetLinks : public CrossPromoTest, public ::testing::WithParamInterface<UnsetCase> {};

TEST_P(UnsetLinks, StartNoDownloadNoRetryAndTheQuitPopUpShowsNoButton) {
    const UnsetCase& c = GetParam();
    if (c.image) ServeLinks(c.image, c.game);
    world.LoadScene("2-MainMenu");
    world.RunFor(30);
    EXPECT_EQ(download->running(), 0u);
    EXPECT_TRUE(Results().empty());
    EXPECT_TRUE(Retries().empty());
    BackKey();
    EXPECT_TRUE(CrossPromo::i->IsCrossPromoShow);
    EXPECT_FALSE(ButtonShown());
    EXPECT_EQ(server.requests(), 0);
}

INSTANTIATE_TEST_SUITE_P(CrossPromo, UnsetLinks,
                         ::testing::Values(UnsetCase{"BothNan", "NAN", "NAN"},
                                           UnsetCase{"PictureNan", "NAN", kGameLink},
                                           UnsetCase{"NothingOnTheServer", nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromoTest, APictureWithoutAGameLinkIsNotShownAndIsFetchedAgainEveryFourSeconds) {
    Start(Url("/pic.png"), "NAN");
    ASSERT_TRUE(AwaitResults(4));
    for (const auto& r : Results()) EXPECT_EQ(r.line, kSuccess);
    ExpectDelays({4, 4, 4});
    EXPECT_GE(Requests("/pic.png"), 4);
    BackKey();
    EXPECT_FALSE(ButtonShown());
    EXPECT_EQ(ShownPicture(), std::make_pair(0, 0)) << "the picture is not applied";
}

struct WishCase {
    const char* name;
    bool closedBeforeReady;
};
void PrintTo(const WishCase& c, std::ostream* os) { *os << c.name; }

class ShowBeforeReady : public CrossPromoTest, public ::testing::WithParamInterface<WishCase> {};

TEST_P(ShowBeforeReady, TheButtonAppearsWhenThePictureArrivesUnlessThePopUpClosedFirst) {
    Start(Url("/slow.png"), kGameLink);
    BackKey();  // the quit pop-up asks for the button while the picture is still on its way
    if (GetParam().closedBeforeReady) {
        BackKey();
        world.RunFor(0.6);
    }
    ASSERT_TRUE(Results().empty()) << "the server answers only after 0.4 s";
    EXPECT_FALSE(ButtonShown());

    ASSERT_TRUE(AwaitResults(1));
    EXPECT_EQ(Results()[0].line, kSuccess);
    const bool wished = !GetParam().closedBeforeReady;
    EXPECT_EQ(ButtonShown(), wished);
    EXPECT_EQ(Button().GetComponent<engine::Animator>()->GetBool("Animate"), wished);
    if (wished) {
        EXPECT_GE(world.ClipAt("CrossPromoAttention"), 0);
    }
    EXPECT_EQ(ShownPicture(), std::make_pair(64, 48));
    world.RunFor(30);
    EXPECT_TRUE(Retries().empty()) << "a picture with a game link stops the schedule";
}

INSTANTIATE_TEST_SUITE_P(CrossPromo, ShowBeforeReady,
                         ::testing::Values(WishCase{"StillWished", false},
                                           WishCase{"ClosedFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AcceptedCase {
    const char* name;
    const char* path;
    std::pair<int, int> size;
};
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedPicture : public CrossPromoTest,
                        public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedPicture, IsShownOnTheQuitPopUpsButton) {
    Start(Url(GetParam().path), kGameLink);
    ASSERT_TRUE(AwaitResults(1));
    EXPECT_EQ(Results()[0].line, kSuccess);
    BackKey();
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(ShownPicture(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    CrossPromo, AcceptedPicture,
    ::testing::Values(AcceptedCase{"Png", "/pic.png", {64, 48}},
                      AcceptedCase{"Jpeg", "/pic.jpg", {40, 30}},
                      AcceptedCase{"PngWithAnEmptyFirstDataChunk", "/empty-chunk.png", {32, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromoTest, ARemoteSaveWhileTheButtonShowsHidesItAndFetchesTheNewPicture) {
    Start(Url("/pic.png"), kGameLink);
    ASSERT_TRUE(AwaitResults(1));
    BackKey();
    ASSERT_TRUE(ButtonShown());

    RemoteSave(Url("/pic.jpg"), kGameLink);
    EXPECT_FALSE(ButtonShown());
    ASSERT_TRUE(AwaitResults(2));
    EXPECT_EQ(Results()[1].line, kSuccess);
    EXPECT_EQ(Requests("/pic.jpg"), 1);
    EXPECT_FALSE(ButtonShown()) << "shown again only when a screen asks";

    BackKey();  // closes the pop-up
    world.RunFor(0.6);
    BackKey();  // and opens it again
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(ShownPicture(), std::make_pair(40, 30));
}

TEST_F(CrossPromoTest, ATapOnTheButtonOverTheQuitPopUpOpensExactlyTheStoredGameLink) {
    Start(Url("/pic.png"), kGameLink);
    ASSERT_TRUE(AwaitResults(1));
    BackKey();
    ASSERT_TRUE(ButtonShown());
    world.Tap(Button());
    EXPECT_EQ(opener.opened, Strings{kGameLink});
    world.Tap(Button());
    EXPECT_EQ(opener.opened, (Strings{kGameLink, kGameLink})) << "one listener, however wired";
}

struct FailureCase {
    const char* name;
    const char* path;
    const char* line;
    double firstDelay;  // after an earlier success reset the back-off
    bool keepsPicture;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureRow : public CrossPromoTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureRow, LogsItsLineRetriesOnScheduleAndKeepsOrDropsTheEarlierPicture) {
    const FailureCase& c = GetParam();
    Start(Url("/pic.png"), kGameLink);
    ASSERT_TRUE(AwaitResults(1));
    ASSERT_EQ(Results()[0].line, kSuccess);

    RemoteSave(Url(c.path), kGameLink);
    ASSERT_TRUE(AwaitResults(2));
    EXPECT_EQ(Results()[1].line, c.line);
    EXPECT_EQ(Results()[1].level, "warning") << "a failed download the game retries";
    world.RunFor(c.firstDelay + 0.1);
    ASSERT_EQ(Retries().size(), 1u);
    EXPECT_NEAR(Retries()[0] - Results()[1].t, c.firstDelay, kFrameSlack);

    BackKey();
    EXPECT_EQ(ButtonShown(), c.keepsPicture);
    if (c.keepsPicture) {
        EXPECT_EQ(ShownPicture(), std::make_pair(64, 48));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CrossPromo, FailureRow,
    ::testing::Values(FailureCase{"RefusedPort", kRefusedPort, kConnection, 8, true},
                      FailureCase{"NotFound", "/missing.png", kProtocol, 4, false},
                      FailureCase{"GarbageBytes", "/garbage", kData, 4, false},
                      FailureCase{"Gif", "/pic.gif", kData, 4, false},
                      FailureCase{"HugePng", "/huge.png", kData, 4, false},
                      FailureCase{"OverTheCap", "/big.png", kData, 4, false},
                      FailureCase{"RedirectToPlainHttp", "/redirect", kProtocol, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Files the decoder would mishandle (write past its tables, read outside them, grow its buffer to
// 2 GB) are refused before it sees them, as a data-processing error naming the fault.
struct RefusedCase {
    const char* name;
    const char* path;
    const char* why;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedBeforeDecoding : public CrossPromoTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBeforeDecoding, IsADataErrorNamingTheFault) {
    Start(Url(GetParam().path), kGameLink);
    ASSERT_TRUE(AwaitResults(1));
    EXPECT_EQ(Results()[0].line, kData);
    const auto warnings = world.Warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) {
        return line.find(GetParam().why) != std::string::npos;
    })) << "refused by the check before decoding, not by the decoder";
    BackKey();
    EXPECT_FALSE(ButtonShown());
}

INSTANTIATE_TEST_SUITE_P(
    CrossPromo, RefusedBeforeDecoding,
    ::testing::Values(RefusedCase{"OverfullJpegTable", "/overfull.jpg",
                                  "holds more than 256 codes"},
                      RefusedCase{"JpegScanWithAnUndefinedTable", "/undefined-table.jpg",
                                  "names a Huffman table it never defines"},
                      RefusedCase{"PngChunkLongerThanItsFile", "/long-chunk.png",
                                  "a chunk of the PNG is longer than the file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BackOffCase {
    const char* name;
    const char* path;
    std::vector<double> delays;
};
void PrintTo(const BackOffCase& c, std::ostream* os) { *os << c.name; }

class BackOff : public CrossPromoTest, public ::testing::WithParamInterface<BackOffCase> {};

TEST_P(BackOff, EachFailureWaitsTwiceAsLongUpTo256Seconds) {
    const BackOffCase& c = GetParam();
    Start(Url(c.path), kGameLink);
    ASSERT_TRUE(AwaitResults(c.delays.size() + 1, 60s));
    ExpectDelays(c.delays);
}

INSTANTIATE_TEST_SUITE_P(
    CrossPromo, BackOff,
    ::testing::Values(
        BackOffCase{"ProtocolErrors", "/missing.png", {4, 8, 16, 32, 64, 128, 256, 256}},
        // A connection error counts twice: the first waits 8 s.
        BackOffCase{"ConnectionErrors", kRefusedPort, {8, 32, 128, 256, 256}}),
    [](const auto& info) { return std::string(info.param.name); });

class HostileGameLink : public CrossPromoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileGameLink, IsNeverOpened) {
    Start(Url("/pic.png"), GetParam());
    ASSERT_TRUE(AwaitResults(1));
    BackKey();
    // The picture came, but a link the opener would refuse shows no button: there is nothing to
    // tap, and nothing is opened.
    EXPECT_FALSE(ButtonShown());
    world.RunFor(1.0);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(world.Trace("link").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CrossPromo, HostileGameLink,
                         ::testing::Values("file:///etc/passwd", "javascript:alert(1)",
                                           "-https://store.example/app",
                                           "--https://store.example/app",
                                           "https://store.example/app\n--new-window",
                                           "https://store.example/a b"));

// A server whose one picture takes 0.3 s to come.
struct SlowServer : LoopbackServer {
    SlowServer() {
        server().Get("/slow.png", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(300ms);
            res.set_content(Served("/pic.png"), "image/png");
        });
        Start();
    }
};

int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

TEST(PictureDownload, ADownloadStillRunningWhenTheGameEndsIsCancelledAndLeavesNoThread) {
    SlowServer server;
    // The server's own threads start just after it listens: let them all be there first.
    std::this_thread::sleep_for(200ms);
    const int threadsBefore = ThreadCount();
    auto queue = std::make_shared<engine::MainThreadQueue>();
    bool completed = false;
    {
        net::HttpClient client;
        {
            net::PictureDownload download(client, queue);
            download.Fetch(server.Url("/slow.png"), [&](net::Picture) { completed = true; });
            std::this_thread::sleep_for(50ms);
        }
        // What the worker may still post after the downloader went must never call back.
        for (int i = 0; i < 50; ++i) {
            queue->Drain();
            std::this_thread::sleep_for(10ms);
        }
    }
    queue->Drain();
    EXPECT_FALSE(completed);
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(PictureDownload, TheWholeGameEndingMidDownloadIsClean) {
    SlowServer server;
    net::HttpClient client;
    auto world = std::make_unique<World>();
    auto download =
        std::make_unique<net::PictureDownload>(client, world->engine().mainThreadQueue());
    world->engine().services().Set<net::PictureDownload>(download.get());
    BuildSettings settings = ShippedBuildSettings();
    world->engine().services().Set<BuildSettings>(&settings);
    auto remote = std::make_unique<remoteconfig::ScriptedRemoteConfig>(world->engine());
    remote->SetServerValue("cross_promo_game_image", server.Url("/slow.png"));
    remote->SetServerValue("cross_promo_game_id", kGameLink);
    world->LoadScene("2-MainMenu");
    ASSERT_TRUE(world->RunUntil([&] { return download->running() == 1u; }, 1.0));
    remote.reset();
    world.reset();  // the promotion cancels its download as it goes
    EXPECT_EQ(download->running(), 0u);
    download.reset();
}

}  // namespace
