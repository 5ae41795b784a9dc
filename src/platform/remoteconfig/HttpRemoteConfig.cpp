#include "platform/remoteconfig/HttpRemoteConfig.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine/FileRead.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/JsonLines.h"
#include "platform/engine/LogText.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/WebLink.h"

namespace remoteconfig {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLog = "remote configuration: ";

// The text form of a number: its shortest decimal form, "20" for 20 and for 20.0, "2.5".
std::string NumberText(const json& number) {
    if (number.is_number_unsigned()) return std::to_string(number.get<std::uint64_t>());
    if (number.is_number_integer()) return std::to_string(number.get<std::int64_t>());
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, number.get<double>());
    return error == std::errc{} ? std::string(text, end) : "0";
}

// The keys whose values differ between `before` and `after`, in key order; a key that is in one
// only differs too.
std::vector<std::string> ChangedKeys(const ConfigValues& before, const ConfigValues& after) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != value) keys.push_back(key);
    }
    for (const auto& [key, value] : before) {
        if (!after.count(key)) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> KeysOf(const ConfigValues& values) {
    std::vector<std::string> keys;
    for (const auto& entry : values) keys.push_back(entry.first);
    return keys;
}

// The values of the kept file: one object of texts. Gives the problem, or empty.
std::string KeptValues(const json& document, ConfigValues& values) {
    if (!document.is_object()) {
        return std::string("holds ") + document.type_name() + ", not an object";
    }
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            return "holds " + std::string(value.type_name()) + " under '" +
                   engine::LoggableText(key) + "', not a text";
        }
        values[key] = value.get<std::string>();
    }
    return {};
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(std::shared_ptr<engine::MainThreadQueue> mainThread,
                                   engine::Trace& trace, std::string source,
                                   std::filesystem::path dataDir, double pollSeconds,
                                   net::HttpClient& client)
    : mainThread_(std::move(mainThread)),
      trace_(trace),
      source_(std::move(source)),
      dataDir_(std::move(dataDir)),
      pollInterval_(pollSeconds),
      client_(client) {
    LoadCache();
}

HttpRemoteConfig::~HttpRemoteConfig() {
    *alive_ = false;
    for (const auto ticket : inFlight_) client_.Cancel(ticket);
    // A file read is short (a regular file under the cap, opened without waiting).
    for (auto& reader : fileReaders_) reader.thread.join();
}

void HttpRemoteConfig::SetRequestLimits(const net::HttpRequest& limits) { limits_ = limits; }

void HttpRemoteConfig::OnMainThread(std::function<void()> work) {
    mainThread_->Post([alive = alive_, work = std::move(work)] {
        if (*alive) work();
    });
}

void HttpRemoteConfig::SetDefaultsAsync(std::map<std::string, DefaultValue> defaults,
                                        std::function<void()> done) {
    OnMainThread([this, defaults = std::move(defaults), done = std::move(done)] {
        defaults_.clear();
        for (const auto& [key, value] : defaults) defaults_[key] = TextOf(value);
        if (done) done();
    });
}

// The fetch starts in the call; its answer reaches the caller through one hop of the main-thread
// queue: the worker's reading, or, for a fetch that goes nowhere (the values fetched last still
// fresh, no source), a post of its own, so the answer never comes in the middle of the call.
void HttpRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiry,
                                  std::function<void(const FetchTask&)> done) {
    if (cacheExpiry.count() > 0 && lastSuccess_ &&
        mainThread_->now() - *lastSuccess_ < static_cast<double>(cacheExpiry.count())) {
        OnMainThread([this, done = std::move(done)] {
            TraceOp("fetch", "Success", {});
            if (done) done(FetchTask{true, false});
        });
        return;
    }
    ReadSource([this, done = std::move(done)](Reading reading) { Fetched(reading, done); });
}

// Activation is main-thread work on values already here: it completes in the call.
void HttpRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    if (!fetched_) {
        TraceOp("activate", "Success", {});
        if (done) done(false);
        return;
    }
    const bool first = !active_;
    const auto changed = ChangedKeys(active_ ? *active_ : ConfigValues{}, *fetched_);
    active_ = fetched_;
    if (const engine::Problem problem =
            first || !changed.empty() ? WriteCache() : engine::Problem()) {
        spdlog::error("{}the activated values are not kept for the next start: {}", kLog,
                      problem.why());
        TraceOp("activate", "Failure", changed, problem.why());
    } else {
        TraceOp("activate", "Success", changed);
    }
    if (done) done(!changed.empty());
}

ConfigValue HttpRemoteConfig::GetValue(const std::string& key) const {
    if (active_) {
        if (const auto found = active_->find(key); found != active_->end()) {
            return ConfigValue(found->second);
        }
    }
    if (const auto found = defaults_.find(key); found != defaults_.end()) {
        return ConfigValue(found->second);
    }
    return ConfigValue();
}

ConfigInfo HttpRemoteConfig::Info() const { return info_; }

