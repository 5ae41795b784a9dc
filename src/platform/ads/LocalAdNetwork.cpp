#include "platform/ads/LocalAdNetwork.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/RealTimeTimers.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Text.h"
#include "platform/engine/Words.h"

namespace ads {

namespace {

constexpr int kNoFillCode = 3;
constexpr int kAlreadyShownCode = 1;
constexpr int kAnotherAdShowingCode = 2;
// The window pixels per canvas unit a banner view is measured at: a 1280 by 720 window.
constexpr float kBannerCanvasScale = 1280.0f / 1920.0f;

const engine::Color kBackdrop{0.06f, 0.08f, 0.14f, 1.0f};  // opaque: nothing of the game shows
const engine::Color kFrame{1.0f, 0.83f, 0.2f, 1.0f};
const engine::Color kInk{0.1f, 0.1f, 0.1f, 1.0f};

// Every creative is a plainly marked test picture that asks nothing of a child: nothing to buy,
// win or sign up for, whoever the ad is served to. The first is the game's own, the third another
// game for children; the other two stand for a network's general-audience inventory, which a
// child-directed request is never served.
// A caption is written in English and shown in the run's language, found by this note.
constexpr std::string_view kCaptionNote =
    "test ad: its caption, which always begins by saying it is a test ad; a game's name stays";
consteval std::string_view Caption(engine::Said said) {
    if (std::string_view(said.context) != kCaptionNote) throw "a caption is marked with its note";
    return said.english;
}
constexpr LocalCreative kCreatives[] = {
    {"pocket-clinic",
     Caption(engine::Said("test ad: its caption, which always begins by saying it is a test ad; a "
                          "game's name stays",
                          "Test ad: Pocket Clinic")),
     true},
    {"general-sample",
     Caption(engine::Said("test ad: its caption, which always begins by saying it is a test ad; a "
                          "game's name stays",
                          "Test ad: sample picture")),
     false},
    {"pocket-zoo",
     Caption(engine::Said("test ad: its caption, which always begins by saying it is a test ad; a "
                          "game's name stays",
                          "Test ad: Pocket Zoo")),
     true},
    {"general-landscape",
     Caption(engine::Said("test ad: its caption, which always begins by saying it is a test ad; a "
                          "game's name stays",
                          "Test ad: a sunny hill")),
     false},
};

// The small picture every test ad shows: a sky, a sun, a hill and a plus sign, all inside the
// picture's rounded corners. Its caption is never drawn over it: a full-screen ad writes it under
// the picture.
engine::SpriteRef CreativeSprite(std::string_view id) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = "test-ad-creative-" + std::string(id);
    auto part = [&](engine::Shape shape, engine::Vec2 center, engine::Vec2 size,
                    engine::Color fill) {
        engine::SpritePart p;
        p.shape = shape;
        p.center = center;
        p.size = size;
        p.fill = fill;
        s->parts.push_back(p);
    };
    part(engine::Shape::RoundedRect, {0.5f, 0.5f}, {1.0f, 1.0f}, {0.55f, 0.8f, 0.98f, 1.0f});
    part(engine::Shape::Ellipse, {0.74f, 0.68f}, {0.2f, 0.26f}, {1.0f, 0.86f, 0.25f, 1.0f});
    part(engine::Shape::Triangle, {0.45f, 0.34f}, {0.56f, 0.4f}, {0.35f, 0.72f, 0.35f, 1.0f});
    // The two bars share the centre (0.25, 0.7), one narrow and tall, the other wide and low, and
    // together make the plus sign.
    part(engine::Shape::Rect, {0.25f, 0.7f}, {0.05f, 0.24f}, {0.9f, 0.2f, 0.25f, 1.0f});
    part(engine::Shape::Rect, {0.25f, 0.7f}, {0.14f, 0.08f}, {0.9f, 0.2f, 0.25f, 1.0f});
    return s;
}

engine::SpriteRef CloseSprite() {
    auto s = std::make_shared<engine::Sprite>();
    s->name = "test-ad-close";
    engine::SpritePart p;
    p.shape = engine::Shape::Ellipse;
    p.fill = {1, 1, 1, 1};
    p.outline = kInk;
    p.outlineWidth = 3.0f;
    s->parts.push_back(p);
    s->label = "X";
    s->labelColor = kInk;
    return s;
}

engine::Node* AddImageChild(engine::Node& parent, std::string name, engine::SpriteRef sprite) {
    engine::Node* child = parent.AddChild(std::move(name));
    child->AddComponent<engine::Image>(std::move(sprite));
    return child;
}

engine::Node* AddLabel(engine::Node& parent, const engine::Words& words, float fontSize) {
    engine::Node* label = parent.AddChild("label");
    auto* text = label->AddComponent<engine::Text>(
        words.Tr("test ad: the mark on every test ad", "Test ad"), fontSize);
    text->SetColor(kInk);
    return label;
}

// The name serves both as the trace's format and as the key of Core::turns. An adaptive strip
// counts as a banner, so the two kinds take turns from one sequence of creatives.
std::string_view FormatOf(AdSize size) {
    return size.kind == AdSize::Kind::MediumRectangle ? "mrec" : "banner";
}

double NonNegative(double v, const char* what) {
    // NaN fails this comparison too, so it ends as 0 like a negative value.
    if (v >= 0.0) return v;
    spdlog::warn("local ad network: {} {} is negative; using 0", what, v);
    return 0.0;
}

void Sanitize(LocalFormatSettings& f, const char* format) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is caught
    // as well. A rate of 1.7 becomes 1, while -0.2 and NaN become 0.
    if (!(f.fillRate >= 0.0 && f.fillRate <= 1.0)) {
        spdlog::warn("local ad network: {} fill rate {} is outside 0..1; clamped", format,
                     f.fillRate);
        f.fillRate = f.fillRate > 1.0 ? 1.0 : 0.0;  // NaN counts as no fill
    }
    f.loadLatency = NonNegative(f.loadLatency, "load latency");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The network's state, shared with the views and ads it hands out (they hold it weakly).

struct LocalAdNetwork::Core {
    // The generator reads its seed from the settings member, since s has been moved from by then.
    // This needs settings to be declared before rng.
    Core(engine::Engine& e, LocalAdSettings s)
        : engine(e), settings(std::move(s)), rng(settings.seed) {}

