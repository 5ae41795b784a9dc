#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/WallClock.h"
#include "platform/engine/Words.h"

namespace store {
class KeyValueStore;
}
namespace consent {
class ConsentSdk;
}
namespace analytics {
class CollectorSender;
}

// What the game keeps on this device, for a parent to see, take a copy of and delete: the
// key-value store (the settings and the chosen patient), the consent answer, the analytics and
// crash-log files, the queue of analytics events not yet sent to the studio's collector and the
// remote configuration's cache. The files are those of the data folder
// (and, in the page, the analytics of the session folder) whose names begin with one of
// kFileNames: a file's turned-over generation (`.1`), a copy set aside (`.unreadable-<time>`,
// engine::SetAside), a temporary file and the store's journals go with it.
class KeptData {
  public:
    static const std::vector<std::string>& kFileNames();

    struct Item {
        std::string
            id;  // "settings", "patient", "consent", "analytics", "crashLog", "remoteConfig"
        std::string title;  // "Settings"
        std::string words;  // "sound on, 25 values in all"
        std::uintmax_t bytes = 0;
    };

    // `analyticsDir` is where the analytics file lives: the data folder, or the page's session
    // folder. The store and the consent service may be null (nothing of theirs is listed).
    KeptData(std::filesystem::path dataDir, std::filesystem::path analyticsDir,
             store::KeyValueStore* store, consent::ConsentSdk* consent);

    // The sender to the studio's collector, once there is one (null for none): its queue is
    // counted with the analytics events, copied and, with everything, deleted.
    void SetCollector(analytics::CollectorSender* collector) { collector_ = collector; }

    // Each kind of kept data, in plain words of `words`' language, with its size.
    std::vector<Item> List(const engine::Words& words) const;
    // All of it as one document, for a copy the parent keeps.
    nlohmann::json Export(engine::WallClock::TimePoint now) const;
    // Removes all of it: the store's values and file, the consent answer, and every kept file.
    // Returns how many files went; `problems` names what could not.
    int DeleteEverything(std::vector<std::string>& problems) const;

    // "1.2 KB", "340 bytes". Each item reads "<title>: <words> (<size>)", short enough for a line.
    static std::string SizeText(std::uintmax_t bytes);

    // At the start, before any of them is opened: removes the analytics and crash-log files (their
    // generations and crash reports too) last written more than `days` days before `now`, by the
    // files' modification times, and the queue to the collector with its journals when the last
    // of them was. Returns the names removed.
    static std::vector<std::string> RemoveExpired(
        const std::vector<std::filesystem::path>& folders, int days,
        std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

  private:
    // The kept files of the folders whose names begin with `name`, in name order.
    std::vector<std::filesystem::path> FilesOf(const std::string& name) const;
    std::vector<std::filesystem::path> Folders() const;

    std::filesystem::path dataDir_;
    std::filesystem::path analyticsDir_;
    store::KeyValueStore* store_;
    consent::ConsentSdk* consent_;
    analytics::CollectorSender* collector_ = nullptr;
};
