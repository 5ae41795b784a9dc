/*
 * Translates the game's English texts through a compiled gettext catalogue. Loading parses the
 * whole file into local tables and takes them over only when everything in it could be read; any
 * failure goes back to English, which is simply an empty table. Lookups join context and English
 * text into one key and fall back to the English they were given. Plural texts evaluate the
 * catalogue's own rule for each number to choose a form, and sprites with a translated label are
 * copied once and remembered until the language changes.
 */
#include "platform/engine/Words.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/engine/FileRead.h"

namespace engine {

namespace {

// Must build the same bytes as the originals in the catalogue, where gettext puts the context and
// the byte 4 before the text. Without a context the key is the bare English text.
std::string Key(std::string_view context, std::string_view english) {
    std::string key;
    key.reserve(context.size() + english.size() + 1);
    key.append(context);
    if (!context.empty()) key.push_back('\x04');
    key.append(english);
    return key;
}

// A gettext plural expression, read by recursive descent: the C operators a catalogue's
// Plural-Forms line may use, over the one variable n.
class PluralExpression {
  public:
    PluralExpression(std::string_view text, long n) : text_(text), n_(n) {}
    // The expression must use up the whole text: "n != 1 x" has a value for its first part but
    // gives none here.
    std::optional<long> Value() {
        std::optional<long> v = Ternary();
        Space();
        if (!v || at_ != text_.size()) return std::nullopt;
        return v;
    }

  private:
    void Space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Moves on only when the token matches, so callers can try one token after another. Spaces are
    // skipped even when it fails, which does no harm to the next try.
    bool Take(std::string_view token) {
        Space();
        if (text_.substr(at_, token.size()) != token) return false;
        // "<" must not take the first half of "<=", nor "=" of "==".
        if (token.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
            std::strchr("<>!=", token[0]))
            return false;
        if (token == "|" || token == "&") return false;
        at_ += token.size();
        return true;
    }
    // Both branches are evaluated, since reading them is what moves the position along; a failure
    // in the branch not chosen therefore fails the whole expression. The recursion on the right
    // lets "a ? 0 : b ? 1 : 2" group as in C.
    std::optional<long> Ternary() {
        std::optional<long> c = Or();
        if (!c || !Take("?")) return c;
        std::optional<long> a = Ternary();
        if (!a || !Take(":")) return std::nullopt;
        std::optional<long> b = Ternary();
        if (!b) return std::nullopt;
        return *c ? a : b;
    }
    std::optional<long> Or() {
        std::optional<long> a = And();
        while (a && Take("||")) {
            // The right side is read even when the left already decides the result, because the
            // position must move past it.
            std::optional<long> b = And();
            if (!b) return std::nullopt;
            a = (*a || *b) ? 1 : 0;
        }
        return a;
    }
    std::optional<long> And() {
        std::optional<long> a = Equality();
        while (a && Take("&&")) {
            std::optional<long> b = Equality();
            if (!b) return std::nullopt;
            a = (*a && *b) ? 1 : 0;
        }
        return a;
    }
    std::optional<long> Equality() {
        std::optional<long> a = Relation();
        while (a) {
            // "!=" is tried only if "==" did not match; otherwise one pass could consume two
            // operators.
            const bool eq = Take("=="), ne = !eq && Take("!=");
            if (!eq && !ne) break;
            std::optional<long> b = Relation();
            if (!b) return std::nullopt;
            // One comparison serves both operators: for "n != 1" with n = 3, the sides differ and
            // eq is false, so the two agree and the result is 1.
            a = ((*a == *b) == eq) ? 1 : 0;
        }
        return a;
    }
    std::optional<long> Relation() {
        std::optional<long> a = Sum();
        while (a) {
            // The chain stops at the first token that matches, so exactly one operator is consumed
            // in each pass.
            int op = Take("<=") ? 1 : Take(">=") ? 2 : Take("<") ? 3 : Take(">") ? 4 : 0;
            if (!op) break;
            std::optional<long> b = Sum();
            if (!b) return std::nullopt;
            const bool r = op == 1 ? *a <= *b : op == 2 ? *a >= *b : op == 3 ? *a < *b : *a > *b;
            a = r ? 1 : 0;
        }
        return a;
    }
    std::optional<long> Sum() {
        std::optional<long> a = Product();
        while (a) {
            const bool plus = Take("+"), minus = !plus && Take("-");
            if (!plus && !minus) break;
            std::optional<long> b = Product();
            if (!b) return std::nullopt;
            // Working in a loop groups from the left as C does: 10 - 3 - 2 is 7 - 2, so 5.
            a = plus ? *a + *b : *a - *b;
        }
        return a;
    }
    std::optional<long> Product() {
        std::optional<long> a = Unary();
        while (a) {
            const char op = Take("*") ? '*' : Take("/") ? '/' : Take("%") ? '%' : 0;
            if (!op) break;
            std::optional<long> b = Unary();
            // A zero divisor makes the expression unreadable rather than stopping the process, so
            // a rule may work for some n and give none for others.
            if (!b || (op != '*' && *b == 0)) return std::nullopt;
            a = op == '*' ? *a * *b : op == '/' ? *a / *b : *a % *b;
        }
        return a;
    }
    std::optional<long> Unary() {
        if (Take("!")) {
            std::optional<long> a = Unary();
            return a ? std::optional<long>(*a ? 0 : 1) : std::nullopt;
        }
        if (Take("(")) {
            std::optional<long> a = Ternary();
            if (!a || !Take(")")) return std::nullopt;
            return a;
        }
        Space();
        if (at_ < text_.size() && text_[at_] == 'n') {
            ++at_;
            return n_;
        }
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            long v = 0;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
                // Tested before each further digit: the largest value let through, 100000000,
                // grows to at most 1000000009, which fits even a 32-bit long.
                if (v > 100000000) return std::nullopt;
                v = v * 10 + (text_[at_++] - '0');
            }
            return v;
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    long n_;
};

// Copies the bytes because a table may start at an unaligned offset. The caller must have made
// sure that four bytes lie at `at`; nothing is checked here.
std::uint32_t Word32(std::string_view bytes, std::size_t at, bool swap) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    if (swap) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    return v;
}

// The value of `field` in a catalogue's header ("Plural-Forms: ..."), or empty.
std::string HeaderField(std::string_view header, std::string_view field) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(at, end - at);
        // The name must start the line and be followed directly by ':'. The value keeps the space
        // after the colon.
        if (line.substr(0, field.size()) == field && line.size() > field.size() &&
            line[field.size()] == ':')
            return std::string(line.substr(field.size() + 1));
        at = end + 1;
    }
    return {};
}

}  // namespace