    // Held by reference, so the engine has to outlive the core.
    engine::Engine& engine;
    LocalAdSettings settings;
    std::mt19937_64 rng;
    bool pauseOnIosFullScreen = false;
    bool eventsOnMainThread = false;
    AppStateNotifier appState;
    // Declared after appState and therefore destroyed before it, because the feed's focus listener
    // refers to that notifier.
    std::unique_ptr<WindowFocusFeed> focusFeed;
    engine::NodeHandle clockNode;
    // The full-screen ad on screen, kept alive until its close has been delivered.
    std::shared_ptr<FullScreenAd> showing;
    // Re-places what is on screen every frame, after a window resize; false once it is gone.
    std::vector<std::function<bool()>> layouts;

    engine::RealTimeTimers timers;
    // Format → index of the creative it serves next.
    std::map<std::string, std::size_t> turns;

    // Runs `fire` from the frame tick once `delay` real seconds have passed; never at once.
    void After(double delay, std::function<void()> fire) {
        timers.At(engine.time().realTime + delay, std::move(fire));
    }

    void Tick() {
        timers.FireDue(engine.time().realTime);
        std::erase_if(layouts, [](const std::function<bool()>& layout) { return !layout(); });
    }

    void Trace(std::string_view format, std::string_view event,
               nlohmann::json extra = nlohmann::json::object()) {
        // Set last, so an extra with the key "format" or "event" would be overwritten.
        extra["format"] = format;
        extra["event"] = event;
        engine.trace().Write("adsdk", std::move(extra));
    }

    // The next creative of the format in turn that the request may be served.
    const LocalCreative& NextCreative(std::string_view format, bool childDirected) {
        // A format seen for the first time starts at index 0. For a child-directed request with
        // next at 1, entry 1 is skipped, entry 2 is served and next becomes 3. A second such
        // request skips 3, wraps round to entry 0 and leaves next at 1.
        std::size_t& next = turns[std::string(format)];
        for (std::size_t tried = 0; tried < std::size(kCreatives); ++tried) {
            const LocalCreative& creative = kCreatives[(next + tried) % std::size(kCreatives)];
            if (childDirected && !creative.familySafe) continue;
            next = (next + tried + 1) % std::size(kCreatives);
            return creative;
        }
        // Reached only if no entry suits the request, which the present table rules out. Entry 0
        // is marked familySafe, and it has to stay so for this fallback to keep the child-audience
        // rule.
        return kCreatives[0];
    }

    static nlohmann::json Marks(const AdRequest& request) {
        return {{"request", ToString(request.personalisation)},
                {"childDirected", request.childDirected}};
    }

    bool Fills(const LocalFormatSettings& f) {
        // Rates of 1 and 0 are answered without a draw, so they are exact and do not advance the
        // sequence the other formats draw from. With a rate of 0.25 a draw of 0.1 fills and one of
        // 0.6 does not.
        if (f.fillRate >= 1.0) return true;
        if (f.fillRate <= 0.0) return false;
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < f.fillRate;
    }

    // A new top-level node that survives scene loads; made last, so it is drawn over the game.
    engine::Node* NewOverlay(std::string name) {
        engine::Node* node = engine.CreateNode(std::move(name));
        engine.MarkPersistent(node);
        return node;
    }

    void DestroyNode(engine::NodeHandle& handle) {
        // The node may already be gone, so the handle is resolved first. Clearing it afterwards
        // lets Destroy, the close and the destructor each call this without destroying a node
        // twice.
        if (engine::Node* node = engine.Resolve(handle)) engine.Destroy(node);
        handle = {};
    }

