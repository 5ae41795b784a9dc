// Drawing cost of the front end with the software renderer, no display needed:
//   frame time of the treatment scene and of a scene of about 300 image and text nodes at 1280×720
//   (goal: 2,000 and 1,000 frames a second on one core), start-up to the first drawn frame (goal:
//   under 300 ms) and resident memory while drawing (goal: under 80 MB). The offscreen surface
//   keeps its pixels, as a software renderer's does, so a frame repaints where it changed.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GoalReport.h"
#include "autoplay/AutoplayPlayer.h"
#include "frontend/CanvasPixels.h"
#include "frontend/FontLibrary.h"
#include "frontend/Frontend.h"
#include "frontend/SceneRenderer.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"

namespace {

using engine::Color;
using engine::Node;
using engine::Shape;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

engine::SpriteRef Art(const std::string& name, std::vector<engine::SpritePart> parts,
                      std::string label = {}) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    s->parts = std::move(parts);
    s->label = std::move(label);
    return s;
}

engine::SpritePart Part(Shape shape, engine::Vec2 c, engine::Vec2 size, Color fill,
                        Color outline = {0, 0, 0, 0}, float width = 0.0f, float rotation = 0.0f) {
    engine::SpritePart p;
    p.shape = shape;
    p.center = c;
    p.size = size;
    p.fill = fill;
    p.outline = outline;
    p.outlineWidth = width;
    p.rotation = rotation;
    return p;
}

Node* Place(Node& parent, const std::string& name, float x, float y, float w, float h) {
    Node* n = parent.AddChild(name);
    n->SetLocalPosition({x, y, 0});
    n->SetSize({w, h});
    return n;
}

// A treatment-like scene: a room, a patient of layered shapes, a tray of tools, stickers, labels,
// a progress bar, buttons and a pop-up with text: 300 drawn nodes in all.
void BuildScene(Node& root) {
    const Color ink{0.15f, 0.15f, 0.25f, 1};
    const auto room =
        Art("room", {Part(Shape::Rect, {0.5f, 0.5f}, {1, 1}, {0.80f, 0.92f, 0.98f, 1}),
                     Part(Shape::Rect, {0.5f, 0.12f}, {1, 0.24f}, {0.95f, 0.85f, 0.70f, 1})});
    const auto face =
        Art("face", {Part(Shape::Ellipse, {0.5f, 0.5f}, {1, 1}, {1.0f, 0.85f, 0.7f, 1}, ink, 4),
                     Part(Shape::Ellipse, {0.35f, 0.6f}, {0.12f, 0.12f}, ink),
                     Part(Shape::Ellipse, {0.65f, 0.6f}, {0.12f, 0.12f}, ink),
                     Part(Shape::Line, {0.5f, 0.3f}, {0.4f, 0.05f}, ink)});
    const auto tool = Art(
        "tool",
        {Part(Shape::RoundedRect, {0.5f, 0.5f}, {0.9f, 0.9f}, {1, 1, 1, 1}, ink, 3),
         Part(Shape::Triangle, {0.5f, 0.55f}, {0.5f, 0.5f}, {0.3f, 0.6f, 0.9f, 1}, ink, 2, 30.0f)});
    const auto sticker =
        Art("sticker", {Part(Shape::Ellipse, {0.5f, 0.5f}, {1, 1}, {1, 0.8f, 0.2f, 1})}, "★");
    const auto panel =
        Art("panel", {Part(Shape::RoundedRect, {0.5f, 0.5f}, {1, 1}, {1, 1, 1, 1}, ink, 6)});

    Node* bg = Place(root, "background", 960, 540, 1920, 1080);
    bg->AddComponent<engine::Image>(room);
    Node* patient = Place(root, "patient", 960, 560, 700, 700);
    patient->AddComponent<engine::Image>(face);
    for (int i = 0; i < 40; ++i) {  // freckles, bandages, spots
        Node* spot = Place(*patient, "spot" + std::to_string(i), -250.0f + (i % 8) * 70,
                           -200.0f + (i / 8) * 90, 40, 40);
        spot->AddComponent<engine::Image>(sticker)->SetColor({1, 0.5f + 0.01f * i, 0.5f, 1});
    }
    for (int i = 0; i < 120; ++i) {  // the tool tray and its shelves
        Node* t = Place(root, "tool" + std::to_string(i), 60.0f + (i % 24) * 80,
                        60.0f + (i / 24) * 70, 70, 64);
        t->AddComponent<engine::Image>(tool);
        if (i % 10 == 0) t->AddComponent<engine::Button>()->SetClickable(i % 20 == 0);
    }
    for (int i = 0; i < 80; ++i) {  // labels
        Node* label = Place(root, "label" + std::to_string(i), 120.0f + (i % 10) * 180,
                            700.0f + (i / 10) * 45, 170, 40);
        label->AddComponent<engine::Text>("Tool " + std::to_string(i), 28.0f)->SetColor(ink);
    }
    Node* bar = Place(root, "progress", 960, 1040, 800, 30);
    bar->AddComponent<engine::Slider>()->SetValue(0.4f);
    Node* popUp = Place(root, "popUp", 1500, 600, 600, 400);
    popUp->AddComponent<engine::Image>(panel)->SetColor({1, 1, 1, 0.9f});
    for (int i = 0; i < 57; ++i) {
        Node* line = Place(*popUp, "line" + std::to_string(i), -250.0f + (i % 3) * 250,
                           150.0f - (i / 3) * 16, 240, 16);
        if (i % 2 == 0) {
            line->AddComponent<engine::Text>("Well done, doctor!", 14.0f)->SetColor(ink);
        } else {
            line->AddComponent<engine::Image>(sticker)->SetFillAmount(0.5f + 0.02f * i);
        }
    }
}

