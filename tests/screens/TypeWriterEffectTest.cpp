/*
 * Checks the typewriter label against a table of texts. Each case loads a scene with one label,
 * runs it for as long as the text needs, and compares every text written and the time of each
 * write with the expected steps. It then runs on to see the routine end without another write.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scenes/ScreensAssets.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::World;

// A text, its length in 16-bit text units, and what the label shows unit by unit.
struct Reveal {
    const char* name;
    std::string text;
    std::vector<std::string> shown;
};
void PrintTo(const Reveal& c, std::ostream* os) { *os << c.name; }
const Reveal kReveals[] = {
    {"empty", "", {""}},
    {"thirtyUnits", "Please check the patient now!!",
     [] {
         const std::string t = "Please check the patient now!!";
         std::vector<std::string> v;
         // The bound is inclusive: 30 characters give 31 entries, from the empty label to the
         // whole text.
         for (std::size_t i = 0; i <= t.size(); ++i) v.push_back(t.substr(0, i));
         return v;
     }()},
    // "é" is one unit; the bandage emoji is two, so its bytes come in whole with the second.
    {"beyondAscii",
     "h\xC3\xA9\xF0\x9F\xA9\xB9!",
     {"", "h", "h\xC3\xA9", "h\xC3\xA9", "h\xC3\xA9\xF0\x9F\xA9\xB9",
      "h\xC3\xA9\xF0\x9F\xA9\xB9!"}},
};

class TypeWriterEffectReveal : public ::testing::TestWithParam<Reveal> {};

TEST_P(TypeWriterEffectReveal, GrowsOneUnitEveryTenthOfASecondFromAnEmptyLabel) {
    const Reveal& c = GetParam();
    World world;
    world.engine().RegisterScene("detail", [&](engine::Node& root) {
        scenes::AddTypeWriter(root, "storyText", {960, 540}, {1400, 200}, c.text);
    });
    world.LoadScene("detail");
    const double shownAt = world.now();
    const double units = static_cast<double>(c.shown.size() - 1);
    // Half a step past the last unit: 30 units run for 3.05 s, so the write due at 3.0 s is in
    // while the wait after it, ending at 3.1 s, is still running. The empty text runs for 0.05 s.
    world.RunFor(units * 0.1 + 0.05);
    EXPECT_EQ(world.TextsOf("storyText"), c.shown);
    const std::vector<double> times = world.TimesOf("text", {{"node", "storyText"}});
    ASSERT_EQ(times.size(), c.shown.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - shownAt, 0.1 * static_cast<double>(i), kFrameSlack) << i;
    EXPECT_EQ(world.engine().RunningRoutineCount(), 1u) << "one more wait after the last unit";
    world.RunFor(0.1);
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
    EXPECT_EQ(world.TextsOf("storyText"), c.shown) << "nothing more is written";
}

INSTANTIATE_TEST_SUITE_P(Texts, TypeWriterEffectReveal, ::testing::ValuesIn(kReveals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
