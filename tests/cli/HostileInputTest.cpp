// What comes from outside the program as a file (output paths, special files, huge files, what
// stands in the data folder) gets one clear line and a safe way on: a refused command line exits 2
// and writes nothing, a bad data-folder file is moved aside and the game goes on, and the saved
// game is intact afterwards. Rows that could hang run under a time bound of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Program.h"
#include "platform/store/SqliteStore.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;
using cli_test::ReadFile;
using cli_test::WriteFile;

// No row may take longer than this: a FIFO that is waited for would hang the program for ever.
constexpr std::chrono::seconds kBound{30};
constexpr int kSavedPatient = 5;
constexpr int kSavedCoins = 1234;

using Setup = std::function<void(const fs::path& work, const fs::path& data)>;

struct Row {
    const char* name;
    Setup setup;
    std::vector<std::string> args;  // {work} and {data} stand for the folders
    int exitCode;
    std::vector<std::string> said;  // parts of the one line about it ({work}, {data} too)
};

void MakeFifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}
// A file of `bytes` that takes no room on the disk.
void MakeSparse(const fs::path& path, std::uintmax_t bytes) {
    WriteFile(path, "");
    fs::resize_file(path, bytes);
}
bool IsFifo(const fs::path& path) { return fs::is_fifo(fs::symlink_status(path)); }

Setup Fifo(const char* name) {
    return [name](const fs::path& work, const fs::path& data) {
        MakeFifo(std::string(name).starts_with("data/") ? data / (name + 5) : work / name);
    };
}
Setup Folder(const char* name) {
    return [name](const fs::path& work, const fs::path& data) {
        fs::create_directories(std::string(name).starts_with("data/") ? data / (name + 5)
                                                                      : work / name);
    };
}
Setup Sparse(const char* name, std::uintmax_t bytes) {
    return [name, bytes](const fs::path& work, const fs::path& data) {
        MakeSparse(std::string(name).starts_with("data/") ? data / (name + 5) : work / name, bytes);
    };
}
Setup Nothing() {
    return [](const fs::path&, const fs::path&) {};
}
// With the consent answered, the menu asks for ads at once and their steps go to the crash log.
Setup Consented(Setup then) {
    return [then](const fs::path& work, const fs::path& data) {
        WriteFile(data / "consent.json", R"({"answer": "consent"})");
        then(work, data);
    };
}

constexpr std::uintmax_t kGiB = 1024ull * 1024 * 1024;

class HostileInput : public ::testing::Test {
  protected:
    fs::path work() const { return work_.path(); }
    fs::path data() const { return work() / "data"; }

    // A data folder whose store holds the player's progress.
    void SaveAGame() const {
        auto store = store::SqliteStore::Open(data());
        store->SetInt("settingsDone110", 95);  // past the first run
        store->SetInt("Coins", kSavedCoins);
        store->SetInt("CharacterSelected", kSavedPatient);
        ASSERT_TRUE(store->Save());
    }
    // The progress reads as it was saved, and no store file was moved aside.
    void ExpectTheSavedGameIntact() const {
        for (const auto& entry : fs::directory_iterator(data())) {
            EXPECT_EQ(entry.path().filename().string().find("store.sqlite3.corrupt"),
                      std::string::npos)
                << entry.path();
        }
        const auto store = store::SqliteStore::Open(data());
        EXPECT_EQ(store->GetInt("CharacterSelected"), kSavedPatient);
        EXPECT_EQ(store->GetInt("Coins"), kSavedCoins);
    }
    std::string Fill(std::string text) const {
        for (const auto& [key, value] :
             {std::pair{std::string("{work}"), work().string()}, {"{data}", data().string()}}) {
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        }
        return text;
    }

    // Each row on a fresh work folder with a saved game.
    void Play(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            fs::remove_all(work() / "case");
            fs::create_directories(work() / "case");
            fs::remove_all(data());
            SaveAGame();
            row.setup(work(), data());
            const std::string storeBefore = ReadFile(data() / "store.sqlite3");
            std::vector<std::string> args;
            for (const auto& arg : row.args) args.push_back(Fill(arg));
            args.insert(args.end(), {"--data-dir", data().string()});
            const Outcome outcome = cli_test::Program(args, work() / "case").Wait(kBound);
            ASSERT_FALSE(outcome.timedOut) << "it hung: " << outcome.err;
            if (outcome.err.find("no front end") != std::string::npos) continue;
            EXPECT_TRUE(outcome.exited);
            EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.err;
            for (const auto& part : row.said) {
                EXPECT_NE(outcome.err.find(Fill(part)), std::string::npos) << outcome.err;
            }
            if (row.exitCode == 2) {
                EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
                    << "one line: " << outcome.err;
                EXPECT_EQ(outcome.out, "");
                EXPECT_EQ(ReadFile(data() / "store.sqlite3"), storeBefore)
                    << "a refused start wrote the store";
            } else {
                EXPECT_NE(outcome.err.find("headless run ended"), std::string::npos)
                    << "the game went on: " << outcome.err;
            }
            ExpectTheSavedGameIntact();
        }
    }

  private:
    testing_support::TempDir work_;
};

