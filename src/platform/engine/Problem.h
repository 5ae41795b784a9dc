#pragma once

#include <string>
#include <system_error>
#include <utility>

namespace engine {

// The one shape of "this may fail, with a reason": a call that can fail returns a Problem, empty
// when all went well, otherwise a phrase that follows the name of what it was about ("is a FIFO,
// not a regular file", "cannot be read: Permission denied"). What the call makes comes back
// through a parameter. Where the system refused, `code()` holds its error, so a caller tells a
// file that is not there (`Missing()`) from one that is broken without reading the words.
//
//     std::string text;
//     if (const engine::Problem problem = engine::ReadCapped(file, kCap, text)) {
//         spdlog::warn("'{}' {}", file.string(), problem.why());
//     }
class [[nodiscard]] Problem {
  public:
    Problem() = default;
    explicit Problem(std::string why, std::error_code code = {})
        : why_(std::move(why)), code_(code) {}

    // True when something went wrong.
    explicit operator bool() const noexcept { return !why_.empty(); }
    const std::string& why() const noexcept { return why_; }
    std::error_code code() const noexcept { return code_; }
    bool Missing() const noexcept { return code_ == std::errc::no_such_file_or_directory; }

  private:
    std::string why_;
    std::error_code code_;
};

}  // namespace engine
