/*
 * Writes and reads a recorded run as text with one JSON object per line: a sealed header, frame
 * lines with rising numbers, and a sealed end line. ParseReplay checks the lines in order and
 * stops at the first problem, giving its line number; the line writers produce the same shapes,
 * and FormatReplay joins them into a whole file. A seal that is absent or does not match does not
 * stop the parse: its state is kept in the log, and SealProblem puts it into words. The same
 * digest serves for the seals and for file contents, which DescribeFolder and FolderDifference use
 * to tell whether a data folder is still the recorded one.
 */
#include "platform/engine/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/engine/FileRead.h"
#include "platform/engine/JsonLines.h"

namespace engine {

namespace {

using nlohmann::json;

// The engine clamps every frame to 0.1 s, so a longer step cannot have been recorded.
constexpr double kMaxStep = 0.1;
// Far outside any screen, yet well inside a float's exact range.
constexpr double kMaxCoordinate = 1e6;
// The deepest line the writer makes is three levels; anything much deeper is not a replay line
// and is refused before the JSON reader sees it.
constexpr int kMaxDepth = 6;

// Lines are written with their fields in a fixed order: "replay" or "f" first, for a reader.
using ordered = nlohmann::ordered_json;

// The writer's half of a pair with ActionNamed: the words must stay the same in both, or written
// pointer events are refused on reading.
const char* ActionName(PointerAction action) {
    switch (action) {
        case PointerAction::Down:
            return "down";
        case PointerAction::Move:
            return "move";
        case PointerAction::Up:
            return "up";
    }
    return "up";
}

// The match is exact, case included; an unknown word makes ReadPointer refuse the event.
std::optional<PointerAction> ActionNamed(const std::string& name) {
    if (name == "down") return PointerAction::Down;
    if (name == "move") return PointerAction::Move;
    if (name == "up") return PointerAction::Up;
    return std::nullopt;
}

// Recorded digests and seals depend on this value; changing it would make them all mismatch.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;

// The running value is the whole state, so hashing "ab" and then "c" gives the same as "abc" at
// once. That lets FileHash work in pieces and SealOf put a tag in front. The multiplication wraps
// at 64 bits by design.
std::uint64_t HashMore(std::uint64_t h, std::string_view bytes) {
    // Taken as unsigned char so that a byte from 0x80 up is not sign-extended into the high bits
    // where char is signed.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The seal at the end of the header and of the end line: a digest of the line's text before it,
// begun with a tag of this program. Anyone can work it out again, so it is no signature; it tells
// a file as the recorder wrote it from one edited by hand (a flag added, "quit" turned around).
constexpr std::string_view kSealTag = "pocket-clinic replay line\n";
// Starts with a comma because it follows an existing field. SealState looks for exactly this text,
// so writer and reader change together.
constexpr std::string_view kSealKey = ",\"seal\":\"";

// With the tag hashed first, a seal is not simply the ContentHash of the line.
std::string SealOf(std::string_view body) {
    return HashText(HashMore(HashMore(kHashStart, kSealTag), body));
}

// `line` is a JSON object written by JsonLine; the seal goes in as its last field.
std::string Sealed(std::string line) {
    line.pop_back();  // the newline
    const std::string seal = SealOf(line);
    // Drops the closing brace, which the digest has already covered. {"end":2,"quit":true} is
    // hashed as it stands and becomes {"end":2,"quit":true,"seal":"..."}. The object needs at
    // least one field, since the seal text begins with a comma.
    line.pop_back();
    return line + std::string(kSealKey) + seal + "\"}\n";
}

// Whether `line` ends with the seal of the rest of it.
ReplaySeal SealState(std::string_view line, bool hasSealField) {
    // The tail is the 9 characters of kSealKey, 16 digits, and the closing quote and brace: 27 in
    // all.
    constexpr std::size_t kTail = kSealKey.size() + 16 + 2;
    if (!hasSealField) return ReplaySeal::Missing;
    // The seal must be the last field, spaced as Sealed writes it. One found elsewhere in the
    // object counts as broken, not missing.
    if (line.size() < kTail || line.substr(line.size() - kTail, kSealKey.size()) != kSealKey ||
        line.substr(line.size() - 2) != "\"}") {
        return ReplaySeal::Broken;
    }
    // Puts back the brace that Sealed took off, so the digest runs over the same text as when the
    // line was written.
    const std::string body = std::string(line.substr(0, line.size() - kTail)) + "}";
    // 18 is the 16 digits plus the closing quote and brace.
    const std::string_view seal = line.substr(line.size() - 18, 16);
    return seal == SealOf(body) ? ReplaySeal::Whole : ReplaySeal::Broken;
}

// Counts brackets outside strings without building anything. Whether they pair up is left to the
// JSON reader; here the seventh level open at once is what refuses the line.
bool TooDeep(std::string_view line) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : line) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and a bracket after it is still not counted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Reads one line's fields; the first problem found stops it with a message.
class LineReader {
  public:
    // Keeps references to both, so they must outlive the reader. The error text has to start
    // empty, since ok() judges by that alone.
    LineReader(const json& object, std::string& error) : object_(object), error_(error) {}

