#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

// The pre-loading screen: the banner goes, the app-open ad is asked for after 6 s, and the main
// menu opens 4 s of game time later. Those 4 s stand still while a full-screen ad is awaited or
// shown, so the menu comes only after the ad has closed.
class PreLoadingManager : public engine::Behaviour {
  public:
    void Start() override;
    engine::Routine LoadMenu();
};
