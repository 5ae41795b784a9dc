#pragma once

#include <optional>
#include <string>
#include <vector>

namespace browser {

// What the page's address asks for, from its query parameters (each "name" or "name=value"):
//   autoplay, rounds=N (1 to 100), patient=P (0 to 6), consent=accept|decline, family-mode,
//   remote-config=URL (https, or plain http to this machine), trace,
// as the desktop program's flags of those names, and for tests and demonstrations
//   at=S (stop at S s of game time on the fixed clock and keep that picture),
//   window=WxH (a canvas of exactly that many pixels instead of the window's),
//   realtime (autoplay at the speed of play; otherwise it runs on the fixed clock as fast as the
//   page can), show-fps, gate-seed=N.
struct PageOptions {
    bool autoplay = false;
    int rounds = 1;
    bool roundsGiven = false;
    int patient = -1;
    std::string consent = "accept";
    bool familyMode = false;
    std::string remoteConfig;
    bool remoteConfigGiven = false;
    bool trace = false;
    std::optional<double> at;
    int width = 0;  // 0: follow the window
    int height = 0;
    bool realtime = false;
    bool showFps = false;
    std::optional<unsigned> gateSeed;
};

// Reads the parameters; on a bad one returns nothing and says why in `problem`. An unknown
// parameter is left alone (pages are often linked with parameters of their own) and named in
// `ignored`.
std::optional<PageOptions> ParsePageOptions(const std::vector<std::string>& parameters,
                                            std::string& problem,
                                            std::vector<std::string>& ignored);

}  // namespace browser
