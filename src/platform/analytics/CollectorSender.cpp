/*
 * Turns game events and crash reports into JSON bodies, keeps them in a queue and sends them to a
 * collector in batches, one request at a time. A timer on the main thread's queue starts a send
 * each period, and the answer comes back through that same queue. A settled batch leaves the event
 * queue and the next one follows at once; a failed one stays and waits for a retry. At the end of
 * a session a blocking loop sends what it can within a time limit, or on the web a single beacon
 * does.
 */
#include "platform/analytics/CollectorSender.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <utility>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <future>
#endif

#include "platform/engine/WallClock.h"

namespace analytics {
namespace {

constexpr std::size_t kMaxBreadcrumbs = 64;

#ifdef __EMSCRIPTEN__
// Hands a batch to the browser to send even as the page goes away; true when it took it. A text
// body goes as text/plain, which needs no preflight of another origin.
// clang-format off
EM_JS(int, pc_collector_beacon, (const char* url, const char* body), {
    try {
        return navigator.sendBeacon(UTF8ToString(url), UTF8ToString(body)) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on
#endif
// Head and tail wrap the comma-joined event bodies. Their 11 and 2 bytes count towards
// maxBatchBytes, so both the size check in Push and the budget in NextBatch subtract them.
constexpr std::string_view kBatchHead = "{\"events\":[";
constexpr std::string_view kBatchTail = "]}";

// The day is taken in UTC, so it does not depend on the device's time zone.
std::string DayOf(engine::WallClock::TimePoint when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 16> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d", &utc);
    return text.data();
}

// Writes both words as 32 digits, high word first, filling each half from its right end: i = 0
// sets places 15 and 31. Leading zeros stay, which the length check on the stored id key relies
// on.
std::string Hex(std::uint64_t high, std::uint64_t low) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[static_cast<std::size_t>(15 - i)] = kDigits[(high >> (4 * i)) & 0xf];
        out[static_cast<std::size_t>(31 - i)] = kDigits[(low >> (4 * i)) & 0xf];
    }
    return out;
}

// b must lie within 1 to 63, because a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4 with its 128-bit output, of one 64-bit word under a 128-bit key: a keyed function
// whose outputs tell nothing of each other nor of the key to whoever does not hold it.
std::array<std::uint64_t, 2> SipHash128(std::uint64_t k0, std::uint64_t k1, std::uint64_t word) {
    std::uint64_t v0 = k0 ^ 0x736f6d6570736575ull;
    std::uint64_t v1 = k1 ^ 0x646f72616e646f6dull ^ 0xee;
    std::uint64_t v2 = k0 ^ 0x6c7967656e657261ull;
    std::uint64_t v3 = k1 ^ 0x7465646279746573ull;
    const auto round = [&] {
        v0 += v1;
        v1 = Rotl(v1, 13) ^ v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = Rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = Rotl(v1, 17) ^ v2;
        v2 = Rotl(v2, 32);
    };
    // The second word is SipHash's closing block: the message length, 8 bytes, in its top byte.
    for (const std::uint64_t m : {word, std::uint64_t{8} << 56}) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    v2 ^= 0xee;
    for (int i = 0; i < 4; ++i) round();
    // The high word is read before v1 changes and four more rounds run for the low word, so the
    // order of these steps is part of the id.
    const std::uint64_t high = v0 ^ v1 ^ v2 ^ v3;
    v1 ^= 0xdd;
    for (int i = 0; i < 4; ++i) round();
    return {high, v0 ^ v1 ^ v2 ^ v3};
}

// A 4xx that says the batch itself is refused, so sending it again would be refused again;
// 408 and 429 ask for a later try.
bool RefusedForGood(const net::HttpResponse& response) {
    // A 400 or 413 is final, for example, while 408, 429 and 503 leave the batch to be tried
    // again.
    return response.outcome == net::HttpOutcome::ProtocolError && response.status >= 400 &&
           response.status < 500 && response.status != 408 && response.status != 429;
}

}  // namespace

CollectorSender::CollectorSender(CollectorSettings settings, std::unique_ptr<EventQueue> queue,
                                 std::shared_ptr<engine::MainThreadQueue> mainThread,
                                 net::HttpClient& client)
    : settings_(std::move(settings)),
      queue_(std::move(queue)),
      mainThread_(std::move(mainThread)),
      client_(client) {
    // The retries' jitter: drawn from a seed kept with the queue, so a replay of a copied data
    // folder, and a fixed-clock run (whose seed is fixed when it makes the queue), repeat it.
    std::string seed = queue_->Meta("jitter_seed");
    if (seed.empty()) {
        const std::uint64_t fresh =
            mainThread_->lockstep() ? 1 : (std::uint64_t{entropy_()} << 32) ^ entropy_();
        seed = std::to_string(fresh);
        queue_->SetMeta("jitter_seed", seed);
    }
    jitter_.seed(std::strtoull(seed.c_str(), nullptr, 10));
    // The key of the events' ids: random, made once with the queue, and never sent.
    std::string key = queue_->Meta("id_key");
    // A new key affects only ids made from now on; events already queued carry theirs inside their
    // bodies.
    if (key.size() != 32) {
        key = NewId();
        queue_->SetMeta("id_key", key);
    }
    idKey_ = {std::strtoull(key.substr(0, 16).c_str(), nullptr, 16),
              std::strtoull(key.substr(16).c_str(), nullptr, 16)};
    // The callback holds its own share of the alive flag and tests it before touching the sender,
    // since the timer may come due after the sender is gone.
    mainThread_->PostAt(
        mainThread_->now(),
        [this, alive = alive_] {
            if (*alive) Tick();
        },
        "collector timer");
}

CollectorSender::~CollectorSender() {
    *alive_ = false;
    // The flag is cleared before the cancel, so an answer or timer that still arrives does
    // nothing.
    if (inFlight_) client_.Cancel(ticket_);
}

std::string CollectorSender::IdOf(std::uint64_t place) const {
    const auto bits = SipHash128(idKey_[0], idKey_[1], place);
    return Hex(bits[0], bits[1]);
}

std::string CollectorSender::NewId() {
    // 128 bits from the system's generator in one call (the standard library's random device
    // draws 32 bits a call, slowly, on some machines).
    std::array<std::uint64_t, 2> bits{};
    // A result other than 0 means the call failed, and the bits are then put together from four
    // 32-bit draws.
    if (getentropy(bits.data(), sizeof bits) != 0) {
        bits = {(std::uint64_t{entropy_()} << 32) | entropy_(),
                (std::uint64_t{entropy_()} << 32) | entropy_()};
    }
    return Hex(bits[0], bits[1]);
}

// Each call uses up a number in made_ and, for an identified event, one in seqInSession_, even if
// Push then turns the event away for its size.
nlohmann::json CollectorSender::Base(std::string_view name, bool identify) {
    const auto now = engine::WallClock::Now();
    // The id: the reading of the calendar clock this event was made at and its number among the
    // events of this start, under the key. A replay, which hands the run its recorded readings,
    // makes the same ids; another device holding a copy of the data folder (a restored backup)
    // reads other times, so its ids are others.
    const auto nanos = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
    // Multiplying by an odd constant is one-to-one modulo 2^64, so two events made at the same
    // clock reading still get different places.
    const std::uint64_t place = nanos ^ (++made_ * 0x9e3779b97f4a7c15ull);
    nlohmann::json event = {{"id", IdOf(place)},
                            {"name", name},
                            {"params", nlohmann::json::object()},
                            {"version", settings_.version},
                            {"day", DayOf(now)}};
    // Without permission, or with session 0, the event carries no platform, exact time, session or
    // sequence number, only the version and the day.
    if (identify && settings_.session > 0) {
        event["platform"] = settings_.platform;
        event["ts"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        event["session"] = settings_.session;
        event["seq"] = ++seqInSession_;
    }
    return event;
}

// Ends the sender for good and erases what waits. With queue_ null, later events are ignored by
// Push, and the two flags keep timers already posted from sending.
void CollectorSender::Forget() {
    stopped_ = true;
    finished_ = true;
    if (inFlight_) client_.Cancel(ticket_);
    inFlight_ = false;
    if (queue_) queue_->Erase();
    queue_.reset();
}

void CollectorSender::Push(const nlohmann::json& event) {
    if (!queue_) return;
    // Invalid UTF-8 in a name or value is replaced; the default handler would throw here.
    const std::string body = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // An event has to fit into a batch alone, wrapping included: with a limit of 1000 bytes, a
    // body of 987 passes and one of 988 is left out.
    if (body.size() + kBatchHead.size() + kBatchTail.size() > settings_.maxBatchBytes) {
        spdlog::warn("analytics: the event '{}' is over {} bytes and is not sent",
                     event.value("name", ""), settings_.maxBatchBytes);
        return;
    }
    queue_->Push(body);
}

void CollectorSender::Event(std::string_view name, std::string_view parameterName,
                            std::string_view value, bool hasParameter) {
    // Permission is asked anew for each event, so a change applies from the next one on and queued
    // events stay as they were made. A missing callback counts as a no.
    const bool identify = settings_.mayIdentifySession && settings_.mayIdentifySession();
    nlohmann::json event = Base(name, identify);
    if (hasParameter) event["params"][std::string(parameterName)] = value;
    Push(event);
}

void CollectorSender::QueueCrashReport(const nlohmann::json& report) {
    if (!report.is_object()) return;
    const bool identify = settings_.mayIdentifySession && settings_.mayIdentifySession();
    nlohmann::json event = Base("crash", identify);
    // The reason joins the kind of crash with its detail, a signal taking precedence over a
    // message: fatal "abort" with what "out of range" gives "abort: out of range".
    std::string reason = report.value("fatal", std::string("crash"));
    if (report.contains("signal") && report["signal"].is_string()) {
        reason += " " + report["signal"].get<std::string>();
    } else if (report.contains("what") && report["what"].is_string()) {
        reason += ": " + report["what"].get<std::string>();
    }
    event["params"]["reason"] = reason;
    nlohmann::json crumbs = nlohmann::json::array();
    if (report.contains("breadcrumbs") && report["breadcrumbs"].is_array()) {
        for (const auto& crumb : report["breadcrumbs"]) {
            if (crumb.is_string() && crumbs.size() < kMaxBreadcrumbs) crumbs.push_back(crumb);
        }
    }
    event["breadcrumbs"] = std::move(crumbs);
    // The crash ended the session before this one.
    if (event.contains("session")) {
        // In session 5 the report is filed under session 4. The first session has no predecessor,
        // so the field goes. The day and the time remain those of this call.
        if (settings_.session > 1) {
            event["session"] = settings_.session - 1;
        } else {
            event.erase("session");
        }
        event.erase("seq");
        // Gives back the number Base took, so that the events of the current session are counted
        // without a gap.
        --seqInSession_;
    }
    Push(event);
}

// Builds a batch without removing its events; they leave in Settle. A lastSeq of 0 means that the
// batch holds no queued event, at most the report of dropped ones.
CollectorSender::Batch CollectorSender::NextBatch() {
    Batch batch;
    std::string events;
    const std::uint64_t dropped = queue_->dropped();
    std::size_t room = settings_.maxBatchEvents;
    if (dropped > 0) {
        const std::vector<EventQueue::Item> head = queue_->Peek(1, settings_.maxBatchBytes);
        const std::uint64_t place =
            (std::uint64_t{1} << 63) | static_cast<std::uint64_t>(head.empty() ? 0 : head[0].seq);
        nlohmann::json report = {{"id", queue_->droppedReportId(IdOf(place))},
                                 {"name", "dropped"},
                                 {"params", {{"count", std::to_string(dropped)}}},
                                 {"version", settings_.version},
                                 {"day", DayOf(engine::WallClock::Now())}};
        events = report.dump();
        batch.droppedReported = dropped;
        ++batch.events;
        // The report takes one of the batch's places: with maxBatchEvents at 50, up to 49 queued
        // events join it.
        --room;
    }
    const std::size_t budget =
        settings_.maxBatchBytes - kBatchHead.size() - kBatchTail.size() - events.size();
    // Sets aside one byte per possible event for the commas: with 1000 bytes, 50 events and no
    // report, 987 are left after the wrapping and 937 go to the bodies. The min keeps the unsigned
    // subtraction from wrapping round when the budget is smaller than room.
    for (auto& item : queue_->Peek(room, budget - std::min(budget, room))) {
        if (!events.empty()) events += ',';
        events += item.body;
        batch.lastSeq = item.seq;
        ++batch.events;
    }
    if (batch.events > 0) batch.body = std::string(kBatchHead) + events + std::string(kBatchTail);
    return batch;
}

net::HttpRequest CollectorSender::Request(const Batch& batch) const {
    net::HttpRequest request;
    request.url = settings_.url;
    request.postBody = batch.body;
    request.maxBodyBytes = 16 * 1024;
    // No redirect is allowed, so a batch is not passed on to an address other than the configured
    // one.
    request.maxRedirects = 0;
    return request;
}

void CollectorSender::Tick() {
    if (finished_ || stopped_) return;
    SendNow();
    // The timer goes on even when SendNow had nothing to do, and ends once the sender is finished
    // or stopped.
    mainThread_->PostAt(
        mainThread_->now() + settings_.periodSeconds,
        [this, alive = alive_] {
            if (*alive) Tick();
        },
        "collector timer");
}

void CollectorSender::SendNow() {
    // A retryAt_ of 0 or more means that a retry is waiting. The periodic tick must not get ahead
    // of it, or the growing delays would have no effect.
    if (finished_ || stopped_ || inFlight_ || retryAt_ >= 0.0) return;
    Batch batch = NextBatch();
    if (batch.events == 0) return;
    inFlight_ = true;
    auto queue = mainThread_;
    // The client's callback touches no member of the sender. It only posts the answer through its
    // own share of the queue, and the alive flag is tested when the posted task runs. The promise
    // from Expect is let go after the post, so the queue sees either the promise or the task.
    ticket_ = client_.Get(Request(batch), [queue, promise = queue->Expect(), alive = alive_, this,
                                           batch](net::HttpResponse response) mutable {
        queue->Post(
            [alive, this, batch = std::move(batch), response = std::move(response)] {
                if (*alive) Answered(batch, response);
            },
            "collector");
        promise.reset();
    });
}

// True means the batch is done with, whether taken or refused for good; removing a refused one
// keeps it from blocking the events behind it. False leaves its events queued.
bool CollectorSender::Settle(const Batch& batch, const net::HttpResponse& response) {
    if (response.outcome == net::HttpOutcome::Ok || RefusedForGood(response)) {
        if (response.outcome != net::HttpOutcome::Ok) {
            spdlog::error(
                "analytics: the collector refused a batch of {} events for good, "
                "which leaves the queue: {} {}",
                batch.events, response.error, response.body);
        }
        if (batch.lastSeq > 0) queue_->RemoveThrough(batch.lastSeq);
        // Hands back the count that was sent, not the current one, which may have grown while the
        // request was under way.
        if (batch.droppedReported > 0) queue_->DroppedReported(batch.droppedReported);
        return true;
    }
    // Unlike a refusing status, this outcome stops all further sending by this sender, but the
    // events stay in the queue.
    if (response.outcome == net::HttpOutcome::Refused) {
        spdlog::error("analytics: nothing more is sent: {}", response.error);
        stopped_ = true;
    }
    return false;
}

void CollectorSender::Answered(const Batch& batch, const net::HttpResponse& response) {
    // Cleared first, because SendNow below does nothing while a request is marked as under way.
    inFlight_ = false;
    if (finished_ || !queue_) return;
    if (Settle(batch, response)) {
        failures_ = 0;
        SendNow();  // what is left goes at once, a batch at a time
        return;
    }
    // A cancelled request is no sign of trouble at the collector, so it neither counts as a
    // failure nor sets a retry.
    if (stopped_ || response.outcome == net::HttpOutcome::Cancelled) return;
    ++failures_;
    // The delay doubles with each failure in a row, up to a limit, and the jitter then takes off
    // up to half. With 10 s first and 300 s at most, failures 1, 2 and 3 give 10, 20 and 40 s, and
    // the sixth gives 320, cut to 300 and then spread between 150 and 300.
    double delay = settings_.firstRetrySeconds * std::pow(2.0, std::min(failures_ - 1, 30));
    delay = std::min(delay, settings_.maxRetrySeconds);
    delay *= 1.0 - 0.5 * std::uniform_real_distribution<double>(0.0, 1.0)(jitter_);
    // Only the first failure of a row is logged, so a long outage does not fill the log.
    if (failures_ == 1) {
        spdlog::warn("analytics: the collector did not take a batch ({}); trying again in {:.1f} s",
                     response.error, delay);
    }
    retryAt_ = mainThread_->now() + delay;
    mainThread_->PostAt(
        retryAt_,
        [this, alive = alive_] {
            if (!*alive) return;
            // Must be reset before SendNow, which returns at once while a retry time is set.
            retryAt_ = -1.0;
            SendNow();
        },
        "collector timer");
}

void CollectorSender::Beacon() {
#ifdef __EMSCRIPTEN__
    if (stopped_) return;
    const Batch batch = NextBatch();
    // No answer comes back from a beacon, so its events stay queued and may be sent again later
    // under the same ids.
    if (batch.events > 0) pc_collector_beacon(settings_.url.c_str(), batch.body.c_str());
#endif
}

void CollectorSender::FinishSession() {
    if (finished_) return;
#ifdef __EMSCRIPTEN__
    // A page waits for nothing: the browser sends the next batch on its own.
    Beacon();
    finished_ = true;
    return;
#else
    // Set before the cancel, so a late answer to that request returns early from Answered. Its
    // events are still queued, and the loop below picks them up again.
    finished_ = true;
    if (inFlight_) client_.Cancel(ticket_);
    if (stopped_) return;
    const auto deadline = std::chrono::steady_clock::now() + settings_.finishPatience;
    for (;;) {
        // The patience covers the whole loop, not each request: if 2 s are allowed and the first
        // batch takes 1.5, the second has 0.5 left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        Batch batch = NextBatch();
        if (batch.events == 0) break;
        net::HttpRequest request = Request(batch);
        request.totalTimeoutSeconds =
            std::min(request.totalTimeoutSeconds, static_cast<double>(left.count()) / 1000.0);
        request.connectTimeoutSeconds =
            std::min(request.connectTimeoutSeconds, request.totalTimeoutSeconds);
        // Shared with the callback, which may still run after the wait has given up and this frame
        // is gone. The answer must not depend on the main thread's queue, as this thread is
        // blocked meanwhile.
        auto answer = std::make_shared<std::promise<net::HttpResponse> >();
        std::future<net::HttpResponse> answered = answer->get_future();
        const auto ticket = client_.Get(request, [answer](net::HttpResponse response) {
            answer->set_value(std::move(response));
        });
        if (answered.wait_for(left) != std::future_status::ready) {
            client_.Cancel(ticket);
            break;
        }
        // There is no retry here: a batch that is not settled ends the loop and waits in the queue
        // with the rest.
        if (!Settle(batch, answered.get())) break;
    }
    if (const std::size_t left = queue_ ? queue_->size() : 0; left > 0) {
        spdlog::info("analytics: {} events wait in the queue for the next session", left);
    }
#endif
}

}  // namespace analytics
