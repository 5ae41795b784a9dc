// The autoplay player's knowledge of the screens around the treatment: what a person looks for
// on each screen and what they press. The controls are found by their node names on the screen
// as it stands, and only while they are seen and take a tap.
#include <cctype>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "autoplay/ShownIndex.h"
#include "autoplay/Sight.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Text.h"
#include "platform/store/KeyValueStore.h"
#include "services/BuildSettings.h"
#include "services/Patients.h"

namespace autoplay {
namespace {

using engine::Node;

// What the rules of a screen look with: the engine, and the index of the names they look for
// (the first shown node of the screen with a name; nullptr while there is none).
struct Eyes {
    engine::Engine& engine;
    ShownIndex& index;
    Named operator[](std::string_view name) const { return Named(index, name); }
};

// Not sliding or swiping: a looping attention clip does not count, as it never ends.
bool Still(const Node* n) {
    const auto* clips = n ? n->GetComponent<engine::ClipPlayer>() : nullptr;
    return !clips || !clips->isPlaying();
}

// A screen that shows its loading overlay is on its way out: nothing on it is pressed.
bool Leaving(const Named& loading) { return Seen(loading()); }

// A tap on `control` once it is seen, uncovered and takes a tap, and `also` holds. A control of a
// screen on its way out is left alone, unless it lies over every screen (`overScreens`).
Rule TapWhenClickable(const Eyes& eyes, std::string step, std::string_view control,
                      std::function<bool()> also = {}, bool overScreens = false) {
    const Named find = eyes[control];
    return {std::move(step),
            [&engine = eyes.engine, loading = eyes["LOADING"], find, also = std::move(also),
             overScreens] {
                return (overScreens || !Leaving(loading)) && Clickable(engine, find()) &&
                       OnTop(engine, find()) && (!also || also());
            },
            [find](Hand& hand) {
                if (Node* n = find()) hand.Tap(n->position().xy());
            },
            {},
            {}};
}

// The carousel's cards, by patient.
using Cards = std::vector<Named>;
Cards CardsOf(const Eyes& eyes) {
    Cards cards;
    for (int p = 0; p < kPatients; ++p)
        cards.push_back(eyes["characters[" + std::to_string(p) + "]"]);
    return cards;
}

// The carousel card on show at rest, or -1 while it slides.
int CardOnShow(const Cards& cards) {
    int shown = -1;
    for (int p = 0; p < kPatients; ++p) {
        Node* card = cards[static_cast<std::size_t>(p)]();
        if (!card) continue;
        if (shown >= 0 || !Still(card)) return -1;
        shown = p;
    }
    return shown;
}

std::vector<Rule> SelectionRules(const Eyes& eyes, AppProgress& progress) {
    if (progress.patient < 0) {
        const auto* store = eyes.engine.services().Get<store::KeyValueStore>();
        const int stored = store ? store->GetInt("CharacterSelected") : 0;
        progress.patient = (stored >= 0 && stored < kPatients) ? stored : 0;
    }
    const int wanted = progress.patient;
    const Cards cards = CardsOf(eyes);
    std::vector<Rule> rules;
    rules.push_back(TapWhenClickable(eyes, "carousel: next", "NextButton", [cards, wanted] {
        const int shown = CardOnShow(cards);
        return shown >= 0 && shown < wanted;
    }));
    rules.push_back(TapWhenClickable(eyes, "carousel: previous", "PreviousButton",
                                     [cards, wanted] { return CardOnShow(cards) > wanted; }));
    rules.push_back(TapWhenClickable(eyes, "carousel: choose patient", "chooseButton",
                                     [cards, wanted] { return CardOnShow(cards) == wanted; }));
    return rules;
}

std::vector<Rule> EndRules(const Eyes& eyes, AppProgress& progress) {
    std::vector<Rule> rules;
    auto more = [&progress] { return progress.roundsPlayed < progress.rounds; };
    rules.push_back(TapWhenClickable(eyes, "end: next patient", "nextbutton", more));
    // After the last round the player goes home through the corner panel, once the praise is
    // over: the settings button slides the home button out, and the home button leads to the menu.
    auto done = [next = eyes["nextbutton"], more] { return !more() && Seen(next()); };
    auto panelOpen = std::make_shared<bool>(false);
    Rule open = TapWhenClickable(eyes, "end: open the settings panel", "setting",
                                 [done, panelOpen] { return done() && !*panelOpen; });
    open.act = [act = open.act, panelOpen](Hand& hand) {
        *panelOpen = true;
        act(hand);
    };
    rules.push_back(std::move(open));
    rules.push_back(TapWhenClickable(eyes, "end: home", "homeButton",
                                     [home = eyes["homeButton"], done, panelOpen] {
                                         return done() && *panelOpen && Still(home());
                                     }));
    return rules;
}

std::vector<Rule> MenuRules(const Eyes& eyes, AppProgress& progress) {
    engine::Engine& engine = eyes.engine;
    std::vector<Rule> rules;
    auto more = [&progress] { return progress.roundsPlayed < progress.rounds; };
    auto quitOpen = [yes = eyes["yesButton"]] { return Seen(yes()); };
    // In family mode the player also asks for the privacy page once, as a parent would, and so
    // meets the parental gate (answered by the overlay rules) before the first round.
    const auto* settings = engine.services().Get<BuildSettings>();
    const bool visitLink = settings && settings->familyMode;
    auto linkDone = [visitLink, &progress] { return !visitLink || progress.linkVisited; };
    if (visitLink) {
        rules.push_back(TapWhenClickable(eyes, "menu: privacy", "privacyButton",
                                         [privacyYes = eyes["privacyYesButton"], linkDone] {
                                             return !linkDone() && !Seen(privacyYes());
                                         }));
        Rule yes = TapWhenClickable(eyes, "menu: privacy, yes", "privacyYesButton",
                                    [linkDone] { return !linkDone(); });
        yes.act = [act = yes.act, &progress](Hand& hand) {
            progress.linkVisited = true;
            act(hand);
        };
        rules.push_back(std::move(yes));
    }
    rules.push_back(TapWhenClickable(eyes, "menu: play", "playButton", [more, quitOpen, linkDone] {
        return more() && !quitOpen() && linkDone();
    }));
    rules.push_back({"menu: back key",
                     [&engine, play = eyes["playButton"], more, quitOpen] {
                         return !more() && !quitOpen() && Clickable(engine, play());
                     },
                     [](Hand& hand) { hand.BackKey(); },
                     {},
                     {}});
    rules.push_back(
        TapWhenClickable(eyes, "menu: quit, yes", "yesButton", [more] { return !more(); }));
    return rules;
}

// The button of a parental gate that answers its question, as a grown-up reads it in the run's
// language: the two numbers the question names in words, multiplied; nullptr while no gate asks.
// A number word counts where it stands whole: the longest one that starts there, with no Latin
// letter touching it ("one" is not read inside "someone"; "十二" is twelve, not ten and two).
Node* GateAnswer(engine::Engine& engine, const Named& gates) {
    static constexpr const char* kNumbers[] = {"zero", "one",    "two",   "three", "four",
                                               "five", "six",    "seven", "eight", "nine",
                                               "ten",  "eleven", "twelve"};
    Node* gate = gates();
    const Node* question = gate ? gate->FindChild("question") : nullptr;
    const auto* text = question ? question->GetComponent<engine::Text>() : nullptr;
    if (!Seen(question) || !text) return nullptr;
    std::vector<std::string> words;
    for (const char* n : kNumbers) {
        std::string w = engine.words().Tr("parental gate: a number in words", n);
        for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(std::move(w));
    }
    std::string said = text->text();
    for (char& c : said) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto latin = [&](std::size_t at) {
        return at < said.size() && std::isalpha(static_cast<unsigned char>(said[at]));
    };
    std::vector<int> numbers;
    for (std::size_t at = 0; at < said.size();) {
        int best = -1;
        for (int n = 0; n < static_cast<int>(words.size()); ++n) {
            const std::string& w = words[static_cast<std::size_t>(n)];
            if (w.empty() || said.compare(at, w.size(), w) != 0) continue;
            if ((at > 0 && latin(at - 1)) || latin(at + w.size())) continue;
            if (best < 0 || w.size() > words[static_cast<std::size_t>(best)].size()) best = n;
        }
        if (best < 0) {
            ++at;
            continue;
        }
        numbers.push_back(best);
        at += words[static_cast<std::size_t>(best)].size();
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

std::vector<Rule> OverlayRules(engine::Engine& engine, ShownIndex& index,
                               const AutoplaySettings& settings) {
    const Eyes eyes{engine, index};
    auto form = [form = eyes["ConsentForm"]] { return Seen(form()); };
    const Named gate = eyes["ParentalGate"];
    return {TapWhenClickable(eyes, "consent form: answer",
                             settings.consent ? "consentButton" : "declineButton", form, true),
            TapWhenClickable(eyes, "full-screen ad: close", "closeButton", {}, true),
            {"parental gate: answer",
             [&engine, gate] {
                 Node* answer = GateAnswer(engine, gate);
                 return Clickable(engine, answer) && OnTop(engine, answer);
             },
             [&engine, gate](Hand& hand) {
                 if (Node* answer = GateAnswer(engine, gate)) hand.Tap(answer->position().xy());
             },
             {},
             {}}};
}

std::vector<Rule> ScreenRules(engine::Engine& engine, ShownIndex& index, AppProgress& progress) {
    const Eyes eyes{engine, index};
    const std::string& scene = engine.activeSceneName();
    if (scene == "0-EmptyScene") return {TapWhenClickable(eyes, "tap to start", "TapBttn")};
    if (scene == "2-MainMenu") return MenuRules(eyes, progress);
    if (scene == "4-CharacterSelection") return SelectionRules(eyes, progress);
    if (scene == "5-PatientDetail") return {TapWhenClickable(eyes, "detail: next", "nextButton")};
    if (scene == "7-EndScene") return EndRules(eyes, progress);
    return {};  // the logo and the pre-loading screen move on by themselves
}

}  // namespace autoplay
