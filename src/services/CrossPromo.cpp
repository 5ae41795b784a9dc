/*
 * Fetches the promotion picture named in the key-value store, turns it into a sprite and puts it
 * behind a button that opens a second stored link. Control runs in a loop: GetStoreLink reads both
 * links and starts the download coroutine, Downloaded sorts the result, and RefreshCalling
 * schedules GetStoreLink again after a failure or while the tap link is unset. Showing takes two
 * things that may come in either order, a request (IsCrossPromoShow) and a finished picture
 * (ImageIsDownload), so both ShowCrossPromotionIcon and GetImage try it.
 */
#include "services/CrossPromo.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/WebLink.h"
#include "platform/store/KeyValueStore.h"

CrossPromo* CrossPromo::i = nullptr;

namespace {

constexpr const char* kImageKey = "cross_promo_game_image";
constexpr const char* kGameKey = "cross_promo_game_id";
constexpr const char* kUnset = "NAN";
// Caps the retry delay: 2 to the power 8 makes 256 the longest wait handed to Invoke.
constexpr std::int32_t kLongestBackOffExponent = 8;

// "NAN" is the remote default for a link nobody set; a key never written (before the first remote
// save) reads as empty and means the same.
bool Unset(const std::string& link) { return link.empty() || link == kUnset; }

template <typename T>
T* Required(engine::Node* node, const char* what) {
    // A null node ends in the same fatal message as a node that lacks the component.
    T* found = node ? node->GetComponent<T>() : nullptr;
    if (!found) {
        engine::Fatal(
            std::string("scene asset broken: the cross promotion's CrossPromoGO has no ") + what);
    }
    return found;
}

}  // namespace

// RefreshCalling reaches GetStoreLink through Invoke by its text name, so that string and the one
// exposed here must stay the same.
CrossPromo::CrossPromo() {
    Expose("GetStoreLink", [this] { GetStoreLink(); });
    Expose("ShowCrossPromotionIcon", [this] { ShowCrossPromotionIcon(); });
    Expose("HideCrossPromotionIcon", [this] { HideCrossPromotionIcon(); });
    Expose("OnClickListener", [this] { OnClickListener(); });
}

void CrossPromo::Awake() {
    // The first copy to wake keeps the place; a later one must return before it touches i or marks
    // its node persistent.
    if (i) {
        engine().Destroy(node());
        return;
    }
    i = this;
    engine().MarkPersistent(node());
}

void CrossPromo::Start() {
    if (!CrossPromoGO || !cpIcon) {
        engine::Fatal("scene asset broken: the cross promotion has no CrossPromoGO or cpIcon");
    }
    Required<engine::Button>(CrossPromoGO, "button");
    Required<engine::Animator>(CrossPromoGO, "animator");
    GetStoreLink();
}

void CrossPromo::OnDestroy() {
    // A fetch still under way belongs to a coroutine of this object, so its ticket is cancelled
    // before the list is cleared.
    if (auto* download = engine().services().Get<net::PictureDownload>()) {
        for (auto ticket : downloads_) download->Cancel(ticket);
    }
    downloads_.clear();
    // A duplicate destroyed in Awake also comes through here and must not clear the pointer to the
    // first copy.
    if (i == this) i = nullptr;
}

void CrossPromo::GetStoreLink() {
    const auto* store = engine().services().Get<store::KeyValueStore>();
    imageLink = store ? store->GetString(kImageKey) : std::string();
    GameID = store ? store->GetString(kGameKey) : std::string();
    if (Unset(imageLink)) return;  // the next remote save asks again
    StartCoroutine(GetListOfLinksOfImages(imageLink));
    // Hiding also clears IsCrossPromoShow, so after a refresh a screen has to ask again before the
    // new picture is shown.
    if (IsCrossPromoShow) HideCrossPromotionIcon();
}

