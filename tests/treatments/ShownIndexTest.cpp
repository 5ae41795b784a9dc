// The autoplay player's index of shown nodes by name must answer what a search over the active
// tree answers at that moment (the scene first, then the persistent nodes, each in pre-order),
// whatever happened to the tree since it last looked: nodes added, renamed, switched off and on,
// moved, made persistent, destroyed and freed, or a whole scene replaced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "autoplay/ShownIndex.h"
#include "support/World.h"

namespace {

using engine::Node;

const std::vector<std::string> kAskedNames = {"button", "panel", "card", "LOADING", "missing"};

// The plain search the index stands in for.
Node* SearchTree(engine::Engine& engine, const std::string& name) {
    Node* found = nullptr;
    engine.VisitActive([&](Node& n) {
        if (n.name() == name) found = &n;
        return found == nullptr;
    });
    return found;
}

// Two panels with a button each, the second switched off, and a card under the first.
void BuildPanels(Node& root) {
    Node* a = root.AddChild("panel");
    a->AddChild("button");
    a->AddChild("card");
    Node* b = root.AddChild("panel");
    b->AddChild("button");
    b->SetActive(false);
    root.AddChild("LOADING")->SetActive(false);
}

struct TreeChange {
    const char* what;
    std::function<void(engine::Engine&)> apply;
};

Node* TopNode(engine::Engine& e, int i) {
    return e.sceneRoot().children()[static_cast<std::size_t>(i)].get();
}

class ShownIndexTest : public testing::Test {
  protected:
    void SetUp() override {
        world.engine().RegisterScene("t", BuildPanels);
        world.engine().RegisterScene("u", [](Node& root) { root.AddChild("card"); });
        world.LoadScene("t");
    }
    // Every name, asked of the index and searched for, both now.
    void ExpectSameAnswers(const std::string& after) {
        for (const std::string& name : kAskedNames) {
            EXPECT_EQ(index.Find(name), SearchTree(world.engine(), name))
                << "'" << name << "' after " << after;
        }
    }

    testing_support::World world;
    autoplay::ShownIndex index{world.engine()};
};

TEST_F(ShownIndexTest, AnswersAsASearchOfTheTreeAfterEveryKindOfChange) {
    const std::vector<TreeChange> changes = {
        {"switching the second panel on", [](auto& e) { TopNode(e, 1)->SetActive(true); }},
        {"switching the first panel off", [](auto& e) { TopNode(e, 0)->SetActive(false); }},
        {"switching the first panel on again", [](auto& e) { TopNode(e, 0)->SetActive(true); }},
        {"showing the loading overlay", [](auto& e) { TopNode(e, 2)->SetActive(true); }},
        {"renaming the first button", [](auto& e) { TopNode(e, 0)->GetChild(0)->SetName("old"); }},
        {"renaming a card to a button",
         [](auto& e) { TopNode(e, 0)->GetChild(1)->SetName("button"); }},
        {"adding a button after the others", [](auto& e) { e.CreateNode("button"); }},
        {"moving the first panel under the last node",
         [](auto& e) { TopNode(e, 0)->SetParent(TopNode(e, 2)); }},
        {"making the second node persistent", [](auto& e) { e.MarkPersistent(TopNode(e, 1)); }},
        {"destroying the first node", [](auto& e) { e.Destroy(TopNode(e, 0)); }},
        {"adding a card to the persistent nodes",
         [](auto& e) { e.persistentRoot().children().front()->AddChild("card"); }},
        {"loading another scene", [](auto& e) { e.LoadScene("u"); }},
        {"destroying every top node",
         [](auto& e) {
             for (const auto& n : e.sceneRoot().children()) e.Destroy(n.get());
         }},
    };
    ExpectSameAnswers("the scene loaded");
    for (const TreeChange& change : changes) {
        change.apply(world.engine());
        ExpectSameAnswers(std::string(change.what) + ", within the frame");
        world.Frame();  // destroyed nodes are freed, a scene load takes effect
        ExpectSameAnswers(std::string(change.what) + ", a frame later");
    }
}

TEST_F(ShownIndexTest, LooksAgainOnlyAfterTheTreeChanged) {
    const autoplay::ShownIndex::Key panel = index.Watch("panel");
    Node* first = index.Find(panel);
    ASSERT_EQ(first, TopNode(world.engine(), 0));
    const std::uint64_t walks = index.walks();
    world.Frame(30);
    EXPECT_EQ(index.Find(panel), first);
    EXPECT_EQ(index.walks(), walks) << "nothing changed, so nothing was walked";

    // The node it found goes: switched off at once, freed at the end of the frame, and never
    // touched again; the next panel takes its place once it is shown.
    world.engine().Destroy(first);
    EXPECT_EQ(index.Find(panel), nullptr);
    world.Frame();
    EXPECT_EQ(index.Find(panel), nullptr);
    TopNode(world.engine(), 0)->SetActive(true);
    EXPECT_EQ(index.Find(panel), TopNode(world.engine(), 0));
    EXPECT_GT(index.walks(), walks);
}

}  // namespace
