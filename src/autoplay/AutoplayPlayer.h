#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/Hand.h"
#include "autoplay/ShownIndex.h"
#include "platform/engine/Engine.h"

namespace autoplay {

struct AutoplaySettings {
    // How long the player looks at the screen before each action, in real seconds.
    double pauseBetweenActions = 0.35;
    // Gives up when no action has been possible for this long, in game seconds (real seconds
    // while a full-screen ad holds the game).
    double stuckAfter = 60.0;
    // 0: plays the treatment scene it starts in and finishes when the end screen loads.
    // N > 0: plays the whole app from its first screen, N treatments one after the other, then
    // quits from the main menu's quit pop-up.
    int rounds = 0;
    // The patient chosen on the carousel; -1 chooses the one the store holds.
    int patient = -1;
    // The answer the player gives a consent form: "Consent", or "Do not consent" when false.
    bool consent = true;
    // Taps only: every tool is picked up with a tap and set down with another, the plungers
    // take taps and the microscope's glass is sent to a tapped spot; no finger ever drags.
    bool taps = false;
};

// How far a whole-app run has come: the screens' rules read it.
struct AppProgress {
    int rounds = 0;
    int roundsPlayed = 0;      // treatments that reached the end screen
    int patient = -1;          // the carousel's choice, fixed at the first look at the carousel
    bool linkVisited = false;  // family mode: the privacy page was asked for, through the gate
};

// One thing a person can do when they see it: `ready` looks only at what is visible (hint hands,
// tools on the tray, buttons that can be pressed), `act` gestures with the hand.
// `watch`, if set, is shown the screen on every tick, busy or not, so a rule can remember what it
// saw (a hint that came and went) between its checks.
// `shownWhen`, if set, is what must be on screen for the rule to look at anything (the stage it
// belongs to): while it says no, neither `watch` nor `ready` is called. Rules that share it share
// one look a tick.
struct Rule {
    std::string step;
    std::function<bool()> ready;
    std::function<void(Hand&)> act;
    std::function<void()> watch;
    std::shared_ptr<const std::function<bool()>> shownWhen;
};

// Plays the treatment scene, or the whole app, through pointer events and the back key only.
// Call Tick() once before each engine step.
class AutoplayPlayer {
  public:
    // Stopped: a step named to StopBefore() was due, and the player left it undone.
    enum class State { Playing, Finished, Stuck, Stopped };

    // With a finger of its own, or with `hand`, which must outlive the player.
    explicit AutoplayPlayer(engine::Engine& engine, AutoplaySettings settings = {});
    AutoplayPlayer(engine::Engine& engine, Hand& hand, AutoplaySettings settings = {});
    AutoplayPlayer(const AutoplayPlayer&) = delete;
    AutoplayPlayer& operator=(const AutoplayPlayer&) = delete;

    void Tick();
    // The next time `step` is due (its rule still holds after the look), stop instead of doing
    // it, so that someone else can act. Called while stopped, it plays on from what the screen
    // shows now; an empty step plays on without stopping.
    void StopBefore(std::string step);
    State state() const { return state_; }
    const std::string& message() const { return message_; }
    // The steps acted on so far, in order.
    const std::vector<std::string>& steps() const { return steps_; }
    // Treatments played to the end screen so far.
    int roundsPlayed() const { return progress_.roundsPlayed; }

  private:
    void BuildRules();
    // Whether rule `r` may look at the screen in this tick (its `shownWhen`, asked once a tick).
    bool Open(std::size_t r);

    bool WholeApp() const { return settings_.rounds > 0; }

    engine::Engine& engine_;
    AutoplaySettings settings_;
    AppProgress progress_;
    Hand ownHand_;
    Hand& hand_;
    // The names the rules look for, answered from one walk after each change of the tree.
    ShownIndex shown_;
    std::vector<Rule> rules_;
    // The distinct `shownWhen` of the rules, each rule's among them (-1: none), and this tick's
    // answers (-1: not asked yet).
    std::vector<std::shared_ptr<const std::function<bool()>>> gates_;
    std::vector<int> ruleGate_;
    std::vector<std::int8_t> gateOpen_;
    std::string rulesScene_;
    engine::NodeHandle
        rulesSceneMark_;  // tells a reload of the same scene from the one the rules were built for
    std::vector<std::string> steps_;
    std::string stopBefore_;
    State state_ = State::Playing;
    std::string message_;
    double lastActionAt_ = 0.0;
    double lookUntil_ = -1.0;
    int repeats_ = 0;
};

// The rules of the treatment scene, built against its node tree (see TreatmentRules.cpp).
// With `taps`, its gestures are taps only.
std::vector<Rule> TreatmentRules(engine::Engine& engine, bool taps = false);
// The rules of the screen on show, other than the treatment scene (see AppRules.cpp). They find
// the controls by name through `index`, which must outlive them.
std::vector<Rule> ScreenRules(engine::Engine& engine, ShownIndex& index, AppProgress& progress);
// What may lie over any screen and comes first: a consent form to answer, a full-screen ad to
// close once its close button shows, a parental gate to answer (see AppRules.cpp).
std::vector<Rule> OverlayRules(engine::Engine& engine, ShownIndex& index,
                               const AutoplaySettings& settings);

}  // namespace autoplay
