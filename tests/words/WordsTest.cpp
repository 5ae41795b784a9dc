// The game's words in every language it speaks: the catalogues as built, read by the engine, the
// language a run takes from the store and the system, every character drawn by its language's
// font, and a whole round played in Arabic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "frontend/FontLibrary.h"
#include "frontend/Frontend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ShippedFiles.h"
#include "platform/engine/Text.h"
#include "platform/engine/Words.h"
#include "services/Language.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using engine::Words;

fs::path Catalogue(const std::string& language) {
    return engine::ShippedFolder() / "locale" / (language + ".mo");
}
std::vector<std::string> Languages() {
    std::vector<std::string> out;
    for (const services::LanguageChoice& choice : services::kLanguages)
        if (std::string(choice.code) != "en") out.push_back(choice.code);
    return out;
}
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The template's entries (context and English text) and the names between braces each uses.
struct Entry {
    std::string context, english, plural;
};
std::vector<Entry> TemplateEntries() {
    const char* source = std::getenv("PC_SOURCE_DIR");
    std::ifstream in(fs::path(source ? source : ".") / "po" / "pocket-clinic.pot");
    std::vector<Entry> out;
    Entry e;
    std::string line;
    const auto quoted = [](const std::string& l) {
        std::string s = l.substr(l.find('"') + 1);
        s.pop_back();
        return std::regex_replace(s, std::regex(R"(\\\")"), "\"");
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgctxt ", 0) == 0) e.context = quoted(line);
        if (line.rfind("msgid_plural ", 0) == 0) e.plural = quoted(line);
        if (line.rfind("msgid ", 0) == 0) e.english = quoted(line);
        if (line.empty() && !e.english.empty()) out.push_back(std::exchange(e, {}));
    }
    if (!e.english.empty()) out.push_back(e);
    return out;
}
std::set<std::string> Names(const std::string& text) {
    std::set<std::string> names;
    static const std::regex name(R"(\{[a-z]+\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
         it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

// --- The catalogues ----------------------------------------------------------------------------

// Every language's catalogue holds every text of the template, translated, with the same names
// between braces (a lost "{number}" would show a child a sentence without its patient).
TEST(Catalogues, EveryLanguageTranslatesEveryTextKeepingWhatIsFilledIn) {
    const std::vector<Entry> entries = TemplateEntries();
    ASSERT_GT(entries.size(), 60u);
    for (const std::string& language : Languages()) {
        SCOPED_TRACE(language);
        Words words;
        ASSERT_TRUE(words.Load(language, Catalogue(language)));
        EXPECT_EQ(words.language(), language);
        EXPECT_EQ(words.rightToLeft(), language == "ar");
        for (const Entry& e : entries) {
            std::vector<std::string> shown;
            if (e.plural.empty()) {
                shown.push_back(words.Tr(e.context, e.english));
            } else {
                for (long n : {0L, 1L, 2L, 5L, 11L, 100L})
                    shown.push_back(words.TrPlural(e.context, e.english, e.plural, n));
            }
            EXPECT_TRUE(words.Has(e.context, e.english)) << "not translated: " << e.english;
            for (const std::string& s : shown) {
                EXPECT_EQ(Names(s), Names(e.english)) << e.english << " -> " << s;
            }
        }
    }
}

// A plural takes the form the language's own rule gives the number.
TEST(Catalogues, PluralRulesPickTheLanguagesForm) {
    struct Case {
        const char* rule;
        long n;
        int form;
    };
    const Case cases[] = {
        {"(n != 1)", 1, 0},
        {"(n != 1)", 0, 1},
        {"(n > 1)", 0, 0},  // French: "0 octet"
        {"(n > 1)", 2, 1},
        {"0", 7, 0},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 0, 0},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 2, 2},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 103, 3},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 11, 4},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 100, 5},
        {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", 22,
         1},
        {"n <= 1 ? 0 : !(n % 2)", 4, 1},
        {"n % 0", 4, -1},  // a broken rule is refused, not divided by zero
        {"n ==", 1, -1},
        {"n != 1 junk", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words::PluralIndex(c.rule, c.n), c.form) << c.rule << " for " << c.n;

    Words arabic;
    ASSERT_TRUE(arabic.Load("ar", Catalogue("ar")));
    const auto bytes = [&](long n) {
        return arabic.TrPlural("parent's corner: the size of what is kept, {n} is a number",
                               "{n} byte", "{n} bytes", n);
    };
    EXPECT_EQ(bytes(3), "{n} بايتات");
    EXPECT_EQ(bytes(11), "{n} بايتًا");
}

