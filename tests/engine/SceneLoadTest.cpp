/*
 * Checks what a scene load does to the nodes already running. A load asked for during a frame
 * waits for the end of that frame, then the old scene's nodes are destroyed, persistent ones
 * excepted, and the new scene is built and wakes. The fixture loads "first" and runs one frame, so
 * its tests begin with a scene that has started; they arm a request, run frames, and compare the
 * moments the nodes logged. The single-instance test loads its own scene twice and follows the
 * static pointer that both loads share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MomentLog.h"
#include "support/World.h"

namespace {

using engine_test::MomentLog;
using engine_test::MomentsOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// Asks for a scene load in its frame tick when armed, as a button's listener would.
class SceneRequest : public engine::Behaviour {
  public:
    explicit SceneRequest(std::string scene) : scene_(std::move(scene)) {}
    bool armed = false;
    void Update() override {
        // This only files the request, so the object still exists when the flag is cleared below,
        // and one arming gives one request.
        if (armed) engine().LoadScene(scene_);
        armed = false;
    }

  private:
    std::string scene_;
};

// Keeps its node through every later load.
class KeepAcrossScenes : public engine::Behaviour {
  public:
    void Awake() override { engine().MarkPersistent(node()); }
};

// The single-instance pattern of the game's global objects: the first one stays for the whole run,
// a later copy removes itself as it wakes.
class OnlyOne : public engine::Behaviour {
  public:
    // Does not own the object. It is set in the first one's Awake and cleared in that same
    // object's OnDestroy.
    static OnlyOne* instance;
    explicit OnlyOne(std::vector<std::string>& log) : log_(log) {}
    void Awake() override {
        log_.push_back("wake");
        // A copy leaves before it is marked persistent and before it can take over the pointer, so
        // the first object stays the instance.
        if (instance) {
            engine().Destroy(node());
            return;
        }
        engine().MarkPersistent(node());
        instance = this;
    }
    void Start() override { log_.push_back("start"); }
    void OnDestroy() override {
        log_.push_back("destroy");
        // A copy passes through here too when it removes itself; without the comparison it would
        // clear the pointer to the object that stays.
        if (instance == this) instance = nullptr;
    }

  private:
    std::vector<std::string>& log_;
};
OnlyOne* OnlyOne::instance = nullptr;

std::vector<std::string> SceneNames(const testing_support::World& world) {
    std::vector<std::string> names;
    for (const auto& e : world.Trace("scene")) names.push_back(e["name"]);
    return names;
}

class SceneLoadTest : public testing::Test {
  protected:
    void SetUp() override {
        world.engine().RegisterScene("first", [&](engine::Node& root) {
            engine::Node* keeper = root.AddChild("keeper");
            keeper->AddComponent<KeepAcrossScenes>();
            keeper->AddComponent<MomentLog>(log, "keeper");
            engine::Node* old = root.AddChild("old");
            old->AddComponent<MomentLog>(log, "old");
            old->AddChild("oldChild")->AddComponent<MomentLog>(log, "oldChild");
            toSecond = root.AddChild("toSecond")->AddComponent<SceneRequest>("second");
            toThird = root.AddChild("toThird")->AddComponent<SceneRequest>("third");
        });
        for (const char* name : {"second", "third"}) {
            // The name is captured by value because the loop variable is gone by the time the
            // builder runs.
            world.engine().RegisterScene(name, [this, name](engine::Node& root) {
                ++built[name];
                root.AddChild(std::string("fresh-") + name)->AddComponent<MomentLog>(log, "fresh");
            });
        }
        world.LoadScene("first");
        world.Frame();
    }

    std::vector<std::string> log;  // outlives the world, whose end runs the destroy steps
    testing_support::World world;
    std::map<std::string, int> built;
    SceneRequest* toSecond = nullptr;
    SceneRequest* toThird = nullptr;
};

TEST_F(SceneLoadTest, TakesEffectAtTheEndOfTheFrameAndRunsTheDestroySteps) {
    // Drops the moments of the load and the first frame, so the lists below hold the requesting
    // frame alone.
    log.clear();
    toSecond->armed = true;
    world.Frame();

    // The requesting frame runs to its end on the old scene, then the old nodes go and the new
    // scene wakes.
    EXPECT_THAT(MomentsOf(log, "old"), ElementsAre("tick", "late", "disable", "destroy"));
    EXPECT_THAT(MomentsOf(log, "oldChild"), ElementsAre("tick", "late", "disable", "destroy"));
    // No "start" yet: the new nodes wake at the end of this frame, and their start step belongs to
    // the next one.
    EXPECT_THAT(MomentsOf(log, "fresh"), ElementsAre("wake", "enable"));
    EXPECT_EQ(world.Find("old"), nullptr);
    EXPECT_NE(world.Find("fresh-second"), nullptr);
    EXPECT_EQ(world.engine().activeSceneName(), "second");
}

TEST_F(SceneLoadTest, KeepsPersistentNodes) {
    toSecond->armed = true;
    world.Frame(2);

    ASSERT_NE(world.Find("keeper"), nullptr);
    EXPECT_TRUE(world.Get("keeper").activeInHierarchy());
    auto keeper = MomentsOf(log, "keeper");
    EXPECT_THAT(keeper, Not(Contains("disable")));
    EXPECT_THAT(keeper, Not(Contains("destroy")));
    // One tick comes from the frame in SetUp and two from this test, the frame of the load
    // included.
    EXPECT_EQ(std::count(keeper.begin(), keeper.end(), "tick"), 3)
        << "the persistent node ticks on";
}

TEST_F(SceneLoadTest, LastRequestOfAFrameWins) {
    toSecond->armed = true;
    toThird->armed = true;
    world.Frame();

    EXPECT_EQ(world.engine().activeSceneName(), "third");
    EXPECT_THAT(SceneNames(world), ElementsAre("first", "third"));
    // Indexing a map adds a zero for a missing key, so a builder that never ran reads as 0.
    EXPECT_EQ(built["second"], 0);
    EXPECT_EQ(built["third"], 1);
}

TEST(SingleInstanceTest, ALaterCopyDestroysItselfBeforeItsStart) {
    std::vector<std::string> first;
    std::vector<std::string> copy;
    std::vector<std::string> log;
    testing_support::World world;
    // Says which log the next object built will write to. The builder moves it on after the first
    // load, which keeps the moments of the original and of the copy apart.
    std::vector<std::string>* next = &first;
    // The pointer is static and outlives any one world, so the test starts it from a known state.
    OnlyOne::instance = nullptr;
    world.engine().RegisterScene("menu", [&](engine::Node& root) {
        root.AddChild("global")->AddComponent<OnlyOne>(*next);
        root.AddChild("panel")->AddComponent<MomentLog>(log, "panel");
        next = &copy;
    });
    world.LoadScene("menu");
    world.Frame();
    OnlyOne* original = OnlyOne::instance;
    ASSERT_NE(original, nullptr);

    // Asks the engine directly; the load happens at the end of the first of the three frames, and
    // the other two would give a surviving copy time to start.
    world.engine().LoadScene("menu");
    world.Frame(3);

    EXPECT_THAT(first, ElementsAre("wake", "start"));
    EXPECT_THAT(copy, ElementsAre("wake", "destroy"));
    EXPECT_EQ(OnlyOne::instance, original);
    EXPECT_EQ(world.engine().FindObjectsOfType<OnlyOne>().size(), 1u);
    // The nodes placed after the single-instance object wake in both loads.
    auto panel = MomentsOf(log, "panel");
    EXPECT_EQ(std::count(panel.begin(), panel.end(), "wake"), 2);
    EXPECT_TRUE(world.Get("panel").activeInHierarchy());
}

}  // namespace