RemoteConfig::ListenerId HttpRemoteConfig::AddOnConfigUpdateListener(
    std::function<void(const ConfigUpdateEventArgs&)> listener) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    const ListenerId id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void HttpRemoteConfig::RemoveOnConfigUpdateListener(ListenerId id) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    listeners_.erase(id);
}

HttpRemoteConfig::Reading HttpRemoteConfig::FromBody(const std::string& body,
                                                     const std::string& source) {
    Reading reading;
    json document;
    if (const engine::Problem problem = engine::ParseJson(body, document)) {
        reading.error = "the document from '" + source + "' " + problem.why();
        return reading;
    }
    if (!document.is_object()) {
        reading.error = "the document from '" + source + "' is not a JSON object, found " +
                        std::string(document.type_name());
        return reading;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            reading.values[key] = value.get<std::string>();
        } else if (value.is_boolean()) {
            reading.values[key] = value.get<bool>() ? "true" : "false";
        } else if (value.is_number()) {
            reading.values[key] = NumberText(value);
        } else {
            reading.warnings.push_back("the key '" + engine::LoggableText(key) + "' of '" + source +
                                       "' holds " + std::string(value.type_name()) +
                                       ", not a text, number or boolean: it is ignored");
        }
    }
    reading.ok = true;
    return reading;
}

HttpRemoteConfig::Reading HttpRemoteConfig::FromResponse(const net::HttpResponse& response,
                                                         const std::string& source) {
    if (response.outcome == net::HttpOutcome::Ok) {
        Reading reading = FromBody(response.body, source);
        reading.etag = response.etag;
        return reading;
    }
    Reading reading;
    if (response.outcome == net::HttpOutcome::NotModified) {
        reading.ok = true;
        reading.unchanged = true;
        return reading;
    }
    reading.error = std::string(net::ToString(response.outcome)) + ": " + response.error;
    return reading;
}

HttpRemoteConfig::Reading HttpRemoteConfig::ReadFile(const std::string& source, std::size_t cap) {
    Reading reading;
    std::string body;
    const engine::Problem problem = engine::ReadCapped(source, cap, body);
    if (!problem) return FromBody(body, source);
    // The system's refusal in its own words ("No such file or directory"); the reader's own
    // refusals as what the file is ("it is a FIFO, not a regular file").
    reading.error = "cannot read '" + source +
                    "': " + (problem.code() ? problem.code().message() : "it " + problem.why());
    return reading;
}

