#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"

namespace engine {

// A sound asset: a name and a length in seconds. The front end turns the name into sound.
struct AudioClip {
    std::string name;
    double length = 0.0;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// An audio source. Playback runs in real time; a muted source keeps playing silently. Headless
// runs keep the same state as a window does.
class AudioSource : public Component {
  public:
    ~AudioSource() override;

    const AudioClipRef& clip() const { return clip_; }
    void SetClip(AudioClipRef clip) { clip_ = std::move(clip); }
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    bool mute() const { return mute_; }
    void SetMute(bool on) { mute_ = on; }
    float volume() const { return volume_; }
    void SetVolume(float v);
    double time() const { return time_; }
    // Goes up by one on every Play, so an output can tell a restart from a sound going on.
    std::uint64_t playCount() const { return playCount_; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  private:
    friend class Engine;
    // Called by the engine at the start of every frame in which the node is active.
    void Advance(double realDt);

    AudioClipRef clip_;
    bool playing_ = false;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    float volume_ = 1.0f;
    double time_ = 0.0;
    std::uint64_t playCount_ = 0;
};

}  // namespace engine