    // The reference canvas, in world units (the window shows it whole, and more beside it).
    static engine::Rect CanvasRect() {
        const engine::Vec2 size{engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight};
        // A Rect is a centre and a size, so taking half the size as the centre puts one corner of
        // the canvas at the world origin.
        return {size * 0.5f, size};
    }
    engine::Rect WindowRect() const {
        const auto& screen = engine.screen();
        // Converts two opposite corners of the window to world units. The result includes the
        // letterbox bars, which CanvasRect leaves out.
        const engine::Vec2 lo = screen.ScreenToWorld({0.0f, 0.0f});
        const engine::Vec2 hi = screen.ScreenToWorld(
            {static_cast<float>(screen.width()), static_cast<float>(screen.height())});
        return {(lo + hi) * 0.5f, hi - lo};
    }
};

namespace {

// Ticks the network once a frame.
class LocalAdClock final : public engine::Behaviour {
  public:
    explicit LocalAdClock(std::weak_ptr<LocalAdNetwork::Core> core) : core_(std::move(core)) {}
    void Update() override {
        // The locked pointer keeps the core alive for the whole tick, even if a callback destroys
        // the network. The timer callbacks that carry a raw Core pointer depend on this.
        if (auto core = core_.lock()) core->Tick();
    }

  private:
    std::weak_ptr<LocalAdNetwork::Core> core_;
};

using Core = LocalAdNetwork::Core;

// Calls a copy of the handler: it may destroy the caller or replace its handlers.
template <typename Handler, typename... Args>
void Raise(const Handler& handler, const Args&... args) {
    auto copy = handler;
    if (copy) copy(args...);
}

void AddButton(engine::Node& node, std::function<void()> onTap) {
    node.AddComponent<engine::Button>()->AddListener(std::move(onTap));
}

// ---------------------------------------------------------------------------------------------
// Banner views

class LocalBannerView final : public BannerView,
                              public std::enable_shared_from_this<LocalBannerView> {
  public:
    LocalBannerView(std::weak_ptr<Core> core, AdSize size, AdPosition position)
        : core_(std::move(core)), size_(size), position_(position) {}
    ~LocalBannerView() override {
        // Covers a view that is dropped without Destroy; after a Destroy the handle is empty and
        // nothing more happens.
        if (auto core = core_.lock()) core->DestroyNode(node_);
    }

    void LoadAd(const AdRequest& request) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        request_ = request;
        ReserveStrip(*core);
        const auto& f = FormatSettings(*core);
        core->After(f.loadLatency, [weak = weak_from_this(), generation = ++loads_] {
            if (auto self = weak.lock()) self->FinishLoad(generation);
        });
    }
    void Show() override {
        hidden_ = false;
        Refresh();
    }
    void Hide() override {
        hidden_ = true;
        Refresh();
    }
    void Destroy() override {
        destroyed_ = true;
        if (auto core = core_.lock()) core->DestroyNode(node_);
    }

  private:
    // Top or bottom edge (1, -1) of a banner's anchor; 0 for the centre.
    static int EdgeOf(AdPosition position) {
        switch (position) {
            case AdPosition::Top:
            case AdPosition::TopLeft:
            case AdPosition::TopRight:
                return 1;
            case AdPosition::Bottom:
            case AdPosition::BottomLeft:
            case AdPosition::BottomRight:
                return -1;
            case AdPosition::Center:
                break;
        }
        return 0;
    }
    // The size of the view in scene units: that of a canvas drawn 1280 wide, so it scales with
    // the canvas (in a small window it takes the same share of the picture); an adaptive banner
    // spans the safe area's whole width.
    engine::Vec2 SizeOn(const Core& core) const {
        const float scale = kBannerCanvasScale;
        if (size_.kind != AdSize::Kind::AnchoredAdaptive)
            return {size_.width / scale, size_.height / scale};
        const float width = core.engine.screen().Safe().size.x;
        const AdSize adaptive = AdSize::AnchoredAdaptive(core.engine.application().orientation(),
                                                         static_cast<int>(width * scale + 0.5f));
        return {width, adaptive.height / scale};
    }
    // The strip a banner takes is the screen's to keep controls clear of, from the request on
    // and for the rest of the run: the picture makes way once, not again at each banner that
    // fails and comes back.
    void ReserveStrip(Core& core) const {
        if (size_.kind != AdSize::Kind::MediumRectangle)
            core.engine.screen().SetBannerStrip(EdgeOf(position_), SizeOn(core).y);
    }

    const LocalFormatSettings& FormatSettings(const Core& core) const {
        return size_.kind == AdSize::Kind::MediumRectangle ? core.settings.mrec
                                                           : core.settings.banner;
    }

