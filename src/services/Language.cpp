/*
 * Turns locale tags into one of the codes in kLanguages and sets the engine's words to match. Tags
 * from the environment or the store pass through SupportedLanguage, where an empty result means no
 * match. UseLanguage takes the stored code first, then the caller's list, then English.
 * ChooseLanguage writes the store before calling UseLanguage, which reads the choice back from
 * there.
 */
#include "services/Language.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <cstdlib>
#include <iterator>

#include "platform/engine/Engine.h"
#include "platform/engine/ShippedFiles.h"
#include "platform/store/KeyValueStore.h"

namespace services {

std::string SupportedLanguage(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de_DE"; "pt-BR" reads as "pt_BR".
    std::string tag(locale.substr(0, locale.find_first_of(".@")));
    for (char& c : tag)
        if (c == '-') c = '_';
    if (tag == "C" || tag == "POSIX") return "en";
    const std::string lang = tag.substr(0, tag.find('_'));
    // A tag longer than its language part has a separator, so the rest after it is the region:
    // "pt_BR" gives "pt" and "BR", plain "pt" an empty region.
    std::string region = tag.size() > lang.size() ? tag.substr(lang.size() + 1) : std::string{};
    std::string lower;
    for (char c : lang) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Portuguese is written for Brazil, Chinese in its simplified characters: other regions and
    // the traditional script are not offered instead.
    if (lower == "pt") return region.empty() || region == "BR" ? "pt_BR" : "";
    if (lower == "zh")
        return region.empty() || region == "CN" || region == "SG" || region == "Hans" ? "zh_CN"
                                                                                      : "";
    // The region no longer counts here, so "de_AT" gives "de". The table's "pt_BR" and "zh_CN"
    // can't match a bare language part, hence their own branches above.
    for (const LanguageChoice& choice : kLanguages)
        if (lower == choice.code) return lower;
    return {};
}

std::vector<std::string> SystemLanguages() {
    std::vector<std::string> out;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // A colon at position 0 marks an empty entry, which is skipped: "de::fr" gives "de"
            // and "fr".
            if (colon != 0) out.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) out.emplace_back(value);
    }
    return out;
}

std::string OwnName(std::string_view code) {
    for (const LanguageChoice& choice : kLanguages)
        if (code == choice.code) return choice.ownName;
    return std::string(code);
}

std::string NextLanguage(std::string_view code) {
    constexpr std::size_t n = std::size(kLanguages);
    // The remainder wraps the end round: with ten rows, "zh_CN" at index 9 gives (9 + 1) % 10 = 0,
    // "en". An unknown code also gets the first row.
    for (std::size_t i = 0; i < n; ++i)
        if (code == kLanguages[i].code) return kLanguages[(i + 1) % n].code;
    return kLanguages[0].code;
}

std::string ChooseLanguage(engine::Engine& engine, const std::string& code) {
    if (auto* store = engine.services().Get<store::KeyValueStore>()) {
        store->SetString(kLanguageKey, code);
        store->Save();
    }
    spdlog::info("language: the player chose '{}'", code);
    return UseLanguage(engine, {});
}

std::string UseLanguage(engine::Engine& engine, const std::vector<std::string>& preferred) {
    std::string chosen;
    if (auto* store = engine.services().Get<store::KeyValueStore>();
        store && store->HasKey(kLanguageKey)) {
        const std::string stored = store->GetString(kLanguageKey);
        chosen = SupportedLanguage(stored);
        // Only an exact code counts as a stored choice: "de_DE" would read as "de" but is refused,
        // and the search goes on with `preferred`.
        if (chosen.empty() || chosen != stored) {
            spdlog::warn(
                "language: the stored language '{}' is not one the game speaks; it "
                "follows the system",
                stored);
            chosen.clear();
        }
    }
    // Runs only while nothing is chosen, so a valid stored code skips the list and the first
    // supported entry ends it.
    for (std::size_t i = 0; chosen.empty() && i < preferred.size(); ++i)
        chosen = SupportedLanguage(preferred[i]);
    if (chosen.empty() || chosen == "en") {
        engine.words().UseEnglish();
        return "en";
    }
    const auto file = engine::ShippedFolder() / "locale" / (chosen + ".mo");
    // When the catalogue fails to load, the caller is told "en", not the language asked for.
    return engine.words().Load(chosen, file) ? chosen : "en";
}

}  // namespace services
