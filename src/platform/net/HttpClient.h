#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace net {

// One GET (or a POST, with a body), with the limits it runs under.
struct HttpRequest {
    std::string url;
    std::size_t maxBodyBytes = 256 * 1024;  // checked as the body arrives; over it aborts
    double connectTimeoutSeconds = 5.0;
    double totalTimeoutSeconds = 15.0;
    int maxRedirects = 3;     // each hop is held to the same rule as the first URL
    std::string ifNoneMatch;  // the ETag of the last answer; empty sends none
    // A body makes the request a POST of it, of this type. A POST follows no redirect: its
    // answer to a 3xx is a ProtocolError, and nothing is sent again.
    std::string postBody;
    std::string contentType = "application/json";
};

enum class HttpOutcome {
    Ok,               // 2xx, body complete
    NotModified,      // 304 to If-None-Match
    ConnectionError,  // name not resolved, refused, reset, timed out
    ProtocolError,    // HTTP status 400 or more
    DataError,        // over the body cap
    Refused,          // a URL (or a redirect) that the rule does not allow: nothing was sent
    Cancelled,        // cancelled, or the client shut down
};
std::string_view ToString(HttpOutcome outcome);

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    long status = 0;
    std::string body;
    std::string etag;
    std::string error;  // for a log line: what went wrong, naming the URL
};

// Whether a request may go to `url`: https anywhere, plain http only to a loopback address
// (127.0.0.0/8, ::1, localhost). `why` says what is wrong otherwise.
bool AllowedUrl(std::string_view url, std::string* why = nullptr);
// Whether `url` is plain http, as the same parser reads its scheme (a redirect out of https is
// refused by both clients).
bool PlainHttp(std::string_view url);

// Runs GET (and POST) requests on one worker thread of its own, with libcurl; no call ever waits
// for the network. Destroying the client cancels what is still running and joins the worker.
class HttpClient {
  public:
    using Ticket = std::uint64_t;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any thread. `done` runs once, on the worker thread: it may touch only atomics and the
    // engine's main-thread queue.
    Ticket Get(HttpRequest request, std::function<void(HttpResponse)> done);
    // Any thread; `done` of a cancelled request runs with Cancelled, if it has not run yet.
    void Cancel(Ticket ticket);

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace net
