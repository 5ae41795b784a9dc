/*
 * Turns the command line into a checked Options with CLI11 and decides whether the program goes
 * on. ParseCommandLine declares the flags, each bound to a field of Options, parses argv once and
 * then notes which of certain options were really given. Values are checked during the parse:
 * times and the window size by the validators written here, numbers and word lists by CLI11's own,
 * with the numeric bounds taken from wiring::Limit, which the help texts print as well. Order
 * matters: an option must be declared before another can exclude it, and the counts mean something
 * only after the parse.
 */
#include "CommandLine.h"

#include <spdlog/fmt/fmt.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "wiring/OptionLimits.h"

namespace app {
namespace {

// A time in seconds between `min` and `max` (`min` itself only if `minAllowed`). NaN, infinity
// and anything after the number are refused.
CLI::Validator SecondsBetween(double min, bool minAllowed, double max) {
    // CLI11 takes an empty string from a validator as "accepted" and any other text as the error
    // to report. The bounds are captured by value because the validator is called during the
    // parse, long after this function has returned.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            const auto [last, error] = std::from_chars(text.data(), end, value);
            // from_chars reads "inf" and "nan" as numbers without an error, so only isfinite turns
            // them away. Comparing `last` with `end` refuses "1.5s", where reading stops at the s;
            // " 2" and "+2" fail at once, as from_chars skips no space and takes no plus sign.
            const bool number = error == std::errc{} && last == end && std::isfinite(value);
            // The upper bound itself is always allowed. With min 0, the text "0" is refused for
            // --seconds (minAllowed false) but accepted for --at, --at-real and --pause
            // (minAllowed true).
            if (number && value <= max && (value > min || (minAllowed && value == min))) return {};
            return fmt::format("'{}' is not a number of seconds {} {:g} {} {:g}", text,
                               minAllowed ? "from" : "above", min, minAllowed ? "to" : "and up to",
                               max);
        },
        "", "seconds");
}

}  // namespace

// The outputs are written only after every check has passed, so a refused text leaves the caller's
// width and height as they were.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const char* p = text.data();
    const char* end = p + text.size();
    int w = 0, h = 0;
    auto first = std::from_chars(p, end, w);
    // For "1280x720" the first read stops at the x with w = 1280. The comparison with `end` has to
    // come before the character is looked at: for "1280" alone there is nothing left to read
    // there.
    if (first.ec != std::errc{} || first.ptr == end || (*first.ptr != 'x' && *first.ptr != 'X')) {
        return false;
    }
    // "1280x" fails here because no digit follows the x, and "1280x720p" because reading stops
    // before the end of the text.
    auto second = std::from_chars(first.ptr + 1, end, h);
    if (second.ec != std::errc{} || second.ptr != end) return false;
    constexpr auto kWidth = wiring::Limit("window-width");
    constexpr auto kHeight = wiring::Limit("window-height");
    // from_chars accepts a minus sign, so a negative size gets as far as this comparison; a number
    // too large for an int has already failed above with an error code.
    if (w < kWidth.low || h < kHeight.low || w > kWidth.high || h > kHeight.high) return false;
    width = w;
    height = h;
    return true;
}

