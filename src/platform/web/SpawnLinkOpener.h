#pragma once

#include "platform/engine/Application.h"

namespace web {

// Opens http and https links in the desktop's browser: the link is one argument of an argument
// vector handed to the system's opener program (xdg-open), never a command line for a shell.
class SpawnLinkOpener : public engine::LinkOpener {
public:
    bool Open(const std::string& url) override;
};

}  // namespace web