// A catalogue that is missing or damaged leaves the run in English, with a line saying why, and
// never reads past the file's end.
TEST(Catalogues, AMissingOrDamagedCatalogueLeavesTheGameInEnglish) {
    const std::string good = Bytes(Catalogue("de"));
    ASSERT_GT(good.size(), 100u);
    std::string wrongMagic = good, tablesPast = good, textPast = good, badRule;
    wrongMagic[0] = 'x';
    tablesPast[12] = '\xff', tablesPast[13] = '\xff', tablesPast[14] = '\x7f';
    // The first original's offset points far past the end.
    const std::uint32_t originals =
        static_cast<unsigned char>(good[12]) | static_cast<unsigned char>(good[13]) << 8;
    textPast[originals + 4] = '\xff', textPast[originals + 5] = '\xff';
    textPast[originals + 6] = '\xff';
    const std::string cases[] = {"",         "short",  wrongMagic,
                                 tablesPast, textPast, good.substr(0, good.size() / 2)};
    for (const std::string& bytes : cases) {
        Words words;
        ASSERT_TRUE(words.LoadBytes("de", good));
        EXPECT_FALSE(words.LoadBytes("de", bytes));
        EXPECT_EQ(words.language(), "en");
        EXPECT_EQ(words.Tr("rating dialog: its question", "Do you like the game?"),
                  "Do you like the game?");
    }
    Words words;
    EXPECT_FALSE(words.Load("de", "/nonexistent/de.mo"));
    EXPECT_EQ(words.language(), "en");
}

// --- The run's language --------------------------------------------------------------------------

TEST(Language, ALocaleNameStandsForTheLanguageTheGameSpeaks) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"de", "de"},    {"fr_CA", "fr"},         {"pt_BR.UTF-8", "pt_BR"},
        {"pt-BR", "pt_BR"},    {"pt", "pt_BR"}, {"pt_PT", ""},           {"zh_CN.UTF-8", "zh_CN"},
        {"zh-Hans", "zh_CN"},  {"zh_TW", ""},   {"ar_EG.UTF-8@x", "ar"}, {"hi_IN", "hi"},
        {"tr_TR", "tr"},       {"C", "en"},     {"POSIX", "en"},         {"en_GB", "en"},
        {"nl_NL", ""},         {"", ""},        {"../../etc", ""},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(services::SupportedLanguage(locale), language) << locale;
}

