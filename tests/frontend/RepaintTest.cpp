// A software renderer whose surface keeps the last picture repaints only where it changed; every
// frame must still be, pixel for pixel, what a whole repaint of that frame gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "TestNodes.h"
#include "frontend/FontLibrary.h"
#include "frontend/Frontend.h"
#include "frontend/SceneRenderer.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "support/World.h"

namespace {

using engine::Color;
using engine::Node;
using engine::Shape;
using frontend_test::AddImage;
using frontend_test::OneShape;
using frontend_test::Place;

struct RepaintSurface {
    RepaintSurface(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~RepaintSurface() {
        // The renderer draws into the surface, so it must go first.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Declared before the renderer and so initialised first; the constructor hands it to
    // SDL_CreateSoftwareRenderer.
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

// The first differing pixel as "x,y", or empty if the pictures are equal.
std::string FirstDifferentPixel(const SDL_Surface* a, const SDL_Surface* b) {
    // Both pictures must have the same size and 32-bit pixels, since the width and height of a
    // bound the reads from both.
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const std::uint32_t*>(a->pixels) + y * a->pitch / 4;
        const auto* rb = static_cast<const std::uint32_t*>(b->pixels) + y * b->pitch / 4;
        // Whole rows are compared first, without any padding that pitch adds past the width; only
        // a row that differs is searched pixel by pixel.
        if (std::memcmp(ra, rb, static_cast<std::size_t>(a->w) * 4) == 0) continue;
        for (int x = 0; x < a->w; ++x) {
            if (ra[x] != rb[x]) return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return {};
}

// Moves, fades, mirrors, shows and hides, relabels and fills its nodes as time passes.
class RepaintAnimator : public engine::Behaviour {
  public:
    // BuildRepaintScene sets all these pointers while it builds the scene, and Update relies on
    // every one of them.
    Node* mover = nullptr;
    Node* fader = nullptr;
    Node* mirrored = nullptr;
    Node* blinker = nullptr;
    Node* label = nullptr;
    Node* bar = nullptr;
    Node* button = nullptr;
    Node* dimmer = nullptr;
    void Update() override {
        const float t = static_cast<float>(engine().time().gameTime);
        const int frame = static_cast<int>(engine().time().frame);
        // x runs between -200 and 1000, so the 260 wide mover can leave the canvas on the left
        // altogether: at -200 its right edge is at -70.
        mover->SetLocalPosition({400.0f + 600.0f * std::sin(t), 500.0f + 200.0f * std::cos(t), 0});
        fader->GetComponent<engine::Image>()->SetAlpha(0.5f + 0.5f * std::sin(3 * t));
        mirrored->SetLocalScale({frame % 40 < 20 ? -1.0f : 1.0f, 1, 1});
        // Three units a frame are 2 pixels in an output 1280 wide but about 1.4 in one 900 wide,
        // so edges also land between pixels.
        mirrored->SetLocalPosition({1200.0f + 3.0f * (frame % 50), 300, 0});
        blinker->SetActive(frame % 7 < 4);
        // Integer division keeps the text the same for five frames: frames 10 to 14 all say "frame
        // 2".
        label->GetComponent<engine::Text>()->SetText("frame " + std::to_string(frame / 5));
        bar->GetComponent<engine::Slider>()->SetValue(0.5f + 0.5f * std::sin(t));
        button->GetComponent<engine::Button>()->SetClickable(frame % 30 < 15);
        // On for the last six frames of every 45 (39 to 44); its coming and going changes the
        // whole canvas at once.
        dimmer->SetActive(frame % 45 > 38);
    }
};

void BuildRepaintScene(Node& root) {
    const Color ink{0.1f, 0.1f, 0.2f, 1};
    const auto plain = OneShape("plain", Shape::Rect, {1, 1, 1, 1});
    const auto ball = OneShape("ball", Shape::Ellipse, {0.2f, 0.8f, 0.3f, 1}, ink, 6);
    const auto arrow = OneShape("arrow", Shape::Triangle, {1, 0.8f, 0.1f, 1}, ink, 3);
    Place(root, "background", {960, 540}, {1920, 1080})
        ->AddComponent<engine::Image>()
        ->SetColor({0.7f, 0.85f, 0.95f, 1});
    for (int i = 0; i < 30; ++i) {  // still art under and over what moves
        // Ten columns 180 apart and three rows 300 apart: tile 23 is at x 640, y 800. The green of
        // the tint grows with i, so no two tints are equal.
        AddImage(*Place(root, "tile" + std::to_string(i),
                        {100.0f + (i % 10) * 180, 200.0f + (i / 10) * 300}, {150, 120}),
                 i % 2 ? ball : plain, {1, 0.6f + 0.01f * i, 0.5f, 1});
    }
    Node* mover = Place(root, "mover", {400, 500}, {260, 200});
    AddImage(*mover, ball);
    // A child of the mover, so it has to be repainted along with it although its own local
    // position stays the same.
    AddImage(*Place(*mover, "badge", {60, 40}, {60, 60}), arrow);
    Node* fader = Place(root, "fader", {900, 600}, {500, 360});
    AddImage(*fader, ball);
    Node* mirrored = Place(root, "mirrored", {1200, 300}, {220, 220});
    AddImage(*mirrored, arrow);
    Node* blinker = Place(root, "blinker", {1500, 800}, {300, 200});
    AddImage(*blinker, plain, {0.9f, 0.2f, 0.2f, 1});
    Node* label = Place(root, "label", {960, 950}, {600, 80});
    label->AddComponent<engine::Text>("frame 0", 48.0f)->SetColor(ink);
    Node* bar = Place(root, "bar", {500, 1020}, {700, 40});
    bar->AddComponent<engine::Slider>()->SetValue(0.5f);
    Node* button = Place(root, "button", {1600, 500}, {240, 120});
    AddImage(*button, OneShape("key", Shape::RoundedRect, {0.3f, 0.5f, 0.9f, 1}, ink, 4));
    button->AddComponent<engine::Button>();
    // Added after the other pictures and as large as the canvas, so it lies over all of them.
    Node* dimmer = Place(root, "dimmer", {960, 540}, {1920, 1080});
    dimmer->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.4f});
    auto* a = root.AddChild("animator")->AddComponent<RepaintAnimator>();
    a->mover = mover;
    a->fader = fader;
    a->mirrored = mirrored;
    a->blinker = blinker;
    a->label = label;
    a->bar = bar;
    a->button = button;
    a->dimmer = dimmer;
}

class RepaintTest : public ::testing::Test {
  protected:
    // Draws `frames` frames with two renderers of the same history: one whose surface keeps the
    // last picture, so it repaints only what changed, and one told to repaint it all every time.
    void ExpectEveryFrameAsRepainted(int width, int height, int frames) {
        world.engine().screen().SetSize(width, height);
        frontend::FontLibrary fonts(frontend::FindFont());
        RepaintSurface kept(width, height);
        // Declared after its surface, so it is destroyed before the SDL renderer it was given.
        frontend::SceneRenderer changes(kept.renderer, fonts);
        RepaintSurface fresh(width, height);
        frontend::SceneRenderer whole(fresh.renderer, fonts);
        whole.SetOutputKeepsPixels(false);
        for (int f = 0; f < frames; ++f) {
            // The scene moves on once, then both renderers draw that same state; another Frame
            // between the two draws would make the pictures differ by itself.
            world.Frame();
            for (auto [scene, out] : {std::pair{&changes, &kept}, std::pair{&whole, &fresh}}) {
                scene->Draw(world.engine());
                // SDL may queue drawing commands, so the surface is sure to hold the frame only
                // after a flush.
                SDL_RenderFlush(out->renderer);
            }
            const std::string at = FirstDifferentPixel(kept.surface, fresh.surface);
            ASSERT_EQ(at, "") << "frame " << f << " differs from a whole repaint at pixel " << at;
        }
    }

    testing_support::World world;
};

TEST_F(RepaintTest, AnimatedSceneMatchesWholeRepaintsEveryFrame) {
    world.engine().RegisterScene("Animated", BuildRepaintScene);
    world.LoadScene("Animated");
    // As long as the dimmer's cycle of 45 frames, so the run takes in its appearance too.
    ExpectEveryFrameAsRepainted(1280, 720, 45);
}

TEST_F(RepaintTest, LetterboxedOutputMatchesWholeRepaintsEveryFrame) {
    world.engine().RegisterScene("Animated", BuildRepaintScene);
    world.LoadScene("Animated");
    // The 16:9 canvas takes about 506 of the 900 rows, which leaves bars of about 197 rows above
    // and below.
    ExpectEveryFrameAsRepainted(900, 900, 25);
}

TEST_F(RepaintTest, TreatmentMatchesWholeRepaintsEveryFrame) {
    if (!world.engine().HasScene("6-MainGame")) GTEST_SKIP() << "no treatment scene";
    // Stored before the scene loads, so that whatever reads them while it is built finds these
    // values.
    world.store().SetInt("CharacterSelected", 0);
    world.store().SetInt("GamePlay", 0);
    world.LoadScene("6-MainGame");
    ExpectEveryFrameAsRepainted(640, 360, 120);
}

}  // namespace
