// The autoplay player's knowledge of the treatment scene "6-MainGame": for every step of every
// stage, the hint or control that shows the step is due and the gesture that does it. Each rule
// looks only at what a person sees (hint hands, tools on the tray, buttons that take a tap);
// the lock flags stay unread. The nodes are found through GameManager's fields, as the stage
// behaviours find them.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "autoplay/Sight.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/tools/stage1/BpMachine.h"
#include "game/tools/stage5/MagnifierGlass.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Image.h"
#include "platform/engine/Screen.h"

namespace autoplay {
namespace {

using engine::Node;
using engine::Vec2;

constexpr double kOnce = std::numeric_limits<double>::infinity();
// How long a person waits, with the hint still up, before trying a gesture again.
constexpr double kRetry = 3.0;
// A tool's hint goes as soon as it is picked up: still there, the tool did not come (it may be
// shown a moment before it can be taken).
constexpr double kDropAgain = 1.5;
// A calm pump: each counted press locks the pump for 0.3 s.
constexpr double kPumpPace = 0.35;
// A second tap on the veins, when the first showed nothing.
constexpr double kTapAgain = 0.6;
// A plunger pushed to the screen's edge may not have reached the end; the hint stays 1 s after it
// has.
constexpr double kPlungerAgain = 2.5;
// The wipe and the cotton take one rub per entry: 20 entries fill the mark.
constexpr int kRubStrokes = 20;
// Each frame of a carried tool moves about this far: slow enough for every physics tick to see
// the way, and past the drag threshold from the first frame.
constexpr float kCarryStep = 35.0f;
constexpr float kMinStep = 14.0f;
// A bacterium the glass is parked on.
constexpr float kOnTheGlass = 40.0f;
// A treatment that shows no result after this long is tried again.
constexpr double kTreatAgain = 8.0;
constexpr double kSteerAtMost = 8.0;
// How far the glass may drift away from the bacterium it is steered to before the finger lets go.
constexpr float kWrongWay = 30.0f;
constexpr int kWrongWaysTold = 3;

// What the player sees of the treatment scene.
class View {
  public:
    View(engine::Engine& engine, GameManager& gm, bool taps)
        : engine_(engine), gm_(gm), taps_(taps) {}
    // Whether the player plays with taps only.
    bool taps() const { return taps_; }

    GameManager& gm() const { return gm_; }
    engine::Engine& engine() const { return engine_; }
    int patient() const { return gm_.CharacterNumber(); }
    int variant() const { return GameManager::VariantOf(patient()); }
    double now() const { return engine_.time().gameTime; }

    static bool Shown(const Node* n) { return autoplay::Shown(n); }
    static bool Seen(const Node* n) { return autoplay::Seen(n); }
    // A node down a path of child indices; nullptr if the start is missing.
    static Node* At(Node* n, const std::vector<int>& path) {
        for (int i : path) {
            if (!n) return nullptr;
            n = n->GetChild(i);
        }
        return n;
    }
    static Node* NodeOf(const engine::ClipPlayer* player) {
        return player ? player->node() : nullptr;
    }

    bool TakesTouches() const { return engine_.InputDispatcherActive(); }
    // The stage pop-up lies over the stage: nothing under it is played while it is up.
    bool Covered() const { return Shown(gm_.popUp); }
    // A tool a finger can pick up now.
    bool Reachable(const Node* n) const { return Seen(n) && TakesTouches(); }
    // A control that answers a tap now.
    bool Clickable(const Node* n) const { return autoplay::Clickable(engine_, n); }

    // The body target on screen with the tag.
    Node* Target(const std::string& tag) const {
        Node* found = nullptr;
        engine_.VisitActive([&](Node& n) {
            if (n.CompareTag(tag) && n.GetComponent<ToolCollider>()) found = &n;
            return found == nullptr;
        });
        return found;
    }
    // A place on the screen where a press reaches no control.
    Vec2 FreeSpot() const {
        const Vec2 candidates[] = {{960, 540},  {960, 300}, {700, 540},
                                   {1250, 540}, {960, 800}, {400, 600}};
        for (Vec2 c : candidates) {
            if (!engine_.PointerTargetAtWorld(c)) return c;
        }
        return candidates[0];
    }

