// What emscripten's libc++ 14 lacks of the C++20 library this code base uses, filled in for the
// page's build only (it is force-included there, never in the desktop build):
//   - std::to_chars and std::from_chars for double (shortest form that reads back the same);
//   - std::ranges::none_of / any_of / all_of.
// <coroutine> is the header of that name beside this one.
#pragma once

#if defined(__EMSCRIPTEN__) && defined(__cplusplus)
#include <version>  // defines _LIBCPP_VERSION
#endif
#if defined(__EMSCRIPTEN__) && defined(__cplusplus) && defined(_LIBCPP_VERSION) && \
    _LIBCPP_VERSION < 15000
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>

namespace std {

// The shortest decimal text that reads back as `value`, in fixed or scientific form, whichever is
// shorter (fixed on a tie), as the standard's shortest to_chars gives it.
inline to_chars_result to_chars(char* first, char* last, double value) {
    char fixed[400], sci[40];
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
        if (std::strtod(sci, nullptr) == value) break;
    }
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
    // The same digits in fixed form: as many decimals as the digits reach below the point.
    int exponent = 0;
    if (const char* e = std::strchr(sci, 'e')) exponent = std::atoi(e + 1);
    const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    std::snprintf(fixed, sizeof fixed, "%.*f", decimals, value);
    // The standard writes the exponent with at least two digits, as printf does.
    const char* text = std::strlen(fixed) <= std::strlen(sci) ? fixed : sci;
    const std::size_t length = std::strlen(text);
    if (static_cast<std::size_t>(last - first) < length) return {last, errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, errc{}};
}

// Reads a decimal floating-point number as the standard's from_chars does: no leading space or
// plus sign, no hexadecimal form.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits == '+' || *digits == ' ' || *digits == '\t' || *digits == '\n') {
        return {first, errc::invalid_argument};
    }
    std::string text(first, last);
    if (text.size() > static_cast<std::size_t>(digits - first) + 1 && digits[0] == '0' &&
        (digits[1] == 'x' || digits[1] == 'X')) {
        text.resize(static_cast<std::size_t>(digits - first) + 1);  // only the "0" is read
    }
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc{}};
}

namespace ranges {
namespace pc_compat {
template <bool Want, bool Stop>
struct Scan {
    template <typename Range, typename Pred>
    constexpr bool operator()(Range&& range, Pred pred) const {
        for (auto&& item : range) {
            if (static_cast<bool>(std::invoke(pred, item)) == Want) return Stop;
        }
        return !Stop;
    }
};
}  // namespace pc_compat
inline constexpr pc_compat::Scan<true, false> none_of{};
inline constexpr pc_compat::Scan<true, true> any_of{};
inline constexpr pc_compat::Scan<false, false> all_of{};
}  // namespace ranges

}  // namespace std
#endif
