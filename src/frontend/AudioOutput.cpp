/*
 * Mirrors the audio sources on active nodes into a fixed set of mixer voices. Each Sync gathers
 * the sources, matches them to tracked records, starts, adjusts or stops voices, and drops the
 * records whose source wasn't found. SDL's callback mixes the same voices on another thread, so
 * Sync and Voices hold the device lock while they touch them. Without an open device the lock does
 * nothing.
 */
#include "frontend/AudioOutput.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/AudioSource.h"

namespace frontend {

AudioOutput::AudioOutput(Device device) {
    if (device == Device::None) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::info("front end: no audio ({}); the game runs silently", SDL_GetError());
        return;
    }
    audioStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the frequency may differ from what was asked; SDL converts the rest, so Mix can count
    // on mono floats. The device opens paused, which lets sampleRate_ be set before the first
    // callback.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        spdlog::info("front end: no audio device ({}); the game runs silently", SDL_GetError());
        return;
    }
    sampleRate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    spdlog::info("front end: sound on '{}' at {} Hz", SDL_GetCurrentAudioDriver(), sampleRate_);
}

AudioOutput::~AudioOutput() {
    // Closing the device ends the callbacks, which must happen before the voices they use are
    // destroyed.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
    // Voices add to the buffer, so it must start as silence. `length` is in bytes: 4096 bytes are
    // 1024 mono frames.
    std::memset(stream, 0, static_cast<std::size_t>(length));
    static_cast<AudioOutput*>(self)->Mix(reinterpret_cast<float*>(stream),
                                         length / static_cast<int>(sizeof(float)));
}

void AudioOutput::Lock() const {
    if (device_ != 0) SDL_LockAudioDevice(device_);
}

void AudioOutput::Unlock() const {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::Mix(float* out, int frames) {
    for (SoundVoice& v : voices_) v.Render(out, frames, sampleRate_);
    // Soft limit, so many sounds at once saturate gently instead of wrapping.
    for (int i = 0; i < frames; ++i) {
        const float x = out[i];
        // Up to 0.8 samples pass unchanged; above it the curve bends towards 1. An input of 1.0
        // gives 0.8 + 0.2 * tanh(1), about 0.95.
        if (std::fabs(x) > 0.8f)
            out[i] = std::copysign(0.8f + 0.2f * std::tanh((std::fabs(x) - 0.8f) / 0.2f), x);
    }
}

void AudioOutput::Collect(const engine::Node& node) {
    for (const auto& child : node.children()) {
        // An inactive child is skipped with its whole subtree. The node passed in isn't looked at
        // itself, only what lies below it.
        if (!child->activeInHierarchy()) continue;
        for (const auto& c : child->components()) {
            if (auto* source = dynamic_cast<const engine::AudioSource*>(c.get()))
                found_.push_back(source);
        }
        Collect(*child);
    }
}

void AudioOutput::Sync(engine::Engine& engine) {
    found_.clear();
    Collect(engine.sceneRoot());
    Collect(engine.persistentRoot());
    for (Tracked& t : tracked_) t.seen = false;

    // The tree is walked before locking, so the callback waits only for the voice changes.
    Lock();
    for (const engine::AudioSource* source : found_) Follow(*source);
    // A source switched off or destroyed falls silent.
    for (std::size_t i = 0; i < tracked_.size();) {
        if (tracked_[i].seen) {
            ++i;
            continue;
        }
        if (SoundVoice* v = VoiceOf(tracked_[i])) v->Stop();
        // The last record fills the gap, so `i` stays put to check it in turn.
        tracked_[i] = std::move(tracked_.back());
        tracked_.pop_back();
    }
    Unlock();
}

// Runs under Sync's lock. Sources are matched by address and node together, since a new source may
// reuse the address of a destroyed one.
void AudioOutput::Follow(const engine::AudioSource& source) {
    const engine::NodeHandle node = source.node()->handle();
    auto it = std::find_if(tracked_.begin(), tracked_.end(),
                           [&](const Tracked& t) { return t.source == &source && t.node == node; });
    bool fresh = false;
    if (it == tracked_.end()) {
        // The record starts with the current play count, so `fresh` is what makes a newly found
        // source start.
        tracked_.push_back({node, &source, source.playCount(), -1, 0, {}, false});
        it = tracked_.end() - 1;
        fresh = true;
    }
    Tracked& t = *it;
    t.seen = true;
    const float gain = source.mute() ? 0.0f : source.volume();
    const bool wanted = source.isPlaying() && source.clip() != nullptr;
    SoundVoice* voice = VoiceOf(t);
    if (!wanted) {
        if (voice) voice->Stop();
        t.slot = -1;
    } else if (fresh || t.playCount != source.playCount()) {
        // A new play cuts whatever this source was sounding.
        if (voice) voice->Stop();
        StartVoice(t, source, gain);
    } else if (voice) {
        // A voice that has ended or been taken over is null here, and the source stays silent
        // until its play count changes.
        voice->SetGain(gain);
    }
    t.playCount = source.playCount();
}

void AudioOutput::StartVoice(Tracked& tracked, const engine::AudioSource& source, float gain) {
    auto free = std::find_if(voices_.begin(), voices_.end(),
                             [](const SoundVoice& v) { return !v.active(); });
    if (free == voices_.end()) {
        // All voices busy: the oldest one gives way.
        free = std::min_element(
            voices_.begin(), voices_.end(),
            [](const SoundVoice& a, const SoundVoice& b) { return a.id() < b.id(); });
    }
    const engine::AudioClip& clip = *source.clip();
    free->Start(SoundVoice::RecipeFor(clip.name, clip.length, source.loop()), gain, nextVoiceId_);
    tracked.slot = static_cast<int>(free - voices_.begin());
    tracked.voiceId = nextVoiceId_++;
    tracked.clip = clip.name;
}

// A slot may have been given to another source since. If a record holds slot 3 with id 7 and that
// voice now has id 40, the result is null.
SoundVoice* AudioOutput::VoiceOf(const Tracked& tracked) {
    if (tracked.slot < 0) return nullptr;
    SoundVoice& v = voices_[static_cast<std::size_t>(tracked.slot)];
    return v.active() && v.id() == tracked.voiceId ? &v : nullptr;
}

const SoundVoice* AudioOutput::VoiceOf(const Tracked& tracked) const {
    if (tracked.slot < 0) return nullptr;
    const SoundVoice& v = voices_[static_cast<std::size_t>(tracked.slot)];
    return v.active() && v.id() == tracked.voiceId ? &v : nullptr;
}

std::vector<AudioOutput::VoiceInfo> AudioOutput::Voices() const {
    std::vector<VoiceInfo> out;
    Lock();
    for (const Tracked& t : tracked_) {
        const SoundVoice* v = VoiceOf(t);
        if (v && !v->stopping()) out.push_back({t.clip, v->gain(), v->music()});
    }
    Unlock();
    return out;
}

}  // namespace frontend
