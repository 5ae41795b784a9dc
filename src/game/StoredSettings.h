#pragma once

#include <string_view>

namespace engine {
class Engine;
}
namespace store {
class KeyValueStore;
}

// The key-value store as the treatment scene reads it: a missing store or key reads as 0.
class StoredSettings {
  public:
    static store::KeyValueStore* Store(engine::Engine& engine);
    static int GetInt(engine::Engine& engine, std::string_view key);
    // The patient number from "CharacterSelected"; a value outside 0..6 reads as 0, so that no
    // per-patient array is indexed out of range. Every behaviour of a scene reads it when it
    // starts, so this says nothing about a bad value: the scene's controller does, once.
    static int PatientNumber(engine::Engine& engine);
    // Logs a stored "CharacterSelected" that is no patient. The scene's controller calls it once
    // when the scene starts.
    static void WarnIfNoPatient(engine::Engine& engine);
};
