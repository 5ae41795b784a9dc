#include "browser/Page.h"

#include <SDL.h>
#include <emscripten.h>
#include <fcntl.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "browser/BrowserDownload.h"
#include "browser/BrowserEventQueue.h"
#include "browser/BrowserLinkOpener.h"
#include "browser/BrowserStore.h"
#include "frontend/AudioOutput.h"
#include "frontend/CanvasPixels.h"
#include "frontend/FontLibrary.h"
#include "frontend/SceneRenderer.h"
#include "platform/analytics/EventQueue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LogText.h"
#include "platform/engine/ShippedFiles.h"
#include "platform/engine/WebLink.h"
#include "platform/net/HttpClient.h"
#include "scenes/Scenes.h"
#include "services/BuildSettings.h"
#include "services/KeptData.h"
#include "wiring/Wiring.h"

namespace browser {

namespace {

namespace fs = std::filesystem;
using autoplay::AutoplayPlayer;

// The page's folders: the data folder is kept by the browser (IndexedDB, mounted and read back by
// the loader before the program starts); the session folder lasts as long as the page; the page
// folder holds the settings file the loader fetched from beside the page.
const fs::path kDataDir = "/data";
const fs::path kSessionDir = "/session";
const fs::path kSettingsFile = "/page/settings.json";
const char* const kFontFile = "/assets/fonts/DejaVuSans.ttf";
const fs::path kTraceFile = kSessionDir / "trace.jsonl";

// On a screen of many pixels per point the canvas is drawn at most this large; the browser scales
// the rest.
constexpr int kMaxCanvasWidth = 2560;
constexpr int kMaxCanvasHeight = 1600;
// Autoplay on the fixed clock: the steps of one displayed frame stop after this much wall time.
constexpr double kFixedBudgetSeconds = 0.012;
// How often the trace's lines are handed to the console (each call of it costs the browser).
constexpr double kTracePeriodSeconds = 0.25;
// How often the data folder is handed to the browser's storage.
constexpr double kSyncPeriodSeconds = 1.0;

// clang-format off
EM_JS(void, pc_console, (int level, const char* text), {
    const line = UTF8ToString(text);
    if (level >= 4) console.error(line);
    else if (level === 3) console.warn(line);
    else console.info(line);
});

EM_JS(void, pc_trace_line, (const char* text, int length), {
    console.log(UTF8ToString(text, length));
});

// The canvas's size in device pixels, as the loader follows it (or the size the address fixed).
EM_JS(void, pc_canvas_size, (int* width, int* height), {
    const size = Module.pcCanvasSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});

// The safe area's insets (left, top, right, bottom) as shares of the canvas's width or height.
EM_JS(void, pc_safe_insets, (float* insets), {
    const four = Module.pcSafeInsets();
    for (let i = 0; i < 4; ++i) HEAPF32[(insets >> 2) + i] = four[i];
});

// The frame's pixels, and the rectangles of them (x, y, w, h each) that changed since the last.
EM_JS(void, pc_put_frame, (const std::uint8_t* pixels, int width, int height, const int* rects,
                           int count), {
    Module.pcPutFrame(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height,
                      HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
});

EM_JS(void, pc_sync_data, (), { Module.pcSyncData(); });

EM_JS(void, pc_page_ended, (int code, const char* text), {
    Module.pcEnded(code, UTF8ToString(text));
});

EM_JS(void, pc_frozen, (double gameTime), { Module.pcFrozen(gameTime); });

// The browser's languages (navigator.languages), most wanted first, one to a line; to be freed.
EM_JS(char*, pc_browser_languages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                      : [navigator.language || ""];
    const out = list.join("\n");
    const n = lengthBytesUTF8(out) + 1;
    const p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});

// Fetches the font file `name` from beside the page into the assets' fonts folder; pc_font_arrived
// follows when it is there (or could not be had).
EM_JS(void, pc_fetch_font, (const char* name), { Module.pcFetchFont(UTF8ToString(name)); });

// Which data folder the loader gave this visit: 0 the player's kept one, 1 a throw-away one (a test
// visit), 2 the kept one read but never written (another tab holds it).
EM_JS(int, pc_data_mode, (), { return Module.pcDataMode(); });

// A URL's origin as the browser's own parser reads it ("https://host:port"), to be freed; empty for
// no URL.
EM_JS(char*, pc_url_origin, (const char* text), {
    let out = "";
    try {
        const origin = new URL(UTF8ToString(text)).origin;
        if (origin !== "null") out = origin;
    } catch (e) {}
    const n = lengthBytesUTF8(out) + 1;
    const p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});
// clang-format on

std::string UrlOrigin(const std::string& url) {
    char* origin = pc_url_origin(url.c_str());
    std::string out = origin ? origin : "";
    std::free(origin);
    return out;
}

// The remote configuration's source: the settings' own, or the address's remote-config URL when
// its origin is one the settings allow. Any other is refused before a request goes out.
std::string RemoteConfigSource(const PageOptions& o, const BuildSettings& settings) {
    if (!o.remoteConfigGiven) return settings.remoteConfigUrl;
    const std::string origin = UrlOrigin(o.remoteConfig);
    for (const std::string& allowed : settings.remoteConfigAllowedOrigins) {
        if (!origin.empty() && UrlOrigin(allowed) == origin) return o.remoteConfig;
    }
    spdlog::error(
        "page: remote-config={} is refused: its origin is not among the settings' "
        "remoteConfigAllowedOrigins; the configuration comes from the settings' own source",
        engine::LoggableLink(o.remoteConfig));
    return settings.remoteConfigUrl;
}

// The log to the browser's console, by level: errors as errors, warnings as warnings.
class ConsoleSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t text;
        formatter_->format(msg, text);
        std::string line(text.data(), text.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const int level = msg.level >= spdlog::level::err    ? 4
                          : msg.level == spdlog::level::warn ? 3
                                                             : 2;
        pc_console(level, line.c_str());
    }
    void flush_() override {}
};

// The languages the visit follows: a test visit's fixed one (lang=, else English, as the tests'
// desktop runs), a player's the browser's.
std::vector<std::string> VisitLanguages(const PageOptions& o) {
    if (o.IsTestRun()) return {o.language.empty() ? std::string("en") : o.language};
    char* text = pc_browser_languages();
    std::vector<std::string> out;
    std::string rest = text ? text : "";
    std::free(text);
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find('\n', start), rest.size());
        if (end > start) out.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The services around the engine (wiring::Services), with the page's parts: the browser's store
// and collector queue, its folders, its download of the parent's copy.
class Launch {
  public:
    Launch(const PageOptions& o, const BuildSettings& settings, engine::LinkOpener* linkOpener,
           unsigned gateSeed)
        : services_(Parts(o, settings, linkOpener, gateSeed), settings) {}

