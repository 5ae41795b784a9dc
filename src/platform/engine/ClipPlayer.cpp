/*
 * Plays clips on a node: each Advance moves the time, writes the sampled track values to the
 * target nodes, then calls the operations of the events passed on the way. Those operations may
 * start or stop clips on the same player, so the code holds its own reference to the clip and
 * checks the shared current_, playing_ and fresh_ again after events. Animator sits on top: a
 * change of a named bool plays the clip bound to the new value.
 */
#include "platform/engine/ClipPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"

namespace engine {

ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::AddClip(ClipRef clip, bool isDefault) {
    // The first clip added becomes the default until one is added with isDefault. This has to come
    // before the next line, which moves the reference away.
    if (isDefault || !default_) default_ = clip;
    clips_.push_back(std::move(clip));
}

bool ClipPlayer::HasClip(const std::string& name) const {
    return std::any_of(clips_.begin(), clips_.end(),
                       [&](const ClipRef& c) { return c->name == name; });
}

void ClipPlayer::Play() {
    if (!default_) {
        spdlog::warn("clip player '{}' has no default clip", node()->Path());
        return;
    }
    Start(default_);
}

void ClipPlayer::Play(const std::string& name) {
    for (const auto& c : clips_) {
        if (c->name == name) {
            Start(c);
            return;
        }
    }
    spdlog::warn("clip player '{}' has no clip named '{}'", node()->Path(), name);
}

void ClipPlayer::Start(const ClipRef& clip) {
    current_ = clip;
    time_ = 0.0f;
    SetPlaying(true);
    // Marks that no step has been taken yet, so the first Advance also fires events at time 0.
    fresh_ = true;
    engine().trace().Write("clip", {{"node", node()->Path()}, {"clip", clip->name}});
}

void ClipPlayer::Stop() { SetPlaying(false); }

void ClipPlayer::SetPlaying(bool on) {
    playing_ = on;
    // A player without a slot has no byte to update; ClipPhase::Add reads isPlaying() when it
    // gives one out.
    if (slot_ != kNoSlot) engine().NoteClipPlaying(slot_, on);
}

bool ClipPlayer::IsPlaying(const std::string& name) const {
    return playing_ && current_ && current_->name == name;
}

void ClipPlayer::Advance(double dt) {
    if (!playing_ || !current_) return;
    const ClipRef clip = current_;  // an event may start another clip
    const float from = time_;
    const bool includeFrom = fresh_;
    fresh_ = false;
    float to = time_ + static_cast<float>(dt);
    // A step across the end is split in two. With duration 2, time 1.75 and dt 0.5, events after
    // 1.75 up to 2 fire first, then the time wraps to 0.25 and events from 0 to 0.25 fire, both
    // ends included.
    if (clip->loop && clip->duration > 0.0f && to >= clip->duration) {
        FireEvents(from, clip->duration, includeFrom);
        // An event that stopped the player or switched clips ends the step here, before the old
        // clip's wrapped time is written over the new state.
        if (current_ != clip || !playing_) return;
        to = std::fmod(to, clip->duration);
        time_ = to;
        Sample(to);
        FireEvents(0.0f, to, true);
        return;
    }
    const bool ends = to >= clip->duration;
    if (ends) to = clip->duration;
    time_ = to;
    // Sampling comes before the events because Sample reads current_, which an event may replace;
    // the operations also find the nodes already posed for this time.
    Sample(to);
    FireEvents(from, to, includeFrom);
    // An event at the very end may have played this same clip again, and that must not be switched
    // off. For a clip of zero length the time is 0 either way, so only fresh_ tells the restart.
    if (ends && current_ == clip && time_ == to && !fresh_) SetPlaying(false);
}

namespace {
Vec3 SampleKeys(const std::vector<ClipKey>& keys, float t, bool step) {
    // A track without keys gives a default Vec3, which Sample still applies. Times outside the
    // keys hold the first or last value.
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const ClipKey& b = keys[i];
        // The comparison is strict, so at exactly a key's time that key's value counts and a
        // stepped track switches there.
        if (t < b.time) {
            const ClipKey& a = keys[i - 1];
            if (step) return a.value;
            float span = b.time - a.time;
            float u = span > 0.0f ? (t - a.time) / span : 1.0f;
            // Between a key of 10 at time 1 and one of 20 at time 3, time 1.5 gives u = 0.25 and
            // the value 12.5.
            return a.value + (b.value - a.value) * u;
        }
    }
    return keys.back().value;
}
}  // namespace

