#pragma once

#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"

// The persistent background-music player: mutes, unmutes and sets the volume of its source.
class MusicManager : public engine::Behaviour {
  public:
    static MusicManager* instance;

    engine::AudioSource* audiosource = nullptr;
    // Applied to the source at the end of every frame; nothing resets it while the player lives.
    float MusicVolume = 0.05f;

    MusicManager();

    void PauseMusic();
    void ResumeMusic();
    void MusicSlider(float volume);
    // The parent's music volume, 0 to 1, over MusicVolume.
    void SetLevel(float level) { level_ = level; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    float level_ = 1.0f;
};
