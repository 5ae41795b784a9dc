// Every screen fills every shape of screen: from 4:3 to 21:9 and in portrait, with a notch or
// without, and with either size of banner at its edge, each control a player can press (shown or
// not) lies wholly inside the safe area and clear of the banner, the controls the settings button
// slides out do too once a player has tapped it, and the picture reaches every edge of the screen:
// no bars.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/FontLibrary.h"
#include "frontend/Frontend.h"
#include "frontend/SceneRenderer.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/Button.h"
#include "support/World.h"

namespace screen_shapes {

using engine::Node;
using engine::Rect;
using testing_support::World;

struct Shape {
    const char* name;
    int width, height;
    int insets[4];  // left, top, right, bottom: a notch and rounded corners
};
constexpr Shape kShapes[] = {
    {"4:3", 1024, 768, {0, 0, 0, 0}},
    {"16:10", 1280, 800, {0, 0, 0, 0}},
    {"16:9", 1280, 720, {0, 0, 0, 0}},
    {"19.5:9", 1560, 720, {0, 0, 0, 0}},
    {"19.5:9 with a notch", 1560, 720, {88, 0, 88, 42}},
    {"21:9", 1680, 720, {0, 0, 0, 0}},
    {"portrait", 720, 1280, {0, 0, 0, 0}},
};
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name << " " << s.width << "x" << s.height << " insets " << s.insets[0] << ","
        << s.insets[1] << "," << s.insets[2] << "," << s.insets[3];
}

struct Banner {
    const char* name;
    ads::AdSize size;
    ads::AdPosition at;
};
const Banner kBanners[] = {
    {"standard at the bottom", ads::AdSize::Banner(), ads::AdPosition::Bottom},
    {"adaptive at the bottom",
     {ads::AdSize::Kind::AnchoredAdaptive, 0, 0},
     ads::AdPosition::Bottom},
    {"adaptive at the top", {ads::AdSize::Kind::AnchoredAdaptive, 0, 0}, ads::AdPosition::Top},
};

// One screen of the walk: the scene, a moment after it opens (every control of it is built by
// then, shown or not: the treatment holds every stage's tray).
struct Visit {
    const char* scene;
    int patient;
};
constexpr Visit kScreens[] = {
    {"0-Logo", 0},     {"0-EmptyScene", 0},         {"1-PreLoading", 0},    {"2-MainMenu", 0},
    {"3-Loading", 0},  {"4-CharacterSelection", 0}, {"5-PatientDetail", 0}, {"6-MainGame", 0},
    {"6-MainGame", 1}, {"7-EndScene", 0},
};

bool Inside(const Rect& r, const Rect& area) {
    constexpr float kSlack = 0.5f;
    return r.center.x - r.size.x * 0.5f >= area.center.x - area.size.x * 0.5f - kSlack &&
           r.center.x + r.size.x * 0.5f <= area.center.x + area.size.x * 0.5f + kSlack &&
           r.center.y - r.size.y * 0.5f >= area.center.y - area.size.y * 0.5f - kSlack &&
           r.center.y + r.size.y * 0.5f <= area.center.y + area.size.y * 0.5f + kSlack;
}
bool Meet(const Rect& a, const Rect& b) {
    return std::fabs(a.center.x - b.center.x) * 2 < a.size.x + b.size.x &&
           std::fabs(a.center.y - b.center.y) * 2 < a.size.y + b.size.y;
}

// Every control under `node` (shown or not, unless `shownOnly`) that leaves the safe area or
// meets the banner; a dim over the whole canvas, which takes touches only to keep them from what
// is under it, is no control, and the banner's own picture is the banner.
void Offenders(const engine::Engine& engine, const Node& node, const Rect& banner, bool shownOnly,
               std::vector<std::string>& out) {
    const Rect safe = engine.screen().Safe();
    for (const auto& child : node.children()) {
        if (child->name() == "LocalAdBanner") continue;
        if (shownOnly && !child->activeInHierarchy()) continue;
        const Rect r = child->WorldRect();
        const bool dim = engine.screen().Reach(r).size.x > r.size.x ||
                         engine.screen().Reach(r).size.y > r.size.y ||
                         (r.size.x >= engine::Screen::kReferenceWidth - 1 &&
                          r.size.y >= engine::Screen::kReferenceHeight - 1);
        if (child->GetComponent<engine::Button>() && !dim) {
            std::ostringstream line;
            if (!Inside(r, safe))
                line << child->Path() << " leaves the safe area at (" << r.center.x << ", "
                     << r.center.y << ") size " << r.size.x << "x" << r.size.y;
            else if (banner.size.x > 0 && Meet(r, banner))
                line << child->Path() << " lies under the banner at (" << r.center.x << ", "
                     << r.center.y << ")";
            if (!line.str().empty()) out.push_back(line.str());
        }
        Offenders(engine, *child, banner, shownOnly, out);
    }
}

