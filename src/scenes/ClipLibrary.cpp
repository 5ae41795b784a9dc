/*
 * Turns a few numbers (places, levels, a duration) into keyframed clips that a clip player later
 * plays by name. The shape functions go through Builder, which gathers tracks and events in one
 * clip and hands out a shared read-only copy. Functions that change a finished clip copy it first,
 * because the same clip may be held by several players. Key times are in seconds and in most
 * shapes are fractions of the duration, so a longer clip keeps its rhythm.
 */
#include "scenes/ClipLibrary.h"

#include <memory>

#include "services/Patients.h"

namespace scenes {

using engine::ClipKey;
using engine::ClipProperty;
using engine::ClipRef;
using engine::Vec3;

namespace {
Vec3 S(float s) { return {s, s, 1}; }
// Single-number properties (alpha, fill amount, active) travel in x of the key's vector; y and z
// stay 0.
Vec3 A(float a) { return {a, 0, 0}; }
}  // namespace

ClipLibrary::Builder::Builder(std::string name, float duration, bool loop) {
    clip_.name = std::move(name);
    clip_.duration = duration;
    clip_.loop = loop;
}

ClipLibrary::Builder& ClipLibrary::Builder::Track(ClipProperty property, std::vector<ClipKey> keys,
                                                  std::string target) {
    clip_.tracks.push_back({std::move(target), property, std::move(keys)});
    return *this;
}

ClipLibrary::Builder& ClipLibrary::Builder::Event(float time, std::string operation) {
    clip_.events.push_back({time, std::move(operation)});
    return *this;
}

// Copies the gathered clip, so the builder can go on being changed without touching clips it has
// already built.
ClipRef ClipLibrary::Builder::Build() const { return std::make_shared<const engine::Clip>(clip_); }

// With the default 0.4 s the overshoot to 1.1 comes at 0.24 s, and the last 0.16 s settle to 1.
ClipRef ClipLibrary::Pop(const std::string& name, float d) {
    return Builder(name, d)
        .Track(ClipProperty::Scale, {{0, S(0.6f)}, {d * 0.6f, S(1.1f)}, {d, S(1)}})
        .Build();
}

ClipRef ClipLibrary::FadeOut(const std::string& name, float d) {
    return Builder(name, d).Track(ClipProperty::Alpha, {{0, A(1)}, {d, A(0)}}).Build();
}

// The single position key puts the node home at time 0, while alpha is still 0, so the jump is not
// seen.
ClipRef ClipLibrary::ReturnTo(const std::string& name, Vec3 home, float d) {
    return Builder(name, d)
        .Track(ClipProperty::Position, {{0, home}})
        .Track(ClipProperty::Alpha, {{0, A(0)}, {d, A(1)}})
        .Track(ClipProperty::Scale, {{0, S(0.6f)}, {d, S(1)}})
        .Build();
}

ClipRef ClipLibrary::Wiggle(const std::string& name, Vec3 at, float d) {
    const Vec3 l{at.x - 12, at.y, at.z}, r{at.x + 12, at.y, at.z};
    return Builder(name, d)
        .Track(ClipProperty::Position,
               {{0, at}, {d * 0.25f, l}, {d * 0.5f, r}, {d * 0.75f, l}, {d, at}})
        .Build();
}

ClipRef ClipLibrary::Slide(const std::string& name, Vec3 from, Vec3 to, float d, bool offAtEnd) {
    Builder b(name, d);
    b.Track(ClipProperty::Position, {{0, from}, {d, to}});
    // Without this track the node stays on, resting at `to`.
    if (offAtEnd) b.Track(ClipProperty::Active, {{0, A(1)}, {d, A(0)}});
    return b.Build();
}

ClipRef ClipLibrary::Tap(const std::string& name, Vec3 at) {
    const Vec3 up{at.x, at.y + 25, at.z};
    return Builder(name, 1.0f, true)
        .Track(ClipProperty::Position, {{0, up}, {0.5f, at}, {1.0f, up}})
        .Track(ClipProperty::Scale, {{0, S(1)}, {0.5f, S(0.85f)}, {1.0f, S(1)}})
        .Build();
}

// Arrives at 1.2 s, rests there and fades out from 1.3 s to 1.6 s, so the loop's jump back to
// `from` happens at alpha 0.
ClipRef ClipLibrary::Way(const std::string& name, Vec3 from, Vec3 to) {
    return Builder(name, 1.6f, true)
        .Track(ClipProperty::Position, {{0, from}, {1.2f, to}, {1.6f, to}})
        .Track(ClipProperty::Alpha, {{0, A(0)}, {0.2f, A(1)}, {1.3f, A(1)}, {1.6f, A(0)}})
        .Build();
}

// Scale is still growing when alpha reaches 0, so the node ends invisible at 1.5 times its size.
ClipRef ClipLibrary::Flash(const std::string& name, float d) {
    return Builder(name, d)
        .Track(ClipProperty::Alpha, {{0, A(0)}, {d * 0.3f, A(1)}, {d, A(0)}})
        .Track(ClipProperty::Scale, {{0, S(0.6f)}, {d, S(1.5f)}})
        .Build();
}

ClipRef ClipLibrary::Fade(const std::string& name, float from, float to, float d) {
    return Builder(name, d).Track(ClipProperty::Alpha, {{0, A(from)}, {d, A(to)}}).Build();
}

ClipRef ClipLibrary::Fill(const std::string& name, float from, float to, float d) {
    return Builder(name, d).Track(ClipProperty::FillAmount, {{0, A(from)}, {d, A(to)}}).Build();
}

ClipRef ClipLibrary::Pulse(const std::string& name, float d, bool loop) {
    return Builder(name, d, loop)
        .Track(ClipProperty::Scale, {{0, S(1)}, {d * 0.5f, S(1.15f)}, {d, S(1)}})
        .Build();
}

// `clip` must not be null. Only the name differs in the copy; tracks, events and looping carry
// over.
ClipRef ClipLibrary::Renamed(const ClipRef& clip, const std::string& name) {
    auto copy = std::make_shared<engine::Clip>(*clip);
    copy->name = name;
    return copy;
}

ClipRef ClipLibrary::WithEvent(const ClipRef& clip, float time, const std::string& operation) {
    auto copy = std::make_shared<engine::Clip>(*clip);
    copy->events.push_back({time, operation});
    return copy;
}

void ClipLibrary::AddPerPatient(engine::ClipPlayer& player, const std::string& suffix,
                                const ClipRef& clip) {
    // Clip names count patients from 1, while scene arrays count from 0: characters[0] goes with
    // "Character1".
    for (int p = 1; p <= kPatients; ++p)
        player.AddClip(Renamed(clip, "Character" + std::to_string(p) + suffix));
}

}  // namespace scenes
