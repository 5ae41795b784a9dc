/*
 * Keeps a label's text and look as plain values; SetText alone is defined elsewhere, because it
 * also reports to the trace through the engine.
 */
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A text label. Every change of its text goes into the trace.
class Text : public Component {
  public:
    Text() = default;
    // Text given here is stored without a trace event, as there is no SetText call.
    explicit Text(std::string text, float fontSize = 40.0f)
        : text_(std::move(text)), fontSize_(fontSize) {}

    // The reference follows later SetText calls; copy it to keep the old text.
    const std::string& text() const { return text_; }
    void SetText(std::string text);
    float fontSize() const { return fontSize_; }
    void SetFontSize(float s) { fontSize_ = s; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    TextAlign align() const { return align_; }
    void SetAlign(TextAlign a) { align_ = a; }

  private:
    std::string text_;
    float fontSize_ = 40.0f;
    Color color_{0, 0, 0, 1};
    TextAlign align_ = TextAlign::Center;
};

}  // namespace engine
