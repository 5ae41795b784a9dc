#include "autoplay/AutoplayPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

namespace autoplay {

namespace {
constexpr const char* kTreatmentScene = "6-MainGame";
constexpr const char* kEndScene = "7-EndScene";
// The same action over and over with nothing else happening means it does not work.
constexpr int kMaxRepeats = 40;

// The first node of the scene: a fresh load of the same scene gives it a fresh handle.
engine::NodeHandle SceneMark(engine::Engine& engine) {
    const auto& top = engine.sceneRoot().children();
    return top.empty() ? engine::NodeHandle{} : top.front()->handle();
}
}  // namespace

AutoplayPlayer::AutoplayPlayer(engine::Engine& engine, AutoplaySettings settings)
    : AutoplayPlayer(engine, ownHand_, settings) {}

AutoplayPlayer::AutoplayPlayer(engine::Engine& engine, Hand& hand, AutoplaySettings settings)
    : engine_(engine), settings_(settings), ownHand_(engine), hand_(hand), shown_(engine) {
    progress_.rounds = settings_.rounds;
    progress_.patient = settings_.patient;
}

void AutoplayPlayer::StopBefore(std::string step) {
    stopBefore_ = std::move(step);
    if (state_ != State::Playing && state_ != State::Stopped) return;
    state_ = State::Playing;
    // What the screen did since the player last looked was someone else's turn: look afresh,
    // and do not count that time as being stuck.
    lastActionAt_ = engine_.time().runTime();
    lookUntil_ = -1.0;
}

void AutoplayPlayer::BuildRules() {
    rules_.clear();
    rulesScene_ = engine_.activeSceneName();
    rulesSceneMark_ = SceneMark(engine_);
    rules_ = OverlayRules(engine_, shown_, settings_);
    std::vector<Rule> screen;
    if (rulesScene_ == kTreatmentScene) {
        screen = TreatmentRules(engine_, settings_.taps);
    } else if (WholeApp()) {
        screen = ScreenRules(engine_, shown_, progress_);
    }
    for (Rule& rule : screen) rules_.push_back(std::move(rule));
    gates_.clear();
    ruleGate_.clear();
    for (const Rule& rule : rules_) {
        int gate = -1;
        if (rule.shownWhen) {
            const auto at = std::find(gates_.begin(), gates_.end(), rule.shownWhen);
            gate = static_cast<int>(at - gates_.begin());
            if (at == gates_.end()) gates_.push_back(rule.shownWhen);
        }
        ruleGate_.push_back(gate);
    }
    gateOpen_.assign(gates_.size(), -1);
}

bool AutoplayPlayer::Open(std::size_t r) {
    const int gate = ruleGate_[r];
    if (gate < 0) return true;
    std::int8_t& open = gateOpen_[static_cast<std::size_t>(gate)];
    if (open < 0) open = (*gates_[static_cast<std::size_t>(gate)])() ? 1 : 0;
    return open == 1;
}

void AutoplayPlayer::Tick() {
    if (state_ != State::Playing) return;
    const std::string& scene = engine_.activeSceneName();
    if (WholeApp() && engine_.application().quitRequested()) {
        state_ = State::Finished;
        message_ = "quit from the main menu after " + std::to_string(progress_.roundsPlayed) +
                   " treatments";
        return;
    }
    if (scene == kEndScene && rulesScene_ == kTreatmentScene) ++progress_.roundsPlayed;
    if (scene == kEndScene && !WholeApp()) {
        state_ = State::Finished;
        message_ = "reached " + scene;
        return;
    }
    if (scene != rulesScene_ || SceneMark(engine_) != rulesSceneMark_) {
        BuildRules();
        lastActionAt_ = engine_.time().runTime();
    }
    // Nothing on screen changes within a tick: each stage is looked at once.
    std::fill(gateOpen_.begin(), gateOpen_.end(), std::int8_t{-1});
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        if (rules_[r].watch && Open(r)) rules_[r].watch();
    }
    hand_.Tick();
    if (hand_.busy()) return;

    // Under a full-screen ad that never closes game time stands still: its real time counts too,
    // so the player gives up instead of waiting for ever.
    const double now = engine_.time().runTime();
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        const Rule& rule = rules_[r];
        if (!Open(r) || !rule.ready()) continue;
        // Look before acting, as a person would; the rule must still hold after the look.
        const double real = engine_.time().realTime;
        if (lookUntil_ < 0.0) lookUntil_ = real + settings_.pauseBetweenActions;
        if (real + 1e-9 < lookUntil_) return;
        lookUntil_ = -1.0;
        if (rule.step == stopBefore_) {
            state_ = State::Stopped;
            message_ = "stopped before step '" + rule.step + "'";
            stopBefore_.clear();
            return;
        }
        repeats_ = (!steps_.empty() && steps_.back() == rule.step) ? repeats_ + 1 : 0;
        if (repeats_ >= kMaxRepeats) {
            state_ = State::Stuck;
            message_ = "stuck at step '" + rule.step + "': it was done " +
                       std::to_string(kMaxRepeats) + " times in a row and nothing else came up";
            spdlog::error("autoplay: {}", message_);
            return;
        }
        steps_.push_back(rule.step);
        engine_.trace().Write("autoplay", {{"step", rule.step}});
        rule.act(hand_);
        lastActionAt_ = now;
        hand_.Tick();
        return;
    }
    lookUntil_ = -1.0;
    if (now - lastActionAt_ >= settings_.stuckAfter) {
        state_ = State::Stuck;
        const std::string last =
            steps_.empty() ? std::string("the start of ") + scene : steps_.back();
        message_ = "stuck after step '" + last + "': nothing to do for " +
                   std::to_string(static_cast<int>(settings_.stuckAfter)) +
                   " s of game time (with real time while a full-screen ad held it)";
        spdlog::error("autoplay: {}", message_);
    }
}

}  // namespace autoplay
