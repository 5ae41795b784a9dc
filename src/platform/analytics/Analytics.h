#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Trace;
}

namespace analytics {

enum class DependencyStatus { Available, StorageUnavailable };

std::string_view ToString(DependencyStatus status);

// The handle the service hands out once its dependencies are in place.
struct AppHandle {
    std::string name;
};

// Where each logged event goes beside the service's own record: the queue to the studio's
// collector. Main thread.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void Event(std::string_view name, std::string_view parameterName,
                       std::string_view value, bool hasParameter) = 0;
};

// The analytics service. Every event logged through it is also written to the engine's trace as
// an "analytics" line: the logging operations are not virtual, so no implementation can skip it.
class Analytics {
  public:
    explicit Analytics(engine::Trace& trace) : trace_(trace) {}
    virtual ~Analytics() = default;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Asynchronous. `done` may run on a worker thread, so it may only touch atomics or hand its
    // result over to the main thread.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual AppHandle DefaultApp() const = 0;

    // Main thread.
    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value);
    // Every event logged from now on is handed to `sink` too, after it is recorded; null for
    // none. The sink must outlive the service or be taken away first.
    void SetSink(EventSink* sink) { sink_ = sink; }

  protected:
    struct Parameter {
        std::string name;
        std::string value;
    };
    virtual void Record(std::string_view name, const std::optional<Parameter>& parameter) = 0;

  private:
    void Trace(std::string_view name, const std::optional<Parameter>& parameter);

    engine::Trace& trace_;
    EventSink* sink_ = nullptr;
};

}  // namespace analytics