void ClipPlayer::Sample(float t) {
    for (const auto& track : current_->tracks) {
        Node* target = track.target.empty() ? node() : node()->Find(track.target);
        if (!target) continue;
        Vec3 v = SampleKeys(track.keys, t, track.property == ClipProperty::Active);
        switch (track.property) {
            case ClipProperty::Position:
                // Made for the 16:9 place of an anchored element: it moves with its anchor.
                if (target->engine().screen().shifted()) {
                    if (const auto* anchor = target->GetComponent<ScreenAnchor>()) {
                        const Vec3 s =
                            target->parent() ? target->parent()->lossyScale() : Vec3{1, 1, 1};
                        // The shift is divided by the parent's world scale to become local: a
                        // shift of 100 under a scale of 2 adds 50. An axis scaled to 0 is left
                        // alone, which avoids dividing by zero.
                        if (s.x != 0) v.x += anchor->shift().x / s.x;
                        if (s.y != 0) v.y += anchor->shift().y / s.y;
                    }
                }
                target->SetLocalPosition(v);
                break;
            case ClipProperty::Scale:
                target->SetLocalScale(v);
                break;
            case ClipProperty::Alpha:
                if (auto* img = target->GetComponent<Image>()) img->SetAlpha(v.x);
                if (auto* txt = target->GetComponent<Text>()) {
                    Color c = txt->color();
                    c.a = v.x;
                    txt->SetColor(c);
                }
                break;
            case ClipProperty::Active:
                target->SetActive(v.x != 0.0f);
                break;
            case ClipProperty::FillAmount:
                if (auto* img = target->GetComponent<Image>()) img->SetFillAmount(v.x);
                break;
        }
    }
}

void ClipPlayer::FireEvents(float from, float to, bool includeFrom) {
    const ClipRef clip = current_;
    for (const auto& ev : clip->events) {
        // The start is left out and the end included, so an event on the border of two steps fires
        // once: at 0.5 it belongs to the step 0 to 0.5, not to 0.5 to 1. Events run in list order,
        // whatever their times.
        const bool due = (ev.time > from || (includeFrom && ev.time >= from)) && ev.time <= to;
        if (!due) continue;
        bool called = false;
        for (const auto& c : node()->components()) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->HasOperation(ev.operation)) {
                b->CallOperation(ev.operation);
                called = true;
                // Only the first behaviour that has the operation is called.
                break;
            }
        }
        if (!called) {
            spdlog::warn("clip '{}' on '{}': no behaviour has the event operation '{}'", clip->name,
                         node()->Path(), ev.operation);
        }
        if (current_ != clip) return;  // the event started another clip
    }
}

void Animator::SetBool(const std::string& name, bool value) {
    Param* p = FindParam(name);
    if (!p) {
        // An unknown name is stored without clips, so setting it plays nothing.
        params_.push_back({name, value, {}, {}});
        return;
    }
    // Only a change plays a clip. A parameter created by BindBool starts false, so a first SetBool
    // with false does not play its onFalse clip.
    if (p->value == value) return;
    p->value = value;
    const std::string& clip = value ? p->onTrue : p->onFalse;
    if (!clip.empty()) {
        if (auto* player = node()->GetComponent<ClipPlayer>()) player->Play(clip);
    }
}

bool Animator::GetBool(const std::string& name) const {
    for (const auto& p : params_) {
        if (p.name == name) return p.value;
    }
    return false;
}

void Animator::BindBool(const std::string& name, std::string clipWhenTrue,
                        std::string clipWhenFalse) {
    Param* p = FindParam(name);
    if (!p) {
        params_.push_back({name, false, {}, {}});
        p = &params_.back();
    }
    // Binding again replaces both clips but keeps the current value, and plays nothing by itself.
    p->onTrue = std::move(clipWhenTrue);
    p->onFalse = std::move(clipWhenFalse);
}

Animator::Param* Animator::FindParam(const std::string& name) {
    for (auto& p : params_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

}  // namespace engine