    engine::Engine& engine() { return services_.engine(); }
    const std::string& traceProblem() const { return services_.traceProblem(); }
    // The page's end: what the queue holds goes to the browser's beacon.
    void EndSession() { services_.EndSession(); }

  private:
    wiring::PlatformParts Parts(const PageOptions& o, const BuildSettings& settings,
                                engine::LinkOpener* linkOpener, unsigned gateSeed) {
        wiring::PlatformParts parts;
        if (o.trace) parts.traceFile = kTraceFile.string();
        parts.traceHashes = o.traceHashes;
        parts.showFps = o.showFps;
        parts.calendar = o.calendar;
        parts.gateSeed = gateSeed;
        // As the desktop's fixed clock: a step waits for the answers it expects (Page::StepFixed),
        // and the answers of one frame run in the desktop's order.
        parts.lockstep = (o.at.has_value() || o.autoplay) && !o.realtime;
        const int retentionDays = settings.dataRetentionDays;
        parts.openStore = [retentionDays]() -> std::unique_ptr<store::KeyValueStore> {
            KeptData::RemoveExpired({kDataDir, kSessionDir}, retentionDays);
            return BrowserStore::Open();
        };
        parts.analyticsDir = kSessionDir;
        parts.crashLogDir = kDataDir;
        parts.dataDir = kDataDir;
        parts.linkOpener = linkOpener;
        parts.saver = &download_;
        parts.remoteConfigSource = RemoteConfigSource(o, settings);
        parts.openCollectorQueue = [](std::string&) -> std::unique_ptr<analytics::EventQueue> {
            return BrowserEventQueue::Open(kQueueCapacity);
        };
        parts.collectorQueueCapacity = kQueueCapacity;
        parts.collectorPlatform = "web";
        // A page that is hidden sends the next batch, and hands it to the browser's beacon too.
        parts.beaconWhenHidden = true;
        parts.languages = VisitLanguages(o);
        return parts;
    }

