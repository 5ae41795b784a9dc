#pragma once

#include <initializer_list>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"

// The ad controller as the screens reach it: a build or a test without one goes on and skips the
// call.
inline engine::Optional<AdsManager> AdsIfPresent() { return AdsManager::instance; }

// The key-value store as a screen reaches it; without one the screen warns, naming itself, reads
// 0 and keeps nothing.
store::KeyValueStore* ScreenStore(engine::Engine& engine, const char* screen);
// The patient the store holds under "CharacterSelected" (0 to 6). A number that is no patient
// would index past a screen's cards: it reads as patient 0, with one error line.
int StoredPatient(engine::Engine& engine, const char* screen);
// Writes the values together and saves them.
void StoreInts(engine::Engine& engine, const char* screen,
               std::initializer_list<std::pair<const char*, int>> values);