    bool ok() const { return error_.empty(); }
    void Fail(std::string message) {
        // The first message wins, so callers may go on checking after a failure without losing the
        // original cause.
        if (error_.empty()) error_ = std::move(message);
    }
    // Every key must be one of `known`.
    void OnlyKeys(std::initializer_list<std::string_view> known) {
        for (const auto& [key, value] : object_.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                Fail("unknown field '" + key + "'");
                return;
            }
        }
    }
    // Null means the key is absent. A key whose value is JSON null gives a real pointer and then
    // fails its type check.
    const json* Field(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    // Returns nullopt both for an absent field and for a bad one; only the bad one sets the error,
    // so callers ask ok() to tell them apart. Negative numbers and ones written with a fraction,
    // such as 3.0, are refused.
    std::optional<std::uint64_t> Count(const char* key, std::uint64_t max) {
        const json* v = Field(key);
        if (!v) return std::nullopt;
        if (!v->is_number_unsigned() || v->get<std::uint64_t>() > max) {
            Fail(std::string("'") + key + "' is not a whole number from 0 to " +
                 std::to_string(max));
            return std::nullopt;
        }
        return v->get<std::uint64_t>();
    }
    std::optional<std::string> Text(const char* key) {
        const json* v = Field(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) {
            Fail(std::string("'") + key + "' is not text");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

  private:
    const json& object_;
    std::string& error_;
};

// The sides are bounded as 64-bit numbers before they are read as int, so a huge value cannot wrap
// into range. `why` is written only on failure.
std::optional<std::pair<int, int>> ScreenOf(const json& v, std::string& why) {
    const auto side = [](const json& s) {
        return s.is_number_unsigned() && s.get<std::uint64_t>() >= 1 &&
               s.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxScreenSide);
    };
    if (!v.is_array() || v.size() != 2 || !side(v[0]) || !side(v[1])) {
        why =
            "'screen' is not [width, height] in pixels from 1 to " + std::to_string(kMaxScreenSide);
        return std::nullopt;
    }
    return std::pair<int, int>{v[0].get<int>(), v[1].get<int>()};
}

// May leave the header partly filled when it returns false; ParseReplay then drops the whole log.
bool ReadHeader(const json& line, ReplayHeader& header, std::string& error) {
    LineReader r(line, error);
    // The version comes before the field names: as the first message wins, a file of another
    // version is reported as such and not for a field unknown here.
    const json* version = r.Field("replay");
    if (!version || !version->is_number_unsigned()) {
        r.Fail("the first line is not a replay header (no \"replay\" version)");
    } else if (version->get<std::uint64_t>() != kReplayVersion) {
        r.Fail("replay version " + version->dump() + " is not known (this program reads " +
               std::to_string(kReplayVersion) + ")");
    }
    r.OnlyKeys({"replay", "scene", "settings", "data", "flags", "screen", "seal"});
    if (auto scene = r.Text("scene")) {
        header.scene = *scene;
    } else {
        r.Fail("the header names no first scene ('scene')");
    }
    if (!r.ok()) return false;
    const json* settings = r.Field("settings");
    // Presence is tested before the [] lookups, which on a const object need the key to exist. The
    // size check then rules out extra keys.
    if (!settings || !settings->is_object() || !settings->contains("path") ||
        !settings->contains("hash") || !(*settings)["path"].is_string() ||
        !(*settings)["hash"].is_string() || settings->size() != 2) {
        r.Fail("'settings' is not {\"path\": text, \"hash\": text}");
        return false;
    }
    header.settingsPath = (*settings)["path"].get<std::string>();
    header.settingsHash = (*settings)["hash"].get<std::string>();
    const json* data = r.Field("data");
    if (!data || !data->is_array()) {
        r.Fail("'data' is not a list of the data folder's files");
        return false;
    }
    for (const json& file : *data) {
        if (!file.is_object() || file.size() != 3 || !file.contains("name") ||
            !file["name"].is_string() || !file.contains("size") ||
            !file["size"].is_number_unsigned() || !file.contains("hash") ||
            !file["hash"].is_string()) {
            r.Fail("an entry of 'data' is not {\"name\": text, \"size\": bytes, \"hash\": text}");
            return false;
        }
        ReplayDataFile entry{file["name"].get<std::string>(), file["size"].get<std::uint64_t>(),
                             file["hash"].get<std::string>()};
        // Names must rise strictly, which refuses duplicates too: "a", "b" passes, while "b", "a"
        // and "a", "a" do not. DescribeFolder sorts by the same comparison.
        if (!header.data.empty() && !(header.data.back().name < entry.name)) {
            r.Fail("the files of 'data' are not in order of name, each once");
            return false;
        }
        header.data.push_back(std::move(entry));
    }
    // Flags and screen may be absent; the header then keeps the values it came with.
    if (const json* flags = r.Field("flags")) {
        if (!flags->is_object()) {
            r.Fail("'flags' is not an object of texts");
            return false;
        }
        for (const auto& [name, value] : flags->items()) {
            if (!value.is_string()) {
                r.Fail("flag '" + name + "' is not text");
                return false;
            }
            header.flags[name] = value.get<std::string>();
        }
    }
    if (const json* screen = r.Field("screen")) {
        std::string why;
        auto size = ScreenOf(*screen, why);
        if (!size) {
            r.Fail(why);
            return false;
        }
        header.screen = *size;
    }
    return r.ok();
}

// An absent list is fine and leaves `out` alone, as the writers omit an empty one. On failure
// `out` may hold the readings before the bad one.
bool ReadClock(const json* v, std::vector<std::int64_t>& out) {
    if (!v) return true;
    if (!v->is_array()) return false;
    for (const json& reading : *v) {
        if (!reading.is_number_integer()) return false;
        out.push_back(reading.get<std::int64_t>());
    }
    return true;
}

// [action, x, y] on the screen, or [action, x, y, wx, wy] with the design point it was made at.
bool ReadPointer(const json& v, RawPointer& out) {
    // Four elements are refused: a design point comes with both coordinates or not at all.
    if (!v.is_array() || (v.size() != 3 && v.size() != 5) || !v[0].is_string()) return false;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        // Checked as a double, before the value is narrowed to float.
        const double c = v[i].get<double>();
        if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate) return false;
    }
    const auto action = ActionNamed(v[0].get<std::string>());
    if (!action) return false;
    const auto at = [&](std::size_t i) { return static_cast<float>(v[i].get<double>()); };
    out = {*action, {at(1), at(2)}, {}, false};
    // ["down",320,48] leaves worldGiven false, while ["down",320,48,640,96] sets it and takes
    // (640,96) as the design point. ReplayFrameLine picks the length by the same flag.
    if (v.size() == 5) {
        out.world = {at(3), at(4)};
        out.worldGiven = true;
    }
    return true;
}

// A digest as written: 16 hex digits.
std::optional<std::uint64_t> ReadHash(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string& text = v.get_ref<const std::string&>();
    // Sixteen digits of 4 bits fill the 64 exactly, so the shifts below lose nothing. Only
    // lower-case letters pass, as HashText writes them.
    if (text.size() != 16) return std::nullopt;
    std::uint64_t hash = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        // Each digit moves the earlier ones up by 4 bits: "1f" at the end of zeros gives 1, then 1
        // * 16 + 15 = 31.
        hash = (hash << 4) | static_cast<std::uint64_t>(digit);
    }
    return hash;
}

