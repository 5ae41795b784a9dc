/*
 * Records the moments the engine gives to behaviours and checks their order, both for nodes active
 * from the start and for a node switched on later. Logging behaviours append to one shared vector,
 * from which a test picks out one name's moments or compares positions across names. The late
 * switch comes either from the test between frames or from another behaviour's tick.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "MomentLog.h"
#include "support/World.h"

namespace {

using engine_test::MomentLog;
using engine_test::MomentsOf;
using engine_test::SwitchOnInTick;
using testing::ElementsAre;
using testing::IsEmpty;

// Gives -1 for an entry not in the log, which is less than any real position; the order check
// below therefore relies on the full lists compared before it.
std::ptrdiff_t IndexOf(const std::vector<std::string>& log, const std::string& entry) {
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : it - log.begin();
}

TEST(LifecycleTest, EveryNodeOfASceneWakesBeforeAnyStartsAndStartsBeforeItsFirstTick) {
    std::vector<std::string> log;  // outlives the world, whose end runs the destroy steps
    testing_support::World world;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("a")->AddComponent<MomentLog>(log, "a");
        root.AddChild("b")->AddChild("c")->AddComponent<MomentLog>(log, "c");
    });
    world.LoadScene("t");
    world.Frame(2);

    for (const char* name : {"a", "c"}) {
        EXPECT_THAT(MomentsOf(log, name),
                    ElementsAre("wake", "enable", "start", "tick", "late", "tick", "late"))
            << name;
    }
    EXPECT_LT(IndexOf(log, "c:wake"), IndexOf(log, "a:start"));
}

enum class SwitchedOn { BetweenFrames, InAnotherBehavioursTick };
void PrintTo(const SwitchedOn& c, std::ostream* os) {
    *os << (c == SwitchedOn::BetweenFrames ? "between frames" : "in another behaviour's tick");
}

class SwitchedOnLaterTest : public testing::TestWithParam<SwitchedOn> {};

TEST_P(SwitchedOnLaterTest, WakesWhenSwitchedOnAndStartsBeforeItsFirstTick) {
    std::vector<std::string> log;  // outlives the world, whose end runs the destroy steps
    testing_support::World world;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        engine::Node* late = root.AddChild("late");
        // Switched off before the behaviour is added, so that adding it cannot already wake it.
        late->SetActive(false);
        late->AddComponent<MomentLog>(log, "late");
        // Frame 3 comes after the two frames during which the log must stay empty.
        if (GetParam() == SwitchedOn::InAnotherBehavioursTick) {
            root.AddChild("switch")->AddComponent<SwitchOnInTick>(late, 3);
        }
    });
    world.LoadScene("t");
    world.Frame(2);
    EXPECT_THAT(log, IsEmpty()) << "an inactive node gets no moment, not even wake";

    if (GetParam() == SwitchedOn::BetweenFrames) world.Get("late").SetActive(true);
    world.Frame(3);

    auto late = MomentsOf(log, "late");
    // Resizing a shorter list would pad it with empty strings, so the length is checked first;
    // ticks beyond the first five moments are cut off.
    ASSERT_GE(late.size(), 5u);
    late.resize(5);
    EXPECT_THAT(late, ElementsAre("wake", "enable", "start", "tick", "late"));
}

INSTANTIATE_TEST_SUITE_P(Engine, SwitchedOnLaterTest,
                         testing::Values(SwitchedOn::BetweenFrames,
                                         SwitchedOn::InAnotherBehavioursTick),
                         [](const auto& info) {
                             // Test names take no spaces, so the wording printed for a failing
                             // case cannot serve here.
                             return info.param == SwitchedOn::BetweenFrames
                                        ? "BetweenFrames"
                                        : "InAnotherBehavioursTick";
                         });

}  // namespace
