#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace services {

// The languages the game speaks, each by its catalogue's name and its own name for itself (the
// picker shows no flags: a language is not a country).
struct LanguageChoice {
    const char* code;
    const char* ownName;
};
inline constexpr LanguageChoice kLanguages[] = {
    {"en", "English"},
    {"es", "Español"},
    {"fr", "Français"},
    {"de", "Deutsch"},
    {"pt_BR", "Português (Brasil)"},
    {"it", "Italiano"},
    {"tr", "Türkçe"},
    {"ar", "العربية"},
    {"hi", "हिन्दी"},
    {"zh_CN", "简体中文"},
};
// The store's key of the language a player chose; absent, the game follows the system.
inline constexpr const char* kLanguageKey = "Language";

// The language of the game a locale or language tag stands for ("de_DE.UTF-8", "pt-BR", "zh-Hans",
// "ar"), or empty when the game does not speak it. "C" and "POSIX" stand for English.
std::string SupportedLanguage(std::string_view locale);
// The system's preferred languages, most wanted first, as the desktop says them: the LANGUAGE
// list, then LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> SystemLanguages();
// A language's own name ("Deutsch", "العربية"), or the code itself for one the game lacks.
std::string OwnName(std::string_view code);
// The language after `code` in the picker's order, English after the last.
std::string NextLanguage(std::string_view code);
// The player's choice of language: kept in the store and used from now on (a screen built after
// it shows its words). Returns the language the run now speaks.
std::string ChooseLanguage(engine::Engine& engine, const std::string& code);
// The run's language: the stored choice if the game speaks it, else the first of `preferred` it
// speaks, else English; its catalogue is loaded from the shipped files. Returns the language.
std::string UseLanguage(engine::Engine& engine, const std::vector<std::string>& preferred);

}  // namespace services
