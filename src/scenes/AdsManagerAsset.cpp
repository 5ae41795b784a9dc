#include "scenes/AdsManagerAsset.h"

#include "platform/engine/Text.h"
#include "scenes/SceneKit.h"
#include "services/AdsManager.h"

namespace scenes {

engine::Node* AddAdsManager(engine::Node& parent) {
    engine::Node* node = SceneKit::Group(parent, "AdsManager");
    node->SetPosition({960, 540, 0});
    auto* ads = node->AddComponent<AdsManager>();

    // The loading panel covers the screen while a full-screen ad is awaited or shown.
    engine::Node* loading =
        SceneKit::Add(*node, "loadingAdPanel", {960, 540}, {1920, 1080}, "popup-dim", false);
    SceneKit::Add(*loading, "text", {960, 540}, {800, 120})
        ->AddComponent<engine::Text>("Loading...", 64.0f)
        ->SetColor({1, 1, 1, 1});
    engine::Node* noAd =
        SceneKit::Add(*node, "noAdAvailablePanel", {960, 540}, {900, 200}, "ad-notice", false);
    SceneKit::Add(*noAd, "text", {960, 540}, {800, 120})
        ->AddComponent<engine::Text>("No ad available", 56.0f)
        ->SetColor({1, 1, 1, 1});
    SceneKit::Add(*node, "BannerBackImage", {960, 45}, {1920, 90}, "ad-notice", false);

    ads->loadingAdPanel = loading;
    ads->noAdAvailablePanel = noAd;
    ads->BannerBackImage = node->GetChild(2);
    return node;
}

}  // namespace scenes
