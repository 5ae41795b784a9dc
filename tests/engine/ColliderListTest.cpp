// The contact pass looks only at the colliders that take part, kept beside the engine's list of
// them as colliders are switched off and on, their nodes hidden and shown, and colliders freed:
// each way a collider leaves and comes back must give one new contact, and a freed collider before
// the others must change nothing for them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Collider2D.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "support/World.h"

namespace {

using engine::Vec2;

class Dragged : public engine::Behaviour {
  public:
    unsigned PointerEvents() const override { return engine::kPointerDown | engine::kPointerDrag; }
    void OnDrag(const engine::PointerEvent& e) override {
        node()->SetPosition(engine().camera().ScreenToWorldPoint(e.position));
    }
};

class Entries : public engine::Behaviour {
  public:
    std::vector<std::string> from;
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        from.push_back(other.node()->name());
    }
};

TEST(ColliderList, EveryWayOfLeavingAndComingBackGivesOneNewContact) {
    testing_support::World world;
    const Vec2 bed{1200, 540};
    engine::Collider2D* patientCollider = nullptr;
    Entries* onPatient = nullptr;
    world.engine().RegisterScene("ward", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        // Registered first and freed later: the colliders after it move up the engine's list.
        engine::Node* decoy = root.AddChild("decoy");
        decoy->SetPosition({200, 200, 0});
        engine::Collider2D::Box(decoy, {50, 50});
        engine::Node* patient = root.AddChild("patient");
        patient->SetPosition({bed.x, bed.y, 0});
        patientCollider = engine::Collider2D::Box(patient, {200, 200});
        onPatient = patient->AddComponent<Entries>();
        engine::Node* tool = root.AddChild("tool");
        tool->SetPosition({400, 540, 0});
        tool->SetSize({100, 100});
        tool->AddComponent<engine::Image>();
        engine::Collider2D::Circle(tool, 40);
        tool->AddComponent<Dragged>();
    });
    world.LoadScene("ward");
    engine::Node* patient = &world.Get("patient");

    world.DragAlong(world.Get("tool"), {bed}, false);  // held on the bed
    world.Frame(3);
    EXPECT_EQ(onPatient->from, std::vector<std::string>{"tool"});

    patientCollider->SetEnabled(false);
    world.Frame(3);
    patientCollider->SetEnabled(true);
    world.Frame(3);
    EXPECT_EQ(onPatient->from.size(), 2u) << "switched off and on again: a new entry";

    world.engine().Destroy(&world.Get("decoy"));
    world.Frame(3);
    EXPECT_EQ(onPatient->from.size(), 2u) << "a collider freed elsewhere ends no contact";

    // A collider added after the list was compacted takes part at once, with every collider
    // that was there.
    engine::Node* late = world.engine().CreateNode("late");
    late->SetPosition({bed.x, bed.y, 0});
    engine::Collider2D::Box(late, {100, 100});
    auto* onLate = late->AddComponent<Entries>();
    world.Frame(3);
    EXPECT_EQ(onLate->from, (std::vector<std::string>{"patient", "tool"}));
    EXPECT_EQ(onPatient->from, (std::vector<std::string>{"tool", "tool", "late"}));

    patient->SetActive(false);
    world.Frame(3);
    patient->SetActive(true);
    world.Frame(3);
    EXPECT_EQ(onPatient->from, (std::vector<std::string>{"tool", "tool", "late", "tool", "late"}))
        << "hidden and shown again: a new entry with each collider it lies on";

    // A collider put switched off on a hidden node (as a scene asset puts one for later), the
    // node shown, then the collider switched on: it takes part from then on.
    engine::Node* tray = world.engine().CreateNode("tray");
    tray->SetActive(false);
    tray->SetPosition({bed.x, bed.y, 0});
    engine::Collider2D* trayCollider = engine::Collider2D::Box(tray, {100, 100});
    trayCollider->SetEnabled(false);
    auto* onTray = tray->AddComponent<Entries>();
    tray->SetActive(true);
    world.Frame(3);
    EXPECT_TRUE(onTray->from.empty());
    trayCollider->SetEnabled(true);
    world.Frame(3);
    EXPECT_EQ(onTray->from, (std::vector<std::string>{"patient", "tool", "late"}));
}