struct Offscreen {
    explicit Offscreen(int width = kWidth, int height = kHeight)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    ~Offscreen() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

constexpr const char* kTreatment = "6-MainGame";

// An engine with the game's scenes (and their store) or with the synthetic scene above.
struct Game {
    explicit Game(bool treatment, int width = kWidth, int height = kHeight) {
        e->screen().SetSize(width, height);
        if (!treatment) {
            e->RegisterScene("Bench", BuildScene);
            e->LoadSceneNow("Bench");
            return;
        }
        std::filesystem::create_directories(dir);
        store = store::SqliteStore::Open(dir);
        e->services().Set<store::KeyValueStore>(store.get());
        analytics = std::make_unique<analytics::JsonLinesAnalytics>(e->trace(), dir);
        e->services().Set<analytics::Analytics>(analytics.get());
        scenes::RegisterScenes(*e);
        if (!e->HasScene(kTreatment)) return;
        store->SetInt("CharacterSelected", 0);
        store->SetInt("GamePlay", 0);
        e->LoadSceneNow(kTreatment);
        ready = true;
    }
    ~Game() {
        e.reset();
        analytics.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("pocket-clinic-bench-" + std::to_string(::getpid()));
    std::unique_ptr<store::SqliteStore> store;
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics;
    std::unique_ptr<engine::Engine> e = std::make_unique<engine::Engine>();
    bool ready = false;
};

int CountDrawn(const Node& n) {
    int count = 0;
    for (const auto& c : n.children()) {
        if (!c->activeInHierarchy()) continue;
        if (c->GetComponent<engine::Image>() || c->GetComponent<engine::Text>() ||
            c->GetComponent<engine::Slider>()) {
            ++count;
        }
        count += CountDrawn(*c);
    }
    return count;
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

struct Figures {
    double fps = 0.0;
    double wholeFps = 0.0;  // repainting the whole picture every frame
    double startupMs = 0.0;
    double rssMb = 0.0;
    int nodes = 0;
};
Figures g_synthetic, g_treatment;

void Report(benchmark::State& state, Figures& f, const frontend::SceneRenderer& scene) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["nodes"] = f.nodes;
    state.counters["rss_MB"] = f.rssMb = ResidentMegabytes();
    state.counters["texture_MB"] =
        const_cast<frontend::SceneRenderer&>(scene).textures().bytes() / 1048576.0;
}

// Steady drawing of the synthetic scene; the nodes a treatment animates move and fade every frame.
void BM_DrawSyntheticScene(benchmark::State& state) {
    Game game(false);
    engine::Engine& e = *game.e;
    g_synthetic.nodes = CountDrawn(e.sceneRoot());
    Offscreen out;
    frontend::FontLibrary fonts(frontend::FindFont());
    frontend::SceneRenderer scene(out.renderer, fonts);
    if (state.range(0) == 0) scene.SetOutputKeepsPixels(false);
    Node* popUp = e.FindPath("popUp");
    Node* tool = e.FindPath("tool5");
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        tool->SetLocalPosition({460.0f + frame % 400, 460.0f, 0});
        popUp->GetComponent<engine::Image>()->SetAlpha(0.5f + 0.4f * ((frame % 60) / 60.0f));
        scene.Draw(e);
        SDL_RenderFlush(out.renderer);
        benchmark::DoNotOptimize(out.surface->pixels);
    }
    Report(state, g_synthetic, scene);
}
// keeps:1 is the figure of the goal; keeps:0 repaints the whole picture every frame, as a window
// whose back buffer is lost between frames would, for comparison.
BENCHMARK(BM_DrawSyntheticScene)
    ->ArgName("keeps")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Steady drawing of the treatment scene as it plays: the engine steps on its fixed clock between
// frames (not timed), so its hint hands, clips and fades go on.
void BM_DrawTreatmentScene(benchmark::State& state) {
    Game game(true);
    if (!game.ready) {
        state.SkipWithError("the build has no treatment scene");
        return;
    }
    engine::Engine& e = *game.e;
    e.RunFor(1.0);
    g_treatment.nodes = CountDrawn(e.sceneRoot()) + CountDrawn(e.persistentRoot());
    Offscreen out;
    frontend::FontLibrary fonts(frontend::FindFont());
    frontend::SceneRenderer scene(out.renderer, fonts);
    if (state.range(0) == 0) scene.SetOutputKeepsPixels(false);
    for (auto _ : state) {
        state.PauseTiming();
        e.StepFixed();
        state.ResumeTiming();
        scene.Draw(e);
        SDL_RenderFlush(out.renderer);
        benchmark::DoNotOptimize(out.surface->pixels);
    }
    Report(state, g_treatment, scene);
}
BENCHMARK(BM_DrawTreatmentScene)
    ->ArgName("keeps")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The page's frame, natively: the treatment of patient 0 played by the autoplay player at its own
// pace, each frame one step of the engine, the draw into a software surface that keeps its pixels,
// and what changed turned into a canvas's RGBA bytes, as the page does each displayed frame.
// bench/web/page_bench.py measures the page's own frames over the same first seconds of the same
// treatment and runs this beside it. Reported: the median and the mean of the frames' times.
// With the arguments 1688 and 780, the same on a landscape phone's canvas (844x390 CSS pixels at
// the page's two device pixels each).
double g_pageFrameMs = 0.0, g_pageFrameMeanMs = 0.0;
double g_phoneFrameMs = 0.0, g_phoneFrameMeanMs = 0.0;
void BM_PageFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    constexpr int kFrames = 1200;  // the first 20 s of the treatment
    spdlog::set_level(spdlog::level::off);
    std::vector<double> all;
    for (auto _ : state) {
        Game game(true, width, height);
        if (!game.ready) {
            state.SkipWithError("the build has no treatment scene");
            break;
        }
        engine::Engine& e = *game.e;
        autoplay::AutoplayPlayer player(e, autoplay::AutoplaySettings{});
        Offscreen out(width, height);
        frontend::FontLibrary fonts(frontend::FindFont());
        frontend::SceneRenderer scene(out.renderer, fonts);
        std::vector<std::uint8_t> rgba;
        std::vector<int> copied;
        double total = 0.0;
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto begin = std::chrono::steady_clock::now();
            if (player.state() == autoplay::AutoplayPlayer::State::Playing) player.Tick();
            // The page at the speed of play steps on the display's clock, whose frames are never
            // exactly 1/60 s apart; the same small spread here (so animations take the same
            // in-between values, and outlined sprites are drawn again at each new scale).
            e.Step((1.0 + 0.01 * std::sin(frame * 0.7)) / 60.0);
            scene.Draw(e);
            SDL_RenderFlush(out.renderer);
            copied.clear();
            frontend::CopyAsRgba(*out.surface, scene.repainted(), rgba, copied);
            benchmark::DoNotOptimize(rgba.data());
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
            all.push_back(ms);
            total += ms;
        }
        state.SetIterationTime(total / 1000.0);
    }
    spdlog::set_level(spdlog::level::info);
    if (all.empty()) return;
    double sum = 0.0;
    for (double ms : all) sum += ms;
    const bool phone = width != kWidth || height != kHeight;
    (phone ? g_phoneFrameMeanMs : g_pageFrameMeanMs) = sum / static_cast<double>(all.size());
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    (phone ? g_phoneFrameMs : g_pageFrameMs) = all[all.size() / 2];
    state.counters["median_frame_ms"] = all[all.size() / 2];
}
BENCHMARK(BM_PageFrame)
    ->Args({kWidth, kHeight})
    ->Args({1688, 780})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// From nothing to the first frame: engine, scene, renderer, font, every texture made once.
