// A headless run on the fixed clock repeats: the same command line on the same data folder, with
// the same documents served, gives the same trace (real time aside) however fast the machine or
// the network answers, because each frame waits for the workers' answers to what it asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Program.h"
#include "net/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;

// The remote configuration and the cross-promotion picture it names, each answered after
// `delay`.
class SlowServer {
  public:
    explicit SlowServer(std::chrono::milliseconds delay) : delay_(delay) {
        // A small picture of the picture parser's corpus, beside this file's folder.
        picture_ = cli_test::ReadFile(fs::path(__FILE__).parent_path().parent_path() / "fuzz" /
                                      "corpus" / "picture" / "rgba.png");
        server_.server().Get("/config.json", [this](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(delay_);
            const nlohmann::json document = {
                {"cross_promo_game_image", server_.Url("/promo.png")},
                {"cross_promo_game_id", "https://pocket-clinic.example/another-game"},
                {"banner_ad_retry_delay", 3},
                {"show_mrec_ad", false}};
            r.set_content(document.dump(), "application/json");
        });
        server_.server().Get("/promo.png", [this](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(delay_);
            r.set_content(picture_, "image/png");
        });
        server_.Start();
    }
    std::string Url() const { return server_.Url("/config.json"); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    int requests() const { return server_.requests(); }

  private:
    std::chrono::milliseconds delay_;
    std::string picture_;
    net_test::LoopbackServer server_;
};

// The trace of one whole-app autoplay on a new data folder, each line without its real time.
// The server's port, which differs from run to run, reads as PORT, and the calendar's readings
// (the time of day is an input of the run, like the data folder) as DATE.
std::vector<std::string> PlayedTrace(const fs::path& work, const SlowServer& server) {
    const std::string url = server.Url();
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path trace = work / "trace.jsonl";
    const cli_test::Outcome outcome =
        cli_test::Run({"--headless", "--autoplay", "--rounds", "1", "--remote-config", url,
                       "--data-dir", (work / "data").string(), "--trace", trace.string()},
                      work);
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.err.substr(0, 4000);
    std::vector<std::string> lines;
    std::istringstream text(cli_test::ReadFile(trace));
    std::string line;
    while (std::getline(text, line)) {
        nlohmann::json event = nlohmann::json::parse(line);
        event.erase("rt");
        std::string dumped = event.dump();
        for (auto at = dumped.find(server.Host()); at != std::string::npos;
             at = dumped.find(server.Host(), at)) {
            dumped.replace(at, server.Host().size(), "127.0.0.1:PORT");
        }
        static const std::regex calendar(R"(\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4})");
        lines.push_back(std::regex_replace(dumped, calendar, "DATE"));
    }
    return lines;
}

bool Mentions(const std::vector<std::string>& trace, const std::string& part) {
    for (const auto& line : trace) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(RepeatableRun, AWholeAppTraceIsTheSameWhenTheServerAnswersLate) {
    const fs::path work = fs::temp_directory_path() / ("pc-repeat-" + std::to_string(::getpid()));
    SlowServer quick(std::chrono::milliseconds(0));
    const std::vector<std::string> first = PlayedTrace(work / "quick", quick);
    SlowServer slow(std::chrono::milliseconds(300));
    const std::vector<std::string> second = PlayedTrace(work / "slow", slow);
    fs::remove_all(work);

    // The served values and the picture reached the game, in both runs.
    ASSERT_TRUE(Mentions(first, R"("op":"fetch")") && Mentions(first, "cross_promo_game_image"))
        << "the remote configuration never arrived";
    EXPECT_EQ(quick.requests(), slow.requests());
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "line " << i + 1;
}

}  // namespace
