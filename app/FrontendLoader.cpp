#include "FrontendLoader.h"

#include <dlfcn.h>

#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

#ifndef PC_VERSION
#error "the program is built with PC_VERSION, its version"
#endif
#ifndef PC_MODULE_DIR
#error "the program is built with PC_MODULE_DIR, the module's folder under the prefix"
#endif

// The module at `file`, or null with `problem` set.
const frontend::ModuleApi* Open(const fs::path& file, std::string& problem) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        problem = "not there";
        return nullptr;
    }
    // Every symbol is bound now, so a module that does not fit fails here rather than mid-run.
    // It stays open to the end: the window's libraries keep threads and handlers of their own.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // The loader's reason starts with the file's name, which the caller already gives.
        const char* why = dlerror();
        problem = why ? why : "it cannot be opened";
        if (const std::string named = file.string() + ": "; problem.rfind(named, 0) == 0)
            problem.erase(0, named.size());
        return nullptr;
    }
    auto entry = reinterpret_cast<frontend::ModuleEntry>(dlsym(module, frontend::kModuleEntry));
    const frontend::ModuleApi* api = entry ? entry() : nullptr;
    if (!api) {
        problem = std::string("it has no ") + frontend::kModuleEntry;
        return nullptr;
    }
    if (api->abi != frontend::kModuleAbi || std::string(api->version) != PC_VERSION ||
        api->engineSize != sizeof(engine::Engine) || !api->runWindow || !api->saveScreenshot) {
        problem = std::string("it was made by another build of the program (version ") +
                  api->version + ", this is " + PC_VERSION + ")";
        return nullptr;
    }
    return api;
}

}  // namespace

std::vector<fs::path> FrontendModulePlaces() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    const fs::path folder = self.parent_path();
    return {folder / frontend::kModuleFile,
            (folder.parent_path() / PC_MODULE_DIR / frontend::kModuleFile).lexically_normal()};
}

const frontend::ModuleApi* LoadFrontend(std::string& problem) {
    static const frontend::ModuleApi* loaded = nullptr;
    if (loaded) return loaded;
    const std::vector<fs::path> places = FrontendModulePlaces();
    if (places.empty()) {
        problem = std::string("the front end (") + frontend::kModuleFile +
                  ") cannot be found: the program's own location cannot be read from "
                  "/proc/self/exe";
        return nullptr;
    }
    std::string tried;
    for (const fs::path& place : places) {
        std::string why;
        if ((loaded = Open(place, why))) return loaded;
        tried += (tried.empty() ? "" : "; ") + place.string() + ": " + why;
    }
    problem = std::string("the front end for the window and --screenshot cannot be loaded (") +
              tried + ")";
    return nullptr;
}

}  // namespace app
