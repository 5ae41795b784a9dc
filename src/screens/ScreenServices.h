#pragma once

#include <initializer_list>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"
#include "services/OptionalServices.h"
#include "services/StoredPatient.h"

// The key-value store as a screen reaches it; without one the screen warns, naming itself, reads
// 0 and keeps nothing.
store::KeyValueStore* ScreenStore(engine::Engine& engine, const char* screen);
// Writes the values together and saves them.
void StoreInts(engine::Engine& engine, const char* screen,
               std::initializer_list<std::pair<const char*, int>> values);
