#pragma once

#include "services/Patients.h"

// The special patient numbers of the tests, from the game's count: the last patient, and the
// first number that is no patient (what a corrupt store may hold).
inline constexpr int kLastPatient = kPatients - 1;
inline constexpr int kNoPatient = kPatients;
