#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/Program.h"

// What the saves' tests share: the program's runs on a data folder, and the store on disk as a
// fresh process reads it.
namespace saves_test {

// An environment variable set for the programs the test starts while it lives.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> before_;
};

// The build's own programs and libraries: tools/NAME.
std::filesystem::path Tool(const std::string& name);

// A run of the program with `args`, its output kept in `folder`.
cli_test::Outcome Play(const std::vector<std::string>& args, const std::filesystem::path& folder);

// Every key of the store file in `dataDir` with its value as text ("int 3", "float 0.5",
// "text abc"); empty when there is no store.
std::vector<std::pair<std::string, std::string>> StoredKeys(const std::filesystem::path& dataDir);
// One key's value as StoredKeys gives it; empty when it is not there.
std::string Stored(const std::filesystem::path& dataDir, const std::string& key);

// Runs SQL on the store file of `dataDir` with a connection of its own, as another program would.
void RunSql(const std::filesystem::path& dataDir, const std::string& sql);

// A folder path below `base` exactly `length` characters long (from the root), made of parts of
// at most 200 characters; the folders are not made.
std::filesystem::path PathOfLength(const std::filesystem::path& base, std::size_t length);

}  // namespace saves_test
