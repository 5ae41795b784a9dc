/*
 * Holds the registered clip players and advances the playing ones. Removal only blanks an entry,
 * so the indexes of a walk in progress stay valid; Compact closes the gaps later and must not run
 * inside Advance, which fixes its count at the start. Each player's slot_ indexes both vectors.
 */
#include "platform/engine/ClipPhase.h"

#include "platform/engine/ByteScan.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"

namespace engine {

void ClipPhase::Add(ClipPlayer& p) {
    p.slot_ = static_cast<std::uint32_t>(players_.size());
    players_.push_back(&p);
    playing_.push_back(p.isPlaying() ? 1 : 0);
}

void ClipPhase::Remove(ClipPlayer& p) {
    // A player already removed fails this test, so a second call changes no entry.
    if (p.slot_ < players_.size() && players_[p.slot_] == &p) {
        players_[p.slot_] = nullptr;
        playing_[p.slot_] = 0;
        dirty_ = true;
    }
    p.slot_ = ClipPlayer::kNoSlot;
}

void ClipPhase::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < players_.size(); ++i) {
        if (!players_[i]) continue;
        players_[kept] = players_[i];
        playing_[kept] = playing_[i];
        // With entries A, null, C, C moves from slot 2 to 1 and must learn it.
        players_[kept]->slot_ = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    players_.resize(kept);
    playing_.resize(kept);
}

void ClipPhase::Advance(double dt) {
    const std::size_t count = players_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Straight to the next playing one.
        i = NextSet(playing_, i, count);
        if (i >= count) break;
        ClipPlayer* p = players_[i];
        if (p && p->isPlaying() && p->node()->activeInHierarchy()) p->Advance(dt);
    }
}

}  // namespace engine
