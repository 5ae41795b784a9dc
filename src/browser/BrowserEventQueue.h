#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/analytics/EventQueue.h"

namespace browser {

// The page's queue to the studio's collector: one item of the browser's local storage (kItem),
// written whole at every change, so a closed tab or a reload keeps every event queued. A damaged
// item is dropped with one warning (its events stay in the page's own analytics record); without
// local storage the queue lives in memory only.
class BrowserEventQueue final : public analytics::EventQueue {
  public:
    static constexpr const char* kItem = "pocket-clinic.analytics-queue";

    static std::unique_ptr<BrowserEventQueue> Open(std::size_t capacity);

    bool Push(std::string_view body) override;
    std::vector<Item> Peek(std::size_t maxEvents, std::size_t maxBytes) override;
    bool RemoveThrough(std::int64_t seq) override;
    std::size_t size() override { return events_.size(); }
    std::uintmax_t bytes() override { return bytes_; }
    bool Erase() override;
    std::uint64_t dropped() override { return dropped_; }
    std::string droppedReportId(const std::string& fresh) override;
    bool DroppedReported(std::uint64_t count) override;
    std::string Meta(std::string_view key) override;
    bool SetMeta(std::string_view key, std::string_view value) override;

  private:
    explicit BrowserEventQueue(std::size_t capacity) : capacity_(capacity ? capacity : 1) {}
    bool Write();

    std::size_t capacity_;
    std::int64_t next_ = 1;
    std::deque<Item> events_;
    std::uint64_t dropped_ = 0;
    std::map<std::string, std::string, std::less<>> meta_;
    std::uintmax_t bytes_ = 0;  // of the item as last read or written
    bool erased_ = false;
};

}  // namespace browser
