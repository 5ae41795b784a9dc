#pragma once

#include <string>

namespace engine {

// A broken scene asset must stop loudly: logs the message as critical and aborts.
[[noreturn]] void Fatal(const std::string& message);

}  // namespace engine
