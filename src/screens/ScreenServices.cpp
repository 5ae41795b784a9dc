#include "screens/ScreenServices.h"

#include <spdlog/spdlog.h>

store::KeyValueStore* ScreenStore(engine::Engine& engine, const char* screen) {
    store::KeyValueStore* s = engine.services().Get<store::KeyValueStore>();
    if (!s) spdlog::warn("no key-value store: the {} reads 0 and keeps nothing", screen);
    return s;
}

int StoredPatient(engine::Engine& engine, const char* screen) {
    constexpr int kPatients = 7;
    store::KeyValueStore* s = ScreenStore(engine, screen);
    const int stored = s ? s->GetInt("CharacterSelected") : 0;
    if (stored >= 0 && stored < kPatients) return stored;
    spdlog::error("stored CharacterSelected {} is no patient (0 to {}); the {} shows patient 0",
                  stored, kPatients - 1, screen);
    return 0;
}

void StoreInts(engine::Engine& engine, const char* screen,
               std::initializer_list<std::pair<const char*, int>> values) {
    store::KeyValueStore* s = ScreenStore(engine, screen);
    if (!s) return;
    for (const auto& [key, value] : values) s->SetInt(key, value);
    s->Save();
}
