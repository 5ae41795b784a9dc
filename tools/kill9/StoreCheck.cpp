// store-check DATA_DIR [--previous SNAPSHOT] [--write SNAPSHOT] [--saves LOG [--ended]]
//
// Looks at the store a killed game left in DATA_DIR as the game's next start would find it, and
// says whether it holds what the game saved: SQLite's integrity check passes, the file holds only
// the store's table, every row reads as the type it was written with, every key the game keeps
// changing is in its range, and the values the game saves together are there together. With
// --previous (what the check before wrote with --write) it also holds the store to the earlier
// one: no key is lost or changes its type, a value no save of a later run changes is the same,
// and a flag that is only ever raised stays raised.
//
// With --saves, the log of the run (played with SPDLOG_LEVEL=debug, so that the store says each
// save as it starts and once it is on disk) tells what the run saved: every key it saved must
// hold the value it was last saved with, and, with --previous, every other key the value it had
// before (a snapshot that does not exist yet stands for a folder that had no store), so a save
// that never reached the disk or a value that moved without a save is found. The last save of a
// killed run that started but was not said to be on disk may be there whole or not at all; with
// --ended (the run ended by itself) it must not be there.
//
// The files are read from a copy, so the folder stays exactly as the kill left it. Prints one
// line per problem and exits 1 when there is any; 0 with a line of the key count otherwise.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/Patients.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFileName = "store.sqlite3";
constexpr const char* kTableSql =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

// A value as the store keeps it: the type it was written with, and the value.
struct Value {
    std::string type;
    json value;
    bool operator==(const Value&) const = default;
};
using Values = std::map<std::string, Value>;

// The keys a long play keeps saving, with the values they may hold. Every other key is written
// once (first-run defaults, the remote configuration's defaults) and must keep its value.
struct Changing {
    const char* key;
    const char* type;
    double low, high;
    bool onlyRises;  // a flag that is raised once and never lowered
};
constexpr Changing kChanging[] = {
    {"CharacterSelected", "int", 0, kPatients - 1, false},
    {"GamePlay", "int", 0, 1, false},
    {"Loading", "int", 0, 2, false},
    {"musicVolume", "int", 0, 1, false},
    {"firsttimeenter", "int", 0, 1, true},
    {"Interstitial_Call_After", "float", -1e9, 1e9, false},
};

// Keys one save writes together: either all of them are in the store or none.
const std::vector<std::vector<std::string>> kSavedTogether = {
    // The first-run defaults and the moment of the first run.
    {"settingsDone110",
     "PlayerInfo",
     "Coins",
     "PlayingFirstTime",
     "MainMenu",
     "soundVolume",
     "FreeSpin",
     "Timer",
     "Guest",
     "Skip",
     "CharacterSelected",
     "CurrentText",
     "GamePlay",
     "musicVolume",
     "Day1Reward",
     "Day2Reward",
     "Day3Reward",
     "Day4Reward",
     "Day5Reward",
     "Day6Reward",
     "Day7Reward",
     "sysString"},
    // The remote configuration's values, saved by the first interstitial count.
    {"firsttimeenter",
     "Interstitial_Call_After",
     "show_banner_ad",
     "show_appopen_ad",
     "show_mrec_ad",
     "show_interstitial_ad",
     "show_rewarded_ad",
     "interstitial_after_attempt",
     "banner_ad_retry_delay",
     "interstitial_ad_retry_delay",
     "rewarded_ad_retry_delay",
     "mrec_ad_retry_delay",
     "appopenad_retry_delay",
     "banner_ad_refresh_rate",
     "interstitial_ad_refresh_rate",
     "rewarded_ad_refresh_rate",
     "mrec_ad_refresh_rate",
     "appopenad_refresh_rate",
     "appopen_splash_delay_count",
     "cross_promo_game_id",
     "cross_promo_game_image"},
};