  private:
    engine::Engine& engine_;
    GameManager& gm_;
    bool taps_;
};

using ViewPtr = std::shared_ptr<View>;
using Test = std::function<bool()>;
using Gesture = std::function<void(Hand&)>;
// Finds a node of the scene as it stands now; nullptr while it is missing.
using Find = std::function<Node*()>;
// Finds the nodes under one node by their path of child indices: hints({4, 1}).
using FindUnder = std::function<Find(std::vector<int>)>;

Vec2 Where(const Node& n) { return n.position().xy(); }

FindUnder Under(Find root) {
    return [root = std::move(root)](std::vector<int> path) -> Find {
        return [root, path = std::move(path)] { return View::At(root(), path); };
    };
}

// The first entry of a GameManager list of nodes, as the single-arrangement stages use it.
Find FirstOf(const std::vector<Node*>& list) {
    return [&list]() -> Node* { return list.empty() ? nullptr : list.front(); };
}

// A tool on the tray, found through the clip player GameManager holds for it.
Find Icon(GameManager& gm, engine::ClipPlayer* GameManager::*field) {
    return [&gm, field] { return View::NodeOf(gm.*field); };
}

// --- Gestures ---------------------------------------------------------------------------------

// With taps only, a tool is picked up with one tap and set down with another; the tool rests on
// its target for a moment before it can be tapped again.
constexpr double kBetweenTaps = 0.15;
constexpr int kPlungerTaps = 5;

void Carry(const View& view, Hand& hand, Vec2 from, Vec2 to) {
    if (view.taps()) {
        hand.Tap(from);
        hand.Wait(kBetweenTaps);
        hand.Tap(to);
        hand.Wait(kBetweenTaps);
        return;
    }
    const float distance = (to - from).Length();
    int frames = std::clamp(static_cast<int>(distance / kCarryStep), 8, 40);
    frames = std::max(1, std::min(frames, static_cast<int>(distance / kMinStep)));
    hand.Drag(from, to, frames);
}

// Carries `tool` onto the body target tagged `targetTag`.
Gesture DropOnto(ViewPtr view, Find tool, std::string targetTag) {
    return [view, tool = std::move(tool), targetTag = std::move(targetTag)](Hand& hand) {
        Node* t = tool();
        Node* target = view->Target(targetTag);
        if (!t || !target) {
            spdlog::warn("autoplay: no {} on screen to carry the tool to", targetTag);
            hand.Wait(0.5);
            return;
        }
        Carry(*view, hand, Where(*t), Where(*target));
    };
}

Gesture TapOn(Find control) {
    return [control = std::move(control)](Hand& hand) {
        if (Node* n = control()) hand.Tap(Where(*n));
    };
}

// Pushes a plunger (up) or pulls it (down) along its length, from near one end and no further
// than the screen's edge, over enough frames for the injection to follow it.
Gesture MovePlunger(ViewPtr view, Find plunger, bool up) {
    return [view, plunger = std::move(plunger), up](Hand& hand) {
        Node* n = plunger();
        if (!n) return;
        const engine::Rect r = n->WorldRect();
        if (view->taps()) {
            // Each tap moves the plunger a step the way it is due.
            for (int i = 0; i < kPlungerTaps; ++i) {
                hand.Tap(r.center);
                hand.Wait(kBetweenTaps);
            }
            return;
        }
        const float length = r.size.y;
        const float sign = up ? 1.0f : -1.0f;
        const Vec2 from = r.center - Vec2{0, sign * 0.4f * length};
        const float edge = up ? engine::Screen::kReferenceHeight - 2.0f : 2.0f;
        float toY = from.y + sign * 1.3f * length;
        toY = up ? std::min(toY, edge) : std::max(toY, edge);
        hand.Drag(from, {from.x, toY}, 30);
    };
}

// Rubs `tool` back and forth across the target tagged `targetTag`, one entry per stroke.
Gesture RubOnto(ViewPtr view, Find tool, std::string targetTag) {
    return [view, tool = std::move(tool), targetTag = std::move(targetTag)](Hand& hand) {
        Node* t = tool();
        Node* target = view->Target(targetTag);
        if (!t || !target) {
            hand.Wait(0.5);
            return;
        }
        if (!view->taps()) {
            hand.Rub(*t, *target, kRubStrokes);
            return;
        }
        // Picked up with a tap, the tool touches the target once a tap until it is done.
        hand.Tap(Where(*t));
        for (int i = 0; i < kRubStrokes; ++i) {
            hand.Wait(kBetweenTaps);
            hand.Tap(Where(*target));
        }
        hand.Wait(kBetweenTaps);
    };
}

// --- Rules ------------------------------------------------------------------------------------

struct Latch {
    bool acted = false;
    double at = 0.0;
};

// A rule that acts when the game shows its hint. It acts once on a showing and waits for the
// hint to go before acting on it again; if the hint is still up `retryAfter` game seconds
// later, the gesture did not take and the person tries again. `can` holds the controls that
// must answer as well (may be empty).
Rule OnHint(ViewPtr view, std::string step, Test shows, Test can, double retryAfter, Gesture act,
            bool onThePopUp = false) {
    auto latch = std::make_shared<Latch>();
    Rule rule;
    rule.step = std::move(step);
    rule.watch = [shows, latch] {
        if (!shows()) latch->acted = false;
    };
    rule.ready = [view, shows, can, latch, retryAfter, onThePopUp] {
        if (view->Covered() != onThePopUp) return false;
        if (!shows() || (can && !can())) return false;
        return !latch->acted || view->now() - latch->at >= retryAfter;
    };
    rule.act = [view, latch, act = std::move(act)](Hand& hand) {
        latch->acted = true;
        latch->at = view->now();
        act(hand);
    };
    return rule;
}

// The hint at the tray shows which tool to take; the tool goes onto its target.
Rule DropRule(ViewPtr view, std::string step, Find hint, Find tool, std::string targetTag) {
    return OnHint(
        view, std::move(step), [hint] { return View::Shown(hint()); },
        [view, tool] { return view->Reachable(tool()); }, kDropAgain,
        DropOnto(view, tool, std::move(targetTag)));
}

Rule TapRule(ViewPtr view, std::string step, Find hint, Find control, double retryAfter) {
    return OnHint(
        view, std::move(step), [hint] { return View::Shown(hint()); },
        [view, control] { return view->Clickable(control()); }, retryAfter, TapOn(control));
}

// A stage's rules look at nothing while its root is off: only the stage on screen is played.
using OnScreen = std::shared_ptr<const std::function<bool()>>;
OnScreen StageShown(ViewPtr view, engine::Node* GameManager::*root) {
    return std::make_shared<const std::function<bool()>>(
        [view, root] { return View::Shown(view->gm().*root); });
}

// --- The pop-up ---------------------------------------------------------------------------------

void AddPopUpRule(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto popUp = [&gm] { return gm.popUp; };
    auto ok = [&gm]() -> Node* {
        auto* button = gm.popUp ? gm.popUp->GetComponentInChildren<engine::Button>() : nullptr;
        return button ? button->node() : nullptr;
    };
    // Once it has come up, and not while it shrinks away after OK: a moving button is missed.
    auto still = [&gm] {
        auto* clips = gm.popUp->GetComponent<engine::ClipPlayer>();
        return !clips || !clips->isPlaying();
    };
    rules.push_back(OnHint(
        view, "close the pop-up", [popUp] { return View::Shown(popUp()); },
        [view, ok, still] { return still() && view->Clickable(ok()); }, 4.0, TapOn(ok), true));
}

// --- Stage 1 ------------------------------------------------------------------------------------

void AddStage1Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto hints =
        Under([view, &gm] { return gm.scene1charactersToolhandPointers[view->patient()]; });
    rules.push_back(DropRule(view, "drop the blood-pressure machine on the arm", hints({0, 0}),
                             Icon(gm, &GameManager::bpMachineIdleAnimation),
                             "BP-Machine_Collider"));

