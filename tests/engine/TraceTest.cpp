// The trace's file failing while a log line is being traced: the failure is reported once, on
// stderr, and the program goes on; it must never wait on the logger it is writing for.
#include <gtest/gtest.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "platform/engine/Trace.h"

namespace {

TEST(Trace, AWriteThatFailsUnderALogLineIsReportedAndTheProgramGoesOn) {
    engine::Trace trace;
    ASSERT_TRUE(trace.OpenFile("/dev/full"));  // every write fails: no space left
    // The terminal's sinks are quiet meanwhile; the trace's own sink is the last one.
    auto& sinks = spdlog::default_logger()->sinks();
    for (std::size_t i = 0; i + 1 < sinks.size(); ++i) sinks[i]->set_level(spdlog::level::off);
    // Enough log lines to fill the trace's buffer, so that one of them writes it out.
    auto logging = std::async(std::launch::async, [] {
        const std::string line(200, 'x');
        for (int i = 0; i < 400; ++i) spdlog::info("{}", line);
    });
    if (logging.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "logging hung on the failed trace write";
        std::_Exit(1);  // the logging thread is stuck for good; nothing else can end the test
    }
    for (std::size_t i = 0; i + 1 < sinks.size(); ++i) sinks[i]->set_level(spdlog::level::trace);
    EXPECT_FALSE(trace.writesOk());
    EXPECT_NE(trace.writeError().find("No space left"), std::string::npos) << trace.writeError();
}

}  // namespace
