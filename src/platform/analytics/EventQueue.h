#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace analytics {

// The events on their way to the studio's collector, kept on disk until the collector has
// acknowledged them: `<dataDir>/analytics-queue.db`, a SQLite database of its own (WAL journal),
// one row per event in the order they were queued. Each push is committed before it returns, so
// a process killed at any moment keeps every event it queued; an event leaves only when its
// batch was acknowledged. The queue holds at most `capacity` events: a push beyond it drops the
// oldest and counts them, and the count travels as one "dropped" event of its own.
//
// Main thread only. A file that cannot be opened or read as the queue is moved aside and a
// fresh one made; where no file can be made, Open() fails and nothing is queued.
class EventQueue {
  public:
    static constexpr std::string_view kFileName = "analytics-queue.db";

    struct Item {
        std::int64_t seq = 0;
        std::string body;  // the event as sent, one JSON object
    };

    static std::unique_ptr<EventQueue> Open(const std::filesystem::path& dataDir,
                                            std::size_t capacity, std::string& error);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // False (and logged) when the event could not be kept.
    bool Push(std::string_view body);
    // The oldest events, at most `maxEvents` and, past the first, at most `maxBytes` of bodies.
    std::vector<Item> Peek(std::size_t maxEvents, std::size_t maxBytes);
    // Forgets every event up to and including `seq`.
    bool RemoveThrough(std::int64_t seq);
    std::size_t size();

    // Events dropped for room and not yet reported, and the id their report goes under (made
    // once and kept, so a report sent again carries the same id).
    std::uint64_t dropped();
    std::string droppedReportId(const std::string& fresh);
    // The report of `count` drops was acknowledged.
    bool DroppedReported(std::uint64_t count);

    // A small value kept with the queue (the seed of its retry jitter).
    std::string Meta(std::string_view key);
    bool SetMeta(std::string_view key, std::string_view value);

    const std::filesystem::path& path() const { return path_; }

  private:
    EventQueue(sqlite3* db, std::filesystem::path path, std::size_t capacity);
    bool Exec(const char* sql);

    std::int64_t Count();

    sqlite3* db_;
    std::filesystem::path path_;
    std::size_t capacity_;
    std::int64_t size_ = 0;  // the rows of the events table, kept as they change
};

}  // namespace analytics
