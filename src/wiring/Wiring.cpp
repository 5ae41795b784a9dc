#include "wiring/Wiring.h"

#include <spdlog/spdlog.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/engine/ReplayFile.h"
#include "platform/engine/WallClock.h"

namespace wiring {

engine::StateSource StoreState(const store::KeyValueStore& store) {
    const auto digestOf = [](const std::string& key, const store::KeyValueStore::Value& value) {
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
    if (!start) return;
    pinned_ = true;
    const engine::WallClock::TimePoint from{std::chrono::seconds(*start)};
    engine::WallClock::SetSource([&engine, from] {
        return from + std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(
                          std::chrono::duration<double>(engine.time().realTime));
    });
}

PinnedCalendar::~PinnedCalendar() {
    if (pinned_) engine::WallClock::SetSource({});
}

void SayHowLongAdsHeld(const engine::Engine& engine) {
    if (engine.time().heldTime <= 0.0) return;
    spdlog::info(
        "full-screen ads held the game's time for {:.2f} s of real time; the bounds of the "
        "command line count that time",
        engine.time().heldTime);
}

}  // namespace wiring
