/*
 * Accounts for what the game keeps on the device: it lists it in words for a parent, exports it as
 * one JSON document, deletes all of it, and removes old logs. FilesOf finds the files of a kind by
 * name prefix in the data and analytics folders, and List, Export and DeleteEverything build on
 * it. The store, the consent SDK and the collector may each be null, and their part is then
 * skipped or left empty. RemoveExpired works on the folders it is given and leaves the store, the
 * consent answer and the remote configuration cache alone.
 */
#include "services/KeptData.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/analytics/CollectorSender.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/analytics/JsonLinesFile.h"
#include "platform/analytics/SqliteEventQueue.h"
#include "platform/consent/ConsentSdk.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/UtcTime.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStore.h"
#include "services/Patients.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The names come from the classes that own the files, so a rename there is followed here. They
// serve as prefixes in Matching.
const std::string kStoreFile(store::SqliteStore::kFileName);
const std::string kAnalyticsFile(analytics::JsonLinesAnalytics::kFileName);
// The desktop's queue to the collector, with its journals (the page keeps it in an item of the
// browser's storage, which its sender erases).
const std::string kQueueFile(analytics::SqliteEventQueue::kFileName);
const std::string kCrashLogFile(analytics::JsonLinesCrashLog::kFileName);
// "crash-report.json" and the reports kept under "crash-report-<time>.json".
const std::string kCrashReports = "crash-report";
const std::string kConsentFile = consent::LocalConsent::kFile;
const std::string kRemoteConfigFile = remoteconfig::HttpRemoteConfig::kCacheFile;

// The patient and route keys; every other key of the store is a setting.
const std::set<std::string, std::less<>> kPatientKeys = {"CharacterSelected", "GamePlay"};

// A line file and its turned-over generation may each reach the cap, with a line over it.
constexpr std::size_t kMaxLinesFileBytes = analytics::JsonLinesFile::kMaxBytes + 64 * 1024;
constexpr std::size_t kMaxReportBytes = 256 * 1024;

// compare clamps the length to the text, so a text shorter than the prefix is simply unequal:
// "crash" does not start with "crash-report", and nothing throws.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A float goes through JSON and keeps its fraction mark: 1.0f gives "1.0" where the int 1 gives
// "1". Any type besides int, float and string would make the last std::get throw.
std::string ValueText(const store::KeyValueStore::Value& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) return json(*f).dump();
    return std::get<std::string>(value);
}

// Keeps the stored type in the export: the int 3 becomes 3, the text "3" stays a string.
json ValueJson(const store::KeyValueStore::Value& value) {
    return std::visit([](const auto& v) { return json(v); }, value);
}

// Counts regular files alone. A link is not followed and gives 0, as does a missing file, so
// callers can add sizes up without checks of their own.
std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    if (ec || !fs::is_regular_file(status)) return 0;
    const auto size = fs::file_size(file, ec);
    // On failure file_size returns the largest value of its type, which would wreck a sum, so the
    // error code decides.
    return ec ? 0 : size;
}

std::uintmax_t SizeOf(const std::vector<fs::path>& files) {
    std::uintmax_t total = 0;
    for (const auto& f : files) total += SizeOf(f);
    return total;
}

// The file's text, or none with the problem.
std::optional<std::string> Read(const fs::path& file, std::size_t cap, std::string& problem) {
    std::string text;
    const engine::Problem read = engine::ReadCapped(file, cap, text);
    // Written on success too, so a caller that reuses one string does not keep the text of an
    // earlier failure.
    problem = read.why();
    if (read) return std::nullopt;
    return text;
}