    void FinishLoad(std::uint64_t generation) {
        auto core = core_.lock();
        if (!core || destroyed_ || generation != loads_) return;
        nlohmann::json marks = Core::Marks(request_);
        if (!core->Fills(FormatSettings(*core))) {
            marks["error"] = "no fill";
            core->Trace(FormatOf(size_), "load-failed", std::move(marks));
            // A failed load leaves loaded_ and the current picture as they are, so a view filled
            // by an earlier load keeps showing it.
            Raise(events.onLoadFailed, AdError{kNoFillCode, "no fill"});
            return;
        }
        loaded_ = true;
        // Every filled load earns its own impression, including a reload of a view that is already
        // on screen.
        impressionDue_ = true;
        const LocalCreative& creative = core->NextCreative(FormatOf(size_), request_.childDirected);
        // A reload keeps the node and swaps only the picture, which Build added as child 0.
        if (engine::Node* root = core->engine.Resolve(node_)) {
            root->GetChild(0)->GetComponent<engine::Image>()->SetSprite(
                CreativeSprite(creative.id));
        } else {
            Build(*core, creative);
        }
        marks["creative"] = creative.id;
        core->Trace(FormatOf(size_), "loaded", std::move(marks));
        Raise(events.onLoaded);
        // Runs after the handler, so a Hide or Destroy made inside onLoaded already counts when
        // the node is switched and the impression is queued.
        Refresh();
    }

    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }

    // Switches the node to the view's state; the first time a load is seen, its impression and
    // revenue are reported on the next tick. A view hidden again before that tick has not been
    // seen: its impression waits for the next time it shows.
    void Refresh() {
        auto core = core_.lock();
        if (!core) return;
        if (engine::Node* node = core->engine.Resolve(node_)) node->SetActive(visible());
        if (!visible() || !impressionDue_) return;
        // Cleared as soon as the report is queued, so that another Show before the next tick does
        // not queue a second one. The callback sets it again if it finds the view hidden.
        impressionDue_ = false;
        core->After(0.0, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self || self->destroyed_) return;
            if (!self->visible()) {
                self->impressionDue_ = true;
                return;
            }
            self->Report("impression", self->events.onImpressionRecorded);
            // The impression handler may have destroyed the view, and no event may follow that.
            if (self->destroyed_) return;
            // The value is in micros, so 1000 means 0.001 USD.
            self->Report("paid", self->events.onPaid, AdValue{1000, "USD"});
        });
    }

    template <typename Handler, typename... Args>
    void Report(std::string_view event, const Handler& handler, const Args&... args) {
        if (auto core = core_.lock()) core->Trace(FormatOf(size_), event);
        Raise(handler, args...);
    }

    void Build(Core& core, const LocalCreative& served) {
        engine::Node* root = core.NewOverlay(
            size_.kind == AdSize::Kind::MediumRectangle ? "LocalAdMREC" : "LocalAdBanner");
        node_ = root->handle();
        auto* frame = root->AddComponent<engine::Image>(engine::OneShapeSprite(
            "test-ad-frame", engine::Shape::Rect, {1, 1, 1, 1}, kFrame, 3.0f));
        frame->SetRaycastTarget(true);
        engine::Node* creative = AddImageChild(*root, "creative", CreativeSprite(served.id));
        AddButton(*creative, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->Tapped();
        });
        AddLabel(*root, core.engine.words(), 20.0f);
        core.layouts.push_back([weak = weak_from_this()] {
            auto self = weak.lock();
            return self && self->Layout();
        });
        Layout();
    }

    void Tapped() {
        auto core = core_.lock();
        if (!core || !visible()) return;
        // The click is queued and not reported from the tap itself, so onClicked runs from Tick,
        // and a view destroyed in between reports nothing.
        core->After(0.0, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self || self->destroyed_) return;
            self->Report("clicked", self->events.onClicked);
            // The link opens even if onClicked has just destroyed the view: self keeps the object
            // alive, and the core is locked afresh.
            if (auto c = self->core_.lock()) c->engine.application().OpenURL(c->settings.clickUrl);
        });
    }

    // Sizes (SizeOn) and places the view at its anchor, at the edge of the screen's safe area;
    // false once its node is gone.
    bool Layout() {
        auto core = core_.lock();
        if (!core) return false;
        engine::Node* root = core->engine.Resolve(node_);
        if (!root) return false;
        const float scale = kBannerCanvasScale;
        ReserveStrip(*core);
        const engine::Rect canvas = core->engine.screen().Safe();
        const engine::Vec2 size = SizeOn(*core);
        const engine::Vec2 half = size * 0.5f;
        const engine::Vec2 lo = canvas.center - canvas.size * 0.5f + half;
        const engine::Vec2 hi = canvas.center + canvas.size * 0.5f - half;
        engine::Vec2 at = canvas.center;
        switch (position_) {
            case AdPosition::Top:
                at = {canvas.center.x, hi.y};
                break;
            case AdPosition::Bottom:
                at = {canvas.center.x, lo.y};
                break;
            case AdPosition::TopLeft:
                at = {lo.x, hi.y};
                break;
            case AdPosition::TopRight:
                at = hi;
                break;
            case AdPosition::BottomLeft:
                at = lo;
                break;
            case AdPosition::BottomRight:
                at = {hi.x, lo.y};
                break;
            case AdPosition::Center:
                break;
        }
        root->SetPosition({at.x, at.y, 0.0f});
        root->SetSize(size);
        // A wide strip shows its picture on the left, a tall view on top; the label beside it.
        engine::Node* creative = root->GetChild(0);
        engine::Node* label = root->GetChild(1);
        const bool wide = size.x >= 2.0f * size.y;
        const float pad = 4.0f / scale;
        if (wide) {
            const float side = size.y - 2.0f * pad;
            creative->SetSize({side, side});
            creative->SetLocalPosition({-half.x + pad + side * 0.5f, 0.0f, 0.0f});
            label->SetSize({size.x - side - 3.0f * pad, size.y});
            label->SetLocalPosition({(side + pad) * 0.5f, 0.0f, 0.0f});
        } else {
            const float labelHeight = std::min(size.y * 0.25f, 40.0f / scale);
            creative->SetSize({size.x - 2.0f * pad, size.y - labelHeight - 3.0f * pad});
            creative->SetLocalPosition({0.0f, labelHeight * 0.5f + pad * 0.5f, 0.0f});
            label->SetSize({size.x, labelHeight});
            label->SetLocalPosition({0.0f, -half.y + pad + labelHeight * 0.5f, 0.0f});
        }
        label->GetComponent<engine::Text>()->SetFontSize(
            std::min(label->size().y * 0.6f, 28.0f / scale));
        return true;
    }

    std::weak_ptr<Core> core_;
    AdSize size_;
    AdPosition position_;
    engine::NodeHandle node_;
    std::uint64_t loads_ = 0;
    AdRequest request_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool impressionDue_ = false;
};