// The link is taken by value because the coroutine runs on over later frames, while a new
// GetStoreLink may overwrite imageLink.
engine::Routine CrossPromo::GetListOfLinksOfImages(std::string url) {
    auto* download = engine().services().Get<net::PictureDownload>();
    if (!download) {
        spdlog::warn("cross promotion: no picture download service; '{}' is not fetched", url);
        co_return;
    }
    // The callback shares ownership of this slot, so it has a valid place to write to even if the
    // coroutine is gone by then.
    auto arrived = std::make_shared<std::optional<net::Picture>>();
    const auto ticket =
        download->Fetch(url, [arrived](net::Picture p) { *arrived = std::move(p); });
    downloads_.push_back(ticket);
    while (!arrived->has_value()) co_await engine::NextFrame();
    // A finished ticket leaves the list, so OnDestroy cancels just the fetches still waiting.
    std::erase(downloads_, ticket);
    Downloaded(std::move(**arrived));
}

void CrossPromo::Downloaded(net::Picture picture) {
    if (!picture.error.empty()) spdlog::warn("cross promotion: {}", picture.error);
    switch (picture.result) {
        case net::PictureResult::Success: {
            // Success puts the back-off at its start. If the tap link is still unset,
            // RefreshCalling raises 1 to 2 and asks again after 4.
            LinkRefreshMultiplier = 1;
            internetImage = std::move(picture.texture);
            const auto w = static_cast<float>(internetImage->width);
            const auto h = static_cast<float>(internetImage->height);
            CPSprite = engine::SpriteFromTexture(internetImage, {0, 0, w, h}, {0.5f, 0.5f},
                                                 "cross-promo-picture");
            if (!Unset(GameID)) {
                ProcessTextData();
            } else {
                RefreshCalling();
            }
            spdlog::info("Success");
            break;
        }
        case net::PictureResult::ConnectionError:
            spdlog::warn("Connection Error!");
            // This step adds to the one in RefreshCalling, so a lost connection backs off faster:
            // from 1 it reaches 3 and waits 8, where the other errors reach 2 and wait 4.
            ++LinkRefreshMultiplier;
            RefreshCalling();
            break;
        case net::PictureResult::DataProcessingError:
            spdlog::warn("Data Processing Error!");
            ImageIsDownload = false;
            RefreshCalling();
            break;
        case net::PictureResult::ProtocolError:
            spdlog::warn("Protocol Error!");
            ImageIsDownload = false;
            RefreshCalling();
            break;
    }
}

void CrossPromo::RefreshCalling() {
    ++LinkRefreshMultiplier;
    const int exponent = std::min(kLongestBackOffExponent, LinkRefreshMultiplier);
    Invoke("GetStoreLink", std::ldexp(1.0, exponent));
}

void CrossPromo::ProcessTextData() {
    auto* button = Required<engine::Button>(CrossPromoGO, "button");
    // This runs after each successful download with a tap link, so older listeners go first;
    // otherwise one tap would open the link several times.
    button->RemoveAllListeners();
    button->AddListener([this] { OnClickListener(); });
    // Must be set before GetImage, because ShowCrossPromotionIcon returns early while it is false.
    ImageIsDownload = true;
    GetImage();
}

void CrossPromo::GetImage() {
    cpIcon->SetSprite(CPSprite);
    if (IsCrossPromoShow) ShowCrossPromotionIcon();
}

bool CrossPromo::LinkOpens() {
    if (Unset(GameID)) return false;
    const engine::Problem why = engine::WebLinkProblem(GameID);
    if (!why) return true;
    // Once per link: the menu asks again every time its quit pop-up opens.
    if (hiddenFor_ != GameID) {
        hiddenFor_ = GameID;
        spdlog::warn(
            "cross promotion: the button stays hidden: its link '{}' cannot be opened ({})",
            engine::LoggableLink(GameID), why.why());
    }
    return false;
}

void CrossPromo::ShowCrossPromotionIcon() {
    // The request is noted before the checks, so a picture that arrives later is shown by GetImage
    // without a second call.
    IsCrossPromoShow = true;
    if (!ImageIsDownload || !cpIcon || Unset(imageLink) || !LinkOpens()) return;
    CrossPromoGO->SetActive(true);
    cpIcon->node()->SetActive(true);
    Required<engine::Animator>(CrossPromoGO, "animator")->SetBool("Animate", true);
}

void CrossPromo::HideCrossPromotionIcon() {
    if (!cpIcon) return;
    CrossPromoGO->SetActive(false);
    cpIcon->node()->SetActive(false);
    IsCrossPromoShow = false;
}

// GameID is read at the tap, so a link refreshed after the listener was added is the one that
// opens.
void CrossPromo::OnClickListener() { engine().application().OpenURL(GameID); }
