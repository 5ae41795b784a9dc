/*
 * Sends HTTP requests through libcurl on one background thread, and decides for both the desktop
 * and the page which URLs may be asked at all. Get and Cancel only queue work under a mutex and
 * wake the thread, which owns the running transfers and calls each `done` itself. A transfer goes
 * from Start to Send, comes back through Completed, may loop through Redirect for another hop, and
 * leaves through Finish. libcurl is loaded at run time, so its functions are called through the
 * table that GetCurl returns. In a page build only the URL rules and the outcome names remain.
 */
#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#ifdef __EMSCRIPTEN__  // the page's client is FetchHttpClient.cpp, over the browser's fetch
#include <emscripten.h>

#include <cstdlib>
#else
#include <curl/curl.h>
#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <condition_variable>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace net {
namespace {

#ifndef __EMSCRIPTEN__
using Clock = std::chrono::steady_clock;

// libcurl, opened on first use: a run that neither parses a URL nor fetches anything never loads
// it, nor the TLS, compression and directory libraries it pulls in, nor reads the TLS settings
// of its global start. Only the functions below are used, each checked at the opening.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The table of libcurl entry points. The decltype takes each signature from the header without
// linking to the library. The pointers may be called only when `loaded` is true; after a failed
// opening some or all of them can be null.
struct Curl {
    bool loaded = false;
    std::string problem;  // why it is not loaded
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    // Variadic, and called through a pointer, so nothing converts its arguments: a numeric option
    // must be passed as a long, which is why the calls below write 1L or cast.
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
};

// Returns a table in any case. A failure is logged once here and kept in `problem`, which later
// becomes part of the error text of refused URLs and failed requests.
Curl OpenCurl() {
    Curl c;
    // Never closed: its global state and its threads' resolvers live to the end of the program.
    void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        c.problem = std::string(kCurlLibrary) + " cannot be loaded: " + (why ? why : "?");
        spdlog::error("web: {}", c.problem);
        return c;
    }
    // Collects every absent name instead of stopping at the first, so the log shows the whole gap,
    // for example "it lacks curl_multi_poll, curl_multi_wakeup".
    std::string missing;
    // Looks a name up and casts it to the type of the table field it is stored in, so the field
    // and the name passed together must belong to the same function.
    auto find = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    find(c.global_init, "curl_global_init");
    find(c.free, "curl_free");
    find(c.url, "curl_url");
    find(c.url_set, "curl_url_set");
    find(c.url_get, "curl_url_get");
    find(c.url_cleanup, "curl_url_cleanup");
    find(c.easy_init, "curl_easy_init");
    find(c.easy_cleanup, "curl_easy_cleanup");
    find(c.easy_setopt, "curl_easy_setopt");
    find(c.easy_getinfo, "curl_easy_getinfo");
    find(c.easy_strerror, "curl_easy_strerror");
    find(c.slist_append, "curl_slist_append");
    find(c.slist_free_all, "curl_slist_free_all");
    find(c.multi_init, "curl_multi_init");
    find(c.multi_cleanup, "curl_multi_cleanup");
    find(c.multi_add_handle, "curl_multi_add_handle");
    find(c.multi_remove_handle, "curl_multi_remove_handle");
    find(c.multi_perform, "curl_multi_perform");
    find(c.multi_info_read, "curl_multi_info_read");
    find(c.multi_poll, "curl_multi_poll");
    find(c.multi_wakeup, "curl_multi_wakeup");
    // The global start runs only when no function is missing, because both it and the error text
    // after it are called through the table.
    if (!missing.empty()) {
        c.problem = std::string(kCurlLibrary) + " is too old: it lacks " + missing;
    } else if (const CURLcode rc = c.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        c.problem = std::string(kCurlLibrary) + " does not start: " + c.easy_strerror(rc);
    } else {
        c.loaded = true;
        return c;
    }
    spdlog::error("web: {}", c.problem);
    return c;
}

