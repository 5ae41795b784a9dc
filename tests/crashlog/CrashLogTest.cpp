/*
 * Checks what JsonLinesCrashLog leaves behind when a process dies: forked children crash with the
 * log in place, and the parent then reads the breadcrumb file and the JSON report. Each test makes
 * its World before forking, so parent and child use the same data folder, and the child's results
 * come back as files and a wait status. To leave a report, a child must switch the setting on
 * before it crashes and keep the log in scope, because the log puts the earlier handlers back when
 * it goes. The handler test and the next-start checks use the log in the test process itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/JsonLinesCrashLog.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using analytics::JsonLinesCrashLog;
using nlohmann::json;
using ::testing::ElementsAreArray;
using testing_support::World;

// Runs `body` in a child process made with fork and returns how the child ended, from waitpid.
// The wait is bounded: a child that hangs is killed and fails the test.
int RunInChild(const std::function<void()>& body) {
    // The child works on a copy of the parent's memory, so whatever `body` changes through its
    // captures is lost to the parent.
    const pid_t child = fork();
    if (child == 0) {
        body();
        // Reached when the body returns without crashing. Leaving by _exit keeps the child from
        // returning into the test runner and running the remaining tests a second time, and it
        // skips the exit handlers and static destructors copied from the parent.
        _exit(0);
    }
    EXPECT_GT(child, 0) << "fork failed";
    // Must come before the loop: with -1 as the pid, waitpid would wait for any child and kill
    // would signal every process it may. The 0 returned reads as a normal exit, so a caller
    // asserting WIFSIGNALED fails too.
    if (child <= 0) return 0;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it has ended,
    // which also fills `status`. An error gives -1 and ends the loop with `status` still 0.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Waits without WNOHANG to reap the killed child. The status then says SIGKILL, which
            // WIFSIGNALED accepts, so the failure recorded on the next line is what marks the
            // hang.
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end";
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

// Text for failure messages. The exit code has a meaning only for a child that was not ended by a
// signal, hence the order of the two cases.
std::string SignalOf(int status) {
    if (WIFSIGNALED(status)) return strsignal(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// A missing file is a non-fatal failure here and reads as empty text. Empty or malformed text
// parses to a discarded value instead of throwing, so callers can test is_object() on the result.
json ReadReport(const fs::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << "no report at " << path;
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text, nullptr, /*allow_exceptions=*/false);
}

// A missing file reads as an empty string with no failure, so a caller that needs the file must
// check for that.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Strict on purpose of the callers' checks: a line that is not JSON, or has no "breadcrumb"
// string, throws and fails the test. A missing file gives an empty list.
std::vector<std::string> BreadcrumbLines(const fs::path& path) {
    std::vector<std::string> crumbs;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        crumbs.push_back(json::parse(line).at("breadcrumb").get<std::string>());
    }
    return crumbs;
}

std::vector<std::string> Warnings(const World& world) {
    std::vector<std::string> lines;
    for (const auto& e : world.Trace("log")) {
        if (e["level"] == "warning") lines.push_back(e["text"]);
    }
    return lines;
}

// Deep enough to run off the end of the stack; the volatile array keeps every frame.
int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    // Starting from 0, the condition holds at every depth reached before the stack ends. The
    // result is stored and read after the call returns, so the call cannot become a jump that
    // reuses the frame.
    if (depth >= 0) frame[1] = static_cast<char>(Recurse(depth + 1));
    return frame[0] + frame[1];
}

// One way to die. `name` is compared with the report's "signal" and also names the test, and
// `signal` is what the wait status must show. `crash` is a plain function pointer, so the lambdas
// given for it cannot capture.
struct Crash {
    const char* name;
    int signal;
    void (*crash)();
    friend void PrintTo(const Crash& c, std::ostream* out) { *out << c.name; }
};

class CrashTest : public ::testing::TestWithParam<Crash> {};

