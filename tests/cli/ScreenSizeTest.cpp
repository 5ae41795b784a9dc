// The game plays the same at any screen size: the scripted player's paths are in design units, so
// the same treatment played headless on screens of five sizes (wide, narrow, small, tall) gives
// one trace, but for where its touches landed on each screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

// The trace's lines without their real time, and the touches without their screen points.
std::vector<std::string> Played(const fs::path& file) {
    std::istringstream text(cli_test::ReadFile(file));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line)) {
        nlohmann::json j = nlohmann::json::parse(line);
        j.erase("rt");
        if (j.value("ev", "") == "input") {
            j.erase("x");
            j.erase("y");
        }
        lines.push_back(j.dump());
    }
    return lines;
}

TEST(ScreenSize, ATreatmentPlaysTheSameOnEveryScreenSize) {
    testing_support::TempDir work;
    std::vector<std::string> reference;
    for (const char* size : {"1920x1080", "1280x577", "640x360", "1333x1000", "720x1280"}) {
        SCOPED_TRACE(size);
        const fs::path folder = work.path() / size;
        const fs::path trace = work.path() / (std::string(size) + ".jsonl");
        const cli_test::Outcome run =
            cli_test::Run({"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "2",
                           "--route", "blood-group", "--window", size, "--data-dir",
                           folder.string(), "--trace", trace.string()},
                          work.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_NE(run.out.find("autoplay: treatment done"), std::string::npos) << run.out;
        const std::vector<std::string> played = Played(trace);
        if (reference.empty()) {
            reference = played;
            ASSERT_GT(reference.size(), 100u);
            continue;
        }
        ASSERT_EQ(played.size(), reference.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            ASSERT_EQ(played[i], reference[i]) << "line " << i + 1;
    }
}

}  // namespace