// [key, digest], [key, digest, path] or [key, null].
bool ReadStateChange(const json& v, StateChange& out) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3 || !v[0].is_string()) return false;
    out.key = v[0].get<std::string>();
    if (out.key.empty() || out.key.size() > 4096) return false;
    // Null leaves the digest unset, which ReplayFrameLine writes as null again. A path may not
    // follow it.
    if (v[1].is_null()) return v.size() == 2;
    out.hash = ReadHash(v[1]);
    if (!out.hash) return false;
    if (v.size() == 3) {
        if (!v[2].is_string()) return false;
        // An empty path reads the same as no path, so writing the change again gives the
        // two-element form.
        out.name = v[2].get<std::string>();
    }
    return true;
}

// Only "f" is required. Other absent fields leave the frame's members as they were, matching
// ReplayFrameLine, which leaves out what is empty.
bool ReadFrame(const json& line, ReplayFrame& frame, std::string& error) {
    LineReader r(line, error);
    r.OnlyKeys({"f", "dt", "screen", "pointer", "back", "focus", "tasks", "clock", "h", "s"});
    if (!r.ok()) return false;
    const auto number = r.Count("f", kMaxReplayFrames);
    if (!r.ok()) return false;
    // Count lets 0 through, so it is refused here together with a missing number.
    if (!number || *number == 0) {
        r.Fail("'f' is missing or 0 (frames count from 1)");
        return false;
    }
    frame.frame = *number;
    if (const json* dt = r.Field("dt")) {
        // The lower bound is written as a negated >=, so a value that does not compare at all
        // would fail as well.
        if (!dt->is_number() || !(dt->get<double>() >= 0.0) || dt->get<double>() > kMaxStep) {
            r.Fail("'dt' is not a time step from 0 to 0.1 seconds");
            return false;
        }
        frame.dt = dt->get<double>();
    }
    if (const json* screen = r.Field("screen")) {
        std::string why;
        frame.screen = ScreenOf(*screen, why);
        if (!frame.screen) {
            r.Fail(why);
            return false;
        }
    }
    if (const json* pointer = r.Field("pointer")) {
        if (!pointer->is_array()) {
            r.Fail("'pointer' is not a list");
            return false;
        }
        for (const json& p : *pointer) {
            RawPointer raw;
            if (!ReadPointer(p, raw)) {
                r.Fail(
                    "a pointer event is not [\"down\"|\"move\"|\"up\", x, y] on the screen, "
                    "optionally followed by its design point");
                return false;
            }
            frame.pointers.push_back(raw);
        }
    }
    if (const json* back = r.Field("back")) {
        if (!back->is_boolean()) {
            r.Fail("'back' is not true or false");
            return false;
        }
        frame.back = back->get<bool>();
    }
    if (const json* focus = r.Field("focus")) {
        // The whole list is checked before the first value is taken.
        if (!focus->is_array() || !std::all_of(focus->begin(), focus->end(),
                                               [](const json& f) { return f.is_boolean(); })) {
            r.Fail("'focus' is not a list of true and false");
            return false;
        }
        for (const json& f : *focus) frame.focus.push_back(f.get<bool>());
    }
    if (const json* tasks = r.Field("tasks")) {
        if (!tasks->is_array()) {
            r.Fail("'tasks' is not a list");
            return false;
        }
        for (const json& t : *tasks) {
            if (!t.is_array() || t.size() != 2 || !t[0].is_string() || !t[1].is_number_unsigned()) {
                r.Fail("a task is not [origin, number]");
                return false;
            }
            frame.tasks.push_back({t[0].get<std::string>(), t[1].get<std::uint64_t>()});
        }
    }
    if (!ReadClock(r.Field("clock"), frame.clock)) {
        r.Fail("'clock' is not a list of readings in nanoseconds");
        return false;
    }
    if (const json* hash = r.Field("h")) {
        frame.hash = ReadHash(*hash);
        if (!frame.hash) {
            r.Fail("'h' is not a digest of 16 hex digits");
            return false;
        }
    }
    if (const json* states = r.Field("s")) {
        if (!states->is_array()) {
            r.Fail("'s' is not a list");
            return false;
        }
        for (const json& s : *states) {
            StateChange change;
            if (!ReadStateChange(s, change)) {
                r.Fail("a state change is not [key, digest], [key, digest, path] or [key, null]");
                return false;
            }
            frame.states.push_back(std::move(change));
        }
    }
    return r.ok();
}