// --trace, --record and --screenshot write only a new file, an empty one or one of their own
// kind, outside the data folder, in a folder that exists; the check comes before any write.
TEST_F(HostileInput, OutputPathsThatAreNotTheirsAreRefusedBeforeAnythingIsWritten) {
    const auto notes = [](const fs::path& work, const fs::path&) {
        WriteFile(work / "notes.txt", "keep me\n");
    };
    const std::vector<Row> rows = {
        {"screenshot over the store",
         Nothing(),
         {"--screenshot", "{data}/store.sqlite3", "--at", "1", "--scene", "2-MainMenu"},
         2,
         {"{data}/store.sqlite3", "data folder"}},
        {"screenshot over the consent answer",
         [](const fs::path&, const fs::path& data) {
             WriteFile(data / "consent.json", R"({"answer": "consent"})");
         },
         {"--screenshot", "{data}/consent.json", "--at", "1"},
         2,
         {"data folder"}},
        {"screenshot over a text file",
         notes,
         {"--screenshot", "{work}/notes.txt", "--at", "1"},
         2,
         {"{work}/notes.txt", "not a PNG picture"}},
        {"screenshot into a FIFO",
         Fifo("out.fifo"),
         {"--screenshot", "{work}/out.fifo"},
         2,
         {"{work}/out.fifo", "is a FIFO, not a regular file"}},
        {"screenshot over a folder",
         Folder("shots"),
         {"--screenshot", "{work}/shots"},
         2,
         {"{work}/shots", "is a folder"}},
        {"record into a FIFO",
         Fifo("out.fifo"),
         {"--headless", "--seconds", "0.1", "--record", "{work}/out.fifo"},
         2,
         {"the replay file {work}/out.fifo", "is a FIFO, not a regular file"}},
        {"record over a text file",
         notes,
         {"--headless", "--seconds", "0.1", "--record", "{work}/notes.txt"},
         2,
         {"{work}/notes.txt", "not a replay file"}},
        {"record into a missing folder",
         Nothing(),
         {"--headless", "--seconds", "0.1", "--record", "{work}/none/run.replay"},
         2,
         {"{work}/none/run.replay", "does not exist"}},
        {"trace into a device",
         Nothing(),
         {"--headless", "--seconds", "0.1", "--trace", "/dev/full"},
         2,
         {"/dev/full", "is a character device, not a regular file"}},
        {"trace into a FIFO",
         Fifo("out.fifo"),
         {"--headless", "--seconds", "0.1", "--trace", "{work}/out.fifo"},
         2,
         {"{work}/out.fifo", "is a FIFO"}},
    };
    Play(rows);
    EXPECT_TRUE(IsFifo(work() / "out.fifo")) << "the FIFO is still a FIFO";
    EXPECT_EQ(ReadFile(work() / "notes.txt"), "keep me\n");
    EXPECT_FALSE(fs::exists(work() / "none"));
}

// A refused command line writes nothing: not even the data folder it names.
TEST_F(HostileInput, ATraceIntoAMissingFolderIsRefusedBeforeTheDataFolderIsMade) {
    const fs::path fresh = work() / "fresh-data";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--headless", "--trace", "/nonexistent/t.jsonl"},
             {"--headless", "--record", "/nonexistent/run.replay"},
             {"--screenshot", "/nonexistent/shot.png"},
         }) {
        SCOPED_TRACE(args[1]);
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--data-dir", fresh.string()});
        const Outcome outcome = cli_test::Program(all, work()).Wait(kBound);
        if (outcome.err.find("no front end") != std::string::npos) continue;
        EXPECT_EQ(outcome.exitCode, 2) << outcome.err;
        EXPECT_NE(outcome.err.find("/nonexistent does not exist"), std::string::npos)
            << outcome.err;
        EXPECT_FALSE(fs::exists(fresh)) << "the data folder was made for a refused command line";
    }
}

