#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

class GameManager;

// The behaviour on every draggable tool icon: picking the tool up shows its drop highlight and
// held hint, dragging moves the icon with the finger, letting go puts it back on the tray. The
// icon's tag decides what it shows; GameManager's lock flag for the tag decides whether it reacts.
// A tap without a drag picks a free tool up instead (ToolTapCarry): the next tap says where it
// goes.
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

    // Whether the tool can be carried now: its tag is known, its lock flag is false (and, for the
    // stage-3 tools, the patient is not patient 1).
    bool Free() const;
    // Whether the tool is rubbed on its target, one touch a stroke (the wipe, the cotton).
    bool Rubs() const;
    // What letting go of the tool does at the end of a drag: back to the tray, the pointer-up and
    // end-drag reactions of its tag.
    void PutBack();

  private:
    void EndDragReactions();
    void PointerUpReactions();
};
