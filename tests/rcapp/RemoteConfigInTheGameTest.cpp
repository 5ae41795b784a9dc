// The remote configuration as an operator uses it: a document on a web server, the game running
// with the ad controller and its loader, the store following the document.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

#include "net/LoopbackServer.h"
#include "platform/net/HttpClient.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "services/AdsManager.h"
#include "support/World.h"

namespace {

using namespace std::chrono_literals;

class RemoteConfigInTheGame : public ::testing::Test {
  protected:
    void SetUp() override {
        server.server().Get("/config.json", [this](const httplib::Request&, httplib::Response& r) {
            // The handler runs on a server thread while the test may be calling Serve, so the lock
            // makes a poll get either the old document or the new one, whole.
            std::lock_guard<std::mutex> lock(mutex);
            r.set_content(document, "application/json");
        });
        server.Start();
        config = std::make_unique<remoteconfig::HttpRemoteConfig>(
            world.engine().mainThreadQueue(), world.engine().trace(), server.Url("/config.json"),
            world.dataDir(), kPoll, client);
        // The registry gets a plain pointer and the fixture keeps ownership. This happens before
        // the test body loads a scene, so the service is already in place when the scene opens.
        world.engine().services().Set<remoteconfig::RemoteConfig>(config.get());
    }
    void TearDown() override {
        // The registry's pointer is cleared first, so that it never refers to the object the next
        // line destroys.
        world.engine().services().Set<remoteconfig::RemoteConfig>(nullptr);
        config.reset();
    }
    void Serve(std::string text) {
        std::lock_guard<std::mutex> lock(mutex);
        document = std::move(text);
    }

    static constexpr double kPoll = 0.3;
    testing_support::World world;
    net_test::LoopbackServer server;
    net::HttpClient client;
    std::unique_ptr<remoteconfig::HttpRemoteConfig> config;
    std::mutex mutex;
    // Holds no mrec_ad_retry_delay, so that key has to come from the defaults: the test expects 20
    // for it beside the served 7.5.
    std::string document = R"({"show_banner_ad": false, "banner_ad_retry_delay": 7.5})";
};

TEST_F(RemoteConfigInTheGame, TheStoreFollowsTheServedDocumentAndKeepsItWhenTheServerStops) {
    world.LoadScene("2-MainMenu");
    auto& store = world.store();
    // Only this flag is waited for; the checks below read the store at once, so the other values
    // must have arrived with it.
    ASSERT_TRUE(
        world.RunUntilAnswered([&] { return store.GetString("show_banner_ad") == "false"; }, 10s))
        << "the served values never reached the store";
    EXPECT_FLOAT_EQ(store.GetFloat("banner_ad_retry_delay"), 7.5f);
    EXPECT_FLOAT_EQ(store.GetFloat("mrec_ad_retry_delay"), 20.0f) << "a default the server leaves";
    ASSERT_NE(AdsManager::instance, nullptr);
    EXPECT_FALSE(AdsManager::instance->show_banner_ad) << "the ad controller was told";

    // The operator edits the document: the next poll brings it.
    Serve(R"({"show_banner_ad": true, "banner_ad_retry_delay": 9})");
    ASSERT_TRUE(world.RunUntilAnswered(
        [&] { return store.GetFloat("banner_ad_retry_delay") == 9.0f; }, 10s))
        << "the changed document never reached the store";
    EXPECT_EQ(store.GetString("show_banner_ad"), "true");
    EXPECT_TRUE(AdsManager::instance->show_banner_ad);

    // The server goes away: polls fail, and nothing stored changes.
    server.Stop();
    // Spans five poll periods of 0.3 s, so the stored values have to outlast several failed polls
    // and not just one.
    world.RunForWallTime(1500ms);
    EXPECT_FLOAT_EQ(store.GetFloat("banner_ad_retry_delay"), 9.0f);
    EXPECT_EQ(store.GetString("show_banner_ad"), "true");
    EXPECT_TRUE(AdsManager::instance->show_banner_ad);
    EXPECT_TRUE(world.AssetWarnings().empty());
}

}  // namespace