// Breadcrumbs that must be escaped or mended in JSON, and how they read back: every broken UTF-8
// sequence is one replacement character.
struct Escaped {
    std::string logged;
    std::string read;
};
// The number of replacement characters depends on where a sequence stops being possible. E2 82 is
// a valid beginning cut short, so it reads back as one. ED cannot be followed by A0, so ED, A0 and
// 80 are each replaced: three. C0 can never begin a sequence, so C0 80 gives two. The "A" stands
// in a literal of its own because \x82A would be read as a single hex escape.
const std::vector<Escaped> kEscaped = {
    {"\b\f\r\t\x01\x1f\x7f back\\slash \"quoted\"", "\b\f\r\t\x01\x1f\x7f back\\slash \"quoted\""},
    {"ok \xc3\xa9 \xf0\x9f\x98\x80", "ok \xc3\xa9 \xf0\x9f\x98\x80"},
    {"cut \xe2\x82", "cut \xef\xbf\xbd"},
    {"\xe2\x82"
     "A",
     "\xef\xbf\xbd"
     "A"},
    {"\xf0\x9f\x98", "\xef\xbf\xbd"},
    {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"\xc0\x80", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"tap on \"Doctor\"\n\xff", "tap on \"Doctor\"\n\xef\xbf\xbd"},
};

TEST_P(CrashTest, FatalSignalWritesAReportWithTheLastBreadcrumbsAndEndsByTheSignal) {
    World world;
    std::vector<std::string> logged;
    // Six more than the 64 the report holds, so the oldest must drop out. The 8 entries of
    // kEscaped then replace the end: 70 - 8 + 0 = 62, so indexes 62 to 69 are special and "step
    // 61" is the last plain one.
    for (int i = 0; i < 70; ++i) logged.push_back("step " + std::to_string(i));
    for (std::size_t i = 0; i < kEscaped.size(); ++i) {
        logged[logged.size() - kEscaped.size() + i] = kEscaped[i].logged;
    }

    const int status = RunInChild([&] {
        JsonLinesCrashLog log(world.dataDir());
        for (const std::string& crumb : logged) log.Log(crumb);
        // Switched on after the logging, so the test also shows that breadcrumbs logged while the
        // setting is off reach the report.
        log.SetReportUncaughtExceptionsAsFatal(true);
        GetParam().crash();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << SignalOf(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal) << SignalOf(status);

    EXPECT_THAT(BreadcrumbLines(world.dataDir() / JsonLinesCrashLog::kFileName),
                ::testing::SizeIs(70))
        << "every breadcrumb is a line in the data folder";
    const json report = ReadReport(world.dataDir() / JsonLinesCrashLog::kReportFileName);
    ASSERT_TRUE(report.is_object()) << "the report is one JSON object";
    EXPECT_EQ(report["fatal"], "signal");
    EXPECT_EQ(report["signal"], GetParam().name);
    // Entries 6 to 69 of `logged`. The special ones now sit at 64 - 8 = 56 and up, and are swapped
    // for the form they have after a JSON round trip.
    std::vector<std::string> last(logged.end() - 64, logged.end());
    for (std::size_t i = 0; i < kEscaped.size(); ++i) {
        last[last.size() - kEscaped.size() + i] = kEscaped[i].read;
    }
    EXPECT_THAT(report["breadcrumbs"].get<std::vector<std::string>>(), ElementsAreArray(last))
        << "the last 64, oldest first";

    // The signal handler's allocation-free writer writes each breadcrumb byte for byte as the
    // crash log's lines have it.
    const std::string reportText = ReadText(world.dataDir() / JsonLinesCrashLog::kReportFileName);
    std::ifstream lines(world.dataDir() / JsonLinesCrashLog::kFileName);
    constexpr std::string_view kStart = "{\"breadcrumb\":";
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line); ++number) {
        ASSERT_TRUE(line.starts_with(kStart) && line.ends_with("}")) << line;
        if (number < logged.size() - 64) continue;  // older than the report keeps
        // Cuts out the JSON string with its quotes: {"breadcrumb":"step 9"} has 23 characters, the
        // start takes 14 and the brace 1, which leaves the 8 of "step 9" in quotes. The quotes
        // matter, since a bare step 6 would also be found inside step 60.
        const std::string written = line.substr(kStart.size(), line.size() - kStart.size() - 1);
        EXPECT_NE(reportText.find(written), std::string::npos) << written;
    }
    // Without this, a missing or short file would run the loop too few times and pass unnoticed.
    EXPECT_EQ(number, logged.size());
}

