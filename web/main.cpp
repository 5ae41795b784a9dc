// The page's program: the game in the browser, started by the loader (web/page.js).
#include "browser/Page.h"

int main(int argc, char** argv) { return browser::StartPage(argc, argv); }