// The parse writes straight into `o`, so `o` should come in with its defaults: an option that is
// not given leaves its field alone, and capture_default_str reads the field for the help text.
// When an exit code is returned, `o` may be partly filled and the ...Given fields have not been
// updated, so it should not be used.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& o) {
    CLI::App cli{"Pocket Clinic: a hospital game for kids. Without --headless it opens a window."};
    cli.footer(
        "Every bounded run ends: --seconds and --at count game time, and real time while a "
        "full-screen ad holds the game's time, so a run ends within its bound under an ad that "
        "nobody closes; the autoplay gives up after 60 s so counted with nothing to do. Headless "
        "runs on the fixed clock repeat: each frame waits for the workers' answers to what it "
        "asked, so the same command gives the same trace on any machine.");
    cli.add_flag("--headless", o.headless, "Run on the fixed clock without a window");
    cli.add_option("--scene", o.scene, "Scene to start at (default: the first scene of the build)");
    // The option pointers kept in this function belong to `cli`. They serve to ask after the parse
    // whether the option was given, or to exclude one option by another.
    auto* seconds =
        cli.add_option("--seconds", o.seconds,
                       fmt::format("Stop after this many seconds of game time (up to {:g}; "
                                   "headless 30 by default, an autoplay or a window runs until "
                                   "it is done unless given); while a full-screen ad holds the "
                                   "game, its real time counts",
                                   kMaxSeconds))
            ->check(SecondsBetween(0.0, false, kMaxSeconds));
    cli.add_option("--trace", o.trace,
                   "Write the trace (JSON lines) to this file; it must be outside the data folder "
                   "and, if it exists, be empty or a trace");
    cli.add_option("--data-dir", o.dataDir,
                   "Data folder (default: $XDG_DATA_HOME/pocket-clinic; --autoplay and --monkey: "
                   "a throw-away folder of their own)");
    cli.add_flag("--speed", o.speed, "Headless: run as fast as possible (the default)");
    cli.add_flag("--realtime", o.realtime,
                 "Headless, also with --autoplay and --screenshot: pace frames at real time");
    // The default string shown in the help does not pass through the validator, so without
    // --window the width and height stay at the defaults of Options. Those have to be changed
    // together with the default text "1280x720".
    auto* window =
        cli.add_option(
               "--window", o.window,
               fmt::format("Window and screenshot size, WxH ({}x{} to {}x{}); "
                           "headless, the screen's size",
                           wiring::Limit("window-width").low, wiring::Limit("window-height").low,
                           wiring::Limit("window-width").high, wiring::Limit("window-height").high))
            ->capture_default_str()
            ->check(CLI::Validator(
                [&o](std::string& text) -> std::string {
                    // The check is also the conversion: it stores the numbers in `o` as soon as
                    // the text is accepted, even if a later option then makes the whole parse
                    // fail.
                    if (ParseWindowSize(text, o.width, o.height)) return {};
                    return fmt::format(
                        "'{}' is not a size WxH from {}x{} to {}x{}", text,
                        wiring::Limit("window-width").low, wiring::Limit("window-height").low,
                        wiring::Limit("window-width").high, wiring::Limit("window-height").high);
                },
                "", "size"));
    cli.add_option("--screenshot", o.screenshot,
                   "Render the frame at --at seconds of game time to this PNG and exit");
    auto* at =
        cli.add_option("--at", o.at,
                       fmt::format("Game time of the screenshot, in seconds (up to {:g}); while a "
                                   "full-screen ad holds the game, its real time counts",
                                   kMaxAt))
            ->check(SecondsBetween(0.0, true, kMaxAt));
    // Excluding works both ways in CLI11, so --at and --at-real are refused together in either
    // order. `at` must already exist here, since its pointer is passed.
    auto* atReal =
        cli.add_option("--at-real", o.atReal,
                       fmt::format("Real time of the screenshot instead, in seconds (up to {:g}); "
                                   "it passes also while a full-screen ad holds the game",
                                   kMaxAt))
            ->check(SecondsBetween(0.0, true, kMaxAt))
            ->excludes(at);
    cli.add_flag("--frame-time", o.frameTime, "Show the frame time on screen");
    cli.add_flag("--autoplay", o.autoplay,
                 "Play by itself through pointer events and the back key: the whole app from the "
                 "first screen, or one treatment with --scene 6-MainGame");
    cli.add_flag("--taps", o.taps,
                 "Autoplay with taps only: each tool picked up with a tap and set down with "
                 "another, no drags");
    auto* rounds =
        cli.add_option("--rounds", o.rounds,
                       fmt::format("Autoplay of the whole app: treatments to play before "
                                   "quitting from the menu, {} to {}",
                                   wiring::Limit("rounds").low, kMaxRounds))
            ->check(CLI::Range(wiring::Limit("rounds").low, wiring::Limit("rounds").high))
            ->capture_default_str();
    // Needs no ...Given field: Options starts with -1, which means that no patient was named. The
    // range check runs only on a value from the command line, so that -1 is never held against it.
    cli.add_option(
           "--patient", o.patient,
           fmt::format("Autoplay: the patient, {} to {} (default: the stored one); with "
                       "--scene 4-CharacterSelection and no autoplay, the carousel's first card",
                       wiring::Limit("patient").low, wiring::Limit("patient").high))
        ->check(CLI::Range(wiring::Limit("patient").low, wiring::Limit("patient").high));
    cli.add_option("--route", o.route,
                   "Autoplay with --scene 6-MainGame: the route of the treatment")
        ->check(CLI::IsMember({"microscope", "blood-group"}));
    cli.add_flag("--show-fps", o.showFps, "Draw the frames-per-second display");
    CLI::Option* consent =
        cli.add_option("--consent", o.consent, "Autoplay: how it answers a consent form")
            ->check(CLI::IsMember(std::vector<std::string>(std::begin(wiring::kConsentAnswers),
                                                           std::end(wiring::kConsentAnswers))))
            ->capture_default_str();
    CLI::Option* pause =
        cli.add_option(
               "--pause", o.pause,
               fmt::format("Autoplay: seconds the player looks before each action (up to {:g})",
                           kMaxPause))
            ->check(SecondsBetween(0.0, true, kMaxPause))
            ->capture_default_str();
    cli.add_option("--settings", o.settings,
                   "Build settings file (JSON; default: settings.json among the shipped assets)");
    cli.add_flag("--family-mode", o.familyMode,
                 "Family mode, over the settings' familyMode: a parental gate before every link "
                 "that leaves the app");
    auto* gateSeed =
        cli.add_option("--gate-seed", o.gateSeed,
                       "Family mode: the seed of the parental gate's questions "
                       "(default: 1 headless and for --screenshot, random in the window)")
            ->check(CLI::Range(wiring::Limit("gate-seed").low, wiring::Limit("gate-seed").high));
    // Any text is accepted at this point, as for --scene and the file options; whether it is a
    // usable URL or file does not show in the parse.
    auto* remoteConfig = cli.add_option(
        "--remote-config", o.remoteConfig,
        "Remote configuration document: an https URL (plain http only to this machine) or a "
        "file; overrides the settings' remoteConfigUrl");
    cli.add_flag("--monkey", o.monkey,
                 "Headless: random taps, drags, long presses and back keys over the whole app for "
                 "--seconds of game time, starting it again after each quit; every frame is "
                 "checked, and a failed check leaves a replay file and exits 1");
    auto* seed = cli.add_option("--seed", o.seed, "Monkey: the seed of its random input")
                     ->capture_default_str();
    cli.add_flag("--keep-replay", o.keepReplay,
                 "Monkey: keep the last launch's recording, and print how to replay it, also when "
                 "every check passed; it holds the digest of the scene state after every frame "
                 "(otherwise after every 10th)");
    cli.add_flag("--trace-hashes", o.traceHashes,
                 "Write the digest of the whole scene state after every frame into the trace, so "
                 "that two runs can be compared frame by frame");
    // The field is a std::optional, so an absent option stays distinct from --calendar 0 without a
    // ...Given field.
    cli.add_option("--calendar", o.calendar,
                   "Start the calendar clock (the first run's date, a fetch's time) at this many "
                   "seconds after 1970-01-01 UTC, advancing with the run's real time, so that two "
                   "runs of one command line read the same dates (as with --trace-hashes)")
        ->check(CLI::Range(wiring::Limit("calendar").low, wiring::Limit("calendar").high));
    cli.add_option("--record", o.record,
                   "Write the input of this run (window or headless) with each frame's time step "
                   "to this file, for --replay; it must be outside the data folder");
    // Declared last because the loop below looks the other options up by name. Options missing
    // from that list, such as --data-dir, --settings, --trace and --trace-hashes, can still be
    // combined with --replay.
    auto* replay = cli.add_option(
        "--replay", o.replay,
        "Play a file written by --record back, headless, from the same start: the data folder "
        "(--data-dir, e.g. a copy of the recorded one) and the settings must be as recorded");
    // A replay takes its start and its input from the file.
    for (const char* name :
         {"--record",     "--scene",      "--autoplay", "--taps",        "--patient",
          "--route",      "--rounds",     "--consent",  "--pause",       "--remote-config",
          "--screenshot", "--at",         "--seconds",  "--show-fps",    "--realtime",
          "--window",     "--frame-time", "--at-real",  "--family-mode", "--gate-seed",
          "--calendar"}) {
        // get_option throws for a name that was never declared, and this runs outside the try
        // block below. A flag that is renamed above must therefore be renamed in the list too, or
        // every start of the program fails here, with or without --replay.
        replay->excludes(cli.get_option(name));
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as an exception as well, with exit code 0; cli.exit prints the help
        // text and returns that 0. The caller gets a value, not nullopt, and so knows that it
        // should stop.
        if (e.get_exit_code() == 0) return cli.exit(e);
        // Real errors skip cli.exit, so they end with the one code 2 instead of CLI11's separate
        // code for each kind of error.
        std::fprintf(stderr, "pocket-clinic: %s\nRun with --help for more information.\n",
                     e.what());
        return 2;
    }
    // Counts tell a value typed by the user from an equal default: --rounds 1 gives roundsGiven =
    // true, while leaving it out gives false with the same rounds = 1. StartHeader relies on this
    // to record --rounds and --remote-config only when they were given.
    o.roundsGiven = rounds->count() > 0;
    o.secondsGiven = seconds->count() > 0;
    o.atGiven = at->count() > 0;
    o.atRealGiven = atReal->count() > 0;
    o.seedGiven = seed->count() > 0;
    o.remoteConfigGiven = remoteConfig->count() > 0;
    o.gateSeedGiven = gateSeed->count() > 0;
    o.windowGiven = window->count() > 0;
    o.consentGiven = consent->count() > 0;
    o.pauseGiven = pause->count() > 0;
    return std::nullopt;
}

}  // namespace app
