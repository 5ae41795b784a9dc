// The autoplay player's knowledge of the screens around the treatment: what a person looks for
// on each screen and what they press. The controls are found by their node names on the screen
// as it stands, and only while they are seen and take a tap.
#include <cctype>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "autoplay/Sight.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Text.h"
#include "platform/store/KeyValueStore.h"
#include "services/BuildSettings.h"

namespace autoplay {
namespace {

using engine::Node;

constexpr int kPatients = 7;

// The first shown node of the screen with the name; nullptr while there is none.
Node* Shown(engine::Engine& engine, const std::string& name) {
    Node* found = nullptr;
    engine.VisitActive([&](Node& n) {
        if (n.name() == name) found = &n;
        return found == nullptr;
    });
    return found;
}

// Not sliding or swiping: a looping attention clip does not count, as it never ends.
bool Still(const Node* n) {
    const auto* clips = n ? n->GetComponent<engine::ClipPlayer>() : nullptr;
    return !clips || !clips->isPlaying();
}

// A screen that shows its loading overlay is on its way out: nothing on it is pressed.
bool Leaving(engine::Engine& engine) { return Seen(Shown(engine, "LOADING")); }

// A tap on `control` once it is seen, uncovered and takes a tap, and `also` holds. A control of a
// screen on its way out is left alone, unless it lies over every screen (`overScreens`).
Rule TapWhenClickable(engine::Engine& engine, std::string step, std::string control,
                      std::function<bool()> also = {}, bool overScreens = false) {
    auto find = [&engine, control] { return Shown(engine, control); };
    return {std::move(step),
            [&engine, find, also = std::move(also), overScreens] {
                return (overScreens || !Leaving(engine)) && Clickable(engine, find()) &&
                       OnTop(engine, find()) && (!also || also());
            },
            [find](Hand& hand) {
                if (Node* n = find()) hand.Tap(n->position().xy());
            },
            {}};
}

// The carousel card on show at rest, or -1 while it slides.
int CardOnShow(engine::Engine& engine) {
    int shown = -1;
    for (int p = 0; p < kPatients; ++p) {
        Node* card = Shown(engine, "characters[" + std::to_string(p) + "]");
        if (!card) continue;
        if (shown >= 0 || !Still(card)) return -1;
        shown = p;
    }
    return shown;
}

std::vector<Rule> SelectionRules(engine::Engine& engine, AppProgress& progress) {
    if (progress.patient < 0) {
        const auto* store = engine.services().Get<store::KeyValueStore>();
        const int stored = store ? store->GetInt("CharacterSelected") : 0;
        progress.patient = (stored >= 0 && stored < kPatients) ? stored : 0;
    }
    const int wanted = progress.patient;
    std::vector<Rule> rules;
    rules.push_back(TapWhenClickable(engine, "carousel: next", "NextButton", [&engine, wanted] {
        const int shown = CardOnShow(engine);
        return shown >= 0 && shown < wanted;
    }));
    rules.push_back(TapWhenClickable(engine, "carousel: previous", "PreviousButton",
                                     [&engine, wanted] { return CardOnShow(engine) > wanted; }));
    rules.push_back(TapWhenClickable(engine, "carousel: choose patient", "chooseButton",
                                     [&engine, wanted] { return CardOnShow(engine) == wanted; }));
    return rules;
}

std::vector<Rule> EndRules(engine::Engine& engine, AppProgress& progress) {
    std::vector<Rule> rules;
    auto more = [&progress] { return progress.roundsPlayed < progress.rounds; };
    rules.push_back(TapWhenClickable(engine, "end: next patient", "nextbutton", more));
    // After the last round the player goes home through the corner panel, once the praise is
    // over: the settings button slides the home button out, and the home button leads to the menu.
    auto done = [&engine, more] { return !more() && Seen(Shown(engine, "nextbutton")); };
    auto panelOpen = std::make_shared<bool>(false);
    Rule open = TapWhenClickable(engine, "end: open the settings panel", "setting",
                                 [done, panelOpen] { return done() && !*panelOpen; });
    open.act = [act = open.act, panelOpen](Hand& hand) {
        *panelOpen = true;
        act(hand);
    };
    rules.push_back(std::move(open));
    rules.push_back(TapWhenClickable(engine, "end: home", "homeButton", [&engine, done, panelOpen] {
        return done() && *panelOpen && Still(Shown(engine, "homeButton"));
    }));
    return rules;
}

std::vector<Rule> MenuRules(engine::Engine& engine, AppProgress& progress) {
    std::vector<Rule> rules;
    auto more = [&progress] { return progress.roundsPlayed < progress.rounds; };
    auto quitOpen = [&engine] { return Seen(Shown(engine, "yesButton")); };
    // In family mode the player also asks for the privacy page once, as a parent would, and so
    // meets the parental gate (answered by the overlay rules) before the first round.
    const auto* settings = engine.services().Get<BuildSettings>();
    const bool visitLink = settings && settings->familyMode;
    auto linkDone = [visitLink, &progress] { return !visitLink || progress.linkVisited; };
    if (visitLink) {
        rules.push_back(
            TapWhenClickable(engine, "menu: privacy", "privacyButton", [&engine, linkDone] {
                return !linkDone() && !Seen(Shown(engine, "privacyYesButton"));
            }));
        Rule yes = TapWhenClickable(engine, "menu: privacy, yes", "privacyYesButton",
                                    [linkDone] { return !linkDone(); });
        yes.act = [act = yes.act, &progress](Hand& hand) {
            progress.linkVisited = true;
            act(hand);
        };
        rules.push_back(std::move(yes));
    }
    rules.push_back(TapWhenClickable(
        engine, "menu: play", "playButton",
        [more, quitOpen, linkDone] { return more() && !quitOpen() && linkDone(); }));
    rules.push_back({"menu: back key",
                     [&engine, more, quitOpen] {
                         return !more() && !quitOpen() &&
                                Clickable(engine, Shown(engine, "playButton"));
                     },
                     [](Hand& hand) { hand.BackKey(); },
                     {}});
    rules.push_back(
        TapWhenClickable(engine, "menu: quit, yes", "yesButton", [more] { return !more(); }));
    return rules;
}

// The button of a parental gate that answers its question, as a grown-up reads it: the two
// numbers the question names in words, multiplied; nullptr while no gate asks.
Node* GateAnswer(engine::Engine& engine) {
    static constexpr const char* kNumbers[] = {"zero", "one",    "two",   "three", "four",
                                               "five", "six",    "seven", "eight", "nine",
                                               "ten",  "eleven", "twelve"};
    Node* gate = Shown(engine, "ParentalGate");
    const Node* question = gate ? gate->FindChild("question") : nullptr;
    const auto* text = question ? question->GetComponent<engine::Text>() : nullptr;
    if (!Seen(question) || !text) return nullptr;
    std::vector<int> numbers;
    std::string word;
    for (char c : text->text() + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        for (int n = 0; n < static_cast<int>(std::size(kNumbers)); ++n)
            if (word == kNumbers[n]) numbers.push_back(n);
        word.clear();
    }
    if (numbers.size() != 2) return nullptr;
    const std::string product = std::to_string(numbers[0] * numbers[1]);
    for (const auto& child : gate->children()) {
        const auto* label = child->GetComponent<engine::Text>();
        if (label && label->text() == product && child->GetComponent<engine::Button>())
            return child.get();
    }
    return nullptr;
}

}  // namespace

std::vector<Rule> OverlayRules(engine::Engine& engine, const AutoplaySettings& settings) {
    auto form = [&engine] { return Seen(Shown(engine, "ConsentForm")); };
    return {TapWhenClickable(engine, "consent form: answer",
                             settings.consent ? "consentButton" : "declineButton", form, true),
            TapWhenClickable(engine, "full-screen ad: close", "closeButton", {}, true),
            {"parental gate: answer",
             [&engine] {
                 Node* answer = GateAnswer(engine);
                 return Clickable(engine, answer) && OnTop(engine, answer);
             },
             [&engine](Hand& hand) {
                 if (Node* answer = GateAnswer(engine)) hand.Tap(answer->position().xy());
             },
             {}}};
}

std::vector<Rule> ScreenRules(engine::Engine& engine, AppProgress& progress) {
    const std::string& scene = engine.activeSceneName();
    if (scene == "0-EmptyScene") return {TapWhenClickable(engine, "tap to start", "TapBttn")};
    if (scene == "2-MainMenu") return MenuRules(engine, progress);
    if (scene == "4-CharacterSelection") return SelectionRules(engine, progress);
    if (scene == "5-PatientDetail") return {TapWhenClickable(engine, "detail: next", "nextButton")};
    if (scene == "7-EndScene") return EndRules(engine, progress);
    return {};  // the logo and the pre-loading screen move on by themselves
}

}  // namespace autoplay
