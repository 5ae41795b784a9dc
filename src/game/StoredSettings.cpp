/*
 * Finds the key-value store through the engine's services on each call; without one, reading logs
 * a warning and yields 0 instead of failing.
 */
#include "game/StoredSettings.h"

#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"

store::KeyValueStore* StoredSettings::Store(engine::Engine& engine) {
    return engine.services().Get<store::KeyValueStore>();
}

int StoredSettings::GetInt(engine::Engine& engine, std::string_view key) {
    store::KeyValueStore* s = Store(engine);
    if (!s) {
        spdlog::warn("no key-value store: '{}' reads as 0", key);
        return 0;
    }
    return s->GetInt(key);
}
