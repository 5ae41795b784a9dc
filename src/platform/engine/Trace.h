#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What happened when: one JSON object per line, {"t": game s, "rt": real s, "f": frame, "ev": kind, ...}.
// Written to a file (--trace FILE) and/or kept in memory for tests.
class Trace {
public:
    Trace();
    ~Trace();

    bool OpenFile(const std::string& path);
    void KeepInMemory(bool on) { keep_ = on; }
    bool enabled() const { return keep_ || file_.is_open(); }

    void SetClock(double gameTime, double realTime, std::uint64_t frame) {
        t_ = gameTime;
        rt_ = realTime;
        f_ = frame;
    }
    void Write(std::string_view ev, nlohmann::json fields = nlohmann::json::object());

    // Events kept in memory, optionally of one kind.
    std::vector<nlohmann::json> Events(std::string_view ev = {}) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::ofstream file_;
    bool keep_ = false;
    std::vector<nlohmann::json> events_;
    double t_ = 0.0;
    double rt_ = 0.0;
    std::uint64_t f_ = 0;
    std::shared_ptr<void> sink_;
};

}  // namespace engine
