/*
 * Reads the stored route once, then follows it after two back-to-back waits, 2.3 s and 2.2 s.
 */
#include "screens/LoadingManager.h"

#include "platform/engine/Engine.h"
#include "screens/ScreenServices.h"

namespace {
constexpr double kFirstWait = 2.3;
constexpr double kSecondWait = 2.2;
constexpr const char* kScreen = "loading screen";
}  // namespace

void LoadingManager::Start() {
    store::KeyValueStore* store = ScreenStore(engine(), kScreen);
    // Without a store the route is 0, which matches neither branch in ChangeScene, so no scene is
    // loaded.
    loading = store ? store->GetInt("Loading") : 0;
    StartCoroutine(ChangeScene());
    CallAdsIfPresent(&AdsManager::ShowBanner);
}

engine::Routine LoadingManager::ChangeScene() {
    co_await engine::WaitForSeconds(kFirstWait);
    co_await engine::WaitForSeconds(kSecondWait);
    if (loading == 1) {
        engine().LoadScene("4-CharacterSelection");
    } else if (loading == 2) {
        engine().LoadScene("5-PatientDetail");
    }
}
