/*
 * Holds the analytics events waiting to go out in memory and mirrors the whole queue as one JSON
 * text in the page's storage. Open() reads that text back; Push, RemoveThrough, DroppedReported
 * and SetMeta change the members first, then return what Write() says. Peek() only copies, so a
 * batch leaves the queue when RemoveThrough() is given its last number. After Erase() changes stay
 * in memory, since Write() then refuses.
 */
#include "browser/BrowserEventQueue.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace browser {
namespace {

using nlohmann::json;

// clang-format off
// The item's text (to be freed); empty without the item or without storage. The item is kept
// where the visit keeps its store: the player's, or a test visit's throw-away one.
EM_JS(char*, pc_queue_read, (const char* item), {
    let text = "";
    try { text = Module.pcStoreRead(UTF8ToString(item)) || ""; } catch (e) {}
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

// 1 when stored (a tab that does not hold the kept data stores nothing and says so).
EM_JS(int, pc_queue_write, (const char* item, const char* text), {
    return Module.pcStoreWrite(UTF8ToString(item), UTF8ToString(text)) === "" ? 1 : 0;
});

// Removes the item where this tab keeps it, as the store's own item is removed.
EM_JS(void, pc_queue_remove, (const char* item), {
    try { Module.pcStoreRemove(UTF8ToString(item)); } catch (e) {}
});
// clang-format on

}  // namespace

std::unique_ptr<BrowserEventQueue> BrowserEventQueue::Open(std::size_t capacity) {
    std::unique_ptr<BrowserEventQueue> queue(new BrowserEventQueue(capacity));
    char* raw = pc_queue_read(kItem);
    const std::string text = raw ? raw : "";
    std::free(raw);
    // No text means no item or no storage: the queue starts empty and numbers from 1.
    if (text.empty()) return queue;
    queue->bytes_ = text.size();
    // With exceptions off, malformed text gives a discarded value, which is no object, so it ends
    // in the same catch as a missing or mistyped field.
    const json doc = json::parse(text, nullptr, false);
    try {
        if (!doc.is_object()) throw std::runtime_error("not an object");
        queue->next_ = doc.at("next").get<std::int64_t>();
        queue->dropped_ = doc.at("dropped").get<std::uint64_t>();
        for (const auto& e : doc.at("events")) {
            queue->events_.push_back({e.at(0).get<std::int64_t>(), e.at(1).get<std::string>()});
        }
        for (const auto& [key, value] : doc.at("meta").items()) {
            queue->meta_[key] = value.get<std::string>();
        }
    } catch (const std::exception& e) {
        spdlog::warn("analytics: the queue kept in local storage is damaged ({}); it starts empty",
                     e.what());
        // The half-read queue is thrown away whole, and the empty one is written at once over the
        // damaged text.
        queue.reset(new BrowserEventQueue(capacity));
        queue->Write();
    }
    return queue;
}

bool BrowserEventQueue::Erase() {
    pc_queue_remove(kItem);
    events_.clear();
    bytes_ = 0;
    // Stops Write() from here on, so a later Push() cannot bring the removed item back.
    erased_ = true;
    return true;
}

bool BrowserEventQueue::Write() {
    if (erased_) return false;
    json events = json::array();
    for (const auto& item : events_) events.push_back(json::array({item.seq, item.body}));
    const json doc = {
        {"next", next_}, {"dropped", dropped_}, {"events", std::move(events)}, {"meta", meta_}};
    const std::string text = doc.dump();
    if (pc_queue_write(kItem, text.c_str())) {
        // Changes only on success; after a failed write it still tells the size of the text last
        // read or stored.
        bytes_ = text.size();
        return true;
    }
    spdlog::error("analytics: the queue cannot be kept in local storage");
    return false;
}

bool BrowserEventQueue::Push(std::string_view body) {
    events_.push_back({next_++, std::string(body)});
    // The oldest go first: at capacity 3 with 5, 6, 7 queued, pushing 8 drops 5 and counts it.
    while (events_.size() > capacity_) {
        events_.pop_front();
        ++dropped_;
    }
    return Write();
}

std::vector<analytics::EventQueue::Item> BrowserEventQueue::Peek(std::size_t maxEvents,
                                                                 std::size_t maxBytes) {
    std::vector<Item> items;
    std::size_t bytes = 0;
    for (const auto& item : events_) {
        if (items.size() >= maxEvents) break;
        // The first event is taken whatever its size, or one larger than maxBytes would block the
        // queue. With maxBytes 100, bodies of 60, 30 and 20 give the first two.
        if (!items.empty() && bytes + item.body.size() > maxBytes) break;
        bytes += item.body.size();
        items.push_back(item);
    }
    return items;
}

// Goes by number, not count, so events pushed since the Peek() stay. Relies on numbers rising from
// front to back.
bool BrowserEventQueue::RemoveThrough(std::int64_t seq) {
    while (!events_.empty() && events_.front().seq <= seq) events_.pop_front();
    return Write();
}

// The first id given sticks, across a reload if stored, until DroppedReported() clears it, so a
// repeated report carries the same id.
std::string BrowserEventQueue::droppedReportId(const std::string& fresh) {
    auto& id = meta_["dropped_id"];
    if (id.empty()) {
        id = fresh;
        Write();
    }
    return id;
}

bool BrowserEventQueue::DroppedReported(std::uint64_t count) {
    // Subtracts, so drops since the report still count: 7 less 5 leaves 2. A larger count gives 0
    // instead of wrapping round.
    dropped_ = dropped_ > count ? dropped_ - count : 0;
    meta_.erase("dropped_id");
    return Write();
}

std::string BrowserEventQueue::Meta(std::string_view key) {
    const auto found = meta_.find(key);
    return found == meta_.end() ? std::string() : found->second;
}

bool BrowserEventQueue::SetMeta(std::string_view key, std::string_view value) {
    meta_[std::string(key)] = value;
    return Write();
}

}  // namespace browser