// Each line of a JSON-lines file as its object; a line that does not read is kept as its text.
json Lines(const std::vector<fs::path>& files) {
    json lines = json::array();
    for (const auto& file : files) {
        std::string problem;
        const auto text = Read(file, kMaxLinesFileBytes, problem);
        if (!text) {
            // One unreadable file leaves a note in its place and the remaining files are still
            // read.
            lines.push_back({{"unreadable", file.filename().string()}, {"problem", problem}});
            continue;
        }
        std::istringstream in(*text);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            try {
                lines.push_back(json::parse(line));
            } catch (const json::exception&) {
                // A line cut short, for instance by a crash in the middle of a write, is not lost:
                // it goes in as a plain string among the objects.
                lines.push_back(line);
            }
        }
    }
    return lines;
}

// Counts line ends, so a last line without one is left out and a file that cannot be read adds
// nothing: "a", a line end and "b" count as 1, though Lines would give two entries.
std::size_t LineCount(const std::vector<fs::path>& files) {
    std::size_t count = 0;
    for (const auto& file : files) {
        std::string problem;
        if (const auto text = Read(file, kMaxLinesFileBytes, problem))
            count += static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));
    }
    return count;
}

// A whole JSON file, or what kept it from being read.
json Document(const fs::path& file, std::size_t cap) {
    std::string problem;
    const auto text = Read(file, cap, problem);
    // An object with "unreadable" tells a file that could not be read from one that was read but
    // is not JSON, which comes back below as its raw text.
    if (!text) return {{"unreadable", file.filename().string()}, {"problem", problem}};
    try {
        return json::parse(*text);
    } catch (const json::exception&) {
        return *text;
    }
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The kept files of `folder` whose names begin with `name`: regular files and links (never
// followed), never a folder.
std::vector<fs::path> Matching(const fs::path& folder, const std::string& name) {
    // A prefix match picks up turned-over generations, journals and timed reports along with the
    // main file. The reverse also holds: a new file whose name begins with one of these prefixes
    // is listed and deleted with that kind.
    std::vector<fs::path> files;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a missing folder gives an empty list, and a failure
    // part way ends the loop with the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!StartsWith(entry, name)) continue;
        std::error_code statusError;
        // symlink_status looks at the link itself, so a link to a folder is taken as a link and
        // not dropped as a folder.
        const auto status = it->symlink_status(statusError);
        if (statusError || fs::is_directory(status)) continue;
        files.push_back(it->path());
    }
    // Directory order is unspecified, so the list is sorted to make the export run from old to
    // new. Within one generation plain path order applies, and since '-' sorts before '.', a
    // "crash-report-<time>.json" comes before "crash-report.json".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        // The older generation first: "analytics.jsonl.1" before "analytics.jsonl".
        const bool aOlder = a.extension() == ".1", bOlder = b.extension() == ".1";
        if (aOlder != bOlder) return aOlder;
        return a < b;
    });
    return files;
}

}  // namespace

// The list DeleteEverything walks, so a new kind of kept file has to be added here to be deleted
// with the rest. It is built on the first call from this file's strings, which must be initialised
// by then.
const std::vector<std::string>& KeptData::kFileNames() {
    static const std::vector<std::string> names = {
        kStoreFile,    kConsentFile,  kAnalyticsFile,    kQueueFile,
        kCrashLogFile, kCrashReports, kRemoteConfigFile,
    };
    return names;
}

// Both pointers are kept as given and may be null: without a store the settings are empty, and
// without a consent SDK there is nothing to reset.
KeptData::KeptData(fs::path dataDir, fs::path analyticsDir, store::KeyValueStore* store,
                   consent::ConsentSdk* consent)
    : dataDir_(std::move(dataDir)),
      analyticsDir_(std::move(analyticsDir)),
      store_(store),
      consent_(consent) {}

std::vector<fs::path> KeptData::Folders() const {
    std::vector<fs::path> folders = {dataDir_};
    // When both paths are the same the folder is listed once; otherwise each file would be counted
    // and exported twice. The paths are compared as written, so one folder should be given in one
    // spelling.
    if (analyticsDir_ != dataDir_) folders.push_back(analyticsDir_);
    return folders;
}

