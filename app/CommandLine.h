#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wiring/OptionLimits.h"

namespace app {

// What the command line asked for; every value has been checked by ParseCommandLine.
struct Options {
    bool headless = false;
    std::string scene;
    // --seconds: the bound of a headless run without an autoplay (30 s unless given); an autoplay
    // and a window run until they are done unless it is given.
    double seconds = 30.0;
    bool secondsGiven = false;
    std::string trace;
    std::string dataDir;
    bool speed = true;
    bool realtime = false;
    std::string window = "1280x720";
    int width = 1280;
    int height = 720;
    // --window given: headless too, the screen has that size (otherwise the reference 1920x1080).
    bool windowGiven = false;
    std::string screenshot;
    double at = 0.0;
    bool atGiven = false;
    // --at-real: the screenshot when this much real time has passed instead, so it can show what
    // lies over a game whose time stands still (a full-screen ad).
    double atReal = 0.0;
    bool atRealGiven = false;
    bool frameTime = false;
    bool autoplay = false;
    bool taps = false;
    int patient = -1;
    std::string route;
    double pause = 0.35;
    int rounds = 1;
    bool roundsGiven = false;
    bool showFps = false;
    std::string consent = "accept";
    bool consentGiven = false;
    bool pauseGiven = false;
    std::string settings;
    // --remote-config: the source of the remote configuration, over the settings' one when given.
    std::string remoteConfig;
    bool remoteConfigGiven = false;
    // --family-mode: the settings' familyMode, turned on.
    bool familyMode = false;
    // --gate-seed: the seed of the parental gate's questions; by default 1 headless and in a
    // picture, so runs repeat, and drawn at random in the window. A recording keeps the one it
    // used.
    unsigned gateSeed = 1;
    bool gateSeedGiven = false;
    // --monkey: random play of the whole app for --seconds of game time, drawn from --seed.
    bool monkey = false;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    // --record FILE: the input of the run, for --replay; --replay FILE plays one back headless.
    std::string record;
    std::string replay;
    // --keep-replay: the monkey keeps its last launch's recording when every check passed too.
    bool keepReplay = false;
    // --trace-hashes: the digest of the scene state after every frame, in the trace.
    bool traceHashes = false;
    // --calendar S: the calendar clock starts at S seconds after 1970 (UTC).
    std::optional<std::int64_t> calendar;

    // --autoplay from the first screen (or any screen but the treatment scene) plays the whole
    // app; --autoplay --scene 6-MainGame plays one treatment.
    bool WholeAppAutoplay() const { return autoplay && scene != "6-MainGame"; }
};

// Upper bounds of the time flags, in seconds, so that no value runs for ever; the page's address
// takes the same (wiring/OptionLimits.h).
inline constexpr double kMaxSeconds = wiring::Limit("seconds").high;
inline constexpr double kMaxAt = wiring::Limit("at").high;
inline constexpr double kMaxPause = wiring::Limit("pause").high;
inline constexpr int kMaxRounds = wiring::Limit("rounds").high;

// Parses and checks the whole command line. Returns the exit code when the program should stop
// now: 0 after --help, 2 (with a short message on stderr) for a bad command line.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

// Reads "WxH" (e.g. 1280x720) and nothing else; false if the text is not a sane window size.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace app
