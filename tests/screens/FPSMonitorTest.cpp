/*
 * Steps the engine through frames of one fixed length and checks the frame-rate label and the log
 * against a smoothed rate computed separately. Frames that log an error ending in "20 BELOW" are
 * gathered on the way and compared as a whole list at the end. A second test runs with the label
 * hidden.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Text.h"
#include "scenes/ScreensAssets.h"
#include "support/World.h"

namespace {

using testing_support::World;

// Frames of one real length from the display's first frame on, and the first frame (counted from
// 1) whose rate is below 20; 0 when none is.
struct Steady {
    const char* name;
    double frameSeconds;
    double measuredSeconds;  // what the engine hands on: a frame is clamped to 0.1 s
    int frames;
    // The rate drops below 20 once the smoothed time passes 0.05 s: with 0.08 s frames it is
    // 0.0490 after 9 frames (rate 20.4) and 0.0521 after 10 (19.2), hence 10.
    int firstBelow;
};
void PrintTo(const Steady& c, std::ostream* os) { *os << c.name; }
const Steady kSteady[] = {
    {"sixty", 1.0 / 60.0, 1.0 / 60.0, 120, 0},
    {"twelveAndAHalf", 0.08, 0.08, 30, 10},
    {"longerThanTheClamp", 0.5, 0.1, 30, 7},
};

float Number(const std::string& line) { return std::stof(line.substr(0, line.find(' '))); }

class FPSMonitorSmoothing : public ::testing::TestWithParam<Steady> {};

TEST_P(FPSMonitorSmoothing, ShowsTheSmoothedRateAndCallsOutFramesBelowTwenty) {
    const Steady& c = GetParam();
    World world;
    world.engine().RegisterScene("fps",
                                 [](engine::Node& root) { scenes::AddFPSMonitor(root, true); });
    world.LoadScene("fps");
    const engine::Node& label = world.Get("FPSMonitor/FPSTXT");
    std::vector<int> below;
    for (int n = 1; n <= c.frames; ++n) {
        // Counted before the step, so that only the lines this frame logs are read below.
        const std::size_t linesBefore = world.Trace("log").size();
        world.engine().Step(c.frameSeconds);
        // The smoothed frame time after n frames from 0: d(1 - 0.9^n).
        const double expected = 1.0 / (c.measuredSeconds * (1.0 - std::pow(0.9, n)));
        const std::string& text = label.GetComponent<engine::Text>()->text();
        SCOPED_TRACE("frame " + std::to_string(n) + ": " + text);
        ASSERT_TRUE(text.ends_with(" FPS"));
        // The tolerance is relative because the rate starts high: with frames of 1/60 s the first
        // shows 600, and later ones fall toward 60.
        EXPECT_NEAR(Number(text), expected, expected * 1e-4);
        const std::vector<nlohmann::json> lines = world.Trace("log");
        for (std::size_t i = linesBefore; i < lines.size(); ++i) {
            const std::string line = lines[i].value("text", "");
            if (line.ends_with(" FPS")) {
                EXPECT_EQ(lines[i].value("level", ""), "debug") << "below the console's level";
            }
            if (lines[i].value("level", "") == "error" && line.ends_with(" 20 BELOW")) {
                EXPECT_FLOAT_EQ(Number(line), Number(text));
                below.push_back(n);
            }
        }
    }
    std::vector<int> expectedBelow;
    // With equal frames the smoothed time only grows, so each frame from firstBelow on must
    // report; 0 leaves the list empty, and a single report then fails the test.
    for (int n = c.firstBelow; c.firstBelow > 0 && n <= c.frames; ++n) expectedBelow.push_back(n);
    EXPECT_EQ(below, expectedBelow);
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, FPSMonitorSmoothing, ::testing::ValuesIn(kSteady),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FPSMonitor, KeepsMeasuringWithItsLabelHidden) {
    World world;
    world.engine().RegisterScene("fps",
                                 [](engine::Node& root) { scenes::AddFPSMonitor(root, false); });
    world.LoadScene("fps");
    world.Frame(3);
    const engine::Node& label = world.Get("FPSMonitor/FPSTXT");
    EXPECT_FALSE(label.activeInHierarchy());
    // Text was recorded although the label is inactive, so measuring does not depend on its being
    // shown.
    EXPECT_FALSE(world.TextsOf(label.Path()).empty());
}

}  // namespace
