/*
 * Judges the running app after an engine step and words the first broken rule as a sentence for
 * the report. AfterFrame goes through the step's trace lines, then the stored values, the time
 * scale, the full-screen wait and the time without a response, and returns at the first failure.
 * The stored values are held to a fixed table of ranges. CheckWait carries a wait from frame to
 * frame: a time scale of 0 starts it, the placement or ad format sets its limit, and time with the
 * ad open is added to that limit. Trace lines must therefore arrive once each and in the order
 * they were written.
 */
#include "autoplay/MonkeyChecks.h"

#include <spdlog/fmt/fmt.h>

#include <cmath>

#include "autoplay/Sight.h"
#include "services/AdsManager.h"
#include "services/Patients.h"

namespace autoplay {

namespace {

using Kind = StoredRange::Kind;

// The routine a placement starts, by the operation the ad controller traces for it: only a show
// begins a wait (a request, traced too, never does).
std::optional<WaitRoutine> RoutineOfPlacement(std::string_view operation) {
    if (!operation.starts_with("Show")) return std::nullopt;
    // Tested before the other two, so an operation naming both Rewarded and Interstitial gets the
    // 7.5 s limit, not the 1 s one.
    if (operation.find("Rewarded") != std::string_view::npos) return kRewardedWait;
    if (operation.find("AppOpen") != std::string_view::npos) return kAppOpenWait;
    if (operation.find("Interstitial") != std::string_view::npos) return kInterstitialWait;
    return std::nullopt;
}

// Matches the whole format name, unlike the search in RoutineOfPlacement. Other formats give
// nothing, which is how CheckWait passes over ads that are not full-screen.
std::optional<WaitRoutine> RoutineOfFormat(std::string_view format) {
    if (format == "rewarded") return kRewardedWait;
    if (format == "app-open") return kAppOpenWait;
    if (format == "interstitial") return kInterstitialWait;
    return std::nullopt;
}

// A missing field and one that is not a string both read as empty, so callers can compare the
// result without testing for the field first.
std::string Text(const nlohmann::json& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Prefers the time stamped on the trace line, since a line may be written before the moment the
// frame is checked; `otherwise` stands in when the line has no number there.
double RealTimeOf(const nlohmann::json& e, double otherwise) {
    const auto it = e.find("rt");
    return it != e.end() && it->is_number() ? it->get<double>() : otherwise;
}

}  // namespace

// Looks for fixed phrases anywhere in the line, so rewording one of these warnings where it is
// logged means changing it here too.
bool IsSceneAssetWarning(std::string_view text) {
    for (std::string_view lack : {"has no clip named", "has no default clip",
                                  "no behaviour has the event operation", "routine not started"}) {
        if (text.find(lack) != std::string_view::npos) return true;
    }
    return false;
}

// Built once on the first call; the reference stays good afterwards. StoreOutOfRange walks this
// table and not the store, so a key without a row is never checked: a new saved key needs one.
// Rows with equal bounds accept a single value, and Text and Flag rows leave the bounds unused.
const std::vector<StoredRange>& StoredRanges() {
    // The first-run defaults, what the screens keep, the ad controller's counters and the copies
    // of the remote configuration.
    static const std::vector<StoredRange> ranges = {
        {"settingsDone110", Kind::Int, 95, 95},
        {"PlayerInfo", Kind::Int, 0, 0},
        {"Coins", Kind::Int, 100, 100},
        {"PlayingFirstTime", Kind::Int, 1, 1},
        {"MainMenu", Kind::Int, 0, 0},
        {"soundVolume", Kind::Float, 0, 1},
        {"FreeSpin", Kind::Int, 0, 0},
        {"Timer", Kind::Float, 1200, 1200},
        {"Guest", Kind::Text},
        {"Skip", Kind::Int, 0, 0},
        {"CharacterSelected", Kind::Int, 0, kPatients - 1},
        {"CurrentText", Kind::Text},
        {"GamePlay", Kind::Int, 0, 1},
        {"musicVolume", Kind::Int, 0, 1},
        {"Day1Reward", Kind::Int, 0, 0},
        {"Day2Reward", Kind::Int, 0, 0},
        {"Day3Reward", Kind::Int, 0, 0},
        {"Day4Reward", Kind::Int, 0, 0},
        {"Day5Reward", Kind::Int, 0, 0},
        {"Day6Reward", Kind::Int, 0, 0},
        {"Day7Reward", Kind::Int, 0, 0},
        {"sysString", Kind::Text},
        {"Loading", Kind::Int, 0, 2},
        {"firsttimeenter", Kind::Int, 0, 1},
        {"notOpeningFirstTime", Kind::Int, 0, 3},
        // Counts down by one from interstitial_after_attempt while above 0.
        {"Interstitial_Call_After", Kind::Float, -1, 1e6},
        {"show_banner_ad", Kind::Flag},
        {"show_appopen_ad", Kind::Flag},
        {"show_mrec_ad", Kind::Flag},
        {"show_interstitial_ad", Kind::Flag},
        {"show_rewarded_ad", Kind::Flag},
        {"interstitial_after_attempt", Kind::Float, 0, 1e6},
        {"banner_ad_retry_delay", Kind::Float, 0, 1e6},
        {"interstitial_ad_retry_delay", Kind::Float, 0, 1e6},
        {"rewarded_ad_retry_delay", Kind::Float, 0, 1e6},
        {"mrec_ad_retry_delay", Kind::Float, 0, 1e6},
        {"appopenad_retry_delay", Kind::Float, 0, 1e6},
        {"banner_ad_refresh_rate", Kind::Float, 0, 1e6},
        {"interstitial_ad_refresh_rate", Kind::Float, 0, 1e6},
        {"rewarded_ad_refresh_rate", Kind::Float, 0, 1e6},
        {"mrec_ad_refresh_rate", Kind::Float, 0, 1e6},
        {"appopenad_refresh_rate", Kind::Float, 0, 1e6},
        {"appopen_splash_delay_count", Kind::Float, 0, 1e6},
        {"cross_promo_game_id", Kind::Text},
        {"cross_promo_game_image", Kind::Text},
    };
    return ranges;
}

std::string StoreOutOfRange(const store::KeyValueStore& store) {
    for (const StoredRange& r : StoredRanges()) {
        if (!store.HasKey(r.key)) continue;
        switch (r.kind) {
            case Kind::Int: {
                const int v = store.GetInt(r.key);
                // Both ends are allowed: Loading, with 0 to 2, passes at 2 and fails at 3.
                if (v < r.low || v > r.high) {
                    return fmt::format("stored {} is {}, outside {:g} to {:g}", r.key, v, r.low,
                                       r.high);
                }
                break;
            }
            case Kind::Float: {
                const float v = store.GetFloat(r.key);
                // The finite test is needed for NaN, which compares false with both bounds and
                // would otherwise pass.
                if (!std::isfinite(v) || v < r.low || v > r.high) {
                    return fmt::format("stored {} is {:g}, outside {:g} to {:g}", r.key, v, r.low,
                                       r.high);
                }
                break;
            }
            case Kind::Flag: {
                const std::string v = store.GetString(r.key);
                // Flags are kept as text and compared exactly, so "True" or "1" fails.
                if (v != "true" && v != "false") {
                    return fmt::format("stored {} is '{}', not true or false", r.key, v);
                }
                break;
            }
            case Kind::Text:
                break;
        }
    }
    return {};
}

MonkeyChecks::MonkeyChecks(engine::Engine& engine) : engine_(engine) {}

// Fixes the routine at the start of the wait from the last placement traced, so a placement traced
// during the wait does not change its limit.
void MonkeyChecks::BeginWait(double realTime) {
    inWait_ = true;
    ++waitsSeen_;
    waitStart_ = realTime;
    onScreen_ = 0.0;
    openedAt_ = -1.0;
    // Without a placement to tell, the longest routine.
    waitRoutine_ = lastPlacementRoutine_ >= 0.0
                       ? WaitRoutine{lastPlacementName_, lastPlacementRoutine_}
                       : WaitRoutine{"unknown", kRewardedWait.seconds};
}

std::optional<std::string> MonkeyChecks::CheckWait(const std::vector<nlohmann::json>& events) {
    const double now = engine_.time().realTime;
    for (const auto& e : events) {
        const std::string ev = Text(e, "ev");
        if (ev == "ad") {
            // Kept even outside a wait, because the show is traced before the time scale drops to
            // 0 and BeginWait reads these fields.
            if (auto routine = RoutineOfPlacement(Text(e, "operation"))) {
                lastPlacementRoutine_ = routine->seconds;
                lastPlacementName_ = routine->name;
            }
        } else if (ev == "timescale" && e.value("value", 1.0) == 0.0 && !inWait_) {
            BeginWait(RealTimeOf(e, now));
        } else if (ev == "adsdk" && inWait_ && RoutineOfFormat(Text(e, "format"))) {
            const std::string event = Text(e, "event");
            // Only the first opening counts until a close, so a repeated line cannot move the
            // start time forward.
            if (event == "opened" && openedAt_ < 0.0) {
                openedAt_ = RealTimeOf(e, now);
                // The ad's format decides only when no placement was traced; it replaces the
                // "unknown" routine that BeginWait chose.
                if (lastPlacementRoutine_ < 0.0) waitRoutine_ = *RoutineOfFormat(Text(e, "format"));
            } else if (event == "closed" && openedAt_ >= 0.0) {
                onScreen_ += RealTimeOf(e, now) - openedAt_;
                openedAt_ = -1.0;
            }
        }
    }
    // Runs after the lines, so a wait they have already started is not counted twice.
    if (!inWait_ && engine_.timeScale() == 0.0) {
        BeginWait(now);  // a wait whose start this check did not see: measured from now
    }
    if (!inWait_) return std::nullopt;
    if (engine_.timeScale() != 0.0) {
        inWait_ = false;
        // Forgets the placement, or the next wait, if it came without one, would be held to this
        // wait's limit.
        lastPlacementRoutine_ = -1.0;
        return std::nullopt;
    }
    const double lasted = now - waitStart_;
    // Includes an ad that is still open. Its time grows as fast as the wait itself, so a long ad
    // cannot by itself push the wait over the limit.
    const double open = onScreen_ + (openedAt_ >= 0.0 ? now - openedAt_ : 0.0);
    // For example, a rewarded wait starts at 100 s and its ad is open from 103 s to 133 s: 7.5 +
    // 30 allows 37.5 s, so the check fails once real time passes 137.5 s plus the slack.
    if (lasted > waitRoutine_.seconds + open + kWaitSlack) {
        return fmt::format(
            "a full-screen wait ({} routine, {:g} s) has lasted {:.3f} s of real time, with the ad "
            "on screen for {:.3f} s of it",
            waitRoutine_.name, waitRoutine_.seconds, lasted, open);
    }
    return std::nullopt;
}

std::optional<std::string> MonkeyChecks::AfterFrame(const std::vector<nlohmann::json>& events) {
    for (const auto& e : events) {
        const std::string ev = Text(e, "ev");
        if (ev == "log" && Text(e, "level") == "warning" && IsSceneAssetWarning(Text(e, "text"))) {
            return "scene-asset warning: " + Text(e, "text");
        }
        // A press that landed on no node has an empty name and does not count as a response, so
        // tapping bare screen cannot hide a stuck game.
        const bool reached = ev == "input" && Text(e, "kind") == "down" && !Text(e, "node").empty();
        if (reached || ev == "scene") lastResponse_ = engine_.time().gameTime;
    }
    // Read again only after a write or a deletion: an unchanged store stays in range.
    const auto* store = engine_.services().Get<store::KeyValueStore>();
    if (store && (store != checkedStore_ || store->Changes() != checkedChanges_)) {
        // Returns before the change count is noted, so a store found out of range is not
        // remembered as checked.
        if (std::string bad = StoreOutOfRange(*store); !bad.empty()) return bad;
        checkedStore_ = store;
        checkedChanges_ = store->Changes();
    }
    const AdsManager* ads = AdsManager::instance;
    const bool panel = ads && Shown(ads->loadingAdPanel);
    // While the loading panel is shown, other time scales are let through here, and CheckWait then
    // limits how long a scale of 0 may last.
    if (engine_.timeScale() != 1.0 && !panel) {
        return fmt::format("the time scale is {:g} with no full-screen wait running",
                           engine_.timeScale());
    }
    if (auto late = CheckWait(events)) return late;
    // Counted from game time 0 until the first response. With the last response at 30 s, the check
    // fails once game time passes 150 s.
    const double idle = engine_.time().gameTime - lastResponse_;
    if (idle > kStuckAfter) {
        return fmt::format(
            "stuck: for {:.1f} s of game time nothing on screen took a touch and no scene loaded",
            idle);
    }
    return std::nullopt;
}

}  // namespace autoplay
