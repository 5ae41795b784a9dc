// What a child sees, checked over every screen, every stage and every patient: the words of each
// label fit inside its box with a margin, each picture of a body or a tool is one piece that lies
// inside its own box, and nothing small lies over a control a player must press.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/Sight.h"
#include "frontend/FontLibrary.h"
#include "frontend/Frontend.h"
#include "frontend/SceneRenderer.h"
#include "frontend/SpriteRasterizer.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/consent/ConsentForm.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ParentalGate.h"
#include "scenes/ParentsCorner.h"
#include "services/BuildSettings.h"
#include "services/KeptData.h"
#include "services/Language.h"
#include "services/Patients.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using engine::Vec2;
using testing_support::TreatmentPlay;
using testing_support::World;

// Every node of the screen, shown or not: the scene's and the persistent ones.
void Walk(const Node& node, const std::function<void(const Node&)>& visit) {
    visit(node);
    for (const auto& child : node.children()) Walk(*child, visit);
}
void WalkAll(World& world, const std::function<void(const Node&)>& visit) {
    Walk(world.engine().sceneRoot(), visit);
    Walk(world.engine().persistentRoot(), visit);
}

// The screens as a player meets them: every scene a moment after it opens and once it has
// settled, and the patient detail of each patient.
struct Screen {
    std::string scene;
    int patient = 0;
    double seconds = 0;
    std::string name() const {
        return scene + " patient " + std::to_string(patient) + " at " +
               std::to_string(static_cast<int>(seconds * 10) / 10.0);
    }
};
std::vector<Screen> EveryScreen() {
    std::vector<Screen> out;
    for (const char* scene : {"0-Logo", "0-EmptyScene", "1-PreLoading", "2-MainMenu", "3-Loading",
                              "4-CharacterSelection", "7-EndScene"}) {
        for (double at : {0.5, 7.5}) out.push_back({scene, 0, at});
    }
    for (int p = 0; p < kPatients; ++p) {
        out.push_back({"5-PatientDetail", p, 6.0});
        out.push_back({"6-MainGame", p, 0.5});
    }
    return out;
}
void Open(World& world, const Screen& screen) {
    world.store().SetInt("CharacterSelected", screen.patient);
    world.LoadScene(screen.scene);
    world.RunFor(screen.seconds);
}

// --- Labels ----------------------------------------------------------------------------------

// Where the words of a label are inked, in canvas units, as the front end draws them on the
// 1920 by 1080 canvas: wrapped at the box's width, centred in it.
struct Ink {
    bool any = false;
    float left = 0, right = 0, bottom = 0, top = 0;
};
Ink InkOf(frontend::FontLibrary& fonts, const engine::Text& text, const engine::Rect& box) {
    Ink ink;
    const float scale = std::fabs(text.node()->lossyScale().y);
    const int px = static_cast<int>(std::lround(text.fontSize() * scale));
    const int boxW = static_cast<int>(std::lround(box.size.x));
    const int inner =
        boxW - 2 * static_cast<int>(std::lround(box.size.x * frontend::SceneRenderer::kTextPad));
    const int wrap = inner >= px ? inner : 0;
    const int boxH = static_cast<int>(std::lround(box.size.y));
    SDL_Surface* s = fonts.RenderFitted(text.text(), std::min(px, frontend::FontLibrary::kMaxPx),
                                        wrap, boxH, TTF_WRAPPED_ALIGN_CENTER, {255, 255, 255, 255});
    if (!s) return ink;
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                          static_cast<std::size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] >> 24) < 64) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(s);
    const float left = box.center.x - s->w * 0.5f;
    const float top = box.center.y + s->h * 0.5f;
    SDL_FreeSurface(s);
    if (x1 < 0) return ink;
    ink = {true, left + x0, left + x1 + 1, top - y1 - 1, top - y0};
    return ink;
}

class Pictures : public ::testing::Test {
  protected:
    frontend::FontLibrary fonts{frontend::FindFont()};
};