// Files of the data folder come first, then those of the analytics folder, each group in the order
// of Matching.
std::vector<fs::path> KeptData::FilesOf(const std::string& name) const {
    std::vector<fs::path> files;
    for (const auto& folder : Folders()) {
        auto found = Matching(folder, name);
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

// Steps by 1024 with one decimal: 1023 gives "1023 bytes", 1536 gives "1.5 KB" and 1048576 gives
// "1.0 MB". The unit is chosen before rounding, so 1048575 reads "1024.0 KB".
std::string KeptData::SizeText(std::uintmax_t bytes) {
    if (bytes < 1024) return Plural(static_cast<std::size_t>(bytes), "byte", "bytes");
    char text[32];
    const double kb = static_cast<double>(bytes) / 1024.0;
    if (kb < 1024.0) {
        std::snprintf(text, sizeof text, "%.1f KB", kb);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", kb / 1024.0);
    }
    return text;
}

// Each kind adds its item even when nothing is kept, so the list has the same six entries in the
// same order, and their ids do not change with the language.
std::vector<KeptData::Item> KeptData::List(const engine::Words& words) const {
    using engine::Fill;
    // Each number goes in where the language's sentence puts it, in the form its count takes.
    auto numbered = [](const std::string& form, std::size_t n) {
        return Fill(form, {{"n", std::to_string(n)}});
    };
    auto both = [&](const std::string& first, const std::string& second) {
        return Fill(words.Tr("parent's corner: two parts of one line of the list, joined",
                             "{first}, {second}"),
                    {{"first", first}, {"second", second}});
    };
    std::vector<Item> items;
    // A missing store becomes an empty map, so the loop and the lookups below need no null check.
    const store::KeyValueStore::Values values =
        store_ ? store_->Entries() : store::KeyValueStore::Values{};

    Item settings{"settings", words.Tr("parent's corner: a kind of kept data", "Settings"), "", 0};
    const std::string noPatient =
        words.Tr("parent's corner: no patient was chosen so far", "none chosen yet");
    Item patient{"patient", words.Tr("parent's corner: a kind of kept data", "Chosen patient"),
                 noPatient, 0};
    std::size_t settingCount = 0;
    for (const auto& [key, value] : values) {
        // The size is that of the key and the value's text, not of the store's file: "musicVolume"
        // holding 1 counts as 11 + 1 = 12 bytes.
        const std::uintmax_t bytes = key.size() + ValueText(value).size();
        if (kPatientKeys.count(key)) {
            // The patient keys add to the patient's size but not to the count of settings.
            patient.bytes += bytes;
        } else {
            settings.bytes += bytes;
            ++settingCount;
        }
    }
    // No stored value means no setting was kept yet. With one, the text must be exactly "1" to be
    // called on; any other value is called off.
    const auto sound = values.find("musicVolume");
    settings.words =
        both(sound == values.end()
                 ? words.Tr("parent's corner: no settings were kept so far", "none yet")
             : ValueText(sound->second) == "1"
                 ? words.Tr("parent's corner: the kept sound setting", "sound on")
                 : words.Tr("parent's corner: the kept sound setting", "sound off"),
             numbered(words.TrPlural("parent's corner: how many settings are kept, {n} is a number",
                                     "{n} value in all", "{n} values in all",
                                     static_cast<long>(settingCount)),
                      settingCount));
    if (const auto chosen = values.find("CharacterSelected"); chosen != values.end()) {
        // The stored index starts at zero, so 0 is shown as patient 1. A value that is not an int
        // is treated as no choice.
        const int* p = std::get_if<int>(&chosen->second);
        patient.words =
            p ? Fill(words.Tr("parent's corner: the chosen patient, {number} of {all}",
                              "patient {number} of {all}"),
                     {{"number", std::to_string(*p + 1)}, {"all", std::to_string(kPatients)}})
              : noPatient;
    }
    items.push_back(settings);
    items.push_back(patient);

    Item answer{"consent", words.Tr("parent's corner: a kind of kept data", "Consent answer"),
                words.Tr("parent's corner: the consent form was not answered", "not given"), 0};
    const auto consentFiles = FilesOf(kConsentFile);
    // The size covers matching files in both folders, while the answer itself is read from the
    // data folder alone.
    answer.bytes = SizeOf(consentFiles);
    std::string problem;
    // If the file is missing or cannot be read the words stay "not given"; text that was read but
    // does not parse is reported as damaged instead.
    if (const auto text =
            Read(dataDir_ / kConsentFile, consent::LocalConsent::kMaxFileBytes, problem)) {
        if (const auto kept = consent::LocalConsent::ParseKept(*text, problem)) {
            const std::string version = std::to_string(kept->version);
            // The cuts below need the full form: characters 0 to 9 are the date and 11 to 15 the
            // time. substr(11, 5) throws on a text shorter than 11 characters, so givenAt has to
            // be empty or complete here.
            if (!kept->givenAt.empty()) {
                // "2027-01-02T09:30:00Z" is said "2027-01-02 09:30 UTC".
                answer.words = Fill(
                    kept->consented
                        ? words.Tr("parent's corner: the kept consent answer, with when it was "
                                   "given ({date} {time} UTC) and the version of the form's text",
                                   "yes, given {date} {time} UTC, text version {version}")
                        : words.Tr("parent's corner: the kept consent answer, with when it was "
                                   "given ({date} {time} UTC) and the version of the form's text",
                                   "no, given {date} {time} UTC, text version {version}"),
                    {{"date", kept->givenAt.substr(0, 10)},
                     {"time", kept->givenAt.substr(11, 5)},
                     {"version", version}});
            } else {
                answer.words =
                    Fill(kept->consented
                             ? words.Tr("parent's corner: the kept consent answer, given at a time "
                                        "nobody wrote down, and the version of the form's text",
                                        "yes, at a time not written down, text version {version}")
                             : words.Tr("parent's corner: the kept consent answer, given at a time "
                                        "nobody wrote down, and the version of the form's text",
                                        "no, at a time not written down, text version {version}"),
                         {{"version", version}});
            }
        } else {
            answer.words = words.Tr("parent's corner: a kept consent answer that cannot be read",
                                    "a damaged answer, which counts as none");
        }
    }
    items.push_back(answer);

    // The events on their way to the studio are counted with the analytics events they copy.
    const auto analyticsFiles = FilesOf(kAnalyticsFile);
    Item events{
        "analytics", words.Tr("parent's corner: a kind of kept data", "Analytics events"),
        numbered(
            words.TrPlural("parent's corner: how many analytics events are kept, {n} is a number",
                           "{n} event", "{n} events", static_cast<long>(LineCount(analyticsFiles))),
            LineCount(analyticsFiles)),
        SizeOf(analyticsFiles)};
    analytics::EventQueue* queue = collector_ ? collector_->queue() : nullptr;
    // A live queue can tell how many events wait. Without one, a queue file left on disk shows
    // that some do, but not how many, so the words then give no number.
    if (queue) {
        events.words = both(
            events.words, numbered(words.TrPlural("parent's corner: how many of the events are not "
                                                  "yet sent to the studio, {n} is a number",
                                                  "{n} not yet sent", "{n} not yet sent",
                                                  static_cast<long>(queue->size())),
                                   queue->size()));
        events.bytes += queue->bytes();
    } else if (const auto queueFiles = FilesOf(kQueueFile); !queueFiles.empty()) {
        events.words = both(events.words,
                            words.Tr("parent's corner: some events are not yet sent to the studio",
                                     "some not yet sent"));
        events.bytes += SizeOf(queueFiles);
    }
    items.push_back(events);

    const auto crashLines = FilesOf(kCrashLogFile);
    // Each report is a file of its own, so reports are counted by file, while the crash log's
    // notes are counted by line.
    const auto reports = FilesOf(kCrashReports);
    items.push_back(
        {"crashLog", words.Tr("parent's corner: a kind of kept data", "Crash reports"),
         both(
             numbered(
                 words.TrPlural("parent's corner: how many crash reports are kept, {n} is a number",
                                "{n} crash report", "{n} crash reports",
                                static_cast<long>(reports.size())),
                 reports.size()),
             numbered(words.TrPlural(
                          "parent's corner: how many notes of what the game did are kept for crash "
                          "reports, {n} is a number",
                          "{n} note of what the game did", "{n} notes of what the game did",
                          static_cast<long>(LineCount(crashLines))),
                      LineCount(crashLines))),
         SizeOf(crashLines) + SizeOf(reports)});

    const auto remote = FilesOf(kRemoteConfigFile);
    items.push_back({"remoteConfig",
                     words.Tr("parent's corner: a kind of kept data", "Remote configuration cache"),
                     remote.empty()
                         ? words.Tr("parent's corner: nothing of this kind is kept", "none")
                         : words.Tr("parent's corner: what the remote configuration cache holds",
                                    "the ad switches last fetched"),
                     SizeOf(remote)});
    return items;
}

// Every section is written even when empty, so a reader of the copy can count on the same keys.
// Nothing kept is changed by it.
json KeptData::Export(engine::WallClock::TimePoint now) const {
    json document;
    document["game"] = "Pocket Clinic";
    document["savedAt"] = engine::UtcText(now);
    json what = json::array();
    // The copy is a file of records: its words stay in English, whatever the run's language.
    for (const Item& item : List(engine::Words{})) {
        what.push_back(
            {{"what", item.title}, {"words", item.words}, {"bytes", item.bytes}, {"id", item.id}});
    }
    document["contents"] = std::move(what);
    // Starts as an object so that a missing or empty store is written as {} and not as null.
    json stored = json::object();
    if (store_) {
        for (const auto& [key, value] : store_->Entries()) stored[key] = ValueJson(value);
    }
    document["store"] = std::move(stored);
    const fs::path consentFile = dataDir_ / kConsentFile;
    // null says that no answer is kept. A file that is there but cannot be read, such as a link
    // that leads nowhere, gives the "unreadable" object instead.
    document["consent"] = fs::exists(fs::symlink_status(consentFile))
                              ? Document(consentFile, consent::LocalConsent::kMaxFileBytes)
                              : json(nullptr);
    document["analytics"] = Lines(FilesOf(kAnalyticsFile));
    // The queue's events as they would be sent; each is one line of the analytics too.
    json unsent = json::array();
    if (analytics::EventQueue* queue = collector_ ? collector_->queue() : nullptr) {
        for (const auto& item : queue->Peek(queue->size(), SIZE_MAX)) {
            // With exceptions turned off a bad body comes back as a discarded value, and the event
            // is then exported as its raw text.
            json event = json::parse(item.body, nullptr, false);
            unsent.push_back(event.is_discarded() ? json(item.body) : std::move(event));
        }
    }
    document["analyticsNotYetSent"] = std::move(unsent);
    document["crashLog"] = Lines(FilesOf(kCrashLogFile));
    json reports = json::object();
    // A report's file name is its key, so each one can be matched to its file.
    for (const auto& report : FilesOf(kCrashReports))
        reports[report.filename().string()] = Document(report, kMaxReportBytes);
    document["crashReports"] = std::move(reports);
    const fs::path remoteFile = dataDir_ / kRemoteConfigFile;
    document["remoteConfiguration"] =
        fs::exists(fs::symlink_status(remoteFile))
            ? Document(remoteFile, remoteconfig::HttpRemoteConfig::kMaxCacheBytes)
            : json(nullptr);
    return document;
}

// The owners let go first: the store erases, the consent SDK resets and the collector forgets, and
// then the files are removed by name. A failure is added to problems and the rest still goes on.
// The result counts the files removed by the loop here, not what the owners erased themselves.
int KeptData::DeleteEverything(std::vector<std::string>& problems) const {
    // A missing store is no problem; one that fails to erase is.
    if (store_ && !store_->Erase()) problems.push_back("the store's file could not be removed");
    if (consent_) consent_->Reset();
    // The sender sends nothing more and erases its queue before its files go.
    if (collector_) collector_->Forget();
    int removed = 0;
    for (const std::string& name : kFileNames()) {
        // Prefix matching also takes the journals SQLite names after its database file, which
        // could otherwise still hold deleted data.
        for (const fs::path& file : FilesOf(name)) {
            std::error_code ec;
            // remove returns false without an error when the file has gone in the meantime, which
            // counts neither as removed nor as a problem. For a link it removes the link, not its
            // target.
            if (fs::remove(file, ec)) {
                ++removed;
            } else if (ec) {
                problems.push_back(file.string() + ": " + ec.message());
            }
        }
    }
    // Logs the whole list, including entries the caller had put there before the call.
    for (const std::string& problem : problems)
        spdlog::error("kept data: cannot delete {}", problem);
    return removed;
}

// Returns the bare names of the removed files, so a name can occur twice when it was removed from
// two folders. Failures are logged and do not stop the run.
std::vector<std::string> KeptData::RemoveExpired(const std::vector<fs::path>& folders, int days,
                                                 fs::file_time_type now) {
    std::vector<std::string> removed;
    // With days at 30 the limit lies 720 hours before now: a file last written 721 hours ago goes,
    // one written exactly 720 hours ago stays.
    const auto oldest = now - std::chrono::hours(24) * days;
    for (const fs::path& folder : folders) {
        for (const std::string& name : {kAnalyticsFile, kCrashLogFile, kCrashReports}) {
            for (const fs::path& file : Matching(folder, name)) {
                std::error_code ec;
                const auto status = fs::symlink_status(file, ec);
                // Checked before the time is read, because last_write_time follows links and would
                // give the age of the target.
                if (ec || !fs::is_regular_file(status)) continue;
                const auto written = fs::last_write_time(file, ec);
                // A file whose time cannot be read is kept, since its age is unknown.
                if (ec || written >= oldest) continue;
                if (fs::remove(file, ec)) {
                    removed.push_back(file.filename().string());
                } else if (ec) {
                    spdlog::warn("kept data: cannot remove the expired {}: {}", file.string(),
                                 ec.message());
                }
            }
        }
        // The queue to the collector and its journals are one: when the last of them was
        // written longer ago, every event in it is older and none has been sent since, so all
        // of it goes; while one of them is newer, all of it stays.
        const auto queueFiles = Matching(folder, kQueueFile);
        // Starts true only if there is a queue at all, and the loop can only turn it false. With a
        // limit of 30 days, a database written 40 days ago and a journal written 2 days ago both
        // stay.
        bool expired = !queueFiles.empty();
        for (const fs::path& file : queueFiles) {
            std::error_code statusError, timeError;
            const bool regular = fs::is_regular_file(fs::symlink_status(file, statusError));
            const auto written = fs::last_write_time(file, timeError);
            // An error or anything but a regular file also keeps the whole queue, so no part is
            // removed while the age of another is unknown.
            if (statusError || timeError || !regular || written >= oldest) expired = false;
        }
        // The choice is made once for the set: either all the files are walked or an empty list
        // is.
        for (const fs::path& file : expired ? queueFiles : std::vector<fs::path>{}) {
            std::error_code ec;
            if (fs::remove(file, ec)) {
                removed.push_back(file.filename().string());
            } else if (ec) {
                spdlog::warn("kept data: cannot remove the expired {}: {}", file.string(),
                             ec.message());
            }
        }
    }
    // A run that removed nothing writes no summary line.
    if (!removed.empty()) {
        spdlog::info("kept data: removed {} file(s) last written over {} day(s) ago",
                     removed.size(), days);
    }
    return removed;
}
