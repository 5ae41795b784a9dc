#include "scenes/CharacterSelectionScene.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "scenes/SettingsPanelAsset.h"
#include "screens/CharaceterSelectionManager.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kCorner{1830, 990};
constexpr Vec2 kCardAt{960, 500};
constexpr float kSwipeDistance = 1400;
constexpr float kSwipeTime = 0.5f;
constexpr engine::Color kInk{0.12f, 0.18f, 0.38f, 1};
// The middle of the child's body on the card, and the child's size against the treatment's.
constexpr Vec2 kChildAt{960, 385};
constexpr float kChildScale = 0.6f;

// Card p: the child standing on a white card with its number under it, all of it the button that
// chooses the patient; its clip player holds the four swipe clips, named after the card.
Node* BuildCard(Node& canvas, int p) {
    Node* card =
        SceneKit::Add(canvas, SceneKit::Entry("characters", p), kCardAt, {640, 760}, {}, false);
    const std::string n = "patient" + std::to_string(p);
    Node* choose = SceneKit::AddButton(*card, "chooseButton", kCardAt, {640, 760}, "select-card");
    // The child as the treatment shows them, smaller, standing above the name.
    for (const ArtCatalogue::PosePart& part : ArtCatalogue::kPose) {
        const std::string sprite = part.part;
        SceneKit::Add(*choose, sprite == "lip0" ? "lip" : sprite, kChildAt + part.at * kChildScale,
                      part.size * kChildScale, n + "-" + sprite);
    }
    SceneKit::Add(*choose, "name", {960, 175}, {560, 90})
        ->AddComponent<engine::Text>(
            engine::Fill(
                card->engine().words().Tr("patient card: the patient's name", "Patient {number}"),
                {{"number", std::to_string(p + 1)}}),
            64.0f)
        ->SetColor(kInk);

    // For a right-to-left reader the carousel runs the other way: the next patient comes in from
    // the left. The clips keep their names (the controller plays them by name) and mirror their
    // paths.
    const float toLeft = card->engine().words().rightToLeft() ? kSwipeDistance : -kSwipeDistance;
    const Vec3 rest = SceneKit::Local(*card);
    const Vec3 left = rest + Vec3{toLeft, 0, 0};
    const Vec3 right = rest + Vec3{-toLeft, 0, 0};
    auto& clips = SceneKit::Player(*card);
    const std::string name = "Character" + std::to_string(p + 1);
    clips.AddClip(ClipLibrary::Slide(name + "LeftSwipeAnim", rest, left, kSwipeTime));
    clips.AddClip(ClipLibrary::Slide(name + "RightComingAnim", right, rest, kSwipeTime));
    clips.AddClip(ClipLibrary::Slide(name + "RightSwipeAnim", rest, right, kSwipeTime));
    clips.AddClip(ClipLibrary::Slide(name + "LeftComingAnim", left, rest, kSwipeTime));
    return card;
}

}  // namespace

void BuildCharacterSelection(Node& root) {
    auto* m =
        root.AddChild("CharaceterSelectionManager")->AddComponent<CharaceterSelectionManager>();
    Node* canvas = &AddScreenBase(root, "background-exam-room");
    SceneKit::Add(*canvas, "title", {960, 970}, {1300, 140})
        ->AddComponent<engine::Text>(
            root.engine().words().Tr("patient choice: title above the carousel",
                                     "Choose your patient"),
            88.0f)
        ->SetColor(kInk);

    for (int p = 0; p < kPatients; ++p) m->characters.push_back(BuildCard(*canvas, p));
    // The arrows trade places for a right-to-left reader, each pointing the way it goes.
    const bool rtl = root.engine().words().rightToLeft();
    m->PreviousButton = SceneKit::AddButton(
        *canvas, "PreviousButton", {rtl ? 1620.0f : 300.0f, 500}, {200, 200},
        rtl ? "button-arrow-next" : "button-arrow-previous", SceneKit::Call(m, "Previous"));
    m->NextButton = SceneKit::AddButton(
        *canvas, "NextButton", {rtl ? 300.0f : 1620.0f, 500}, {200, 200},
        rtl ? "button-arrow-previous" : "button-arrow-next", SceneKit::Call(m, "Next"));
    BuildSettingsPanel(*canvas, *m, kCorner);

    m->LOADING = AddLoadingOverlay(*canvas);
}

}  // namespace scenes
