#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The UTF-8 character `text` (not empty) starts with: its `length`, or 0 when it starts with no
// valid one (an overlong form, a surrogate, a byte that cannot lead, a character cut short); then
// `fitted` is how many bytes began it rightly before it broke off (at least 1), the run one
// replacement character stands for. Pure and allocation-free, so a signal handler may call it.
struct Utf8Start {
    std::size_t length;
    std::size_t fitted;
};
Utf8Start ReadUtf8(std::string_view text);
// ReadUtf8's length alone.
std::size_t Utf8Length(std::string_view text);

// Text read from a file as a log line may show it: valid UTF-8 stays, control characters and
// bytes that are not UTF-8 become \xNN, so a file can neither garble the terminal nor forge a
// line; cut short past 300 bytes.
std::string LoggableText(std::string_view text);

// A size for a message: "512 bytes", "256 KiB", "1.5 MiB", "3.7 GiB".
std::string SizeText(std::uintmax_t bytes);

}  // namespace engine
