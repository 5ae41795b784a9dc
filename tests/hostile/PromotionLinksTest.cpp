// The cross-promotion button's link and picture come from the remote configuration: a link the
// link opener would refuse hides the button (one warning says why), and a picture's message says
// what is wrong with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/Pictures.h"
#include "net/LoopbackServer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureDownload.h"
#include "services/BuildSettings.h"
#include "services/CrossPromo.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using namespace std::chrono_literals;
using testing_support::World;

struct LinkCase {
    const char* name;
    const char* game;  // the link the button's tap would open
    bool shown;
    const char* warned;  // part of the one warning, nullptr for none
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// The main menu on its own with the promotion links a remote save leaves, the picture served on
// loopback.
class PromotionLink : public ::testing::TestWithParam<LinkCase> {
  protected:
    void SetUp() override {
        server.server().Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture, "image/png");
        });
        server.Start();
        download = std::make_unique<net::PictureDownload>(client, world.engine().mainThreadQueue());
        world.engine().services().Set<net::PictureDownload>(download.get());
        world.engine().services().Set<BuildSettings>(&settings);
        world.engine().application().SetLinkOpener(&opener);
    }
    std::vector<std::string> Warnings(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& w : world.Warnings()) {
            if (w.find(part) != std::string::npos) out.push_back(w);
        }
        return out;
    }
    // The picture has come: the promotion logs its result.
    bool Downloaded() const {
        for (const auto& e : world.Trace("log")) {
            if (e.value("text", "") == "Success") return true;
        }
        return false;
    }
    // The quit pop-up asks for the button, as the back key on the menu opens it.
    void BackKey() {
        world.engine().input().QueueBackKey();
        world.Frame();
    }
    bool ButtonShown() const {
        return CrossPromo::i->CrossPromoGO->activeInHierarchy() &&
               CrossPromo::i->cpIcon->node()->activeInHierarchy();
    }

    const std::string picture = crosspromo_test::Png(64, 48);
    net_test::LoopbackServer server;
    net::HttpClient client;
    std::unique_ptr<net::PictureDownload> download;
    BuildSettings settings = ShippedBuildSettings();
    testing_support::RecordingOpener opener;
    World world;
    remoteconfig::ScriptedRemoteConfig remote{world.engine()};
};

TEST_P(PromotionLink, TheButtonShowsOnlyForALinkTheOpenerTakes) {
    const LinkCase& c = GetParam();
    remote.SetServerValue("cross_promo_game_image", server.Url("/pic.png"));
    remote.SetServerValue("cross_promo_game_id", c.game);
    world.LoadScene("2-MainMenu");
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!Downloaded() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
        world.Frame();
    }
    world.Frame(2);
    // The pop-up opens twice: the reason is given once.
    BackKey();
    EXPECT_EQ(ButtonShown(), c.shown);
    BackKey();
    BackKey();
    EXPECT_EQ(ButtonShown(), c.shown);
    const auto warned = Warnings("cross promotion: the button stays hidden");
    if (c.warned) {
        ASSERT_EQ(warned.size(), 1u) << ::testing::PrintToString(world.Warnings());
        EXPECT_NE(warned[0].find(c.warned), std::string::npos) << warned[0];
    } else {
        EXPECT_TRUE(warned.empty()) << ::testing::PrintToString(warned);
    }
    if (c.shown) {
        world.Tap(*CrossPromo::i->CrossPromoGO);
        EXPECT_EQ(opener.opened, std::vector<std::string>{c.game});
    }
    EXPECT_EQ(world.AssetWarnings(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Links, PromotionLink,
    ::testing::Values(
        LinkCase{"Https", "https://store.example/apps/details?id=pocket.zoo", true, nullptr},
        LinkCase{"Market", "market://details?id=pocket.zoo", false, "market://details"},
        LinkCase{"Script", "javascript:alert(1)", false, "javascript:alert(1)"},
        LinkCase{"WithCredentials", "https://user:pw@store.example/", false, "store.example"},
        // Unset: nothing to say, as for "NAN".
        LinkCase{"Empty", "", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A PNG header of the given size and nothing after it: what a hostile server may send.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (const std::uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(side >> shift & 0xFF);
    }
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // RGBA, 8 bits, no CRC
    return png;
}

TEST(PictureMessages, SayWhatIsWrongWithThePicture) {
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
    } cases[] = {
        {"huge PNG", PngHeader(20000, 20000), "20000x20000 is larger than 1024x1024"},
        {"wide PNG", PngHeader(70000, 10), "70000x10 is larger than 1024x1024"},
        {"GIF", crosspromo_test::Gif(), "not a PNG or JPEG picture"},
        {"text", "hello, no picture here", "not a PNG or JPEG picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const net::Picture picture = net::DecodePicture(c.bytes);
        EXPECT_EQ(picture.result, net::PictureResult::DataProcessingError);
        EXPECT_NE(picture.error.find(c.said), std::string::npos) << picture.error;
    }
}

}  // namespace
