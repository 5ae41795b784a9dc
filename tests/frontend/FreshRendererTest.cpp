// A renderer that has drawn for a while paints each frame exactly as a newly made one would: what
// its texture cache keeps from earlier frames never shows through.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "TestNodes.h"
#include "frontend/FontLibrary.h"
#include "frontend/Frontend.h"
#include "frontend/SceneRenderer.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using engine::Shape;
using frontend_test::AddImage;
using frontend_test::OneShape;
using frontend_test::Place;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Output {
    Output()
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~Output() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

void Paint(frontend::SceneRenderer& scene, engine::Engine& engine, const Output& out) {
    scene.Draw(engine);
    SDL_RenderFlush(out.renderer);
}

// How many pixels differ, and the first of them as "x,y: AARRGGBB, not AARRGGBB".
std::string Difference(const SDL_Surface* drawn, const SDL_Surface* fresh) {
    int count = 0;
    std::string first;
    for (int y = 0; y < drawn->h; ++y) {
        const auto* a = static_cast<const std::uint32_t*>(drawn->pixels) + y * drawn->pitch / 4;
        const auto* b = static_cast<const std::uint32_t*>(fresh->pixels) + y * fresh->pitch / 4;
        for (int x = 0; x < drawn->w; ++x) {
            if (a[x] == b[x]) continue;
            if (count++ == 0) {
                char at[64];
                std::snprintf(at, sizeof at, "%d,%d: %08x, not %08x", x, y, a[x], b[x]);
                first = at;
            }
        }
    }
    return count == 0 ? std::string{} : std::to_string(count) + " pixels, first " + first;
}

// The engine's own frames on the fixed clock, each drawn by a renderer that has drawn every one
// since the first, which repaints all of each; every `every` frames a new renderer draws the same
// frame beside it.
void ExpectLikeAFreshRenderer(testing_support::World& world, frontend::FontLibrary& fonts,
                              int frames, int every) {
    Output kept;
    frontend::SceneRenderer drawing(kept.renderer, fonts);
    drawing.SetOutputKeepsPixels(false);
    for (int f = 0; f < frames; ++f) {
        if (f > 0) world.Frame();
        Paint(drawing, world.engine(), kept);
        if (f % every != 0) continue;
        Output out;
        frontend::SceneRenderer fresh(out.renderer, fonts);
        Paint(fresh, world.engine(), out);
        const std::string diff = Difference(kept.surface, out.surface);
        ASSERT_EQ(diff, "") << "frame " << f << " differs from a new renderer's picture: " << diff;
    }
}

// Breathes a node's scale by a fraction of a percent: its outline widens by a fraction of a pixel
// while the node keeps its size in pixels.
class Breather : public engine::Behaviour {
  public:
    Node* node = nullptr;
    void Update() override {
        const float t = static_cast<float>(engine().time().gameTime);
        const float s = 1.0f + 0.007f * std::sin(6.0f * t);
        node->SetLocalScale({s, s, 1});
    }
};

void BuildBreathingRing(Node& root) {
    Place(root, "background", {960, 540}, {1920, 1080})
        ->AddComponent<engine::Image>()
        ->SetColor({0.9f, 0.9f, 0.85f, 1});
    Node* ring = Place(root, "ring", {480, 540}, {300, 300});
    AddImage(*ring,
             OneShape("ring", Shape::Ellipse, {1, 0.8f, 0.3f, 1}, {0.1f, 0.1f, 0.3f, 1}, 30));
    root.AddChild("breather")->AddComponent<Breather>()->node = ring;
}

TEST(FreshRenderer, OutlineOfABreathingNodeIsAsWideAsItsScaleSays) {
    testing_support::World world;
    world.engine().screen().SetSize(kWidth, kHeight);
    frontend::FontLibrary fonts(frontend::FindFont());
    world.engine().RegisterScene("Breathing", BuildBreathingRing);
    world.LoadScene("Breathing");
    ExpectLikeAFreshRenderer(world, fonts, 40, 1);
}

// The treatment from its first frame, left to itself: the hint hand pulses over the patient.
TEST(FreshRenderer, TreatmentPaintsEachFrameAsANewRendererWould) {
    testing_support::World world;
    if (!world.engine().HasScene("6-MainGame")) GTEST_SKIP() << "no treatment scene";
    world.engine().screen().SetSize(kWidth, kHeight);
    frontend::FontLibrary fonts(frontend::FindFont());
    testing_support::TreatmentPlay play(world);
    play.Start(0);
    ExpectLikeAFreshRenderer(world, fonts, 60, 2);
}

}  // namespace
