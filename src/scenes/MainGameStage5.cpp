// Stage 5: the blood under the microscope, the magnifier glass and the bacteria.
//
// scene5 children: 0 bacteria (bactarias[k], tag "Bactaria" + (k + 1); child 0 of each is its
// death burst, BactariaKillAnimation[k]), 1 magnifierGlass, 2 scene5ToolIdle (0 laser, 1 green
// liquid, 2 blue dropper).
//
// Only the first bacterium shows when the stage opens: with the starting lock flags only the
// laser can be dragged, so the chain played is "Bactaria1", "Bactaria3", "Bactaria4". The tools
// appear at the lower right and only one bacterium is shown at a time, so a tool's way to its
// bacterium is clear.
#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "game/ToolCollider.h"
#include "game/tools/stage5/BlueDropper.h"
#include "game/tools/stage5/JoyStick.h"
#include "game/tools/stage5/MagnifierGlass.h"
#include "platform/engine/Button.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameScene.h"
#include "scenes/MainGameStages.h"
#include "scenes/SceneKit.h"

namespace scenes {
namespace {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kToolSpot{1600, 250};
// At full deflection the stick moves the glass this many canvas units a second.
constexpr float kGlassCanvasSpeed = 300.0f;
constexpr Vec2 kBacteria[6] = {{700, 720}, {1250, 720}, {1180, 400},
                               {760, 330}, {520, 520},  {1320, 540}};

void BuildBacteria(Node& scene5, GameManager& gm) {
    Node* group = SceneKit::Group(scene5, "bactarias");
    for (int k = 0; k < 6; ++k) {
        Node* b = SceneKit::Add(*group, SceneKit::Entry("bactarias", k), kBacteria[k], {130, 110},
                                "bacterium" + std::to_string(k + 1), k == 0);
        b->SetTag("Bactaria" + std::to_string(k + 1));
        engine::Collider2D::Circle(b, 55);
        b->AddComponent<ToolCollider>();
        SceneKit::Player(*b).AddClip(ClipLibrary::Wiggle("BactariaHitAnim", SceneKit::Local(*b)),
                                     true);
        Node* death = SceneKit::Add(*b, "death", kBacteria[k], {180, 180}, "bacterium-burst");
        death->GetComponent<engine::Image>()->SetAlpha(0);
        auto& kill = SceneKit::Player(*death);
        kill.AddClip(ClipLibrary::Flash("BactariaKillAnim", 1.0f), true);
        gm.bactarias.push_back(b);
        gm.BactariaKillAnimation.push_back(&kill);
    }
}

void BuildTools(Node& scene5, GameManager& gm) {
    Node* tools = SceneKit::Group(scene5, "scene5ToolIdle");
    gm.scene5ToolIdle = tools;

    Node* laser = SceneKit::AddToolIcon(*tools, "lazerIdleAnimation", "Lazer_Idle", kToolSpot,
                                        "tool-laser", false);
    SceneKit::Add(*laser, "beam", kToolSpot - Vec2{130, 0}, {200, 26}, "laser-beam", false);
    const Vec3 home = SceneKit::Local(*laser);
    auto& l = SceneKit::Player(*laser);
    l.AddClip(ClipLibrary::Pop("LazerShowAnim"));
    for (int k : {1, 3, 4, 6}) {
        l.AddClip(ClipLibrary::Pulse("LazerBactaria" + std::to_string(k) + "KillAnim", 0.9f));
        l.AddClip(ClipLibrary::ReturnTo("LazerRemove" + std::to_string(k) + "Anim", home, 0.8f));
    }
    gm.lazerIdleAnimation = &l;

    Node* green = SceneKit::AddToolIcon(*tools, "greenLiquidIdleAnimation", "GreenLiquid_Idle",
                                        kToolSpot, "tool-green-liquid", false);
    Node* splash = SceneKit::Add(*green, "greenSplash", kToolSpot - Vec2{0, 90}, {170, 100},
                                 "green-splash", false);
    SceneKit::Player(*splash).AddClip(ClipLibrary::Pop("GreenSplashAnim"), true);
    auto& g = SceneKit::Player(*green);
    g.AddClip(ClipLibrary::Pop("GreenLiquidShowAnim"));
    g.AddClip(ClipLibrary::Pulse("GreenLiquidKillAnim", 0.9f));
    g.AddClip(ClipLibrary::FadeOut("GreenLiquidGoneAnim", 0.8f));
    gm.greenLiquidIdleAnimation = &g;

    Node* dropper = SceneKit::AddToolIcon(*tools, "blueDropperIdleAnimation", "BlueDropper_Idle",
                                          kToolSpot, "tool-blue-dropper", false);
    // 0 the button that squeezes the dropper: clickable once the dropper is on its bacterium.
    Node* button = SceneKit::AddButton(*dropper, "dropperButton", kToolSpot + Vec2{0, 95},
                                       {100, 100}, "dropper-button");
    button->GetComponent<engine::Button>()->SetClickable(false);
    Node* drop =
        SceneKit::Add(*dropper, "dropLet", kToolSpot - Vec2{0, 80}, {40, 50}, "droplet", false);
    const Vec3 dropAt = SceneKit::Local(*drop);
    SceneKit::Player(*drop).AddClip(
        ClipLibrary::Slide("DropLetFallAnim", dropAt, dropAt + Vec3{0, -60, 0}, 0.5f, true), true);
    Node* blueSplash = SceneKit::Add(*dropper, "splash", kToolSpot - Vec2{0, 140}, {170, 100},
                                     "blue-splash", false);
    SceneKit::Player(*blueSplash).AddClip(ClipLibrary::Pop("BlueSplashAnim"), true);
    auto* squeeze = button->AddComponent<BlueDropper>();
    engine::Words& words = button->engine().words();
    squeeze->dropperImage = {words.Picture(ArtCatalogue::Get("dropper-button")),
                             words.Picture(ArtCatalogue::Get("dropper-button-pressed"))};
    squeeze->dropLet = drop;
    squeeze->splash = blueSplash;
    button->GetComponent<engine::Button>()->AddListener([squeeze] { squeeze->DroperPressed(); });
    auto& d = SceneKit::Player(*dropper);
    d.AddClip(ClipLibrary::Pop("BlueDropperShowAnim"));
    d.AddClip(ClipLibrary::Pulse("BlueDropperKillAnim", 0.9f));
    d.AddClip(ClipLibrary::FadeOut("BlueDropperGoneAnim", 0.8f));
    gm.blueDropperIdleAnimation = &d;
}

}  // namespace

void BuildStage5(Node& scene5, GameManager& gm) {
    BuildBacteria(scene5, gm);
    Node* glass =
        SceneKit::Add(scene5, "magnifierGlass", {960, 540}, {260, 260}, "magnifier-glass");
    engine::Collider2D::Circle(glass, 100);
    glass->AddComponent<MagnifierGlass>();
    BuildTools(scene5, gm);

    // The stick sits on the camera and stays off until 1 s after the stage opens. It measures the
    // finger and its speed in the camera's world units.
    Node& camera = CameraNode(scene5);
    auto* stick = camera.AddComponent<JoyStick>();
    stick->SetEnabled(false);
    stick->magnifierGlass = glass;
    stick->speed = kGlassCanvasSpeed / engine::RequireComponent<SceneCamera>(camera).UnitSize();
}

}  // namespace scenes
