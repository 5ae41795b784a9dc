#pragma once

namespace engine {
class Engine;
}

// The patient the store holds under "CharacterSelected", 0 to kPatients - 1, the one way every
// screen and the treatment scene read it; a missing store or key reads as patient 0. A number that
// is no patient would index past a per-patient array: it reads as patient 0 too. With `reader` (the
// screen or scene that shows the patient) one line says so; every other reader of the same scene
// passes none, so a bad value is said once per scene.
int StoredPatient(engine::Engine& engine, const char* reader = nullptr);
