#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Node.h"
#include "platform/engine/Words.h"
#include "services/BuildSettings.h"

namespace engine {
class Engine;
}

namespace scenes {

// What the gate asks: the product of two numbers from two to nine, in words, with four numbers to
// choose from. A young child cannot answer it by tapping around; a grown-up can at a glance.
struct GateQuestion {
    int a = 0;
    int b = 0;
    std::array<int, 4> choices{};  // the product is one of them, the others are near misses

    int answer() const { return a * b; }
    // "Ask a grown-up: what is seven times three?"
    std::string text(const engine::Words& words) const;
};

// The parental gate: a link opener in front of another. A link it is handed is not opened at once;
// a dialog drawn over everything asks a grown-up a question, and only the right answer passes the
// link on. A wrong answer, the close button or the back key closes the dialog and opens nothing;
// the back key never reaches the screen under the gate. Each gate is
// traced as {"ev": "gate", "link", "passed"}.
//
// The dialog's child-index layout:
//   ParentalGate
//     0 backdrop         dims the game and takes every touch that misses the dialog's buttons
//     1 panel
//     2 question         the question's text
//     3..6 answer0..3    the four numbers, one of them the product
//     7 gateCloseButton
// It is persistent, so it stays up across scene loads until it is answered or closed.
//
// While a gate is up, another link is refused with a log line: the question on show belongs to
// the first link. The engine must outlive this object.
class ParentalGate : public engine::LinkOpener {
  public:
    static constexpr const char* kNodeName = "ParentalGate";
    static constexpr int kAnswers = 4;

    // `next` opens the links that pass, and may be null (nothing is opened, with a log line).
    // The questions are drawn from `seed`, so a test can fix them; no two in a row are the same.
    ParentalGate(engine::Engine& engine, engine::LinkOpener* next, std::uint32_t seed);
    ~ParentalGate() override;
    ParentalGate(const ParentalGate&) = delete;
    ParentalGate& operator=(const ParentalGate&) = delete;

    // Shows the gate for the link; false, as nothing is opened yet.
    bool Open(const std::string& url) override;
    // Shows the gate in front of something other than a link (traced as {"for": purpose,
    // "passed"}): only the right answer calls `passed`. False, with a log line, while a gate is up.
    bool Ask(const std::string& purpose, std::function<void()> passed);

    bool showing() const;
    // The question on show, or the last one asked.
    const std::optional<GateQuestion>& question() const { return question_; }

  private:
    GateQuestion NextQuestion();
    void Show();
    void Answered(std::optional<int> choice);

    engine::Engine& engine_;
    engine::LinkOpener* next_;
    std::mt19937 random_;
    std::optional<GateQuestion> question_;
    std::string link_;
    std::string purpose_;
    std::function<void()> passed_;
    engine::NodeHandle dialog_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Puts the application's link opener in place: `system` itself, or, in family mode, a parental
// gate in front of it. The gate, when there is one, is returned and must stay as long as it is the
// opener.
std::unique_ptr<ParentalGate> InstallLinkOpener(engine::Engine& engine,
                                                const BuildSettings& settings,
                                                engine::LinkOpener* system, std::uint32_t seed);

}  // namespace scenes