    auto pump = [view, &gm]() -> Node* {
        Node* machine = View::At(gm.characterToolUse[view->patient()], {0});
        auto* bp = machine ? machine->GetComponentInChildren<BpMachine>() : nullptr;
        return bp ? bp->node() : nullptr;
    };
    auto pumpFree = [view, pump] {
        Node* n = pump();
        if (!view->Clickable(n)) return false;
        auto* bp = n->GetComponent<BpMachine>();
        return !View::Shown(bp->pressingTooMuchPumpObject);
    };
    auto pressHint = hints({0, 2});
    rules.push_back(OnHint(
        view, "press the pump", [pressHint] { return View::Shown(pressHint()); }, pumpFree,
        kPumpPace, TapOn(pump)));

    rules.push_back(DropRule(view, "drop the thermometer in the mouth", hints({1, 0}),
                             Icon(gm, &GameManager::thermometerIdleAnimation),
                             "Thermometer_Collider"));
    rules.push_back(DropRule(view, "drop the stethoscope on the chest", hints({2, 0}),
                             Icon(gm, &GameManager::sthethoscopeIdleAnimation),
                             "Sthethoscope_Collider"));
}

// --- Stage 2 ------------------------------------------------------------------------------------

void AddStage2Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto hints =
        Under([view, &gm] { return gm.scene2CharactersToolHandPointers[view->patient()]; });
    auto mask = Icon(gm, &GameManager::oxygenMaskIdleAnimation);
    rules.push_back(DropRule(view, "drop the oxygen mask on the face", hints({0, 0}), mask,
                             "OxygenMask_Collider"));