// Called only for an object that has "end", so once ok() holds after Count, the count is present
// and can be dereferenced.
bool ReadEnd(const json& line, ReplayLog& log, std::string& error) {
    LineReader r(line, error);
    r.OnlyKeys({"end", "quit", "clock", "seal"});
    const auto count = r.Count("end", kMaxReplayFrames);
    if (!r.ok()) return false;
    log.frameCount = *count;
    if (const json* quit = r.Field("quit")) {
        if (!quit->is_boolean()) {
            r.Fail("'quit' is not true or false");
            return false;
        }
        log.quit = quit->get<bool>();
    }
    if (!ReadClock(r.Field("clock"), log.clockAfter)) {
        r.Fail("'clock' is not a list of readings in nanoseconds");
        return false;
    }
    // Frames may lack a line of their own, so the last frame line can lie below the count. Lines
    // for frames 3 and 7 go with an end of 10, but not with an end of 5.
    if (!log.frames.empty() && log.frames.back().frame > log.frameCount) {
        r.Fail("the end line counts " + std::to_string(log.frameCount) +
               " frames, fewer than the frame lines before it");
        return false;
    }
    return true;
}

}  // namespace

std::optional<ReplayLog> ParseReplay(std::string_view text, std::string& error) {
    error.clear();
    if (text.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    ReplayLog log;
    bool ended = false;
    std::size_t number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++number;
        const std::size_t newline = text.find('\n', at);
        // Captures the line number by reference, so the message names the line being read when it
        // is called.
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        // The last line needs its newline too; without it the file counts as cut short even if the
        // JSON happens to be complete.
        if (newline == std::string_view::npos) {
            return fail("the file ends inside this line: it was cut short");
        }
        const std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        // Even a blank line after the end line is refused.
        if (ended) return fail("text after the end line");
        if (TooDeep(line)) return fail("not a replay line (nested too deeply)");
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
        // next.
        const json value = json::parse(line.begin(), line.end(), nullptr, false);
        if (value.is_discarded() || !value.is_object()) {
            return fail("not a JSON object");
        }
        std::string why;
        // The first line is read as the header whatever its fields are, so an end line in that
        // place fails for lacking a version.
        if (number == 1) {
            if (!ReadHeader(value, log.header, why)) return fail(why);
            log.headerSeal = SealState(line, value.contains("seal"));
        } else if (value.contains("end")) {
            if (!ReadEnd(value, log, why)) return fail(why);
            log.endSeal = SealState(line, value.contains("seal"));
            ended = true;
        } else {
            ReplayFrame frame;
            if (!ReadFrame(value, frame, why)) return fail(why);
            // Numbers must rise strictly; gaps are allowed, repeats are not.
            if (!log.frames.empty() && frame.frame <= log.frames.back().frame) {
                return fail("frame " + std::to_string(frame.frame) + " comes after frame " +
                            std::to_string(log.frames.back().frame));
            }
            log.frames.push_back(std::move(frame));
        }
    }
    if (!ended) {
        error = "the file ends without its end line (" + std::to_string(number) +
                " lines): it was cut short";
        return std::nullopt;
    }
    return log;
}

