// The values the desktop's command line and the page's address both take have one set of limits:
// at each end of every shared option's range the desktop and the page accept and refuse alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/PageOptions.h"
#include "cli/Program.h"
#include "support/World.h"
#include "wiring/OptionLimits.h"

namespace {

// The options both take with a whole number; the page's autoplay choices need its autoplay.
const std::vector<std::string> kShared = {"rounds", "patient", "gate-seed", "calendar", "at"};

bool PageTakes(const std::string& name, long long value) {
    std::string problem;
    std::vector<std::string> ignored;
    const std::optional<browser::PageOptions> o = browser::ParsePageOptions(
        {"autoplay", name + "=" + std::to_string(value)}, problem, ignored);
    EXPECT_TRUE(ignored.empty()) << name;
    return o.has_value();
}

TEST(OptionLimits, TheDesktopAndThePageTakeTheSameValues) {
    const testing_support::TempDir work;
    for (const std::string& name : kShared) {
        SCOPED_TRACE(name);
        const wiring::OptionLimit* limit = nullptr;
        for (const auto& row : wiring::kOptionLimits) {
            if (row.name == name) limit = &row;
        }
        ASSERT_NE(limit, nullptr);
        EXPECT_TRUE(PageTakes(name, limit->low));
        EXPECT_TRUE(PageTakes(name, limit->high));
        for (const long long outside : {limit->low - 1, limit->high + 1}) {
            SCOPED_TRACE(outside);
            EXPECT_FALSE(PageTakes(name, outside));
            const cli_test::Outcome run = cli_test::Run(
                {"--headless", "--autoplay", "--" + name + "=" + std::to_string(outside)},
                work.path());
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_NE(run.err.find("--" + name), std::string::npos) << run.err;
        }
    }
}

// The page's lang= names a language the game speaks, read as the desktop reads a locale; any
// other is refused rather than played in English unasked, and it makes the visit a test visit.
TEST(OptionLimits, ThePagesLanguageIsOneTheGameSpeaks) {
    const struct {
        const char* value;
        const char* language;  // nullptr: refused
    } kCases[] = {
        {"ar", "ar"},          {"pt-BR", "pt_BR"}, {"zh-Hans", "zh_CN"},
        {"de_DE.UTF-8", "de"}, {"en", "en"},       {"sw", nullptr},
        {"pt-PT", nullptr},    {"", nullptr},      {"../ar", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        std::string problem;
        std::vector<std::string> ignored;
        const std::optional<browser::PageOptions> o =
            browser::ParsePageOptions({std::string("lang=") + c.value}, problem, ignored);
        EXPECT_TRUE(ignored.empty());
        ASSERT_EQ(o.has_value(), c.language != nullptr) << problem;
        if (!o) continue;
        EXPECT_EQ(o->language, c.language);
        EXPECT_TRUE(o->IsTestRun());
    }
}

}  // namespace