    // Local storage holds some 5 MB a site: a thousand events stay well inside it.
    static constexpr std::size_t kQueueCapacity = 1000;

    BrowserDownload download_;  // made before the services, which save the parent's copy to it
    wiring::Services services_;
};

// The running page: steps the engine once per displayed frame (on the display's clock, or on the
// fixed clock for autoplay and a fixed moment), draws the frame with the software renderer into
// the canvas and plays its sound.
class Page {
  public:
    Page(const PageOptions& o, const BuildSettings& settings)
        : options_(o),
          fixedClock_(o.at.has_value() || (o.autoplay && !o.realtime)),
          launch_(o, settings, &linkOpener_, GateSeed(o)),
          engine_(launch_.engine()),
          fonts_(kFontFile) {
        if (!launch_.traceProblem().empty()) return;  // nothing but the engine was made
        engine_.LoadSceneNow(scenes::FirstScene());
        if (o.autoplay) {
            autoplay::AutoplaySettings play;
            play.consent = o.consent == "accept";
            play.rounds = o.rounds;
            play.patient = o.patient;
            play.taps = o.taps;
            player_ = std::make_unique<AutoplayPlayer>(engine_, play);
        }
        if (o.trace) FollowTrace();
        lastFrame_ = Now();
    }

    ~Page() { DropCanvas(); }

    void Frame() {
        if (ended_) return;
        const double now = Now();
        const double dt = now - lastFrame_;
        lastFrame_ = now;
        FollowCanvasSize();
        if (fontArrived_ && renderer_) {
            fontArrived_ = false;
            MakeScene();  // a new renderer follows the language afresh, with the font now there
        }
        const auto stepStart = Now();
        if (fixedClock_ && !options_.realtime) {
            do {
                if (!StepFixed()) break;
            } while (Now() - stepStart < kFixedBudgetSeconds);
        } else if (fixedClock_) {
            owed_ += dt;
            while (owed_ >= engine::Time::kFixedFrame && StepFixed())
                owed_ -= engine::Time::kFixedFrame;
        } else {
            if (player_ && player_->state() == AutoplayPlayer::State::Playing) player_->Tick();
            engine_.Step(dt);
        }
        if (audio_) audio_->Sync(engine_);
        const auto drawStart = Now();
        const bool drawn = Draw();
        // What the figures count is the program's own work, up to the picture's pixels; handing
        // them to the canvas is the browser's.
        stepDrawSeconds_ = Now() - stepStart;
        drawSeconds_ = Now() - drawStart;
        if (drawn) {
            pc_put_frame(rgba_.data(), surface_->w, surface_->h, changed_.data(),
                         static_cast<int>(changed_.size() / 4));
        }
        EmitTrace(false);
        if (now - lastSync_ >= kSyncPeriodSeconds) {
            lastSync_ = now;
            pc_sync_data();
        }
        CheckEnd();
    }

    void Pointer(int action, double x, double y) {
        const float h = static_cast<float>(engine_.screen().height());
        engine_.input().QueuePointer(static_cast<engine::PointerAction>(action),
                                     {static_cast<float>(x), h - static_cast<float>(y)});
    }
    void Back() { engine_.input().QueueBackKey(); }
    void Focus(bool focused) {
        engine_.input().QueueFocus(focused);
        if (!focused) EmitTrace(true);  // a page that is hidden may be killed unseen
    }
    void UnlockAudio() {
        if (audio_ || ended_) return;
        audio_ = std::make_unique<frontend::AudioOutput>(frontend::AudioOutput::Device::System);
    }
    // Why the page cannot start (the trace it was asked for cannot be written); empty if it can.
    const std::string& startProblem() const { return launch_.traceProblem(); }
    double stepDrawSeconds() const { return stepDrawSeconds_; }
    double drawSeconds() const { return drawSeconds_; }
    // A language's font came (or failed to): the next frame draws with it.
    void FontArrived() { fontArrived_ = true; }

