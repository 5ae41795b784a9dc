/*
 * Puts a multiplication question between a request and what it asks for. Open (a link) and Ask (a
 * callback) store the request, draw a question and put up the dialog; the buttons and the back key
 * all end in Answered, which takes the dialog down and then carries the request out or drops it.
 * The dialog_ handle is the one record of a gate being up, and a non-empty purpose_ marks the
 * request as an Ask. The generator random_ feeds the factors, the near misses and the place of the
 * right answer alike.
 */
#include "scenes/ParentalGate.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Text.h"
#include "platform/engine/Trace.h"
#include "scenes/SceneKit.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;

// Both factors come from this range and index kWords directly, so kLargest cannot pass 9 without
// more words. Starting at 2 keeps each product at 4 or more, so every near miss is positive.
constexpr int kSmallest = 2;
constexpr int kLargest = 9;
// The numbers in words, as the question says them (a reader of digits alone cannot answer it).
constexpr engine::Said kWords[] = {
    engine::Said("parental gate: a number in words", "zero"),
    engine::Said("parental gate: a number in words", "one"),
    engine::Said("parental gate: a number in words", "two"),
    engine::Said("parental gate: a number in words", "three"),
    engine::Said("parental gate: a number in words", "four"),
    engine::Said("parental gate: a number in words", "five"),
    engine::Said("parental gate: a number in words", "six"),
    engine::Said("parental gate: a number in words", "seven"),
    engine::Said("parental gate: a number in words", "eight"),
    engine::Said("parental gate: a number in words", "nine"),
};

// Three numbers near the product that a guess at the sum, a slip of one row, or a miscount would
// give: never the product, never the same twice.
std::vector<int> NearMisses(int a, int b, std::mt19937& random) {
    // For 7 and 3 the candidates are 22, 20, 28, 14, 24, 18, 10 and 31, all kept. For 2 and 2 they
    // are 5, 3, 6, 2, 6, 2, 4 and 14; the repeats and the product itself drop out, which leaves
    // five. Product + 1, product - 1 and product + 10 always differ, so at least three remain and
    // the resize below cuts the list rather than padding it with zeros.
    const int product = a * b;
    std::vector<int> misses;
    for (int n : {product + 1, product - 1, a * (b + 1), a * (b - 1), (a + 1) * b, (a - 1) * b,
                  a + b, product + 10}) {
        if (n > 0 && n != product && std::find(misses.begin(), misses.end(), n) == misses.end())
            misses.push_back(n);
    }
    // Shuffled before the cut, so that which three remain varies from question to question.
    std::shuffle(misses.begin(), misses.end(), random);
    misses.resize(ParentalGate::kAnswers - 1);
    return misses;
}

}  // namespace

std::string GateQuestion::text(const engine::Words& words) const {
    return engine::Fill(words.Tr("parental gate: a sum only a grown-up can do; {a} and {b} are "
                                 "numbers in words",
                                 "Ask a grown-up: what is {a} times {b}?"),
                        {{"a", words.Tr(kWords[a])}, {"b", words.Tr(kWords[b])}});
}

ParentalGate::ParentalGate(engine::Engine& engine, engine::LinkOpener* next, std::uint32_t seed)
    : engine_(engine), next_(next), random_(seed) {}

// The token goes false first, so a listener that outlives the gate finds it and returns. The back
// key is released only with a dialog still up; otherwise Answered has released it already.
ParentalGate::~ParentalGate() {
    *alive_ = false;
    if (Node* dialog = engine_.Resolve(dialog_)) {
        engine_.Destroy(dialog);
        engine_.input().ReleaseBackKey(this);
    }
}

bool ParentalGate::showing() const { return engine_.Resolve(dialog_) != nullptr; }

bool ParentalGate::Open(const std::string& url) {
    if (showing()) {
        spdlog::info("parental gate: already asking about {}; link not opened: {}", link_, url);
        return false;
    }
    link_ = url;
    purpose_.clear();
    passed_ = nullptr;
    question_ = NextQuestion();
    Show();
    return false;
}

// True means that the question is up, not that it was passed. The purpose must not be empty, as
// Answered goes by it to tell this request from a link.
bool ParentalGate::Ask(const std::string& purpose, std::function<void()> passed) {
    if (showing()) {
        spdlog::info("parental gate: already asking about {}; not asking for {}",
                     link_.empty() ? purpose_ : link_, purpose);
        return false;
    }
    link_.clear();
    purpose_ = purpose;
    passed_ = std::move(passed);
    question_ = NextQuestion();
    Show();
    return true;
}

