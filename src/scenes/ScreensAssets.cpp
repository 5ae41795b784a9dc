/*
 * Builds the pieces that screens share: the common base with its canvas, the loading overlay, the
 * self-typing label, the rating dialog, the frame rate display and the global object. Each
 * function hangs its nodes under the parent it is given and returns the node the caller goes on
 * with. Where a behaviour drives the nodes, as Rating and FPSMonitor do, the function also stores
 * pointers to them in its fields, so the behaviour depends on those assignments being complete.
 * Dialog and overlay are built hidden.
 */
#include "scenes/ScreensAssets.h"

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"
#include "scenes/AdsManagerAsset.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"
#include "scenes/SoundLibrary.h"
#include "screens/FPSMonitor.h"
#include "screens/GlobalObject.h"
#include "screens/Rating.h"
#include "screens/RatingNodes.h"
#include "screens/TypeWriterEffect.h"

namespace scenes {

using engine::Node;
using engine::Vec2;

namespace {

constexpr engine::Color kInk{0.15f, 0.12f, 0.12f, 1};
constexpr Vec2 kStarSize{150, 150};
// Stars are 150 wide, so this leaves a gap of 30 between neighbours.
constexpr float kStarSpacing = 180.0f;
constexpr float kStarRowY = 560.0f;

// Returns the text and not its node, so a caller can replace the ink colour, as the rating title
// does, or reach the node through it.
engine::Text* AddLabel(Node& parent, const std::string& name, Vec2 at, Vec2 size,
                       const std::string& text, float fontSize) {
    auto* label = SceneKit::Add(parent, name, at, size)->AddComponent<engine::Text>(text, fontSize);
    label->SetColor(kInk);
    return label;
}

}  // namespace

Node* AddGlobalObject(Node& parent) {
    Node* node = SceneKit::Group(parent, "GlobalObject");
    node->AddComponent<GlobalObject>();
    return node;
}

Node* AddRating(Node& parent) {
    Node* node = SceneKit::Group(parent, "Rating");
    node->SetPosition({960, 540, 0});
    auto* rating = node->AddComponent<Rating>();

    // Only this child is switched off. The node that carries Rating stays active, so the behaviour
    // is not hidden along with its dialog.
    Node* rateUs = SceneKit::Add(*node, "rateUs", {960, 540}, {1920, 1080}, "popup-dim", false);
    // The dim takes the touches meant for the screen under the open dialog.
    rateUs->GetComponent<engine::Image>()->SetRaycastTarget(true);
    SceneKit::Add(*rateUs, "panel", {960, 540}, {1100, 760}, "rating-panel");
    // The question in the panel's title bar (its top 15 %), in white.
    engine::Words& words = parent.engine().words();
    AddLabel(*rateUs, "title", {960, 832}, {860, 104},
             words.Tr("rating dialog: its question", "Do you like the game?"), 60.0f)
        ->SetColor({1, 1, 1, 1});
    AddLabel(*rateUs, "hint", {960, 700}, {900, 80},
             words.Tr("rating dialog: under its question, above five stars", "Tap a star!"), 52.0f);

    // The attention animation pulses a glow behind the row of stars, by 15 %: at its largest it
    // still keeps inside the panel's border.
    Node* glow = SceneKit::Add(*rateUs, "StarAnimator", {960, kStarRowY}, {920, 200}, "star-glow");
    // The glow is 920 wide, so 15 % more makes it 1058, still under the panel's 1100.
    SceneKit::Player(*glow).AddClip(ClipLibrary::Pulse("StarAttention", 1.0f, true), true);
    rating->StarAnimator = glow->GetComponent<engine::ClipPlayer>();

    // Two spacings left of the centre, so that the third of five stars stands on it: 960 - 360 =
    // 600, and the row runs 600, 780, 960, 1140, 1320.
    const float firstX = 960 - 2 * kStarSpacing;
    for (int i = 0; i < 5; ++i) {
        const Vec2 at{firstX + i * kStarSpacing, kStarRowY};
        // The first two stars start filled as a sample. The index is captured by value, since the
        // loop variable is gone when the tap comes; StarSelected gets 0 to 4, not 1 to 5.
        Node* star = SceneKit::AddButton(*rateUs, SceneKit::Entry("Stars", i), at, kStarSize,
                                         i < 2 ? "star-filled" : "star-empty",
                                         [rating, i] { rating->StarSelected(i); });
        // A child of the star, so it shows and hides with it, yet placed in world coordinates like
        // everything made by Add: hence the star's own position plus an offset up and to the
        // right.
        SceneKit::Add(*star, std::string(rating::Stars::shine.name), {at.x + 30, at.y + 34},
                      {30, 30}, "star-shine");
        rating->Stars[i] = star;
    }

    // Both buttons start switched off on their own account, so activating rateUs alone shows the
    // stars without them.
    rating->rateUsButton = SceneKit::AddButton(
        *rateUs, "rateUsButton", {740, 330}, {380, 130}, "button-rate",
        [rating] { rating->RateUs(); }, false);
    // Made the default clip but given no PlayOnEnable, so showing the button does not start it by
    // that route.
    SceneKit::Player(*rating->rateUsButton)
        .AddClip(ClipLibrary::Pop("RateButtonTween", 0.5f), true);
    rating->NotNowButton = SceneKit::AddButton(
        *rateUs, "NotNowButton", {1180, 330}, {380, 130}, "button-not-now",
        [rating] { rating->CloseRateUs(); }, false);

    rating->rateUs = rateUs;
    // The same two catalogue entries the stars start with, so the behaviour has both looks at hand
    // when the choice changes.
    rating->filled = ArtCatalogue::Get("star-filled");
    rating->Empty = ArtCatalogue::Get("star-empty");
    return node;
}

Node* AddFPSMonitor(Node& parent, bool showText) {
    Node* node = SceneKit::Group(parent, "FPSMonitor");
    auto* monitor = node->AddComponent<FPSMonitor>();
    // Wide enough for the rate with all its digits on one line.
    monitor->FPSTXT = AddLabel(*node, "FPSTXT", {210, 1040}, {400, 60}, "", 40.0f);
    // Here -1 is the left edge and 1 the top, which matches the label's place near (0, 1080).
    engine::ScreenAnchor::Attach(*monitor->FPSTXT->node(), {-1, 1});
    // Switches off the label's node and not the monitor's, which is what lets the measuring go on
    // without a display.
    if (!showText) monitor->FPSTXT->node()->SetActive(false);
    return node;
}

Node* AddTypeWriter(Node& parent, const std::string& name, Vec2 at, Vec2 size,
                    const std::string& text, float fontSize) {
    // The label starts empty and the full text goes to the behaviour instead; given to the label,
    // it would be readable before the typing begins.
    engine::Text* label = AddLabel(parent, name, at, size, "", fontSize);
    label->node()->AddComponent<TypeWriterEffect>()->detailFullText = text;
    return label->node();
}

Node& AddScreenBase(Node& root, const std::string& background) {
    root.AddChild("eventSystem")->AddComponent<engine::InputDispatcher>();
    AddSoundManager(root);
    AddMusicManager(root);
    AddAdsManager(root);
    // Centred at half the reference size, so the canvas covers 0 to 1920 by 0 to 1080, the range
    // that the positions of its children are written in.
    Node* canvas = SceneKit::Add(root, "canvas", {960, 540}, {1920, 1080});
    canvas->AddComponent<engine::Canvas>();
    // Added before the caller's own nodes, as the canvas's first child. Add leaves its image out
    // of touch handling, so a tap on empty background hits no image here.
    SceneKit::Add(*canvas, "background", {960, 540}, {1920, 1080}, background);
    return *canvas;
}

engine::Node* AddLoadingOverlay(engine::Node& canvas) {
    engine::Node* loading =
        SceneKit::Add(canvas, "LOADING", {960, 540}, {1920, 1080}, "loading-overlay", false);
    // Like the other dims, it takes every touch meant for the screen it covers.
    loading->GetComponent<engine::Image>()->SetRaycastTarget(true);
    // A child of the overlay, so switching the overlay on or off takes the words with it.
    SceneKit::Add(*loading, "text", {960, 540}, {1000, 160})
        ->AddComponent<engine::Text>(
            canvas.engine().words().Tr("loading screen, under a beating heart", "Loading..."),
            110.0f)
        ->SetColor({1, 1, 1, 1});
    return loading;
}

}  // namespace scenes
