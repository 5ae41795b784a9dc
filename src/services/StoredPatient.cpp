/*
 * Turns the stored patient number into one that can index a per-patient array, falling back to 0
 * with an optional log line.
 */
#include "services/StoredPatient.h"

#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/Patients.h"

int StoredPatient(engine::Engine& engine, const char* reader) {
    const store::KeyValueStore* store = engine.services().Get<store::KeyValueStore>();
    if (!store) {
        if (reader) spdlog::warn("no key-value store: the {} shows patient 0", reader);
        return 0;
    }
    const int stored = store->GetInt("CharacterSelected");
    // Both ends are checked because the stored number may be negative, and kPatients itself is
    // already out of range.
    if (stored >= 0 && stored < kPatients) return stored;
    if (reader) {
        spdlog::error("stored CharacterSelected {} is no patient (0 to {}); the {} shows patient 0",
                      stored, kPatients - 1, reader);
    }
    return 0;
}
