#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/ChildLink.h"
#include "platform/engine/Routine.h"

class GameManager;
class SoundManager;

// The drop injection of the blood-group test. The player carries it to tube O, B and A in turn
// (only the next tube's trigger area is on) and presses its button over each tube to let one drop
// fall; after each drop it goes back to the table and can be carried again 3 s later. The drop into
// A starts the timer and, 9 s after that drop, the stage pop-up. The stage's state lives in
// GameManager: the injectionCollideWithTestTube flags say on which tube it rests.
class InjectionWithButton : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    InjectionWithButton();

    void Start() override;
    // Click of the drop button (child 0 of the injection).
    void InjectionDrop();

  private:
    engine::Routine InjectionBackToTableFromTestTubeO();
    engine::Routine InjectionBackToTableFromTestTubeB();
    engine::Routine InjectionBackToTableFromTestTubeA();
    engine::Routine HandPointerForTestTubeB();
    engine::Routine HandPointerForTestTubeA();
    engine::Routine TimerEnable();
    engine::Routine TimerSound();
    engine::Routine SceneEnd();

    // One drop into tube `tube` (0 O, 1 B, 2 A); the next tube's trigger area goes on, if any.
    void DropInto(int tube);
    void PlayOnInjection(const char* clip);
    void ShowHint(const engine::ChildPath& hint);
    void SetDragging(bool on);
};
