#include "frontend/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace frontend {

FramePacer::FramePacer(double periodSeconds, bool vsync)
    : period_(periodSeconds),
      vsync_(vsync),
      frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
      start_(SDL_GetPerformanceCounter()) {}

double FramePacer::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / frequency_;
}

double FramePacer::BeginFrame() {
    const double now = Now();
    const double dt = frameStart_ < 0.0 ? period_ : now - frameStart_;
    frameStart_ = now;
    lastFrame_ = dt;
    smoothedFrame_ = smoothedFrame_ == 0.0 ? dt : smoothedFrame_ * 0.9 + dt * 0.1;
    return dt;
}

void FramePacer::WorkDone() {
    const double work = Now() - frameStart_;
    smoothedWork_ = smoothedWork_ == 0.0 ? work : smoothedWork_ * 0.9 + work * 0.1;
}

void FramePacer::EndFrame() {
    const double elapsed = Now() - frameStart_;
    // A present that really waited for the display took most of the period already; one that
    // returned at once (vsync asked for but not given) is paced here.
    if (vsync_ && elapsed >= period_ * 0.75) return;
    // Sleeps, never spins: an idle screen costs the processor only its drawing. The system's
    // sleep is precise to a fraction of a millisecond, and the next frame is handed the time that
    // really passed, so a late wake-up only makes that frame a little longer.
    const double left = period_ - elapsed;
    if (left > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

const std::string& FramePacer::Readout() {
    const double now = Now();
    if (readoutAt_ < 0.0 || now - readoutAt_ >= 0.5) {
        readoutAt_ = now;
        char text[96];
        const double ms = smoothedFrame_ * 1000.0;
        std::snprintf(text, sizeof text, "%.1f ms  %.0f fps  work %.1f ms", ms,
                      ms > 0.0 ? 1000.0 / ms : 0.0, smoothedWork_ * 1000.0);
        readout_ = text;
    }
    return readout_;
}

}  // namespace frontend
