#include "platform/engine/Button.h"

#include "platform/engine/Engine.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
    if (!clickable_) return;
    engine().trace().Write("input", {{"kind", "tap"}, {"node", node()->Path()}});
    // A listener may replace the listeners (or load a scene); run the list as it was at the tap.
    auto listeners = listeners_;
    for (auto& listener : listeners) listener();
}

}  // namespace engine
