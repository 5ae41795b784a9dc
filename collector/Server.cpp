/*
 * Runs two HTTP servers and a retention thread around one shared Impl. A batch passes the origin
 * check, the content type check, the rate limit and CheckBatch before it reaches the database; the
 * dashboard has its own listener and pool. Request threads share the rate limiter under its mutex,
 * but each has its own database connection. Start must succeed before Run, which blocks until
 * Stop; the destructor stops everything and joins the two extra threads.
 */
#include "Server.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "Batch.h"
#include "Dashboard.h"
#include "Database.h"

namespace collector {
namespace {

using Clock = std::chrono::steady_clock;

// A token bucket per sender: `rate` batches a second, `burst` at once.
class RateLimit {
  public:
    RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}

    // Refills lazily from the time since the sender's last call, so no timer is needed. With a
    // rate of 2 and a burst of 60, an emptied bucket holds 3 tokens after 1.5 seconds and allows
    // three batches. A refused call spends nothing but still moves `last`, as its refill has been
    // added to the tokens.
    bool Take(const std::string& sender) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        // Sweeping only above the limit keeps the usual call cheap. It has to come before
        // try_emplace, since it may erase entries and the reference taken below must stay valid.
        if (buckets_.size() > kMaxSenders) Forget(now);
        auto [it, fresh] = buckets_.try_emplace(sender, Bucket{burst_, now});
        Bucket& b = it->second;
        if (!fresh) {
            const double seconds = std::chrono::duration<double>(now - b.last).count();
            b.tokens = std::min(burst_, b.tokens + seconds * rate_);
            b.last = now;
        }
        if (b.tokens < 1.0) return false;
        b.tokens -= 1.0;
        return true;
    }

  private:
    static constexpr std::size_t kMaxSenders = 100000;
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    // Senders whose buckets are full again are the same as new ones.
    void Forget(Clock::time_point now) {
        // Runs under the lock that Take holds. At a rate of 2 and a burst of 60, a bucket left
        // with 58 tokens can go after one second. erase returns the next iterator, so the walk
        // goes on without touching the erased node.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.last).count();
            it = it->second.tokens + seconds * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    double rate_;
    double burst_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

// Each server thread keeps its own connection.
Database& ThreadDatabase(const std::string& conninfo) {
    // Made on the thread's first request and closed when the thread ends. The connection string
    // counts only on that first call; later calls on the thread get the same object.
    thread_local std::unique_ptr<Database> db;
    if (!db) db = std::make_unique<Database>(conninfo);
    return *db;
}

void Answer(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// For "a, b" the result is "b". An empty entry, or one over 64 characters, falls back to the
// peer's address, which also bounds the size of the limiter's keys taken from the header.
std::string Sender(const httplib::Request& req, bool trustForwardedFor) {
    if (trustForwardedFor && req.has_header("X-Forwarded-For")) {
        std::string chain = req.get_header_value("X-Forwarded-For");
        const auto comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        while (!last.empty() && last.front() == ' ') last.erase(0, 1);
        if (!last.empty() && last.size() <= 64) return last;
    }
    return req.remote_addr;
}

}  // namespace

struct Server::Impl {
    ServerSettings settings;
    RateLimit limit;
    httplib::Server ingest;
    httplib::Server dashboard;
    int port = 0;
    int dashboardPort = -1;
    std::thread dashboardThread;
    std::thread retentionThread;
    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopping = false;

    explicit Impl(ServerSettings s)
        : settings(std::move(s)), limit(settings.batchesPerSecond, settings.burst) {}

    void Routes() {
        // The HTTP library takes ownership of the returned pool.
        ingest.new_task_queue = [threads = settings.threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
        // Bodies over the cap are refused by the server with 413 before they are read whole.
        ingest.set_payload_max_length(kMaxBatchBytes);
        // Answers go out at once: a response's header and body are two writes, and with Nagle's
        // algorithm the second would wait for the sender's delayed acknowledgement (40 ms).
        ingest.set_tcp_nodelay(true);
        // A slow sender holds one of the pool's threads while its request is read; this limits
        // each wait for data to 10 seconds.
        ingest.set_read_timeout(10, 0);
        ingest.Post("/v1/batch", [this](const httplib::Request& req, httplib::Response& res) {
            if (!Cors(req, res)) return;
            Batch(req, res);
        });
        // A page of another origin asks first whether it may send JSON.
        ingest.Options("/v1/batch", [this](const httplib::Request& req, httplib::Response& res) {
            if (!Cors(req, res)) return;
            res.set_header("Access-Control-Allow-Methods", "POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            // Lets the browser remember the answer for up to a day (86400 seconds) instead of
            // asking before each batch.
            res.set_header("Access-Control-Max-Age", "86400");
            res.status = 204;
        });
        ingest.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
            std::string error;
            auto rows = ThreadDatabase(settings.conninfo).Query("SELECT 1", {}, error);
            Answer(res, rows ? 200 : 503,
                   rows ? nlohmann::json{{"ok", true}} : nlohmann::json{{"error", error}});
        });
        // Its own small pool keeps slow dashboard queries from taking the threads that accept
        // batches.
        dashboard.new_task_queue = [] { return new httplib::ThreadPool(2); };
        dashboard.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
            Dashboard(req, res);
        });
    }

