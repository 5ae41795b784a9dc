// The desktop's link opener, replaced by a program that stays running the way some desktops'
// openers do until the browser closes.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "Program.h"
#include "platform/net/SpawnLinkOpener.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::ReadFile;
using cli_test::WaitFor;

// Writes its arguments to "started", stays until "release" appears (at most ten seconds), then
// leaves "finished".
class FakeOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        // The arguments go to "args" first and are then renamed, so "started" appears with its
        // whole content and a test that sees it can't read half a line.
        cli_test::WriteFile(program(),
                            "#!/bin/sh\n"
                            "d=$(dirname \"$0\")\n"
                            "printf '%s\\n' \"$@\" > \"$d/args\" && mv \"$d/args\" \"$d/started\"\n"
                            "i=0\n"
                            "while [ ! -e \"$d/release\" ] && [ $i -lt 100 ]; do\n"
                            "  sleep 0.1; i=$((i+1))\n"
                            "done\n"
                            "touch \"$d/finished\"\n");
        fs::permissions(program(), fs::perms::owner_all);
        spdlog::default_logger()->sinks().push_back(log_);
    }
    void TearDown() override {
        // Ends the script's loop at once instead of letting it run out its 100 rounds of 0.1 s.
        cli_test::WriteFile(folder_.path() / "release", "");
        // Where the opener never ran, "finished" would never come, so only a started script is
        // waited for. It has then made its last file before the fixture's folder object is
        // destroyed.
        if (fs::exists(file("started"))) WaitFor([&] { return fs::exists(file("finished")); });
        auto& sinks = spdlog::default_logger()->sinks();
        // The default logger outlives the test, so the sink is taken out by its pointer, or later
        // tests would go on logging into it.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), log_), sinks.end());
    }

    fs::path program() const { return folder_.path() / "opener"; }
    fs::path file(const char* name) const { return folder_.path() / name; }
    bool Logged(const std::string& part) const {
        for (const auto& line : log_->last_formatted()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

  private:
    testing_support::TempDir folder_;
    // Keeps the last 64 messages; older ones are overwritten and Logged() no longer finds them.
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> log_ =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
};

TEST_F(FakeOpener, HandsTheLinkOverWithoutWaitingForTheOpenerAndLeavesNoChild) {
    net::SpawnLinkOpener opener(program().string());
    // Characters a shell would act on reach the opener as they are.
    const std::string url = "https://example.org/privacy?a=1&b=$(touch%20x);c";
    ASSERT_TRUE(opener.Open(url));
    // "release" is written only in TearDown, so within the script's ten seconds "finished" can
    // exist only if something else made it.
    EXPECT_FALSE(fs::exists(file("finished"))) << "the call waited for the opener to exit";
    int status = 0;
    // With WNOHANG a running child would give 0 and an exited, unreaped one its pid. Only -1 with
    // ECHILD means there is no child at all, though the script may still be running.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child of the game is left to reap";
    EXPECT_EQ(errno, ECHILD);
    // Open() may return before the script has written its arguments.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(file("started")); }));
    // The script prints a newline after each argument, so this match also proves that the link
    // came as one argument, unsplit.
    EXPECT_EQ(ReadFile(file("started")), url + "\n");
}

TEST_F(FakeOpener, RefusesWhatIsNotAWebLinkWithALogLine) {
    net::SpawnLinkOpener opener(program().string());
    // Two schemes that aren't web links, another that is ftp, a word an opener could take for an
    // option, a space inside the link, and a link with no host.
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/",
                                  "--help", "https://example.org/a b", "http://"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(opener.Open(url));
        EXPECT_TRUE(Logged("refusing '" + url + "'"));
    }
    EXPECT_FALSE(fs::exists(file("started")));
}

TEST_F(FakeOpener, AnOpenerThatCannotStartIsReportedAsAFailure) {
    const fs::path broken = file("broken");
    // The file exists and may be executed, but its interpreter doesn't exist, so the failure comes
    // from exec itself; "missing" covers the path with no file.
    cli_test::WriteFile(broken, "#!/nonexistent/sh\n");
    fs::permissions(broken, fs::perms::owner_all);
    for (const fs::path& program : {broken, file("missing")}) {
        SCOPED_TRACE(program);
        net::SpawnLinkOpener opener(program.string());
        EXPECT_FALSE(opener.Open("https://example.org/"));
        EXPECT_TRUE(Logged("cannot start"));
    }
}

}  // namespace