const Changing* ChangingKey(const std::string& key) {
    for (const Changing& c : kChanging) {
        if (key == c.key) return &c;
    }
    return nullptr;
}

class Checker {
  public:
    void Problem(const std::string& text) {
        std::printf("store-check: %s\n", text.c_str());
        ++problems_;
    }
    int problems() const { return problems_; }

  private:
    int problems_ = 0;
};

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string Text(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// Runs `sql` and hands each row to `row`; false (with the problem noted) if it failed.
template <typename Row>
bool Each(sqlite3* db, const char* sql, Checker& check, Row row) {
    Stmt stmt;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt.s, nullptr) != SQLITE_OK) {
        check.Problem(std::string(sql) + ": " + sqlite3_errmsg(db));
        return false;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt.s)) == SQLITE_ROW) row(stmt.s);
    if (rc != SQLITE_DONE) {
        check.Problem(std::string(sql) + ": " + sqlite3_errmsg(db));
        return false;
    }
    return true;
}

std::optional<Value> Decode(sqlite3_stmt* row) {
    const std::string type = Text(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    if (type == "int" && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (v >= -2147483648LL && v <= 2147483647LL) return Value{type, v};
    } else if (type == "float" && storage == SQLITE_FLOAT) {
        return Value{type, sqlite3_column_double(row, 2)};
    } else if (type == "float" && storage == SQLITE_NULL) {
        return Value{type, nullptr};  // a NaN
    } else if (type == "text" && storage == SQLITE_TEXT) {
        return Value{type, Text(row, 2)};
    }
    return std::nullopt;
}

// The store as SQLite recovers it from the files (the database and its journals), read from a
// copy so that the recovery leaves the folder as it is.
std::optional<Values> ReadStore(const fs::path& dataDir, Checker& check) {
    const fs::path file = dataDir / kFileName;
    if (!fs::exists(file)) return Values{};  // killed before the store was created
    const fs::path copy = fs::temp_directory_path() / ("store-check-" + std::to_string(getpid()));
    fs::remove_all(copy);
    struct RemoveCopy {
        const fs::path& copy;
        ~RemoveCopy() {
            std::error_code ec;
            fs::remove_all(copy, ec);
        }
    } removeCopy{copy};
    fs::create_directories(copy);
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const fs::path from = dataDir / (std::string(kFileName) + suffix);
        if (fs::exists(from)) fs::copy_file(from, copy / from.filename());
    }
    Values values;
    bool read = false;
    {
        Db db;
        if (sqlite3_open_v2((copy / kFileName).c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            check.Problem("cannot open the store: " + std::string(sqlite3_errmsg(db.db)));
        } else {
            std::vector<std::string> integrity, objects;
            bool table = false;  // a file killed before the store set it up has none
            read = Each(db.db, "PRAGMA integrity_check", check,
                        [&](sqlite3_stmt* s) { integrity.push_back(Text(s, 0)); }) &&
                   Each(db.db, "SELECT type, name, sql FROM sqlite_master", check,
                        [&](sqlite3_stmt* s) {
                            if (Text(s, 2) == kTableSql) {
                                table = true;
                            } else {
                                objects.push_back(Text(s, 0) + " '" + Text(s, 1) + "'");
                            }
                        });
            if (read && integrity != std::vector<std::string>{"ok"}) {
                check.Problem("integrity check: " + (integrity.empty() ? "" : integrity.front()));
            }
            for (const std::string& object : objects) check.Problem("a foreign " + object);
            if (read && objects.empty() && table) {
                read = Each(db.db, "SELECT key, type, value FROM kv", check, [&](sqlite3_stmt* s) {
                    if (auto value = Decode(s)) {
                        values[Text(s, 0)] = *value;
                    } else {
                        check.Problem("key '" + Text(s, 0) + "' does not read as its type '" +
                                      Text(s, 1) + "'");
                    }
                });
            }
        }
    }
    if (!read) return std::nullopt;
    return values;
}

void CheckRanges(const Values& values, Checker& check) {
    for (const Changing& c : kChanging) {
        const auto it = values.find(c.key);
        if (it == values.end()) continue;
        const Value& v = it->second;
        if (v.type != c.type || !v.value.is_number() || !std::isfinite(v.value.get<double>()) ||
            v.value.get<double>() < c.low || v.value.get<double>() > c.high) {
            check.Problem("key '" + std::string(c.key) + "' holds " + v.type + " " +
                          v.value.dump() + ", out of its range");
        }
    }
    if (auto it = values.find("settingsDone110");
        it != values.end() && it->second.value != json(95)) {
        check.Problem("the first-run mark holds " + it->second.value.dump());
    }
}

void CheckGroups(const Values& values, Checker& check) {
    for (const auto& group : kSavedTogether) {
        std::vector<std::string> present, missing;
        for (const std::string& key : group) (values.count(key) ? present : missing).push_back(key);
        if (!present.empty() && !missing.empty()) {
            check.Problem("part of a save: '" + present.front() + "' is there but '" +
                          missing.front() + "' is not (" + std::to_string(missing.size()) + " of " +
                          std::to_string(group.size()) + " missing)");
        }
    }
}

void CheckAgainst(const Values& before, const Values& now, Checker& check) {
    for (const auto& [key, old] : before) {
        const auto it = now.find(key);
        if (it == now.end()) {
            check.Problem("key '" + key + "' was lost");
            continue;
        }
        const Value& v = it->second;
        const Changing* changing = ChangingKey(key);
        if (v.type != old.type) {
            check.Problem("key '" + key + "' changed its type from " + old.type + " to " + v.type);
        } else if (!changing && v != old) {
            check.Problem("key '" + key + "' changed from " + old.value.dump() + " to " +
                          v.value.dump() + ", but no save changes it");
        } else if (changing && changing->onlyRises && v.value < old.value) {
            check.Problem("key '" + key + "' went back from " + old.value.dump() + " to " +
                          v.value.dump());
        }
    }
}

// What a run's log says of its saves: the value each key was last saved with (null: deleted), and
// the save that started last without being said to be on disk, if any.
struct RunSaves {
    std::map<std::string, std::optional<Value>> saved;
    std::optional<std::map<std::string, std::optional<Value>>> unfinished;
};

std::optional<std::map<std::string, std::optional<Value>>> ParseChanges(const std::string& text) {
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return std::nullopt;  // a line a kill cut short
    std::map<std::string, std::optional<Value>> changes;
    for (const auto& [key, v] : doc.items()) {
        if (v.is_null()) {
            changes[key] = std::nullopt;
        } else if (v.is_array() && v.size() == 2 && v[0].is_string()) {
            changes[key] = Value{v[0].get<std::string>(), v[1]};
        } else {
            return std::nullopt;
        }
    }
    return changes;
}

std::optional<RunSaves> ReadSaves(const fs::path& log, Checker& check) {
    std::ifstream in(log);
    if (!in) {
        check.Problem("cannot read the run's log " + log.string());
        return std::nullopt;
    }
    RunSaves saves;
    std::string line;
    while (std::getline(in, line)) {
        for (const std::string marker : {"store: saving ", "store: saved "}) {
            const std::size_t at = line.find(marker);
            if (at == std::string::npos) continue;
            auto changes = ParseChanges(line.substr(at + marker.size()));
            if (!changes) break;
            if (marker == "store: saving ") {
                saves.unfinished = std::move(changes);  // one that failed before is not on disk
            } else {
                for (auto& [key, value] : *changes) saves.saved[key] = value;
                saves.unfinished.reset();
            }
            break;
        }
    }
    return saves;
}

std::string Describe(const std::optional<Value>& value) {
    return value ? value->type + " " + value->value.dump() : std::string("nothing");
}

std::optional<Value> Held(const Values& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<Value>(it->second);
}

// Holds the file to what the run saved and, when known, to what the store held before the run.
void CheckSaves(RunSaves saves, const std::optional<Values>& before, const Values& now, bool ended,
                Checker& check) {
    if (saves.unfinished && !ended) {
        // Killed in its last save: that save is in the file whole, or not at all.
        bool whole = true;
        for (const auto& [key, value] : *saves.unfinished) whole = whole && Held(now, key) == value;
        if (whole) {
            for (auto& [key, value] : *saves.unfinished) saves.saved[key] = value;
        }
    }
    for (const auto& [key, value] : saves.saved) {
        if (Held(now, key) != value) {
            check.Problem("key '" + key + "' was saved as " + Describe(value) +
                          " but the file holds " + Describe(Held(now, key)));
        }
    }
    if (!before) return;
    for (const auto& [key, old] : *before) {
        if (saves.saved.count(key) == 0 && Held(now, key) != old) {
            check.Problem("key '" + key + "' held " + old.type + " " + old.value.dump() +
                          " before the run, which saved no other value, and now holds " +
                          Describe(Held(now, key)));
        }
    }
    for (const auto& [key, value] : now) {
        if (saves.saved.count(key) == 0 && before->count(key) == 0) {
            check.Problem("key '" + key + "' holds " + Describe(value) +
                          " though no save of the run wrote it");
        }
    }
}

json ToJson(const Values& values) {
    json out = json::object();
    for (const auto& [key, v] : values) out[key] = {v.type, v.value};
    return out;
}

std::optional<Values> FromJson(const fs::path& file, Checker& check) {
    std::ifstream in(file);
    const json doc = json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        check.Problem("cannot read the earlier snapshot " + file.string());
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, v] : doc.items()) values[key] = {v.at(0).get<std::string>(), v.at(1)};
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path dataDir, previous, write, savesLog;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--previous" && i + 1 < args.size()) {
            previous = args[++i];
        } else if (args[i] == "--saves" && i + 1 < args.size()) {
            savesLog = args[++i];
        } else if (args[i] == "--ended") {
            ended = true;
        } else if (args[i] == "--write" && i + 1 < args.size()) {
            write = args[++i];
        } else if (dataDir.empty() && args[i].rfind("--", 0) != 0) {
            dataDir = args[i];
        } else {
            std::fprintf(
                stderr,
                "usage: store-check DATA_DIR [--previous FILE] [--write FILE] [--saves LOG "
                "[--ended]]\n");
            return 2;
        }
    }
    if (dataDir.empty()) {
        std::fprintf(stderr,
                     "usage: store-check DATA_DIR [--previous FILE] [--write FILE] [--saves LOG "
                     "[--ended]]\n");
        return 2;
    }
    Checker check;
    std::optional<Values> values;
    try {
        values = ReadStore(dataDir, check);
    } catch (const fs::filesystem_error& e) {
        // A folder out of reach (a path longer than the system takes, no permission) is a store
        // the game could not have kept either.
        check.Problem("cannot read the store in " + dataDir.string() + ": " + e.code().message());
    }
    if (values) {
        CheckRanges(*values, check);
        CheckGroups(*values, check);
        std::optional<Values> before;
        if (!previous.empty() && fs::exists(previous)) {
            before = FromJson(previous, check);
        } else if (!previous.empty()) {
            before = Values{};  // no snapshot yet: the folder had no store
        }
        if (!savesLog.empty()) {
            if (auto saves = ReadSaves(savesLog, check)) {
                CheckSaves(std::move(*saves), before, *values, ended, check);
            }
        } else if (before) {
            CheckAgainst(*before, *values, check);
        }
        if (!write.empty()) std::ofstream(write) << ToJson(*values).dump() << "\n";
    }
    if (check.problems() > 0) return 1;
    std::printf("store-check: ok, %zu keys\n", values->size());
    return 0;
}
