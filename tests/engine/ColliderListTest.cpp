// The contact pass looks only at the colliders that take part, kept beside the engine's list of
// them as colliders are switched off and on, their nodes hidden and shown, and colliders freed:
// each way a collider leaves and comes back must give one new contact, and a freed collider before
// the others must change nothing for them.
#include <gtest/gtest.h>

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

}  // namespace
