// The page's program: the game in the browser, started by the loader (web/page.js).
#include <cstdio>
#include <exception>

#include "browser/Page.h"

int main(int argc, char** argv) {
    try {
        return browser::StartPage(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "page: the game could not start: %s\n", e.what());
        return 1;
    }
}
