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
// The run's language: the stored choice if the game speaks it, else the first of `preferred` it
// speaks, else English; its catalogue is loaded from the shipped files. Returns the language.
std::string UseLanguage(engine::Engine& engine, const std::vector<std::string>& preferred);

}  // namespace services