// Draws the screen, at a quarter of its size (the same shape: what reaches the edges is the same),
// and counts the pixels along its four edges that show nothing drawn: the clear colour, black.
class EdgeCheck {
  public:
    EdgeCheck(const Shape& shape, frontend::FontLibrary& fonts)
        : shape_(shape),
          surface_(SDL_CreateRGBSurfaceWithFormat(0, shape.width / 4, shape.height / 4, 32,
                                                  SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {
        if (renderer_) scene_ = std::make_unique<frontend::SceneRenderer>(renderer_, fonts);
    }
    ~EdgeCheck() {
        scene_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    EdgeCheck(const EdgeCheck&) = delete;
    EdgeCheck& operator=(const EdgeCheck&) = delete;

    int BarPixels(engine::Engine& engine) {
        if (!scene_) {
            ADD_FAILURE() << "no software renderer: " << SDL_GetError();
            return -1;
        }
        const int w = surface_->w, h = surface_->h;
        engine::Screen& screen = engine.screen();
        screen.SetSize(w, h);
        screen.SetSafeInsets(shape_.insets[0] / 4, shape_.insets[1] / 4, shape_.insets[2] / 4,
                             shape_.insets[3] / 4);
        scene_->Invalidate();
        scene_->Draw(engine);
        SDL_RenderFlush(renderer_);
        screen.SetSize(shape_.width, shape_.height);
        screen.SetSafeInsets(shape_.insets[0], shape_.insets[1], shape_.insets[2],
                             shape_.insets[3]);
        auto at = [&](int x, int y) {
            const auto* row =
                static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
            return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
        };
        int bars = 0;
        for (int x = 0; x < w; ++x) bars += (at(x, 0) == 0) + (at(x, h - 1) == 0);
        for (int y = 0; y < h; ++y) bars += (at(0, y) == 0) + (at(w - 1, y) == 0);
        return bars;
    }

  private:
    Shape shape_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<frontend::SceneRenderer> scene_;
};

class ScreenShapes : public ::testing::TestWithParam<Shape> {
  protected:
    frontend::FontLibrary fonts{frontend::FindFont()};
};

TEST_P(ScreenShapes, EveryControlOfEveryScreenIsOnScreenClearOfTheBannerAndNothingShowsBars) {
    const Shape& shape = GetParam();
    World world;
    engine::Screen& screen = world.engine().screen();
    screen.SetSize(shape.width, shape.height);
    screen.SetSafeInsets(shape.insets[0], shape.insets[1], shape.insets[2], shape.insets[3]);
    ads::LocalAdSettings settings;
    settings.banner.loadLatency = 0.0;
    ads::LocalAdNetwork network(world.engine(), settings);
    EdgeCheck edges(shape, fonts);

    for (const Visit& visit : kScreens) {
        SCOPED_TRACE(std::string(visit.scene) + " patient " + std::to_string(visit.patient));
        world.store().SetInt("CharacterSelected", visit.patient);
        world.store().Save();
        world.LoadScene(visit.scene);
        world.Frame(3);
        for (const Banner& kind : kBanners) {
            SCOPED_TRACE(kind.name);
            auto view = network.CreateBannerView("banner", kind.size, kind.at);
            view->LoadAd({});
            view->Show();
            world.Frame(2);
            const Node* bannerNode = world.Find("LocalAdBanner");
            ASSERT_NE(bannerNode, nullptr);
            const Rect banner = bannerNode->WorldRect();
            EXPECT_TRUE(Inside(banner, screen.Safe())) << "the banner itself";
            if (kind.size.kind == ads::AdSize::Kind::AnchoredAdaptive) {
                EXPECT_NEAR(banner.size.x, screen.Safe().size.x, 0.5f)
                    << "an adaptive banner spans the whole width";
            }
            std::vector<std::string> offenders;
            Offenders(world.engine(), world.engine().sceneRoot(), banner, false, offenders);
            Offenders(world.engine(), world.engine().persistentRoot(), banner, false, offenders);
            EXPECT_EQ(offenders, std::vector<std::string>{});
            if (&kind == &kBanners[0]) {
                EXPECT_EQ(edges.BarPixels(world.engine()), 0) << "pixels of the edges undrawn";
                // The settings button keeps to the safe area's top right corner, as far in from
                // it as on a 16:9 screen: 35 units from either edge.
                if (const Node* setting = world.Find("canvas/setting")) {
                    const Rect r = setting->WorldRect(), safe = screen.Safe();
                    EXPECT_NEAR(safe.center.x + safe.size.x * 0.5f - (r.center.x + r.size.x * 0.5f),
                                35.0f, 0.5f);
                    EXPECT_NEAR(safe.center.y + safe.size.y * 0.5f - (r.center.y + r.size.y * 0.5f),
                                35.0f, 0.5f);
                }
            }
            // What slides out of the settings button, where a player's tap leaves it, under the
            // banner that comes nearest to it.
            Node* setting = world.Find("canvas/setting");
            if (&kind == &kBanners[2] && setting && setting->activeInHierarchy()) {
                world.Tap(*setting);
                world.RunFor(0.5);
                offenders.clear();
                Offenders(world.engine(), world.engine().sceneRoot(), banner, true, offenders);
                EXPECT_EQ(offenders, std::vector<std::string>{}) << "with the settings out";
            }
            view->Destroy();
            view.reset();
            world.Frame(1);
        }
    }
}

// A pop-up's dim over the canvas takes the touches beside the canvas too: on a 21:9 screen the
// settings button stands out there, and a tap on it while the quit pop-up is up reaches nothing.
TEST(ScreenShapesTouch, ADimOverTheCanvasTakesTheTouchesBesideIt) {
    World world;
    world.engine().screen().SetSize(1680, 720);
    world.LoadScene("2-MainMenu");
    world.RunFor(0.5);
    const Node* setting = world.Find("canvas/setting");
    const Node* sound = world.Find("canvas/soundButton");
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_GT(setting->position().x, engine::Screen::kReferenceWidth) << "not beside the canvas";
    world.engine().input().QueueBackKey();
    world.RunFor(1.0);
    ASSERT_TRUE(world.Get("canvas/popUp").activeInHierarchy()) << "no quit pop-up";
    const engine::Vec3 rest = sound->position();
    world.Tap(*setting);
    world.RunFor(0.6);
    EXPECT_EQ(sound->position(), rest) << "the settings opened under the pop-up";
    EXPECT_TRUE(world.Get("canvas/popUp").activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace screen_shapes