// Five cases send or abort with the signal while the stack is intact. The last one really uses up
// the stack, so its handler can run only on an alternate signal stack.
INSTANTIATE_TEST_SUITE_P(Signals, CrashTest,
                         ::testing::Values(Crash{"SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }},
                                           Crash{"SIGABRT", SIGABRT, [] { std::abort(); }},
                                           Crash{"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
                                           Crash{"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
                                           Crash{"SIGILL", SIGILL, [] { raise(SIGILL); }},
                                           Crash{"SIGSEGV", SIGSEGV,
                                                 [] {
                                                     volatile int start = 0;
                                                     Recurse(start);
                                                 }}),
                         [](const auto& info) {
                             // The sixth case reports SIGSEGV like the first, and test names in a
                             // suite must differ. The 5 is its position in the list above, so it
                             // has to follow any reordering.
                             return std::string(info.index == 5 ? "StackOverflow"
                                                                : info.param.name);
                         });

struct Uncaught {
    const char* name;
    void (*thrower)();
    std::string what;
    friend void PrintTo(const Uncaught& u, std::ostream* out) { *out << u.name; }
};

// An exception that reaches a noexcept boundary calls std::terminate. Without it the exception
// would unwind out of RunInChild in the child, past its _exit, and could be caught by the test
// framework instead of staying uncaught.
void CallThatMayNotThrow(void (*thrower)()) noexcept { thrower(); }

class UncaughtTest : public ::testing::TestWithParam<Uncaught> {};

TEST_P(UncaughtTest, UncaughtExceptionWritesAReportWithItsTextAndAborts) {
    World world;
    const int status = RunInChild([&] {
        JsonLinesCrashLog log(world.dataDir());
        log.Log("Show Rewarded");
        log.SetReportUncaughtExceptionsAsFatal(true);
        CallThatMayNotThrow(GetParam().thrower);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << SignalOf(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);

    const json report = ReadReport(world.dataDir() / JsonLinesCrashLog::kReportFileName);
    // Compares the whole object, so an extra key such as "signal" fails as well.
    EXPECT_EQ(report, (json{{"fatal", "uncaught exception"},
                            {"what", GetParam().what},
                            {"breadcrumbs", {"Show Rewarded"}}}))
        << "the abort that follows does not write over it";
}

// The quotes in the first text check the escaping in the report. An int carries no text of its
// own, so a fixed one is expected.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, UncaughtTest,
    ::testing::Values(Uncaught{"StandardException",
                               [] { throw std::runtime_error("pump \"jammed\""); },
                               "pump \"jammed\""},
                      Uncaught{"OtherValue", [] { throw 42; }, "unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrashLogNextStartTest, AReportIsFoundLoggedOnceAndKept) {
    World world;
    const fs::path report = world.dataDir() / JsonLinesCrashLog::kReportFileName;
    const auto crash = [&] {
        return RunInChild([&] {
            JsonLinesCrashLog log(world.dataDir());
            log.Log("Interstitial ad close");
            log.SetReportUncaughtExceptionsAsFatal(true);
            raise(SIGSEGV);
        });
    };
    ASSERT_TRUE(WIFSIGNALED(crash()));
    const std::string written = ReadText(report);
    ASSERT_FALSE(written.empty());

    std::vector<fs::path> kept;
    // Constructing a log in the same folder stands for the next start of the program. `kept` is
    // rebuilt on each call, and its order is that of the directory listing, which is unspecified,
    // so entries are read by index only while there is one.
    const auto restart = [&] {
        JsonLinesCrashLog log(world.dataDir());
        kept.clear();
        for (const auto& entry : fs::directory_iterator(world.dataDir())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("crash-report.json.earlier-")) kept.push_back(entry.path());
        }
    };
    restart();
    ASSERT_EQ(kept.size(), 1u) << "the report is kept under a new name";
    EXPECT_EQ(ReadText(kept[0]), written);
    EXPECT_FALSE(fs::exists(report));
    const auto warnings = Warnings(world);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr(kept[0].string()));

    restart();
    EXPECT_EQ(Warnings(world).size(), 1u) << "a kept report is not found again";

    // A second crash in the same second keeps both reports.
    ASSERT_TRUE(WIFSIGNALED(crash()));
    restart();
    EXPECT_EQ(kept.size(), 2u);
    // The trace adds up over the restarts: one warning after the first, still one after the
    // second, two after the third.
    EXPECT_EQ(Warnings(world).size(), 2u);
}

TEST(CrashLogBreadcrumbTest, AFailedWriteIsLoggedOnceAndTheBreadcrumbsStillReachTheReport) {
    World world;
    // A folder where the breadcrumb file should be: no line can be written there.
    fs::create_directories(world.dataDir() / JsonLinesCrashLog::kFileName);
    // Created before the fork, unlike in the other crash tests, so the child inherits the three
    // breadcrumbs in memory and the parent can count the errors in its own trace.
    JsonLinesCrashLog log(world.dataDir());
    log.Log("Bannner ad request for load");
    log.Log("Banner ad fail to load");
    log.Log("Bannner ad request for load");
    int errors = 0;
    for (const auto& e : world.Trace("log")) errors += e["level"] == "error";
    EXPECT_EQ(errors, 1);

    const int status = RunInChild([&] {
        log.SetReportUncaughtExceptionsAsFatal(true);
        raise(SIGSEGV);
    });
    EXPECT_TRUE(WIFSIGNALED(status)) << SignalOf(status);
    EXPECT_EQ(ReadReport(world.dataDir() / JsonLinesCrashLog::kReportFileName)["breadcrumbs"],
              (json{"Bannner ad request for load", "Banner ad fail to load",
                    "Bannner ad request for load"}));
}

// What is in place for each fatal signal and for std::terminate.
struct Handlers {
    // `signals` and `flags` run in parallel: index i of both belongs to the i-th signal in the
    // list HandlersNow goes through.
    std::vector<void (*)(int)> signals;
    std::vector<int> flags;
    std::terminate_handler terminate;
    bool operator==(const Handlers&) const = default;
    friend void PrintTo(const Handlers& h, std::ostream* out) {
        for (std::size_t i = 0; i < h.signals.size(); ++i) {
            *out << reinterpret_cast<const void*>(h.signals[i]) << "/" << std::hex << h.flags[i]
                 << std::dec << " ";
        }
        *out << "terminate " << reinterpret_cast<const void*>(h.terminate);
    }
};

Handlers HandlersNow() {
    Handlers now{{}, {}, std::get_terminate()};
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction action {};
        // A null new action makes this a pure query, so taking the snapshot changes nothing.
        sigaction(signal, nullptr, &action);
        // Also read for handlers set with SA_SIGINFO: on Linux both handler fields share storage,
        // and the address is only compared and printed, never called.
        now.signals.push_back(action.sa_handler);
        // The C library adds a flag of its own to every action it sets; the rest is what counts.
        now.flags.push_back(action.sa_flags &
                            (SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER | SA_RESTART));
    }
    return now;
}

TEST(CrashLogSettingTest, HandlersAreInPlaceOnlyWhileTheSettingIsOn) {
    World world;
    // The baseline is measured rather than assumed to be the defaults, since the test runner or a
    // sanitizer may have handlers of its own.
    const Handlers before = HandlersNow();
    {
        JsonLinesCrashLog log(world.dataDir());
        log.Log("Mrec is loaded");
        EXPECT_EQ(HandlersNow(), before) << "with the setting off nothing is installed";
        log.SetReportUncaughtExceptionsAsFatal(true);
        EXPECT_TRUE(log.reportsUncaughtExceptionsAsFatal());
        const Handlers on = HandlersNow();
        EXPECT_NE(on.terminate, before.terminate);
        for (std::size_t i = 0; i < on.signals.size(); ++i) {
            EXPECT_NE(on.signals[i], before.signals[i]) << "signal " << i;
        }
        log.SetReportUncaughtExceptionsAsFatal(false);
        EXPECT_FALSE(log.reportsUncaughtExceptionsAsFatal());
        EXPECT_EQ(HandlersNow(), before) << "switching off puts back what was there";
        // On again, so that the log's destructor has handlers to take out at the end of the scope.
        log.SetReportUncaughtExceptionsAsFatal(true);
    }
    EXPECT_EQ(HandlersNow(), before) << "the log going puts back what was there";
}

class SettingOffTest : public ::testing::TestWithParam<bool> {};

// Covers a setting never touched and one switched on and off again. In both, the abort must still
// end the child by SIGABRT, and the breadcrumb must still be in its file.
TEST_P(SettingOffTest, NoReportIsWrittenWithTheSettingOff) {
    World world;
    const bool switchedOnThenOff = GetParam();
    const int status = RunInChild([&] {
        JsonLinesCrashLog log(world.dataDir());
        log.Log("Rewarded ad close");
        if (switchedOnThenOff) {
            log.SetReportUncaughtExceptionsAsFatal(true);
            log.SetReportUncaughtExceptionsAsFatal(false);
        }
        std::abort();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << SignalOf(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_FALSE(fs::exists(world.dataDir() / JsonLinesCrashLog::kReportFileName));
    EXPECT_THAT(BreadcrumbLines(world.dataDir() / JsonLinesCrashLog::kFileName),
                ElementsAreArray({"Rewarded ad close"}));
}

INSTANTIATE_TEST_SUITE_P(Setting, SettingOffTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "SwitchedOnThenOff" : "NeverOn");
                         });

}  // namespace
