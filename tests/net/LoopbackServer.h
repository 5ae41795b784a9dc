#pragma once

// Servers that a test starts on 127.0.0.1 for itself, on a port the system picks, and stops when
// it goes.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "net/SilentServer.h"

namespace net_test {

// An HTTP server answering with the handlers a test gives it.
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.set_keep_alive_timeout(1);
        server_.set_read_timeout(2);
        server_.set_write_timeout(2);
        // Counted before the handler runs, so the count is up to date by the time the client has
        // the answer (a logger runs only after the answer has gone out).
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            requests_.fetch_add(1);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }

    // Call once the handlers are in place.
    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no loopback port to listen on");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Requests answered so far.
    int requests() const { return requests_.load(); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_ = 0;
};

}  // namespace net_test