// ---------------------------------------------------------------------------------------------
// Full-screen ads

enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

// Real seconds a full-screen creative takes no tap after it comes up.
constexpr double kCreativeTapGuard = 1.0;

std::string_view FormatOf(FullScreenKind kind) {
    switch (kind) {
        case FullScreenKind::Interstitial:
            return "interstitial";
        case FullScreenKind::Rewarded:
            return "rewarded";
        case FullScreenKind::AppOpen:
            return "app-open";
    }
    return "?";
}

// A loaded ad that is shown at most once, as a full-window overlay: a backdrop that keeps taps
// from the game, the creative (a tap is a click), the "Test ad" label, and the close button,
// which shows when the format allows.
template <typename Base>
class LocalFullScreenAd : public Base,
                          public std::enable_shared_from_this<LocalFullScreenAd<Base>> {
  public:
    LocalFullScreenAd(std::weak_ptr<Core> core, FullScreenKind kind, const LocalCreative& creative,
                      bool childDirected)
        : core_(std::move(core)), kind_(kind), creative_(creative), childDirected_(childDirected) {}
    ~LocalFullScreenAd() override {
        if (auto core = core_.lock()) {
            // The back key is held in this object's name, so the hold has to go before the object
            // does.
            core->engine.input().ReleaseBackKey(this);
            core->DestroyNode(overlay_);
        }
    }

    // Does not look at other ads: it can be true while another one is on screen, and Show is then
    // answered with onFailedToShow.
    bool CanShowAd() const override { return !shown_ && !destroyed_ && !core_.expired(); }
    void Destroy() override {
        destroyed_ = true;
        TakeDown();
    }

  protected:
    void ShowAd(std::function<void(const Reward&)> onReward) {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        if (shown_ || core->showing) {
            // shown_ is tested first, so showing the same ad twice reports "already shown" even
            // while it is still up. When another ad is in the way shown_ stays false, and this ad
            // can be tried again later.
            const AdError error = shown_ ? AdError{kAlreadyShownCode, "ad already shown"}
                                         : AdError{kAnotherAdShowingCode, "another ad is showing"};
            Later(*core, [error](LocalFullScreenAd& self) {
                self.Report("failed-to-show", self.events.onFailedToShow, error);
            });
            return;
        }
        shown_ = true;
        core->showing = this->shared_from_this();
        Build(*core);
        // Queued ahead of the close and reward steps below, so onOpened comes first even when
        // their delay is 0. Each handler may destroy the ad, hence the test before every further
        // report.
        Later(*core, [](LocalFullScreenAd& self) {
            self.Report("opened", self.events.onOpened);
            if (!self.destroyed_) self.Report("impression", self.events.onImpressionRecorded);
            if (!self.destroyed_) self.Report("paid", self.events.onPaid, AdValue{5000, "USD"});
        });
        switch (kind_) {
            case FullScreenKind::Interstitial:
                // A child-directed interstitial can be closed at once; any other waits for
                // interstitialCloseDelay.
                if (childDirected_) {
                    RevealClose();
                } else {
                    Later(
                        *core, [](LocalFullScreenAd& self) { self.RevealClose(); },
                        core->settings.interstitialCloseDelay);
                }
                break;
            case FullScreenKind::Rewarded:
                Later(
                    *core,
                    [onReward = std::move(onReward)](LocalFullScreenAd& self) {
                        auto network = self.core_.lock();
                        if (!network) return;
                        // The reward is granted before the close button appears, so neither the
                        // button nor the back key can end the ad first. If the handler destroys
                        // the ad, RevealClose finds no overlay and does nothing.
                        network->Trace("rewarded", "reward");
                        Raise(onReward, network->settings.reward);
                        self.RevealClose();
                    },
                    core->settings.rewardedRewardDelay);
                break;
            case FullScreenKind::AppOpen:
                RevealClose();
                break;
        }
    }

  private:
    // Runs `step` on this ad from a later tick, unless the ad is gone or destroyed by then.
    template <typename Step>
    void Later(Core& core, Step step, double delay = 0.0) {
        // The pending step does not keep the ad alive. Once it runs, self holds the ad until the
        // step ends, even if a handler drops the last outside reference.
        core.After(delay, [weak = this->weak_from_this(), step = std::move(step)] {
            auto self = weak.lock();
            if (self && !self->destroyed_) step(*self);
        });
    }

    template <typename Handler, typename... Args>
    void Report(std::string_view event, const Handler& handler, const Args&... args) {
        if (auto core = core_.lock()) core->Trace(FormatOf(kind_), event);
        Raise(handler, args...);
    }

    void Build(Core& core) {
        engine::Node* root = core.NewOverlay("LocalAd");
        overlay_ = root->handle();
        shownAt_ = core.engine.time().realTime;
        root->AddComponent<engine::Image>(
            engine::OneShapeSprite("test-ad-backdrop", engine::Shape::Rect, kBackdrop));
        engine::Node* creative = AddImageChild(*root, "creative", CreativeSprite(creative_.id));
        AddButton(*creative, [weak = this->weak_from_this()] {
            if (auto self = weak.lock()) self->Clicked();
        });
        engine::Node* label = AddLabel(*root, core.engine.words(), 48.0f);
        label->GetComponent<engine::Text>()->SetColor({1, 1, 1, 1});
        engine::Node* close = AddImageChild(*root, "closeButton", CloseSprite());
        AddButton(*close, [weak = this->weak_from_this()] {
            if (auto self = weak.lock()) self->CloseTapped();
        });
        close->SetActive(false);
        engine::Node* caption = root->AddChild("caption");
        caption
            ->AddComponent<engine::Text>(
                engine::Fill(
                    core.engine.words().Tr("test ad: the caption of a full-screen test "
                                           "ad, {caption} is its own caption",
                                           "{caption} - tap to learn more"),
                    {{"caption", core.engine.words().Tr(kCaptionNote, creative_.caption)}}),
                44.0f)
            ->SetColor({1, 1, 1, 1});
        // As on a phone, the back key belongs to the ad while it is up: it closes the ad once the
        // close button shows, does nothing before, and never reaches the game under it.
        core.engine.input().HoldBackKey(this, [weak = this->weak_from_this()] {
            if (auto self = weak.lock()) self->BackKey();
        });
        core.layouts.push_back([weak = this->weak_from_this()] {
            auto self = weak.lock();
            return self && self->Layout();
        });
        Layout();
    }

    bool Layout() {
        auto core = core_.lock();
        if (!core) return false;
        engine::Node* root = core->engine.Resolve(overlay_);
        if (!root) return false;
        const engine::Rect window = core->WindowRect();
        root->SetPosition({window.center.x, window.center.y, 0.0f});
        root->SetSize(window.size);
        // The creative keeps to the reference canvas; the label and the close button to the
        // corners of the safe area.
        const engine::Rect canvas = Core::CanvasRect();
        const engine::Vec2 offset = canvas.center - window.center;
        const engine::Rect safe = core->engine.screen().Safe();
        const engine::Vec2 corner = safe.center - window.center;
        const engine::Vec2 half = safe.size * 0.5f;
        root->GetChild(0)->SetSize({canvas.size.x * 0.6f, canvas.size.y * 0.6f});
        root->GetChild(0)->SetLocalPosition({offset.x, offset.y, 0.0f});
        root->GetChild(1)->SetSize({300.0f, 80.0f});
        root->GetChild(1)->SetLocalPosition(
            {corner.x - half.x + 170.0f, corner.y + half.y - 60.0f, 0.0f});
        // The caption under the picture, never over it.
        root->GetChild(3)->SetSize({canvas.size.x * 0.6f, 70.0f});
        root->GetChild(3)->SetLocalPosition(
            {offset.x, offset.y - canvas.size.y * 0.3f - 55.0f, 0.0f});
        root->GetChild(2)->SetSize({110.0f, 110.0f});
        root->GetChild(2)->SetLocalPosition(
            {corner.x + half.x - 90.0f, corner.y + half.y - 90.0f, 0.0f});
        return true;
    }

    void RevealClose() {
        auto core = core_.lock();
        if (!core) return;
        if (engine::Node* root = core->engine.Resolve(overlay_)) root->GetChild(2)->SetActive(true);
    }

    // Taps meant for the game that land on the ad as it comes up are no clicks: the creative takes
    // none in its first second on screen, and one showing opens its link once at most.
    void Clicked() {
        auto core = core_.lock();
        if (!core || destroyed_ || closed_ || clicked_) return;
        const double onScreen = core->engine.time().realTime - shownAt_;
        if (onScreen < kCreativeTapGuard) {
            core->Trace(FormatOf(kind_), "tap-ignored", {{"onScreen", onScreen}});
            return;
        }
        clicked_ = true;
        Later(*core, [](LocalFullScreenAd& self) {
            self.Report("clicked", self.events.onClicked);
            if (auto c = self.core_.lock()) c->engine.application().OpenURL(c->settings.clickUrl);
        });
    }

    void BackKey() {
        auto core = core_.lock();
        if (!core) return;
        engine::Node* root = core->engine.Resolve(overlay_);
        // The button's own active state decides, so the back key follows the same rule as the
        // button without a second flag.
        if (root && root->GetChild(2)->activeSelf()) CloseTapped();
    }

    void CloseTapped() {
        auto core = core_.lock();
        if (!core || destroyed_ || closed_) return;
        // Set at once, so a second tap or back key before the next tick does not queue another
        // close.
        closed_ = true;
        core->engine.input().ReleaseBackKey(this);
        core->DestroyNode(overlay_);
        // The ad stays alive, and no other ad is shown, until its close has been delivered.
        core->After(0.0, [self = this->shared_from_this()] {
            auto network = self->core_.lock();
            if (!self->destroyed_) self->Report("closed", self->events.onClosed);
            // The slot is freed only after onClosed, so an ad shown from inside that handler gets
            // "another ad is showing" unless the handler destroyed this one first. In that case
            // the slot may already hold the new ad, which the comparison leaves in place.
            if (network && network->showing == self) network->showing.reset();
        });
    }

    // Leaves the screen and lets go of the network at once; what was scheduled stays silent.
    void TakeDown() {
        auto core = core_.lock();
        if (!core) return;
        core->engine.input().ReleaseBackKey(this);
        core->DestroyNode(overlay_);
        // Leaves the slot alone if another ad holds it. This may release the last reference to
        // this object, so no member is touched afterwards.
        if (core->showing.get() == static_cast<FullScreenAd*>(this)) core->showing.reset();
    }

    std::weak_ptr<Core> core_;
    FullScreenKind kind_;
    const LocalCreative& creative_;
    bool childDirected_;
    engine::NodeHandle overlay_;
    double shownAt_ = 0.0;
    bool shown_ = false;
    bool clicked_ = false;
    bool closed_ = false;
    bool destroyed_ = false;
};

