// The treatment scene's asset as its builder makes it, and as a broken builder would leave it:
// every child-index contract holds for every patient and route, and a broken part stops the scene
// loudly, naming what is wrong, where the game first reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "scenes/MainGameScene.h"
#include "services/AdsManager.h"
#include "support/PatientNumbers.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::World;

constexpr const char* kTreatmentScene = "6-MainGame";

// A world whose treatment scene is built by the game's builder and then changed by `change`, as
// another builder would leave it.
class TreatmentAsset {
  public:
    using Change = std::function<void(Node& root)>;

    explicit TreatmentAsset(Change change = {}) {
        world_.engine().RegisterScene(kTreatmentScene, [change](Node& root) {
            scenes::BuildMainGame(root);
            if (change) change(root);
        });
    }

    // Stores the patient and the route, loads the scene and runs its first frame, in which every
    // start step runs.
    void Start(int patient, int route) { play_.Start(patient, route); }

    // The autoplay player plays on until the end screen loads or it gives up.
    autoplay::AutoplayPlayer::State PlayOn() {
        play_.PlayToTheEnd();
        return play_.player().state();
    }

    GameManager& gm() { return play_.gm(); }
    World& world() { return world_; }

  private:
    World world_;
    testing_support::TreatmentPlay play_{world_};
};

// --- Changes a broken builder would make ---------------------------------------------------------

Node& At(Node& root, std::string_view path) {
    Node* node = root.Find(path);
    if (!node) {
        ADD_FAILURE() << "the treatment scene has no node at " << path;
        std::abort();
    }
    return *node;
}

// Puts the children of `parent` in the order given (each of them once), passing them through a
// holder that is left switched off at the scene root.
void Arrange(Node& root, Node& parent, const std::vector<Node*>& order) {
    Node* holder = root.AddChild("holder");
    holder->SetActive(false);
    for (Node* child : order) child->SetParent(holder);
    for (Node* child : order) child->SetParent(&parent);
}

void Swap(Node& root, Node& parent, int a, int b) {
    std::vector<Node*> order;
    for (const auto& child : parent.children()) order.push_back(child.get());
    std::swap(order.at(static_cast<std::size_t>(a)), order.at(static_cast<std::size_t>(b)));
    Arrange(root, parent, order);
}

// Puts a bare node of the same name (no components, no children) where child `index` was; the
// node it replaces leaves, switched off, for the scene root.
Node& Replace(Node& root, Node& parent, int index) {
    Node* old = parent.GetChild(index);
    Node* bare = parent.AddChild(old->name());
    old->SetName(old->name() + "Replaced");
    old->SetParent(&root);
    old->SetActive(false);
    std::vector<Node*> order;
    for (const auto& child : parent.children()) {
        if (child.get() != bare) order.push_back(child.get());
    }
    order.insert(order.begin() + index, bare);
    Arrange(root, parent, order);
    return *bare;
}

GameManager& ManagerOf(Node& root) { return *At(root, "GameManager").GetComponent<GameManager>(); }

// --- Every contract, for every patient and route ------------------------------------------------

struct Treatment {
    int patient;
    int route;
};
void PrintTo(const Treatment& t, std::ostream* os) {
    *os << "patient " << t.patient << ", route " << t.route;
}

std::vector<Treatment> EveryPatientOnBothRoutes() {
    std::vector<Treatment> all;
    for (int route = 0; route < 2; ++route) {
        for (int patient = 0; patient < kPatients; ++patient) all.push_back({patient, route});
    }
    return all;
}

class EveryContract : public ::testing::TestWithParam<Treatment> {};

