// The front-end module's entry point: the table of what the program may call. Built only into
// pocket-clinic-frontend.so (src/CMakeLists.txt), never into the front end's static library.
#include "frontend/FrontendModule.h"

#ifndef PC_VERSION
#error "the module is built with PC_VERSION, the program's version"
#endif

extern "C" __attribute__((visibility("default"))) const frontend::ModuleApi* pc_frontend_module() {
    static const frontend::ModuleApi api{frontend::kModuleAbi, PC_VERSION, sizeof(engine::Engine),
                                         &frontend::RunWindow, &frontend::SaveScreenshot};
    return &api;
}
