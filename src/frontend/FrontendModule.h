#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "frontend/Frontend.h"
#include "platform/engine/Engine.h"

// The program's front end as a module of its own (pocket-clinic-frontend.so): the window, and the
// pictures of --screenshot, with SDL2, SDL2_ttf and all they load. The program opens it only for
// a run that needs one of them, so a headless run loads none of that. The module holds no engine
// code: it uses the program's own, which the program exports to it.
namespace frontend {

// Bumped whenever the table or what it passes changes shape.
inline constexpr int kModuleAbi = 1;
inline constexpr const char* kModuleFile = "pocket-clinic-frontend.so";
inline constexpr const char* kModuleEntry = "pc_frontend_module";

// What the module hands the program; the functions are those of Frontend.h.
struct ModuleApi {
    int abi = 0;
    // The build's own stamps: a module of another version, or one made for an engine of another
    // shape, is refused rather than called.
    const char* version = "";
    std::size_t engineSize = 0;
    int (*runWindow)(engine::Engine&, const WindowOptions&, const std::function<void()>&) = nullptr;
    bool (*saveScreenshot)(engine::Engine&, const std::string&, int, int) = nullptr;
};

// The module's one entry point (kModuleEntry).
using ModuleEntry = const ModuleApi* (*)();

}  // namespace frontend
