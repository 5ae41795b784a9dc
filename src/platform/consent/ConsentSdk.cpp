/*
 * Turns the consent enums into text and, for the geography, back again; both geography directions
 * read one table, so their spellings cannot drift apart.
 */
#include "platform/consent/ConsentSdk.h"

#include <array>
#include <utility>

namespace consent {
namespace {

constexpr std::array<std::pair<DebugGeography, const char*>, 3> kGeographies{{
    {DebugGeography::Disabled, "disabled"},
    {DebugGeography::EEA, "eea"},
    {DebugGeography::NotEEA, "notEea"},
}};

}  // namespace

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Obtained:
            return "Obtained";
        case ConsentStatus::Unknown:
            break;
    }
    // Unknown breaks out of the switch to here, as does a value outside the enumerators.
    return "Unknown";
}

const char* ToString(DebugGeography geography) {
    for (const auto& [value, text] : kGeographies) {
        if (value == geography) return text;
    }
    return "disabled";
}

// The match is exact, case included: "eea" gives EEA, while "EEA" or empty text gives nullopt.
std::optional<DebugGeography> DebugGeographyFromText(std::string_view text) {
    for (const auto& [value, name] : kGeographies) {
        if (text == name) return value;
    }
    return std::nullopt;
}

}  // namespace consent
