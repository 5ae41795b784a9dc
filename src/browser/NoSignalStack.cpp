// emscripten's C library declares sigaltstack but has none: a page gets no signals to run on a
// stack of their own. The crash log asks for one and goes on without it when refused.
#include <cerrno>
#include <csignal>

extern "C" int sigaltstack(const stack_t*, stack_t*) {
    errno = ENOSYS;
    return -1;
}
