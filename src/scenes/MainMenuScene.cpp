/*
 * Builds the main menu under a given root: the manager component first, then the screen base, the
 * title and buttons, the settings panel and last the three pop-ups. Positions are in the
 * coordinates of a 1920 by 1080 screen, also for nodes nested in a panel. The buttons made here
 * are tied to the manager by handler name, and the pop-up nodes are stored in its fields. The
 * pop-ups are built hidden, and nothing here shows them.
 */
#include "scenes/MainMenuScene.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "scenes/ClipLibrary.h"
#include "scenes/CrossPromoAsset.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "scenes/SettingsPanelAsset.h"
#include "screens/MainMenuManager.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;

// 90 units in from the right and top edges: 1920 - 1830 and 1080 - 990.
constexpr Vec2 kCorner{1830, 990};
constexpr Vec2 kCentre{960, 540};
constexpr Vec2 kScreen{1920, 1080};
constexpr engine::Color kInk{0.12f, 0.18f, 0.38f, 1};

void AddLabel(Node& parent, const char* name, Vec2 at, Vec2 size, const std::string& text,
              float fontSize) {
    SceneKit::Add(parent, name, at, size)
        ->AddComponent<engine::Text>(text, fontSize)
        ->SetColor(kInk);
}

// A full-screen dim, hidden, that takes the touches meant for the menu under it.
Node* AddBackdrop(Node& canvas, const char* name) {
    Node* dim = SceneKit::Add(canvas, name, kCentre, kScreen, "popup-dim", false);
    dim->GetComponent<engine::Image>()->SetRaycastTarget(true);
    return dim;
}

// The quit pop-up: the backdrop `popUp`, and `quit` holding the container that the open and close
// clips scale, with the question and the yes and no buttons.
void BuildQuitPopUp(Node& canvas, MainMenuManager& m) {
    // The dim and `quit` are siblings, both hidden, so both have to be switched on to show the
    // pop-up. With the dim outside the container, the scale clips shrink the panel and leave the
    // dim covering the full screen.
    m.popUp = AddBackdrop(canvas, "popUp");
    m.quit = SceneKit::Group(canvas, "quit", false);
    Node* container = SceneKit::Add(*m.quit, "container", kCentre, {1000, 560}, "menu-popup-panel");
    AddLabel(
        *container, "question", {960, 640}, {880, 130},
        canvas.engine().words().Tr("main menu: the quit dialog's question", "Do you want to quit?"),
        76.0f);
    SceneKit::AddButton(*container, "yesButton", {740, 420}, {320, 140}, "menu-yes",
                        SceneKit::Call(&m, "QuitYesButton"));
    SceneKit::AddButton(*container, "noButton", {1180, 420}, {320, 140}, "menu-no",
                        SceneKit::Call(&m, "QuitNoButton"));

    auto& clips = SceneKit::Player(*container);
    clips.AddClip(ClipLibrary::Pop("PopUpOpenAnim", 0.4f), true);
    // Ends at a fifth of the size, not at zero, so the clip alone does not make the panel vanish.
    clips.AddClip(ClipLibrary::Builder("PopUpCloseAnim", 0.5f)
                      .Track(engine::ClipProperty::Scale, {{0, {1, 1, 1}}, {0.5f, {0.2f, 0.2f, 1}}})
                      .Build());
    m.containerAnimation = &clips;
}

// A pop-up that asks before a page opens: the question, a yes button and a close button in the
// panel's corner.
Node* BuildAskPopUp(Node& canvas, MainMenuManager& m, const char* name, const std::string& question,
                    const char* yes, const char* close, const std::string& prefix) {
    // The panel is a child of the dim, so switching the returned node shows or hides the whole
    // pop-up.
    Node* popUp = AddBackdrop(canvas, name);
    Node* panel = SceneKit::Add(*popUp, "panel", kCentre, {1000, 560}, "menu-popup-panel");
    AddLabel(*panel, "question", {960, 640}, {880, 130}, question, 60.0f);
    // `prefix` keeps the button names of the pop-ups apart: "privacy" gives privacyYesButton and
    // privacyCloseButton.
    SceneKit::AddButton(*panel, prefix + "YesButton", {960, 420}, {320, 140}, "menu-yes",
                        SceneKit::Call(&m, yes));
    // Centred 40 inside the panel's right and top edges (1460 and 820), so the 120 wide button
    // sticks out by 20 on both.
    SceneKit::AddButton(*panel, prefix + "CloseButton", {1420, 780}, {120, 120}, "menu-close",
                        SceneKit::Call(&m, close));
    return popUp;
}

}  // namespace

void BuildMainMenu(Node& root) {
    auto* m = root.AddChild("MainMenuManager")->AddComponent<MainMenuManager>();
    Node* canvas = &AddScreenBase(root, "background-menu");
    AddRating(root);
    AddCrossPromo(root);
    AddLabel(*canvas, "title", {960, 880}, {1400, 170}, "Pocket Clinic", 128.0f);

    SceneKit::AddButton(*canvas, "playButton", {960, 560}, {560, 230}, "menu-play",
                        SceneKit::Call(m, "PlayButton"));
    // Three buttons 440 wide, 480 apart from centre to centre, which leaves 40 between neighbours.
    SceneKit::AddButton(*canvas, "rateUsButton", {480, 250}, {440, 140}, "menu-rate",
                        SceneKit::Call(m, "RateUs"));
    SceneKit::AddButton(*canvas, "privacyButton", {960, 250}, {440, 140}, "menu-privacy",
                        SceneKit::Call(m, "PrivacyPolicy"));
    SceneKit::AddButton(*canvas, "moreGamesButton", {1440, 250}, {440, 140}, "menu-more-games",
                        SceneKit::Call(m, "moreGames"));
    BuildSettingsPanel(*canvas, *m, kCorner);

    // The pop-ups come after the menu's other nodes, which their dims have to cover.
    BuildQuitPopUp(*canvas, *m);
    m->PRIVACYPOPUP =
        BuildAskPopUp(*canvas, *m, "PRIVACYPOPUP",
                      root.engine().words().Tr("main menu: asks before the privacy policy opens",
                                               "Open our privacy policy?"),
                      "PRIVACYYES", "PRIVACYCLOSE", "privacy");
    m->MORGAMESPOPUP = BuildAskPopUp(
        *canvas, *m, "MORGAMESPOPUP",
        root.engine().words().Tr("main menu: asks before the page of our other games opens",
                                 "See more games from us?"),
        "MORGAMEYES", "MORGAMESCLOSE", "moreGames");
}

}  // namespace scenes
