#include "services/RemoteConfigLoader.h"

#include <spdlog/spdlog.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/LogText.h"
#include "platform/store/KeyValueStore.h"

namespace {

// The keys the game takes from the remote configuration, in three tables by kind, each in the
// order its keys are copied into the store. Every key has its default here, written to the
// service's default table (an integer as a float, a boolean or a text as text) and, for a number,
// the values it may take: a retry delay of at least a second keeps a run of failed ad loads from
// asking again every frame; nothing waits longer than an hour; a count of skipped ads or of splash
// delays stays small.
struct NumberKey {
    std::string_view key;
    std::int32_t defaultValue;
    double low;
    double high;
};
constexpr std::array<NumberKey, 12> kNumberKeys{{
    {"interstitial_after_attempt", 0, 0, 100},
    {"banner_ad_retry_delay", 20, 1, 3600},
    {"interstitial_ad_retry_delay", 20, 1, 3600},
    {"rewarded_ad_retry_delay", 20, 1, 3600},
    {"mrec_ad_retry_delay", 20, 1, 3600},
    {"appopenad_retry_delay", 20, 1, 3600},
    {"banner_ad_refresh_rate", 5, 0, 3600},
    {"interstitial_ad_refresh_rate", 5, 0, 3600},
    {"rewarded_ad_refresh_rate", 5, 0, 3600},
    {"mrec_ad_refresh_rate", 5, 0, 3600},
    {"appopenad_refresh_rate", 5, 0, 3600},
    {"appopen_splash_delay_count", 2, 0, 100},
}};

struct FlagKey {
    std::string_view key;
    bool defaultValue;
};
constexpr std::array<FlagKey, 5> kFlagKeys{{{"show_banner_ad", true},
                                            {"show_appopen_ad", true},
                                            {"show_mrec_ad", false},
                                            {"show_interstitial_ad", true},
                                            {"show_rewarded_ad", true}}};

// The promotion's keys; "NAN" stands for none.
constexpr std::array<std::string_view, 2> kPromotionKeys{"cross_promo_game_id",
                                                         "cross_promo_game_image"};
constexpr const char* kNoPromotion = "NAN";

// The number a value's text holds, if it is one (blanks around it allowed) and finite.
std::optional<double> FiniteNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last || first == last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The C locale's default date-and-time form ("Thu Dec 24 02:55:35 2026"), in local time.
std::string FormatFetchTime(std::chrono::system_clock::time_point time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%c");
    return out.str();
}

std::string Joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& key : keys) {
        if (!out.empty()) out += ", ";
        out += key;
    }
    return out;
}

}  // namespace

template <typename F>
auto RemoteConfigLoader::WhileAlive(F f) {
    return [alive = std::weak_ptr<char>(lifetime_), f = std::move(f)](auto&&... args) {
        if (alive.lock()) f(std::forward<decltype(args)>(args)...);
    };
}

void RemoteConfigLoader::OnDestroy() {
    lifetime_.reset();
    savedListeners_.clear();
    if (auto* rc = service(); rc && listener_) rc->RemoveOnConfigUpdateListener(*listener_);
    listener_.reset();
}

void RemoteConfigLoader::AddOnSavedListener(SavedListener listener) {
    savedListeners_.push_back(std::move(listener));
}

remoteconfig::RemoteConfig* RemoteConfigLoader::service() const {
    return engine().services().Get<remoteconfig::RemoteConfig>();
}

std::string RemoteConfigLoader::ServiceKey(const std::string& plainKey) const {
    return platform == BuildPlatform::Ios ? "ios_" + plainKey : plainKey;
}

// ---------------------------------------------------------------------------------------------
// Start

void RemoteConfigLoader::RemoteConfigInit() {
    // The table is filled once: a second start would register every key again.
    if (started_) {
        spdlog::warn("RemoteConfigInit has run already; the remote configuration is left as it is");
        return;
    }
    started_ = true;
    auto* rc = service();
    if (!rc) {
        // Nothing will ever answer: the store gets the defaults, as on a first run without network.
        spdlog::info("no remote configuration service: the store gets the default values");
        FillDefaultValues();
        CopyIntoStore([this](const std::string& serviceKey) {
            const auto it = defaultValues.find(serviceKey);
            return it == defaultValues.end()
                       ? remoteconfig::ConfigValue()
                       : remoteconfig::ConfigValue(remoteconfig::TextOf(it->second));
        });
        return;
    }
    DefaultValues();
    FetchDataAsync();
    listener_ = rc->AddOnConfigUpdateListener(
        WhileAlive([this, rc](const remoteconfig::ConfigUpdateEventArgs& args) {
            ConfigUpdateListenerEventHandler(rc, args);
        }));
}

