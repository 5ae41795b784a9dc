/*
 * Assembles the treatment scene as a node tree and fills the GameManager's pointers and sprite
 * lists as the nodes come into being. The GameManager is made first and handed to each stage
 * builder, to the settings panel, the pop-up and the ad notice, which connect their parts to it.
 * Buttons and clip events then call back into it by operation name. The order of creation fixes
 * the child indices, so moving a build call changes the tree that other code may address by index.
 * CameraNode goes the other way, from a node up to its scene's camera.
 */
#include "scenes/MainGameScene.h"

#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "scenes/AdsManagerAsset.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameStages.h"
#include "scenes/MessagePicture.h"
#include "scenes/OperationRelay.h"
#include "scenes/SceneKit.h"
#include "scenes/SettingsPanelAsset.h"
#include "scenes/SoundLibrary.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kCorner{1830, 990};

// Keeps the order of the names, so a name's place in the list is the index of its sprite.
std::vector<engine::SpriteRef> Sprites(std::initializer_list<const char*> names) {
    std::vector<engine::SpriteRef> out;
    for (const char* n : names) out.push_back(ArtCatalogue::Get(n));
    return out;
}

void SetSpriteLists(GameManager& gm) {
    gm.backGroundImages =
        Sprites({"background-exam-room", "background-treatment-room", "background-treatment-room-2",
                 "background-lab-bench", "background-microscope-view", "background-blood-lab"});
    gm.sthethoscopeImages = Sprites({"tool-stethoscope", "tool-stethoscope-held"});
    gm.wipeImages = Sprites({"tool-wipe", "tool-wipe-held"});
    gm.dripPipeImages = Sprites({"drip-pipe", "drip-pipe-blood"});
    // Patient p gets three lip sprites at indices 0 to 2, for example "patient0-lip0" to
    // "patient0-lip2" for the first. These are appended, whereas the lists above are replaced, so
    // this function must run just once for each GameManager.
    for (int p = 0; p < kPatients; ++p) {
        for (int k = 0; k < 3; ++k) {
            gm.characterLipSprites[static_cast<std::size_t>(p)].push_back(
                ArtCatalogue::Get("patient" + std::to_string(p) + "-lip" + std::to_string(k)));
        }
    }
}

// The stage pop-up: the patient's next complaint and an OK button. Its close clip starts the
// close routine at its beginning, so the pop-up switches off 1 s after OK.
void BuildPopUp(Node& canvas, GameManager& gm) {
    Node* popUp = SceneKit::Add(canvas, "popUp", {960, 540}, {1920, 1080}, "popup-dim", false);
    Node* panel = SceneKit::Add(*popUp, "panel", {960, 560}, {940, 600}, "popup-panel");
    auto* title =
        SceneKit::Add(*panel, "title", {960, 800}, {600, 80})
            ->AddComponent<engine::Text>(
                canvas.engine().words().Tr("stage pop-up: its title", "Doctor's note"), 52.0f);
    title->SetColor({1, 1, 1, 1});
    // Starts empty; the GameManager receives this text through popUpPatientDetail below.
    auto* detail = SceneKit::Add(*panel, "popUpPatientDetail", {960, 590}, {820, 300})
                       ->AddComponent<engine::Text>("", 50.0f);
    detail->SetColor({0.15f, 0.12f, 0.12f, 1});
    SceneKit::AddButton(*panel, "okButton", {960, 360}, {240, 110}, "button-ok",
                        SceneKit::Call(&gm, "PopUpCloseAnimationByButton"));
    // The same message without words, on a card along the panel's top: it scales with the panel.
    MessagePicture::Build(*panel, {960, 935}, {800, 170}, 130, pictures::PopUpChooser(gm));

    // The player sits on the pop-up's root, but both scale tracks name "panel" as their target. So
    // the panel grows and shrinks with all it holds, while the dim layer keeps covering the whole
    // screen.
    auto& player = SceneKit::Player(*popUp);
    player.AddClip(ClipLibrary::Builder("PopUpAnim", 0.4f)
                       .Track(engine::ClipProperty::Scale,
                              {{0, {0.5f, 0.5f, 1}}, {0.25f, {1.08f, 1.08f, 1}}, {0.4f, {1, 1, 1}}},
                              "panel")
                       .Build());
    // The shrink takes 0.6 s, so it is over before the pop-up is switched off.
    player.AddClip(
        ClipLibrary::Builder("PopUpCloseAnim", 0.6f)
            .Event(0.0f, "PopUpClose")
            .Track(engine::ClipProperty::Scale, {{0, {1, 1, 1}}, {0.6f, {0.2f, 0.2f, 1}}}, "panel")
            .Build());
    // The clip plays on the pop-up's node while the operation belongs to the GameManager on
    // another node; the relay passes the event across.
    popUp->AddComponent<OperationRelay>()->Forward("PopUpClose", &gm);

    gm.popUp = popUp;
    gm.popUpPatientDetail = detail;
}

