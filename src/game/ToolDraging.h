#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

class GameManager;

// The behaviour on every draggable tool icon: picking the tool up shows its drop highlight and
// held hint, dragging moves the icon with the finger, letting go puts it back on the tray. The
// icon's tag decides what it shows; GameManager's lock flag for the tag decides whether it reacts.
class ToolDraging : public engine::Behaviour {
  public:
    engine::Node* iconRect = nullptr;
    engine::Vec3 startPosition;
    std::int32_t characterNumber = 0;
    GameManager* gameManager = nullptr;

    unsigned PointerEvents() const override;
    void Awake() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnBeginDrag(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;
    void OnEndDrag(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
};
