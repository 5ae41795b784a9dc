// The crash log and analytics files live in the data folder and only grow: each line goes in whole
// or not at all, each file turns over at its cap, and nothing is written through a link out of
// the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/analytics/JsonLinesFile.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using analytics::JsonLinesCrashLog;
using analytics::JsonLinesFile;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every line of the file is a whole JSON object.
bool WholeLines(const std::string& text) {
    if (!text.empty() && text.back() != '\n') return false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (!nlohmann::json::parse(text.substr(at, end - at), nullptr, false).is_object())
            return false;
        at = end + 1;
    }
    return true;
}

// Files larger than this fail to grow, as on a full disk (the signal is ignored, so the write
// fails with EFBIG instead of ending the process).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
};

TEST(LinesFile, ALineGoesInWholeOrNotAtAll) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "crashlog.jsonl";
    JsonLinesCrashLog log(dir.path());
    log.Log("before the disk filled up");
    const auto size = fs::file_size(file);
    {
        // Room for a few bytes more: the next line would be cut inside.
        FileSizeLimit full(size + 10);
        log.Log(std::string(200, 'b') + " does not fit");
    }
    EXPECT_EQ(fs::file_size(file), size) << Read(file);
    log.Log("after room came back");
    const std::string text = Read(file);
    EXPECT_TRUE(WholeLines(text)) << text;
    EXPECT_NE(text.find("after room came back"), std::string::npos);
}

TEST(LinesFile, ALineCutShortByAnEarlierRunIsCutOffAtTheNextStart) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "crashlog.jsonl";
    Write(file, "{\"breadcrumb\":\"whole\"}\n{\"breadcru");
    JsonLinesCrashLog log(dir.path());
    log.Log("next");
    EXPECT_EQ(Read(file), "{\"breadcrumb\":\"whole\"}\n{\"breadcrumb\":\"next\"}\n");
    EXPECT_TRUE(WholeLines(Read(file)));
}

TEST(LinesFile, AFileAtItsCapTurnsOverKeepingOneOlderGeneration) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "analytics.jsonl";
    const std::string line = "{\"event\":\"" + std::string(1000, 'x') + "\"}\n";
    std::string full;
    while (full.size() + line.size() <= JsonLinesFile::kMaxBytes) full += line;
    Write(file, full);
    Write(file.string() + ".1", "the generation before\n");
    JsonLinesFile lines(file);
    ASSERT_TRUE(lines.Append({{"event", std::string(1000, 'x')}}));
    EXPECT_EQ(Read(file), line) << "a new file begins";
    EXPECT_TRUE(Read(lines.previousPath()) == full) << "the older generation is replaced";
    EXPECT_LE(fs::file_size(lines.previousPath()), JsonLinesFile::kMaxBytes);
}

TEST(LinesFile, NothingIsWrittenThroughALinkOutOfTheDataFolder) {
    testing_support::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    Write(dir.path() / "outside.txt", "keep me\n");
    for (const char* name : {"crashlog.jsonl", "crash-report.json"}) {
        fs::create_symlink(dir.path() / "outside.txt", data / name);
    }
    {
        JsonLinesCrashLog log(data);
        log.Log("through the link?");
    }
    JsonLinesFile lines(data / "crashlog.jsonl");
    EXPECT_FALSE(lines.Append({{"breadcrumb", "again?"}}));
    EXPECT_FALSE(JsonLinesFile::Writable(data / "crashlog.jsonl"));
    EXPECT_EQ(Read(dir.path() / "outside.txt"), "keep me\n");
}

}  // namespace
