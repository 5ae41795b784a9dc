#pragma once

#include <map>
#include <string>

#include "platform/engine/AudioSource.h"
#include "platform/engine/Node.h"

namespace scenes {

// The sound assets: each clip a name and a length in seconds.
engine::AudioClipRef SoundClip(const std::string& name);
// Every sound clip's length by its name: the effects, and the menu's "music".
const std::map<std::string, double>& SoundLengths();

// The persistent audio players that every scene carries a copy of; the single-instance rule
// removes the copy when a player survives from an earlier scene.
engine::Node* AddSoundManager(engine::Node& parent);
engine::Node* AddMusicManager(engine::Node& parent);

}  // namespace scenes