// The checks of words, in every language the game speaks: the run in that language, the front
// end's font and writing for it.
class Labels : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fonts.Switch(frontend::FindFont(GetParam())));
        fonts.SetLanguage(GetParam());
    }
    void Speak(World& world) {
        world.store().SetString(services::kLanguageKey, GetParam());
        ASSERT_EQ(services::UseLanguage(world.engine(), {}), GetParam());
    }
    frontend::FontLibrary fonts{frontend::FindFont()};
};
std::vector<const char*> EveryLanguage() {
    std::vector<const char*> out;
    for (const services::LanguageChoice& choice : services::kLanguages) out.push_back(choice.code);
    return out;
}
INSTANTIATE_TEST_SUITE_P(Languages, Labels, ::testing::ValuesIn(EveryLanguage()),
                         [](const auto& info) { return std::string(info.param); });

// A label's words keep off its edges: the sides by 3 % of the box's width (at least 6 units), the
// top and bottom by 3 units. Each label of what is drawn now that does not is named in `failures`.
void CheckFits(World& world, frontend::FontLibrary& fonts, std::set<std::string>& failures,
               int& checked) {
    WalkAll(world, [&](const Node& node) {
        const auto* text = node.GetComponent<engine::Text>();
        if (!text || text->text().empty()) return;
        const engine::Rect box = node.WorldRect();
        const Ink ink = InkOf(fonts, *text, box);
        if (!ink.any) return;
        ++checked;
        const float side = std::max(6.0f, box.size.x * 0.03f);
        const float lo = box.center.x - box.size.x * 0.5f, hi = box.center.x + box.size.x * 0.5f;
        const float bottom = box.center.y - box.size.y * 0.5f;
        const float top = box.center.y + box.size.y * 0.5f;
        if (ink.left < lo + side || ink.right > hi - side || ink.bottom < bottom + 3 ||
            ink.top > top - 3) {
            std::ostringstream line;
            line << node.Path() << " \"" << text->text() << "\": words " << ink.left << ".."
                 << ink.right << " x " << ink.bottom << ".." << ink.top << " in a box " << lo
                 << ".." << hi << " x " << bottom << ".." << top;
            failures.insert(line.str());
        }
    });
}

