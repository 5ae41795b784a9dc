#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class ClipPlayer;

// The clip players in registration order (nullptr once freed, compacted away), and beside each
// whether it plays (kept by the player), so the clip phase passes over the still ones by scanning
// bytes.
class ClipPhase {
  public:
    void Add(ClipPlayer& p);
    void Remove(ClipPlayer& p);
    void NotePlaying(std::uint32_t slot, bool on) { playing_[slot] = on ? 1 : 0; }
    void Compact();
    // The playing ones on active nodes advance by `dt`; players added meanwhile (by a clip event)
    // wait for the next frame.
    void Advance(double dt);

  private:
    std::vector<ClipPlayer*> players_;
    std::vector<std::uint8_t> playing_;
    bool dirty_ = false;
};

}  // namespace engine