    // No hint points at the medicine: it is due once the mask has been on the face and come off.
    enum class Mask { NotYet, OnTheFace, Done };
    auto state = std::make_shared<Mask>(Mask::NotYet);
    auto medicine = Icon(gm, &GameManager::medicineIdleAnimation);
    auto maskDone = [view, &gm, state, medicine] {
        if (!View::Shown(gm.scene2)) return false;
        const bool worn = View::Shown(View::At(gm.scene2CharacterToolUse[view->patient()], {0}));
        if (*state == Mask::NotYet && worn) *state = Mask::OnTheFace;
        if (*state == Mask::OnTheFace && !worn) *state = Mask::Done;
        return *state == Mask::Done && View::Seen(medicine());
    };
    rules.push_back(OnHint(
        view, "drop the medicine in the mouth", maskDone,
        [view, medicine] { return view->Reachable(medicine()); }, 5.0,
        DropOnto(view, medicine, "Medicine_Collider")));
}

// --- Stage 3 ------------------------------------------------------------------------------------

void AddStage3Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto H = Under([&gm] { return gm.scene3CharactersToolUseHandPointers; });
    auto T = Under(FirstOf(gm.scene3CharactersToolsUse));
    auto A = Under(FirstOf(gm.scene3CharactersHand));

    rules.push_back(DropRule(view, "drop the tourniquet on the arm", H({0, 0}),
                             Icon(gm, &GameManager::handTightIdleAnimation), "HandTight_Collider"));
    rules.push_back(TapRule(view, "tap the tourniquet", H({0, 2}), T({0}), kRetry));
    rules.push_back(TapRule(view, "squeeze the hand", H({1}), A({6}), kRetry));
    rules.push_back(TapRule(view, "tap the veins", H({2}), A({7}), kTapAgain));

    // The wipe's group stays up for the rest of the stage: the wipe is due until the drip's hint
    // comes (1 s after the arm is clean) or the wipe is put away.
    auto wipe = Icon(gm, &GameManager::wipeIdleAnimation);
    auto wipeHints = H({3});
    auto dripHints = H({4});
    rules.push_back(OnHint(
        view, "rub the wipe on the veins",
        [wipeHints, dripHints, wipe] {
            return View::Shown(wipeHints()) && !View::Shown(dripHints()) && View::Seen(wipe());
        },
        [view, wipe] { return view->Reachable(wipe()); }, 4.0,
        RubOnto(view, wipe, "Wipe_Collider")));

    rules.push_back(DropRule(view, "drop the drip on the vein", H({4, 0}),
                             Icon(gm, &GameManager::dripIdleAnimation), "Drip_Collider"));
    rules.push_back(DropRule(view, "hang the blood bottle on the drip", H({5, 0}),
                             Icon(gm, &GameManager::dripBottleIdleAnimation),
                             "DripBottle_Collider"));
    rules.push_back(DropRule(
        view, "put the filled bottle in the bag", H({5, 2}), [&gm] { return gm.bloodBottleFilled; },
        "DripBottleFilled_Collider"));

    // 4/1 points at the drip-removal control once the bag is gone (it is the drip's held hint
    // before).
    auto removal = T({12});
    auto removalHint = H({4, 1});
    rules.push_back(OnHint(
        view, "take the drip out",
        [removal, removalHint] { return View::Shown(removalHint()) && View::Shown(removal()); },
        [view, removal] { return view->Clickable(removal()); }, kRetry, TapOn(removal)));
}

