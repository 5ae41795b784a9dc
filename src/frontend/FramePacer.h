#pragma once

#include <cstdint>
#include <string>

namespace frontend {

// The window's clock: hands the engine the real time of each frame and, where the display does
// not pace presents (no vsync), sleeps so that frames come `period` apart. Also keeps the smoothed
// frame and work times for the on-screen readout.
class FramePacer {
  public:
    FramePacer(double periodSeconds, bool vsync);

    // Start of a frame: the real seconds since the previous one.
    double BeginFrame();
    // End of the frame's work (before presenting), for the readout.
    void WorkDone();
    // After presenting: waits out the rest of the period unless vsync already did.
    void EndFrame();
    // "16.7 ms  60 fps  work 1.2 ms", refreshed twice a second so the text texture does not churn.
    const std::string& Readout();

  private:
    double Now() const;

    double period_;
    bool vsync_;
    double frequency_;
    std::uint64_t start_;
    double frameStart_ = -1.0;
    double lastFrame_ = 0.0;
    double smoothedFrame_ = 0.0;
    double smoothedWork_ = 0.0;
    double readoutAt_ = -1.0;
    std::string readout_;
};

}  // namespace frontend
