/*
 * Tracks playback position from elapsed real time, without producing sound.
 */
#include "platform/engine/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::~AudioSource() = default;

void AudioSource::Play() {
    time_ = 0.0;
    ++playCount_;
    playing_ = clip_ && clip_->length > 0.0;
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0.0;
}

// NaN would pass through std::clamp unchanged, so it becomes silence.
void AudioSource::SetVolume(float v) { volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void AudioSource::Advance(double realDt) {
    if (!playing_ || !clip_) return;
    time_ += realDt;
    if (time_ < clip_->length) return;
    if (loop_ && clip_->length > 0.0) {
        // Keeps the overshoot: a 2-second clip at 5.5 continues at 1.5.
        time_ = std::fmod(time_, clip_->length);
    } else {
        playing_ = false;
    }
}

}  // namespace engine
