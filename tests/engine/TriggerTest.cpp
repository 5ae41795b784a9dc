/*
 * Drags a tool across the screen with a simulated finger and checks which trigger contacts the
 * engine reports, how often and in what order. Pointer events move the tool's node, the physics
 * ticks then find its collider overlapping a target's, and the behaviours on the nodes record what
 * they are told. The tests cover repeated entries and disabled colliders, several contacts in one
 * tick, and a target that appears under a tool already resting there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "MomentLog.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "support/World.h"

namespace {

using engine::Vec2;
using engine_test::MomentLog;
using engine_test::MomentsOf;
using engine_test::SwitchOnInTick;

// Follows the finger while dragged, as the game's tools do.
class FollowFinger : public engine::Behaviour {
  public:
    unsigned PointerEvents() const override { return engine::kPointerDown | engine::kPointerDrag; }
    void OnDrag(const engine::PointerEvent& e) override {
        // The node's position jumps to the point under the finger, with no grab offset kept, so
        // the points given to a drag are also the places where the tool's centre comes to lie.
        node()->SetPosition(engine().camera().ScreenToWorldPoint(e.position));
    }
};

class ContactCount : public engine::Behaviour {
  public:
    // Counts entries only. Staying inside or leaving adds nothing, and the names below are kept in
    // the order of arrival.
    int entries = 0;
    std::vector<std::string> others;
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        ++entries;
        others.push_back(other.node()->name());
    }
};

struct ContactCase {
    const char* name;
    bool toolColliderOn;
    bool patientColliderOn;
    int entries;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class TriggerContactTest : public testing::TestWithParam<ContactCase> {};

// With both colliders on, the path gives 2 entries: the first arrival at the bed, and the return
// after the trip out to x = 400. The three moves around the bed keep the overlap and must not
// count again. With either collider off, neither side hears of a contact.
TEST_P(TriggerContactTest, OneContactPerEntry) {
    testing_support::World world;
    ContactCount* onTool = nullptr;
    ContactCount* onPatient = nullptr;
    const Vec2 bed{1200, 540};
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        engine::Node* patient = root.AddChild("patient");
        patient->SetPosition({bed.x, bed.y, 0});
        engine::Collider2D::Box(patient, {200, 200})->SetEnabled(GetParam().patientColliderOn);
        onPatient = patient->AddComponent<ContactCount>();
        engine::Node* tool = root.AddChild("tool");
        tool->SetPosition({400, 540, 0});
        tool->SetSize({100, 100});
        // The press finds the tool by its image and size, not by its collider, so the tool can
        // still be dragged in the case where its collider is off.
        tool->AddComponent<engine::Image>();
        engine::Collider2D::Circle(tool, 40)->SetEnabled(GetParam().toolColliderOn);
        tool->AddComponent<FollowFinger>();
        onTool = tool->AddComponent<ContactCount>();
    });
    world.LoadScene("t");

    // In, about inside, out, and back in.
    world.DragAlong(
        world.Get("tool"),
        {bed, bed + Vec2{60, 50}, bed + Vec2{-60, -50}, bed + Vec2{0, 60}, {400, 540}, bed});

    // Both nodes carry a counter, because a contact is reported to each of its two sides.
    EXPECT_EQ(onPatient->entries, GetParam().entries);
    EXPECT_EQ(onTool->entries, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Engine, TriggerContactTest,
                         testing::Values(ContactCase{"BothOn", true, true, 2},
                                         ContactCase{"ToolColliderOff", false, true, 0},
                                         ContactCase{"PatientColliderOff", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerContactOrderTest, ContactsOfOneTickArriveInSceneOrderWhereverTheTargetsLie) {
    testing_support::World world;
    ContactCount* onTool = nullptr;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        // The second target lies left of the first; a tool landing on both enters both in one tick.
        for (auto [name, x] : {std::pair{"right", 1260.0f}, std::pair{"left", 1140.0f}}) {
            engine::Node* target = root.AddChild(name);
            target->SetPosition({x, 540, 0});
            engine::Collider2D::Box(target, {200, 200});
        }
        engine::Node* tool = root.AddChild("tool");
        tool->SetPosition({300, 540, 0});
        tool->SetSize({100, 100});
        tool->AddComponent<engine::Image>();
        engine::Collider2D::Box(tool, {80, 80});
        tool->AddComponent<FollowFinger>();
        onTool = tool->AddComponent<ContactCount>();
    });
    world.LoadScene("t");

    // The tool must arrive in a single move. Coming from x = 300 in small steps it would meet the
    // left target first, and the order would show the path instead of the scene. At x = 1200 it is
    // 60 from both centres, so distance can't decide the order either.
    world.DragAlong(world.Get("tool"), {{1200, 540}}, true, 1);

    // "right" was added to the scene first, so its contact comes first although it lies further
    // along.
    EXPECT_THAT(onTool->others, testing::ElementsAre("right", "left"));
}

// A target shown under a tool the player already holds there: the physics step that finds the
// overlap comes before the frame's start steps, yet the target's start step runs before its
// contact. The cases show the target in six frames in a row, so every place of the frame among
// the physics ticks is met.
class ContactBeforeStartTest : public testing::TestWithParam<int> {};

TEST_P(ContactBeforeStartTest, TargetShownUnderAHeldToolStartsBeforeItsContact) {
    std::vector<std::string> log;  // outlives the world, whose end runs the destroy steps
    testing_support::World world;
    ContactCount* onTool = nullptr;
    const Vec2 bed{1200, 540};
    // Cast to the type of the engine's frame number, so that the comparison below doesn't mix
    // signed and unsigned values.
    const auto shownIn = static_cast<std::uint64_t>(GetParam());
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        engine::Node* patient = root.AddChild("patient");
        // Inactive from the beginning, so the tool can come to rest on the bed without a contact
        // or a start step of the patient.
        patient->SetActive(false);
        patient->SetPosition({bed.x, bed.y, 0});
        engine::Collider2D::Box(patient, {200, 200});
        patient->AddComponent<MomentLog>(log, "patient");
        engine::Node* tool = root.AddChild("tool");
        tool->SetPosition({400, 540, 0});
        tool->SetSize({100, 100});
        tool->AddComponent<engine::Image>();
        engine::Collider2D::Circle(tool, 40);
        tool->AddComponent<FollowFinger>();
        onTool = tool->AddComponent<ContactCount>();
        root.AddChild("stage")->AddComponent<SwitchOnInTick>(patient, shownIn);
    });
    world.LoadScene("t");
    // The drag ends with the finger still down, so the tool stays held at the bed while the
    // patient appears.
    world.DragAlong(world.Get("tool"), {bed}, false);
    // If the drag took until the patient's frame or longer, the contact could come from the tool's
    // movement and the case would no longer test what it is for.
    ASSERT_LT(world.engine().time().frame, shownIn)
        << "the tool rests on the bed before the patient is shown";

    world.Frame(12);

    auto moments = MomentsOf(log, "patient");
    // Other moments in the log are left out, but repeats are kept, so a second start or a second
    // contact would still fail the comparison.
    std::erase_if(moments, [](const std::string& m) { return m != "start" && m != "contact"; });
    EXPECT_THAT(moments, testing::ElementsAre("start", "contact"));
    EXPECT_EQ(onTool->entries, 1);
}

// The upper end is not included: the cases are frames 16 to 21. A later first frame gives the drag
// more time, but the 12 frames run after it must still reach beyond the last case.
INSTANTIATE_TEST_SUITE_P(Engine, ContactBeforeStartTest, testing::Range(16, 22),
                         [](const auto& info) {
                             return "ShownInFrame" + std::to_string(info.param);
                         });

}  // namespace
