/*
 * Looks the store up again on each call, so no pointer is kept between calls. StoreInts sets its
 * values first and saves once, and without a store it drops them.
 */
#include "screens/ScreenServices.h"

#include <spdlog/spdlog.h>

store::KeyValueStore* ScreenStore(engine::Engine& engine, const char* screen) {
    store::KeyValueStore* s = engine.services().Get<store::KeyValueStore>();
    if (!s) spdlog::warn("no key-value store: the {} reads 0 and keeps nothing", screen);
    return s;
}

void StoreInts(engine::Engine& engine, const char* screen,
               std::initializer_list<std::pair<const char*, int>> values) {
    store::KeyValueStore* s = ScreenStore(engine, screen);
    if (!s) return;
    for (const auto& [key, value] : values) s->SetInt(key, value);
    s->Save();
}