class LocalInterstitialAd final : public LocalFullScreenAd<InterstitialAd> {
  public:
    LocalInterstitialAd(std::weak_ptr<Core> core, const LocalCreative& creative, bool childDirected)
        : LocalFullScreenAd(std::move(core), FullScreenKind::Interstitial, creative,
                            childDirected) {}
    // The empty handler is not called, since ShowAd uses it only for the rewarded kind.
    void Show() override { ShowAd({}); }
};

class LocalRewardedAd final : public LocalFullScreenAd<RewardedAd> {
  public:
    LocalRewardedAd(std::weak_ptr<Core> core, const LocalCreative& creative, bool childDirected)
        : LocalFullScreenAd(std::move(core), FullScreenKind::Rewarded, creative, childDirected) {}
    void Show(std::function<void(const Reward&)> onUserEarnedReward) override {
        ShowAd(std::move(onUserEarnedReward));
    }
};

class LocalAppOpenAd final : public LocalFullScreenAd<AppOpenAd> {
  public:
    LocalAppOpenAd(std::weak_ptr<Core> core, const LocalCreative& creative, bool childDirected)
        : LocalFullScreenAd(std::move(core), FullScreenKind::AppOpen, creative, childDirected) {}
    void Show() override { ShowAd({}); }
};

// Answers a full-screen load after its latency: an ad, or "no fill". Both answers name the
// request's marks in the trace.
template <typename Local, typename Ad>
void LoadFullScreen(const std::shared_ptr<Core>& core, FullScreenKind kind,
                    const LocalFormatSettings& format, const AdRequest& request,
                    LoadCompletion<Ad> done) {
    // The callback is stored in the core's own timers, so a shared pointer to the core in it would
    // form a cycle. The raw pointer and the reference to format, which belongs to the core's
    // settings, stay valid because Tick runs while the clock holds the core.
    core->After(format.loadLatency, [raw = core.get(), weak = std::weak_ptr<Core>(core), kind,
                                     &format, request, done = std::move(done)] {
        nlohmann::json marks = Core::Marks(request);
        if (!raw->Fills(format)) {
            marks["error"] = "no fill";
            raw->Trace(FormatOf(kind), "load-failed", std::move(marks));
            if (done) done(nullptr, AdError{kNoFillCode, "no fill"});
            return;
        }
        // The creative is chosen when the load is answered, so a load without fill does not use up
        // a turn.
        const LocalCreative& creative = raw->NextCreative(FormatOf(kind), request.childDirected);
        auto ad = std::make_shared<Local>(weak, creative, request.childDirected);
        marks["creative"] = creative.id;
        raw->Trace(FormatOf(kind), "loaded", std::move(marks));
        // The core keeps no reference to a loaded ad before it is shown, so the ad lives on only
        // if done keeps it.
        if (done) done(std::move(ad), std::nullopt);
    });
}

}  // namespace

