#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Sprite.h"

namespace engine {

// A text and its context note, marked for the catalogue where it is written and looked up where
// it is shown.
struct Said {
    constexpr Said(const char* contextNote, const char* englishText)
        : context(contextNote), english(englishText) {}
    const char* context;
    const char* english;
};

// The words a player reads, in the language chosen for the run. English is the source text: in
// English every lookup hands back the text it was given, so an English run shows, traces and logs
// exactly what the code says. Another language's words come from its compiled catalogue (a
// gettext .mo file, made from po/<language>.po at build time): an entry is found by its context
// note and its English text, and a plural entry by its number through the catalogue's own
// plural rule. A text the catalogue lacks stays English.
class Words {
  public:
    // Reads the compiled catalogue at `file` for `language` ("de", "pt_BR"...). A missing or
    // damaged file is logged and leaves the run in English; returns whether it was read.
    bool Load(const std::string& language, const std::filesystem::path& file);
    // The same from the file's bytes (the page hands over what it fetched).
    bool LoadBytes(const std::string& language, std::string_view bytes);
    void UseEnglish();

    const std::string& language() const { return language_; }
    // Arabic is written right to left; the layout mirrors for it.
    bool rightToLeft() const { return rightToLeft_; }

    // The text of `english` in the run's language; `context` is the note that tells translators
    // where it is shown.
    std::string Tr(std::string_view context, std::string_view english) const;
    std::string Tr(const Said& said) const { return Tr(said.context, said.english); }
    // The form of a text for the number `n`: English picks `one` for 1 and `many` otherwise.
    std::string TrPlural(std::string_view context, std::string_view one, std::string_view many,
                         long n) const;
    // A picture's label in the run's language: the sprite itself in English or when its label is
    // not translated, otherwise one copy per sprite and language, kept while the language stays.
    SpriteRef Picture(const SpriteRef& sprite);
    // Picture labels carry no context of their own: one note for them all sits in the catalogue.
    static constexpr const char* kPictureContext = "";

    // Whether the catalogue translates `english` under `context` (a translation may be the same
    // word: "Parents" in French).
    bool Has(std::string_view context, std::string_view english) const;
    // Every text of the catalogue as the player would read it, for checks of fonts and fits.
    std::vector<std::string> AllTexts() const;

    // The number of the plural form for `n` under a gettext plural expression ("n != 1", "n==0 ?
    // 0 : n==1 ? 1 : ..."); -1 when the expression cannot be read.
    static int PluralIndex(std::string_view expression, long n);

  private:
    std::string language_ = "en";
    bool rightToLeft_ = false;
    std::unordered_map<std::string, std::vector<std::string>> entries_;  // "ctx\4id" -> forms
    std::string pluralRule_ = "n != 1";
    int plurals_ = 2;
    std::map<const Sprite*, SpriteRef> pictures_;
};

// `text` with each "{name}" replaced by its value: the catalogue's texts name what goes in, so a
// translation can put it where its sentence needs it.
std::string Fill(std::string text,
                 std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace engine
