#pragma once

#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"

namespace store {
class KeyValueStore;
}

// The persistent global object. It writes the first-run defaults into the key-value store once
// per installation, while "settingsDone110" is absent, and lives for the whole run; a later copy
// destroys itself when it wakes.
class GlobalObject : public engine::Behaviour {
  public:
    static GlobalObject* instance;

    // The local date and time of the first run, kept in "sysString" as text.
    engine::LocalDateTime startDate;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void WriteFirstRunDefaults(store::KeyValueStore& store);
};