// --- Stage 4 ------------------------------------------------------------------------------------

void AddStage4Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto H = Under([&gm] { return gm.Scene4HandPointers; });
    rules.push_back(DropRule(view, "bring the syringe over the plate", H({0, 0}),
                             Icon(gm, &GameManager::syringIdleAnimation), "Syring_Collider"));
    rules.push_back(TapRule(view, "push the syringe handle", H({0, 2}),
                            Under([&gm] { return gm.scene4ToolUse; })({0, 0}), 0.4));
    rules.push_back(DropRule(view, "put the plate under the microscope", H({1}),
                             Icon(gm, &GameManager::plateIdleAnimation), "Plate_Collider"));
}

// --- Stage 5 ------------------------------------------------------------------------------------

// What the player remembers of the bacteria: which it has treated, and when. It keeps handles,
// so a node freed meanwhile is never touched nor mistaken for a new one at its address.
struct Microscope {
    std::vector<std::pair<engine::NodeHandle, double>> treated;
    engine::NodeHandle glass;
    int wrongWays = 0;  // steers in a row after which the glass went away from its bacterium

    bool Untreated(const Node* b, double now) const {
        for (const auto& [node, at] : treated) {
            if (node == b->handle()) return now - at >= kTreatAgain;
        }
        return true;
    }
    void Treat(const Node* b, double now) {
        if (!b) return;
        for (auto& entry : treated) {
            if (entry.first == b->handle()) {
                entry.second = now;
                return;
            }
        }
        treated.emplace_back(b->handle(), now);
    }
};

