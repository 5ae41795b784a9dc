#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;

// What the dynamic loader opened during a run, as LD_DEBUG=files tells it on stderr.
bool Opened(const Outcome& run, const std::string& library) {
    return run.err.find("file=" + library) != std::string::npos ||
           run.err.find("/" + library) != std::string::npos;
}

// The program run with the dynamic loader telling on stderr which files it opens.
Outcome RunTelling(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<std::string> all{"LD_DEBUG=files", cli_test::Executable().string()};
    all.insert(all.end(), args.begin(), args.end());
    cli_test::Program program("env", all, folder);
    return program.Wait();
}

// A headless run never loads the window's libraries nor libcurl; a picture loads the front end,
// and a URL to check loads libcurl, each only then.
TEST(OnDemandLibraries, EachRunLoadsOnlyWhatItUses) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool frontEnd;  // the module, SDL2 and SDL2_ttf
        bool curl;
        int exitCode;
    };
    testing_support::TempDir work;
    const std::string data = (work.path() / "data").string();
    const std::string shot = (work.path() / "shot.png").string();
    const Case cases[] = {
        {"headless", {"--headless", "--seconds", "0.1", "--data-dir", data}, false, false, 0},
        {"headless autoplay",
         {"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "0", "--route",
          "microscope", "--data-dir", data},
         false,
         false,
         0},
        {"picture", {"--screenshot", shot, "--at", "0.5", "--data-dir", data}, true, false, 0},
        // Refused by the URL rule before anything is sent, after libcurl's parser read it.
        {"remote configuration URL",
         {"--headless", "--seconds", "0.1", "--remote-config", "http://config.example/c.json",
          "--data-dir", data},
         false,
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunTelling(c.args, work.path());
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(Opened(run, "pocket-clinic-frontend.so"), c.frontEnd);
        EXPECT_EQ(Opened(run, "libSDL2-2.0.so"), c.frontEnd);
        EXPECT_EQ(Opened(run, "libSDL2_ttf-2.0.so"), c.frontEnd);
        EXPECT_EQ(Opened(run, "libcurl.so.4"), c.curl);
        if (c.curl) {
            EXPECT_NE(run.err.find("loopback"), std::string::npos) << run.err;
        }
    }
}

// The program alone in a folder of its own, as an install that lost its front end would hold it.
class FrontEndMissing : public ::testing::Test {
  protected:
    FrontEndMissing() {
        fs::create_directories(bin());
        std::error_code ec;
        fs::create_hard_link(cli_test::Executable(), program(), ec);
        if (ec) fs::copy_file(cli_test::Executable(), program());
    }
    fs::path work() const { return work_.path(); }
    fs::path bin() const { return work() / "prefix" / "bin"; }
    fs::path program() const { return bin() / "pocket-clinic"; }
    fs::path data() const { return work() / "data"; }
    fs::path shot() const { return work() / "shot.png"; }

    Outcome Run(const std::vector<std::string>& args) const {
        const char* source = std::getenv("PC_SOURCE_DIR");
        const fs::path settings = fs::path(source ? source : ".") / "assets" / "settings.json";
        std::vector<std::string> all = args;
        for (const std::string& more : {std::string("--settings"), settings.string(),
                                        std::string("--data-dir"), data().string()})
            all.push_back(more);
        cli_test::Program run(program().string(), all, work());
        return run.Wait();
    }

  private:
    testing_support::TempDir work_;
};

// A window or a picture without a usable front end stops before anything is written, with one
// line that names every place looked at and why each failed, and exit code 1: never a crash.
TEST_F(FrontEndMissing, AWindowOrAPictureStopsNamingWhereItLooked) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* beside;  // the file beside the program, if any
        const char* why;     // what the line says of it
    };
    const Case cases[] = {
        {"picture, none", {"--screenshot", shot().string(), "--at", "0.5"}, nullptr, "not there"},
        {"window, none", {}, nullptr, "not there"},
        {"picture, not a module",
         {"--screenshot", shot().string(), "--at", "0.5"},
         "This is a text file where the front end should be, long enough for an ELF header.\n",
         "invalid ELF header"},
        {"window, empty file", {}, "", "file too short"},
    };
    const fs::path beside = bin() / "pocket-clinic-frontend.so";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(beside, ec);
        if (c.beside) cli_test::WriteFile(beside, c.beside);
        const Outcome run = Run(c.args);
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("the front end for the window and --screenshot cannot be loaded"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(beside.string() + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        const fs::path installed =
            work() / "prefix" / "lib" / "pocket-clinic" / "pocket-clinic-frontend.so";
        EXPECT_NE(run.err.find(installed.string() + ": not there"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(data())) << "the data folder was made";
        EXPECT_FALSE(fs::exists(shot()));
    }
}

}  // namespace
