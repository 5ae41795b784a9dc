#pragma once

#include <cstdint>
#include <string_view>

#include "services/Patients.h"

namespace wiring {

// The limits of the values the desktop's command line and the page's address both take, by the
// name both give the option (the desktop's flag without its dashes): one table that both parsers
// and their help texts read.
struct OptionLimit {
    std::string_view name;
    std::int64_t low;
    std::int64_t high;
};

inline constexpr OptionLimit kOptionLimits[] = {
    {"rounds", 1, 100},             // treatments of a whole-app autoplay
    {"patient", 0, kPatients - 1},  // the patient's card
    {"at", 0, 3600},                // seconds of game time: the moment of a picture
    {"seconds", 0, 3600},           // seconds of game time: the bound of a run
    {"pause", 0, 10},               // seconds the autoplay looks before each action
    {"gate-seed", 0, 4294967295},   // the parental gate's questions
    {"calendar", 0, 4102444800},    // seconds after 1970 UTC, up to 2100-01-01
    {"window-width", 160, 16384},   // a desktop window, picture or headless screen
    {"window-height", 90, 16384},
    {"canvas-width", 160, 4096},  // the page's canvas of a fixed size
    {"canvas-height", 90, 4096},
};

// The limits of the option `name`; a name not in the table does not compile where it is used in
// a constant expression.
consteval OptionLimit Limit(std::string_view name) {
    for (const OptionLimit& limit : kOptionLimits) {
        if (limit.name == name) return limit;
    }
    throw "no such option in kOptionLimits";
}

// How a consent form may be answered, by both.
inline constexpr std::string_view kConsentAnswers[] = {"accept", "decline"};

}  // namespace wiring
