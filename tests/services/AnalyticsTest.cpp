/*
 * Runs the two JSON-lines writers, analytics and crash log, against real folders and reads their
 * files back through ReadJsonLines and FieldOfLines. The analytics tests also hand the writer the
 * engine's trace, so what reached the file can be set beside what was traced. Where a test is
 * about what outlives a writer, appended lines or the terminate handler, that writer sits in an
 * inner block and is destroyed before the checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "services/JsonLines.h"
#include "support/World.h"

namespace {

using nlohmann::json;
using services_tests::FieldOfLines;
using services_tests::ReadJsonLines;
using ::testing::ElementsAre;
using testing_support::TempDir;
using testing_support::World;

TEST(JsonLinesAnalyticsTest, EachEventIsOneLineInTheFileAndInTheTrace) {
    World world;
    {
        analytics::JsonLinesAnalytics analytics(world.engine().trace(), world.dataDir());
        analytics.LogEvent("Send_Ad_Request_On_Play_Button");
    }
    // A later run appends to what earlier runs wrote.
    analytics::JsonLinesAnalytics analytics(world.engine().trace(), world.dataDir());
    analytics.LogEvent("level_start", "patient", "3");
    // The byte ff cannot occur in UTF-8, and the JSON library's default strict dump throws on it.
    // The ef bf bd expected below is the UTF-8 form of U+FFFD.
    analytics.LogEvent("bad\xff name");

    const auto lines = ReadJsonLines(world.dataDir() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              (json{{"event", "Send_Ad_Request_On_Play_Button"}, {"params", json::object()}}));
    EXPECT_EQ(lines[1], (json{{"event", "level_start"}, {"params", {{"patient", "3"}}}}));
    EXPECT_EQ(lines[2]["event"], "bad\xef\xbf\xbd name")
        << "invalid text is kept, with a replacement character";

    const auto traced = world.Trace("analytics");
    ASSERT_EQ(traced.size(), 3u);
    // Just the first two events are compared, so this test sets no rule for how the trace holds
    // invalid text.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(traced[i]["event"], lines[i]["event"]);
        EXPECT_EQ(traced[i]["params"], lines[i]["params"]);
    }
}

TEST(JsonLinesAnalyticsTest, DependencyCheckAnswersFromAWorkerThread) {
    World world;
    analytics::JsonLinesAnalytics analytics(world.engine().trace(), world.dataDir() / "new-folder");
    std::promise<std::pair<analytics::DependencyStatus, std::thread::id>> answer;
    // The callback may run once only: a second set_value on the same promise would throw.
    analytics.CheckDependencies([&](analytics::DependencyStatus status) {
        answer.set_value({status, std::this_thread::get_id()});
    });
    analytics.WaitForPendingChecks();
    const auto [status, thread] = answer.get_future().get();
    EXPECT_EQ(status, analytics::DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(JsonLinesAnalyticsTest, UnwritableFolderFailsTheCheckAndDropsEventsWithOneErrorLine) {
    World world;
    const auto blocker = world.dataDir() / "not-a-folder";
    // A regular file stands where a parent folder is needed, so "data" cannot be created below it.
    // The temporary stream closes at the end of this statement.
    std::ofstream(blocker) << "x";
    analytics::JsonLinesAnalytics analytics(world.engine().trace(), blocker / "data");
    // Starts at the answer that is not expected, so a callback that never runs fails the test too.
    analytics::DependencyStatus status = analytics::DependencyStatus::Available;
    analytics.CheckDependencies([&](analytics::DependencyStatus s) { status = s; });
    analytics.WaitForPendingChecks();
    EXPECT_EQ(status, analytics::DependencyStatus::StorageUnavailable);

    analytics.LogEvent("one");
    analytics.LogEvent("two");
    int errors = 0;
    // Each comparison adds 0 or 1, so the failed check and both dropped events together may leave
    // one error line.
    for (const auto& e : world.Trace("log")) errors += e["level"] == "error";
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(world.Trace("analytics").size(), 2u) << "the trace still shows what the game sent";
}

TEST(JsonLinesCrashLogTest, BreadcrumbsAreAppendedInOrder) {
    TempDir dir;
    {
        analytics::JsonLinesCrashLog log(dir.path());
        log.Log("Request For load Ad Interstitial");
    }
    analytics::JsonLinesCrashLog log(dir.path());
    log.Log("Interstitial ad loaded");
    EXPECT_THAT(FieldOfLines(dir.path() / "crashlog.jsonl", "breadcrumb"),
                ElementsAre("Request For load Ad Interstitial", "Interstitial ad loaded"));
}

void ThrowJam() { throw std::runtime_error("pump jammed"); }
// An exception that leaves a noexcept function calls std::terminate, so no catch further up, such
// as gtest's own, can take it first.
void CallThatMayNotThrow() noexcept { ThrowJam(); }

TEST(JsonLinesCrashLogDeathTest, UncaughtExceptionIsWrittenBeforeTheProcessEnds) {
    TempDir dir;
    // The block runs in a child process. The parent carries on after the child's death and reads
    // the file it left, so both lines must have been written out before the end.
    EXPECT_DEATH(
        {
            analytics::JsonLinesCrashLog log(dir.path());
            log.Log("before the crash");
            log.SetReportUncaughtExceptionsAsFatal(true);
            CallThatMayNotThrow();
        },
        "");
    const auto lines = ReadJsonLines(dir.path() / "crashlog.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (json{{"fatal", "uncaught exception"}, {"what", "pump jammed"}}));
}

TEST(JsonLinesCrashLogTest, ReportingIsHandedBackWhenTheLogGoes) {
    TempDir dir;
    const std::terminate_handler before = std::get_terminate();
    {
        analytics::JsonLinesCrashLog log(dir.path());
        log.SetReportUncaughtExceptionsAsFatal(true);
        EXPECT_TRUE(log.reportsUncaughtExceptionsAsFatal());
        // Shows that a handler really was installed; otherwise the equality after the block would
        // hold without anything being handed back. The handler is process-wide, so one left behind
        // would reach later tests.
        EXPECT_NE(std::get_terminate(), before);
    }
    EXPECT_EQ(std::get_terminate(), before);
}

}  // namespace
