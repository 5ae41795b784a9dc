/*
 * Kills a process with SIGKILL while it saves and checks that the store file still holds one whole
 * save. Each round forks a child that writes the same counter to all 50 keys and saves, over and
 * over; a byte through a pipe tells the parent that the first save is done, and after a random
 * pause the parent kills it. The parent then opens the same folder itself and compares the keys.
 * The rounds share one folder, so the counter must climb from round to round.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using store::SqliteStore;
using store_test::TempFolder;

constexpr int kKeys = 50;
constexpr int kRounds = 20;

std::string KeyName(int k) { return "batch" + std::to_string(k); }

std::vector<std::string> MovedAsideFiles(const fs::path& folder) {
    std::vector<std::string> moved;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos) {
            moved.push_back(name);
        }
    }
    return moved;
}

// Runs in the forked child: saves the whole batch with one counter value after another,
// continuing from what the file holds, and reports once its first save has committed.
[[noreturn]] void SaveBatchesForever(const fs::path& folder, int readyPipe) {
    auto kv = SqliteStore::Open(folder);
    bool reported = false;
    for (int i = kv->GetInt(KeyName(0)) + 1;; ++i) {
        for (int k = 0; k < kKeys; ++k) {
            kv->SetInt(KeyName(k), i);
        }
        if (!kv->Save()) {
            // _exit skips the exit handlers and stream flushes that the child inherited from the
            // test process.
            _exit(2);
        }
        if (!reported) {
            const char ready = 'r';
            if (write(readyPipe, &ready, 1) != 1) {
                _exit(3);
            }
            close(readyPipe);
            reported = true;
        }
    }
}

struct KilledChild {
    bool sawFirstSave = false;
    bool killedBySignal = false;
};

KilledChild RunAndKillSaver(const fs::path& folder, std::chrono::microseconds pause) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        SaveBatchesForever(folder, fds[1]);
    }
    // With this copy of the write end open, read() would wait forever for a child that exited
    // without reporting; closed, it returns 0 and sawFirstSave stays false.
    close(fds[1]);
    KilledChild result;
    if (child > 0) {
        char ready = 0;
        result.sawFirstSave = read(fds[0], &ready, 1) == 1;
        std::this_thread::sleep_for(pause);
        kill(child, SIGKILL);
        int status = 0;
        // Returns once the child is gone, so its file locks are gone too when the caller opens the
        // store.
        waitpid(child, &status, 0);
        result.killedBySignal = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    close(fds[0]);
    return result;
}

TEST(SqliteStoreCrash, KillDuringSaveLeavesAllOldOrAllNewValues) {
    TempFolder folder;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 20000);

    int lastValue = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto child =
            RunAndKillSaver(folder.Path(), std::chrono::microseconds(pauseMicroseconds(random)));
        ASSERT_TRUE(child.sawFirstSave);
        ASSERT_TRUE(child.killedBySignal);

        // Lives for one round only: SQLite forbids carrying an open connection across a fork.
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());
        ASSERT_THAT(MovedAsideFiles(folder.Path()), ::testing::IsEmpty());
        const int value = kv->GetInt(KeyName(0));
        // The child's first save had committed before it was killed, so it must not be lost.
        EXPECT_GT(value, lastValue);
        // batch0 at 8 with batch1 at 7 would be half a save.
        for (int k = 1; k < kKeys; ++k) {
            ASSERT_EQ(kv->GetInt(KeyName(k)), value) << KeyName(k);
        }
        lastValue = value;
    }
}

}  // namespace