TEST_P(EveryContract, HoldsWhenTheSceneStarts) {
    TreatmentAsset asset;
    asset.Start(GetParam().patient, GetParam().route);
    GameManager& gm = asset.gm();
    ASSERT_EQ(gm.CharacterNumber(), GetParam().patient);
    // The start step walked them for this patient; walking them again finds them all in place.
    engine::CheckContracts(treatment::TreatmentContracts(), gm);
    EXPECT_TRUE(gm.scene1->activeInHierarchy());
    EXPECT_EQ(asset.world().AssetWarnings(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Patients, EveryContract, ::testing::ValuesIn(EveryPatientOnBothRoutes()),
                         [](const ::testing::TestParamInfo<Treatment>& info) {
                             return "Patient" + std::to_string(info.param.patient) + "Route" +
                                    std::to_string(info.param.route);
                         });

// --- A broken asset stops loudly
// -------------------------------------------------------------------

struct Break {
    const char* name;
    int patient;
    int route;
    TreatmentAsset::Change change;
    bool atStart;  // the scene's start step stops it; otherwise the player plays on until it stops
    const char* message;  // what the stop says
};

void PrintTo(const Break& b, std::ostream* os) { *os << b.name; }

class BrokenAssetDeathTest : public ::testing::TestWithParam<Break> {};

TEST_P(BrokenAssetDeathTest, StopsTheSceneNamingWhatIsWrong) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Break& b = GetParam();
    EXPECT_DEATH(
        {
            TreatmentAsset asset(b.change);
            asset.Start(b.patient, b.route);
            if (!b.atStart) asset.PlayOn();
        },
        b.message);
}

const Break kBreaks[] = {
    {"TwoChildrenSwapped", 0, 0,
     [](Node& root) { Swap(root, At(root, "canvas/scene1/toolUse/characterToolUse[0]"), 2, 3); },
     true,
     "node 'canvas/scene1/toolUse/characterToolUse\\[0\\]' child 2: expected 'thermometer', found "
     "'thermometerHighlight'"},
    {"NoSoundPlayer", 0, 0, [](Node& root) { At(root, "SoundManager").SetActive(false); }, true,
     "GameManager at 'GameManager' finds no SoundManager"},
    {"NoCamera", 3, 1, [](Node& root) { At(root, "cam").SetActive(false); }, true,
     "GameManager at 'GameManager' finds no SceneCamera"},
    {"StethoscopeWithoutItsDragBehaviour", 0, 0,
     [](Node& root) { Replace(root, At(root, "canvas/scene1/tray"), 3); }, true,
     "'canvas/scene1/tray/sthethoscopeIdleAnimation' has no ToolDraging"},
    {"EyebrowsWithoutTheirClips", 0, 0,
     [](Node& root) { Replace(root, At(root, "canvas/scene1/patients/characters[0]"), 7); }, false,
     "'canvas/scene1/patients/characters\\[0\\]/eyebrows' has no engine::ClipPlayer"},
    {"CottonHintWithoutItsClips", 1, 0,
     [](Node& root) { Replace(root, At(root, "canvas/scene6/scene6HandPointers/cottonHints"), 1); },
     false, "'canvas/scene6/scene6HandPointers/cottonHints/toTarget' has no engine::ClipPlayer"},
    // A plate without its drag behaviour, placed on its target: it arrives there as stage 4 opens.
    {"PlateWithoutItsDragBehaviour", 0, 0,
     [](Node& root) {
         Node& plate = Replace(root, At(root, "canvas/scene4/tray"), 3);
         plate.SetTag("Plate_Idle");
         engine::Collider2D::Box(&plate, {110, 110});
         plate.SetPosition(At(root, "canvas/scene4/targets/plateTarget").position());
         ManagerOf(root).plateIdleAnimation = plate.AddComponent<engine::ClipPlayer>();
     },
     false, "'canvas/scene4/tray/plateIdleAnimation' has no ToolDraging"},
};

INSTANTIATE_TEST_SUITE_P(Breaks, BrokenAssetDeathTest, ::testing::ValuesIn(kBreaks),
                         [](const ::testing::TestParamInfo<Break>& info) {
                             return std::string(info.param.name);
                         });

// --- Ads are the one part the scene may lack
// ---------------------------------------------------------

class WithoutAds : public ::testing::TestWithParam<Treatment> {};

TEST_P(WithoutAds, TheTreatmentPlaysToTheEndScreen) {
    TreatmentAsset asset([](Node& root) { At(root, "AdsManager").SetActive(false); });
    asset.Start(GetParam().patient, GetParam().route);
    ASSERT_EQ(AdsManager::instance, nullptr);
    EXPECT_EQ(asset.PlayOn(), autoplay::AutoplayPlayer::State::Finished);
    EXPECT_TRUE(asset.world().Trace("ad").empty()) << "no ad controller, no placement reaches one";
    EXPECT_EQ(asset.world().AssetWarnings(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Routes, WithoutAds, ::testing::Values(Treatment{0, 0}, Treatment{5, 1}),
                         [](const ::testing::TestParamInfo<Treatment>& info) {
                             return "Patient" + std::to_string(info.param.patient) + "Route" +
                                    std::to_string(info.param.route);
                         });

}  // namespace
