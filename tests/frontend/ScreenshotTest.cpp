/*
 * Builds small scenes, saves them as PNG files through the front end and reads pixels back to
 * check that things are drawn in the right place and colour. A builder puts nodes at world points
 * of the 1920×1080 canvas, y upward. Load runs the builder and one frame, Shoot draws the loaded
 * scene and reads its file back, and the checks look up the same world points in that picture, so
 * Load has to come before Shoot. The text cases go round the fixture and give each case a world of
 * its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PngImage.h"
#include "TestNodes.h"
#include "frontend/Frontend.h"
#include "platform/engine/Button.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "support/World.h"

namespace {

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;
using frontend_test::AddImage;
using frontend_test::OneShape;
using frontend_test::Place;
using frontend_test::PngImage;
using frontend_test::Rgba;

// Channels run from 0 to 1 here and from 0 to 255 in a picture read back: 0.8 is expected as 204
// and 0.5 as 128. Changing a colour means changing the literal values in the probes that rely on
// it.
const Color kBlue{0.2f, 0.3f, 0.8f, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 0.8f, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};
const Color kYellow{1, 1, 0, 1};
const Color kOrange{1, 0.5f, 0, 1};
const Color kCyan{0, 1, 1, 1};
const Color kMagenta{1, 0, 1, 1};

// GoogleTest makes a new fixture for each test, so every test can register its scene under the
// same name without meeting another test's nodes.
class ScreenshotTest : public ::testing::Test {
  protected:
    // Builds `name` from `builder`, loads it and takes a picture of it.
    PngImage Shoot(const std::string& file, int width, int height) {
        // A failed save is recorded with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The test carries on after it, which is why callers check loaded()
        // before they trust pixel values.
        const std::string path = frontend_test::ScreenshotPath(file);
        EXPECT_TRUE(frontend::SaveScreenshot(world.engine(), path, width, height));
        std::cout << "screenshot: " << path << "\n";
        return PngImage::Load(path);
    }
    // Goes from registering to a first frame in one step, so a picture taken afterwards shows a
    // scene that has been updated once. The builder runs before this returns, which lets a test's
    // lambda write to its local variables by reference.
    void Load(engine::SceneBuilder builder) {
        world.engine().RegisterScene("FrontendProbe", std::move(builder));
        world.LoadScene("FrontendProbe");
        world.Frame();
    }

    testing_support::World world;
};

// Has to be the first node a builder adds, since the nodes added after it are expected to show on
// top of it. It covers the whole canvas, so a spot where nothing else is drawn has a known colour.
Node* Background(Node& root, Color colour) {
    Node* bg = Place(root, "background", {960, 540}, {1920, 1080});
    bg->AddComponent<engine::Image>()->SetColor(colour);  // no sprite: a plain rectangle
    return bg;
}

// Nodes are spaced so that each probe point meets only the nodes it is about. When moving or
// resizing one, check its probes in the test below, which repeat these coordinates by hand.
void BuildEveryKind(Node& root) {
    engine::Engine& e = root.engine();
    // White leaves the image's tint unchanged, so one sprite can serve for every plain coloured
    // rectangle.
    const auto plain = OneShape("plain", Shape::Rect, kWhite);
    Background(root, kBlue);
    AddImage(*Place(root, "tinted", {300, 850}, {200, 200}), plain, kRed);
    AddImage(*Place(root, "ellipse", {700, 850}, {300, 200}),
             OneShape("ball", Shape::Ellipse, kGreen));
    AddImage(*Place(root, "outlined", {1100, 850}, {200, 200}),
             OneShape("frame", Shape::Rect, kWhite, kBlack, 20));
    AddImage(*Place(root, "triangle", {1500, 850}, {200, 200}),
             OneShape("arrow", Shape::Triangle, kYellow));
    // The node spans x 200 to 600, so half a fill ends at 400. The probes at 300 and 500 lie on
    // either side of that.
    AddImage(*Place(root, "halfWide", {400, 500}, {400, 100}), plain, kOrange)->SetFillAmount(0.5f);
    auto* tall = AddImage(*Place(root, "quarterTall", {900, 500}, {100, 400}), plain, kCyan);
    tall->SetFillMethod(engine::FillMethod::Vertical);
    // The node spans y 300 to 700 and a quarter of it is 100 high, so the fill should stop at 400.
    // The probe at 340 is inside it and the one at 600 above it.
    tall->SetFillAmount(0.25f);
    Place(root, "halfSeen", {1300, 500}, {200, 200})
        ->AddComponent<engine::Image>()
        ->SetColor({1, 1, 1, 0.5f});
    // Only the parent is switched off. The child has the same place and size, so it would show red
    // at the probe if it were drawn regardless of its parent.
    Node* off = Place(root, "switchedOff", {1100, 500}, {200, 200});
    AddImage(*off, plain, kRed);
    AddImage(*Place(*off, "childOfOff", {0, 0}, {200, 200}), plain, kRed);
    off->SetActive(false);
    // Large enough that its solid middle is faded apart from its rim.
    AddImage(*Place(root, "fadedBall", {1650, 520}, {420, 300}),
             OneShape("bigBall", Shape::Ellipse, kGreen))
        ->SetAlpha(0.5f);
    Node* under = Place(root, "under", {300, 200}, {200, 200});
    AddImage(*under, plain, kGreen);
    AddImage(*Place(*under, "over", {0, 0}, {100, 100}), plain, kMagenta);
    Node* slider = Place(root, "slider", {1400, 200}, {400, 40});
    slider->AddComponent<engine::Slider>()->SetValue(0.5f);
    // Scale 2 makes the child of 50 a square of 100, from x 1700 to 1800. The probe at 1790 is
    // inside it only if the parent's scale is applied, as an unscaled child would end at 1775.
    Node* doubled = Place(root, "doubled", {1750, 200}, {10, 10});
    doubled->SetLocalScale({2, 2, 1});
    AddImage(*Place(*doubled, "small", {0, 0}, {50, 50}), plain, kRed);
    AddImage(*Place(root, "sceneLast", {800, 200}, {200, 200}), plain, kRed);
    // This node is made by the engine and not under the scene's root. It sits in the middle of the
    // larger red square, so yellow at the centre shows that persistent nodes are drawn after even
    // the last scene node.
    Node* kept = e.CreateNode("kept");
    kept->SetLocalPosition({800, 200, 0});
    kept->SetSize({100, 100});
    AddImage(*kept, plain, kYellow);
    e.MarkPersistent(kept);
}

TEST_F(ScreenshotTest, DrawsEveryNodeKindWhereItBelongs) {
    Load(BuildEveryKind);
    const PngImage png = Shoot("every-kind.png", 960, 540);
    ASSERT_TRUE(png.loaded());
    EXPECT_EQ(png.width(), 960);
    EXPECT_EQ(png.height(), 540);

    const Rgba blue = frontend_test::FromColor(kBlue);
    struct Probe {
        const char* what;
        Vec2 world;
        Rgba expected;
    };
    // The picture is half the canvas in each direction, so the point (300, 850) falls at about
    // column 150 and row (1080 - 850) / 2 = 115 from the top. Blended colours are worked out by
    // hand: white at half strength over blue (51, 77, 204) gives about (153, 166, 230).
    const Probe probes[] = {
        {"plain image without a sprite", {50, 1030}, blue},
        {"sprite tinted by the image colour", {300, 850}, {255, 0, 0, 255}},
        {"ellipse centre", {700, 850}, {0, 204, 0, 255}},
        {"outside the ellipse, inside its box", {565, 935}, blue},
        {"rect fill", {1100, 850}, {255, 255, 255, 255}},
        {"rect outline inside its edge", {1007, 850}, {0, 0, 0, 255}},
        {"triangle near its apex", {1500, 910}, {255, 255, 0, 255}},
        {"beside the apex", {1415, 935}, blue},
        {"horizontal fill, filled half", {300, 500}, {255, 128, 0, 255}},
        {"horizontal fill, empty half", {500, 500}, blue},
        {"vertical fill, bottom quarter", {900, 340}, {0, 255, 255, 255}},
        {"vertical fill, above it", {900, 600}, blue},
        {"half transparent white over blue", {1300, 500}, {153, 166, 230, 255}},
        {"switched-off node and its child", {1100, 500}, blue},
        {"faded sprite, middle", {1650, 520}, {26, 140, 102, 255}},
        {"faded sprite, near its edge", {1830, 520}, {26, 140, 102, 255}},
        {"a child is drawn over its parent", {300, 200}, {255, 0, 255, 255}},
        {"the parent around it", {220, 200}, {0, 204, 0, 255}},
        {"slider fill below the value", {1300, 200}, {77, 184, 92, 255}},
        {"slider track above the value", {1540, 200}, {219, 227, 237, 255}},
        {"a parent's scale sizes its child", {1790, 200}, {255, 0, 0, 255}},
        {"persistent nodes over the scene", {800, 200}, {255, 255, 0, 255}},
        {"the scene node around it", {720, 200}, {255, 0, 0, 255}},
    };
    // The tolerance of 6 leaves room for rounding in blends such as 229.5. EXPECT keeps the loop
    // going, so one run reports every probe that is off.
    for (const Probe& p : probes) {
        const Rgba got = png.AtWorld(p.world);
        EXPECT_TRUE(frontend_test::Near(got, p.expected, 6))
            << p.what << " at (" << p.world.x << ", " << p.world.y << "): got "
            << frontend_test::ToString(got) << ", expected " << frontend_test::ToString(p.expected);
    }
}

// A screen of another shape shows no bars: the background, which covers the canvas, reaches
// every edge, while the canvas keeps its aspect (a square stays square) and is shown whole.
TEST_F(ScreenshotTest, AnyShapeIsFilledAndTheCanvasKeepsItsAspect) {
    // The scene is built before the local struct below, because that struct hides engine::Shape
    // for the rest of the test.
    Load([](Node& root) {
        Background(root, kBlue);
        AddImage(*Place(root, "square", {960, 540}, {400, 400}),
                 OneShape("square", Shape::Rect, kOrange));
        AddImage(*Place(root, "corner", {50, 50}, {100, 100}),
                 OneShape("corner", Shape::Rect, kOrange));
    });
    const Rgba blue = frontend_test::FromColor(kBlue);
    const Rgba orange{255, 128, 0, 255};
    struct Shape {
        int w, h;
    };
    // One square, one wider and one taller than 16:9. A 16:9 size would not work here: the orange
    // square in the canvas's corner would then cover the bottom left pixel, which is expected to
    // be blue.
    for (Shape shape : {Shape{800, 800}, Shape{1280, 549}, Shape{960, 720}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        const PngImage png = Shoot("shape.png", shape.w, shape.h);
        ASSERT_TRUE(png.loaded());
        ASSERT_EQ(png.width(), shape.w);
        ASSERT_EQ(png.height(), shape.h);
        // Every corner and edge of the screen shows the background.
        for (auto [x, y] : {std::pair{1, 1},
                            {shape.w - 2, 1},
                            {1, shape.h - 2},
                            {shape.w - 2, shape.h - 2},
                            {shape.w / 2, 1},
                            {1, shape.h / 2}}) {
            EXPECT_TRUE(frontend_test::Near(png.At(x, y), blue, 2))
                << "(" << x << ", " << y << "): " << frontend_test::ToString(png.At(x, y));
        }
        // The square is as wide as it is high, and the canvas's corner is on the screen.
        const engine::Rect square{{960, 540}, {420, 420}};
        // At 800x800 the scale is min(0.417, 0.741) = 0.417, so the square's side is about 167
        // pixels and its area about 27,800. The allowance of four sides plus 8, here about 675,
        // covers a border one pixel wide. The searched area is 20 units larger than the square, so
        // one drawn slightly too big is noticed.
        const int seen = png.CountNear(square, orange, 40);
        const float scale = std::min(shape.w / 1920.0f, shape.h / 1080.0f);
        EXPECT_NEAR(seen, 400 * scale * 400 * scale, 400 * scale * 4 + 8);
        EXPECT_TRUE(frontend_test::Near(png.AtWorld({50, 50}), orange, 40));
    }
}

TEST_F(ScreenshotTest, DisabledButtonLooksDisabledWithItsLabel) {
    // Filled in by the builder while Load runs. The node belongs to the scene, so the pointer is
    // good only while that scene stays loaded.
    engine::Button* button = nullptr;
    Load([&button](Node& root) {
        Background(root, kWhite);
        Node* n = Place(root, "button", {960, 540}, {600, 300});
        AddImage(*n, OneShape("pill", Shape::RoundedRect, kOrange));
        button = n->AddComponent<engine::Button>();
        button->SetClickable(false);
        Node* label = Place(*n, "label", {0, 0}, {600, 300});
        label->AddComponent<engine::Text>("GO", 160.0f)->SetColor(kBlack);
    });
    const Vec2 edge{960 - 250, 540};  // on the button, clear of its label
    const engine::Rect labelArea{{960, 540}, {300, 200}};
    const Rgba orange{255, 128, 0, 255};

    const PngImage off = Shoot("button-disabled.png", 960, 540);
    ASSERT_TRUE(off.loaded());
    // Grey means nearly equal channels. The enabled orange would give 127 + 128 = 255 for this
    // sum, far above the 8 allowed.
    const Rgba grey = off.AtWorld(edge);
    EXPECT_LE(std::abs(grey.r - grey.g) + std::abs(grey.g - grey.b), 8)
        << frontend_test::ToString(grey);
    EXPECT_FALSE(frontend_test::Near(grey, orange, 40));
    EXPECT_EQ(off.CountNear(labelArea, {0, 0, 0, 255}, 40), 0)
        << "the label of a disabled button is greyed too";

    // The test runs no frame between this and the next picture, so the new look has to come from
    // the button's state when it is drawn.
    button->SetClickable(true);
    const PngImage on = Shoot("button-enabled.png", 960, 540);
    EXPECT_TRUE(frontend_test::Near(on.AtWorld(edge), orange, 6))
        << frontend_test::ToString(on.AtWorld(edge));
    EXPECT_GT(on.CountNear(labelArea, {0, 0, 0, 255}, 40), 50);
}

TEST_F(ScreenshotTest, TextAndLabelsAreDrawnInTheirRectangle) {
    ASSERT_FALSE(frontend::FindFont().empty()) << "the shipped font is missing";
    struct Case {
        const char* what;
        engine::TextAlign align;
        bool spriteLabel;
        int inkColumn;  // 0, 1, 2: the third of the rectangle the ink should be in
    };
    // The ink column follows from the alignment. The sprite label sets no alignment and is
    // expected in the middle.
    const Case cases[] = {
        {"left aligned text", engine::TextAlign::Left, false, 0},
        {"centred text", engine::TextAlign::Center, false, 1},
        {"right aligned text", engine::TextAlign::Right, false, 2},
        {"sprite label", engine::TextAlign::Center, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::World fresh;
        fresh.engine().RegisterScene("Text", [&c](Node& root) {
            Background(root, kWhite);
            Node* n = Place(root, "words", {960, 540}, {1500, 300});
            if (c.spriteLabel) {
                // This sprite is given a label and no shapes, so the only black expected comes
                // from the label's letters.
                auto sprite = std::make_shared<engine::Sprite>();
                sprite->name = "labelled";
                sprite->label = "Ok";
                sprite->labelColor = kBlack;
                auto* img = n->AddComponent<engine::Image>(sprite);
                img->SetColor(kWhite);
                n->SetSize({900, 300});
            } else {
                auto* text = n->AddComponent<engine::Text>("Hi", 150.0f);
                text->SetColor(kBlack);
                text->SetAlign(c.align);
            }
        });
        fresh.LoadScene("Text");
        const std::string path = frontend_test::ScreenshotPath(std::string("text-") +
                                                               std::to_string(&c - cases) + ".png");
        ASSERT_TRUE(frontend::SaveScreenshot(fresh.engine(), path, 960, 540));
        const PngImage png = PngImage::Load(path);
        const float width = c.spriteLabel ? 900.0f : 1500.0f;
        for (int column = 0; column < 3; ++column) {
            // For a width of 1500 the left edge is at 210 and the thirds are centred on 460, 960
            // and 1460. Each is narrowed by 10, which leaves a gap between neighbours so that ink
            // on a border counts for neither.
            const engine::Rect third{{960 - width / 2 + width / 6 * (2 * column + 1), 540},
                                     {width / 3 - 10, 300}};
            const int ink = png.CountNear(third, {0, 0, 0, 255}, 60);
            if (column == c.inkColumn) {
                EXPECT_GT(ink, 100) << "no text in third " << column << " of " << path;
            } else {
                EXPECT_EQ(ink, 0) << "text in third " << column << " of " << path;
            }
        }
    }
}

}  // namespace
