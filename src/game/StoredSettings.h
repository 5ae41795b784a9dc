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
};
