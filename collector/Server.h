#pragma once

#include <memory>
#include <string>
#include <vector>

namespace collector {

struct ServerSettings {
    std::string conninfo;  // libpq's connection string; empty takes PG* from the environment
    std::string listen = "127.0.0.1";
    int port = 8787;                // 0 picks a free one
    int dashboardPort = 8788;       // on loopback only; -1 for no dashboard, 0 picks a free one
    double batchesPerSecond = 2.0;  // per sender, with bursts of `burst`
    double burst = 60.0;
    // Behind a TLS proxy every request comes from the proxy: take the sender from the last
    // X-Forwarded-For entry the proxy added. Only when the proxy is the only way in.
    bool trustForwardedFor = false;
    int retentionDays = 90;
    double retentionEverySeconds = 3600.0;
    int threads = 4;
    // The origins of pages allowed to send batches from a browser (CORS), as "https://host".
    std::vector<std::string> allowedOrigins;
    // The dashboard's funnel: event names, in the order a player meets them.
    std::vector<std::string> funnel;
};

// The collector: POST /v1/batch takes a batch, checks it, writes it and answers after the commit;
// GET /healthz answers 200 while the database answers. The dashboard is a second server, on a
// loopback address only. The retention job deletes old events every `retentionEverySeconds`.
class Server {
  public:
    explicit Server(ServerSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the ports and applies the schema; false with `error` when that fails.
    bool Start(std::string& error);
    // Serves until Stop(); the ports bound are known after Start().
    void Run();
    void Stop();
    int port() const;
    int dashboardPort() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the retention job once; the number of events deleted, or -1 with `error`.
long long DeleteOldEvents(const std::string& conninfo, int days, std::string& error);

}  // namespace collector