// Gives -1 when the rule cannot be evaluated for this n. The index is not held to the number of
// forms, so a caller must check it before using it.
int Words::PluralIndex(std::string_view expression, long n) {
    std::optional<long> v = PluralExpression(expression, n).Value();
    return v ? static_cast<int>(*v) : -1;
}

bool Words::Load(const std::string& language, const std::filesystem::path& file) {
    // A catalogue is a few kilobytes; one far larger is not ours.
    constexpr std::size_t kMaxCatalogueBytes = 4 * 1024 * 1024;
    std::string bytes;
    if (const Problem problem = ReadCapped(file, kMaxCatalogueBytes, bytes)) {
        spdlog::warn("words: no catalogue for '{}': '{}' {}; the game speaks English", language,
                     file.string(), problem.why());
        // A failed load does not keep the language that was in use before; it ends in English.
        UseEnglish();
        return false;
    }
    return LoadBytes(language, bytes);
}

bool Words::LoadBytes(const std::string& language, std::string_view bytes) {
    const auto refuse = [&](const char* why) {
        spdlog::warn("words: the catalogue for '{}' is damaged ({}); the game speaks English",
                     language, why);
        UseEnglish();
        return false;
    };
    // The fixed header of a compiled catalogue is seven 32-bit words, which makes every header
    // read below stay inside the bytes.
    if (bytes.size() < 28) return refuse("too short");
    const std::uint32_t magic = Word32(bytes, 0, false);
    if (magic != 0x950412deu && magic != 0xde120495u) return refuse("not a compiled catalogue");
    // The magic number read with its bytes reversed means the file was written in the other byte
    // order, so each later word must be swapped.
    const bool swap = magic == 0xde120495u;
    const std::uint32_t count = Word32(bytes, 8, swap);
    const std::uint32_t originals = Word32(bytes, 12, swap);
    const std::uint32_t translations = Word32(bytes, 16, swap);
    // Each text needs 8 bytes in both tables, hence the 16. Checking the count first keeps 8 *
    // count within half the size, so the subtractions cannot wrap: 1600 bytes allow 100 texts,
    // whose tables may start no later than byte 800.
    if (count > bytes.size() / 16 || originals > bytes.size() - 8ull * count ||
        translations > bytes.size() - 8ull * count)
        return refuse("its tables reach past its end");
    const auto piece = [&](std::uint32_t table, std::uint32_t i, std::string_view& out) -> bool {
        const std::uint32_t length = Word32(bytes, table + 8ull * i, swap);
        const std::uint32_t offset = Word32(bytes, table + 8ull * i + 4, swap);
        // Compares the length with what is left after the offset instead of adding the two, since
        // a 32-bit sum could wrap and pass.
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        out = bytes.substr(offset, length);
        return true;
    };
    std::unordered_map<std::string, std::vector<std::string>> entries;
    // The rule and count of English and many other languages, used when the catalogue has no
    // usable Plural-Forms line.
    std::string rule = "n != 1";
    int plurals = 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original, translated;
        if (!piece(originals, i, original) || !piece(translations, i, translated))
            return refuse("a text reaches past its end");
        if (original.empty()) {
            // The header: how many plural forms the language has and which one a number takes.
            const std::string forms = HeaderField(translated, "Plural-Forms");
            const std::size_t n = forms.find("nplurals="), p = forms.find("plural=", n + 1);
            if (n != std::string::npos && p != std::string::npos) {
                // The 9 and the 7 below are the lengths of "nplurals=" and "plural=". Text that is
                // no number gives 0, which is refused after the loop.
                plurals = std::atoi(forms.c_str() + n + 9);
                std::string expr = forms.substr(p + 7);
                // The closing semicolon has to go, as the expression reader refuses anything left
                // over.
                if (const std::size_t semi = expr.find(';'); semi != std::string::npos)
                    expr.resize(semi);
                rule = expr;
            }
            continue;
        }
        // A plural entry's original is "one\0many"; it is found by its first form.
        const std::string_view key = original.substr(0, original.find('\0'));
        std::vector<std::string> forms;
        std::size_t at = 0;
        // The "<=" lets an empty translation yield one empty form, which lookups treat as not
        // translated. "a\0b" yields "a" and "b".
        while (at <= translated.size()) {
            std::size_t end = translated.find('\0', at);
            if (end == std::string_view::npos) end = translated.size();
            forms.emplace_back(translated.substr(at, end - at));
            at = end + 1;
        }
        entries[std::string(key)] = std::move(forms);
    }
    // A trial run with n = 1 finds a rule with bad syntax now, before any lookup depends on it.
    if (plurals < 1 || plurals > 6 || PluralIndex(rule, 1) < 0)
        return refuse("its plural rule cannot be read");
    // Nothing can be refused from here on, so the members change together and never mix two
    // catalogues.
    language_ = language;
    // Compares only the start, so a code with a region such as "ar_EG" counts too.
    rightToLeft_ = language.rfind("ar", 0) == 0 || language.rfind("he", 0) == 0 ||
                   language.rfind("fa", 0) == 0 || language.rfind("ur", 0) == 0;
    entries_ = std::move(entries);
    pluralRule_ = rule;
    plurals_ = plurals;
    // The remembered sprites carry labels in the previous language.
    pictures_.clear();
    spdlog::info("words: the game speaks '{}' ({} texts)", language_, entries_.size());
    return true;
}

