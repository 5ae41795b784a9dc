#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <initializer_list>
#include <memory>
#include <string_view>

namespace store_test {

// Routes spdlog's default logger into memory for the lifetime of the object.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when one line of the given level contains every one of the parts.
    bool HasLine(spdlog::level::level_enum level,
                 std::initializer_list<std::string_view> parts) const;

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace store_test