void RemoteConfigLoader::FillDefaultValues() {
    if (platform == BuildPlatform::Ios) spdlog::info("IOS-Enter");
    if (platform == BuildPlatform::Android) spdlog::info("Android-Enter");
    if (platform == BuildPlatform::Editor) return;
    const auto add = [this](std::string_view key, remoteconfig::DefaultValue value) {
        defaultValues.emplace(ServiceKey(std::string(key)), std::move(value));
    };
    for (const NumberKey& row : kNumberKeys) add(row.key, row.defaultValue);
    for (const FlagKey& row : kFlagKeys) add(row.key, row.defaultValue);
    for (std::string_view key : kPromotionKeys) add(key, std::string(kNoPromotion));
}

void RemoteConfigLoader::DefaultValues() {
    FillDefaultValues();
    auto* rc = service();
    if (!rc) return;
    rc->SetDefaultsAsync(defaultValues, WhileAlive([this, rc] {
                             spdlog::info("LoadDefaultValues");
                             SaveKeysInPref(*rc);
                         }));
}

void RemoteConfigLoader::FetchDataAsync() {
    auto* rc = service();
    if (!rc) return;
    spdlog::info("Fetching data...");
    rc->FetchAsync(std::chrono::seconds(0), WhileAlive([this](const remoteconfig::FetchTask& task) {
                       FetchComplete(task);
                   }));
}

void RemoteConfigLoader::FetchComplete(const remoteconfig::FetchTask& fetchTask) {
    if (!fetchTask.IsCompleted) {
        spdlog::error("Retrieval hasn't finished.");
        return;
    }
    auto* rc = service();
    if (!rc) return;
    const remoteconfig::ConfigInfo info = rc->Info();
    if (info.lastFetchStatus != remoteconfig::LastFetchStatus::Success) {
        // Nothing is retried: the store keeps what the last save put there.
        spdlog::error("{0} was unsuccessful\n{1}: {2}", "FetchComplete", "LastFetchStatus",
                      remoteconfig::ToString(info.lastFetchStatus));
        return;
    }
    rc->ActivateAsync(WhileAlive([this, rc](bool /*changed*/) {
        SaveKeysInPref(*rc);
        spdlog::info("Remote data loaded and ready for use. Last fetch time {0}.",
                     FormatFetchTime(rc->Info().fetchTime));
    }));
}

void RemoteConfigLoader::ConfigUpdateListenerEventHandler(
    remoteconfig::RemoteConfig* sender, const remoteconfig::ConfigUpdateEventArgs& args) {
    if (!args.Error.empty()) {
        spdlog::error("Error occurred while listening: {0}", args.Error);
        return;
    }
    spdlog::info("Updated keys: {}", Joined(args.UpdatedKeys));
    if (!sender) return;
    sender->ActivateAsync(
        WhileAlive([this, sender](bool /*changed*/) { SaveKeysInPref(*sender); }));
}

// ---------------------------------------------------------------------------------------------
// Into the store

void RemoteConfigLoader::SaveKeysInPref(const remoteconfig::RemoteConfig& remoteConfig) {
    CopyIntoStore([&remoteConfig](const std::string& serviceKey) {
        return remoteConfig.GetValue(serviceKey);
    });
}

// The store is not saved here: the values reach the disk with the next save of any part.
void RemoteConfigLoader::CopyIntoStore(const ValueOf& valueOf) {
    if (platform == BuildPlatform::Android) spdlog::info("Android-Enter-Save");
    auto* store = engine().services().Get<store::KeyValueStore>();
    if (!store) spdlog::warn("no key-value store: the remote values are not kept");
    if (store && platform != BuildPlatform::Editor) {
        const auto text = [&](std::string_view key) {
            store->SetString(key, valueOf(ServiceKey(std::string(key))).StringValue());
        };
        for (const FlagKey& flag : kFlagKeys) text(flag.key);
        for (const NumberKey& range : kNumberKeys) {
            const std::string_view key = range.key;
            const std::string text = valueOf(ServiceKey(std::string(key))).StringValue();
            const std::optional<double> value = FiniteNumber(text);
            if (value && *value >= range.low && *value <= range.high) {
                store->SetFloat(key, static_cast<float>(*value));
                continue;
            }
            // The value in use stays: the one stored before, or the default on a first run (and
            // in place of a stored one that is itself out of range, as an older build kept it).
            const double stored = store->GetFloat(key);
            if (!store->HasKey(key) || !std::isfinite(stored) || stored < range.low ||
                stored > range.high) {
                store->SetFloat(key, static_cast<float>(range.defaultValue));
            }
            const std::string warning = std::string(key) + "=" + text;
            if (warned_.insert(warning).second) {
                spdlog::warn(
                    "remote configuration: '{}' is {}, not a number from {:g} to {:g}; it is "
                    "ignored and {:g} stays",
                    key, value ? text : fmt::format("\"{}\"", engine::LoggableText(text)),
                    range.low, range.high, store->GetFloat(key));
            }
        }
        for (auto key : kPromotionKeys) text(key);
    }
    // A listener added by one that runs now is called from the next save on.
    const std::vector<SavedListener> listeners = savedListeners_;
    for (const SavedListener& listener : listeners) listener();
}
