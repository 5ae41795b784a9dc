// The web client of the page: the same requests, limits and outcomes as the desktop's libcurl
// client (HttpClient.cpp), over the browser's fetch. A page has no worker thread: `done` runs on
// the page's one thread from the browser's event loop, between frames, never inside a request
// call. What differs: the browser follows redirects itself and shows only where they ended, so the
// final address is held to the rule (and refused when it left https) but the hops in between are
// the browser's to check, as its own mixed-content rules do, up to its own limit.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/HttpClient.h"

namespace net {

namespace {

// Starts one fetch; the browser answers through pc_fetch_done with the same id.
// clang-format off
EM_JS(void, pc_fetch_start, (double id, const char* urlText, const char* etagText, double maxBytes,
                             double connectMs, double totalMs, const char* bodyText,
                             const char* typeText), {
    const url = UTF8ToString(urlText);
    const etag = UTF8ToString(etagText);
    const post = UTF8ToString(bodyText);
    const verb = post ? "POST " : "GET ";
    const fetches = Module.pcFetches || (Module.pcFetches = {});
    const ctl = new AbortController();
    const state = { ctl: ctl, reason: "" };
    fetches[id] = state;
    const stop = function(why) { if (!state.reason) { state.reason = why; ctl.abort(); } };
    const connectTimer = setTimeout(function() { stop("timeout"); }, connectMs);
    const totalTimer = setTimeout(function() { stop("timeout"); }, totalMs);
    const text = function(s) {
        const n = lengthBytesUTF8(s) + 1;
        const p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    };
    const finish = function(outcome, status, bytes, tag, finalUrl, error) {
        clearTimeout(connectTimer);
        clearTimeout(totalTimer);
        if (fetches[id] !== state) return;
        delete fetches[id];
        const n = bytes ? bytes.length : 0;
        const body = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, body);
        const t = text(tag || ""), u = text(finalUrl || ""), e = text(error || "");
        _pc_fetch_done(id, outcome, status, body, n, t, u, e);
        _free(body); _free(t); _free(u); _free(e);
    };
    const failed = function(err) {
        if (state.reason === "cancel") finish(6, 0, null, "", "", verb + url + ": cancelled");
        else if (state.reason === "timeout") finish(2, 0, null, "", "", verb + url + ": timed out");
        else if (state.reason === "cap") finish(4, 0, null, "", "", verb + url + ": the body is over " + maxBytes + " bytes");
        else finish(2, 0, null, "", "", verb + url + ": " + ((err && err.message) || "network error"));
    };
    const headers = {};
    if (etag) headers["If-None-Match"] = etag;
    const init = { headers: headers, cache: "no-store", credentials: "omit", redirect: "follow",
                   signal: ctl.signal };
    if (post) {
        // A POST follows no redirect, as the desktop's does.
        headers["Content-Type"] = UTF8ToString(typeText);
        init.method = "POST";
        init.body = post;
        init.redirect = "error";
    }
    fetch(url, init).then(function(r) {
        clearTimeout(connectTimer);
        const tag = r.headers.get("ETag") || "";
        if (r.status === 304) { finish(1, 304, null, tag, r.url, ""); return; }
        if (r.status < 200 || r.status >= 300) {
            stop("done");
            finish(3, r.status, null, "", r.url, verb + url + ": HTTP status " + r.status);
            return;
        }
        const declared = Number(r.headers.get("Content-Length") || "0");
        if (declared > maxBytes) { stop("cap"); failed(null); return; }
        const reader = r.body.getReader();
        const chunks = [];
        let total = 0;
        const pump = function() {
            return reader.read().then(function(part) {
                if (part.done) {
                    const all = new Uint8Array(total);
                    let at = 0;
                    for (const c of chunks) { all.set(c, at); at += c.length; }
                    finish(0, r.status, all, tag, r.url, "");
                    return;
                }
                total += part.value.length;
                if (total > maxBytes) { stop("cap"); failed(null); return; }
                chunks.push(part.value);
                return pump();
            });
        };
        return pump();
    }).catch(failed);
});

EM_JS(void, pc_fetch_cancel, (double id), {
    const state = Module.pcFetches && Module.pcFetches[id];
    if (state && !state.reason) { state.reason = "cancel"; state.ctl.abort(); }
});

EM_JS(void, pc_fetch_forget, (double id), {
    const state = Module.pcFetches && Module.pcFetches[id];
    if (!state) return;
    delete Module.pcFetches[id];
    if (!state.reason) { state.reason = "cancel"; state.ctl.abort(); }
});
// clang-format on

// What the browser answered, as pc_fetch_done hands it over.
struct Answer {
    int outcome = 0;
    int status = 0;
    std::string_view body, etag, finalUrl, error;
};

// The requests still waiting for the browser, by ticket, over every client: an answer for a
// ticket that is not here (cancelled and delivered, or its client gone) is dropped.
std::map<std::uint64_t, std::function<void(const Answer&)>>& Waiting() {
    static std::map<std::uint64_t, std::function<void(const Answer&)>> waiting;
    return waiting;
}

std::uint64_t NextTicket() {
    static std::uint64_t next = 1;
    return next++;
}

HttpResponse FromAnswer(const std::string& asked, const Answer& a) {
    HttpResponse response;
    response.outcome = static_cast<HttpOutcome>(a.outcome);
    response.status = a.status;
    response.error = std::string(a.error);
    const std::string ended(a.finalUrl);
    std::string why;
    if (!ended.empty() && ended != asked &&
        (!AllowedUrl(ended, &why) || (PlainHttp(ended) && !PlainHttp(asked)))) {
        // The browser followed a redirect the rule does not allow: its answer is not used.
        response = HttpResponse{};
        response.outcome = HttpOutcome::Refused;
        response.status = a.status;
        response.error = "GET " + asked + ": the redirect to " + ended +
                         " is refused: " + (why.empty() ? std::string("it leaves https") : why);
    } else if (response.outcome == HttpOutcome::Ok ||
               response.outcome == HttpOutcome::NotModified) {
        response.body = std::string(a.body);
        response.etag = std::string(a.etag);
    }
    return response;
}

void DeliverRefused(void* arg) {
    const auto ticket = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(arg));
    const auto found = Waiting().find(ticket);
    if (found == Waiting().end()) return;
    auto deliver = std::move(found->second);
    Waiting().erase(found);
    Answer refused;
    refused.outcome = static_cast<int>(HttpOutcome::Refused);
    deliver(refused);
}

}  // namespace

