#pragma once

#include <filesystem>

namespace engine {

// The folder of the files shipped with the program: share/pocket-clinic beside the program's own
// folder (/proc/self/exe, then ../share/pocket-clinic), so an installed <prefix>/bin/pocket-clinic
// finds <prefix>/share/pocket-clinic wherever the prefix is. The build copies the assets to
// <build>/share/pocket-clinic and its programs sit one folder down (app/, tests/, bench/), so a
// build-tree run finds them the same way. Empty when the program's own location cannot be read.
// In the page it is /assets, where the page's data file puts them.
std::filesystem::path ShippedFolder();

}  // namespace engine
