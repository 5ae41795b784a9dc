#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Files of the store's tests: whole-file reads and writes, SQL run on a store file from
// outside the store, a store saved with many values, and the files a store moved aside.
namespace store_test {

inline constexpr int kSavedKeys = 200;

std::string ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, const std::string& bytes);
std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix);

// Runs SQL on the file with a connection of its own, as another program would.
void RunSql(const std::filesystem::path& file, const char* sql);

// Enough rows with long texts that the file spans many pages: "saved0" … "saved199", each a
// text of 100 times one letter ('a' + k % 26).
void SaveSomeValues(const std::filesystem::path& folder);
std::string SavedText(int k);

// The database files the store moved aside in the folder (without their journal files).
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& folder);

// A file of the source tree, by its path from the top folder.
std::filesystem::path SourceFile(const std::filesystem::path& relative);

}  // namespace store_test
