/*
 * Turns the page's query parameters into one PageOptions, or into a refusal with its reason. Each
 * "name" or "name=value" is split, matched against a chain of names, checked and stored; the first
 * bad value ends the parse. Numbers pass through two strict readers that take their ranges from
 * the shared limits table, so the messages quote the same bounds that are enforced. Rules that
 * span several parameters are checked only after all have been read, so their order in the address
 * does not matter.
 */
#include "browser/PageOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "platform/net/HttpClient.h"
#include "services/Language.h"
#include "wiring/OptionLimits.h"

namespace browser {

namespace {

// The whole text must be the number: from_chars stops at the first foreign character, so "12x"
// leaves `at` short of `end` and is refused, as is an empty or overflowing text. `out` may be
// written even when the range check fails, so callers use it only after true.
bool ReadInt(const std::string& text, wiring::OptionLimit limit, long long& out) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc{} && at == end && out >= limit.low && out <= limit.high;
}

bool ReadSeconds(const std::string& text, wiring::OptionLimit limit, double& out) {
    // strtod on an empty text stops where it began, which is also the text's end, so without this
    // test "at=" would pass the end check below as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", and gives infinity on overflow; none of these is a usable
    // time.
    return end == text.c_str() + text.size() && std::isfinite(out) &&
           out >= static_cast<double>(limit.low) && out <= static_cast<double>(limit.high);
}

// "from LOW to HIGH", as the table has them.
std::string FromTo(wiring::OptionLimit limit) {
    return "from " + std::to_string(limit.low) + " to " + std::to_string(limit.high);
}

}  // namespace

std::optional<PageOptions> ParsePageOptions(const std::vector<std::string>& parameters,
                                            std::string& problem,
                                            std::vector<std::string>& ignored) {
    PageOptions o;
    for (const std::string& parameter : parameters) {
        const auto eq = parameter.find('=');
        // Only the first '=' splits, so "a=b=c" is name "a" with value "b=c". Without any '=', the
        // npos count makes the name the whole parameter.
        const std::string name = parameter.substr(0, eq);
        const bool hasValue = eq != std::string::npos;
        const std::string value = hasValue ? parameter.substr(eq + 1) : std::string();
        // Sets the reason and yields the empty result in one step, so every refusal is a single
        // `return bad(...)`.
        const auto bad = [&](const std::string& what) {
            problem = "'" + name + "' " + what;
            return std::nullopt;
        };
        // "trace" and "trace=" both switch a flag on; "trace=1" is refused and leaves the flag as
        // it was.
        const auto flag = [&](bool& out) {
            if (hasValue && !value.empty()) return false;
            out = true;
            return true;
        };
        long long number = 0;
        if (name == "autoplay") {
            if (!flag(o.autoplay)) return bad("takes no value");
        } else if (name == "taps") {
            if (!flag(o.taps)) return bad("takes no value");
        } else if (name == "trace") {
            if (!flag(o.trace)) return bad("takes no value");
        } else if (name == "trace-hashes") {
            if (!flag(o.traceHashes)) return bad("takes no value");
        } else if (name == "family-mode") {
            if (!flag(o.familyMode)) return bad("takes no value");
        } else if (name == "realtime") {
            if (!flag(o.realtime)) return bad("takes no value");
        } else if (name == "show-fps") {
            if (!flag(o.showFps)) return bad("takes no value");
        } else if (name == "rounds") {
            constexpr auto kRounds = wiring::Limit("rounds");
            if (!ReadInt(value, kRounds, number))
                return bad("must be a whole number " + FromTo(kRounds));
            o.rounds = static_cast<int>(number);
            // Kept apart from the value because rounds=1 equals the default, and the check after
            // the loop must still see that it was asked for.
            o.roundsGiven = true;
        } else if (name == "patient") {
            constexpr auto kPatient = wiring::Limit("patient");
            if (!ReadInt(value, kPatient, number))
                return bad("must be a patient " + FromTo(kPatient));
            o.patient = static_cast<int>(number);
        } else if (name == "consent") {
            if (std::find(std::begin(wiring::kConsentAnswers), std::end(wiring::kConsentAnswers),
                          value) == std::end(wiring::kConsentAnswers)) {
                // The message spells the answers out, so it has to change along with
                // kConsentAnswers.
                return bad("must be accept or decline");
            }
            o.consent = value;
            o.consentGiven = true;
        } else if (name == "remote-config") {
            std::string why;
            if (!net::AllowedUrl(value, &why)) return bad("'" + value + "' is refused: " + why);
            o.remoteConfig = value;
            o.remoteConfigGiven = true;
        } else if (name == "at") {
            double seconds = 0.0;
            constexpr auto kAt = wiring::Limit("at");
            if (!ReadSeconds(value, kAt, seconds)) return bad("must be seconds " + FromTo(kAt));
            o.at = seconds;
        } else if (name == "window") {
            const auto x = value.find('x');
            long long w = 0, h = 0;
            constexpr auto kWidth = wiring::Limit("canvas-width");
            constexpr auto kHeight = wiring::Limit("canvas-height");
            // The npos test comes first because npos + 1 wraps to 0. "800x600" reads as 800 and
            // 600; "800x" and "800x600x2" fail on the height's text.
            if (x == std::string::npos || !ReadInt(value.substr(0, x), kWidth, w) ||
                !ReadInt(value.substr(x + 1), kHeight, h)) {
                return bad("must be WxH, " + std::to_string(kWidth.low) + "x" +
                           std::to_string(kHeight.low) + " to " + std::to_string(kWidth.high) +
                           "x" + std::to_string(kHeight.high));
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (name == "calendar") {
            constexpr auto kCalendar = wiring::Limit("calendar");
            if (!ReadInt(value, kCalendar, number))
                return bad("must be seconds after 1970 " + FromTo(kCalendar));
            // Held as an optional, so a start at second 0 still differs from no calendar at all.
            o.calendar = number;
        } else if (name == "gate-seed") {
            if (!ReadInt(value, wiring::Limit("gate-seed"), number))
                return bad("must be a whole number");
            o.gateSeed = static_cast<unsigned>(number);
        } else if (name == "lang") {
            o.language = services::SupportedLanguage(value);
            // An empty language also stands for "not given" in PageOptions, so it cannot be let
            // through as an answer.
            if (o.language.empty()) return bad("'" + value + "' is not a language the game speaks");
        } else {
            // Only the name is kept, and names gathered before a later refusal stay in the list.
            ignored.push_back(name);
        }
    }
    // The autoplay's own choices mean nothing without it: refused, never silently ignored.
    for (const auto& [given, name] :
         {std::pair{o.roundsGiven, "rounds"}, std::pair{o.patient >= 0, "patient"},
          std::pair{o.consentGiven, "consent"}, std::pair{o.taps, "taps"}}) {
        // patient has no flag of its own: its default of -1 marks it as not given. With several
        // such parameters, the first in the list above is the one reported.
        if (given && !o.autoplay) {
            problem = std::string("'") + name + "' needs 'autoplay'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace browser
