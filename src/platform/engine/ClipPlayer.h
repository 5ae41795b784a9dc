#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Clip.h"
#include "platform/engine/Component.h"

namespace engine {

// Plays clips on its node: by name or its default clip. Clips advance with game time in the clip
// phase of the frame; their events call operations of the node's behaviours. Playing a clip stops
// the one before. An unknown clip name logs a warning with the node path and the name and
// changes nothing else.
class ClipPlayer : public Component {
  public:
    ~ClipPlayer() override;

    void AddClip(ClipRef clip, bool isDefault = false);
    bool HasClip(const std::string& name) const;
    const ClipRef& defaultClip() const { return default_; }

    void Play();
    void Play(const std::string& name);
    void Stop();
    bool isPlaying() const { return playing_; }
    bool IsPlaying(const std::string& name) const;
    const ClipRef& current() const { return current_; }
    float time() const { return time_; }

  private:
    friend class Engine;
    friend class ClipPhase;
    // Called by the engine in the clip phase.
    void Advance(double dt);
    void Start(const ClipRef& clip);
    void Sample(float t);
    void FireEvents(float from, float to, bool includeFrom);
    // Every change of playing_ goes through here, so the engine's byte for this player follows.
    void SetPlaying(bool on);
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

    std::vector<ClipRef> clips_;
    ClipRef default_;
    ClipRef current_;
    float time_ = 0.0f;
    bool playing_ = false;
    bool fresh_ = false;            // started since the last advance: events at time 0 still due
    std::uint32_t slot_ = kNoSlot;  // where the engine lists this player
};

// Boolean parameters of an animator. A parameter may be bound to clips of the node's clip player,
// played when the parameter turns true or false.
class Animator : public Component {
  public:
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void BindBool(const std::string& name, std::string clipWhenTrue, std::string clipWhenFalse);

  private:
    struct Param {
        std::string name;
        bool value = false;
        std::string onTrue;
        std::string onFalse;
    };
    Param* FindParam(const std::string& name);
    std::vector<Param> params_;
};

}  // namespace engine
