#pragma once

#include <sys/types.h>

#include <string>

namespace frontend_test {

// A display for window tests: the one in DISPLAY, or a private Xvfb started for this test
// program (it picks a free display number itself and dies with the program).
class XvfbDisplay {
  public:
    static XvfbDisplay& Shared();
    ~XvfbDisplay();

    bool ready() const { return reason_.empty(); }
    // Why there is no display.
    const std::string& reason() const { return reason_; }

  private:
    XvfbDisplay();
    void Start(const std::string& program);

    pid_t pid_ = -1;
    std::string reason_;
};

}  // namespace frontend_test
