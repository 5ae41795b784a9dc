/*
 * Turns a JSON settings file into a BuildSettings value by laying the file's keys over a copy of
 * the built-in defaults. A table pairs each key with a reader, a closure that checks one JSON
 * value and either stores it or returns the problem as text. LoadBuildSettings looks up the
 * document's keys in that table, stops at the first problem and puts the file and key in front of
 * its text, while an unknown key only causes a warning. The store page is checked after the loop,
 * because its link is joined from two keys. The defaults and the table are each built once, on
 * first use.
 */
#include "services/BuildSettings.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/FileRead.h"
#include "platform/engine/JsonLines.h"
#include "platform/engine/LogText.h"
#include "platform/engine/WebLink.h"

namespace {

using nlohmann::json;

// Reads one key's value into the settings; returns the problem, or nothing if the value fits.
using Reader = std::function<std::optional<std::string>(const json&, BuildSettings&)>;

// Ends a wrong-kind message with the JSON type's name: a 5 where a text belongs gives "expected a
// text, found number".
std::string Found(const json& value) { return std::string(", found ") + value.type_name(); }

// The entry of a table of readers named `key`, or the table's end.
template <typename Table>
auto Named(const Table& table, const std::string& key) {
    // Returns an iterator into `table`, so the table must outlive the result, and the caller must
    // compare it with end() before using it.
    return std::find_if(table.begin(), table.end(),
                        [&key](const auto& entry) { return entry.first == key; });
}

// How many one-letter edits (a letter put in, taken out or changed, or two neighbours swapped)
// turn `a` into `b`, letter case aside.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Folds only the ASCII letters; other bytes are compared as they stand, so a letter of two
    // UTF-8 bytes can count as two edits.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // Three rows of the table: the distances of a's first i-2, i-1 and i letters to b's prefixes.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    // Row 0: making b's first j letters out of nothing takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Column 0: turning a's first i letters into nothing takes i deletions.
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = lower(a[i - 1]) == lower(b[j - 1]);
            // The cheapest of three ways here: drop a's letter, put in b's letter, or pair the
            // two, which costs 1 only if they differ.
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
            // Two crossed neighbours cost one edit on top of the distance before both. For "ab"
            // and "ba", at i = 2 and j = 2, before[0] is 0, so the result is 1 where two changes
            // would cost 2. The tests on i and j keep the indices in range and make sure `before`
            // already holds a real row.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1])) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        // Rotates the rows without copying: `before` gets row i-1, `last` gets row i, and `row`
        // gets a stale buffer that the next round overwrites from column 0 on.
        std::swap(before, last);
        std::swap(last, row);
    }
    // The finished row is in `last` after the swaps. With an empty `a` the loop never runs and
    // this is still row 0, giving b's length.
    return last[b.size()];
}

// The warning about a key no reader knows, naming the known key nearest to it (a misspelt key
// is most often one edit or two from the key meant). `table` lists the known keys first in each
// of its entries.
template <typename Table>
void WarnUnknownKey(std::string_view where, const std::string& key, const Table& table) {
    std::string_view nearest;
    // The largest size_t, so the first entry is taken whatever its distance.
    std::size_t distance = std::string::npos;
    for (const auto& entry : table) {
        const std::size_t d = EditDistance(key, entry.first);
        // Strictly less, so among equally near keys the one earliest in the table is named.
        if (d < distance) {
            distance = d;
            nearest = entry.first;
        }
    }
    // The key comes from the file and goes through LoggableText before it is logged; the known
    // names come from the tables in this code.
    spdlog::warn("{}unknown key '{}' is ignored; the nearest known key is '{}'", where,
                 engine::LoggableText(key), nearest);
}

// Captures a pointer to a member and no settings object, so one reader can sit in the static table
// and fill whichever BuildSettings it is handed. The content isn't judged: an empty text is
// accepted.
Reader Text(std::string BuildSettings::*field) {
    return [field](const json& value, BuildSettings& s) -> std::optional<std::string> {
        if (!value.is_string()) return "expected a text" + Found(value);
        s.*field = value.get<std::string>();
        return std::nullopt;
    };
}

// Why `link` is not a page the game may open: the opener takes only web links, and the pages of
// the settings must be https, as the test ad's click link is.
std::optional<std::string> HttpsLinkProblem(const std::string& link) {
    // Tested before the general link rules, so that a plain http link is told that https is
    // wanted.
    if (engine::SchemeOf(link) != "https") {
        return "expected an https link, found \"" + engine::LoggableLink(link) + "\"";
    }
    if (const engine::Problem why = engine::WebLinkProblem(link)) {
        return "the link \"" + engine::LoggableLink(link) + "\" cannot be opened: " + why.why();
    }
    return std::nullopt;
}