std::string ReplayHeaderLine(const ReplayHeader& header) {
    // Made an array explicitly, so that an empty folder is written as [] and not null, which
    // ReadHeader would refuse. The flags below are made an object for the same reason.
    ordered data = ordered::array();
    for (const auto& file : header.data) {
        data.push_back({{"name", file.name}, {"size", file.size}, {"hash", file.hash}});
    }
    ordered flags = ordered::object();
    for (const auto& [name, value] : header.flags) flags[name] = value;
    const ordered line = {
        {"replay", kReplayVersion},
        {"scene", header.scene},
        {"settings", {{"path", header.settingsPath}, {"hash", header.settingsHash}}},
        {"data", std::move(data)},
        {"flags", std::move(flags)},
        {"screen", {header.screen.first, header.screen.second}}};
    return Sealed(JsonLine(line));
}

// Returns an empty string when both seals are whole. The header is judged first, so its problem
// hides one of the end line.
std::string SealProblem(const ReplayLog& log) {
    const auto problem = [](ReplaySeal seal, const char* line) -> std::string {
        switch (seal) {
            case ReplaySeal::Whole:
                return {};
            case ReplaySeal::Missing:
                return std::string("its ") + line +
                       " has no seal: it was not written by --record, or was edited";
            case ReplaySeal::Broken:
                return std::string("its ") + line +
                       " was edited after the recording (its seal does not match it)";
        }
        return {};
    };
    if (std::string why = problem(log.headerSeal, "header"); !why.empty()) return why;
    return problem(log.endSeal, "end line");
}

