// The trace's file failing while a log line is being traced: the failure is reported once, on
// stderr, and the program goes on; it must never wait on the logger it is writing for.
#include <gtest/gtest.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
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

// A reader that follows the trace from memory gets the file's own bytes, in batches: what was
// written before it started, read from the file, and then its takes add up to the rest of the
// file, whatever the file's own flushes did meanwhile (a long line, a buffer over its limit).
TEST(Trace, LinesTakenFromMemoryAreTheFilesBytesInOrder) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("trace-take-" + std::to_string(::getpid()) + ".jsonl");
    std::string before, taken;
    {
        engine::Trace trace;
        ASSERT_TRUE(trace.OpenFile(path.string()));
        trace.SetClock(0.0, 0.0, 1);
        trace.Write("scene", {{"name", "before"}});
        trace.Flush();
        std::ifstream in(path);
        std::getline(in, before);
        before += '\n';
        trace.KeepLinesToTake(true);
        for (std::uint64_t f = 2; f < 600; ++f) {
            trace.SetClock(static_cast<double>(f) / 60.0, 0.0, f);
            trace.Write("invoke",
                        {{"node", "n"}, {"name", std::string(f % 7 == 0 ? 300 : 3, 'x')}});
            if (f % 3 == 0) trace.Write("scene", {{"name", "\u00e9\"\n"}});
            if (f % 50 == 0) trace.TakeLines(taken);
        }
        ASSERT_TRUE(trace.CloseFile());
        trace.TakeLines(taken);
        std::string again;
        trace.TakeLines(again);
        EXPECT_EQ(again, "") << "a line was taken twice";
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(file.str(), before + taken);
    EXPECT_GT(taken.size(), 70000u);  // more than the file's buffer holds (64 kB)
}

}  // namespace
