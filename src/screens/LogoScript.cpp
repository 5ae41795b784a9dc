/*
 * Starts one timed coroutine that replaces this scene with the next when its wait ends.
 */
#include "screens/LogoScript.h"

#include "platform/engine/Engine.h"

namespace {
constexpr double kLogoShownFor = 6.0;
}  // namespace

void LogoScript::Start() { StartCoroutine(LoadScene()); }

engine::Routine LogoScript::LoadScene() {
    co_await engine::WaitForSeconds(kLogoShownFor);
    engine().LoadScene("0-EmptyScene");
}