// Fields holding nothing are left out, so a frame with only its number 12 becomes {"f":12}. Frame
// lines carry no seal.
std::string ReplayFrameLine(const ReplayFrame& frame) {
    ordered line = {{"f", frame.frame}};
    if (frame.dt) line["dt"] = *frame.dt;
    if (frame.screen) line["screen"] = {frame.screen->first, frame.screen->second};
    if (!frame.pointers.empty()) {
        ordered pointers = ordered::array();
        for (const RawPointer& p : frame.pointers) {
            if (p.worldGiven) {
                pointers.push_back(
                    {ActionName(p.action), p.position.x, p.position.y, p.world.x, p.world.y});
            } else {
                pointers.push_back({ActionName(p.action), p.position.x, p.position.y});
            }
        }
        line["pointer"] = std::move(pointers);
    }
    if (frame.back) line["back"] = true;
    if (!frame.focus.empty()) line["focus"] = frame.focus;
    if (!frame.tasks.empty()) {
        ordered tasks = ordered::array();
        for (const auto& t : frame.tasks) tasks.push_back({t.key, t.ordinal});
        line["tasks"] = std::move(tasks);
    }
    if (!frame.clock.empty()) line["clock"] = frame.clock;
    if (frame.hash) line["h"] = HashText(*frame.hash);
    if (!frame.states.empty()) {
        ordered states = ordered::array();
        for (const StateChange& s : frame.states) {
            // The unset digest has to be tested first, since the other two branches dereference
            // it. The three shapes are the ones ReadStateChange accepts.
            if (!s.hash)
                states.push_back({s.key, nullptr});
            else if (s.name.empty())
                states.push_back({s.key, HashText(*s.hash)});
            else
                states.push_back({s.key, HashText(*s.hash), s.name});
        }
        line["s"] = std::move(states);
    }
    return JsonLine(line);
}

