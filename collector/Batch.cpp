/*
 * Decides whether a text body is an acceptable batch of events and hands the parsed events on.
 * CheckBatch tests the size, the JSON and the outer shape, then gives the events in order to
 * CheckEvent, which uses the small value tests for the members. The first problem found ends the
 * check and refuses the whole batch, so a batch is taken entirely or not at all. Nothing is
 * repaired or kept between calls.
 */
#include "Batch.h"

#include <chrono>
#include <cstdint>
#include <set>

namespace collector {
namespace {

using nlohmann::json;

// The text limits count bytes, not characters. The limits on parameters and breadcrumbs are also
// written out as 8 and 64 in the messages of CheckEvent, so they have to change together.
constexpr std::size_t kMaxName = 100;
constexpr std::size_t kMaxText = 1024;
constexpr std::size_t kMaxParams = 8;
constexpr std::size_t kMaxBreadcrumbs = 64;
// Far enough in the future for any clock that is only wrong.
constexpr std::int64_t kMaxTimestampMs = 4102444800000;  // 2100-01-01

// Printable text: no control characters (a NUL cannot be stored at all).
bool CleanText(const json& value, std::size_t maxBytes, bool mayBeEmpty = false) {
    // The type is tested first because get_ref throws on a value of another type.
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > maxBytes || (text.empty() && !mayBeEmpty)) return false;
    // Read as unsigned, the bytes of UTF-8 letters pass: 0xC3 is 195, but as a signed char it
    // would be -61 and count as a control character. Tabs and line breaks are refused.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool HexId(const json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool Day(const json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // With the length known to be 10 and these positions known to be digits, the stoi calls below
    // cannot throw.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    // The calendar decides on the day: 2024-02-29 passes, 2023-02-29 and 2024-13-01 do not.
    return y >= 2000 && std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m},
                                                    std::chrono::day{d}}
                            .ok();
}

// Accepts whole numbers from 1 to max, which must not be negative itself; 1.0 is a float to the
// parser and is refused. The parser stores non-negative integers as unsigned, and comparing them
// as such keeps 2^64-1 from being read as -1.
bool Counter(const json& value, std::int64_t max) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
               value.get<std::uint64_t>() >= 1;
    const std::int64_t n = value.get<std::int64_t>();
    return n >= 1 && n <= max;
}

// Returns an empty string for a good event, otherwise the end of a sentence that CheckBatch begins
// with the event's index.
std::string CheckEvent(const json& event) {
    if (!event.is_object()) return "is not an object";
    static const std::set<std::string> known = {"id",  "name",       "params", "version",
                                                "day", "platform",   "ts",     "session",
                                                "seq", "breadcrumbs"};
    for (const auto& [key, value] : event.items()) {
        // The cut keeps a very long member name from swelling the message.
        if (!known.count(key)) return "has the unknown member '" + key.substr(0, 40) + "'";
    }
    // This has to come before the value tests: operator[] on a const object requires the key to
    // exist.
    for (const char* key : {"id", "name", "params", "version", "day"}) {
        if (!event.contains(key)) return std::string("lacks '") + key + "'";
    }
    if (!HexId(event["id"])) return "has an 'id' that is not 32 lower-case hex digits";
    if (!CleanText(event["name"], kMaxName)) return "has a 'name' that is not a short text";
    if (!CleanText(event["version"], 32)) return "has a 'version' that is not a short text";
    if (!Day(event["day"])) return "has a 'day' that is not a date YYYY-MM-DD";
    const json& params = event["params"];
    if (!params.is_object() || params.size() > kMaxParams) {
        return "has 'params' that are not an object of at most 8 members";
    }
    for (const auto& [key, value] : params.items()) {
        // A parameter's value may be empty, its name may not; an empty params object passes.
        if (!CleanText(key, 64) || !CleanText(value, kMaxText, true)) {
            return "has a parameter that is not a text";
        }
    }
    if (event.contains("platform") && !CleanText(event["platform"], 16)) {
        return "has a 'platform' that is not a short text";
    }
    if (event.contains("ts") && !Counter(event["ts"], kMaxTimestampMs)) {
        return "has a 'ts' that is not a time in milliseconds";
    }
    for (const char* key : {"session", "seq"}) {
        // Up to 2^53 a double holds every whole number exactly, so a reader that keeps numbers as
        // doubles loses nothing.
        if (event.contains(key) && !Counter(event[key], std::int64_t{1} << 53)) {
            return std::string("has a '") + key + "' that is not a counter from 1";
        }
    }
    if (event.contains("breadcrumbs")) {
        const json& crumbs = event["breadcrumbs"];
        // Even an empty list is refused on an event with another name.
        if (event["name"] != "crash") return "has breadcrumbs but is no crash";
        if (!crumbs.is_array() || crumbs.size() > kMaxBreadcrumbs) {
            return "has 'breadcrumbs' that are not a list of at most 64";
        }
        for (const auto& crumb : crumbs) {
            if (!CleanText(crumb, kMaxText, true)) return "has a breadcrumb that is not a text";
        }
    }
    return {};
}

}  // namespace

// On failure error holds the reason; on success it is left as it was, so the returned optional is
// what tells the two apart.
std::optional<CheckedBatch> CheckBatch(std::string_view body, std::string& error) {
    if (body.size() > kMaxBatchBytes) {
        error = "the batch is over " + std::to_string(kMaxBatchBytes) + " bytes";
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    json doc = json::parse(body.begin(), body.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "the batch is not JSON";
        return std::nullopt;
    }
    // contains stands before the lookup because operator[] on this non-const object would insert a
    // missing key.
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("events") ||
        !doc["events"].is_array()) {
        error = "the batch is not {\"events\": [...]}";
        return std::nullopt;
    }
    json& events = doc["events"];
    if (events.empty() || events.size() > kMaxBatchEvents) {
        error = "the batch holds " + std::to_string(events.size()) + " events, not 1 to " +
                std::to_string(kMaxBatchEvents);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (std::string problem = CheckEvent(events[i]); !problem.empty()) {
            // The index counts from 0: a second event without a day gives "event 1 lacks 'day'".
            error = "event " + std::to_string(i) + " " + problem;
            return std::nullopt;
        }
    }
    CheckedBatch batch;
    // events refers into doc, which ends with this call; moving takes the list out without a copy.
    batch.events = std::move(events);
    return batch;
}

}  // namespace collector