    // A request from a page (it names its origin) is answered only for an allowed origin, and
    // says so to the browser; the game's own requests name none.
    bool Cors(const httplib::Request& req, httplib::Response& res) {
        if (!req.has_header("Origin")) return true;
        const std::string origin = req.get_header_value("Origin");
        // Set for refusals too: the answer depends on the origin, so a cache must not reuse it for
        // another one.
        res.set_header("Vary", "Origin");
        for (const auto& allowed : settings.allowedOrigins) {
            if (origin == allowed) {
                res.set_header("Access-Control-Allow-Origin", origin);
                return true;
            }
        }
        Answer(res, 403, {{"error", "batches from this origin are not taken"}});
        return false;
    }

    void Batch(const httplib::Request& req, httplib::Response& res) {
        // A page's beacon sends its batch as text, which needs no question first.
        const std::string type = req.get_header_value("Content-Type");
        // Matching the prefix also lets in parameters, as in "application/json; charset=utf-8".
        if (type.rfind("application/json", 0) != 0 && type.rfind("text/plain", 0) != 0) {
            Answer(res, 415, {{"error", "a batch is sent as application/json"}});
            return;
        }
        // Comes before the parsing, so a malformed batch costs its sender a token too, while a
        // wrong content type costs none.
        if (!limit.Take(Sender(req, settings.trustForwardedFor))) {
            res.set_header("Retry-After", "30");
            Answer(res, 429, {{"error", "too many batches from this sender; try again later"}});
            return;
        }
        std::string error;
        std::optional<CheckedBatch> batch = CheckBatch(req.body, error);
        if (!batch) {
            Answer(res, 400, {{"error", error}});
            return;
        }
        const auto inserted = ThreadDatabase(settings.conninfo).Insert(batch->events, error);
        if (!inserted) {
            // The database's own message goes to the log only; the sender gets a general text.
            // Sending the batch again is harmless, as ids already stored are skipped.
            std::fprintf(stderr, "collector: %s\n", error.c_str());
            Answer(res, 503, {{"error", "the batch could not be stored; send it again later"}});
            return;
        }
        const auto total = static_cast<std::int64_t>(batch->events.size());
        // 50 events of which 47 were new answer accepted 47 and duplicates 3.
        Answer(res, 200, {{"accepted", *inserted}, {"duplicates", total - *inserted}});
    }

    void Dashboard(const httplib::Request& req, httplib::Response& res) {
        DashboardQuery query;
        query.from = req.get_param_value("from");
        query.to = req.get_param_value("to");
        query.funnel = settings.funnel;
        std::string error;
        std::string page = DrawDashboard(ThreadDatabase(settings.conninfo), query, error);
        if (page.empty()) {
            // DrawDashboard starts its message with "bad" for a wrong span; other failures come
            // from the database and answer 503.
            res.status = error.rfind("bad", 0) == 0 ? 400 : 503;
            res.set_content(error, "text/plain");
            return;
        }
        // Forbids scripts and outside resources; inline styles stay allowed because the page
        // carries its own style element.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(page, "text/html; charset=utf-8");
    }