void BuildAdNotice(Node& canvas, GameManager& gm) {
    Node* adText = SceneKit::Add(canvas, "adText", {960, 990}, {640, 90}, "ad-notice", false);
    SceneKit::Add(*adText, "text", {960, 990}, {600, 80})
        ->AddComponent<engine::Text>(
            canvas.engine().words().Tr("notice before an advertisement", "An ad is coming..."),
            44.0f)
        ->SetColor({1, 1, 1, 1});
    gm.adText = adText;
}

}  // namespace

void BuildMainGame(Node& root) {
    // The GameManager comes first: the tool icons find it when they wake, in tree order.
    Node* gmNode = root.AddChild("GameManager");
    auto* gm = gmNode->AddComponent<GameManager>();

    // CameraNode looks for this node by the name "cam" directly under the scene's root, so keep
    // both the name and the level.
    Node* cam = SceneKit::Add(root, "cam", {960, 540}, {1920, 1080});
    cam->AddComponent<SceneCamera>();

    Node* eventSystem = root.AddChild("eventSystem");
    eventSystem->AddComponent<engine::InputDispatcher>();
    gm->eventSystem = eventSystem;

    AddSoundManager(root);
    AddMusicManager(root);
    AddAdsManager(root);

    Node* canvas = SceneKit::Add(root, "canvas", {960, 540}, {1920, 1080});
    gm->canvas = canvas->AddComponent<engine::Canvas>();
    SetSpriteLists(*gm);

    // Added before the stage roots so that it is canvas child 0 and scene1 to scene7 follow as
    // children 1 to 7.
    gm->backGroundImage =
        SceneKit::Add(*canvas, "backGroundImage", {960, 540}, {1920, 1080}, "background-exam-room");

    // Exactly one stage root is on at a time; the scene starts with stage 1.
    Node* roots[kStages];
    // Must hold at least kStages names, since the loop below indexes it by stage; the assignments
    // after it need seven roots.
    const char* names[] = {"scene1", "scene2", "scene3", "scene4", "scene5", "scene6", "scene7"};
    for (int k = 0; k < kStages; ++k) roots[k] = SceneKit::Group(*canvas, names[k], k == 0);
    gm->scene1 = roots[0];
    gm->scene2 = roots[1];
    gm->scene3 = roots[2];
    gm->scene4 = roots[3];
    gm->scene5 = roots[4];
    gm->scene6 = roots[5];
    gm->scene7 = roots[6];
    // The stage builders run after all seven roots exist and are known to the GameManager. Each
    // one fills its own root and stores what it makes in the same GameManager.
    BuildStage1(*roots[0], *gm);
    BuildStage2(*roots[1], *gm);
    BuildStage3(*roots[2], *gm);
    BuildStage4(*roots[3], *gm);
    BuildStage5(*roots[4], *gm);
    BuildStage6(*roots[5], *gm);
    BuildStage7(*roots[6], *gm);

    // These three come after the stage roots and in this order, which gives the canvas its last
    // children: the settings panel's nodes, then popUp, then adText.
    BuildSettingsPanel(*canvas, *gm, kCorner);
    BuildPopUp(*canvas, *gm);
    BuildAdNotice(*canvas, *gm);
}

// Climbs until the parent is the node with an empty path, the scene's root, so `top` ends as one
// of the root's direct children. From a tray under canvas/scene1 it passes scene1 and stops at
// canvas; the camera is then looked up as canvas's sibling.
Node& CameraNode(Node& anyNode) {
    Node* top = &anyNode;
    while (top->parent() && !top->parent()->Path().empty()) top = top->parent();
    // Null when the climb began at a node without a parent; that case ends in the same fatal error
    // as a scene that has no "cam".
    Node* container = top->parent();
    Node* cam = container ? container->FindChild("cam") : nullptr;
    if (!cam)
        engine::Fatal("scene asset broken: '" + anyNode.Path() + "' is in no scene with a camera");
    return *cam;
}

}  // namespace scenes