// The stored choice comes first, then the system's first language the game speaks; a stored value
// the game does not speak is passed over. Every text of a scene is in that language.
TEST(Language, TheStoredChoiceThenTheSystemsLanguagesChooseTheWords) {
    struct Case {
        const char* stored;  // nullptr: none
        std::vector<std::string> system;
        const char* chosen;
    };
    const Case cases[] = {
        {nullptr, {"nl_NL.UTF-8", "es_ES.UTF-8"}, "es"},
        {nullptr, {}, "en"},
        {"ar", {"de_DE"}, "ar"},
        {"klingon", {"fr_FR"}, "fr"},
        {"../de", {}, "en"},
    };
    for (const Case& c : cases) {
        testing_support::World world;
        if (c.stored) world.store().SetString(services::kLanguageKey, c.stored);
        EXPECT_EQ(services::UseLanguage(world.engine(), c.system), c.chosen);
        EXPECT_EQ(world.engine().words().language(), c.chosen);
    }
    testing_support::World world;
    world.store().SetString(services::kLanguageKey, "zh_CN");
    services::UseLanguage(world.engine(), {});
    world.LoadScene("4-CharacterSelection");
    world.RunFor(1.0);
    const engine::Node* title = world.engine().FindPath("canvas/title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text(), "选择你的病人");
}

// The settings panel's language button shows the language's own name; a tap chooses the next one
// and keeps it in the store, the next screen is in its words, and a restart keeps it.
TEST(Language, TheSettingsPanelsButtonChoosesTheLanguageByItsOwnName) {
    testing_support::World world;
    world.LoadScene("4-CharacterSelection");
    world.RunFor(1.0);
    const auto title = [&] {
        return world.Get("canvas/title").GetComponent<engine::Text>()->text();
    };
    const auto button = [&]() -> engine::Node& {
        return world.Get("canvas/soundButton/languageButton");
    };
    EXPECT_EQ(title(), "Choose your patient");
    EXPECT_EQ(button().GetComponent<engine::Text>()->text(), "English");
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.5);
    world.Tap(button());
    world.RunFor(0.5);
    EXPECT_EQ(world.store().GetString(services::kLanguageKey), "es");
    EXPECT_EQ(world.engine().words().language(), "es");
    EXPECT_EQ(button().GetComponent<engine::Text>()->text(), "Español");
    world.LoadScene("4-CharacterSelection");
    world.RunFor(1.0);
    EXPECT_EQ(title(), "Elige a tu paciente");

    world.ReopenStore();
    world.engine().words().UseEnglish();
    EXPECT_EQ(services::UseLanguage(world.engine(), {"de_DE.UTF-8"}), "es");
}

// After a language is chosen on the menu, the menu works as before: the back key asks about
// quitting, and yes quits.
TEST(Language, AfterALanguageIsChosenTheMenuStillQuits) {
    testing_support::World world;
    world.LoadScene("2-MainMenu");
    world.RunFor(3.0);
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.5);
    world.Tap(world.Get("canvas/soundButton/languageButton"));
    world.RunFor(1.0);
    ASSERT_EQ(world.engine().words().language(), "es");
    world.engine().input().QueueBackKey();
    world.RunFor(1.0);
    world.Tap(world.Get("canvas/quit/container/yesButton"));
    world.RunFor(2.0);
    EXPECT_TRUE(world.engine().application().quitRequested());
}

// --- Fonts ---------------------------------------------------------------------------------------

std::vector<std::uint32_t> CodePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Every character of every text of a catalogue, and printable ASCII (numbers and the texts made
// at run time), has a glyph in the font the front end draws that language with.
TEST(Fonts, EveryCharacterOfEveryCatalogueIsInItsLanguagesFont) {
    for (const std::string& language : Languages()) {
        SCOPED_TRACE(language);
        frontend::FontLibrary fonts(frontend::FindFont(language));
        ASSERT_TRUE(fonts.available()) << frontend::FindFont(language);
        Words words;
        ASSERT_TRUE(words.Load(language, Catalogue(language)));
        std::set<std::uint32_t> missing;
        std::vector<std::string> texts = words.AllTexts();
        texts.push_back(services::OwnName(language));  // the language button's
        for (const std::string& text : texts)
            for (std::uint32_t cp : CodePoints(text))
                if (cp >= 0x20 && cp != 0x200C && cp != 0x200D && !fonts.HasGlyph(cp))
                    missing.insert(cp);
        for (std::uint32_t cp = 0x20; cp < 0x7F; ++cp)
            if (!fonts.HasGlyph(cp)) missing.insert(cp);
        for (std::uint32_t cp : missing) ADD_FAILURE() << "no glyph for U+" << std::hex << cp;
    }
}

// In a right-to-left line, a number or a Latin word keeps its own order.
TEST(Fonts, NumbersAndLatinWordsInRightToLeftTextKeepTheirOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"الموسيقى 75٪", "الموسيقى 57٪"},
        {"فصيلة دم المريض A، وفي", "فصيلة دم المريض A، وفي"},
        {"المريض 12!", "المريض 21!"},
        {"تم الحفظ: /tmp/a.json", "تم الحفظ: /nosj.a/pmt"},  // the first slash is the line's
        {"حجم (5 bytes) هنا", "حجم (setyb 5) هنا"},
        {"1.5 KB", "BK 5.1"},
        {"", ""},
    };
    for (const auto& [text, prepared] : cases)
        EXPECT_EQ(frontend::FontLibrary::LeftToRightRunsReversed(text), prepared) << text;
}

