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

}  // namespace
