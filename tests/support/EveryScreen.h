#pragma once

#include <vector>

#include "services/Patients.h"

namespace testing_support {

// A screen to open for a check of every screen: the scene, with the patient the store names.
struct ScreenVisit {
    const char* scene;
    int patient;
};

// Every screen of the app, with the patient detail and the treatment once for each patient (the
// treatment builds every stage's tools and tray, switched off).
inline std::vector<ScreenVisit> EveryScreenOfEveryPatient() {
    std::vector<ScreenVisit> screens = {
        {"0-Logo", 0},     {"0-EmptyScene", 0},         {"1-PreLoading", 0},
        {"2-MainMenu", 0}, {"4-CharacterSelection", 0}, {"7-EndScene", 0}};
    for (int p = 0; p < kPatients; ++p) {
        screens.push_back({"5-PatientDetail", p});
        screens.push_back({"6-MainGame", p});
    }
    return screens;
}

}  // namespace testing_support