void HttpRemoteConfig::ReadFileInBackground(ReadingDone done) {
    // Readers that have finished are joined at once; one still reading is left to the next time.
    std::erase_if(fileReaders_, [](FileReader& reader) {
        if (!reader.finished->load()) return false;
        reader.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([queue = mainThread_, alive = alive_, finished, source = source_,
                        cap = limits_.maxBodyBytes, done = std::move(done),
                        promise = mainThread_->Expect()]() mutable {
        Reading reading = ReadFile(source, cap);
        queue->Post(
            [alive, done = std::move(done), reading = std::move(reading)]() mutable {
                if (*alive) done(std::move(reading));
            },
            "remoteconfig");
        promise.reset();  // posted: a lockstep frame need not wait any longer
        finished->store(true);
    });
    fileReaders_.push_back({std::move(thread), std::move(finished)});
}

void HttpRemoteConfig::ReadSource(ReadingDone done) {
    if (source_.empty()) {
        // No worker: the answer takes the same one hop a worker's would.
        OnMainThread([done = std::move(done)] {
            Reading reading;
            reading.error = "no source configured";
            done(std::move(reading));
        });
        return;
    }
    if (!engine::NamesUrl(source_)) {
        // A file is read off the main thread too: a slow disk or a hung mount holds no frame.
        ReadFileInBackground(std::move(done));
        return;
    }
    net::HttpRequest request = limits_;
    request.url = source_;
    request.ifNoneMatch = etag_;
    auto ticket = std::make_shared<net::HttpClient::Ticket>(0);
    // The worker only turns the answer into values and posts them: `this` is reached on the main
    // thread, and only while it lives.
    *ticket = client_.Get(std::move(request), [queue = mainThread_, alive = alive_, this, ticket,
                                               source = source_, done = std::move(done),
                                               promise = mainThread_->Expect()](
                                                  net::HttpResponse response) mutable {
        Reading reading = FromResponse(response, source);
        queue->Post(
            [alive, this, ticket, done = std::move(done), reading = std::move(reading)]() mutable {
                if (!*alive) return;
                inFlight_.erase(*ticket);
                done(std::move(reading));
            },
            "remoteconfig");
        promise.reset();  // posted: a lockstep frame need not wait any longer
    });
    inFlight_.insert(*ticket);
}

void HttpRemoteConfig::Fetched(const Reading& reading,
                               const std::function<void(const FetchTask&)>& done) {
    for (const auto& warning : reading.warnings) spdlog::warn("{}{}", kLog, warning);
    info_.fetchTime = engine::WallClock::Now();
    if (!reading.ok) {
        if (source_.empty()) {
            spdlog::info("{}{}", kLog, reading.error);
        } else {
            spdlog::warn("{}the fetch failed: {}", kLog, reading.error);
        }
        info_.lastFetchStatus = LastFetchStatus::Failure;
        TraceOp("fetch", "Failure", {}, reading.error);
    } else {
        info_.lastFetchStatus = LastFetchStatus::Success;
        lastSuccess_ = mainThread_->now();
        pollFailing_ = false;
        if (!reading.unchanged) {
            fetched_ = reading.values;
            etag_ = reading.etag;
        }
        TraceOp("fetch", "Success",
                reading.unchanged ? std::vector<std::string>{} : KeysOf(reading.values));
    }
    if (done) done(FetchTask{true, !reading.ok});
    StartPolling();
}

void HttpRemoteConfig::Poll() {
    if (pollInFlight_) return;
    pollInFlight_ = true;
    ReadSource([this](Reading reading) {
        pollInFlight_ = false;
        Polled(reading);
    });
}

void HttpRemoteConfig::Polled(const Reading& reading) {
    for (const auto& warning : reading.warnings) spdlog::warn("{}{}", kLog, warning);
    info_.fetchTime = engine::WallClock::Now();
    if (!reading.ok) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        if (pollFailing_) return;  // one report per run of failures
        pollFailing_ = true;
        spdlog::warn("{}the poll failed: {}", kLog, reading.error);
        TraceOp("update", "Failure", {}, reading.error);
        Notify(ConfigUpdateEventArgs{reading.error, {}});
        return;
    }
    info_.lastFetchStatus = LastFetchStatus::Success;
    lastSuccess_ = mainThread_->now();
    pollFailing_ = false;
    if (reading.unchanged) return;
    etag_ = reading.etag;
    const ConfigValues& before = fetched_ ? *fetched_ : active_ ? *active_ : ConfigValues{};
    auto changed = ChangedKeys(before, reading.values);
    fetched_ = reading.values;
    if (changed.empty()) return;
    TraceOp("update", "Success", changed);
    Notify(ConfigUpdateEventArgs{{}, std::move(changed)});
}

void HttpRemoteConfig::Notify(const ConfigUpdateEventArgs& args) {
    std::vector<ListenerId> ids;
    {
        std::lock_guard<std::mutex> lock(listenersMutex_);
        for (const auto& entry : listeners_) ids.push_back(entry.first);
    }
    // A listener removed by an earlier one in this round is not called.
    for (const ListenerId id : ids) {
        std::function<void(const ConfigUpdateEventArgs&)> listener;
        {
            std::lock_guard<std::mutex> lock(listenersMutex_);
            const auto found = listeners_.find(id);
            if (found == listeners_.end()) continue;
            listener = found->second;
        }
        listener(args);
    }
}

void HttpRemoteConfig::StartPolling() {
    if (polling_ || source_.empty() || pollInterval_.count() <= 0.0) return;
    polling_ = true;
    SchedulePoll();
}

// The next poll one interval from now on the engine's real time; the engine clamps a long frame,
// so a machine that slept gives one poll, not a burst.
void HttpRemoteConfig::SchedulePoll() {
    mainThread_->PostAt(
        mainThread_->now() + pollInterval_.count(),
        [this, alive = alive_] {
            if (!*alive) return;
            SchedulePoll();
            Poll();
        },
        "remoteconfig poll");
}

void HttpRemoteConfig::LoadCache() {
    const fs::path file = dataDir_ / kCacheFile;
    std::string text;
    ConfigValues values;
    const engine::Problem read = engine::ReadCapped(file, kMaxCacheBytes, text);
    if (read.Missing()) return;
    std::string problem = read.why();
    json document;
    if (!read) {
        const engine::Problem parsed = engine::ParseJson(text, document);
        problem = parsed ? parsed.why() : KeptValues(document, values);
    }
    if (problem.empty()) {
        active_ = std::move(values);
        return;
    }
    // Whatever stands there (a damaged file, a folder, a FIFO) is moved aside, so the next
    // activation can be kept.
    fs::path aside;
    const engine::Problem moved = engine::SetAside(file, "unreadable", aside);
    spdlog::warn("{}the kept values in {} {}; {}, and the defaults answer", kLog, file.string(),
                 problem,
                 moved ? "it cannot be moved aside: it " + moved.why()
                       : "it is moved aside to " + aside.string());
}

engine::Problem HttpRemoteConfig::WriteCache() const {
    json document = json::object();
    for (const auto& [key, value] : *active_) document[key] = value;
    return engine::WriteWhole(dataDir_ / kCacheFile, document.dump(2) + "\n");
}

void HttpRemoteConfig::TraceOp(const char* op, const char* status,
                               const std::vector<std::string>& keys, const std::string& error) {
    json fields = {{"op", op}, {"status", status}, {"keys", keys}};
    if (!error.empty()) fields["error"] = error;
    trace_.Write("remoteconfig", std::move(fields));
}

}  // namespace remoteconfig