// --- Right to left -------------------------------------------------------------------------------

// Every node's place and size in a scene, by path.
std::map<std::string, std::pair<engine::Vec2, engine::Vec2>> Places(testing_support::World& world) {
    std::map<std::string, std::pair<engine::Vec2, engine::Vec2>> out;
    std::function<void(const engine::Node&)> walk = [&](const engine::Node& node) {
        out[node.Path()] = {node.position().xy(), node.size()};
        for (const auto& child : node.children()) walk(*child);
    };
    walk(world.engine().sceneRoot());
    return out;
}
testing_support::World& Speaking(testing_support::World& world, const char* language) {
    world.store().SetString(services::kLanguageKey, language);
    services::UseLanguage(world.engine(), {});
    return world;
}

// For a right-to-left reader the carousel's arrows trade places and its next patient comes in
// from the left, and the detail's NEXT stands at the left; the treatment's stages stand where
// they stand in English, every node of them.
TEST(RightToLeft, TheCarouselAndNextMirrorWhileTheTreatmentStays) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool rtl = std::string(language) == "ar";
        testing_support::World world;
        Speaking(world, language).LoadScene("4-CharacterSelection");
        world.RunFor(1.0);
        const engine::Node& next = world.Get("canvas/NextButton");
        const engine::Node& previous = world.Get("canvas/PreviousButton");
        EXPECT_EQ(next.position().x < previous.position().x, rtl);
        const engine::Node& coming = world.Get("canvas/characters[1]");
        world.Tap(next);
        world.RunFor(0.1);
        EXPECT_TRUE(coming.activeInHierarchy());
        EXPECT_EQ(coming.position().x < 960, rtl) << "the next card comes from the other side";

        world.LoadScene("5-PatientDetail");
        world.RunFor(1.0);
        EXPECT_EQ(world.Get("canvas/nextButton").position().x < 960, rtl);
    }
    std::map<std::string, std::pair<engine::Vec2, engine::Vec2>> places[2];
    for (int i = 0; i < 2; ++i) {
        testing_support::World world;
        Speaking(world, i ? "ar" : "en").LoadScene("6-MainGame");
        world.RunFor(0.5);
        places[i] = Places(world);
    }
    EXPECT_GT(places[0].size(), 200u);
    EXPECT_EQ(places[0], places[1]);
}

// --- A round in Arabic ---------------------------------------------------------------------------

// The autoplay plays a whole round headless with the desktop set to Arabic, through the checks the
// autoplay makes of every screen, and the patient's card and the pop-ups speak Arabic.
TEST(ArabicRound, TheAutoplayPlaysAWholeRoundInArabic) {
    testing_support::TempDir work;
    const fs::path trace = work.path() / "trace.jsonl";
    ASSERT_EQ(setenv("LANGUAGE", "ar", 1), 0);
    const cli_test::Outcome outcome =
        cli_test::Run({"--headless", "--autoplay", "--rounds", "1", "--patient", "1", "--data-dir",
                       (work.path() / "data").string(), "--trace", trace.string()},
                      work.path());
    unsetenv("LANGUAGE");
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("autoplay: played 1 treatment"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("words: the game speaks 'ar'"), std::string::npos) << outcome.err;
    std::istringstream lines(cli_test::ReadFile(trace));
    std::set<std::string> shown;
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("ev", "") == "text") shown.insert(j.value("text", ""));
    }
    // The complaint, and the pop-ups of the stethoscope, the medicine and the injection.
    for (const char* words :
         {"المريضة لا تشعر بخير. افحصها وأعطها الدواء.", "المريض عنده ضغط دم مرتفع وحرارة عالية.",
          "المريضة ليست بخير. أعطها الحقنة.", "المريض بصحة جيدة الآن!"})
        EXPECT_EQ(shown.count(words), 1u) << words;
}

}  // namespace
