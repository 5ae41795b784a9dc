#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/EventQueue.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/net/HttpClient.h"

namespace analytics {

struct CollectorSettings {
    std::string url;  // checked by the caller against the web client's rule
    std::string version;
    std::string platform;
    // The start counter kept in the store; 0 when none is kept (family mode).
    std::int64_t session = 0;
    // Whether an event may carry more than its name, parameter, version and day (the platform,
    // its time, the session and its place in it): asked for each event, as the consent answer
    // may come during the run.
    std::function<bool()> mayIdentifySession;
    double periodSeconds = 30.0;
    double firstRetrySeconds = 2.0;
    double maxRetrySeconds = 3600.0;
    std::size_t maxBatchEvents = 50;
    std::size_t maxBatchBytes = 64 * 1024;
    std::size_t queueCapacity = 10000;
    // The end of the session: how long the last sending may hold the program's exit.
    std::chrono::milliseconds finishPatience{3000};
};

// Sends the analytics events and crash reports to the studio's collector, from the queue on
// disk, in order, one batch at a time: every `periodSeconds` of the engine's real time (the first
// at once), when the game loses the focus and at the end of the session. A batch the collector
// acknowledged leaves the queue; one that failed is tried again after a back-off that doubles
// up to `maxRetrySeconds`, less up to half of it at random. An event is made once, when it is
// queued; its id is a keyed hash of its moment and number under a random key kept with the queue
// and never sent, so a batch sent again (after a kill, or by a replay from a copied data folder)
// carries the same ids and the collector keeps each event once.
//
// Main thread, except the web client's answer, which takes one hop of the main-thread queue and
// is expected there (a fixed-clock run waits for it), as the remote configuration's does.
class CollectorSender final : public EventSink {
  public:
    CollectorSender(CollectorSettings settings, std::unique_ptr<EventQueue> queue,
                    std::shared_ptr<engine::MainThreadQueue> mainThread, net::HttpClient& client);
    ~CollectorSender() override;
    CollectorSender(const CollectorSender&) = delete;
    CollectorSender& operator=(const CollectorSender&) = delete;

    void Event(std::string_view name, std::string_view parameterName, std::string_view value,
               bool hasParameter) override;
    // A crash report of an earlier run, as the crash log kept it: {"fatal": ..., "signal" or
    // "what": ..., "breadcrumbs": [...]}. It belongs to the session before this one.
    void QueueCrashReport(const nlohmann::json& report);
    // Sends the next batch now, unless one is on its way or a retry is waiting.
    void SendNow();
    // The end of the session: sends what the queue holds, waiting for each answer, for at most
    // the patience of the settings. The regular sending stops. In the page, which waits for
    // nothing, the browser is handed the next batch to send as the page goes (Beacon()).
    void FinishSession();
    // The page only: hands the next batch to the browser's beacon, which sends it even while the
    // page closes. No answer comes back, so the events stay queued until a batch of them is
    // acknowledged; sent again, they carry the same ids. Nothing natively.
    void Beacon();
    // Everything the game keeps is deleted: nothing more is sent or queued, the batch on its way
    // is cancelled, and the queue with its events is erased where it is kept.
    void Forget();

    // Null once forgotten.
    EventQueue* queue() { return queue_.get(); }

  private:
    struct Batch {
        std::string body;
        std::int64_t lastSeq = 0;
        std::size_t events = 0;
        std::uint64_t droppedReported = 0;
    };
    std::string NewId();
    // The id of the event made at `place` (its moment and number), under the key.
    std::string IdOf(std::uint64_t place) const;
    nlohmann::json Base(std::string_view name, bool identify);
    void Push(const nlohmann::json& event);
    Batch NextBatch();
    void Tick();
    void Answered(const Batch& batch, const net::HttpResponse& response);
    // What an answer means for the batch: acknowledged (or refused for good) leaves the queue.
    bool Settle(const Batch& batch, const net::HttpResponse& response);
    net::HttpRequest Request(const Batch& batch) const;

    CollectorSettings settings_;
    std::unique_ptr<EventQueue> queue_;
    std::shared_ptr<engine::MainThreadQueue> mainThread_;
    net::HttpClient& client_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::random_device entropy_;
    std::mt19937_64 jitter_;
    std::array<std::uint64_t, 2> idKey_{};
    std::int64_t seqInSession_ = 0;
    std::uint64_t made_ = 0;  // events made since the start
    bool inFlight_ = false;
    bool finished_ = false;
    bool stopped_ = false;  // the collector's URL was refused: nothing more is tried
    int failures_ = 0;
    double retryAt_ = -1.0;  // the engine's real time of the waiting retry; below 0 none
    net::HttpClient::Ticket ticket_ = 0;
};

}  // namespace analytics