// The one opening of libcurl, on the first call from any thread.
const Curl& GetCurl() {
    // A function-local static is initialised once, and other threads wait for it, so the global
    // start cannot run twice at the same time. A failed opening is kept as well and not tried
    // again.
    static const Curl curl = OpenCurl();
    return curl;
}
#endif

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool LoopbackHost(const std::string& host) {
    if (Lower(host) == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    // The URL parser gives an IPv6 host in its brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        const std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

#ifdef __EMSCRIPTEN__
// The scheme and host of a URL, as the browser's own parser (the one its fetch uses) reads them;
// false if it is no URL. An IPv6 host keeps its brackets, as libcurl gives it.
// clang-format off
EM_JS(char*, pc_url_scheme_and_host, (const char* text), {
    let out = "";
    try {
        // The constructor throws on text that is no absolute URL; the catch leaves `out` empty,
        // which the C++ side reads as a failure.
        const u = new URL(UTF8ToString(text));
        if (u.hostname) out = u.protocol.replace(/:$/, "") + " " + u.hostname;
    } catch (e) {}
    const n = lengthBytesUTF8(out) + 1;
    const p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});
// clang-format on
bool SchemeAndHost(std::string_view url, std::string& scheme, std::string& host) {
    // The script allocates the answer with malloc, so it is copied into a string and released with
    // free here.
    char* parsed = pc_url_scheme_and_host(std::string(url).c_str());
    const std::string both = parsed ? parsed : "";
    std::free(parsed);
    const auto space = both.find(' ');
    if (space == std::string::npos) return false;
    scheme = Lower(both.substr(0, space));
    host = both.substr(space + 1);
    return !host.empty();
}
#else
// The scheme and host of a URL, as libcurl's own parser reads them; false if it is no URL.
bool SchemeAndHost(std::string_view url, std::string& scheme, std::string& host) {
    const Curl& curl = GetCurl();
    if (!curl.loaded) return false;
    CURLU* parsed = curl.url();
    if (!parsed) return false;
    const std::string text(url);
    // With no flags libcurl does not guess a scheme, so "example.com/a" fails here, and so does a
    // scheme libcurl does not know. When the function returns false, `scheme` and `host` may be
    // unset or half set and must not be used.
    bool ok = curl.url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    char* part = nullptr;
    if (ok && curl.url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        scheme = Lower(part);
        // The parts are allocated by libcurl and must go back through its own free function.
        curl.free(part);
    } else {
        ok = false;
    }
    part = nullptr;
    if (ok && curl.url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl.free(part);
    } else {
        ok = false;
    }
    curl.url_cleanup(parsed);
    return ok;
}
#endif

}  // namespace

// A URL that cannot be parsed also gives false, so false alone does not mean https. Redirect
// therefore calls this only after AllowedUrl has accepted the new address.
bool PlainHttp(std::string_view url) {
    std::string scheme, host;
    return SchemeAndHost(url, scheme, host) && scheme == "http";
}

std::string_view ToString(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Ok:
            return "Ok";
        case HttpOutcome::NotModified:
            return "NotModified";
        case HttpOutcome::ConnectionError:
            return "ConnectionError";
        case HttpOutcome::ProtocolError:
            return "ProtocolError";
        case HttpOutcome::DataError:
            return "DataError";
        case HttpOutcome::Refused:
            return "Refused";
        case HttpOutcome::Cancelled:
            return "Cancelled";
    }
    // Reached by a value that none of the labels cover, such as a number cast to the enum.
    return "ConnectionError";
}

bool AllowedUrl(std::string_view url, std::string* why) {
    std::string scheme, host;
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
#ifndef __EMSCRIPTEN__
    // Checked first so that a missing library is named as the reason; otherwise SchemeAndHost
    // would fail and the URL would get the blame.
    if (const Curl& curl = GetCurl(); !curl.loaded) return refuse("no URL parser: " + curl.problem);
#endif
    if (!SchemeAndHost(url, scheme, host)) return refuse("not a URL with a scheme and a host");
    if (scheme == "https") return true;
    if (scheme != "http") return refuse("the scheme '" + scheme + "' is not https");
    if (!LoopbackHost(host)) {
        return refuse("plain http is allowed only to a loopback address, not to '" + host + "'");
    }
    return true;
}

#ifndef __EMSCRIPTEN__
namespace {

// One request on its way, from the first URL through its redirects.
struct Transfer {
    // Key of this transfer in `running`, given by Get under the mutex.
    HttpClient::Ticket ticket = 0;
    HttpRequest request;
    std::function<void(HttpResponse)> done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;  // of the current hop
    int hops = 0;
    // One limit for the whole request: it is set once in Start, and redirects do not extend it.
    Clock::time_point deadline;
    std::string body;
    std::string etag;
    // Set by OnBody so that Completed can tell its own abort from a network failure, as libcurl
    // reports both as a failed transfer.
    bool overCap = false;
    // libcurl writes its message here while the handle lives, so the buffer has to be part of the
    // transfer and not a local.
    std::array<char, CURL_ERROR_SIZE> error{};

    // "GET URL" or "POST URL", for log lines.
    std::string Where() const { return (request.postBody.empty() ? "GET " : "POST ") + url; }