// A screenshot may replace a PNG picture, as a second run of the same command does.
TEST_F(HostileInput, AScreenshotReplacesAnEarlierPicture) {
    SaveAGame();
    WriteFile(work() / "shot.png", std::string("\x89PNG\r\n\x1a\n", 8) + "an older picture");
    const Outcome outcome = cli_test::Program({"--screenshot", (work() / "shot.png").string(),
                                               "--at", "0.1", "--data-dir", data().string()},
                                              work())
                                .Wait(kBound);
    if (outcome.err.find("no front end") != std::string::npos) GTEST_SKIP() << outcome.err;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_GT(fs::file_size(work() / "shot.png"), 100u);
    ExpectTheSavedGameIntact();
}

// What the program reads from a path it is given must be a regular file: a FIFO is never waited
// for, a folder or a device never read from.
TEST_F(HostileInput, SpecialFilesGivenAsInputsAreRefusedWithoutWaiting) {
    const std::vector<Row> rows = {
        {"settings from a FIFO",
         Fifo("in.fifo"),
         {"--headless", "--seconds", "0.1", "--settings", "{work}/in.fifo"},
         2,
         {"settings file '{work}/in.fifo'", "is a FIFO, not a regular file"}},
        {"settings from a device",
         Nothing(),
         {"--headless", "--seconds", "0.1", "--settings", "/dev/zero"},
         2,
         {"'/dev/zero'", "is a character device, not a regular file"}},
        {"replay from a FIFO",
         Fifo("in.fifo"),
         {"--replay", "{work}/in.fifo"},
         2,
         {"the replay file {work}/in.fifo", "is a FIFO, not a regular file"}},
        {"replay from a folder",
         Folder("runs"),
         {"--replay", "{work}/runs"},
         2,
         {"the replay file {work}/runs", "is a folder, not a regular file"}},
        {"replay from a device",
         Nothing(),
         {"--replay", "/dev/zero"},
         2,
         {"/dev/zero", "is a character device"}},
        // A file source may appear later, so the start goes on; the fetch fails with the reason.
        {"remote configuration from a FIFO",
         Fifo("in.fifo"),
         {"--headless", "--seconds", "3", "--remote-config", "{work}/in.fifo"},
         0,
         {"cannot read '{work}/in.fifo': it is a FIFO, not a regular file"}},
        {"remote configuration from a device",
         Nothing(),
         {"--headless", "--seconds", "3", "--remote-config", "/dev/zero"},
         0,
         {"cannot read '/dev/zero': it is a character device"}},
    };
    Play(rows);
}

// Every file read has a cap that fits its job, and the message says it; a file past it is not read.
TEST_F(HostileInput, FilesPastTheirCapAreRefusedNamingTheCap) {
    const std::vector<Row> rows = {
        {"settings of a gigabyte",
         Sparse("big.json", kGiB),
         {"--headless", "--seconds", "0.1", "--settings", "{work}/big.json"},
         2,
         {"'{work}/big.json'", "is 1 GiB, over the cap of 256 KiB"}},
        {"replay of a gigabyte",
         Sparse("big.replay", kGiB),
         {"--replay", "{work}/big.replay"},
         2,
         {"{work}/big.replay", "is 1 GiB, over the cap of 64 MiB"}},
        {"remote configuration of a gigabyte",
         Sparse("big.json", kGiB),
         {"--headless", "--seconds", "3", "--remote-config", "{work}/big.json"},
         0,
         {"'{work}/big.json': it is 1 GiB, over the cap of 256 KiB"}},
        {"consent answer of a gigabyte",
         Sparse("data/consent.json", kGiB),
         {"--headless", "--seconds", "0.1"},
         0,
         {"{data}/consent.json is 1 GiB, over the cap of 4 KiB", "moved aside"}},
        {"kept remote values of a gigabyte",
         Sparse("data/remote-config.json", kGiB),
         {"--headless", "--seconds", "0.1"},
         0,
         {"{data}/remote-config.json is 1 GiB, over the cap of 1 MiB", "moved aside"}},
    };
    Play(rows);
}

