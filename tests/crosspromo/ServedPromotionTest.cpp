// The promotion as an operator sets it up: a document on a web server names the picture and the
// game; the menu's quit pop-up shows the served picture as a button, and its tap opens the game.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Pictures.h"
#include "net/LoopbackServer.h"
#include "platform/engine/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureDownload.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "services/CrossPromo.h"
#include "support/RecordingOpener.h"
#include "support/World.h"

namespace {

using namespace std::chrono_literals;

// The HTTP client, remote config and picture download are the game's own, running against a
// loopback server; only the link opener is replaced, so the tap is recorded.
TEST(ServedPromotion, TheQuitPopUpShowsTheServedPictureAndItsTapOpensTheServedGame) {
    const std::string gameLink = "https://store.example/apps/details?id=pocket.zoo";
    // Width and height differ, so the size checks below would also catch a picture with its sides
    // swapped.
    const std::string picture = crosspromo_test::Png(96, 64);
    testing_support::World world;
    net_test::LoopbackServer server;
    // Both handlers capture by reference, so the strings they use are declared ahead of the server
    // and outlive it.
    server.server().Get("/pic.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(picture, "image/png");
    });
    // The body is put together on each request. The address and link go in unescaped, so neither
    // may contain a quote or backslash.
    server.server().Get("/config.json", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"cross_promo_game_image": ")" + server.Url("/pic.png") +
                          R"(", "cross_promo_game_id": ")" + gameLink + R"("})",
                      "application/json");
    });
    server.Start();
    net::HttpClient client;
    remoteconfig::HttpRemoteConfig config(world.engine().mainThreadQueue(), world.engine().trace(),
                                          server.Url("/config.json"), world.dataDir(), 60.0,
                                          client);
    net::PictureDownload download(client, world.engine().mainThreadQueue());
    testing_support::RecordingOpener opener;
    auto& services = world.engine().services();
    // The services receive pointers to this test's locals, set before the menu loads so that its
    // scripts can find them.
    services.Set<remoteconfig::RemoteConfig>(&config);
    services.Set<net::PictureDownload>(&download);
    world.engine().application().SetLinkOpener(&opener);

    world.LoadScene("2-MainMenu");
    // CrossPromo::i is tested for null first because the wait may begin before it is set; the
    // assertion then guards the later dereferences.
    ASSERT_TRUE(
        world.RunUntilAnswered([] { return CrossPromo::i && CrossPromo::i->ImageIsDownload; }, 10s))
        << "the served picture never arrived";

    world.engine().input().QueueBackKey();  // the quit pop-up
    world.Frame(2);
    engine::Node& button = *CrossPromo::i->CrossPromoGO;
    ASSERT_TRUE(button.activeInHierarchy());
    ASSERT_TRUE(CrossPromo::i->cpIcon->node()->activeInHierarchy());
    const auto& sprite = CrossPromo::i->cpIcon->sprite();
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->texture->width, 96);
    EXPECT_EQ(sprite->texture->height, 64);

    world.Tap(button);
    world.Frame();
    // Comparing the whole list proves that one tap opens one link, with its query string intact.
    EXPECT_EQ(opener.opened, std::vector<std::string>{gameLink});
    EXPECT_TRUE(world.AssetWarnings().empty());

    // The opener, download and config are destroyed before the world, which was declared earlier,
    // so its pointers to them are cleared first.
    world.engine().application().SetLinkOpener(nullptr);
    services.Set<net::PictureDownload>(nullptr);
    services.Set<remoteconfig::RemoteConfig>(nullptr);
}

}  // namespace