    // The handle goes first because it still refers to the header list.
    ~Transfer() {
        if (easy) GetCurl().easy_cleanup(easy);
        if (headers) GetCurl().slist_free_all(headers);
    }
};

// Called by libcurl for each piece of the body, after decompression, so the cap counts unpacked
// bytes. With a cap of 10 and 8 bytes stored, a piece of 2 is kept and a piece of 3 aborts the
// transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.body.size() + n > t.request.maxBodyBytes) {
        t.overCap = true;
        return 0;  // a short count makes libcurl abort the transfer
    }
    t.body.append(data, n);
    return n;
}

// Called once per header line, including the status line. It must return the full count even for
// lines it ignores, since any other number aborts the transfer. The name is compared without case
// and the value loses the blanks and line end around it but keeps its quotes: `ETag: "abc"` gives
// `"abc"`.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        t.etag.clear();  // a new response begins
        return n;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || Lower(line.substr(0, colon)) != "etag") return n;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
        value.remove_suffix(1);
    }
    t.etag = value;
    return n;
}

// Zero or negative once the deadline has passed. The cast cuts toward zero, so 0.4 ms left counts
// as nothing left.
long RemainingMs(const Transfer& t) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return static_cast<long>(duration_cast<milliseconds>(t.deadline - Clock::now()).count());
}

}  // namespace

// The mutex guards `incoming`, `cancels`, `stopping`, `started` and `nextTicket`, which callers
// and the thread share. Once the thread runs, transfers and their handles are touched only by it,
// so they need no lock.
struct HttpClient::Worker {
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<Ticket> cancels;
    bool stopping = false;
    bool started = false;  // libcurl and the thread, on the first request
    Ticket nextTicket = 1;
    std::condition_variable wake;  // the thread's wake-up without libcurl

    // Set once, under the mutex, when the first request starts the worker.
    const Curl* curl = nullptr;
    CURLM* multi = nullptr;
    std::string unavailable;  // why requests cannot be sent, when multi is null
    std::map<Ticket, std::unique_ptr<Transfer>> running;  // worker thread only
    std::thread thread;

