#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Trace;

// Opens a link outside the game. Implementations never go through a shell.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

enum class Orientation { Landscape, Portrait };

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// What the game can ask of the application around it.
class Application {
  public:
    explicit Application(Trace& trace) : trace_(trace) {}

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Only web links (see WebLinkProblem) are passed on; anything else is refused with a log line.
    bool OpenURL(const std::string& url);
    void SetLinkOpener(LinkOpener* opener) { opener_ = opener; }
    static bool IsWebLink(const std::string& url);

    bool keepScreenAwake() const { return keepScreenAwake_; }
    void SetKeepScreenAwake(bool on) { keepScreenAwake_ = on; }
    Orientation orientation() const { return orientation_; }
    void SetOrientation(Orientation o) { orientation_ = o; }

    // Whether the window has the player's attention. A change is traced ("focus") and told to the
    // listeners, in the order they were added; the engine applies the front end's focus events
    // at the start of a frame.
    bool focused() const { return focused_; }
    void SetFocused(bool on);
    using FocusListenerId = std::uint64_t;
    FocusListenerId AddFocusListener(std::function<void(bool)> listener);
    void RemoveFocusListener(FocusListenerId id);

    LocalDateTime Now() const;
    // Tests fix the date and time here.
    void SetClock(std::function<LocalDateTime()> clock) { clock_ = std::move(clock); }

  private:
    Trace& trace_;
    LinkOpener* opener_ = nullptr;
    bool quitRequested_ = false;
    bool keepScreenAwake_ = false;
    Orientation orientation_ = Orientation::Landscape;
    std::function<LocalDateTime()> clock_;
    bool focused_ = true;
    std::vector<std::pair<FocusListenerId, std::function<void(bool)>>> focusListeners_;
    FocusListenerId nextFocusListener_ = 1;
};

}  // namespace engine
