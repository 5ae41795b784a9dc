#include "frontend/SoundVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frontend {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAttack = 0.005;
constexpr double kRelease = 0.012;
constexpr float kEffectLevel = 0.35f;
// The music is made for the music player's volume of 0.05, at which it sits audibly under the
// effects (an RMS near -34 dBFS against effects peaking at 0.35 to 0.66).
constexpr float kMusicLevel = 1.35f;

// Major pentatonic steps, in semitones.
constexpr int kPentatonic[5] = {0, 2, 4, 7, 9};
constexpr double kSweeps[5] = {0.5, 0.75, 1.0, 1.5, 2.0};
constexpr int kMelodySteps = 16;
constexpr double kStepSeconds = 0.3;

std::uint64_t Hash(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    // Final avalanche, so names that differ in one letter still differ in every field.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

double NoteFrequency(double root, int degree) {
    const int octave = degree / 5;
    const int semis = kPentatonic[degree % 5] + 12 * octave;
    return root * std::pow(2.0, semis / 12.0);
}

// The note of a melody step (two octaves of the scale), or -1 for a rest.
int MelodyNote(std::uint64_t seed, int step) {
    const std::uint64_t bits = seed >> ((step * 4) % 60) ^ (seed * (step + 1));
    if (step % 4 != 0 && (bits & 7) == 0) return -1;
    return static_cast<int>((bits >> 3) % 10);
}

double Pluck(double t, double frequency, double decay) {
    if (t < 0.0) return 0.0;
    const double env = t < 0.02 ? t / 0.02 : std::exp(-(t - 0.02) / decay);
    const double phase = kTwoPi * frequency * t;
    return env * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
}

}  // namespace

SoundRecipe SoundVoice::RecipeFor(std::string_view clipName, double clipLength, bool loop) {
    const std::uint64_t h = Hash(clipName);
    SoundRecipe r;
    r.seed = h;
    r.music = loop;
    r.wave = static_cast<Wave>((h >> 8) % 4);
    r.frequency = NoteFrequency(329.63, static_cast<int>((h >> 12) % 10));  // E4 up two octaves
    r.sweep = kSweeps[(h >> 20) % 5];
    r.twoTone = ((h >> 24) & 3) == 0;
    r.vibrato = ((h >> 26) & 3) == 1;
    r.duration = std::clamp(clipLength > 0.0 ? clipLength : 0.3, 0.06, kMaxEffectSeconds);
    return r;
}

void SoundVoice::Start(const SoundRecipe& recipe, float gain, std::uint64_t id) {
    recipe_ = recipe;
    active_ = true;
    stopping_ = false;
    id_ = id;
    time_ = 0.0;
    phase_ = 0.0;
    gain_ = targetGain_ = gain;
    fade_ = 1.0f;
}

double SoundVoice::EffectSample(double t, double dt) {
    const double progress = t / recipe_.duration;
    double f = recipe_.frequency * std::pow(recipe_.sweep, progress);
    if (recipe_.twoTone && progress >= 0.5) f *= 1.5;
    if (recipe_.vibrato) f *= 1.0 + 0.015 * std::sin(kTwoPi * 7.0 * t);
    phase_ = std::fmod(phase_ + kTwoPi * f * dt, kTwoPi);
    const double p = phase_;
    double s = 0.0;
    switch (recipe_.wave) {
        case Wave::Sine:
            s = std::sin(p);
            break;
        case Wave::Triangle:
            s = 2.0 / std::numbers::pi * std::asin(std::sin(p));
            break;
        case Wave::Square:
            s = 0.8 * (std::sin(p) + std::sin(3.0 * p) / 3.0 + std::sin(5.0 * p) / 5.0);
            break;
        case Wave::Bell:
            s = std::sin(p) + 0.5 * std::sin(2.76 * p) * std::exp(-t * 8.0);
            break;
    }
    // Fast attack, decay to 2 % by the end, and a short release so the end does not click.
    double env = t < kAttack ? t / kAttack : std::exp(-std::log(50.0) * progress);
    const double left = recipe_.duration - t;
    if (left < kRelease) env *= std::max(0.0, left / kRelease);
    return s * env;
}

double SoundVoice::MusicSample(double t) const {
    const double root = 261.63 * std::pow(2.0, static_cast<double>(recipe_.seed % 5) / 12.0);
    const auto step = static_cast<long long>(t / kStepSeconds);
    double s = 0.0;
    // The current note and the tail of the one before.
    for (long long k = std::max(0ll, step - 1); k <= step; ++k) {
        const int note = MelodyNote(recipe_.seed, static_cast<int>(k % kMelodySteps));
        if (note >= 0) s += Pluck(t - k * kStepSeconds, NoteFrequency(root, note), 0.30);
    }
    // A soft bass note every bar: the root, or the fifth on every other bar.
    const long long bar = step / 4;
    for (long long b = std::max(0ll, bar - 1); b <= bar; ++b) {
        const double f = root * 0.5 * (b % 2 == 0 ? 1.0 : 1.5);
        s += 0.6 * Pluck(t - b * 4 * kStepSeconds, f, 0.9);
    }
    return 0.5 * s;
}

void SoundVoice::Render(float* out, int frames, int sampleRate) {
    if (!active_ || sampleRate <= 0) return;
    const double dt = 1.0 / sampleRate;
    const float glide = 1.0f - std::exp(-1.0f / (0.01f * sampleRate));  // 10 ms
    const float fadeStep = 1.0f / (kRelease * sampleRate);
    const float level = recipe_.music ? kMusicLevel : kEffectLevel;
    for (int i = 0; i < frames; ++i) {
        if (!recipe_.music && time_ >= recipe_.duration) {
            active_ = false;
            return;
        }
        if (stopping_) {
            fade_ -= fadeStep;
            if (fade_ <= 0.0f) {
                active_ = false;
                return;
            }
        }
        gain_ += (targetGain_ - gain_) * glide;
        if (std::fabs(targetGain_ - gain_) < 1e-4f)
            gain_ = targetGain_;  // a muted voice is truly silent
        const double s = recipe_.music ? MusicSample(time_) : EffectSample(time_, dt);
        out[i] += static_cast<float>(s) * gain_ * fade_ * level;
        time_ += dt;
    }
}

}  // namespace frontend
