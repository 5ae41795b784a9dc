#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

// The loading screen: it shows the banner and, 4.5 s after it starts, follows the stored route
// "Loading": 1 to the patient selection, 2 to the patient detail; any other value stays here.
class LoadingManager : public engine::Behaviour {
  public:
    int loading = 0;

    void Start() override;
    engine::Routine ChangeScene();
};
