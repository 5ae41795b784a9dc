/*
 * Runs the HTTP client against small servers on the loopback interface and checks the outcome,
 * status, body, tag and error text it hands back. The URL rule is first tested alone as a plain
 * function. The remaining tests share a fixture that turns the client's callback into a future, so
 * a test can wait a bounded time for an answer instead of hanging. Handlers are registered before
 * a server starts, and the URLs are built from it afterwards. The last tests use a server that
 * stays silent, to show that timeouts, cancelling and destroying the client each still deliver an
 * answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "net/LoopbackServer.h"
#include "platform/net/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using net::HttpOutcome;
using net::HttpRequest;
using net::HttpResponse;
using net_test::LoopbackServer;
using net_test::SilentServer;

// The refused rows include hosts that merely begin like a loopback one, so matching a prefix of
// the host would not pass. Scheme and host are compared without regard to case, and the whole 127
// block counts as loopback while 128 does not.
TEST(AllowedUrl, HttpsAnywherePlainHttpOnlyToLoopback) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://config.example/game.json", true},
        {"https://10.0.0.1:8443/c.json", true},
        {"http://127.0.0.1:8000/c.json", true},
        {"http://127.1.2.3/c.json", true},
        {"http://localhost:8000/c.json", true},
        {"http://LOCALHOST/c.json", true},
        {"http://[::1]:8000/c.json", true},
        {"HTTP://127.0.0.1/c.json", true},
        {"http://config.example/c.json", false},
        {"http://10.0.0.1/c.json", false},
        {"http://128.0.0.1/c.json", false},
        {"http://127.0.0.1.evil.example/c.json", false},
        {"http://localhost.evil.example/c.json", false},
        {"http://[::2]/c.json", false},
        {"ftp://127.0.0.1/c.json", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1/c.json", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(net::AllowedUrl(c.url, &why), c.allowed) << c.url;
        // The reason is filled in exactly when the URL is refused: an allowed URL must leave it
        // empty.
        EXPECT_EQ(why.empty(), c.allowed) << c.url << ": " << why;
    }
}

// A client and a way to wait (bounded) for the answer to a request.
class HttpClientTest : public ::testing::Test {
  protected:
    // Begins a request and returns at once. The callback shares ownership of the promise, which
    // therefore outlives this call. A promise takes one value only, so the client must answer each
    // request exactly once.
    std::future<HttpResponse> Start(HttpRequest request,
                                    net::HttpClient::Ticket* ticket = nullptr) {
        auto promise = std::make_shared<std::promise<HttpResponse>>();
        auto future = promise->get_future();
        const auto t = client_->Get(std::move(request), [promise](HttpResponse response) {
            promise->set_value(std::move(response));
        });
        if (ticket) *ticket = t;
        return future;
    }
    // Blocks until the answer comes. After 30 seconds it records a failure and returns a default
    // response, so the test carries on to its own checks rather than hanging.
    HttpResponse Fetch(HttpRequest request) {
        auto future = Start(std::move(request));
        if (future.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        return future.get();
    }
    static HttpRequest To(const std::string& url) {
        HttpRequest request;
        request.url = url;
        return request;
    }

    // Made anew for each test, and held by pointer so that a test can destroy it while a request
    // is still running.
    std::unique_ptr<net::HttpClient> client_ = std::make_unique<net::HttpClient>();
};

TEST_F(HttpClientTest, BodyAndETagOfAnAnswerAndNotModifiedToTheSameETag) {
    LoopbackServer server;
    std::string seenTag;
    server.server().Get("/c.json", [&](const httplib::Request& req, httplib::Response& res) {
        seenTag = req.get_header_value("If-None-Match");
        // The quotes are part of the tag, so the client has to send back the value exactly as it
        // received it.
        if (seenTag == "\"v1\"") {
            res.status = 304;
            return;
        }
        res.set_header("ETag", "\"v1\"");
        res.set_content(R"({"a": 1})", "application/json");
    });
    server.Start();

    const HttpResponse first = Fetch(To(server.Url("/c.json")));
    EXPECT_EQ(first.outcome, HttpOutcome::Ok) << first.error;
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, R"({"a": 1})");
    EXPECT_EQ(first.etag, "\"v1\"");
    EXPECT_EQ(seenTag, "");

    HttpRequest again = To(server.Url("/c.json"));
    again.ifNoneMatch = first.etag;
    const HttpResponse second = Fetch(again);
    EXPECT_EQ(seenTag, "\"v1\"");
    EXPECT_EQ(second.outcome, HttpOutcome::NotModified) << second.error;
    EXPECT_EQ(second.status, 304);
    EXPECT_EQ(second.body, "");
}

TEST_F(HttpClientTest, ErrorStatusesAndAnOversizeBodyFail) {
    LoopbackServer server;
    server.server().Get("/missing",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4096, 'x'), "text/plain");
    });
    server.server().Get("/fits", [](const httplib::Request&, httplib::Response& res) {
        // Exactly as long as the 1024-byte limit set below, and expected to pass: the limit is
        // inclusive.
        res.set_content(std::string(1024, 'x'), "text/plain");
    });
    server.Start();

    // The oversize answer is a data error with status 0, although the server did answer, while an
    // error status is kept in the response.
    const struct {
        const char* path;
        HttpOutcome outcome;
        long status;
    } cases[] = {
        {"/missing", HttpOutcome::ProtocolError, 404},
        {"/broken", HttpOutcome::ProtocolError, 500},
        {"/big", HttpOutcome::DataError, 0},
        {"/fits", HttpOutcome::Ok, 200},
    };
    for (const auto& c : cases) {
        HttpRequest request = To(server.Url(c.path));
        request.maxBodyBytes = 1024;
        const HttpResponse response = Fetch(request);
        EXPECT_EQ(response.outcome, c.outcome) << c.path << ": " << response.error;
        EXPECT_EQ(response.status, c.status) << c.path;
        // A failure names the requested path in its error and hands over no body, not even the
        // "oops" sent with the 500.
        if (c.outcome != HttpOutcome::Ok) {
            EXPECT_NE(response.error.find(c.path), std::string::npos) << response.error;
            EXPECT_EQ(response.body, "");
        }
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimitAndEachHopIsHeldToTheRule) {
    LoopbackServer server;
    // /hop/N redirects N more times, then lands on the document.
    server.server().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int left = std::stoi(req.matches[1]);
        // Zero still redirects, to the document, so /hop/N costs N + 1 redirects: /hop/2 goes to
        // /hop/1, /hop/0 and then /doc.
        res.set_redirect(left == 0 ? "/doc" : "/hop/" + std::to_string(left - 1));
    });
    server.server().Get("/doc", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("landed", "text/plain");
    });
    server.server().Get("/away", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://config.example/c.json");
    });
    server.server().Get("/no-location",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 302; });
    server.Start();

    // /hop/2 is three redirects in all: the limit.
    const HttpResponse three = Fetch(To(server.Url("/hop/2")));
    EXPECT_EQ(three.outcome, HttpOutcome::Ok) << three.error;
    EXPECT_EQ(three.body, "landed");

    // The server's count runs over the whole test, so only the difference matters. The four
    // requests are /hop/3, /hop/2, /hop/1 and /hop/0; /doc is never asked for.
    const int before = server.requests();
    const HttpResponse four = Fetch(To(server.Url("/hop/3")));
    EXPECT_EQ(four.outcome, HttpOutcome::ProtocolError);
    EXPECT_NE(four.error.find("more than 3 redirects"), std::string::npos) << four.error;
    EXPECT_EQ(server.requests() - before, 4) << "the fourth redirect is not followed";

    // The first URL passes the rule and only the redirect's target breaks it, so the outcome is a
    // refusal and the error names the target.
    const HttpResponse away = Fetch(To(server.Url("/away")));
    EXPECT_EQ(away.outcome, HttpOutcome::Refused);
    EXPECT_NE(away.error.find("http://config.example/c.json"), std::string::npos) << away.error;

    // A redirect without a target cannot be followed, and counts as a protocol error rather than
    // as an empty answer.
    const HttpResponse nowhere = Fetch(To(server.Url("/no-location")));
    EXPECT_EQ(nowhere.outcome, HttpOutcome::ProtocolError);
}

TEST_F(HttpClientTest, AUrlOutsideTheRuleIsRefusedWithoutARequest) {
    const HttpResponse response = Fetch(To("http://config.example/c.json"));
    EXPECT_EQ(response.outcome, HttpOutcome::Refused);
    EXPECT_NE(response.error.find("loopback"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutWhileAnotherRequestCompletes) {
    SilentServer silent;
    LoopbackServer healthy;
    healthy.server().Get("/c.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    healthy.Start();

    HttpRequest hanging = To(silent.Url("/c.json"));
    hanging.totalTimeoutSeconds = 1.5;
    // The hanging request goes first: a client that served one request at a time would finish it
    // before the quick one, and the zero-second poll below would find it ready.
    auto hung = Start(hanging);
    auto quick = Start(To(healthy.Url("/c.json")));
    ASSERT_EQ(quick.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(quick.get().outcome, HttpOutcome::Ok);
    EXPECT_EQ(hung.wait_for(0s), std::future_status::timeout)
        << "the hanging request is still waiting when the healthy one is done";

    ASSERT_EQ(hung.wait_for(20s), std::future_status::ready);
    const HttpResponse response = hung.get();
    EXPECT_EQ(response.outcome, HttpOutcome::ConnectionError);
    // Leaving out the first letter matches the message with either a capital or a small one.
    EXPECT_NE(response.error.find("imed out"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, CancelAndDestructionEndAHangingRequest) {
    SilentServer silent;
    HttpRequest hanging = To(silent.Url("/c.json"));
    // Far longer than the waits below, so an answer within them cannot come from the timeout.
    hanging.totalTimeoutSeconds = 120;

    net::HttpClient::Ticket ticket = 0;
    auto cancelled = Start(hanging, &ticket);
    client_->Cancel(ticket);
    ASSERT_EQ(cancelled.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(cancelled.get().outcome, HttpOutcome::Cancelled);
    client_->Cancel(ticket);  // a second cancel of a finished request changes nothing

    auto abandoned = Start(hanging);
    // Gives the request time to get under way, and shows that it has not ended by itself.
    EXPECT_EQ(abandoned.wait_for(200ms), std::future_status::timeout);
    // The callback must have run by the time the destructor returns, since the next check does not
    // wait at all.
    client_.reset();
    ASSERT_EQ(abandoned.wait_for(0s), std::future_status::ready)
        << "destruction hands back what was running";
    EXPECT_EQ(abandoned.get().outcome, HttpOutcome::Cancelled);
}

}  // namespace