void AddStage5Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto scope = std::make_shared<Microscope>();
    auto glass = [view, &gm, scope]() -> Node* {
        if (!View::Shown(gm.scene5)) return nullptr;
        if (!scope->glass) {
            if (auto* g = view->engine().FindObjectOfType<MagnifierGlass>())
                scope->glass = g->node()->handle();
        }
        Node* g = view->engine().Resolve(scope->glass);
        return View::Shown(g) ? g : nullptr;
    };
    auto offered = [&gm]() -> Node* {
        if (!View::Shown(gm.scene5ToolIdle)) return nullptr;
        for (int i = 0; i < gm.scene5ToolIdle->childCount(); ++i) {
            Node* tool = gm.scene5ToolIdle->GetChild(i);
            if (View::Shown(tool)) return tool;
        }
        return nullptr;
    };
    // The visible, untreated bacterium nearest to `at`, and how far it is.
    auto nearest = [view, &gm, scope](Vec2 at, float& distance) -> Node* {
        Node* best = nullptr;
        distance = std::numeric_limits<float>::max();
        for (Node* b : gm.bactarias) {
            if (!View::Shown(b) || !scope->Untreated(b, view->now())) continue;
            const float d = (Where(*b) - at).Length();
            if (d < distance) {
                distance = d;
                best = b;
            }
        }
        return best;
    };
    auto parkedOn = [glass, nearest]() -> Node* {
        Node* g = glass();
        if (!g) return nullptr;
        float d = 0;
        Node* b = nearest(Where(*g), d);
        return b && d <= kOnTheGlass ? b : nullptr;
    };

    // The glass has found a bacterium and offers its tool: the tool goes onto the bacterium.
    rules.push_back(OnHint(
        view, "treat the bacterium under the glass",
        [offered, parkedOn] { return offered() && parkedOn(); },
        [view, offered] { return view->Reachable(offered()); }, kRetry,
        [view, scope, offered, parkedOn](Hand& hand) {
            Node* tool = offered();
            Node* bacterium = parkedOn();
            scope->Treat(bacterium, view->now());
            Carry(*view, hand, Where(*tool), Where(*bacterium));
        }));

    // The blue dropper on its bacterium: squeeze it.
    auto dropperButton = Under(Icon(gm, &GameManager::blueDropperIdleAnimation))({0});
    auto dropperReady = [dropperButton] {
        Node* n = dropperButton();
        const auto* button = n ? n->GetComponent<engine::Button>() : nullptr;
        return View::Seen(n) && button && button->clickable();
    };
    rules.push_back(OnHint(
        view, "squeeze the blue dropper", dropperReady,
        [view, dropperButton] { return view->Clickable(dropperButton()); }, kOnce,
        TapOn(dropperButton)));

    // Nothing on offer and a bacterium still to treat: hold the stick and move the glass to it.
    // The glass goes the other way from the finger's displacement.
    auto steerable = [glass, offered, nearest] {
        Node* g = glass();
        if (!g || offered()) return false;
        float d = 0;
        return nearest(Where(*g), d) != nullptr;
    };
    // The finger lets go once the glass has found a bacterium, or when the glass goes the wrong
    // way (a stick that came alive under a held finger steers from where the finger was then).
    rules.push_back(OnHint(
        view, "steer the glass to a bacterium", steerable, nullptr, 0.5,
        [view, scope, glass, offered, nearest](Hand& hand) {
            Node* g = glass();
            float d = 0;
            Node* b = nearest(Where(*g), d);
            if (!b || d <= 0.0f) return;
            const Vec2 way = (Where(*b) - Where(*g)) / d;
            const Vec2 from = Where(*g);
            // The finger is held over frames: the bacterium is kept by its handle.
            auto found = [view, scope, glass, offered, target = b->handle(), d, from] {
                Node* now = glass();
                Node* b = view->engine().Resolve(target);
                if (!now || !View::Shown(b)) return true;
                if (offered()) {
                    scope->wrongWays = 0;
                    return true;
                }
                const Vec2 at = Where(*now);
                if ((Where(*b) - at).Length() <= d + kWrongWay) return false;
                // Once can be a stick that came alive under the finger; again and
                // again, the glass does not follow the stick.
                const auto level = ++scope->wrongWays == kWrongWaysTold ? spdlog::level::warn
                                                                        : spdlog::level::info;
                spdlog::log(level,
                            "autoplay: steered towards {} at ({:.0f}, {:.0f}), the glass went from "
                            "({:.0f}, {:.0f}) to ({:.0f}, {:.0f})",
                            b->Path(), Where(*b).x, Where(*b).y, from.x, from.y, at.x, at.y);
                return true;
            };
            if (view->taps()) {
                // A tap on the bacterium sends the glass there.
                hand.Tap(Where(*b));
                hand.Watch(found, kSteerAtMost);
                return;
            }
            hand.Steer(view->FreeSpot(), way * -120.0f, found, kSteerAtMost);
        }));
}

// --- Stage 6 ------------------------------------------------------------------------------------

void AddStage6Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto H = Under([&gm] { return gm.scene6HandPointers; });
    // The tool-use node and the arm of the patient's arrangement of the stage.
    auto U = Under([view, &gm] { return gm.scene6CharacterToolsUse[view->variant()]; });
    auto arm = Under([view, &gm] { return gm.scene6CharacterHands[view->variant()]; });

    rules.push_back(TapRule(view, "squeeze the hand (stage 6)", H({0}), arm({6}), kRetry));
    rules.push_back(TapRule(view, "tap the veins (stage 6)", H({1}), arm({7}), kTapAgain));
    rules.push_back(DropRule(view, "put the injection into the bottle", H({2, 0}),
                             Icon(gm, &GameManager::injectionIdleAnimation),
                             "InjectionBottle_Collider"));

    auto injection = U({0});
    auto plungerRule = [view, injection](std::string step, Find hint, bool up) {
        return OnHint(
            view, std::move(step),
            [hint, injection] { return View::Shown(hint()) && View::Shown(injection()); },
            [view, injection] { return view->Reachable(injection()); }, kPlungerAgain,
            MovePlunger(view, injection, up));
    };
    rules.push_back(plungerRule("push the plunger to fill the injection", H({5, 0}), true));
    rules.push_back(OnHint(
        view, "carry the injection to the hand",
        [injection, way = H({2, 1})] { return View::Shown(way()) && View::Shown(injection()); },
        [view, injection] { return view->Reachable(injection()); }, kDropAgain,
        DropOnto(view, injection, "InjectionHand_Collider")));
    rules.push_back(plungerRule("pull the plunger to empty the injection", H({5, 1}), false));

    // The cotton's hint goes with the first rub; the mark it leaves stays until it is full.
    auto cotton = Icon(gm, &GameManager::cottonIdleAnimation);
    auto cottonHints = H({3});
    auto bandageHints = H({4});
    auto mark = U({2});
    rules.push_back(OnHint(
        view, "rub the cotton on the spot",
        [cottonHints, bandageHints, mark, cotton] {
            return (View::Shown(cottonHints()) || View::Shown(mark())) &&
                   !View::Shown(bandageHints()) && View::Seen(cotton());
        },
        [view, cotton] { return view->Reachable(cotton()); }, 4.0,
        RubOnto(view, cotton, "Cotton_Collider")));

    rules.push_back(DropRule(view, "put on the bandage", H({4, 0}),
                             Icon(gm, &GameManager::bandageIdleAnimation), "Bandage_Collider"));
}

