#include "autoplay/MonkeyInput.h"

#include "autoplay/Sight.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Collider2D.h"

namespace autoplay {

using engine::Node;
using engine::Vec2;

namespace {

bool WantsPointer(const Node& n) {
    for (const auto& c : n.components()) {
        const auto* b = dynamic_cast<const engine::Behaviour*>(c.get());
        if (b && b->isActiveAndEnabled() && b->PointerEvents() != engine::kPointerNone) return true;
    }
    return false;
}

// Where a carried thing may be meant to go: every shown node with a collider.
std::vector<Node*> DropTargets(const engine::Engine& engine) {
    std::vector<Node*> out;
    engine.VisitActive([&](Node& n) {
        if (n.GetComponent<engine::Collider2D>()) out.push_back(&n);
        return true;
    });
    return out;
}

}  // namespace

MonkeyInput::MonkeyInput(engine::Engine& engine, std::mt19937_64& random)
    : engine_(engine), random_(random), hand_(engine) {}

std::vector<Node*> MonkeyInput::Touchable(const engine::Engine& engine) {
    std::vector<Node*> out;
    // An empty list makes AimPoint fall back to a random point, so gestures go on while touches
    // are off.
    if (!engine.InputDispatcherActive()) return out;
    engine.VisitActive([&](Node& n) {
        if (WantsPointer(n) && Seen(&n) && OnTop(engine, &n)) out.push_back(&n);
        return true;
    });
    return out;
}

double MonkeyInput::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
}

int MonkeyInput::Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

Vec2 MonkeyInput::RandomPoint() {
    const auto& screen = engine_.screen();
    // Braces evaluate left to right, so x is drawn before y and a seed repeats the same point.
    return screen.ScreenToWorld({static_cast<float>(Uniform(0.0, screen.width())),
                                 static_cast<float>(Uniform(0.0, screen.height()))});
}

Vec2 MonkeyInput::AimPoint(const std::vector<Node*>& touchable) {
    // The empty test comes first: Between would otherwise get an upper bound of -1.
    if (touchable.empty() || Uniform(0.0, 1.0) >= kAimAtNodes) return RandomPoint();
    const Node* n =
        touchable[static_cast<std::size_t>(Between(0, static_cast<int>(touchable.size()) - 1))];
    // Somewhere on the node, most often near its middle, as a finger lands.
    const Vec2 half = n->WorldRect().size * 0.5f;
    // The spread scales both offsets: with half.x 100, spread 0.4 and a draw of -0.5, the point
    // lies 20 left of the centre. It stays within 80% of the half size.
    const float spread = static_cast<float>(Uniform(0.0, 0.8));
    return n->position().xy() + Vec2{static_cast<float>(Uniform(-1.0, 1.0)) * half.x * spread,
                                     static_cast<float>(Uniform(-1.0, 1.0)) * half.y * spread};
}

bool MonkeyInput::GuidedStep() {
    if (!guide_ || guide_->state() != AutoplayPlayer::State::Playing) {
        // A player that gave up (the monkey left things where its rules expect nothing) starts
        // looking afresh.
        AutoplaySettings settings;
        settings.pauseBetweenActions = 0.0;
        settings.rounds = 100;
        settings.consent = Uniform(0.0, 1.0) < 0.5;
        guide_ = std::make_unique<AutoplayPlayer>(engine_, hand_, settings);
    }
    guide_->Tick();
    // An idle hand here means the player found nothing to do, and BeginGesture goes on to a random
    // gesture in the same frame.
    return hand_.busy();
}

bool MonkeyInput::BeginGesture() {
    ++gestures_;
    if (Uniform(0.0, 1.0) < kGuided && GuidedStep()) return true;
    const std::vector<Node*> touchable = Touchable(engine_);
    const Vec2 at = AimPoint(touchable);
    const double pick = Uniform(0.0, 1.0);
    if (pick < 0.5) {
        hand_.Tap(at, Uniform(0.0, 0.2));
    } else if (pick < 0.75) {
        // A drag through a few points: often onto something a tool could be meant for.
        const std::vector<Node*> targets = DropTargets(engine_);
        std::vector<Vec2> path;
        for (int leg = Between(1, 4); leg > 0; --leg) {
            if (!targets.empty() && Uniform(0.0, 1.0) < 0.6) {
                path.push_back(targets[static_cast<std::size_t>(
                                           Between(0, static_cast<int>(targets.size()) - 1))]
                                   ->position()
                                   .xy());
            } else {
                path.push_back(RandomPoint());
            }
        }
        // One draw after the other: the order of a call's arguments is the compiler's to choose,
        // and two compilers choose differently.
        const int framesPerLeg = Between(2, 20);
        const double rest = Uniform(0.0, 0.5);
        hand_.DragAlong(at, path, framesPerLeg, rest);
    } else if (pick < 0.92) {
        hand_.Hold(at, Uniform(0.4, 3.0));
    } else if (pick < 0.96) {
        hand_.BackKey();
    } else {
        hand_.Wait(Uniform(0.5, 4.0));
    }
    return false;
}

void MonkeyInput::Tick() {
    const double now = engine_.time().realTime;
    if (hand_.busy()) {
        hand_.Tick();
    } else if (now + 1e-9 >= nextGestureAt_) {
        // A guided step has already ticked the hand; a second tick would advance it twice in one
        // frame.
        if (!BeginGesture()) hand_.Tick();
    } else {
        // Leaving here keeps the pause already drawn; going on would draw a new one each idle
        // frame and push the next gesture back.
        return;
    }
    // A short look between gestures, from the moment the last one is over.
    if (!hand_.busy()) nextGestureAt_ = now + Uniform(0.05, 0.8);
}

}  // namespace autoplay
