// The benchmark tree: 1,000 nodes, 200 running routines and 100 colliders that move every frame
// tick, shared by the engine's benchmarks.
#pragma once

#include <cmath>
#include <string>

#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace busy_scene {

inline constexpr int kNodes = 1000;
inline constexpr std::size_t kRoutines = 200;
inline constexpr std::size_t kColliders = 100;

// Swings its node back and forth on a path of its own.
class Swing : public engine::Behaviour {
  public:
    explicit Swing(float phase) : phase_(phase) {}
    void Update() override {
        const float t = static_cast<float>(engine().time().gameTime) + phase_;
        node()->SetLocalPosition(
            {960.0f + 800.0f * std::sin(t), 540.0f + 400.0f * std::cos(1.3f * t), 0.0f});
    }

  private:
    float phase_;
};

// Keeps one routine running for as long as its node is on.
class Pulse : public engine::Behaviour {
  public:
    explicit Pulse(bool everyFrame) : everyFrame_(everyFrame) {}
    long beats = 0;
    void Start() override { StartCoroutine(everyFrame_ ? EveryFrame() : EveryTenth()); }

  private:
    engine::Routine EveryFrame() {
        for (;;) {
            ++beats;
            co_await engine::NextFrame();
        }
    }
    engine::Routine EveryTenth() {
        for (;;) {
            ++beats;
            co_await engine::WaitForSeconds(0.1);
        }
    }
    bool everyFrame_;
};

// Ten wards of nine beds of ten items: 1,000 nodes. Every ninth item moves a collider, two in
// nine run a routine, the rest are images, so the tree is as deep as a real scene's.
inline void BuildBusyScene(engine::Node& root) {
    int item = 0;
    for (int w = 0; w < 10; ++w) {
        engine::Node* ward = root.AddChild("ward" + std::to_string(w));
        for (int b = 0; b < 9; ++b) {
            engine::Node* bed = ward->AddChild("bed" + std::to_string(b));
            bed->SetSize({100, 60});
            bed->AddComponent<engine::Image>();
            for (int k = 0; k < 10; ++k, ++item) {
                engine::Node* n = bed->AddChild("item" + std::to_string(k));
                switch (item % 9) {
                    case 0:
                        engine::Collider2D::Box(n, {40, 40});
                        n->AddComponent<Swing>(0.37f * static_cast<float>(item));
                        break;
                    case 1:
                    case 2:
                        n->AddComponent<Pulse>(item % 9 == 1);
                        break;
                    default:
                        n->SetSize({20, 20});
                        n->AddComponent<engine::Image>();
                        break;
                }
            }
        }
    }
}

inline int CountNodes(const engine::Node& n) {
    int count = 1;
    for (const auto& c : n.children()) count += CountNodes(*c);
    return count;
}

}  // namespace busy_scene
