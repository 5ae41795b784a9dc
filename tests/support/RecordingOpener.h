#pragma once

#include <string>
#include <vector>

#include "platform/engine/Application.h"

namespace testing_support {

// Keeps the links the game hands to the system instead of opening them.
class RecordingOpener : public engine::LinkOpener {
  public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

}  // namespace testing_support
