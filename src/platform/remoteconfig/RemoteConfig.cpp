/*
 * Converts configuration values between text and typed forms and names fetch states, all without
 * side effects.
 */
#include "platform/remoteconfig/RemoteConfig.h"

#include <charconv>
#include <cmath>

namespace remoteconfig {

double ConfigValue::DoubleValue() const {
    // Leading and trailing blanks are allowed around the number, nothing else.
    const char* first = text_.data();
    const char* last = first + text_.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // "12abc" parses as 12 but stops at the 'a', so end differs from last and the result is 0;
    // "inf" and "nan" parse whole, and only the finite check rejects them.
    if (error != std::errc{} || end != last || !std::isfinite(value)) return 0.0;
    return value;
}

std::string TextOf(const DefaultValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    // Text is the one alternative left here, and it passes through unchanged.
    return std::get<std::string>(value);
}

std::string_view ToString(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success:
            return "Success";
        case LastFetchStatus::Failure:
            return "Failure";
        case LastFetchStatus::Pending:
            return "Pending";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Pending";
}

}  // namespace remoteconfig
