#pragma once

#include <string>

#include "platform/engine/Application.h"

namespace net {

// Opens http and https links in the desktop's browser: the link is one argument of an argument
// vector handed to the system's opener program (xdg-open), never a command line for a shell.
//
// The opener is started as a grandchild that the system adopts and reaps, so the frame never
// waits for it (some desktops keep it running until the browser closes) and no zombie is left.
// Open() returns once the program has started, or with a log line when it cannot be.
class SpawnLinkOpener : public engine::LinkOpener {
  public:
    // `program` is looked up on PATH unless it holds a '/'.
    explicit SpawnLinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

    bool Open(const std::string& url) override;

  private:
    std::string program_;
};

}  // namespace net
