#include <gtest/gtest.h>

#include <memory>

#include "PngImage.h"
#include "TestNodes.h"
#include "frontend/Frontend.h"
#include "platform/engine/Texture.h"
#include "support/World.h"

namespace {

using engine::Node;
using engine::Vec2;
using frontend_test::PngImage;
using frontend_test::Rgba;

// Two by two texels, rows from the top: red green / blue white.
engine::TextureRef Quadrants() {
    auto t = std::make_shared<engine::Texture>();
    t->width = 2;
    t->height = 2;
    t->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return t;
}

// A downloaded picture fills its image's rectangle, scaled, the right way up; a sprite over a part
// of the texture shows only that part (its rectangle counted from the bottom left).
TEST(TextureSprite, IsDrawnScaledIntoTheImageRectangle) {
    testing_support::World world;
    world.engine().RegisterScene("TextureProbe", [](Node& root) {
        const auto texture = Quadrants();
        frontend_test::AddImage(*frontend_test::Place(root, "whole", {600, 540}, {400, 400}),
                                engine::SpriteFromTexture(texture, {0, 0, 2, 2}, {0.5f, 0.5f}));
        frontend_test::AddImage(*frontend_test::Place(root, "corner", {1400, 540}, {300, 200}),
                                engine::SpriteFromTexture(texture, {1, 0, 1, 1}, {0.5f, 0.5f}));
    });
    world.LoadScene("TextureProbe");
    world.Frame();
    const std::string path = frontend_test::ScreenshotPath("texture-sprite.png");
    ASSERT_TRUE(frontend::SaveScreenshot(world.engine(), path, 960, 540));
    const PngImage png = PngImage::Load(path);
    ASSERT_TRUE(png.loaded());

    const struct {
        const char* what;
        Vec2 world;
        Rgba expected;
    } probes[] = {
        {"top left", {500, 640}, {255, 0, 0, 255}},
        {"top right", {700, 640}, {0, 255, 0, 255}},
        {"bottom left", {500, 440}, {0, 0, 255, 255}},
        {"bottom right", {700, 440}, {255, 255, 255, 255}},
        {"the bottom right texel alone, stretched", {1300, 600}, {255, 255, 255, 255}},
        {"the bottom right texel alone, other corner", {1500, 480}, {255, 255, 255, 255}},
    };
    for (const auto& p : probes) {
        const Rgba got = png.AtWorld(p.world);
        EXPECT_TRUE(frontend_test::Near(got, p.expected, 6))
            << p.what << ": got " << frontend_test::ToString(got) << ", expected "
            << frontend_test::ToString(p.expected);
    }
}

}  // namespace
