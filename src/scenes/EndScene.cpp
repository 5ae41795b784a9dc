#include "scenes/EndScene.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "scenes/SettingsPanelAsset.h"
#include "screens/EndSceneManager.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;

constexpr Vec2 kCorner{1830, 990};
constexpr Vec2 kCardAt{960, 500};
constexpr engine::Color kInk{0.12f, 0.18f, 0.38f, 1};
// The child's figure at 0.7 of the treatment's size, and the plaster on the arm it holds out
// (220 units right of and 53 above the middle of the torso, at full size).
constexpr float kFigureScale = 0.7f;
constexpr Vec2 kFigureAt{930, 575};
constexpr Vec2 kFigureSize{ArtCatalogue::kPoseSize.x * kFigureScale,
                           ArtCatalogue::kPoseSize.y* kFigureScale};
constexpr Vec2 kTorsoAt{kFigureAt.x - ArtCatalogue::kPoseCentre.x * kFigureScale,
                        kFigureAt.y - ArtCatalogue::kPoseCentre.y* kFigureScale};
constexpr Vec2 kPlasterAt{kTorsoAt.x + 200 * kFigureScale, kTorsoAt.y + 53 * kFigureScale};

// End card p, hidden until the controller shows the treated patient's: the child smiling, as
// every screen shows them, a plaster on the arm held out, where the treatment was, a gold star for
// the brave patient, and the patient's name under it. It pops in when shown.
Node* BuildCard(Node& canvas, int p) {
    Node* card = SceneKit::Add(canvas, SceneKit::Entry("characters", p), kCardAt, {720, 760},
                               "end-card", false);
    const std::string n = "patient" + std::to_string(p);
    SceneKit::Add(*card, "figure", kFigureAt, kFigureSize, n + "-figure");
    SceneKit::Add(*card, "plaster", kPlasterAt, {40, 58}, "end-plaster-arm");
    SceneKit::Add(*card, "star", {1210, 790}, {170, 170}, "star-filled");
    // "Feels better" without words: a heart across from the star.
    SceneKit::Add(*card, "heart", {700, 795}, {136, 136}, "loading-heart");
    SceneKit::Add(*card, "name", {960, 225}, {620, 100})
        ->AddComponent<engine::Text>(
            engine::Fill(card->engine().words().Tr("end screen: under the healed patient's picture",
                                                   "Patient {number} feels better!"),
                         {{"number", std::to_string(p + 1)}}),
            48.0f)
        ->SetColor(kInk);
    SceneKit::PlayWhenShown(*card, ClipLibrary::Pop("EndCardPop", 0.5f));
    return card;
}

// The notice that an ad comes next, hidden: white words on a dark band.
Node* BuildAdNotice(Node& canvas) {
    Node* notice =
        SceneKit::Add(canvas, "adscomingpanel", {960, 540}, {1100, 200}, "ad-notice", false);
    SceneKit::Add(*notice, "text", {960, 540}, {1000, 140})
        ->AddComponent<engine::Text>(
            canvas.engine().words().Tr("notice before an advertisement", "An ad is coming..."),
            72.0f)
        ->SetColor({1, 1, 1, 1});
    return notice;
}

}  // namespace

void BuildEndScene(Node& root) {
    auto* m = root.AddChild("EndSceneManager")->AddComponent<EndSceneManager>();
    Node* canvas = &AddScreenBase(root, "background-end-party");
    SceneKit::Add(*canvas, "title", {960, 970}, {1300, 140})
        ->AddComponent<engine::Text>(
            root.engine().words().Tr("end screen: the big praise after a treatment",
                                     "Well done, doctor!"),
            96.0f)
        ->SetColor(kInk);

    for (int p = 0; p < kPatients; ++p) m->characters.push_back(BuildCard(*canvas, p));
    // Shown by the controller once the ad step is over; it pops in then.
    // Right of the card, clear of the patient's name.
    m->nextbutton = SceneKit::AddButton(*canvas, "nextbutton", {1625, 200}, {520, 140}, "end-next",
                                        SceneKit::Call(m, "NextPatient"), false);
    SceneKit::PlayWhenShown(*m->nextbutton, ClipLibrary::Pop("NextButtonPop", 0.4f));
    engine::ScreenAnchor::Attach(*m->nextbutton, {1, -1});
    m->adscomingpanel = BuildAdNotice(*canvas);
    BuildSettingsPanel(*canvas, *m, kCorner);

    m->LOADING = AddLoadingOverlay(*canvas);
}

}  // namespace scenes