// --- Stage 7 ------------------------------------------------------------------------------------

void AddStage7Rules(ViewPtr view, std::vector<Rule>& rules) {
    GameManager& gm = view->gm();
    auto hints = Under([&gm] { return gm.scene7HandPointers; });
    auto hint = [hints](int k) { return hints({0, k}); };
    rules.push_back(DropRule(view, "put the injection into the blood tube", hint(0),
                             Icon(gm, &GameManager::injectionBloodTestIdleAnimation),
                             "TestTubeWithBlood_Collider"));

    auto plunger = Under([&gm] { return gm.scene7ToolUse; })({0});
    rules.push_back(OnHint(
        view, "push the plunger to draw the blood",
        [h = hint(1), plunger] { return View::Shown(h()) && View::Shown(plunger()); },
        [view, plunger] { return view->Reachable(plunger()); }, kPlungerAgain,
        MovePlunger(view, plunger, true)));

    const char* tubeNames[3] = {"O", "B", "A"};
    Find dropInjection = [&gm] { return gm.injectionWithButton; };
    for (int k = 0; k < 3; ++k) {
        auto tube = [&gm, k]() -> Node* {
            return k < static_cast<int>(gm.testingTube.size()) ? gm.testingTube[k] : nullptr;
        };
        rules.push_back(OnHint(
            view, std::string("take the drop injection to tube ") + tubeNames[k],
            [h = hint(2 + 2 * k)] { return View::Shown(h()); },
            [view, dropInjection] { return view->Reachable(dropInjection()); }, kDropAgain,
            [view, dropInjection, tube](Hand& hand) {
                Node* injection = dropInjection();
                Node* t = tube();
                if (injection && t) Carry(*view, hand, Where(*injection), Where(*t));
            }));
        rules.push_back(TapRule(view,
                                std::string("press the drop button over tube ") + tubeNames[k],
                                hint(3 + 2 * k), Under(dropInjection)({0}), kRetry));
    }
}

}  // namespace

std::vector<Rule> TreatmentRules(engine::Engine& engine, bool taps) {
    auto* gm = engine.FindObjectOfType<GameManager>();
    if (!gm) {
        spdlog::error("autoplay: the treatment scene has no GameManager; nothing to play");
        return {};
    }
    auto view = std::make_shared<View>(engine, *gm, taps);
    std::vector<Rule> rules;
    // The pop-up lies over everything: it comes first.
    AddPopUpRule(view, rules);
    using Adder = void (*)(ViewPtr, std::vector<Rule>&);
    const std::pair<engine::Node * GameManager::*, Adder> stages[] = {
        {&GameManager::scene1, AddStage1Rules}, {&GameManager::scene2, AddStage2Rules},
        {&GameManager::scene3, AddStage3Rules}, {&GameManager::scene4, AddStage4Rules},
        {&GameManager::scene5, AddStage5Rules}, {&GameManager::scene6, AddStage6Rules},
        {&GameManager::scene7, AddStage7Rules},
    };
    for (const auto& [root, add] : stages) {
        std::vector<Rule> stageRules;
        add(view, stageRules);
        const OnScreen onScreen = StageShown(view, root);
        for (Rule& rule : stageRules) {
            rule.shownWhen = onScreen;
            rules.push_back(std::move(rule));
        }
    }
    return rules;
}

}  // namespace autoplay
