#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/FrontendModule.h"

namespace app {

// The places the program looks for the front-end module, in order: beside the program itself
// (the build tree), then <prefix>/lib/pocket-clinic for an installed <prefix>/bin/pocket-clinic.
// Empty when the program's own location cannot be read.
std::vector<std::filesystem::path> FrontendModulePlaces();

// Opens the front-end module once and checks that it was made by this very build; later calls
// return the same table. Null, with `problem` naming every place looked at and why each failed,
// when there is none to use.
const frontend::ModuleApi* LoadFrontend(std::string& problem);

}  // namespace app
