/*
 * Runs one coroutine whose two waits follow each other, so the scene load comes no sooner than 6 +
 * 4 = 10 s of game time after Start.
 */
#include "screens/PreLoadingManager.h"

#include "platform/engine/Engine.h"
#include "screens/ScreenServices.h"

namespace {
constexpr double kAppOpenAdAfter = 6.0;
constexpr double kMenuAfterAd = 4.0;
}  // namespace

void PreLoadingManager::Start() { StartCoroutine(LoadMenu()); }

engine::Routine PreLoadingManager::LoadMenu() {
    CallAdsIfPresent(&AdsManager::HideBanner);
    co_await engine::WaitForSeconds(kAppOpenAdAfter);
    CallAdsIfPresent(&AdsManager::ShowAppOpenAd);
    co_await engine::WaitForSeconds(kMenuAfterAd);
    engine().LoadScene("2-MainMenu");
}
