// What stands over the game: the ad controller's notice and panels, the rate-us dialog, the
// promotion button and the parental gate.
#include <cmath>
#include <vector>

#include "scenes/ArtKit.h"

namespace scenes::art {
namespace {

// A button's word keeps clear of its rounded ends.
constexpr LabelBox kButtonFace{{0.5f, 0.5f}, {0.84f, 0.7f}};

// A five-pointed star: five spikes pointing out from a round middle, the first straight up.
std::vector<SpritePart> StarParts(Color fill, Color edge) {
    std::vector<SpritePart> parts;
    for (int k = 0; k < 5; ++k) {
        const float degrees = 72.0f * k;
        const float a = degrees * 3.14159265f / 180.0f;
        parts.push_back(Tri(0.5f - 0.24f * std::sin(a), 0.5f + 0.24f * std::cos(a), 0.38f, 0.50f,
                            degrees, fill, edge, 3));
    }
    parts.push_back(Ellipse(0.5f, 0.5f, 0.42f, 0.42f, fill));
    return parts;
}

void AddAdPanels(Registry& m) {
    AddTable(m, {
                    {"ad-notice",
                     {Round(0.5f, 0.5f, 1, 1, {0.1f, 0.1f, 0.15f, 0.85f}, kWhite, 3)},
                     "",
                     kWhite},
                    // The ad controller's panels: the loading panel all but hides the screen behind
                    // a card with three dots under its text (the words of the screen under it
                    // must not read through); the no-ad card is light, with a warning sign left
                    // of its text.
                    {"ad-loading-panel",
                     {Box(0.5f, 0.5f, 1, 1, {0.03f, 0.04f, 0.08f, 0.95f}),
                      Round(0.5f, 0.5f, 0.38f, 0.30f, {0.12f, 0.14f, 0.22f, 1}, kWhite, 4),
                      Ellipse(0.46f, 0.43f, 0.018f, 0.032f, {1.0f, 0.83f, 0.2f, 1}),
                      Ellipse(0.50f, 0.43f, 0.018f, 0.032f, {1.0f, 0.83f, 0.2f, 0.75f}),
                      Ellipse(0.54f, 0.43f, 0.018f, 0.032f, {1.0f, 0.83f, 0.2f, 0.5f})}},
                    {"ad-no-ad-card",
                     {Round(0.5f, 0.5f, 1, 1, {1.0f, 0.97f, 0.90f, 1}, {0.95f, 0.55f, 0.15f, 1}, 6),
                      Ellipse(0.1f, 0.5f, 0.14f, 0.62f, {0.95f, 0.55f, 0.15f, 1}),
                      Box(0.1f, 0.57f, 0.022f, 0.28f, kWhite),
                      Ellipse(0.1f, 0.33f, 0.026f, 0.11f, kWhite)}},
                });
}

// The rate-us dialog: gold stars on a light panel, and buttons whose words a child can read.
void AddRatingDialog(Registry& m) {
    AddTable(m, {
                    {"rating-panel",
                     {Round(0.5f, 0.5f, 1, 1, {1, 0.98f, 0.92f, 1}, {0.95f, 0.70f, 0.15f, 1}, 10),
                      // The title bar, which carries the dialog's question.
                      Round(0.5f, 0.885f, 0.84f, 0.15f, {0.95f, 0.70f, 0.15f, 1}, kNone, 0)}},
                    {"star-filled", StarParts({1.0f, 0.80f, 0.10f, 1}, {0.80f, 0.50f, 0.05f, 1})},
                    {"star-empty", StarParts({0.88f, 0.88f, 0.90f, 1}, {0.55f, 0.55f, 0.60f, 1})},
                    {"star-shine",
                     {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.85f)),
                      Ellipse(0.5f, 0.5f, 0.4f, 0.4f, kWhite)}},
                    {"star-glow", {Round(0.5f, 0.5f, 1, 1, {1.0f, 0.92f, 0.55f, 0.45f}, kNone, 0)}},
                    {"button-rate",
                     {Round(0.5f, 0.5f, 1, 1, {0.30f, 0.80f, 0.45f, 1}, kWhite, 5)},
                     Pic("RATE"),
                     kWhite,
                     kButtonFace},
                    {"button-not-now",
                     {Round(0.5f, 0.5f, 1, 1, {0.55f, 0.58f, 0.66f, 1}, kWhite, 5)},
                     Pic("NOT NOW"),
                     kWhite,
                     kButtonFace},
                });
}

// The promotion button: a bright frame around the downloaded picture, and what the picture's
// place shows until one arrives.
void AddPromotion(Registry& m) {
    AddTable(m,
             {
                 {"cross-promo-frame",
                  {Round(0.5f, 0.5f, 1, 1, {1.0f, 0.85f, 0.25f, 1}, {0.95f, 0.45f, 0.15f, 1}, 8)}},
                 {"cross-promo-picture",
                  {Round(0.5f, 0.5f, 1, 1, {0.86f, 0.92f, 1.0f, 1}, kNone, 0)},
                  "?",
                  kInk},
             });
}

// The parental gate: a dark dim over the game, a calm panel for a grown-up to read, four
// equal blue number buttons, so none stands out to a child; its close cross is the menu's.
void AddParentalGate(Registry& m) {
    AddTable(m, {
                    {"gate-backdrop", {Box(0.5f, 0.5f, 1, 1, {0, 0, 0, 0.65f})}},
                    {"gate-panel",
                     {Round(0.5f, 0.5f, 1, 1, {0.97f, 0.97f, 1, 1}, {0.40f, 0.45f, 0.60f, 1}, 8)}},
                    {"gate-answer", {Round(0.5f, 0.5f, 1, 1, {0.25f, 0.40f, 0.70f, 1}, kWhite, 5)}},
                });
}

}  // namespace

void AddAdAndDialogArt(Registry& m) {
    AddAdPanels(m);
    AddRatingDialog(m);
    AddPromotion(m);
    AddParentalGate(m);
}

}  // namespace scenes::art
