/*
 * Stores the new text first, then traces it if the label has a node and tracing is on.
 */
#include "platform/engine/Text.h"

#include "platform/engine/Engine.h"

namespace engine {

void Text::SetText(std::string text) {
    text_ = std::move(text);
    if (node() && engine().trace().enabled()) {
        engine().trace().Write("text", {{"node", node()->Path()}, {"text", text_}});
    }
}

}  // namespace engine