    // Deletes once right away, then after each wait. A failure is logged and tried again after the
    // same interval.
    void Retention() {
        Database db(settings.conninfo);
        std::unique_lock<std::mutex> lock(stopMutex);
        for (;;) {
            // The lock is released during the deletion so that Stop never waits for the database.
            // A stop in that time is not lost: wait_for tests `stopping` before it sleeps.
            lock.unlock();
            std::string error;
            if (auto gone = db.DeleteOlderThan(settings.retentionDays, error); !gone) {
                std::fprintf(stderr, "collector: %s\n", error.c_str());
            } else if (*gone > 0) {
                std::printf("collector: deleted %lld events older than %d days\n",
                            static_cast<long long>(*gone), settings.retentionDays);
                std::fflush(stdout);
            }
            lock.lock();
            const auto wait = std::chrono::duration<double>(settings.retentionEverySeconds);
            if (stopWake.wait_for(lock, wait, [this] { return stopping; })) return;
        }
    }
};

Server::Server(ServerSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

Server::~Server() {
    Stop();
    // Joined before Impl is destroyed, because both threads use its members and destroying a
    // joinable std::thread ends the process.
    if (impl_->dashboardThread.joinable()) impl_->dashboardThread.join();
    if (impl_->retentionThread.joinable()) impl_->retentionThread.join();
}

bool Server::Start(std::string& error) {
    Impl& s = *impl_;
    Database db(s.settings.conninfo);
    // The schema comes before the ports are bound, so no request can meet a database without its
    // tables.
    if (!db.ApplySchema(error)) return false;
    s.Routes();
    // Both ways of binding end in one convention: the port actually bound, or -1 on failure.
    s.port =
        s.settings.port == 0
            ? s.ingest.bind_to_any_port(s.settings.listen)
            : (s.ingest.bind_to_port(s.settings.listen, s.settings.port) ? s.settings.port : -1);
    if (s.port < 0) {
        error = "cannot listen on " + s.settings.listen + ":" + std::to_string(s.settings.port);
        return false;
    }
    if (s.settings.dashboardPort >= 0) {
        const std::string loopback = "127.0.0.1";
        s.dashboardPort = s.settings.dashboardPort == 0
                              ? s.dashboard.bind_to_any_port(loopback)
                              : (s.dashboard.bind_to_port(loopback, s.settings.dashboardPort)
                                     ? s.settings.dashboardPort
                                     : -1);
        if (s.dashboardPort < 0) {
            error = "cannot listen on 127.0.0.1:" + std::to_string(s.settings.dashboardPort);
            return false;
        }
    }
    return true;
}

// Call it once per object: assigning to a thread that is still joinable would terminate the
// process.
void Server::Run() {
    Impl& s = *impl_;
    if (s.dashboardPort >= 0)
        s.dashboardThread = std::thread([&s] { s.dashboard.listen_after_bind(); });
    s.retentionThread = std::thread([&s] { s.Retention(); });
    s.ingest.listen_after_bind();
}

void Server::Stop() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the retention
        // thread's test and its sleep.
        std::lock_guard<std::mutex> lock(impl_->stopMutex);
        impl_->stopping = true;
    }
    impl_->stopWake.notify_all();
    impl_->ingest.stop();
    impl_->dashboard.stop();
}

int Server::port() const { return impl_->port; }
int Server::dashboardPort() const { return impl_->dashboardPort; }

// Applies the schema first, so it also works on a database that has no tables yet. A count is
// never negative, which leaves -1 free for failure.
long long DeleteOldEvents(const std::string& conninfo, int days, std::string& error) {
    Database db(conninfo);
    if (!db.ApplySchema(error)) return -1;
    auto gone = db.DeleteOlderThan(days, error);
    return gone ? *gone : -1;
}

}  // namespace collector