    // Blocks until the thread has ended, and callbacks for unfinished requests run during that
    // wait. The multi handle is released after the join because the thread uses it to the end. For
    // the same reason a `done` callback must not destroy its client: the thread would have to join
    // itself.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            if (!started) return;
        }
        Wake();
        thread.join();
        if (multi) curl->multi_cleanup(multi);
    }

    // With the mutex held. A client that is never asked for anything loads nothing.
    void StartLocked() {
        if (started) return;
        started = true;
        // The first request may wait here while the library is loaded, with the mutex held.
        curl = &GetCurl();
        if (curl->loaded) {
            multi = curl->multi_init();
            if (!multi) unavailable = "libcurl has no multi handle";
        } else {
            unavailable = curl->problem;
        }
        // Must come last: the new thread reads `curl`, `multi` and `unavailable` without the lock,
        // so they have to be set before it starts.
        thread = std::thread([this] { multi ? Run() : RunWithoutCurl(); });
    }

    // Without the mutex held, after a change the thread must see.
    void Wake() {
        // Picks the signal that the running loop waits on: Run sleeps in multi_poll,
        // RunWithoutCurl on the condition variable. libcurl allows this one multi call from
        // another thread, and a wake-up sent before the poll begins makes that poll return at
        // once.
        if (multi) {
            curl->multi_wakeup(multi);
        } else {
            wake.notify_one();
        }
    }

    void Run() {
        for (;;) {
            // This local list hides the member flag `started` inside the loop.
            std::vector<std::unique_ptr<Transfer>> started;
            std::vector<Ticket> cancelled;
            bool stop = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                started.swap(incoming);
                cancelled.swap(cancels);
                stop = stopping;
            }
            // Starting comes before cancelling, so a request that is queued and cancelled within
            // the same turn is already in `running` when its cancel is looked up. A ticket that
            // has already finished is not found and is ignored.
            for (auto& t : started) Start(std::move(t));
            for (Ticket ticket : cancelled) {
                if (auto found = running.find(ticket); found != running.end()) {
                    Finish(ticket, HttpOutcome::Cancelled, found->second->Where() + ": cancelled");
                }
            }
            // Comes after the starts, so requests collected in this last turn are in `running` and
            // are answered as cancelled too. Nothing has been sent for them, as multi_perform is
            // not reached.
            if (stop) {
                while (!running.empty()) {
                    Finish(running.begin()->first, HttpOutcome::Cancelled,
                           running.begin()->second->Where() + ": the client shut down");
                }
                return;
            }
            int active = 0;
            curl->multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                // The result is passed by value because removing the handle from the multi, which
                // Completed does first, invalidates the message.
                Completed(*t, msg->data.result);
            }
            // Sleeps until there is network activity, a libcurl timer or a wake-up, and for at
            // most 1000 ms.
            curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    // Without libcurl every request fails at once, on this thread as it would have with it.
    void RunWithoutCurl() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> started;
            bool stop = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !incoming.empty(); });
                started.swap(incoming);
                // No request outlives its turn in this loop, so there is never anything left to
                // cancel.
                cancels.clear();
                stop = stopping;
            }
            for (auto& t : started) {
                const Ticket ticket = t->ticket;
                t->url = t->request.url;
                const std::string where = t->Where();
                // Finish looks transfers up in `running`, so even one that fails immediately has
                // to pass through the map. The ticket and the text are taken before this move
                // empties `t`.
                running.emplace(ticket, std::move(t));
                Finish(ticket, HttpOutcome::ConnectionError, where + ": " + unavailable);
            }
            if (stop) return;
        }
    }

    void Start(std::unique_ptr<Transfer> t) {
        const Ticket ticket = t->ticket;
        t->url = t->request.url;
        t->deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(t->request.totalTimeoutSeconds));
        running.emplace(ticket, std::move(t));
        // The map holds a pointer, so the transfer keeps its address while the map changes;
        // libcurl is given that address below.
        Transfer& transfer = *running[ticket];
        std::string why;
        if (!AllowedUrl(transfer.url, &why)) {
            Finish(ticket, HttpOutcome::Refused, transfer.Where() + " refused: " + why);
            return;
        }
        transfer.easy = curl->easy_init();
        if (!transfer.easy) {
            Finish(ticket, HttpOutcome::ConnectionError, transfer.Where() + ": no handle");
            return;
        }
        CURL* e = transfer.easy;
        // Lets Run get from a finished handle back to its transfer.
        curl->easy_setopt(e, CURLOPT_PRIVATE, &transfer);
        // Keeps libcurl from using signals for its timeouts, which would not suit a program with
        // several threads.
        curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, hop by hop, so that each is checked before it is asked.
        curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        // An empty string offers every compression this libcurl supports and has it unpack the
        // answer.
        curl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                          static_cast<long>(transfer.request.connectTimeoutSeconds * 1000.0));
        curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl->easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
        curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl->easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
        curl->easy_setopt(e, CURLOPT_ERRORBUFFER, transfer.error.data());
        if (!transfer.request.ifNoneMatch.empty()) {
            transfer.headers = curl->slist_append(
                transfer.headers, ("If-None-Match: " + transfer.request.ifNoneMatch).c_str());
        }
        if (!transfer.request.postBody.empty()) {
            // The body stays in the transfer's own request until the transfer is gone.
            curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE,
                              static_cast<long>(transfer.request.postBody.size()));
            // libcurl keeps this pointer and does not copy the data. The size is set separately,
            // so the body may contain zero bytes.
            curl->easy_setopt(e, CURLOPT_POSTFIELDS, transfer.request.postBody.data());
            transfer.headers = curl->slist_append(
                transfer.headers, ("Content-Type: " + transfer.request.contentType).c_str());
            // A header name with nothing after the colon removes that header, so libcurl does not
            // wait for a "100 Continue" before sending the body.
            transfer.headers = curl->slist_append(transfer.headers, "Expect:");
        }
        if (transfer.headers) curl->easy_setopt(e, CURLOPT_HTTPHEADER, transfer.headers);
        Send(transfer);
    }

    // Sends the current hop with what is left of the total time.
    void Send(Transfer& t) {
        const long left = RemainingMs(t);
        // A timeout of 0 means no limit to libcurl, so an exhausted budget has to end here and not
        // be passed on.
        if (left <= 0) {
            Finish(t.ticket, HttpOutcome::ConnectionError, t.Where() + ": timed out");
            return;
        }
        // Clears what the previous hop left, so the body of a redirect answer neither reaches the
        // caller nor counts toward the cap.
        t.body.clear();
        t.etag.clear();
        t.error[0] = '\0';
        curl->easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
        curl->easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, left);
        // Only queues the handle; the next multi_perform in Run starts the transfer.
        curl->multi_add_handle(multi, t.easy);
    }

    // Sorts a finished hop into an outcome: 200 is Ok, 304 NotModified, 302 on a GET goes to
    // Redirect, 404 is ProtocolError. A 302 answering a POST is also ProtocolError, because the
    // body is not sent on to another address. Finish destroys `t`, so nothing may use it
    // afterwards.
    void Completed(Transfer& t, CURLcode result) {
        const Ticket ticket = t.ticket;
        // The handle has to leave the multi before Redirect can change its URL and add it again.
        curl->multi_remove_handle(multi, t.easy);
        const std::string where = t.Where();
        if (result != CURLE_OK) {
            if (t.overCap) {
                Finish(ticket, HttpOutcome::DataError,
                       where + ": the body is over " + std::to_string(t.request.maxBodyBytes) +
                           " bytes");
                return;
            }
            const std::string what = t.error[0] ? t.error.data() : curl->easy_strerror(result);
            Finish(ticket, HttpOutcome::ConnectionError, where + ": " + what);
            return;
        }
        long status = 0;
        curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status < 300) {
            Finish(ticket, HttpOutcome::Ok, {}, status);
        } else if (status == 304) {
            Finish(ticket, HttpOutcome::NotModified, {}, status);
        } else if (status >= 300 && status < 400 && t.request.postBody.empty()) {
            Redirect(t, status);
        } else {
            Finish(ticket, HttpOutcome::ProtocolError,
                   where + ": HTTP status " + std::to_string(status), status);
        }
    }

    void Redirect(Transfer& t, long status) {
        const std::string where = t.Where();
        char* location = nullptr;
        // libcurl gives the target as an absolute URL, with a relative Location already resolved.
        // The text belongs to the handle, so it is copied before the handle is used again.
        curl->easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) {
            Finish(t.ticket, HttpOutcome::ProtocolError,
                   where + ": HTTP status " + std::to_string(status) + " without a location",
                   status);
            return;
        }
        const std::string next = location;
        // With a limit of 2, hops 0 and 1 are followed and the third redirect fails here.
        if (t.hops >= t.request.maxRedirects) {
            Finish(t.ticket, HttpOutcome::ProtocolError,
                   where + ": more than " + std::to_string(t.request.maxRedirects) + " redirects",
                   status);
            return;
        }
        std::string why;
        if (!AllowedUrl(next, &why)) {
            Finish(t.ticket, HttpOutcome::Refused,
                   where + ": the redirect to " + next + " is refused: " + why, status);
            return;
        }
        // A hop never steps down from https to plain http, not even to a loopback address.
        if (PlainHttp(next) && !PlainHttp(t.url)) {
            Finish(t.ticket, HttpOutcome::Refused,
                   where + ": the redirect to " + next + " is refused: it leaves https", status);
            return;
        }
        ++t.hops;
        t.url = next;
        Send(t);
    }

    // Hands the answer to the request's `done`, with no lock held, and forgets the transfer.
    void Finish(Ticket ticket, HttpOutcome outcome, std::string error, long status = 0) {
        // Taking the transfer out of the map first means a second Finish for the same ticket finds
        // nothing, so `done` is not called twice.
        auto found = running.find(ticket);
        if (found == running.end()) return;
        std::unique_ptr<Transfer> t = std::move(found->second);
        running.erase(found);
        // A handle must be out of the multi before it is cleaned up. After Completed it already
        // is, and libcurl accepts the repeated removal.
        if (t->easy) curl->multi_remove_handle(multi, t->easy);
        HttpResponse response;
        response.outcome = outcome;
        response.status = status;
        response.error = std::move(error);
        if (outcome == HttpOutcome::Ok || outcome == HttpOutcome::NotModified) {
            response.body = std::move(t->body);
            response.etag = std::move(t->etag);
        }
        auto done = std::move(t->done);
        // Frees the handle and buffers before the callback, which may take long or call Get or
        // Cancel. It runs on the worker thread, so a slow callback holds up all other transfers of
        // this client.
        t.reset();
        if (done) done(std::move(response));
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

// Does no network work itself, so even a refused URL is reported through `done`. The thread may be
// quick enough to call `done` before this function has returned the ticket.
HttpClient::Ticket HttpClient::Get(HttpRequest request, std::function<void(HttpResponse)> done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    Ticket ticket = 0;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->StartLocked();
        ticket = worker_->nextTicket++;
        t->ticket = ticket;
        worker_->incoming.push_back(std::move(t));
    }
    worker_->Wake();
    return ticket;
}

// Returns before the cancel takes effect. The request still gets its `done`, with Cancelled, or
// with its real outcome if it finished first.
void HttpClient::Cancel(Ticket ticket) {
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        if (!worker_->started) return;  // nothing was asked yet, so nothing runs
        worker_->cancels.push_back(ticket);
    }
    worker_->Wake();
}

#endif  // __EMSCRIPTEN__

}  // namespace net