std::span<const LocalCreative> LocalCreatives() { return kCreatives; }

// ---------------------------------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(engine::Engine& engine, LocalAdSettings settings) {
    settings.initializationLatency =
        NonNegative(settings.initializationLatency, "initialisation latency");
    settings.interstitialCloseDelay = NonNegative(settings.interstitialCloseDelay, "close delay");
    settings.rewardedRewardDelay = NonNegative(settings.rewardedRewardDelay, "reward delay");
    Sanitize(settings.banner, "banner");
    Sanitize(settings.mrec, "mrec");
    Sanitize(settings.interstitial, "interstitial");
    Sanitize(settings.rewarded, "rewarded");
    Sanitize(settings.appOpen, "app-open");
    // This only warns: the setting is kept, and the ads still report onClicked.
    if (!engine::Application::IsWebLink(settings.clickUrl)) {
        spdlog::warn("local ad network: click link '{}' is not a web link; clicks open nothing",
                     settings.clickUrl);
    }
    // The core takes the settings over after the checks above, and the views and loads read them
    // from there without checking again.
    core_ = std::make_shared<Core>(engine, std::move(settings));
    engine::Node* clock = core_->NewOverlay("LocalAdNetwork");
    // The clock stores the core weakly, so the persistent node does not keep the core alive once
    // the network is gone.
    clock->AddComponent<LocalAdClock>(core_);
    core_->clockNode = clock->handle();
    core_->focusFeed = std::make_unique<WindowFocusFeed>(engine.application(), core_->appState);
}

