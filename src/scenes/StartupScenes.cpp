/*
 * Builds the node trees of the four startup scenes under the root it is given. Each builder adds
 * the scene's manager on a node of its own, gets a canvas with a background from AddScreenBase,
 * and places pictures, words and buttons on it through SceneKit. Buttons name the manager method
 * they call as a string, so renaming such a method means changing the string here too. The two
 * loading scenes share one look and differ in their manager and wording.
 */
#include "scenes/StartupScenes.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"
#include "scenes/ClipLibrary.h"
#include "scenes/CrossPromoAsset.h"
#include "scenes/DisplayOptions.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "screens/EmptyManager.h"
#include "screens/LoadingManager.h"
#include "screens/LogoScript.h"
#include "screens/PreLoadingManager.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;

constexpr engine::Color kWhite{1, 1, 1, 1};

// The waiting look of the two loading screens: a beating heart over big white words.
void BuildWaitingLook(Node& canvas, const std::string& words) {
    // Heights grow upwards: the heart at y 640 stands above the words at y 380.
    Node* heart = SceneKit::Add(canvas, "heart", {960, 640}, {260, 240}, "loading-heart");
    SceneKit::Player(*heart).AddClip(ClipLibrary::Pulse("HeartBeatAnim", 0.8f, true), true);
    SceneKit::Add(canvas, "text", {960, 380}, {1200, 160})
        ->AddComponent<engine::Text>(words, 110.0f)
        ->SetColor(kWhite);
}

}  // namespace

void BuildLogo(Node& root) {
    root.AddChild("LogoScript")->AddComponent<LogoScript>();
    Node& canvas = AddScreenBase(root, "logo-background");
    AddGlobalObject(root);
    AddRating(root);
    AddCrossPromo(root);
    // The options service may be absent. The null test then makes the flag false, so the monitor
    // is still added, with its display switched off.
    const auto* options = root.engine().services().Get<DisplayOptions>();
    AddFPSMonitor(root, options && options->showFps);

    Node* logo = SceneKit::Add(canvas, "logo", {960, 600}, {640, 640}, "logo-emblem");
    SceneKit::Player(*logo).AddClip(ClipLibrary::Pop("LogoAppearAnim", 0.8f), true);
    SceneKit::Add(canvas, "title", {960, 180}, {1400, 160})
        ->AddComponent<engine::Text>("Pocket Clinic", 120.0f)
        ->SetColor(kWhite);
}

// The manager comes first because the nodes below are stored in its fields and the buttons need
// its pointer.
void BuildEmptyScene(Node& root) {
    auto* m = root.AddChild("EmptyManager")->AddComponent<EmptyManager>();
    Node& canvas = AddScreenBase(root, "start-background");

    // The opening animation: the little ambulance bobs along until the player taps.
    m->StartingAnima =
        SceneKit::Add(canvas, "StartingAnima", {960, 620}, {760, 480}, "start-ambulance", false);
    // The keyframes hold whole positions, not offsets, so they start from where the node was
    // placed. The height goes from rest to rest + 30 at 0.6 s and back at 1.2 s; equal first and
    // last keys let the clip repeat without a jump.
    const engine::Vec3 rest = SceneKit::Local(*m->StartingAnima);
    const engine::Vec3 up = rest + engine::Vec3{0, 30, 0};
    SceneKit::PlayWhenShown(*m->StartingAnima, ClipLibrary::Builder("StartingAnim", 1.2f, true)
                                                   .Track(engine::ClipProperty::Position,
                                                          {{0, rest}, {0.6f, up}, {1.2f, rest}})
                                                   .Build());
    // Kept in the manager's field so that the manager can bring the button up later; its pulse is
    // tied to that moment by PlayWhenShown.
    m->TapBttn = SceneKit::AddButton(canvas, "TapBttn", {960, 240}, {760, 200}, "button-tap-start",
                                     SceneKit::Call(m, "ButtonTap"), false);
    SceneKit::PlayWhenShown(*m->TapBttn, ClipLibrary::Pulse("TapButtonAnim", 1.0f, true));
    // The button is placed far right and low, at {1760, 190}, and the anchor {1, -1} names that
    // same corner.
    engine::ScreenAnchor::Attach(
        *SceneKit::AddButton(canvas, "privacyButton", {1760, 190}, {280, 100}, "button-privacy",
                             SceneKit::Call(m, "Privacy")),
        {1, -1});
}

void BuildPreLoading(Node& root) {
    root.AddChild("PreLoadingManager")->AddComponent<PreLoadingManager>();
    Node& canvas = AddScreenBase(root, "loading-background");
    // Tr takes a note for translators and then the English words; the loading scene below uses the
    // same note with other words.
    BuildWaitingLook(
        canvas, root.engine().words().Tr("loading screen, under a beating heart", "Loading..."));
}

void BuildLoading(Node& root) {
    root.AddChild("LoadingManager")->AddComponent<LoadingManager>();
    Node& canvas = AddScreenBase(root, "loading-background");
    BuildWaitingLook(canvas, root.engine().words().Tr("loading screen, under a beating heart",
                                                      "Getting ready..."));
}

}  // namespace scenes
