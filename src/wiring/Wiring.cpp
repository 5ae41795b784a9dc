/*
 * Builds the services around one engine and takes them down again. The Services constructor opens
 * the trace, then the store, then makes the services in the order they depend on each other and
 * registers raw pointers with the engine, while Services keeps the ownership. The collector starts
 * last, since it draws on the store, the consent, the web client, the crash log and the analytics.
 * The destructor stops the collector first. StoreState and PinnedCalendar hold references that
 * must stay valid while the engine or the clock calls them.
 */
#include "wiring/Wiring.h"

#include <spdlog/spdlog.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/analytics/CollectorSender.h"
#include "platform/analytics/EventQueue.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/ReplayFile.h"
#include "platform/engine/WallClock.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureDownload.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "scenes/ParentalGate.h"
#include "scenes/ParentsCorner.h"
#include "scenes/Scenes.h"
#include "services/KeptData.h"
#include "services/Language.h"

namespace wiring {

engine::StateSource StoreState(const store::KeyValueStore& store) {
    const auto digestOf = [](const std::string& key, const store::KeyValueStore::Value& value) {
        // The zero byte marks where the key ends and the variant's index records the type, so a
        // number and a string whose bytes happen to match are still hashed from different text.
        std::string bytes = key;
        bytes += '\0';
        bytes += static_cast<char>(value.index());
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                    bytes += v;
                } else {
                    char raw[sizeof v];
                    std::memcpy(raw, &v, sizeof v);
                    bytes.append(raw, sizeof v);
                }
            },
            value);
        return std::stoull(engine::ContentHash(bytes), nullptr, 16);
    };
    struct Kept {
        // All bits set stands for "nothing computed yet", so the first call takes the digest even
        // when the store's count of changes is still 0.
        std::uint64_t changes = ~std::uint64_t{0};
        std::uint64_t digest = 0;
    };
    return [&store, digestOf, kept = Kept{}](std::vector<engine::StateEntry>* dump) mutable {
        if (dump) {
            for (const auto& [key, value] : store.Entries())
                dump->push_back({"store:" + key, digestOf(key, value)});
        }
        if (store.Changes() != kept.changes) {
            std::string all;
            for (const auto& [key, value] : store.Entries())
                all += engine::HashText(digestOf(key, value));
            kept.digest = std::stoull(engine::ContentHash(all), nullptr, 16);
            kept.changes = store.Changes();
        }
        return kept.digest;
    };
}

PinnedCalendar::PinnedCalendar(const engine::Engine& engine, std::optional<std::int64_t> start) {
    // With no start the clock's source is left alone, and pinned_ stays false so that the
    // destructor does not reset a source this object did not set.
    if (!start) return;
    pinned_ = true;
    const engine::WallClock::TimePoint from{std::chrono::seconds(*start)};
    // The source reads the engine by reference at each call, so it must be removed before the
    // engine goes; calendar_ is declared after engine_ in Services, which ensures it. With a start
    // of 86400 and a real time of 1.5 the clock reads 1.5 seconds into 2 January 1970.
    engine::WallClock::SetSource([&engine, from] {
        return from + std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(
                          std::chrono::duration<double>(engine.time().realTime));
    });
}

PinnedCalendar::~PinnedCalendar() {
    if (pinned_) engine::WallClock::SetSource({});
}

Services::Services(const PlatformParts& parts, const BuildSettings& settings)
    : settings_(settings), engine_(std::make_unique<engine::Engine>()) {
    scenes::RegisterScenes(*engine_);
    calendar_ = std::make_unique<PinnedCalendar>(*engine_, parts.calendar);
    // The early return leaves store_ null, which the destructor takes as the sign that no services
    // were made. A caller must look at traceProblem() before it uses store().
    if (!parts.traceFile.empty() && !engine_->trace().OpenFile(parts.traceFile)) {
        traceProblem_ = "cannot write trace file: " + engine_->trace().writeError();
        return;
    }
    if (parts.lockstep) engine_->mainThread().SetLockstep(true);
    store_ = parts.openStore();
    engine_->services().Set<store::KeyValueStore>(store_.get());
    engine_->SetStateSource(StoreState(*store_));
    // The words, before any scene is built.
    if (parts.languages) services::UseLanguage(*engine_, *parts.languages);
    if (parts.traceHashes) engine_->SetTraceHashes(true);
    // The engine gets the address of the member copy, so the caller's settings need not outlive
    // the constructor.
    engine_->services().Set<BuildSettings>(&settings_);
    display_.showFps = parts.showFps;
    engine_->services().Set<scenes::DisplayOptions>(&display_);
    analytics_ =
        std::make_unique<analytics::JsonLinesAnalytics>(engine_->trace(), parts.analyticsDir);
    crashLog_ = std::make_unique<analytics::JsonLinesCrashLog>(parts.crashLogDir);
    engine_->services().Set<analytics::Analytics>(analytics_.get());
    engine_->services().Set<analytics::CrashLog>(crashLog_.get());
    // In family mode a parental gate comes before the system's opener (or before none, where no
    // link is opened).
    parentalGate_ =
        scenes::InstallLinkOpener(*engine_, settings_, parts.linkOpener, parts.gateSeed);
    // The remote configuration, the picture download and the collector all borrow this client, so
    // it is made before them and destroyed after them.
    httpClient_ = std::make_unique<net::HttpClient>();
    remoteConfig_ = std::make_unique<remoteconfig::HttpRemoteConfig>(
        engine_->mainThreadQueue(), engine_->trace(), parts.remoteConfigSource, parts.dataDir,
        settings_.remoteConfigPollSeconds, *httpClient_);
    engine_->services().Set<remoteconfig::RemoteConfig>(remoteConfig_.get());
    pictureDownload_ =
        std::make_unique<net::PictureDownload>(*httpClient_, engine_->mainThreadQueue());
    engine_->services().Set<net::PictureDownload>(pictureDownload_.get());
    consent::LocalConsentOptions consentOptions;
    consentOptions.failUpdate = settings_.consentFailUpdate;
    consentOptions.failForm = settings_.consentFailForm;
    consentSdk_ = std::make_unique<consent::LocalConsent>(*engine_, parts.dataDir, consentOptions);
    engine_->services().Set<consent::ConsentSdk>(consentSdk_.get());
    adNetwork_ = std::make_unique<ads::LocalAdNetwork>(*engine_, settings_.localAds);
    engine_->services().Set<ads::AdSdk>(adNetwork_.get());
    // KeptData carries raw pointers to the store and the consent SDK, so both have to exist by
    // now, and the destructor drops the corner before them.
    parentsCorner_ = std::make_unique<scenes::ParentsCorner>(
        *engine_, KeptData(parts.dataDir, parts.analyticsDir, store_.get(), consentSdk_.get()),
        parts.saver, parts.gateSeed);
    engine_->services().Set<scenes::ParentsCorner>(parentsCorner_.get());
    if (!settings_.collectorUrl.empty()) StartCollector(parts);
}