struct HttpClient::Worker {
    struct Pending {
        std::string url;
        std::function<void(HttpResponse)> done;
    };
    std::map<Ticket, Pending> pending;
    std::set<Ticket> cancelled;  // asked to cancel before their answer came

    ~Worker() {
        // Like the desktop client: what is still running ends as cancelled.
        auto left = std::move(pending);
        for (auto& [ticket, p] : left) {
            Waiting().erase(ticket);
            pc_fetch_forget(static_cast<double>(ticket));
            HttpResponse response;
            response.outcome = HttpOutcome::Cancelled;
            response.error = "GET " + p.url + ": cancelled";
            if (p.done) p.done(std::move(response));
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

HttpClient::Ticket HttpClient::Get(HttpRequest request, std::function<void(HttpResponse)> done) {
    const Ticket ticket = NextTicket();
    std::string why;
    const bool allowed = AllowedUrl(request.url, &why);
    worker_->pending.emplace(ticket, Worker::Pending{request.url, std::move(done)});
    Worker* worker = worker_.get();
    Waiting()[ticket] = [worker, ticket, why](const Answer& answer) {
        const auto found = worker->pending.find(ticket);
        if (found == worker->pending.end()) return;
        Worker::Pending p = std::move(found->second);
        worker->pending.erase(found);
        HttpResponse response;
        if (worker->cancelled.erase(ticket)) {
            response.outcome = HttpOutcome::Cancelled;
            response.error = "GET " + p.url + ": cancelled";
        } else if (answer.outcome == static_cast<int>(HttpOutcome::Refused) && !why.empty()) {
            response.outcome = HttpOutcome::Refused;
            response.error = "GET " + p.url + " refused: " + why;
        } else {
            response = FromAnswer(p.url, answer);
        }
        if (p.done) p.done(std::move(response));
    };
    if (!allowed) {
        // Nothing is sent; the answer comes from the event loop, as any other does.
        emscripten_async_call(DeliverRefused,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(ticket)), 0);
        return ticket;
    }
    pc_fetch_start(static_cast<double>(ticket), request.url.c_str(), request.ifNoneMatch.c_str(),
                   static_cast<double>(request.maxBodyBytes),
                   request.connectTimeoutSeconds * 1000.0, request.totalTimeoutSeconds * 1000.0,
                   request.postBody.c_str(), request.contentType.c_str());
    return ticket;
}

void HttpClient::Cancel(Ticket ticket) {
    // A refused request still waiting for its answer from the event loop ends as cancelled, like
    // any other; one in the browser's hands is aborted there.
    if (worker_->pending.count(ticket)) worker_->cancelled.insert(ticket);
    pc_fetch_cancel(static_cast<double>(ticket));
}

}  // namespace net

extern "C" EMSCRIPTEN_KEEPALIVE void pc_fetch_done(double id, int outcome, int status,
                                                   const char* body, int length, const char* etag,
                                                   const char* finalUrl, const char* error) {
    const auto ticket = static_cast<std::uint64_t>(id);
    const auto found = net::Waiting().find(ticket);
    if (found == net::Waiting().end()) return;
    auto deliver = std::move(found->second);
    net::Waiting().erase(found);
    net::Answer answer;
    answer.outcome = outcome;
    answer.status = status;
    answer.body = std::string_view(body, static_cast<std::size_t>(length));
    answer.etag = etag;
    answer.finalUrl = finalUrl;
    answer.error = error;
    deliver(answer);
}

#endif  // __EMSCRIPTEN__