  private:
    static double Now() { return emscripten_get_now() / 1000.0; }

    static unsigned GateSeed(const PageOptions& o) {
        if (o.gateSeed) return *o.gateSeed;
        // Repeatable in autoplay and at a fixed moment, as headless; drawn at random for a player.
        if (o.autoplay || o.at) return 1;
        return std::random_device{}();
    }

    // One step of the fixed clock; false when no more steps are to be made now.
    bool StepFixed() {
        if (options_.at && engine_.time().gameTime + 1e-9 >= *options_.at) {
            if (!frozen_) {
                frozen_ = true;
                frozenPending_ = true;
            }
            return false;
        }
        // Like the desktop's fixed-clock run, a step waits for the answers of the work it handed
        // out (a fetch in flight). The browser delivers them between displayed frames, so the
        // steps pause here until it has, and every answer lands on the frame after its request.
        if (!options_.realtime && engine_.mainThread().expected() > 0) return false;
        if (player_ && player_->state() == AutoplayPlayer::State::Playing) player_->Tick();
        if (player_ && player_->state() != AutoplayPlayer::State::Playing) return false;
        engine_.StepFixed();
        return !engine_.application().quitRequested();
    }

    void CheckEnd() {
        if (frozenPending_) {
            frozenPending_ = false;
            pc_frozen(engine_.time().gameTime);
        }
        const bool quit = engine_.application().quitRequested();
        if (player_) {
            // The quit stops the loop before the player has looked again: let it see the quit.
            if (quit && player_->state() == AutoplayPlayer::State::Playing) player_->Tick();
            if (player_->state() == AutoplayPlayer::State::Playing) return;
            wiring::SayHowLongAdsHeld(engine_);  // the trace's last line, as the desktop's
            if (player_->state() == AutoplayPlayer::State::Finished) {
                // The closing line goes to the console only, as the desktop prints it to its
                // output and not into the trace.
                const int rounds = player_->roundsPlayed();
                pc_console(2,
                           fmt::format("autoplay: played {} treatment{}, then quit from the menu "
                                       "at {:.1f} s of game time ({} actions)",
                                       rounds, rounds == 1 ? "" : "s", engine_.time().gameTime,
                                       player_->steps().size())
                               .c_str());
                End(0, "");
            } else {
                End(1, "autoplay " + (player_->message().empty() ? std::string("ended before it "
                                                                               "was done")
                                                                 : player_->message()));
            }
            return;
        }
        if (quit) End(0, "");
    }

    void End(int code, const std::string& message) {
        ended_ = true;
        emscripten_cancel_main_loop();
        audio_.reset();
        if (!engine_.trace().CloseFile()) {
            spdlog::error("page: the trace is incomplete: {}", engine_.trace().writeError());
            if (code == 0) code = 1;
        }
        EmitTrace(true);
        launch_.EndSession();
        pc_sync_data();
        if (!message.empty()) spdlog::error("page: {}", message);
        pc_page_ended(code, message.c_str());
    }