TEST_P(Labels, EveryLabelsWordsFitInsideItsBoxWithAMargin) {
    ASSERT_TRUE(fonts.available()) << "the shipped font is missing";
    std::set<std::string> failures;
    int checked = 0;
    for (const Screen& screen : EveryScreen()) {
        World world;
        Speak(world);
        Open(world, screen);
        CheckFits(world, fonts, failures, checked);
    }
    EXPECT_GT(checked, 100);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// What a parent reads before the game, and what every test ad says, fit the same way: the consent
// form as a start in the EEA shows it, a full-screen test ad and a banner over the menu.
TEST_P(Labels, TheConsentFormAndTheTestAdsWordsFitInsideTheirBoxes) {
    ASSERT_TRUE(fonts.available()) << "the shipped font is missing";
    std::set<std::string> failures;
    int checked = 0;
    World world;
    Speak(world);
    world.LoadScene("2-MainMenu");
    world.Frame(2);
    consent::LocalConsent consent(world.engine(), world.dataDir());
    consent::ConsentRequestParameters eea;
    eea.debugSettings = consent::ConsentDebugSettings{consent::DebugGeography::EEA, {}};
    consent.Update(eea, [](auto) {});
    world.Frame();
    consent.LoadAndShowConsentFormIfRequired([](auto) {});
    world.Frame();
    ASSERT_NE(world.Find(consent::ConsentForm::kNodeName), nullptr);
    // Each of them in the run's language: in any other than English, none reads as the English.
    const bool english = std::string(GetParam()) == "en";
    auto reads = [&](const std::string& path, std::string_view inEnglish) {
        EXPECT_EQ(world.Get(path).GetComponent<engine::Text>()->text() == inEnglish, english)
            << path;
    };
    reads("ConsentForm/text", consent::ConsentForm::kText.english);
    reads("ConsentForm/consentButton", consent::ConsentForm::kConsentLabel.english);
    reads("ConsentForm/declineButton", consent::ConsentForm::kDeclineLabel.english);
    CheckFits(world, fonts, failures, checked);
    world.Tap(world.Get(std::string(consent::ConsentForm::kNodeName) + "/declineButton"));
    world.Frame();

    ads::LocalAdSettings settings;
    settings.interstitial.loadLatency = 0.0;
    settings.banner.loadLatency = 0.0;
    ads::LocalAdNetwork network(world.engine(), settings);
    auto banner =
        network.CreateBannerView("banner", ads::AdSize::Banner(), ads::AdPosition::Bottom);
    banner->LoadAd({});
    banner->Show();
    std::shared_ptr<ads::InterstitialAd> ad;
    network.LoadInterstitialAd("i", {}, [&](auto loaded, auto) { ad = loaded; });
    world.Frame(3);
    ASSERT_NE(ad, nullptr);
    reads("LocalAdBanner/label", "Test ad");
    CheckFits(world, fonts, failures, checked);
    ad->Show();
    world.Frame(2);
    ASSERT_NE(world.Find("LocalAd/caption"), nullptr);
    CheckFits(world, fonts, failures, checked);
    EXPECT_GE(checked, 6);  // the form's three, the banner's mark, the full-screen ad's two
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// The parent's corner fits the same way, with the longest lines it shows: a consent answer with
// its time, and events and crash notes counted. It opens as a grown-up opens it: the settings, the
// parents button, and the gate's question read in the run's language and answered.
TEST_P(Labels, TheParentsCornersWordsFitInsideTheirBoxes) {
    ASSERT_TRUE(fonts.available()) << "the shipped font is missing";
    World world;
    Speak(world);
    std::ofstream(world.dataDir() / consent::LocalConsent::kFile)
        << R"({"answer": "decline", "version": 1, "givenAt": "2027-12-22T23:59:00Z"})";
    std::ofstream(world.dataDir() / "remote-config.json") << R"({"show_banner_ad": "true"})";
    std::ofstream(world.dataDir() / "crashlog.jsonl") << "{}\n{}\n";
    BuildSettings settings = ShippedBuildSettings();
    world.engine().services().Set<BuildSettings>(&settings);
    scenes::ParentsCorner corner(
        world.engine(), KeptData(world.dataDir(), world.dataDir(), &world.store(), nullptr),
        nullptr, 7);
    world.engine().services().Set<scenes::ParentsCorner>(&corner);
    world.LoadScene("2-MainMenu");
    world.Frame(2);
    world.Tap(world.Get("canvas/setting"));
    world.RunFor(0.4);
    world.Tap(world.Get("canvas/soundButton/parentsButton"));
    world.Frame();
    const std::string gate = scenes::ParentalGate::kNodeName;
    const std::string question = world.Get(gate + "/question").GetComponent<engine::Text>()->text();
    int product = -1;
    for (int a = 2; a <= 9; ++a)
        for (int b = 2; b <= 9; ++b)
            if (scenes::GateQuestion{a, b, {}}.text(world.engine().words()) == question)
                product = a * b;
    ASSERT_GT(product, 0) << question;
    for (int i = 0; i < scenes::ParentalGate::kAnswers; ++i) {
        engine::Node& answer = world.Get(gate + "/answer" + std::to_string(i));
        if (answer.GetComponent<engine::Text>()->text() == std::to_string(product)) {
            world.Tap(answer);
            break;
        }
    }
    world.Frame();
    ASSERT_NE(world.Find(scenes::ParentsCorner::kNodeName), nullptr);
    std::set<std::string> failures;
    int checked = 0;
    CheckFits(world, fonts, failures, checked);
    world.Tap(world.Get(std::string(scenes::ParentsCorner::kNodeName) + "/deleteButton"));
    world.Frame();  // the button asks again, and the message says what deleting does
    CheckFits(world, fonts, failures, checked);
    EXPECT_GE(checked, 2 * 9);  // the title, six lines and two buttons, twice
    world.engine().services().Set<scenes::ParentsCorner>(nullptr);
    world.engine().services().Set<BuildSettings>(nullptr);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// --- Pictures of bodies and tools --------------------------------------------------------------

// The size each sprite is shown at somewhere in the game (the largest), in canvas units.
std::map<std::string, Vec2> ShownSizes() {
    std::map<std::string, Vec2> sizes;
    for (const Screen& screen : EveryScreen()) {
        World world;
        Open(world, screen);
        WalkAll(world, [&](const Node& node) {
            const auto* image = node.GetComponent<engine::Image>();
            if (!image || !image->sprite()) return;
            const Vec2 size = node.size();  // at rest: a clip may scale it for a moment
            Vec2& kept = sizes[image->sprite()->name];
            if (size.x * size.y > kept.x * kept.y) kept = size;
        });
    }
    return sizes;
}

// The pictures of a body or of a tool: every part belongs to the one thing.
bool IsBodyOrTool(const std::string& name) {
    static const char* const kPrefixes[] = {"patient",
                                            "arm",
                                            "tool-",
                                            "bp-",
                                            "syringe-",
                                            "test-tube-",
                                            "microscope",
                                            "plunger-injection",
                                            "injection-on-hand",
                                            "medicine-bottle",
                                            "blood-bottle-on-stand",
                                            "drip-in-vein",
                                            "stethoscope-on-chest",
                                            "oxygen-mask-on",
                                            "thermometer-in-mouth",
                                            "timer",
                                            "single-stand",
                                            "triple-stand",
                                            "drip-stand",
                                            "hint-hand"};
    if (name == "bp-too-fast") return false;  // a warning ring, not a part of the machine
    // A child's eyes, brows and mouth are pairs and features drawn on the face: they touch the
    // head in the figure, where it is checked.
    for (const char* feature : {"-eyes", "-eyebrows", "-lip"})
        if (name.find(feature) != std::string::npos) return false;
    for (const char* prefix : kPrefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

struct Mask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> on;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<std::size_t>(y) * w + x];
    }
};
Mask Raster(frontend::SpriteRasterizer& rasterizer, const engine::Sprite& sprite, int w, int h,
            float ppu, int threshold = 96) {
    std::vector<std::uint32_t> pixels;
    frontend::RasterRequest request{w, h, ppu};
    rasterizer.Rasterize(sprite, request, pixels);
    Mask m{w, h, std::vector<std::uint8_t>(pixels.size())};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        m.on[i] = static_cast<int>(pixels[i] >> 24) >= threshold;
    return m;
}
// The picture's pixel size for its shown size, at most 200 on its longer side.
void PixelSize(Vec2 shown, int& w, int& h, float& ppu) {
    ppu = std::min(1.0f, 200.0f / std::max(shown.x, shown.y));
    w = std::max(8, static_cast<int>(std::lround(shown.x * ppu)));
    h = std::max(8, static_cast<int>(std::lround(shown.y * ppu)));
}

// No part of a body or a tool is cut at its picture's edge: each lies inside the unit square
// (turned parts by their turned box), and every part touches the others, so the thing is one
// piece: no hand apart from its arm, no tube apart from its microscope.
TEST_F(Pictures, EveryPartOfABodyOrAToolLiesInsideItsPictureAndTouchesTheRest) {
    const auto sizes = ShownSizes();
    frontend::SpriteRasterizer rasterizer(fonts);
    int checked = 0;
    for (const std::string& name : scenes::ArtCatalogue::Names()) {
        if (!IsBodyOrTool(name)) continue;
        SCOPED_TRACE(name);
        const engine::SpriteRef sprite = scenes::ArtCatalogue::Get(name);
        const auto it = sizes.find(name);
        const Vec2 shown = it != sizes.end() ? it->second : Vec2{150, 150};
        int w = 0, h = 0;
        float ppu = 1;
        PixelSize(shown, w, h, ppu);
        ++checked;
        std::vector<Mask> masks;
        for (std::size_t i = 0; i < sprite->parts.size(); ++i) {
            const engine::SpritePart& part = sprite->parts[i];
            // The part's box, turned as drawn, in pixels: inside the picture, half a pixel spare.
            const float hx = part.size.x * w * 0.5f, hy = part.size.y * h * 0.5f;
            const float a = part.rotation * 3.14159265f / 180.0f;
            const bool turns =
                part.shape == engine::Shape::Triangle || part.shape == engine::Shape::Line;
            const float c = turns ? std::fabs(std::cos(a)) : 1.0f;
            const float s = turns ? std::fabs(std::sin(a)) : 0.0f;
            const float ex = hx * c + hy * s, ey = hx * s + hy * c;
            const float cx = part.center.x * w, cy = part.center.y * h;
            EXPECT_TRUE(cx - ex >= -1.0f && cx + ex <= w + 1.0f && cy - ey >= -1.0f &&
                        cy + ey <= h + 1.0f)
                << "part " << i << " reaches past the picture's edge: x " << (cx - ex) / w << ".."
                << (cx + ex) / w << ", y " << (cy - ey) / h << ".." << (cy + ey) / h;
            engine::Sprite alone;
            alone.parts = {part};
            masks.push_back(Raster(rasterizer, alone, w, h, ppu));
        }
        // Parts that share a pixel or lie next to one another are one piece.
        std::vector<std::size_t> group(masks.size());
        std::iota(group.begin(), group.end(), 0);
        std::function<std::size_t(std::size_t)> find = [&](std::size_t i) {
            return group[i] == i ? i : group[i] = find(group[i]);
        };
        for (std::size_t i = 0; i < masks.size(); ++i) {
            if (name.rfind("tool-", 0) == 0 && i == 0) continue;
            for (std::size_t j = i + 1; j < masks.size(); ++j) {
                bool touch = false;
                for (int y = 0; y < h && !touch; ++y)
                    for (int x = 0; x < w && !touch; ++x)
                        touch =
                            masks[i].at(x, y) &&
                            (masks[j].at(x, y) || masks[j].at(x + 1, y) || masks[j].at(x - 1, y) ||
                             masks[j].at(x, y + 1) || masks[j].at(x, y - 1));
                if (touch) group[find(i)] = find(j);
            }
        }
        // A tool icon's round tile is the ground it lies on: the tool itself is one piece.
        const std::size_t first = name.rfind("tool-", 0) == 0 ? 1 : 0;
        std::ostringstream apart;
        for (std::size_t i = first; i < masks.size(); ++i) {
            const bool empty =
                std::none_of(masks[i].on.begin(), masks[i].on.end(), [](auto v) { return v; });
            if (!empty && find(i) != find(first)) apart << " " << i;
        }
        EXPECT_EQ(apart.str(), "")
            << "parts apart from part " << first << " (of " << masks.size() << ")";
    }
    EXPECT_GT(checked, 60);
}

// A picture's label lies on the face of the shape under it with a margin: the words never reach
// past a bulb, a bag or a vial, wherever the picture is shown.
TEST_P(Labels, EverySpriteLabelLiesOnItsShapeWithAMargin) {
    static const auto sizes = ShownSizes();  // the same in every language
    frontend::SpriteRasterizer rasterizer(fonts);
    World world;
    Speak(world);
    int checked = 0;
    for (const std::string& name : scenes::ArtCatalogue::Names()) {
        const engine::SpriteRef sprite =
            world.engine().words().Picture(scenes::ArtCatalogue::Get(name));
        if (sprite->label.empty()) continue;
        SCOPED_TRACE(name);
        const auto it = sizes.find(name);
        const Vec2 shown = it != sizes.end() ? it->second : Vec2{150, 150};
        int w = 0, h = 0;
        float ppu = 1;
        PixelSize(shown, w, h, ppu);
        frontend::SpriteRasterizer::LabelPlacement placed;
        ASSERT_TRUE(rasterizer.PlaceLabel(*sprite, {w, h, ppu}, placed));
        engine::Sprite bare = *sprite;
        bare.label.clear();
        const Mask shape = Raster(rasterizer, bare, w, h, ppu, 40);  // a tinted face counts
        // The measured line box holds the font's ascent and descent, which differ from script
        // to script; the margin is an eighth of the font's size beyond the words' own box.
        const int m = std::max(1, placed.px / 8);
        const int x0 = placed.x - m, x1 = placed.x + placed.w + m - 1;
        const int y0 = placed.y + placed.h / 5, y1 = placed.y + placed.h - placed.h / 5;
        ++checked;
        for (int x : {x0, (x0 + x1) / 2, x1}) {
            for (int y : {y0, (y0 + y1) / 2, y1}) {
                EXPECT_TRUE(shape.at(x, y)) << "\"" << sprite->label << "\" at " << w << "x" << h
                                            << ": (" << x << ", " << y << ") is off its shape";
            }
        }
    }
    EXPECT_GT(checked, 15);
}

// --- Controls -----------------------------------------------------------------------------------

// What lies over the middle of a control a player can press now, if it is something smaller than
// the screen: a dim over the whole screen stands for a pop-up that holds the screen, on purpose.
std::string CoveredControls(World& world) {
    std::string out;
    engine::Engine& engine = world.engine();
    WalkAll(world, [&](const Node& node) {
        if (!autoplay::Clickable(engine, &node) || autoplay::OnTop(engine, &node)) return;
        const Node* over =
            engine.PointerTargetAt(engine.screen().WorldToScreen(node.position().xy()));
        if (!over) return;
        const Vec2 size = over->WorldRect().size;
        if (size.x >= 1900 && size.y >= 1060) return;  // a dim
        // The closed settings panel tucks its buttons behind its own toggle.
        if (over->name() == "setting") return;
        out += node.Path() + " under " + over->Path() + "; ";
    });
    return out;
}

struct WindowSize {
    int width, height;
};
void PrintTo(const WindowSize& c, std::ostream* os) { *os << c.width << "x" << c.height; }
class Controls : public ::testing::TestWithParam<WindowSize> {};

// Every screen in a wide, a standard and a small window (where the banner scales with the canvas).
TEST_P(Controls, NothingSmallLiesOverAControlOnAnyScreen) {
    for (const Screen& screen : EveryScreen()) {
        SCOPED_TRACE(screen.name());
        World world;
        world.engine().screen().SetSize(GetParam().width, GetParam().height);
        world.store().SetInt("CharacterSelected", screen.patient);
        world.LoadScene(screen.scene);
        std::string covered;
        for (double t = 0; t < screen.seconds && covered.empty(); t += 0.25) {
            world.RunFor(0.25);
            covered = CoveredControls(world);
        }
        EXPECT_EQ(covered, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Controls,
                         ::testing::Values(WindowSize{1920, 1080}, WindowSize{1280, 720},
                                           WindowSize{560, 315}, WindowSize{480, 360}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Every stage of both routes and of the patient who skips stage 3, played through: at every frame
// the controls a player can press lie open.
struct Route {
    int patient;
    int route;
};
void PrintTo(const Route& c, std::ostream* os) {
    *os << "patient " << c.patient << ", route " << c.route;
}
class StageControls : public ::testing::TestWithParam<Route> {};

TEST_P(StageControls, NothingSmallLiesOverAControlAtAnyFrameOfTheTreatment) {
    World world;
    TreatmentPlay play(world);
    play.Start(GetParam().patient, GetParam().route);
    std::set<std::string> covered;
    play.PlayToTheEnd([&] {
        const std::string now = CoveredControls(world);
        if (!now.empty()) covered.insert(now);
    });
    for (const std::string& c : covered) ADD_FAILURE() << c;
}

INSTANTIATE_TEST_SUITE_P(Routes, StageControls,
                         ::testing::Values(Route{2, 0}, Route{2, 1}, Route{1, 0}),
                         [](const auto& info) {
                             return "patient" + std::to_string(info.param.patient) + "route" +
                                    std::to_string(info.param.route);
                         });

}  // namespace