// "quit" is written whether true or false, while the clock appears only if there are readings.
std::string ReplayEndLine(std::uint64_t frameCount, bool quit,
                          const std::vector<std::int64_t>& clock) {
    ordered line = {{"end", frameCount}, {"quit", quit}};
    if (!clock.empty()) line["clock"] = clock;
    return Sealed(JsonLine(line));
}

// Seals are worked out afresh from the lines; the seal states held in the log play no part. Frames
// are written in the order given, so they must already rise for ParseReplay to take the text back.
std::string FormatReplay(const ReplayLog& log) {
    std::string text = ReplayHeaderLine(log.header);
    for (const auto& frame : log.frames) text += ReplayFrameLine(frame);
    return text + ReplayEndLine(log.frameCount, log.quit, log.clockAfter);
}

std::string HashText(std::uint64_t h) {
    // 16 digits and the terminating zero. The padding keeps the width fixed, 31 becoming
    // 000000000000001f, and both ReadHash and SealState count on that width.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Gives the same text as FileHash for a file holding the same bytes, so the two can be compared.
std::string ContentHash(std::string_view bytes) { return HashText(HashMore(kHashStart, bytes)); }

std::optional<std::string> FileHash(const std::filesystem::path& file) {
    // Read in pieces: a large file costs no more memory than a small one.
    std::uint64_t h = kHashStart;
    // A true result here means the reading failed, and the digest of the part already read is
    // dropped.
    if (ReadPieces(file, [&h](std::string_view piece) {
            h = HashMore(h, piece);
            return true;
        })) {
        return std::nullopt;
    }
    return HashText(h);
}

std::vector<ReplayDataFile> DescribeFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<ReplayDataFile> files;
    std::error_code ec;
    // A folder that does not exist gives an empty list, the same as one without files.
    if (!fs::is_directory(folder, ec)) return files;
    // Errors go into `ec` instead of being thrown. Stepping overwrites it, so trouble with a
    // single entry does not end the walk, while trouble in stepping does.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        ReplayDataFile file;
        // Relative to the folder and with forward slashes, so names match across platforms and
        // wherever the folder lies.
        file.name = it->path().lexically_relative(folder).generic_string();
        file.size = it->file_size(ec);
        // This word is not 16 hex digits, so it cannot equal the digest of a file that was read.
        file.hash = FileHash(it->path()).value_or("unreadable");
        files.push_back(std::move(file));
    }
    // The walk comes in no set order, while ReadHeader demands names in rising order.
    std::sort(files.begin(), files.end(),
              [](const ReplayDataFile& a, const ReplayDataFile& b) { return a.name < b.name; });
    return files;
}

// Reports the first difference only, and an empty string when there is none. Files are matched by
// name, so neither list needs to be sorted.
std::string FolderDifference(const std::vector<ReplayDataFile>& recorded,
                             const std::vector<ReplayDataFile>& now) {
    for (const auto& file : recorded) {
        auto it = std::find_if(now.begin(), now.end(),
                               [&](const ReplayDataFile& f) { return f.name == file.name; });
        if (it == now.end()) return file.name + " is missing";
        // Size goes before digest because a changed length makes the plainer message.
        if (it->size != file.size) {
            return file.name + " has " + std::to_string(it->size) + " bytes, the recorded one " +
                   std::to_string(file.size);
        }
        if (it->hash != file.hash) {
            return file.name + " holds other bytes (hash " + it->hash + ", recorded " + file.hash +
                   ")";
        }
    }
    // The first pass cannot see files that are only in `now`. With a and b recorded and a, b and c
    // present, it finds nothing and this one names c.
    for (const auto& file : now) {
        auto it = std::find_if(recorded.begin(), recorded.end(),
                               [&](const ReplayDataFile& f) { return f.name == file.name; });
        if (it == recorded.end()) return file.name + " was not there when the run was recorded";
    }
    return {};
}

}  // namespace engine