    void FollowCanvasSize() {
        int w = options_.width, h = options_.height;
        if (w <= 0 || h <= 0) {
            pc_canvas_size(&w, &h);
            const double scale =
                std::min({1.0, static_cast<double>(kMaxCanvasWidth) / std::max(w, 1),
                          static_cast<double>(kMaxCanvasHeight) / std::max(h, 1)});
            w = std::max(1, static_cast<int>(w * scale));
            h = std::max(1, static_cast<int>(h * scale));
        }
        // Controls keep clear of a notch and rounded corners; the pictures go under them.
        float insets[4] = {};
        pc_safe_insets(insets);
        engine_.screen().SetSafeInsets(static_cast<int>(std::lround(insets[0] * w)),
                                       static_cast<int>(std::lround(insets[1] * h)),
                                       static_cast<int>(std::lround(insets[2] * w)),
                                       static_cast<int>(std::lround(insets[3] * h)));
        if (surface_ && w == surface_->w && h == surface_->h) return;
        DropCanvas();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) {
            spdlog::error("page: no software renderer for a {}x{} canvas: {}", w, h,
                          SDL_GetError());
            return;
        }
        MakeScene();
        rgba_.assign(static_cast<std::size_t>(w) * h * 4, 0);
        engine_.screen().SetSize(w, h);
    }

    // The page carries only the Latin font; another script's is fetched the first time its
    // language is chosen, and the words stay in the font in use until it is there.
    void MakeScene() {
        scene_ = std::make_unique<frontend::SceneRenderer>(renderer_, fonts_);
        scene_->SetFontFinder([this](const std::string& language) -> std::string {
            const std::string name = frontend::FontLibrary::FileFor(language);
            const fs::path file = engine::ShippedFolder() / "fonts" / name;
            std::error_code ec;
            if (fs::exists(file, ec)) return file.string();
            if (requestedFonts_.insert(name).second) {
                spdlog::info("page: fetching the font {} for '{}'", name, language);
                pc_fetch_font(name.c_str());
            }
            return {};
        });
    }

    void DropCanvas() {
        scene_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        renderer_ = nullptr;
        surface_ = nullptr;
    }

    // Draws the frame into the canvas's pixels; false when there is no canvas to draw on.
    bool Draw() {
        if (!scene_) return false;
        scene_->Draw(engine_);
        SDL_RenderFlush(renderer_);
        // Only what the renderer painted again is turned into the canvas's pixels and handed over;
        // the rest of both stands from the frames before.
        changed_.clear();
        frontend::CopyAsRgba(*surface_, scene_->repainted(), rgba_, changed_);
        return true;
    }

    // The console follows the trace: the lines written before the page started are read back
    // from its file once; from then on the trace keeps the lines it writes for the page to take
    // from memory, with no round trip through the file system.
    void FollowTrace() {
        following_ = true;
        engine_.trace().Flush();
        const int fd = ::open(kTraceFile.c_str(), O_RDONLY);
        if (fd >= 0) {
            char buffer[16384];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                pendingTrace_.append(buffer, static_cast<std::size_t>(got));
            ::close(fd);
        }
        engine_.trace().KeepLinesToTake(true);
    }

    // The trace lines written since they last went, to the console in a few messages (usually
    // one; a line of a message for each line of the trace), a quarter of a second's at a time, and
    // at once when the page is hidden or ends. A tab that is killed loses from the console at most
    // the last quarter of a second's lines.
    void EmitTrace(bool now) {
        if (!following_) return;
        if (!now && Now() - lastEmit_ < kTracePeriodSeconds) return;
        lastEmit_ = Now();
        engine_.trace().TakeLines(pendingTrace_);
        // A message holds whole lines, some kilobytes of them (a longer line goes on its own).
        constexpr std::size_t kMessageBytes = 8192;
        std::size_t start = 0;
        while (start < pendingTrace_.size()) {
            std::size_t end = pendingTrace_.find('\n', start);
            if (end == std::string::npos) break;
            for (std::size_t next;
                 (next = pendingTrace_.find('\n', end + 1)) != std::string::npos &&
                 next - start <= kMessageBytes;)
                end = next;
            pc_trace_line(pendingTrace_.data() + start, static_cast<int>(end - start));
            start = end + 1;
        }
        pendingTrace_.erase(0, start);
    }

