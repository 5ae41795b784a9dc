#include "screens/FPSMonitor.h"

#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

void FPSMonitor::Start() {
    if (!FPSTXT)
        engine::Fatal("scene asset broken: FPSMonitor at '" + node()->Path() +
                      "' has no FPSTXT label");
    engine().MarkPersistent(node());
}

void FPSMonitor::Update() {
    // The real duration: the display measures frames, not game time, so a paused game still
    // shows its frame rate.
    const float u = static_cast<float>(engine().time().unscaledDeltaTime);
    deltatime += (u - deltatime) * 0.1f;
    const float fps = 1.0f / deltatime;
    std::string text = fmt::format("{} FPS", fps);
    // Once the rate settles the text stops changing, and the label's trace with it.
    if (text != FPSTXT->text()) FPSTXT->SetText(std::move(text));
    // A line every frame would drown the console: the rate itself goes at debug level.
    spdlog::debug("{} FPS", fps);
    if (fps < 20.0f) spdlog::error("{} 20 BELOW", fps);
}
