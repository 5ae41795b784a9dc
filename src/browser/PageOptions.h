#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace browser {

// What the page's address asks for, from its query parameters (each "name" or "name=value"):
//   family-mode and show-fps, which a player's visit may take; and for tests and demonstrations
//   autoplay (with taps: by taps only), rounds=N, patient=P, consent=accept|decline,
//   remote-config=URL (https, or plain http to this machine; used only when its origin is among
//   the settings' remoteConfigAllowedOrigins), trace, trace-hashes (with trace: the digest of the
//   scene state after every frame in it), gate-seed=N and calendar=S (the calendar clock starts
//   at S seconds after 1970 UTC), as the desktop program's flags of those names, within the same
//   limits (wiring/OptionLimits.h); and at=S (stop at S s of game time on the fixed clock and keep
//   that picture), window=WxH (a canvas of exactly that many pixels instead of the window's),
//   realtime (autoplay at the speed of play; otherwise it runs on the fixed clock as fast as the
//   page can), lang=L (the game's words in language L, "en", "ar", "zh_CN" and the like, in place
//   of the browser's languages; a test visit without it plays in English).
// A visit with any of the test parameters plays on a throw-away data folder of its own, never on
// the player's kept data (the loader, web/page.js, holds the same list).
struct PageOptions {
    bool autoplay = false;
    bool taps = false;  // autoplay with taps only
    int rounds = 1;
    bool roundsGiven = false;
    int patient = -1;
    std::string consent = "accept";
    bool consentGiven = false;
    bool familyMode = false;
    std::string remoteConfig;
    bool remoteConfigGiven = false;
    bool trace = false;
    bool traceHashes = false;              // each frame's state digest in the trace
    std::optional<std::int64_t> calendar;  // the calendar clock's start, seconds after 1970 (UTC)
    std::optional<double> at;
    int width = 0;  // 0: follow the window
    int height = 0;
    bool realtime = false;
    bool showFps = false;
    std::optional<unsigned> gateSeed;
    std::string language;  // lang=: one the game speaks, as its catalogue is named

    // Whether the address holds a test parameter (see above).
    bool IsTestRun() const {
        return autoplay || roundsGiven || patient >= 0 || consentGiven || remoteConfigGiven ||
               trace || traceHashes || calendar.has_value() || at.has_value() || width > 0 ||
               realtime || gateSeed.has_value() || taps || !language.empty();
    }
};

// Reads the parameters; on a bad one returns nothing and says why in `problem`. An unknown
// parameter is left alone (pages are often linked with parameters of their own) and named in
// `ignored`. Whether a remote-config URL may be used is the settings' to say (Page.cpp).
std::optional<PageOptions> ParsePageOptions(const std::vector<std::string>& parameters,
                                            std::string& problem,
                                            std::vector<std::string>& ignored);

}  // namespace browser
