/*
 * Describes how a recorded run started, and brings a replay back to that same start. When
 * recording, RecordTargetProblem vets the output file and StartHeader writes scene, settings, data
 * files and flags into the header. When replaying, ReadReplayFile parses the file,
 * TakeRecordedStart moves the header into Options, and StartDifference compares settings and data
 * with the recorded ones. Functions that return a string give an empty one for "no problem".
 */
#include "ReplayStart.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <iterator>
#include <system_error>

#include "TraceTarget.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/LogText.h"

namespace app {
namespace fs = std::filesystem;
namespace {

// The flags a replay takes over from the recorded run; a switch is kept as "true".
struct RecordedFlag {
    const char* name;
    bool isSwitch;
};
// StartHeader must write no flag that is missing here, because TakeRecordedStart refuses a replay
// file with an unknown name. A new recorded flag needs an entry here, a line in StartHeader and,
// if the replay itself uses it, a copy in TakeRecordedStart.
constexpr RecordedFlag kRecordedFlags[] = {
    {"--autoplay", true},    {"--taps", true},           {"--show-fps", true},
    {"--patient", false},    {"--route", false},         {"--consent", false},
    {"--rounds", false},     {"--remote-config", false}, {"--pause", false},
    {"--family-mode", true}, {"--gate-seed", false},
};

const RecordedFlag* FlagNamed(const std::string& name) {
    const auto* it = std::find_if(std::begin(kRecordedFlags), std::end(kRecordedFlags),
                                  [&](const RecordedFlag& f) { return name == f.name; });
    return it == std::end(kRecordedFlags) ? nullptr : it;
}

// Starts with what the recorder writes first.
bool LooksLikeReplay(const fs::path& file) {
    constexpr std::string_view kStart = "{\"replay\":";
    std::string start;
    const engine::Problem problem = engine::ReadPieces(file, [&](std::string_view piece) {
        // Takes only what is still missing of the 10 characters, so the size of the pieces does
        // not matter: pieces of 4 add 4, 4 and 2. A file shorter than that leaves `start`
        // incomplete and does not match.
        start.append(piece.substr(0, kStart.size() - start.size()));
        return start.size() < kStart.size();
    });
    return !problem && start == kStart;
}

}  // namespace

engine::ReplayHeader StartHeader(const Options& o, const std::string& scene,
                                 const fs::path& settingsFile,
                                 std::vector<engine::ReplayDataFile> dataFiles) {
    engine::ReplayHeader header;
    header.scene = scene;
    std::error_code ec;
    // Made absolute so that the replay can find the file from another working directory.
    const fs::path absolute = fs::absolute(settingsFile, ec);
    header.settingsPath = (ec ? settingsFile : absolute).string();
    // StartDifference falls back on the same word, so settings that could not be read when
    // recording match only settings that cannot be read now.
    header.settingsHash = engine::FileHash(settingsFile).value_or("unreadable");
    header.data = std::move(dataFiles);
    if (o.autoplay) {
        header.flags["--autoplay"] = "true";
        if (o.taps) header.flags["--taps"] = "true";
        // Consent and pause are written even at their defaults, which keeps the file valid if
        // those defaults change.
        header.flags["--consent"] = o.consent;
        // fmt prints the shortest text that reads back as the same double, so 0.35 is stored as
        // "0.35" and survives the round trip exactly.
        header.flags["--pause"] = fmt::format("{}", o.pause);
    }
    if (o.showFps) header.flags["--show-fps"] = "true";
    if (o.familyMode) {
        header.flags["--family-mode"] = "true";
        header.flags["--gate-seed"] = std::to_string(o.gateSeed);
    }
    if (o.patient >= 0) header.flags["--patient"] = std::to_string(o.patient);
    if (!o.route.empty()) header.flags["--route"] = o.route;
    if (o.roundsGiven) header.flags["--rounds"] = std::to_string(o.rounds);
    if (o.remoteConfigGiven) header.flags["--remote-config"] = o.remoteConfig;
    return header;
}

std::optional<engine::ReplayLog> ReadReplayFile(const fs::path& file, std::string& error) {
    std::string text;
    if (const engine::Problem problem = engine::ReadCapped(file, kMaxReplayFileBytes, text)) {
        error = "cannot read the replay file " + file.string() + ": it " + problem.why();
        return std::nullopt;
    }
    std::string why;
    auto log = engine::ParseReplay(text, why);
    if (!log) error = "the replay file " + file.string() + " is not a replay: " + why;
    return log;
}

// Every refusal returns before `o` or `presetTreatment` is touched.
std::string TakeRecordedStart(const engine::ReplayHeader& header, Options& o,
                              bool& presetTreatment) {
    // The flags go through the same checks as on a command line; only those a replay takes.
    std::vector<std::string> args{"pocket-clinic", "--headless"};
    for (const auto& [name, value] : header.flags) {
        const RecordedFlag* flag = FlagNamed(name);
        if (!flag)
            return "the replay file names the flag '" + engine::LoggableText(name) +
                   "', which a replay does not take";
        if (flag->isSwitch && value != "true") {
            return "the replay file gives the switch " + name + " the value '" +
                   engine::LoggableText(value) + "'";
        }
        // Name and value form one argument, as in --patient=3, so a value that begins with dashes
        // cannot be taken for another flag.
        args.push_back(flag->isSwitch ? name : name + "=" + value);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not grow or change from here until
    // the parse is over.
    for (auto& arg : args) argv.push_back(arg.data());
    Options recorded;
    if (ParseCommandLine(static_cast<int>(argv.size()), argv.data(), recorded)) {
        return "the replay file's flags are refused";
    }
    // Must come before WholeAppAutoplay is asked, as that looks at the scene. Autoplay with
    // 6-MainGame gives presetTreatment = true and keeps the patient; with another scene it is
    // false and the patient becomes -1.
    recorded.scene = header.scene;
    presetTreatment = recorded.autoplay && !recorded.WholeAppAutoplay();
    o.headless = true;
    o.scene = header.scene;
    // The whole app's autoplay chose its patient on the carousel, as the recorded input does
    // again; one treatment and the carousel start from the recorded patient.
    o.patient = recorded.WholeAppAutoplay() ? -1 : recorded.patient;
    // Taps, consent, pause and rounds are checked by the parse but not copied: they steer the
    // autoplay, whose input the replay takes from the file.
    o.route = recorded.route;
    o.showFps = recorded.showFps;
    o.familyMode = recorded.familyMode;
    o.gateSeed = recorded.gateSeed;
    o.gateSeedGiven = recorded.gateSeedGiven;
    o.remoteConfig = recorded.remoteConfig;
    o.remoteConfigGiven = recorded.remoteConfigGiven;
    if (o.settings.empty()) o.settings = header.settingsPath;
    return {};
}

std::string EditedReplayProblem(const engine::ReplayLog& log) {
    const std::string why = engine::SealProblem(log);
    return why.empty() ? why : "cannot replay it as recorded: " + why;
}

std::string StartDifference(const engine::ReplayHeader& header, const fs::path& settingsFile,
                            const fs::path& dataDir,
                            const std::vector<engine::ReplayDataFile>& dataFiles) {
    const std::string hash = engine::FileHash(settingsFile).value_or("unreadable");
    // Only the hash decides; the recorded path appears just in the message, so the same settings
    // may lie elsewhere.
    if (hash != header.settingsHash) {
        return "the settings file " + settingsFile.string() + " differs from the recorded one " +
               engine::LoggableText(header.settingsPath) + " (hash " + hash + ", recorded " +
               engine::LoggableText(header.settingsHash) + ")";
    }
    if (std::string why = engine::FolderDifference(header.data, dataFiles); !why.empty()) {
        return "the data folder " + dataDir.string() +
               " differs from the recorded one: " + engine::LoggableText(why);
    }
    return {};
}

std::string RecordTargetProblem(const fs::path& file, const fs::path& dataDir) {
    return OutputTargetProblem(
        file, dataDir, {"the replay file", "a replay file", [](const fs::path& f, std::string&) {
                            return LooksLikeReplay(f);
                        }});
}

}  // namespace app