// With no entries, lookups return the English they are given, so English needs no catalogue.
void Words::UseEnglish() {
    language_ = "en";
    rightToLeft_ = false;
    entries_.clear();
    pluralRule_ = "n != 1";
    plurals_ = 2;
    pictures_.clear();
}

// An empty translation counts as missing, so an unfinished catalogue shows English rather than a
// blank.
std::string Words::Tr(std::string_view context, std::string_view english) const {
    if (!entries_.empty()) {
        auto it = entries_.find(Key(context, english));
        if (it != entries_.end() && !it->second.empty() && !it->second.front().empty())
            return it->second.front();
    }
    return std::string(english);
}

// The entry is found by `one` alone, and the catalogue's rule picks the form. If the entry, the
// index or the form's text is missing, English applies its own rule: `one` for exactly 1, `many`
// for everything else, 0 included.
std::string Words::TrPlural(std::string_view context, std::string_view one, std::string_view many,
                            long n) const {
    if (!entries_.empty()) {
        auto it = entries_.find(Key(context, one));
        const int form = PluralIndex(pluralRule_, n);
        if (it != entries_.end() && form >= 0 && form < static_cast<int>(it->second.size()) &&
            !it->second[static_cast<std::size_t>(form)].empty())
            return it->second[static_cast<std::size_t>(form)];
    }
    return std::string(n == 1 ? one : many);
}

// Returns the same sprite when there is nothing to translate. Otherwise the label is changed on a
// copy, so the original keeps its English label, which is the key for the next language.
SpriteRef Words::Picture(const SpriteRef& sprite) {
    if (!sprite || sprite->label.empty() || entries_.empty()) return sprite;
    if (auto it = pictures_.find(sprite.get()); it != pictures_.end()) return it->second;
    std::string label = Tr(kPictureContext, sprite->label);
    SpriteRef shown = sprite;
    if (label != sprite->label) {
        auto copy = std::make_shared<Sprite>(*sprite);
        copy->label = std::move(label);
        shown = std::move(copy);
    }
    // An unchanged sprite is remembered too, which saves looking up its label on each call.
    pictures_.emplace(sprite.get(), shown);
    return shown;
}

// Applies the same test as Tr, so it tells a real translation from a fallback to English, even
// where both read alike.
bool Words::Has(std::string_view context, std::string_view english) const {
    auto it = entries_.find(Key(context, english));
    return it != entries_.end() && !it->second.empty() && !it->second.front().empty();
}

// Includes every plural form and also empty ones, in no particular order.
std::vector<std::string> Words::AllTexts() const {
    std::vector<std::string> out;
    for (const auto& [key, forms] : entries_)
        for (const std::string& form : forms) out.push_back(form);
    return out;
}

std::string Fill(std::string text,
                 std::initializer_list<std::pair<std::string_view, std::string>> values) {
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + std::string(name) + "}";
        // The search goes on after the inserted value, so a value that contains its own mark
        // cannot loop for ever. Values are filled in list order, though, and a later name is also
        // replaced inside a value inserted earlier.
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

}  // namespace engine