// What stands in the data folder under a data file's name is a damaged file at worst: one line,
// and the game goes on. Nothing is written through a symbolic link out of the folder.
TEST_F(HostileInput, DataFolderFilesThatAreNotFilesAreSetAsideAndTheGameGoesOn) {
    const auto outside = [](const char* name) {
        return [name](const fs::path& work, const fs::path& data) {
            WriteFile(work / "outside.txt", "keep me\n");
            fs::create_symlink(work / "outside.txt", data / name);
        };
    };
    const std::vector<std::string> run = {"--headless", "--seconds", "3", "--scene", "2-MainMenu"};
    const std::vector<Row> rows = {
        {"consent answer as a folder",
         Folder("data/consent.json"),
         run,
         0,
         {"{data}/consent.json is a folder, not a regular file", "moved aside"}},
        {"consent answer as a FIFO",
         Fifo("data/consent.json"),
         run,
         0,
         {"{data}/consent.json is a FIFO, not a regular file", "moved aside"}},
        {"kept remote values as a folder",
         Folder("data/remote-config.json"),
         run,
         0,
         {"{data}/remote-config.json is a folder, not a regular file", "moved aside"}},
        {"kept remote values as a FIFO",
         Fifo("data/remote-config.json"),
         run,
         0,
         {"{data}/remote-config.json is a FIFO", "moved aside"}},
        {"analytics as a FIFO",
         Fifo("data/analytics.jsonl"),
         run,
         0,
         {"'{data}/analytics.jsonl': it is a FIFO, not a regular file"}},
        {"crash log as a FIFO",
         Consented(Fifo("data/crashlog.jsonl")),
         run,
         0,
         {"'{data}/crashlog.jsonl': it is a FIFO, not a regular file"}},
        {"analytics linked out of the folder",
         outside("analytics.jsonl"),
         run,
         0,
         {"'{data}/analytics.jsonl': it is a symbolic link, which is not followed"}},
        {"crash log linked out of the folder",
         Consented(outside("crashlog.jsonl")),
         run,
         0,
         {"'{data}/crashlog.jsonl': it is a symbolic link, which is not followed"}},
    };
    Play(rows);
    EXPECT_EQ(ReadFile(work() / "outside.txt"), "keep me\n");
}

// A replay plays what its header promises or nothing: a header or an end line edited by hand (a
// flag that changes the game, another round count, "quit" turned around) is refused.
TEST_F(HostileInput, AReplayWithAnEditedHeaderOrEndIsRefused) {
    SaveAGame();
    fs::copy(data(), work() / "start", fs::copy_options::recursive);
    const fs::path recording = work() / "run.replay";
    const Outcome recorded = cli_test::Program({"--headless", "--seconds", "0.5", "--data-dir",
                                                data().string(), "--record", recording.string()},
                                               work())
                                 .Wait(kBound);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string text = ReadFile(recording);
    const std::size_t headerEnd = text.find('\n') + 1;
    const std::size_t endStart = text.rfind('\n', text.size() - 2) + 1;
    const std::string header = text.substr(0, headerEnd);
    const std::string end = text.substr(endStart);
    const auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        const auto at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from << " in " << line;
        if (at != std::string::npos) line.replace(at, from.size(), to);
        return line;
    };
    const std::string middle = text.substr(headerEnd, endStart - headerEnd);
    const struct {
        const char* name;
        std::string text;
        int exitCode;
        const char* said;
    } cases[] = {
        {"as recorded", text, 0, ""},
        {"family mode added",
         replaced(header, "\"flags\":{}", "\"flags\":{\"--family-mode\":\"true\"}") + middle + end,
         2, "its header was edited after the recording"},
        {"rounds added",
         replaced(header, "\"flags\":{}", "\"flags\":{\"--rounds\":\"3\"}") + middle + end, 2,
         "its header was edited"},
        {"remote configuration added",
         replaced(header, "\"flags\":{}", "\"flags\":{\"--remote-config\":\"/etc/hosts\"}") +
             middle + end,
         2, "its header was edited"},
        {"quit turned around", header + middle + replaced(end, "\"quit\":false", "\"quit\":true"),
         2, "its end line was edited"},
        {"seal taken off",
         replaced(header, header.substr(header.find(",\"seal\"")), "}\n") + middle + end, 2,
         "its header has no seal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data());
        fs::copy(work() / "start", data(), fs::copy_options::recursive);
        const std::string storeBefore = ReadFile(data() / "store.sqlite3");
        WriteFile(work() / "edited.replay", c.text);
        const Outcome outcome = cli_test::Program({"--replay", (work() / "edited.replay").string(),
                                                   "--data-dir", data().string()},
                                                  work())
                                    .Wait(kBound);
        ASSERT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
        if (c.exitCode == 2) {
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(ReadFile(data() / "store.sqlite3"), storeBefore);
        } else {
            EXPECT_NE(outcome.out.find("as recorded"), std::string::npos) << outcome.out;
        }
        ExpectTheSavedGameIntact();
    }
}

}  // namespace
