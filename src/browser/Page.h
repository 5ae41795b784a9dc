#pragma once

#include "browser/PageOptions.h"

namespace browser {

// Starts the game in the page: reads the address's parameters (argv, as the loader passes them)
// and the settings file the loader put beside the shipped assets, makes the services on the
// browser's storage, fetch and link opener, and hands the frame loop to the browser. Returns at
// once; a bad address or settings file ends the page with a message and exit code 2.
int StartPage(int argc, char** argv);

}  // namespace browser
