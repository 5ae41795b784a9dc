// Every control and tool a child presses is big enough for a small finger: at least 48 × 48
// pixels of the window at 1280 × 720, on every screen, every stage of every patient's treatment
// and the dialogs over them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "support/EveryScreen.h"
#include "support/World.h"

namespace {

using testing_support::World;

constexpr float kMinPixels = 48.0f;

// Whether a press on the node reaches something of its own: a button, or a behaviour that takes
// pointer events (a tool, a plunger, the pump).
bool Pressable(const engine::Node& node) {
    if (node.GetComponent<engine::Button>()) return true;
    if (!node.IsRaycastTarget()) return false;
    for (const auto& c : node.components()) {
        const auto* b = dynamic_cast<const engine::Behaviour*>(c.get());
        if (b && b->PointerEvents() != engine::kPointerNone) return true;
    }
    return false;
}

// Every pressable under `node`, shown or not, smaller than kMinPixels on a side.
// `seen` counts the pressables measured.
void TooSmall(const engine::Screen& screen, const engine::Node& node, std::vector<std::string>& out,
              int& seen) {
    for (const auto& child : node.children()) {
        if (Pressable(*child)) {
            ++seen;
            const engine::Rect r = child->WorldRect();
            const engine::Vec2 px = screen.WorldToScreen(r.size) - screen.WorldToScreen({0, 0});
            if (px.x < kMinPixels - 0.01f || px.y < kMinPixels - 0.01f) {
                std::ostringstream line;
                line << child->Path() << " is " << px.x << " x " << px.y << " px";
                out.push_back(line.str());
            }
        }
        TooSmall(screen, *child, out, seen);
    }
}

TEST(TouchTargets, EveryControlAndToolIsAtLeast48PixelsSquareAt1280By720) {
    const auto screens = testing_support::EveryScreenOfEveryPatient();
    for (const testing_support::ScreenVisit& s : screens) {
        SCOPED_TRACE(std::string(s.scene) + " patient " + std::to_string(s.patient));
        World world;
        world.engine().screen().SetSize(1280, 720);
        world.store().SetInt("CharacterSelected", s.patient);
        world.store().Save();
        world.LoadScene(s.scene);
        world.Frame(2);
        std::vector<std::string> small;
        int seen = 0;
        TooSmall(world.engine().screen(), world.engine().sceneRoot(), small, seen);
        TooSmall(world.engine().screen(), world.engine().persistentRoot(), small, seen);
        if (std::string(s.scene) == "6-MainGame") EXPECT_GT(seen, 20) << "the tools were measured";
        EXPECT_EQ(small, std::vector<std::string>{});
    }
}

}  // namespace
