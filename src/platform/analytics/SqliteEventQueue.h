#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/EventQueue.h"

struct sqlite3;

namespace analytics {

// The desktop's queue to the collector: `<dataDir>/analytics-queue.db`, a SQLite database of its
// own (WAL journal), one committed row per event. A file that cannot be opened or read as the
// queue is moved aside and a fresh one made; where no file can be made, Open() fails and nothing
// is queued.
class SqliteEventQueue final : public EventQueue {
  public:
    static constexpr std::string_view kFileName = "analytics-queue.db";

    static std::unique_ptr<SqliteEventQueue> Open(const std::filesystem::path& dataDir,
                                                  std::size_t capacity, std::string& error);
    ~SqliteEventQueue() override;
    SqliteEventQueue(const SqliteEventQueue&) = delete;
    SqliteEventQueue& operator=(const SqliteEventQueue&) = delete;

    bool Push(std::string_view body) override;
    std::vector<Item> Peek(std::size_t maxEvents, std::size_t maxBytes) override;
    bool RemoveThrough(std::int64_t seq) override;
    std::size_t size() override;
    std::uintmax_t bytes() override;
    bool Erase() override;
    // The queue's file and its journals, by name.
    static std::vector<std::filesystem::path> Files(const std::filesystem::path& db);
    std::uint64_t dropped() override;
    std::string droppedReportId(const std::string& fresh) override;
    bool DroppedReported(std::uint64_t count) override;
    std::string Meta(std::string_view key) override;
    bool SetMeta(std::string_view key, std::string_view value) override;

    const std::filesystem::path& path() const { return path_; }

  private:
    SqliteEventQueue(sqlite3* db, std::filesystem::path path, std::size_t capacity);
    bool Exec(const char* sql);
    std::int64_t Count();

    sqlite3* db_;
    std::filesystem::path path_;
    std::size_t capacity_;
    std::int64_t size_ = 0;  // the rows of the events table, kept as they change
};

}  // namespace analytics