Services::~Services() {
    // The focus listener, the analytics sink and the parent's corner all refer to the collector,
    // so they are cut off before it is destroyed.
    if (collector_) {
        EndSession();
        engine_->application().RemoveFocusListener(collectorFocus_);
        analytics_->SetSink(nullptr);
        parentsCorner_->SetCollector(nullptr);
        collector_.reset();
    }
    if (!store_) return;  // the trace could not be opened: nothing else was made
    // A registered service is taken out of the registry before it is destroyed, so a lookup made
    // meanwhile cannot return a dangling pointer. The store, analytics and crash log stay
    // registered, since they outlive the engine.
    engine_->services().Set<scenes::ParentsCorner>(nullptr);
    parentsCorner_.reset();
    engine_->application().SetLinkOpener(nullptr);
    parentalGate_.reset();
    engine_->services().Set<ads::AdSdk>(nullptr);
    adNetwork_.reset();
    engine_->services().Set<consent::ConsentSdk>(nullptr);
    consentSdk_.reset();
    engine_->services().Set<remoteconfig::RemoteConfig>(nullptr);
    remoteConfig_.reset();
    engine_->services().Set<net::PictureDownload>(nullptr);
    pictureDownload_.reset();
    httpClient_.reset();
}

void Services::EndSession() {
    // The flag makes a second call do nothing, so the destructor may call this after the program
    // already has.
    if (!collector_ || sessionEnded_) return;
    sessionEnded_ = true;
    collector_->FinishSession();
}

// The queue to the studio's collector: every event logged from here on, and the crash report of
// the run before. The session counter is kept in the store, and not in family mode; an event says
// more than its name, parameter, version and day only with the player's consent.
void Services::StartCollector(const PlatformParts& parts) {
    std::string error;
    if (!net::AllowedUrl(settings_.collectorUrl, &error)) {
        spdlog::error("analytics: collectorUrl '{}' is refused: {}; nothing is sent",
                      settings_.collectorUrl, error);
        return;
    }
    auto queue = parts.openCollectorQueue(error);
    if (!queue) {
        spdlog::error("analytics: the queue to the collector cannot be kept ({}); nothing is sent",
                      error);
        return;
    }
    analytics::CollectorSettings c;
    c.url = settings_.collectorUrl;
    c.version = PC_VERSION;
    c.platform = parts.collectorPlatform;
    c.queueCapacity = parts.collectorQueueCapacity;
    if (!settings_.familyMode) {
        // A stored 4 makes this session 5, and 5 is saved at once, so a run that crashes later
        // does not leave its number to the next.
        c.session = static_cast<std::int64_t>(store_->GetInt(kSessionKey)) + 1;
        store_->SetInt(kSessionKey, static_cast<int>(c.session));
        store_->Save();
    }
    // Asked anew at each call rather than decided here, so a change of consent during the run
    // takes effect.
    c.mayIdentifySession = [this] {
        return !settings_.familyMode && consentSdk_ && consentSdk_->IsPersonalised();
    };
    collector_ = std::make_unique<analytics::CollectorSender>(
        std::move(c), std::move(queue), engine_->mainThreadQueue(), *httpClient_);
    if (const auto& report = crashLog_->earlierReport(); !report.empty()) {
        // The report is skipped when it cannot be read within 256 * 1024 = 262144 bytes. Parsing
        // is told not to throw, so a malformed report is passed on as a discarded JSON value
        // instead of ending the start.
        if (std::string text; !engine::ReadCapped(report, 256 * 1024, text))
            collector_->QueueCrashReport(nlohmann::json::parse(text, nullptr, false));
    }
    analytics_->SetSink(collector_.get());
    parentsCorner_->SetCollector(collector_.get());
    // The id is kept for the destructor. The beacon choice is copied into the listener because
    // parts is a reference that need not outlive the constructor.
    collectorFocus_ = engine_->application().AddFocusListener(
        [this, beacon = parts.beaconWhenHidden](bool focused) {
            if (focused) return;
            collector_->SendNow();
            if (beacon) collector_->Beacon();
        });
}

void SayHowLongAdsHeld(const engine::Engine& engine) {
    if (engine.time().heldTime <= 0.0) return;
    spdlog::info(
        "full-screen ads held the game's time for {:.2f} s of real time; the bounds of the "
        "command line count that time",
        engine.time().heldTime);
}

}  // namespace wiring
