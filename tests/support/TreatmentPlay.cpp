/*
 * Plays the treatment scene with the autoplay player, frame by frame, up to the point a test asks
 * for. Start loads the scene and makes the player, so it has to run before the playing calls,
 * which use that player unchecked. Those calls share one loop, Run, and differ in what ends it and
 * in the step the player is told to stop before. gm and Target return references, so when they
 * find nothing they record a failure and abort the process.
 */
#include "support/TreatmentPlay.h"

#include <algorithm>
#include <sstream>

#include "game/ToolCollider.h"

namespace testing_support {

using engine::Node;

namespace {
// Ten minutes of game time: a whole treatment takes a few.
constexpr int kFrameCap = 60 * 60 * 10;
// The steps shown when the player does not get where a test wants it.
constexpr std::size_t kStepsTold = 8;
}  // namespace

void TreatmentPlay::Start(int patient, int route, const std::function<void(GameManager&)>& setUp) {
    world_.store().SetInt("CharacterSelected", patient);
    world_.store().SetInt("GamePlay", route);
    world_.LoadScene("6-MainGame");
    if (setUp) setUp(gm());
    world_.Frame();
    // The player gets its settings here, so a later PlayWithTaps changes nothing until the next
    // Start.
    autoplay::AutoplaySettings settings;
    settings.taps = taps_;
    player_ = std::make_unique<autoplay::AutoplayPlayer>(world_.engine(), world_.hand(), settings);
}

GameManager& TreatmentPlay::gm() const {
    auto* gm = world_.engine().FindObjectOfType<GameManager>();
    if (!gm) {
        ADD_FAILURE() << "the treatment scene has no GameManager";
        std::abort();
    }
    return *gm;
}

::testing::AssertionResult TreatmentPlay::PlayUntil(const std::string& step) {
    player_->StopBefore(step);
    return Play([this] { return player_->state() == autoplay::AutoplayPlayer::State::Stopped; },
                "step '" + step + "'");
}

::testing::AssertionResult TreatmentPlay::PlayUntilStage(int stage) {
    Node* const roots[] = {gm().scene1, gm().scene2, gm().scene3, gm().scene4,
                           gm().scene5, gm().scene6, gm().scene7};
    // Stages count from 1 and the array from 0. A number out of range is clamped: 0 waits for
    // stage 1, 9 for stage 7.
    Node* root = roots[std::clamp(stage, 1, 7) - 1];
    Node* popUp = gm().popUp;
    // Replaces the step an earlier PlayUntil may have left, which could stop the player short of
    // the stage.
    player_->StopBefore({});
    return Play(
        [this, root, popUp] {
            return root->activeInHierarchy() && !popUp->activeInHierarchy() &&
                   !world_.hand().busy();
        },
        "stage " + std::to_string(stage));
}

void TreatmentPlay::PlayToTheEnd(const std::function<void()>& everyFrame) {
    player_->StopBefore({});
    // The condition never holds, so only the player leaving its Playing state or the frame cap
    // ends the run.
    Run([] { return false; }, everyFrame);
}

bool TreatmentPlay::Run(const std::function<bool()>& reached,
                        const std::function<void()>& everyFrame) {
    for (int frame = 0; frame < kFrameCap; ++frame) {
        if (reached()) return true;
        if (player_->state() != autoplay::AutoplayPlayer::State::Playing) return false;
        player_->Tick();
        // A tick that ends the play runs no frame. The loop goes round once more, so `reached`
        // sees the new state before the run counts as failed; PlayUntil's wait for Stopped
        // succeeds this way.
        if (player_->state() != autoplay::AutoplayPlayer::State::Playing) continue;
        world_.Frame();
        if (everyFrame) everyFrame();
    }
    return false;
}

::testing::AssertionResult TreatmentPlay::Play(const std::function<bool()>& reached,
                                               const std::string& what) {
    const double start = world_.now();
    if (Run(reached)) return ::testing::AssertionSuccess();
    std::ostringstream story;
    story << "the autoplay player did not reach " << what << " in " << world_.now() - start
          << " s of game time: "
          << (player_->message().empty() ? "it played on" : player_->message())
          << "; its last steps:";
    const auto& steps = player_->steps();
    // Comparing first keeps the unsigned subtraction from wrapping: 20 steps start at index 12, 5
    // steps at 0.
    for (std::size_t i = steps.size() > kStepsTold ? steps.size() - kStepsTold : 0;
         i < steps.size(); ++i) {
        story << "\n  " << steps[i];
    }
    return ::testing::AssertionFailure() << story.str();
}

Node& TreatmentPlay::Target(const std::string& tag) const {
    Node* found = nullptr;
    world_.engine().VisitActive([&](Node& n) {
        // The tag alone is not enough; the node must carry a ToolCollider too.
        if (n.CompareTag(tag) && n.GetComponent<ToolCollider>()) found = &n;
        return found == nullptr;
    });
    if (!found) {
        ADD_FAILURE() << "no visible target tagged " << tag;
        std::abort();
    }
    return *found;
}

void TreatmentPlay::Drop(const Node& tool, const std::string& targetTag) {
    world_.DropOnto(tool, Target(targetTag));
}

Node& TreatmentPlay::Pump() const {
    return *gm().characterToolUse[patient()]->Find("bpMachine/pump");
}

}  // namespace testing_support
