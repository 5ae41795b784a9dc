#pragma once

#include <cstdint>
#include <string_view>

namespace frontend {

enum class Wave { Sine, Triangle, Square, Bell };

// How a clip sounds, derived from its name alone, so the same clip always sounds the same and
// different clips sound different.
struct SoundRecipe {
    bool music = false;
    Wave wave = Wave::Sine;
    double frequency = 440.0;
    double sweep = 1.0;  // frequency ratio reached at the end of the sound
    double duration = 0.3;
    bool twoTone = false;  // the second half a fifth higher
    bool vibrato = false;
    std::uint64_t seed = 0;  // the melody of a music track
};

// One generated sound: a short effect or an endless gentle melody. Gain changes glide and a stop
// fades out, so nothing clicks.
class SoundVoice {
  public:
    static constexpr double kMaxEffectSeconds = 0.8;

    static SoundRecipe RecipeFor(std::string_view clipName, double clipLength, bool loop);

    void Start(const SoundRecipe& recipe, float gain, std::uint64_t id);
    void SetGain(float gain) { targetGain_ = gain; }
    void Stop() { stopping_ = true; }
    bool active() const { return active_; }
    bool stopping() const { return stopping_; }
    std::uint64_t id() const { return id_; }
    float gain() const { return targetGain_; }
    bool music() const { return recipe_.music; }

    // Adds `frames` mono samples at `sampleRate` to `out`.
    void Render(float* out, int frames, int sampleRate);

  private:
    double EffectSample(double t, double dt);
    double MusicSample(double t) const;

    SoundRecipe recipe_;
    bool active_ = false;
    bool stopping_ = false;
    std::uint64_t id_ = 0;
    double time_ = 0.0;
    double phase_ = 0.0;
    float gain_ = 0.0f;
    float targetGain_ = 0.0f;
    float fade_ = 1.0f;
};

}  // namespace frontend
