#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/SoundVoice.h"
#include "platform/engine/Engine.h"

namespace engine {
class AudioSource;
}

namespace frontend {

// Turns the audio sources of the node tree into sound: one voice per source, started again when
// the source's play count moves on, stopped when it stops or goes away, its gain following mute
// and volume. Without an audio device the game goes on silently.
class AudioOutput {
  public:
    enum class Device { System, None };
    struct VoiceInfo {
        std::string clip;
        float gain = 0.0f;
        bool music = false;
    };

    explicit AudioOutput(Device device = Device::System);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool deviceOpen() const { return device_ != 0; }
    int sampleRate() const { return sampleRate_; }

    // Once a frame, after the engine step: follows every source on an active node.
    void Sync(engine::Engine& engine);
    // Adds `frames` mono samples of what sounds now to `out` (the device's callback does this).
    void Mix(float* out, int frames);
    // What sounds now, one entry per source with a live voice.
    std::vector<VoiceInfo> Voices() const;

  private:
    static constexpr int kVoices = 32;
    struct Tracked {
        engine::NodeHandle node;
        const engine::AudioSource* source = nullptr;  // compared, never followed
        std::uint64_t playCount = 0;
        int slot = -1;
        std::uint64_t voiceId = 0;
        std::string clip;
        bool seen = false;
    };

    static void Callback(void* self, Uint8* stream, int length);
    void Collect(const engine::Node& node);
    void Follow(const engine::AudioSource& source);
    void StartVoice(Tracked& tracked, const engine::AudioSource& source, float gain);
    SoundVoice* VoiceOf(const Tracked& tracked);
    const SoundVoice* VoiceOf(const Tracked& tracked) const;
    void Lock() const;
    void Unlock() const;

    SDL_AudioDeviceID device_ = 0;
    bool audioStarted_ = false;
    int sampleRate_ = 48000;
    std::array<SoundVoice, kVoices> voices_{};
    std::uint64_t nextVoiceId_ = 1;
    std::vector<Tracked> tracked_;
    std::vector<const engine::AudioSource*> found_;
};

}  // namespace frontend
