// The replay file given with --replay: any bytes, shared between machines or cut short by a
// killed run. What the reader accepts must describe a run the engine can play, and read back the
// same once written out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/engine/ReplayFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto log =
        engine::ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!log) {
        fuzz::Require(!error.empty(), "a refused replay file says why");
        return 0;
    }
    fuzz::Require(log->frameCount <= engine::kMaxReplayFrames, "the run is within its length");
    std::uint64_t previous = 0;
    for (const auto& frame : log->frames) {
        fuzz::Require(frame.frame > previous, "frames come in order");
        fuzz::Require(frame.frame <= log->frameCount, "every frame is within the run");
        previous = frame.frame;
    }
    for (const auto& side : {log->header.screen.first, log->header.screen.second}) {
        fuzz::Require(side > 0 && side <= engine::kMaxScreenSide, "the screen has a real size");
    }
    // Written out and read again, the file says the same.
    const std::string written = engine::FormatReplay(*log);
    std::string again;
    const auto reread = engine::ParseReplay(written, again);
    fuzz::Require(reread.has_value(), "a written replay file reads back");
    fuzz::Require(engine::FormatReplay(*reread) == written, "a replay file reads back the same");
    return 0;
}
