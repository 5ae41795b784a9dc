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

namespace {
constexpr const char* kPatientKey = "CharacterSelected";
bool IsPatient(int p) { return p >= 0 && p <= 6; }
}  // namespace

int StoredSettings::PatientNumber(engine::Engine& engine) {
    const int p = GetInt(engine, kPatientKey);
    return IsPatient(p) ? p : 0;
}

void StoredSettings::WarnIfNoPatient(engine::Engine& engine) {
    const int p = GetInt(engine, kPatientKey);
    if (!IsPatient(p))
        spdlog::warn("stored {} {} is not a patient (0 to 6): patient 0 is treated", kPatientKey,
                     p);
}