// A box is made again only after its node or an ancestor moved, or the collider changed, and a
// pair of two boxes that did not change keeps the contact it had. Each way of bringing a still
// collider onto another without moving its own node must give one entry, and the pair lying
// still afterwards no more; taking it away and back again gives the next.
struct StillPairCase {
    const char* name;
    // Brings the collider under "arm" onto the target (on) or takes it away (off).
    void (*bring)(engine::Node& shoulder, engine::Node& arm, engine::Collider2D& c, bool on);
};

void PrintTo(const StillPairCase& c, std::ostream* os) { *os << c.name; }

class StillPairTest : public testing::TestWithParam<StillPairCase> {};

TEST_P(StillPairTest, AChangeAboveOrOfTheColliderIsSeenAndAStillPairKeepsItsContact) {
    testing_support::World world;
    engine::Collider2D* hand = nullptr;
    Entries* onTarget = nullptr;
    world.engine().RegisterScene("ward", [&](engine::Node& root) {
        engine::Node* target = root.AddChild("target");
        target->SetPosition({1000, 500, 0});
        engine::Collider2D::Box(target, {100, 100});
        onTarget = target->AddComponent<Entries>();
        engine::Node* shoulder = root.AddChild("shoulder");
        shoulder->SetPosition({400, 500, 0});
        engine::Node* arm = shoulder->AddChild("arm");
        engine::Node* fingers = arm->AddChild("fingers");
        hand = engine::Collider2D::Box(fingers, {40, 40});
        root.AddChild("elsewhere")->SetPosition({1000, 500, 0});
    });
    world.LoadScene("ward");
    engine::Node& shoulder = world.Get("shoulder");
    engine::Node& arm = world.Get("shoulder/arm");
    world.Frame(3);
    ASSERT_TRUE(onTarget->from.empty());
    GetParam().bring(shoulder, arm, *hand, true);
    world.Frame(10);
    EXPECT_EQ(onTarget->from, std::vector<std::string>{"fingers"});
    GetParam().bring(shoulder, arm, *hand, false);
    world.Frame(3);
    GetParam().bring(shoulder, arm, *hand, true);
    world.Frame(10);
    EXPECT_EQ(onTarget->from, (std::vector<std::string>{"fingers", "fingers"}));
}

INSTANTIATE_TEST_SUITE_P(
    ColliderList, StillPairTest,
    testing::Values(
        StillPairCase{"ShoulderMoves",
                      [](engine::Node& shoulder, engine::Node&, engine::Collider2D&, bool on) {
                          shoulder.SetLocalPosition({on ? 1000.0f : 400.0f, 500, 0});
                      }},
        StillPairCase{"ArmMoves",
                      [](engine::Node&, engine::Node& arm, engine::Collider2D&, bool on) {
                          arm.SetLocalPosition({on ? 600.0f : 0.0f, 0, 0});
                      }},
        StillPairCase{"ShoulderScales",
                      [](engine::Node& shoulder, engine::Node& arm, engine::Collider2D&, bool on) {
                          arm.SetLocalPosition({300, 0, 0});
                          shoulder.SetLocalScale({on ? 2.0f : 1.0f, 1, 1});
                      }},
        StillPairCase{"ColliderGrows",
                      [](engine::Node&, engine::Node&, engine::Collider2D& c, bool on) {
                          c.SetSize({on ? 1300.0f : 40.0f, 40});
                      }},
        StillPairCase{"ArmMovesToAnotherParent",
                      [](engine::Node& shoulder, engine::Node& arm, engine::Collider2D&, bool on) {
                          if (on) {
                              arm.SetParent(shoulder.parent()->Find("elsewhere"));
                              arm.SetLocalPosition({0, 0, 0});
                          } else {
                              arm.SetParent(&shoulder);
                              arm.SetLocalPosition({0, 0, 0});
                          }
                      }}),
    [](const testing::TestParamInfo<StillPairCase>& info) { return info.param.name; });

}  // namespace
