// A data folder the store cannot write (a read-only file system, a full disk) is still read: the
// run plays on with the patient, the route and the sound the player saved, and says once that it
// cannot save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "Saves.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using saves_test::Play;

// Runs a system command to its end; true when it exits 0.
bool System(const std::string& program, const std::vector<std::string>& args,
            const fs::path& folder) {
    fs::create_directories(folder);
    cli_test::Program run(program, args, folder);
    const auto outcome = run.Wait(std::chrono::seconds(30));
    return outcome.exited && outcome.exitCode == 0;
}

// A small file system of its own, when this machine lets the test mount one.
class Mounted {
  public:
    Mounted(const fs::path& at, const fs::path& scratch) : at_(at), scratch_(scratch) {
        fs::create_directories(at);
        mounted_ = System("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", at.string()},
                          scratch / "mount");
    }
    ~Mounted() {
        if (mounted_) System("umount", {at_.string()}, scratch_ / "mount");
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool ok() const { return mounted_; }

  private:
    fs::path at_, scratch_;
    bool mounted_ = false;
};

struct Unwritable {
    const char* what;
    bool needsMount;
    // Makes the folder `root`/data (played, and holding the player's choices) unwritable.
    std::function<bool(const fs::path& root, const fs::path& scratch)> apply;
    std::uintmax_t fileSizeLimit;  // each file the run writes is held to this; 0 for none
};

std::ostream& operator<<(std::ostream& out, const Unwritable& c) { return out << c.what; }

const std::vector<Unwritable> kCases = {
    {"a read-only file system", true,
     [](const fs::path& root, const fs::path& scratch) {
         return System("mount", {"-o", "remount,ro", root.string()}, scratch / "remount");
     },
     0},
    {"a full disk", true,
     [](const fs::path& root, const fs::path& scratch) {
         System("dd", {"if=/dev/zero", "of=" + (root / "filler").string(), "bs=4k"},
                scratch / "dd");
         return true;
     },
     0},
    {"a disk that takes no file past 16 KiB", false,
     [](const fs::path&, const fs::path&) { return true; }, 16 * 1024},
};

class UnwritableFolder : public testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableFolder, PlaysFromWhatWasSavedAndSaysOnceItCannotSave) {
    const Unwritable& c = GetParam();
    testing_support::TempDir temp;
    const fs::path root = temp.path() / "root";
    std::unique_ptr<Mounted> mount;
    if (c.needsMount) {
        mount = std::make_unique<Mounted>(root, temp.path());
        if (!mount->ok()) GTEST_SKIP() << "this machine lets the test mount no file system";
    }
    const fs::path data = root / "data";
    const std::vector<std::string> round = {"--headless", "--autoplay", "--rounds", "1",
                                            "--data-dir"};
    auto args = [&](const fs::path& dir) {
        std::vector<std::string> a = round;
        a.push_back(dir.string());
        return a;
    };
    ASSERT_EQ(Play(args(data), temp.path() / "first").exitCode, 0);
    // The player's own choices: the patient on the carousel, the other route, the sound off.
    saves_test::RunSql(data,
                       "UPDATE kv SET value = 5 WHERE key = 'CharacterSelected';"
                       "UPDATE kv SET value = 1 - value WHERE key = 'GamePlay';"
                       "UPDATE kv SET value = 0 WHERE key = 'musicVolume'");
    const fs::path copy = temp.path() / "copy";
    fs::copy(data, copy);
    const auto saved = saves_test::StoredKeys(data);

    ASSERT_TRUE(c.apply(root, temp.path()));
    fs::create_directories(temp.path() / "run");
    const auto run = c.fileSizeLimit ? cli_test::RunWithFileSizeLimit(
                                           args(data), temp.path() / "run", c.fileSizeLimit)
                                     : Play(args(data), temp.path() / "run");
    const auto writable = Play(args(copy), temp.path() / "writable");

    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(writable.exitCode, 0) << writable.err;
    // The same patient and route, so the same treatment to the same moment and the same actions.
    EXPECT_EQ(run.out, writable.out);
    EXPECT_NE(writable.out.find("autoplay: played 1 treatment"), std::string::npos);
    std::size_t said = 0;
    for (std::size_t at = 0; (at = run.err.find("not saved", at)) != std::string::npos; ++at) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << run.err;
    EXPECT_EQ(saves_test::StoredKeys(data), saved);
}

INSTANTIATE_TEST_SUITE_P(Saves, UnwritableFolder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Unwritable>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