void StartupToFirstFrame(benchmark::State& state, bool treatment, Figures& f) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        Game game(treatment);
        if (treatment && !game.ready) {
            state.SkipWithError("the build has no treatment scene");
            return;
        }
        game.e->StepFixed();
        Offscreen out;
        frontend::FontLibrary fonts(frontend::FindFont());
        frontend::SceneRenderer scene(out.renderer, fonts);
        scene.Draw(*game.e);
        SDL_RenderFlush(out.renderer);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        state.SetIterationTime(ms / 1000.0);
        f.startupMs = f.startupMs == 0.0 ? ms : std::max(f.startupMs, ms);
    }
}
void BM_StartupSynthetic(benchmark::State& state) {
    StartupToFirstFrame(state, false, g_synthetic);
}
void BM_StartupTreatment(benchmark::State& state) { StartupToFirstFrame(state, true, g_treatment); }
BENCHMARK(BM_StartupSynthetic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartupTreatment)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The figures below come from the benchmarks' own runs, so collect the fps from the reporter.
    std::FILE* goals = bench::RunBenchmarks([](const bench::Runs& runs) {
        for (const auto& r : runs) {
            const std::string name = r.benchmark_name();
            const bool whole = name.find("keeps:0") != std::string::npos;
            Figures* f = name.rfind("BM_DrawSynthetic", 0) == 0   ? &g_synthetic
                         : name.rfind("BM_DrawTreatment", 0) == 0 ? &g_treatment
                                                                  : nullptr;
            if (f && whole) {
                if (auto it = r.counters.find("fps"); it != r.counters.end())
                    f->wholeFps = it->second.value;
                continue;
            }
            if (auto it = r.counters.find("fps"); f && it != r.counters.end())
                f->fps = it->second.value;
        }
    });
    benchmark::Shutdown();
    std::fprintf(goals, "\nfront end, software renderer, %dx%d, one thread\n", kWidth, kHeight);
    if (g_pageFrameMs > 0.0) {
        std::fprintf(
            goals,
            "the page's frame, natively (step, draw, canvas bytes): median %.3f ms, mean %.3f "
            "ms\n",
            g_pageFrameMs, g_pageFrameMeanMs);
    }
    if (g_phoneFrameMs > 0.0) {
        std::fprintf(goals,
                     "the page's frame on a phone's 1688x780 canvas, natively: median %.3f ms, "
                     "mean %.3f ms\n",
                     g_phoneFrameMs, g_phoneFrameMeanMs);
    }
    for (const auto& [name, f, goal] : {std::tuple{"treatment scene", g_treatment, 2000},
                                        std::tuple{"synthetic scene", g_synthetic, 1000}}) {
        if (f.nodes == 0) {
            std::fprintf(goals, "%s: not measured\n", name);
            continue;
        }
        std::fprintf(goals, "%s (%d drawn nodes):\n", name, f.nodes);
        std::fprintf(goals, "  drawing:   %.0f frames a second (goal: at least %d)\n", f.fps, goal);
        std::fprintf(goals, "             %.0f frames a second repainting all of every frame\n",
                     f.wholeFps);
        std::fprintf(
            goals,
            "  start-up:  %.0f ms to the first drawn frame, slowest of 5 (goal: under 300)\n",
            f.startupMs);
        std::fprintf(goals, "  memory:    %.1f MB resident while drawing (goal: under 80)\n",
                     f.rssMb);
    }
    return 0;
}
