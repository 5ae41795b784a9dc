/*
 * These tests run the real analytics chain over loopback: an event logged through the analytics
 * goes to the sender as its sink, into the SQLite queue, and by HTTP to a collector that records
 * what arrives. The sender works as the world's frames advance, so a test logs events, runs frames
 * or seconds, then compares what the collector was sent, what it accepted and what the queue still
 * holds. Sent and accepted batches are recorded apart, which lets a test tell a retry from a loss.
 * The collector must exist before the device, which needs its address.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "net/LoopbackServer.h"
#include "platform/analytics/CollectorSender.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/SqliteEventQueue.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "support/World.h"

namespace {

using nlohmann::json;

// The studio's collector as the device meets it: it takes batches, or answers `failWith` to the
// next `failures` of them, and notes every batch it was sent (also the ones it failed).
class Collector {
  public:
    Collector() {
        server_.server().Post("/v1/batch",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  // Requests are handled on the server's side while the test
                                  // thread reads the results, so this lock and those in the
                                  // accessors guard the same lists and counters.
                                  std::lock_guard<std::mutex> lock(mutex_);
                                  json batch = json::parse(req.body);
                                  sent_.push_back({req.body.size(), batch["events"]});
                                  // Counts down one per batch: after Fail(1, 400) the first batch
                                  // gets 400 and is not added to taken_, and the second is
                                  // accepted.
                                  if (failures_ > 0) {
                                      --failures_;
                                      res.status = failWith_;
                                      return;
                                  }
                                  for (auto& e : batch["events"]) taken_.push_back(e);
                                  res.set_content(R"({"accepted": 1})", "application/json");
                              });
        server_.Start();
    }
    std::string url() const { return server_.Url("/v1/batch"); }
    // Replaces whatever count was left over rather than adding to it.
    void Fail(int failures, int status) {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_ = failures;
        failWith_ = status;
    }
    struct Sent {
        std::size_t bytes;
        json events;
    };
    // Returns a copy, so the caller can walk it without holding the lock while more batches
    // arrive.
    std::vector<Sent> sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    std::vector<json> taken() {
        std::lock_guard<std::mutex> lock(mutex_);
        return taken_;
    }
    // Takes no lock of its own, because taken() already locks this mutex and std::mutex must not
    // be locked twice by one thread.
    std::vector<std::string> takenNames() {
        std::vector<std::string> names;
        for (const auto& e : taken()) names.push_back(e["name"]);
        return names;
    }

  private:
    net_test::LoopbackServer server_;
    std::mutex mutex_;
    std::vector<Sent> sent_;
    std::vector<json> taken_;
    int failures_ = 0;
    int failWith_ = 503;
};

// The game's analytics with the queue to a collector on loopback, on the fixed clock in lockstep,
// so each answer lands on the frame after its request.
struct Device {
    explicit Device(const std::string& url, std::size_t capacity = 10000,
                    double maxRetrySeconds = 3600.0)
        : analytics(world.engine().trace(), world.dataDir()) {
        world.engine().mainThread().SetLockstep(true);
        analytics::CollectorSettings s;
        s.url = url;
        s.version = "9.9";
        s.platform = "android";
        s.session = 4;
        // Always yes here, and the first test accordingly expects session 4 on the events.
        s.mayIdentifySession = [] { return true; };
        s.queueCapacity = capacity;
        s.maxRetrySeconds = maxRetrySeconds;
        std::string error;
        auto queue = analytics::SqliteEventQueue::Open(world.dataDir(), capacity, error);
        EXPECT_TRUE(queue) << error;
        // The sender takes over the queue, so tests reach it afterwards through sender->queue().
        sender = std::make_unique<analytics::CollectorSender>(
            s, std::move(queue), world.engine().mainThreadQueue(), client);
        analytics.SetSink(sender.get());
    }
    // The analytics holds only a raw pointer to the sender, so it is detached before the members
    // are destroyed.
    ~Device() { analytics.SetSink(nullptr); }

    // Order matters: the world is built first because the analytics needs its engine, and the
    // sender comes last so that it is destroyed before the client and the engine queue it was
    // given.
    testing_support::World world;
    analytics::JsonLinesAnalytics analytics;
    net::HttpClient client;
    std::unique_ptr<analytics::CollectorSender> sender;
};

TEST(CollectorSender, BatchesKeepTheirBoundsAndTheOrderTheEventsWereLoggedIn) {
    Collector collector;
    Device device(collector.url());
    std::vector<std::string> logged;
    const std::string big(1500, 'x');  // some 43 such events fill 64 KiB
    for (int i = 0; i < 130; ++i) {
        logged.push_back("event_" + std::to_string(i));
        if (i % 3 == 0) {
            device.analytics.LogEvent(logged.back(), "detail", big);
        } else {
            device.analytics.LogEvent(logged.back());
        }
    }
    device.world.Frame(10);  // a batch a frame, each sent once the last one was acknowledged
    EXPECT_EQ(collector.takenNames(), logged);
    const auto sent = collector.sent();
    // 130 events at no more than 50 a batch need at least three batches.
    EXPECT_GE(sent.size(), 3u);
    std::set<std::string> ids;
    // Runs on across batches, so a gap, a repeat or a swap anywhere in the 130 events breaks the
    // match.
    std::int64_t seq = 0;
    for (const auto& batch : sent) {
        EXPECT_LE(batch.events.size(), 50u);
        EXPECT_LE(batch.bytes, 64u * 1024u);
        for (const auto& e : batch.events) {
            ids.insert(e["id"].get<std::string>());
            EXPECT_EQ(e["id"].get<std::string>().size(), 32u);
            EXPECT_EQ(e["version"], "9.9");
            EXPECT_EQ(e["session"], 4);
            EXPECT_EQ(e["seq"], ++seq);
        }
    }
    // A set keeps one of each id, so equal sizes mean no id was used twice.
    EXPECT_EQ(ids.size(), logged.size());
    EXPECT_EQ(device.sender->queue()->size(), 0u);
}

TEST(CollectorSender, FailedBatchesAreTriedAgainLaterAndLaterThenEverythingArrives) {
    Collector collector;
    // Six refusals and then an acceptance make the seven tries asserted below.
    collector.Fail(6, 503);
    Device device(collector.url(), 10000, 10.0);
    device.analytics.LogEvent("first");
    device.analytics.LogEvent("second", "placement", "menu");
    // The moments of the tries, on the engine's real time.
    std::vector<double> tries;
    std::size_t seen = 0;
    std::vector<std::size_t> sizes;
    // The waits add up to at most about 44 s (2 + 4 + 8 + 10 + 10 + 10), so 120 s is only a stop
    // for a sender that never gets through.
    while (device.world.engine().time().realTime < 120.0) {
        device.world.Frame();
        if (collector.sent().size() != seen) {
            seen = collector.sent().size();
            tries.push_back(device.world.engine().time().realTime);
            sizes.push_back(seen);
        }
        if (!collector.taken().empty()) break;
    }
    // The try that was taken may have come between the two looks above.
    if (collector.sent().size() != seen) {
        seen = collector.sent().size();
        tries.push_back(device.world.engine().time().realTime);
        sizes.push_back(seen);
    }
    std::string moments;
    for (std::size_t i = 0; i < tries.size(); ++i) {
        moments += std::to_string(tries[i]) + "/" + std::to_string(sizes[i]) + " ";
    }
    // Stops the test here on a wrong count, since the gaps below only make sense with one entry
    // per try.
    ASSERT_EQ(tries.size(), 7u) << moments << "; sent " << collector.sent().size();
    // Each wait doubles from 2 s up to the cap of 10 s, less up to half of it at random.
    for (std::size_t i = 1; i < tries.size(); ++i) {
        // For i = 3 the full wait is 8 s, so the gap must lie between 4 s and 8.05 s; for i = 4
        // the doubling gives 16, cut to 10.
        const double full = std::min(2.0 * std::pow(2.0, static_cast<double>(i - 1)), 10.0);
        const double gap = tries[i] - tries[i - 1];
        EXPECT_GE(gap, full / 2 - 1e-9) << "try " << i;
        // The extra 0.05 s is there because a try is noticed only after a frame has run.
        EXPECT_LE(gap, full + 3.0 / 60.0) << "try " << i;
    }
    EXPECT_EQ(collector.takenNames(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(collector.taken()[1]["params"], (json{{"placement", "menu"}}));
    // Every try carried the same events under the same ids.
    for (const auto& batch : collector.sent()) EXPECT_EQ(batch.events, collector.sent()[0].events);
}

TEST(CollectorSender, AFullQueueDropsTheOldestAndCountsThemInOneEvent) {
    Collector collector;
    collector.Fail(1, 503);
    Device device(collector.url(), 10);
    // All 25 are logged before any frame runs, so ten places keep events 15 to 24 and the 15 older
    // ones are dropped.
    for (int i = 0; i < 25; ++i) device.analytics.LogEvent("event_" + std::to_string(i));
    device.world.RunFor(5.0);  // the first try fails, the next one 1 to 2 s later is taken
    std::vector<std::string> expected = {"dropped"};
    for (int i = 15; i < 25; ++i) expected.push_back("event_" + std::to_string(i));
    EXPECT_EQ(collector.takenNames(), expected);
    // The count is text, and still 15 after the failed first try, so the retry neither loses nor
    // doubles it.
    EXPECT_EQ(collector.taken()[0]["params"], (json{{"count", "15"}}));
    // Once the loss has been reported the counter is back at zero.
    EXPECT_EQ(device.sender->queue()->dropped(), 0u);
}

TEST(CollectorSender, ABatchRefusedForGoodLeavesTheQueueAndTheNextOnesStillGo) {
    Collector collector;
    collector.Fail(1, 400);
    Device device(collector.url());
    device.analytics.LogEvent("refused");
    // Lets the refusal come back before the second event is logged, so the two travel in separate
    // batches.
    device.world.Frame(3);
    device.analytics.LogEvent("taken");
    device.world.RunFor(31.0);  // the next regular sending
    // The collector would accept a second try by now, so the missing "refused" shows that a 400 is
    // not retried, unlike a 503.
    EXPECT_EQ(collector.takenNames(), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(device.sender->queue()->size(), 0u);
}

TEST(CollectorSender, TheEndOfTheSessionSendsWhatIsLeftAndAnOutageKeepsIt) {
    Collector collector;
    {
        Device device(collector.url());
        device.world.Frame(2);
        device.analytics.LogEvent("last");
        // No frame runs between this call and the check, so the event has to be delivered before
        // FinishSession returns.
        device.sender->FinishSession();
        EXPECT_EQ(collector.takenNames(), (std::vector<std::string>{"last"}));
    }
    // Far more refusals than one closing session should use up, so the outage lasts throughout the
    // second device's life.
    collector.Fail(100, 503);
    {
        Device device(collector.url());
        device.world.Frame(2);
        device.analytics.LogEvent("kept");
        device.sender->FinishSession();
        EXPECT_EQ(device.sender->queue()->size(), 1u);
    }
}

}  // namespace
