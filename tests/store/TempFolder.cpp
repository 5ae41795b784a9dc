/*
 * Creates a uniquely named folder on construction and deletes it on destruction.
 */
#include "TempFolder.h"

#include <unistd.h>

#include <random>
#include <string>
#include <system_error>

namespace store_test {

TempFolder::TempFolder() {
    std::random_device entropy;
    const std::string name = "pc-store-test-" + std::to_string(::getpid()) + "-" +
                             std::to_string(entropy()) + std::to_string(entropy());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without a filesystem exception, which must not
    // leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace store_test