    PageOptions options_;
    bool fixedClock_;
    BrowserLinkOpener linkOpener_;
    Launch launch_;
    engine::Engine& engine_;
    frontend::FontLibrary fonts_;
    std::unique_ptr<AutoplayPlayer> player_;
    std::unique_ptr<frontend::AudioOutput> audio_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<frontend::SceneRenderer> scene_;
    std::vector<std::uint8_t> rgba_;
    std::vector<int> changed_;  // the rectangles of the last frame that changed: x, y, w, h each
    bool following_ = false;
    double lastEmit_ = 0.0;
    std::string pendingTrace_;  // the trace's lines not yet on the console
    double lastFrame_ = 0.0;
    double lastSync_ = 0.0;
    double owed_ = 0.0;
    double stepDrawSeconds_ = 0.0;
    double drawSeconds_ = 0.0;
    bool frozen_ = false;
    bool frozenPending_ = false;
    bool ended_ = false;
    bool fontArrived_ = false;
    std::set<std::string> requestedFonts_;
};

Page* gPage = nullptr;

void RunFrame() {
    if (gPage) gPage->Frame();
}

}  // namespace

int StartPage(int argc, char** argv) {
    auto logger = std::make_shared<spdlog::logger>("", std::make_shared<ConsoleSink>());
    logger->set_level(spdlog::default_logger()->level());
    spdlog::set_default_logger(std::move(logger));

    std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string problem;
    std::vector<std::string> ignored;
    std::optional<PageOptions> o = ParsePageOptions(parameters, problem, ignored);
    if (!ignored.empty()) {
        std::string names;
        for (const auto& name : ignored)
            names += (names.empty() ? "'" : ", '") + engine::LoggableText(name) + "'";
        spdlog::info("page: the address's {} {} not the game's and {} ignored", names,
                     ignored.size() == 1 ? "is" : "are", ignored.size() == 1 ? "is" : "are");
    }
    if (!o) {
        spdlog::error("page: the address asks for what the game cannot do: {}", problem);
        pc_page_ended(2, ("the address asks for what the game cannot do: " + problem).c_str());
        return 2;
    }
    std::string settingsProblem;
    std::optional<BuildSettings> settings = LoadBuildSettings(kSettingsFile, settingsProblem);
    if (!settings) {
        spdlog::error("page: {}", settingsProblem);
        pc_page_ended(2, settingsProblem.c_str());
        return 2;
    }
    if (o->familyMode) settings->familyMode = true;
    // A test visit never plays on the player's kept data: the loader gave it a folder of its own.
    if (o->IsTestRun() && pc_data_mode() == 0) {
        const char* problem = "a test visit was given the player's kept data; it does not start";
        spdlog::error("page: {}", problem);
        pc_page_ended(2, problem);
        return 2;
    }
    std::error_code ec;
    fs::create_directories(kDataDir, ec);
    fs::create_directories(kSessionDir, ec);
    gPage = new Page(*o, *settings);  // lives as long as the page
    if (const std::string& why = gPage->startProblem(); !why.empty()) {
        spdlog::error("page: {}", why);
        pc_page_ended(2, why.c_str());
        return 2;
    }
    emscripten_set_main_loop(RunFrame, 0, false);
    return 0;
}

}  // namespace browser

extern "C" {
EMSCRIPTEN_KEEPALIVE void pc_pointer(int action, double x, double y) {
    if (browser::gPage && action >= 0 && action <= 2) browser::gPage->Pointer(action, x, y);
}
EMSCRIPTEN_KEEPALIVE void pc_back() {
    if (browser::gPage) browser::gPage->Back();
}
EMSCRIPTEN_KEEPALIVE void pc_focus(int focused) {
    if (browser::gPage) browser::gPage->Focus(focused != 0);
}
EMSCRIPTEN_KEEPALIVE void pc_font_arrived() {
    if (browser::gPage) browser::gPage->FontArrived();
}
EMSCRIPTEN_KEEPALIVE void pc_unlock_audio() {
    if (browser::gPage) browser::gPage->UnlockAudio();
}
// Seconds the last frame spent on its engine steps and drawing, and on drawing alone.
EMSCRIPTEN_KEEPALIVE double pc_step_draw_seconds() {
    return browser::gPage ? browser::gPage->stepDrawSeconds() : 0.0;
}
EMSCRIPTEN_KEEPALIVE double pc_draw_seconds() {
    return browser::gPage ? browser::gPage->drawSeconds() : 0.0;
}
}
