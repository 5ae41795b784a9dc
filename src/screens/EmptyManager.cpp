/*
 * Checks the scene's nodes at start, shows the tap button from a timed coroutine, and answers the
 * two buttons through handlers that the constructor exposes by name. Only the tap leaves the
 * scene.
 */
#include "screens/EmptyManager.h"

#include <string>

#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "screens/ScreenServices.h"

namespace {

constexpr double kTapButtonAfter = 6.0;

engine::Node& Required(engine::Node* node, const char* field) {
    if (!node) engine::Fatal(std::string("scene asset broken: EmptyManager has no ") + field);
    return *node;
}

}  // namespace

EmptyManager::EmptyManager() {
    Expose("ButtonTap", [this] { ButtonTap(); });
    Expose("Privacy", [this] { Privacy(); });
}

void EmptyManager::Start() {
    // Checked now although the coroutine uses it 6 s later, so a missing button is reported as the
    // scene starts.
    Required(TapBttn, "TapBttn");
    engine::Node& anima = Required(StartingAnima, "StartingAnima");
    StartCoroutine(tapbttnOn());
    anima.SetActive(true);
    engine::RequireObjects(*this, soundManager);
}

engine::Routine EmptyManager::tapbttnOn() {
    co_await engine::WaitForSeconds(kTapButtonAfter);
    TapBttn->SetActive(true);
}

void EmptyManager::ButtonTap() { engine().LoadScene("1-PreLoading"); }

void EmptyManager::Privacy() { CallAdsIfPresent(&AdsManager::PrivacyPolicy); }
