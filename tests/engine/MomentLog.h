#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"

namespace engine_test {

// Writes every moment it is given into a shared log as "name:moment", so a test can read the
// order in which the engine called a scene's behaviours.
class MomentLog : public engine::Behaviour {
  public:
    MomentLog(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}

    void Awake() override { Note("wake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("tick"); }
    void LateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnTriggerEnter2D(engine::Collider2D&) override { Note("contact"); }

  private:
    void Note(const char* moment) { log_.push_back(name_ + ":" + moment); }

    std::vector<std::string>& log_;
    std::string name_;
};

// Switches a node on in its frame tick of a given frame, as a game behaviour opening a panel would.
class SwitchOnInTick : public engine::Behaviour {
  public:
    SwitchOnInTick(engine::Node* target, std::uint64_t frame) : target_(target), frame_(frame) {}
    void Update() override {
        if (engine().time().frame == frame_) target_->SetActive(true);
    }

  private:
    engine::Node* target_;
    std::uint64_t frame_;
};

// The moments of one name, in order, without the name.
inline std::vector<std::string> MomentsOf(const std::vector<std::string>& log,
                                          const std::string& name) {
    std::vector<std::string> moments;
    const std::string prefix = name + ":";
    for (const auto& entry : log) {
        if (entry.rfind(prefix, 0) == 0) moments.push_back(entry.substr(prefix.size()));
    }
    return moments;
}

}  // namespace engine_test