// Whether `origin` is a scheme and a host (and port) with nothing after them.
std::optional<std::string> OriginProblem(const std::string& origin) {
    // Appended, not added: gcc 12 warns wrongly (-Wrestrict) about a literal + a string.
    std::string shown = "\"";
    shown += engine::LoggableText(origin);
    shown += "\"";
    const std::string scheme = engine::SchemeOf(origin);
    if (scheme != "http" && scheme != "https") return shown + " is not an http or https origin";
    engine::WebLinkParts parts;
    // ReadWebLink converts to true when the link can't be read, and otherwise fills `parts`; a
    // non-empty rest means that something follows the host and port.
    if (engine::ReadWebLink(origin, parts) || !parts.rest.empty()) {
        return shown + " is not an origin (a scheme and a host, with no path)";
    }
    return std::nullopt;
}

// Same as Text, but for a field of the nested StoreLinks. No link check is made here: the fields
// read this way form a link only once joined, which LoadBuildSettings checks at its end.
Reader LinkText(std::string StoreLinks::*field) {
    return [field](const json& value, BuildSettings& s) -> std::optional<std::string> {
        if (!value.is_string()) return "expected a text" + Found(value);
        s.links.*field = value.get<std::string>();
        return std::nullopt;
    };
}

// Takes only JSON true or false; 1, 0 and "true" are refused.
Reader Flag(bool BuildSettings::*field) {
    return [field](const json& value, BuildSettings& s) -> std::optional<std::string> {
        if (!value.is_boolean()) return "expected true or false" + Found(value);
        s.*field = value.get<bool>();
        return std::nullopt;
    };
}

// Entries are counted from 0 in the messages, matching selectStore, which indexes the same tables.
// The list must hold exactly kStoreCount entries, so no account is left with a default link by
// accident. A failure can leave the field partly overwritten, which does no harm because
// LoadBuildSettings then drops the whole object.
Reader LinkTable(std::array<std::string, kStoreCount> StoreLinks::*field) {
    return [field](const json& value, BuildSettings& s) -> std::optional<std::string> {
        const std::string wanted = "expected a list of " + std::to_string(kStoreCount) + " texts";
        if (!value.is_array()) return wanted + Found(value);
        if (value.size() != kStoreCount) {
            return wanted + ", found a list of " + std::to_string(value.size());
        }
        for (std::size_t i = 0; i < kStoreCount; ++i) {
            if (!value[i].is_string()) {
                return wanted + Found(value[i]) + " at entry " + std::to_string(i);
            }
            (s.links.*field)[i] = value[i].get<std::string>();
        }
        // A second pass, so a wrong kind at entry 10 is reported ahead of a bad link at entry 0.
        for (std::size_t i = 0; i < kStoreCount; ++i) {
            if (auto problem = HttpsLinkProblem((s.links.*field)[i])) {
                return *problem + " at entry " + std::to_string(i);
            }
        }
        return std::nullopt;
    };
}

// A value named by one of `names`, stored as the enumerator at the same place.
template <typename Enum, std::size_t N>
Reader OneOf(Enum BuildSettings::*field, const std::array<std::string_view, N>& names) {
    // The closure holds its own copy of `names`, which it needs for both the matching and the
    // message.
    return [field, names](const json& value, BuildSettings& s) -> std::optional<std::string> {
        std::string wanted = "expected one of";
        for (std::size_t i = 0; i < N; ++i)
            wanted += (i ? ", \"" : " \"") + std::string(names[i]) + "\"";
        if (!value.is_string()) return wanted + Found(value);
        for (std::size_t i = 0; i < N; ++i) {
            // The match is exact, letter case included: "iOS" is refused although "ios" is known.
            if (value.get<std::string>() == names[i]) {
                // The index becomes the enumerator's value, so the names must follow the enum's
                // order with no gaps: "ios" at index 1 gives BuildPlatform::Ios. Adding or moving
                // an enumerator means changing its name table too.
                s.*field = static_cast<Enum>(i);
                return std::nullopt;
            }
        }
        return wanted + ", found \"" + engine::LoggableText(value.get<std::string>()) + "\"";
    };
}

