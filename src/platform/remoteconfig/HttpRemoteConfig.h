#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Problem.h"
#include "platform/engine/Trace.h"
#include "platform/net/HttpClient.h"
#include "platform/remoteconfig/RemoteConfig.h"

namespace remoteconfig {

// The values of a configuration document, by key, in their text form.
using ConfigValues = std::map<std::string, std::string>;

// The remote configuration read from a JSON document at a URL (through the web client) or in a
// local file. All of its state lives on the main thread; the web client's worker (or a file
// source's reader) only posts its reading to the main-thread queue, the one hop a fetched value
// takes, and the poll timer and the cache expiry run on the queue's clock, the engine's real
// time.
//
// The last activated values are kept in `remote-config.json` in the data folder and answer again
// after a restart, before any fetch; anything there that cannot be read as them (a damaged file, a
// folder, a FIFO, more than kMaxCacheBytes) is moved aside with one warning. A file source is read
// on a thread of its own, never on the main thread, and only if it is a regular file under the
// body cap. After the first fetch the source is polled every
// `pollSeconds` of the engine's real time; a changed document is announced to the update
// listeners with the keys that changed, and a run of failing polls with one error.
class HttpRemoteConfig : public RemoteConfig {
  public:
    static constexpr const char* kCacheFile = "remote-config.json";
    // The largest kept file read: the values of a document under the body cap, written out again.
    static constexpr std::size_t kMaxCacheBytes = 1024 * 1024;

    // `source` is a URL or a file path; empty means none is configured.
    HttpRemoteConfig(std::shared_ptr<engine::MainThreadQueue> mainThread, engine::Trace& trace,
                     std::string source, std::filesystem::path dataDir, double pollSeconds,
                     net::HttpClient& client);
    // Main thread: stops polling and cancels the transfer in flight; nothing posted before runs.
    ~HttpRemoteConfig() override;
    HttpRemoteConfig(const HttpRemoteConfig&) = delete;
    HttpRemoteConfig& operator=(const HttpRemoteConfig&) = delete;

    // Main thread, before the first fetch: the body cap, timeouts and redirects of every request
    // (the URL is the source's). The cap also holds for a file source.
    void SetRequestLimits(const net::HttpRequest& limits);

    void SetDefaultsAsync(std::map<std::string, DefaultValue> defaults,
                          std::function<void()> done) override;
    void FetchAsync(std::chrono::seconds cacheExpiry,
                    std::function<void(const FetchTask&)> done) override;
    void ActivateAsync(std::function<void(bool)> done) override;

    ConfigValue GetValue(const std::string& key) const override;
    ConfigInfo Info() const override;

    ListenerId AddOnConfigUpdateListener(
        std::function<void(const ConfigUpdateEventArgs&)> listener) override;
    void RemoveOnConfigUpdateListener(ListenerId id) override;

  private:
    // What one read of the source gave.
    struct Reading {
        bool ok = false;
        bool unchanged = false;  // 304 to the ETag sent
        ConfigValues values;
        std::string etag;
        std::string error;
        std::vector<std::string> warnings;  // logged on the main thread
    };
    using ReadingDone = std::function<void(Reading)>;

    // Runs `work` on the main thread unless this object has gone by then.
    void OnMainThread(std::function<void()> work);
    void ReadSource(ReadingDone done);
    // Any thread: reads a file source, a regular file of at most `cap` bytes.
    static Reading ReadFile(const std::string& source, std::size_t cap);
    // Reads the file source on a thread of its own and hands the reading to the main thread.
    void ReadFileInBackground(ReadingDone done);
    // Pure: safe on the web client's worker.
    static Reading FromBody(const std::string& body, const std::string& source);
    static Reading FromResponse(const net::HttpResponse& response, const std::string& source);
    void Fetched(const Reading& reading, const std::function<void(const FetchTask&)>& done);
    void Poll();
    void Polled(const Reading& reading);
    void Notify(const ConfigUpdateEventArgs& args);
    void StartPolling();
    void SchedulePoll();
    void LoadCache();
    engine::Problem WriteCache() const;
    void TraceOp(const char* op, const char* status, const std::vector<std::string>& keys,
                 const std::string& error = {});

    std::shared_ptr<engine::MainThreadQueue> mainThread_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    engine::Trace& trace_;
    std::string source_;
    std::filesystem::path dataDir_;
    std::chrono::duration<double> pollInterval_;
    net::HttpClient& client_;
    net::HttpRequest limits_;

    // Main thread only.
    std::map<std::string, std::string> defaults_;
    std::optional<ConfigValues> active_;
    std::optional<ConfigValues> fetched_;
    std::string etag_;
    ConfigInfo info_;
    std::optional<double> lastSuccess_;  // the engine's real time of the last good read
    std::set<net::HttpClient::Ticket> inFlight_;
    bool polling_ = false;
    bool pollInFlight_ = false;
    bool pollFailing_ = false;

    // Any thread.
    mutable std::mutex listenersMutex_;
    std::map<ListenerId, std::function<void(const ConfigUpdateEventArgs&)>> listeners_;
    ListenerId nextListener_ = 1;

    // Threads reading a file source, each with its flag of having posted its reading.
    struct FileReader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<FileReader> fileReaders_;  // main thread only
};

}  // namespace remoteconfig
