// pocket-clinic-collector: the studio's collector of the game's analytics events and crash
// reports, on PostgreSQL. `--help` lists the settings.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Dashboard.h"
#include "Server.h"

namespace {

const char* kUsage =
    "usage: pocket-clinic-collector [options]\n"
    "  --db CONNINFO          libpq connection string (default: $PC_COLLECTOR_DB, else the\n"
    "                         PG* environment variables)\n"
    "  --listen ADDRESS       address of the batch endpoint (default 127.0.0.1)\n"
    "  --port N               its port (default 8787; 0 picks a free one)\n"
    "  --dashboard-port N     the dashboard's port on 127.0.0.1 (default 8788; 0 picks a free\n"
    "                         one; -1 none)\n"
    "  --rate N               batches a second per sender (default 2)\n"
    "  --burst N              batches at once per sender (default 60)\n"
    "  --trust-forwarded-for  take the sender from X-Forwarded-For (behind a proxy only)\n"
    "  --retention-days N     events of days older than N are deleted (default 90)\n"
    "  --retention-every S    seconds between the deletions (default 3600)\n"
    "  --retention-once       delete the old events once and exit\n"
    "  --threads N            request threads (default 4)\n"
    "  --funnel A,B,...       the dashboard's funnel, in order: event names, or NAME=VALUE\n"
    "                         for the events of that name whose parameter is VALUE\n"
    "  --allow-origin ORIGIN  a page origin (https://host) that may send batches from a\n"
    "                         browser; may be given again\n";

// Takes the whole text or nothing: "80x" fails because parsing stops at the x, and an empty text
// because nothing was read. On overflow strtol returns the limit of long, which the range check
// refuses for the bounds used here. `out` is written even on failure, so use it only after true.
bool Int(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= min && out <= max;
}

bool Real(const char* text, double min, double max, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    // The comparisons also refuse "nan", for which both are false, and "inf", which is above every
    // maximum passed in.
    return end != text && *end == '\0' && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    collector::ServerSettings s;
    // Read before the arguments, so --db overrides the environment. With neither, the string stays
    // empty and libpq uses its own variables.
    if (const char* db = std::getenv("PC_COLLECTOR_DB")) s.conninfo = db;
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Looks one argument ahead without consuming it; each option that takes a value steps over
        // it with its own ++i.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        double x = 0;
        // Returns 2, the exit status for wrong usage; failures at run time return 1.
        auto bad = [&] {
            std::fprintf(stderr, "pocket-clinic-collector: bad value for %s\n%s", arg.c_str(),
                         kUsage);
            return 2;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--trust-forwarded-for") {
            s.trustForwardedFor = true;
        } else if (arg == "--retention-once") {
            once = true;
        } else if (!value) {
            return bad();
        } else if (arg == "--db") {
            s.conninfo = value, ++i;
        } else if (arg == "--listen") {
            s.listen = value, ++i;
        } else if (arg == "--port") {
            if (!Int(value, 0, 65535, n)) return bad();
            s.port = static_cast<int>(n), ++i;
        } else if (arg == "--dashboard-port") {
            if (!Int(value, -1, 65535, n)) return bad();
            s.dashboardPort = static_cast<int>(n), ++i;
        } else if (arg == "--rate") {
            if (!Real(value, 0.001, 1e6, x)) return bad();
            s.batchesPerSecond = x, ++i;
        } else if (arg == "--burst") {
            if (!Real(value, 1, 1e6, x)) return bad();
            s.burst = x, ++i;
        } else if (arg == "--retention-days") {
            if (!Int(value, 1, 36500, n)) return bad();
            s.retentionDays = static_cast<int>(n), ++i;
        } else if (arg == "--retention-every") {
            if (!Real(value, 1, 1e7, x)) return bad();
            s.retentionEverySeconds = x, ++i;
        } else if (arg == "--threads") {
            if (!Int(value, 1, 256, n)) return bad();
            s.threads = static_cast<int>(n), ++i;
        } else if (arg == "--allow-origin") {
            s.allowedOrigins.push_back(value), ++i;
        } else if (arg == "--funnel") {
            std::string list = value;
            ++i;
            // Empty steps are dropped: "A,,B," gives A and B. After the final comma `start` equals
            // the size, which substr still accepts, and the missing comma then ends the loop. A
            // second --funnel adds to the first.
            for (std::size_t start = 0; start <= list.size();) {
                const auto comma = list.find(',', start);
                // Without a further comma the count is huge, and substr cuts it at the end of the
                // list.
                const std::string step = list.substr(start, comma - start);
                if (!step.empty()) s.funnel.push_back(step);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else {
            std::fprintf(stderr, "pocket-clinic-collector: unknown option %s\n%s", arg.c_str(),
                         kUsage);
            return 2;
        }
    }
    std::string error;
    // Leaves before the signals are blocked, so SIGINT and SIGTERM keep their default effect
    // during a single deletion.
    if (once) {
        const long long gone = collector::DeleteOldEvents(s.conninfo, s.retentionDays, error);
        if (gone < 0) {
            std::fprintf(stderr, "pocket-clinic-collector: %s\n", error.c_str());
            return 1;
        }
        std::printf("collector: deleted %lld events older than %d days\n", gone, s.retentionDays);
        return 0;
    }
    // SIGTERM and SIGINT stop the server from a thread that waits for them; every other thread
    // has them blocked.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // Has to come before any thread is started, since new threads inherit the mask. A thread left
    // with these signals unblocked could receive one and end the process without a clean stop.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    collector::Server server(s);
    if (!server.Start(error)) {
        std::fprintf(stderr, "pocket-clinic-collector: %s\n", error.c_str());
        return 1;
    }
    // Stop locks a mutex, which a signal handler must not do, so an ordinary thread waits in
    // sigwait and calls it. Its end makes Run return below. The thread is detached because it
    // would wait forever if Run ended without a signal, and a join would then hang.
    std::thread([&server, stops] {
        int signal = 0;
        sigwait(&stops, &signal);
        server.Stop();
    }).detach();
    // Printed after Start because a port given as 0 is known only once it is bound.
    std::printf("collector: batches on http://%s:%d/v1/batch, dashboard on http://127.0.0.1:%d/\n",
                s.listen.c_str(), server.port(), server.dashboardPort());
    // Run blocks from here on, and a piped stdout is buffered, so without the flush the line could
    // stay unseen until exit.
    std::fflush(stdout);
    server.Run();
    return 0;
}