// A number within [low, high], stored as `store` says.
std::optional<std::string> Number(const json& value, double low, double high,
                                  const std::function<void(double)>& store) {
    // Shortens to_string's six decimals for the message: 60.0 becomes "60.000000", then "60." and
    // then "60". The decimal point stops the erasing, so the zero of 60 itself stays.
    auto shown = [](double v) {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    const std::string wanted = "expected a number from " + shown(low) + " to " + shown(high);
    if (!value.is_number()) return wanted + Found(value);
    const double number = value.get<double>();
    // Both ends are allowed. Testing for "not inside" also refuses a NaN, for which every
    // comparison is false.
    if (!(number >= low && number <= high)) return wanted + ", found " + value.dump();
    store(number);
    return std::nullopt;
}

// The object of the local ad network's settings: every key optional, an unknown key warned about.
std::optional<std::string> ReadLocalAds(const json& value, ads::LocalAdSettings& out) {
    // `out` already holds the defaults, so a key left out here, or inside one format's object,
    // keeps its value.
    if (!value.is_object()) return "expected an object" + Found(value);
    auto format = [](ads::LocalFormatSettings& f) {
        return [&f](const json& v) -> std::optional<std::string> {
            if (!v.is_object()) return "expected an object" + Found(v);
            for (const auto& [key, item] : v.items()) {
                std::optional<std::string> problem;
                if (key == "fillRate") {
                    problem = Number(item, 0.0, 1.0, [&f](double d) { f.fillRate = d; });
                } else if (key == "loadLatency") {
                    problem = Number(item, 0.0, 60.0, [&f](double d) { f.loadLatency = d; });
                } else {
                    // WarnUnknownKey reads only `first` of each entry; the zeros just give the
                    // entries the pair shape it expects.
                    static constexpr std::array<std::pair<std::string_view, int>, 2> known = {
                        {{"fillRate", 0}, {"loadLatency", 0}}};
                    WarnUnknownKey("settings: in a format of 'localAds': ", key, known);
                    continue;
                }
                // Each level puts its key in front, so a fill rate of 2 ends up as "key
                // 'localAds': 'banner': 'fillRate': expected a number from 0 to 1, found 2".
                if (problem) return "'" + key + "': " + *problem;
            }
            return std::nullopt;
        };
    };
    auto seconds = [](double& field) {
        return [&field](const json& v) {
            return Number(v, 0.0, 3600.0, [&field](double d) { field = d; });
        };
    };
    // Rebuilt on each call, unlike the table in Readers(): these closures hold references into
    // this call's `out`, so they must not be kept beyond it.
    const std::vector<
        std::pair<std::string_view, std::function<std::optional<std::string>(const json&)>>>
        keys = {
            {"adapterReady",
             [&out](const json& v) -> std::optional<std::string> {
                 if (!v.is_boolean()) return "expected true or false" + Found(v);
                 out.adapterReady = v.get<bool>();
                 return std::nullopt;
             }},
            {"initLatency", seconds(out.initializationLatency)},
            {"banner", format(out.banner)},
            {"mrec", format(out.mrec)},
            {"interstitial", format(out.interstitial)},
            {"rewarded", format(out.rewarded)},
            {"appOpen", format(out.appOpen)},
            {"interstitialCloseDelay", seconds(out.interstitialCloseDelay)},
            {"rewardedRewardDelay", seconds(out.rewardedRewardDelay)},
            {"seed",
             [&out](const json& v) -> std::optional<std::string> {
                 // Accepts a non-negative integer whether it is held as signed or unsigned; -1 and
                 // 1.5 are refused. Values beyond the signed range fit as well, since the seed is
                 // read as 64-bit unsigned.
                 if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
                     return "expected a whole number from 0" + Found(v);
                 out.seed = v.get<std::uint64_t>();
                 return std::nullopt;
             }},
            {"clickUrl",
             [&out](const json& v) -> std::optional<std::string> {
                 if (!v.is_string()) return "expected a text" + Found(v);
                 const auto url = v.get<std::string>();
                 // Checked before it is stored, as this one value is already a complete link.
                 if (auto problem = HttpsLinkProblem(url)) return *problem;
                 out.clickUrl = url;
                 return std::nullopt;
             }},
        };
    for (const auto& [key, item] : value.items()) {
        const auto reader = Named(keys, key);
        if (reader == keys.end()) {
            WarnUnknownKey("settings: in 'localAds': ", key, keys);
            continue;
        }
        if (auto problem = reader->second(item)) return "'" + key + "': " + *problem;
    }
    return std::nullopt;
}

// In the order of ads::AdPosition and of BuildPlatform.
constexpr std::array<std::string_view, 7> kAnchors = {
    "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
constexpr std::array<std::string_view, 3> kPlatforms = {"android", "ios", "editor"};
// In the order of consent::DebugGeography.
constexpr std::array<std::string_view, 3> kGeographies = {"disabled", "eea", "notEea"};

// Every key of the file, with the reader of its value.
const std::vector<std::pair<std::string_view, Reader>>& Readers() {
    // Built on the first call and then shared. Its readers hold no settings object, so they can
    // serve any number of loads.
    static const std::vector<std::pair<std::string_view, Reader>> readers = {
        {"selectStore",
         [](const json& value, BuildSettings& s) -> std::optional<std::string> {
             const std::string wanted =
                 "expected a whole number from 0 to " + std::to_string(kStoreCount - 1);
             if (!value.is_number_integer()) return wanted + Found(value);
             // Read as long long and range-checked before narrowing, so a huge number can't wrap
             // into a valid index. With 11 accounts, 0 to 10 pass and 11 is refused.
             const auto store = value.get<long long>();
             if (store < 0 || store >= static_cast<long long>(kStoreCount)) {
                 return wanted + ", found " + std::to_string(store);
             }
             s.selectStore = static_cast<int>(store);
             return std::nullopt;
         }},
        {"privacyPolicyLinks", LinkTable(&StoreLinks::privacyPolicyLinks)},
        {"developerPageLinks", LinkTable(&StoreLinks::developerPageLinks)},
        {"storeDetailsPage", LinkText(&StoreLinks::storeDetailsPage)},
        {"packageId", LinkText(&StoreLinks::packageId)},
        {"adAppID", Text(&BuildSettings::adAppID)},
        {"adBannerID", Text(&BuildSettings::adBannerID)},
        {"adRewardedID", Text(&BuildSettings::adRewardedID)},
        {"adAppOpenAdID", Text(&BuildSettings::adAppOpenAdID)},
        {"adInterstitialID1", Text(&BuildSettings::adInterstitialID1)},
        {"adBannerMRECID", Text(&BuildSettings::adBannerMRECID)},
        {"selectAdPosition", OneOf(&BuildSettings::selectAdPosition, kAnchors)},
        {"MRECBannerPosition", OneOf(&BuildSettings::MRECBannerPosition, kAnchors)},
        {"usingBannerAd", Flag(&BuildSettings::usingBannerAd)},
        {"usingMREC", Flag(&BuildSettings::usingMREC)},
        {"isUsingAdaptiveBanner", Flag(&BuildSettings::isUsingAdaptiveBanner)},
        {"IsDebuging", Flag(&BuildSettings::IsDebuging)},
        {"testDeviceHashedId", Text(&BuildSettings::testDeviceHashedId)},
        {"platform", OneOf(&BuildSettings::platform, kPlatforms)},
        {"consentDebugGeography", OneOf(&BuildSettings::consentDebugGeography, kGeographies)},
        {"consentFailUpdate", Flag(&BuildSettings::consentFailUpdate)},
        {"consentFailForm", Flag(&BuildSettings::consentFailForm)},
        {"localAds",
         [](const json& value, BuildSettings& s) { return ReadLocalAds(value, s.localAds); }},
        {"remoteConfigUrl", Text(&BuildSettings::remoteConfigUrl)},
        {"familyMode", Flag(&BuildSettings::familyMode)},
        {"remoteConfigAllowedOrigins",
         [](const json& value, BuildSettings& s) -> std::optional<std::string> {
             const std::string wanted = "expected a list of origins such as \"https://host\"";
             if (!value.is_array()) return wanted + Found(value);
             // Collected aside and moved in only when every item fits. The file's list replaces
             // the default one, so an empty list allows no origins.
             std::vector<std::string> origins;
             for (const json& item : value) {
                 if (!item.is_string()) return wanted + Found(item);
                 const auto origin = item.get<std::string>();
                 if (auto problem = OriginProblem(origin)) return *problem;
                 origins.push_back(origin);
             }
             s.remoteConfigAllowedOrigins = std::move(origins);
             return std::nullopt;
         }},
        {"collectorUrl", Text(&BuildSettings::collectorUrl)},
        {"remoteConfigPollSeconds",
         [](const json& value, BuildSettings& s) -> std::optional<std::string> {
             // The cast to long makes the limit print as 86400, without decimals.
             const std::string wanted =
                 "expected a number of seconds above 0 and up to " +
                 std::to_string(static_cast<long>(kMaxRemoteConfigPollSeconds));
             if (!value.is_number()) return wanted + Found(value);
             const double seconds = value.get<double>();
             // Zero is refused, but fractions such as 0.5 pass.
             if (!(seconds > 0.0 && seconds <= kMaxRemoteConfigPollSeconds)) {
                 return wanted + ", found " + value.dump();
             }
             s.remoteConfigPollSeconds = seconds;
             return std::nullopt;
         }},
        {"dataRetentionDays",
         [](const json& value, BuildSettings& s) -> std::optional<std::string> {
             const std::string wanted = "expected a whole number of days from 1 to " +
                                        std::to_string(kMaxDataRetentionDays);
             if (!value.is_number_integer()) return wanted + Found(value);
             const auto days = value.get<long long>();
             // Both ends count: 1 and 3650 are accepted, 0 and 3651 are not.
             if (days < 1 || days > kMaxDataRetentionDays) {
                 return wanted + ", found " + std::to_string(days);
             }
             s.dataRetentionDays = static_cast<int>(days);
             return std::nullopt;
         }},
    };
    return readers;
}

// Fields not set here keep the initializers of BuildSettings. The details address ends in "id="
// because the package id is appended to it with no separator.
BuildSettings MakeShipped() {
    BuildSettings s;
    for (std::size_t i = 0; i < kStoreCount; ++i) {
        s.links.privacyPolicyLinks[i] =
            "https://pocket-clinic.example/privacy/" + std::to_string(i);
        s.links.developerPageLinks[i] =
            "https://pocket-clinic.example/developer/" + std::to_string(i);
    }
    s.links.storeDetailsPage = "https://pocket-clinic.example/store/details?id=";
    s.links.packageId = "example.pocketclinic";
    s.testDeviceHashedId = "00000000000000000000000000000000";
    s.localAds.clickUrl = "https://pocket-clinic.example/test-ad";
    return s;
}

}  // namespace

// Callers share one constant object that lives until the program ends; whoever needs changes must
// copy it.
const BuildSettings& ShippedBuildSettings() {
    static const BuildSettings shipped = MakeShipped();
    return shipped;
}

// Returns settings only when every check passes; `error` is written only on failure, so it means
// nothing after a success.
std::optional<BuildSettings> LoadBuildSettings(const std::filesystem::path& file,
                                               std::string& error) {
    const std::string where = "settings file '" + file.string() + "': ";
    std::string text;
    if (const engine::Problem problem = engine::ReadCapped(file, kMaxSettingsFileBytes, text)) {
        // The system's refusal reads "cannot be read: ..." already; the reader's own says what
        // the file is.
        error = where + (problem.code() ? "" : "cannot be read: it ") + problem.why();
        return std::nullopt;
    }
    json document;
    if (const engine::Problem problem = engine::ParseJson(text, document)) {
        error = where + problem.why();
        return std::nullopt;
    }
    // A list, a number or null is valid JSON too and gets through the parser, but has no setting
    // keys to read.
    if (!document.is_object()) {
        error = where + "expected a JSON object of settings" + Found(document);
        return std::nullopt;
    }

    const auto& readers = Readers();
    // A copy, so readers can write straight into it and an early return discards whatever they
    // changed.
    BuildSettings settings = ShippedBuildSettings();
    // nlohmann's json keeps object keys sorted, so with several bad values the one reported is the
    // first by key name, not by place in the file.
    for (const auto& [key, value] : document.items()) {
        const auto reader = Named(readers, key);
        if (reader == readers.end()) {
            WarnUnknownKey(where, key, readers);
            continue;
        }
        if (auto problem = reader->second(value, settings)) {
            error = where + "key '" + key + "': " + *problem;
            return std::nullopt;
        }
    }
    // The store page is its address followed by the package id: the two together make the link.
    if (auto problem =
            HttpsLinkProblem(settings.links.storeDetailsPage + settings.links.packageId)) {
        // Names both keys, since the joined link can't tell which is at fault. The check also
        // covers a file that sets just one of them, the other half then being the default.
        error = where + "keys 'storeDetailsPage' and 'packageId': " + *problem;
        return std::nullopt;
    }
    return settings;
}
