// A store file the store cannot write when it opens (here a disk that takes no file past a few
// KiB) is read all the same, and the first save after the disk has room again writes the run's
// changes to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "LogCapture.h"
#include "StoreFiles.h"
#include "TempFolder.h"
#include "platform/store/SqliteStore.h"

namespace {

using store::SqliteStore;
using store_test::LogCapture;

// Each file this process writes is held to `bytes` while it lives, as a full disk holds it: a
// write past that fails instead of ending the process.
class FullDisk {
  public:
    explicit FullDisk(rlim_t bytes) {
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, previousSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit before_{};
    sighandler_t previousSignal_ = SIG_DFL;
};

TEST(SqliteStoreRoomAgain, ReadsWhatWasSavedAndSavesOnceTheDiskHasRoom) {
    store_test::TempFolder folder;
    store_test::SaveSomeValues(folder.Path());
    LogCapture log;
    std::unique_ptr<SqliteStore> kv;
    {
        FullDisk full(4096);
        kv = SqliteStore::Open(folder.Path());
        ASSERT_FALSE(kv->IsPersistent());
        EXPECT_EQ(kv->GetString("saved7"), store_test::SavedText(7));
        kv->SetInt("CharacterSelected", 3);
        EXPECT_FALSE(kv->Save());
        kv->SetInt("musicVolume", 0);
        EXPECT_FALSE(kv->Save());
    }
    EXPECT_TRUE(log.HasLine(spdlog::level::err, {"read its", "saved value(s)"}));
    EXPECT_TRUE(log.HasLine(spdlog::level::err, {"2 change(s) not saved"}) ||
                log.HasLine(spdlog::level::err, {"1 change(s) not saved"}));
    EXPECT_FALSE(log.HasLine(spdlog::level::err, {"2 change(s) not saved"}) &&
                 log.HasLine(spdlog::level::err, {"1 change(s) not saved"}))
        << "a save that cannot be written is said once";

    kv->SetString("CurrentText", "room again");
    EXPECT_TRUE(kv->Save());
    EXPECT_TRUE(kv->IsPersistent());
    kv.reset();

    auto reopened = SqliteStore::Open(folder.Path());
    EXPECT_EQ(reopened->GetInt("CharacterSelected"), 3);
    EXPECT_EQ(reopened->GetInt("musicVolume"), 0);
    EXPECT_TRUE(reopened->HasKey("musicVolume"));
    EXPECT_EQ(reopened->GetString("CurrentText"), "room again");
    EXPECT_EQ(reopened->GetString("saved199"), store_test::SavedText(199));
}

}  // namespace
