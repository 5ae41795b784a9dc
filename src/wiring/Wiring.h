#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "scenes/DisplayOptions.h"
#include "services/BuildSettings.h"

class CopySaver;
namespace ads {
class LocalAdNetwork;
}
namespace analytics {
class CollectorSender;
class EventQueue;
class JsonLinesAnalytics;
class JsonLinesCrashLog;
}  // namespace analytics
namespace consent {
class LocalConsent;
}
namespace remoteconfig {
class HttpRemoteConfig;
}
namespace scenes {
class ParentalGate;
class ParentsCorner;
}  // namespace scenes
namespace net {
class HttpClient;
class PictureDownload;
}  // namespace net

namespace wiring {

class PinnedCalendar;

// What a platform (the desktop program, the page) gives the services it starts.
struct PlatformParts {
    // The trace file, opened before anything else so that it holds every line of the start
    // (empty: none); the run's choices from its command line or address.
    std::string traceFile;
    bool traceHashes = false;
    bool showFps = false;
    std::optional<std::int64_t> calendar;
    std::uint32_t gateSeed = 1;
    // On the fixed clock every frame waits for the answers to what it asked, and runs them in one
    // order, so one command gives one trace.
    bool lockstep = false;
    // The store, opened once the trace is open.
    std::function<std::unique_ptr<store::KeyValueStore>()> openStore;
    // Where the analytics files, the crash log, and the consent answer with the remote
    // configuration's cache are kept; what the parent's corner keeps and deletes.
    std::filesystem::path analyticsDir;
    std::filesystem::path crashLogDir;
    std::filesystem::path dataDir;
    // The system's link opener (null: none) and where the parent's corner saves a copy (null:
    // nowhere).
    engine::LinkOpener* linkOpener = nullptr;
    CopySaver* saver = nullptr;
    std::string remoteConfigSource;
    // The queue to the studio's collector, as this platform keeps it; the platform's name in
    // its events; when the game is hidden, the next batch also goes to the browser's beacon.
    std::function<std::unique_ptr<analytics::EventQueue>(std::string& error)> openCollectorQueue;
    std::size_t collectorQueueCapacity = 10000;
    std::string collectorPlatform;
    bool beaconWhenHidden = false;
    // The languages the player's system prefers, most wanted first; the words follow the stored
    // choice, else these. None: the run keeps the words it has (English).
    std::optional<std::vector<std::string>> languages;
};

// One start of the game: the store, the services and the engine with every scene registered, made
// in the order they depend on each other and stopped in reverse. Both programs start the game
// through it; each supplies its parts.
class Services {
  public:
    Services(const PlatformParts& parts, const BuildSettings& settings);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    engine::Engine& engine() { return *engine_; }
    store::KeyValueStore& store() { return *store_; }
    // Why the trace file could not be opened; then nothing else was made.
    const std::string& traceProblem() const { return traceProblem_; }
    // The end of the session: what the collector's queue holds is sent (once; the destructor
    // does it otherwise).
    void EndSession();

  private:
    void StartCollector(const PlatformParts& parts);

    static constexpr const char* kSessionKey = "analyticsSession";

    // Made before the engine so they outlive it: the engine's teardown may still log to them.
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics_;
    std::unique_ptr<analytics::JsonLinesCrashLog> crashLog_;
    std::unique_ptr<store::KeyValueStore> store_;
    BuildSettings settings_;
    scenes::DisplayOptions display_;
    std::unique_ptr<engine::Engine> engine_;
    // Made after the engine, so they go before it: the remote configuration first (it stops
    // polling and cancels its transfer), then the picture download (it cancels its downloads),
    // then the web client (it joins its worker). The consent dialog and the ad network are drawn
    // with the engine's nodes and go before it too.
    std::unique_ptr<PinnedCalendar> calendar_;
    std::unique_ptr<net::HttpClient> httpClient_;
    std::unique_ptr<remoteconfig::HttpRemoteConfig> remoteConfig_;
    std::unique_ptr<net::PictureDownload> pictureDownload_;
    std::unique_ptr<consent::LocalConsent> consentSdk_;
    std::unique_ptr<ads::LocalAdNetwork> adNetwork_;
    std::unique_ptr<scenes::ParentalGate> parentalGate_;
    std::unique_ptr<scenes::ParentsCorner> parentsCorner_;
    std::unique_ptr<analytics::CollectorSender> collector_;
    engine::Application::FocusListenerId collectorFocus_ = 0;
    bool sessionEnded_ = false;
    std::string traceProblem_;
};

// The store's values as part of the scene state, one part a key ("store:<key>"): the digest of
// them all is made again only after the store changed. The store must outlive the engine's use.
engine::StateSource StoreState(const store::KeyValueStore& store);

// While it lives, the calendar clock (the first run's date, a fetch's time) reads `start` seconds
// after 1970-01-01 UTC plus the engine's real time, so two runs of one command line on the fixed
// clock read the same dates and their state digests can be compared; with no start, nothing.
class PinnedCalendar {
  public:
    PinnedCalendar(const engine::Engine& engine, std::optional<std::int64_t> start);
    ~PinnedCalendar();
    PinnedCalendar(const PinnedCalendar&) = delete;
    PinnedCalendar& operator=(const PinnedCalendar&) = delete;

  private:
    bool pinned_ = false;
};

// The one line that says how long full-screen ads held the game's time, which the bounds of a
// run count; nothing when they held none.
void SayHowLongAdsHeld(const engine::Engine& engine);

}  // namespace wiring