LocalAdNetwork::~LocalAdNetwork() {
    core_->focusFeed.reset();
    core_->DestroyNode(core_->clockNode);
    // Done while core_ still holds the core: if this was the last reference to the ad, its
    // destructor can lock the core and remove the overlay and the back-key hold.
    core_->showing.reset();
}

void LocalAdNetwork::SetPauseOnIosFullScreen(bool on) { core_->pauseOnIosFullScreen = on; }
void LocalAdNetwork::SetEventsOnMainThread(bool on) { core_->eventsOnMainThread = on; }
bool LocalAdNetwork::eventsOnMainThread() const { return core_->eventsOnMainThread; }
AppStateNotifier& LocalAdNetwork::appStateNotifier() { return core_->appState; }
const LocalAdSettings& LocalAdNetwork::settings() const { return core_->settings; }

void LocalAdNetwork::Initialize(InitializationCompletion done) {
    Core* core = core_.get();
    // The raw pointer is enough here for the same reason as in LoadFullScreen: the timer belongs
    // to the core and fires while the core is held.
    core->After(core->settings.initializationLatency, [core, done = std::move(done)] {
        const bool ready = core->settings.adapterReady;
        InitializationStatus status;
        // adapterReady affects only this report; the load methods do not read it.
        status["local"] = {ready ? AdapterState::Ready : AdapterState::NotReady,
                           ready ? "the local test network" : "switched off by the settings"};
        core->Trace("sdk", "initialized", {{"ready", ready}});
        if (done) done(status);
    });
}

// The unit id plays no part here or in the loads below: settings and creatives are chosen by
// format alone.
std::shared_ptr<BannerView> LocalAdNetwork::CreateBannerView(const std::string&, AdSize size,
                                                             AdPosition position) {
    return std::make_shared<LocalBannerView>(core_, size, position);
}

void LocalAdNetwork::LoadInterstitialAd(const std::string&, const AdRequest& request,
                                        LoadCompletion<InterstitialAd> done) {
    LoadFullScreen<LocalInterstitialAd>(core_, FullScreenKind::Interstitial,
                                        core_->settings.interstitial, request, std::move(done));
}

void LocalAdNetwork::LoadRewardedAd(const std::string&, const AdRequest& request,
                                    LoadCompletion<RewardedAd> done) {
    LoadFullScreen<LocalRewardedAd>(core_, FullScreenKind::Rewarded, core_->settings.rewarded,
                                    request, std::move(done));
}

// The orientation is not used, since the overlay's Layout takes its size from the window every
// frame.
void LocalAdNetwork::LoadAppOpenAd(const std::string&, engine::Orientation,
                                   const AdRequest& request, LoadCompletion<AppOpenAd> done) {
    LoadFullScreen<LocalAppOpenAd>(core_, FullScreenKind::AppOpen, core_->settings.appOpen, request,
                                   std::move(done));
}

}  // namespace ads
