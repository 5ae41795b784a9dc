#include "browser/PageOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/net/HttpClient.h"
#include "services/Patients.h"

namespace browser {

namespace {

bool ReadInt(const std::string& text, long long low, long long high, long long& out) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc{} && at == end && out >= low && out <= high;
}

bool ReadSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0.0 && out <= 3600.0;
}

}  // namespace

std::optional<PageOptions> ParsePageOptions(const std::vector<std::string>& parameters,
                                            std::string& problem,
                                            std::vector<std::string>& ignored) {
    PageOptions o;
    for (const std::string& parameter : parameters) {
        const auto eq = parameter.find('=');
        const std::string name = parameter.substr(0, eq);
        const bool hasValue = eq != std::string::npos;
        const std::string value = hasValue ? parameter.substr(eq + 1) : std::string();
        const auto bad = [&](const std::string& what) {
            problem = "'" + name + "' " + what;
            return std::nullopt;
        };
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
        } else if (name == "family-mode") {
            if (!flag(o.familyMode)) return bad("takes no value");
        } else if (name == "realtime") {
            if (!flag(o.realtime)) return bad("takes no value");
        } else if (name == "show-fps") {
            if (!flag(o.showFps)) return bad("takes no value");
        } else if (name == "rounds") {
            if (!ReadInt(value, 1, 100, number)) return bad("must be a whole number from 1 to 100");
            o.rounds = static_cast<int>(number);
            o.roundsGiven = true;
        } else if (name == "patient") {
            if (!ReadInt(value, 0, kPatients - 1, number))
                return bad("must be a patient from 0 to " + std::to_string(kPatients - 1));
            o.patient = static_cast<int>(number);
        } else if (name == "consent") {
            if (value != "accept" && value != "decline") return bad("must be accept or decline");
            o.consent = value;
            o.consentGiven = true;
        } else if (name == "remote-config") {
            std::string why;
            if (!net::AllowedUrl(value, &why)) return bad("'" + value + "' is refused: " + why);
            o.remoteConfig = value;
            o.remoteConfigGiven = true;
        } else if (name == "at") {
            double seconds = 0.0;
            if (!ReadSeconds(value, seconds)) return bad("must be seconds from 0 to 3600");
            o.at = seconds;
        } else if (name == "window") {
            const auto x = value.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ReadInt(value.substr(0, x), 160, 4096, w) ||
                !ReadInt(value.substr(x + 1), 90, 4096, h)) {
                return bad("must be WxH, 160x90 to 4096x4096");
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (name == "gate-seed") {
            if (!ReadInt(value, 0, 4294967295LL, number)) return bad("must be a whole number");
            o.gateSeed = static_cast<unsigned>(number);
        } else {
            ignored.push_back(name);
        }
    }
    // The autoplay's own choices mean nothing without it: refused, never silently ignored.
    for (const auto& [given, name] :
         {std::pair{o.roundsGiven, "rounds"}, std::pair{o.patient >= 0, "patient"},
          std::pair{o.consentGiven, "consent"}, std::pair{o.taps, "taps"}}) {
        if (given && !o.autoplay) {
            problem = std::string("'") + name + "' needs 'autoplay'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace browser
