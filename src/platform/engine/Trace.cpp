#include "platform/engine/Trace.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// Sends every log line of the process into the trace as a "log" event.
class TraceSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit TraceSink(Trace& trace) : trace_(trace) {}
    void Detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        detached_ = true;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (detached_) return;
        trace_.Write("log", {{"level", std::string(spdlog::level::to_string_view(msg.level).data(),
                                                   spdlog::level::to_string_view(msg.level).size())},
                             {"text", std::string(msg.payload.data(), msg.payload.size())}});
    }
    void flush_() override {}

private:
    Trace& trace_;
    bool detached_ = false;
};

}  // namespace

Trace::Trace() {
    auto sink = std::make_shared<TraceSink>(*this);
    spdlog::default_logger()->sinks().push_back(sink);
    sink_ = sink;
}

Trace::~Trace() {
    auto sink = std::static_pointer_cast<TraceSink>(sink_);
    sink->Detach();
    auto& sinks = spdlog::default_logger()->sinks();
    std::erase_if(sinks, [&](const spdlog::sink_ptr& s) { return s.get() == sink.get(); });
}

bool Trace::OpenFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    file_.open(path, std::ios::out | std::ios::trunc);
    return file_.is_open();
}

void Trace::Write(std::string_view ev, nlohmann::json fields) {
    if (!keep_ && !file_.is_open()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::json line = {{"t", t_}, {"rt", rt_}, {"f", f_}, {"ev", ev}};
    for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    if (file_.is_open()) file_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (keep_) events_.push_back(std::move(line));
}

std::vector<nlohmann::json> Trace::Events(std::string_view ev) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ev.empty()) return events_;
    std::vector<nlohmann::json> out;
    for (const auto& e : events_) {
        if (e["ev"] == ev) out.push_back(e);
    }
    return out;
}

void Trace::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

}  // namespace engine
