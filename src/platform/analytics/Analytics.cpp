/*
 * Sends each logged event along a fixed path: first a trace line, then the implementation's own
 * record, then the sink if one is set. The two logging overloads differ only in the parameter, and
 * the sink's last argument tells an event without one from an event whose value is empty.
 */
#include "platform/analytics/Analytics.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Trace.h"

namespace analytics {

std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::StorageUnavailable:
            return "StorageUnavailable";
    }
    return "Unknown";
}

void Analytics::LogEvent(std::string_view name) {
    Trace(name, std::nullopt);
    Record(name, std::nullopt);
    if (sink_) sink_->Event(name, {}, {}, false);
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName,
                         std::string_view value) {
    const std::optional<Parameter> parameter =
        Parameter{std::string(parameterName), std::string(value)};
    Trace(name, parameter);
    Record(name, parameter);
    if (sink_) sink_->Event(name, parameterName, value, true);
}

void Analytics::Trace(std::string_view name, const std::optional<Parameter>& parameter) {
    nlohmann::json params = nlohmann::json::object();
    // Without a parameter the line still carries params, as an empty object.
    if (parameter) params[parameter->name] = parameter->value;
    trace_.Write("analytics", {{"event", name}, {"params", std::move(params)}});
}

}  // namespace analytics
