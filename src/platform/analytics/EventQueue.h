#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace analytics {

// The events on their way to the studio's collector, kept until the collector has acknowledged
// them, in the order they were queued. Each push is kept before it returns, so a process killed at
// any moment keeps every event it queued; an event leaves only when its batch was acknowledged.
// The queue holds at most its capacity: a push beyond it drops the oldest and counts them, and the
// count travels as one "dropped" event of its own. Main thread only.
//
// On the desktop it is a SQLite file of its own (SqliteEventQueue); in the page, an item of the
// browser's local storage (browser::BrowserEventQueue).
class EventQueue {
  public:
    struct Item {
        std::int64_t seq = 0;
        std::string body;  // the event as sent, one JSON object
    };

    virtual ~EventQueue() = default;

    // False (and logged) when the event could not be kept.
    virtual bool Push(std::string_view body) = 0;
    // The oldest events, at most `maxEvents` and, past the first, at most `maxBytes` of bodies.
    virtual std::vector<Item> Peek(std::size_t maxEvents, std::size_t maxBytes) = 0;
    // Forgets every event up to and including `seq`.
    virtual bool RemoveThrough(std::int64_t seq) = 0;
    virtual std::size_t size() = 0;
    // The room it takes where it is kept, in bytes.
    virtual std::uintmax_t bytes() = 0;
    // Forgets every event and removes where the queue is kept (its files, or its item); nothing
    // may be asked of the queue afterwards. False (and logged) when some of it could not go.
    virtual bool Erase() = 0;

    // Events dropped for room and not yet reported, and the id their report goes under (made
    // once and kept, so a report sent again carries the same id).
    virtual std::uint64_t dropped() = 0;
    virtual std::string droppedReportId(const std::string& fresh) = 0;
    // The report of `count` drops was acknowledged.
    virtual bool DroppedReported(std::uint64_t count) = 0;

    // A small value kept with the queue (the seed of its retry jitter).
    virtual std::string Meta(std::string_view key) = 0;
    virtual bool SetMeta(std::string_view key, std::string_view value) = 0;
};

}  // namespace analytics