// question_ still holds the previous question here, which is how a repeat is noticed. Each draw
// advances random_, so adding, dropping or reordering draws changes the questions a given seed
// yields.
GateQuestion ParentalGate::NextQuestion() {
    std::uniform_int_distribution<int> number(kSmallest, kLargest);
    GateQuestion q;
    // Seven times three and three times seven are the same question.
    auto same = [this](int a, int b) {
        return question_ && std::minmax(a, b) == std::minmax(question_->a, question_->b);
    };
    // At most two of the 64 ordered pairs are refused, so the loop soon ends.
    do {
        q.a = number(random_);
        q.b = number(random_);
    } while (same(q.a, q.b));
    const std::vector<int> misses = NearMisses(q.a, q.b, random_);
    // With right at 2, the misses fill places 0, 1 and 3; miss moves on only where a near miss is
    // placed, so each is used once.
    const int right = std::uniform_int_distribution<int>(0, kAnswers - 1)(random_);
    for (int i = 0, miss = 0; i < kAnswers; ++i)
        q.choices[i] = i == right ? q.answer() : misses[miss++];
    return q;
}

void ParentalGate::Show() {
    Node* dialog = engine_.persistentRoot().AddChild(kNodeName);
    dialog_ = dialog->handle();
    const Vec2 centre{engine::Screen::kReferenceWidth / 2, engine::Screen::kReferenceHeight / 2};
    SceneKit::Add(*dialog, "backdrop", centre,
                  {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight},
                  "gate-backdrop")
        ->GetComponent<engine::Image>()
        ->SetRaycastTarget(true);
    SceneKit::Add(*dialog, "panel", centre, {1300, 720}, "gate-panel");
    auto* text = SceneKit::Add(*dialog, "question", {centre.x, 720}, {1140, 200})
                     ->AddComponent<engine::Text>("", 64.0f);
    text->SetColor({0.15f, 0.18f, 0.25f, 1});
    text->SetText(question_->text(engine_.words()));

    // Each tap listener holds the gate's lifetime token: a tap that comes after the gate has gone
    // does nothing.
    auto answer = [this, alive = alive_](std::optional<int> choice) {
        return [this, alive, choice] {
            if (*alive) Answered(choice);
        };
    };
    for (int i = 0; i < kAnswers; ++i) {
        // The offsets are -435, -145, 145 and 435, which centres the row and leaves 40 between
        // buttons 250 wide. The 1.5 is half of kAnswers - 1 and must change with it.
        const float x = centre.x + (static_cast<float>(i) - 1.5f) * 290.0f;
        auto* number = SceneKit::AddButton(*dialog, "answer" + std::to_string(i), {x, 440},
                                           {250, 170}, "gate-answer", answer(question_->choices[i]))
                           ->AddComponent<engine::Text>("", 80.0f);
        number->SetColor({1, 1, 1, 1});
        number->SetText(std::to_string(question_->choices[i]));  // traced, as the question is
    }
    SceneKit::AddButton(*dialog, "gateCloseButton", {centre.x + 580, centre.y + 290}, {110, 110},
                        "menu-close", answer(std::nullopt));
    // The back key closes the gate as its close button does, and never reaches the screen under it.
    engine_.input().HoldBackKey(this, answer(std::nullopt));
}

// The dialog, the back key and the stored request are all cleared before the callback or the next
// opener runs, so either may put up a new gate from inside the call.
void ParentalGate::Answered(std::optional<int> choice) {
    Node* dialog = engine_.Resolve(dialog_);
    if (!dialog) return;  // a second tap within the frame of the first
    engine_.Destroy(dialog);
    dialog_ = {};
    engine_.input().ReleaseBackKey(this);
    const bool passed = choice && *choice == question_->answer();
    if (std::function<void()> then = std::exchange(passed_, nullptr); !purpose_.empty()) {
        engine_.trace().Write("gate", {{"for", purpose_}, {"passed", passed}});
        // The exchange empties purpose_ after the trace above has used it. spdlog::info is a
        // function, so its arguments are evaluated even when the log level hides the line.
        spdlog::info("parental gate for {}: {}", std::exchange(purpose_, {}),
                     passed ? "passed" : (choice ? "wrong answer" : "closed"));
        if (passed && then) then();
        return;
    }
    engine_.trace().Write("gate", {{"link", link_}, {"passed", passed}});
    const std::string link = std::exchange(link_, {});
    if (!passed) {
        spdlog::info("parental gate: {}; link not opened: {}", choice ? "wrong answer" : "closed",
                     link);
        return;
    }
    if (!next_) {
        spdlog::info("parental gate passed, but there is no link opener; link not opened: {}",
                     link);
        return;
    }
    next_->Open(link);
}

// The application gets a raw pointer either way. A null return means that `system` was installed
// directly, not that something failed.
std::unique_ptr<ParentalGate> InstallLinkOpener(engine::Engine& engine,
                                                const BuildSettings& settings,
                                                engine::LinkOpener* system, std::uint32_t seed) {
    std::unique_ptr<ParentalGate> gate;
    if (settings.familyMode) gate = std::make_unique<ParentalGate>(engine, system, seed);
    engine.application().SetLinkOpener(gate ? gate.get() : system);
    return gate;
}

}  // namespace scenes
