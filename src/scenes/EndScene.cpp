#include "scenes/EndScene.h"

#include <string>

#include "platform/engine/Text.h"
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

// End card p, hidden until the controller shows the treated patient's: the child smiling, a
// plaster on the cheek where the treatment was, a gold star for the brave patient, and the
// patient's name under it. It pops in when shown.
Node* BuildCard(Node& canvas, int p) {
    Node* card = SceneKit::Add(canvas, SceneKit::Entry("characters", p), kCardAt, {720, 760},
                               "end-card", false);
    const std::string n = "patient" + std::to_string(p);
    SceneKit::Add(*card, "body", {960, 460}, {300, 340}, n + "-body");
    SceneKit::Add(*card, "head", {960, 720}, {260, 260}, n + "-head");
    SceneKit::Add(*card, "eyes", {960, 730}, {150, 60}, n + "-eyes");
    SceneKit::Add(*card, "eyebrows", {960, 775}, {150, 40}, n + "-eyebrows");
    SceneKit::Add(*card, "lip", {960, 665}, {90, 40}, n + "-lip0");
    SceneKit::Add(*card, "plaster", {1045, 672}, {70, 34}, "end-plaster");
    SceneKit::Add(*card, "star", {1210, 790}, {170, 170}, "star-filled");
    SceneKit::Add(*card, "name", {960, 225}, {640, 100})
        ->AddComponent<engine::Text>("Patient " + std::to_string(p + 1) + " feels better!", 56.0f)
        ->SetColor(kInk);
    SceneKit::PlayWhenShown(*card, ClipLibrary::Pop("EndCardPop", 0.5f));
    return card;
}

// The notice that an ad comes next, hidden: white words on a dark band.
Node* BuildAdNotice(Node& canvas) {
    Node* notice =
        SceneKit::Add(canvas, "adscomingpanel", {960, 540}, {1100, 200}, "ad-notice", false);
    SceneKit::Add(*notice, "text", {960, 540}, {1000, 140})
        ->AddComponent<engine::Text>("An ad is coming...", 72.0f)
        ->SetColor({1, 1, 1, 1});
    return notice;
}

}  // namespace

void BuildEndScene(Node& root) {
    auto* m = root.AddChild("EndSceneManager")->AddComponent<EndSceneManager>();
    Node* canvas = &AddScreenBase(root, "background-end-party");
    SceneKit::Add(*canvas, "title", {960, 970}, {1300, 140})
        ->AddComponent<engine::Text>("Well done, doctor!", 96.0f)
        ->SetColor(kInk);

    for (int p = 0; p < kPatients; ++p) m->characters.push_back(BuildCard(*canvas, p));
    // Shown by the controller once the ad step is over; it pops in then.
    m->nextbutton = SceneKit::AddButton(*canvas, "nextbutton", {1560, 210}, {600, 150}, "end-next",
                                        SceneKit::Call(m, "NextPatient"), false);
    SceneKit::PlayWhenShown(*m->nextbutton, ClipLibrary::Pop("NextButtonPop", 0.4f));
    m->adscomingpanel = BuildAdNotice(*canvas);
    BuildSettingsPanel(*canvas, *m, kCorner);

    m->LOADING = AddLoadingOverlay(*canvas);
}

}  // namespace scenes
