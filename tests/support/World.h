#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace testing_support {

// A temporary data folder, removed when it goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A world for tests: the engine on the fixed clock (60 frames a second), the real key-value store
// in a temporary data folder, the trace kept in memory, and hands that act as a player would,
// through queued pointer events and real trigger contacts.
class World {
public:
    World();
    ~World();

    engine::Engine& engine() { return *engine_; }
    store::KeyValueStore& store() { return *store_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }
    // Closes and reopens the store from its file, as a restart of the game would.
    void ReopenStore();

    // --- Time ---------------------------------------------------------------------------
    void Frame(int frames = 1);
    void RunFor(double seconds);
    double now() const { return engine_->time().gameTime; }

    // --- Scenes and nodes ------------------------------------------------------------------
    void LoadScene(const std::string& name);
    engine::Node* Find(const std::string& path) const;
    engine::Node& Get(const std::string& path) const;  // fails the test if missing

    // --- Hands: every gesture goes through the engine's input --------------------------------
    engine::Vec2 ScreenPointOf(const engine::Node& node) const;
    void PointerDown(engine::Vec2 screen);
    void PointerMove(engine::Vec2 screen);
    void PointerUp(engine::Vec2 screen);
    // Press and release on the node's centre, one frame apart.
    void Tap(const engine::Node& node);
    void TapScreen(engine::Vec2 screen);
    void PressAndHold(const engine::Node& node, double seconds);
    // Press on `node`, move through the given world points (a few frames per leg, so the physics
    // ticks see the way), then release at the last one unless `release` is false.
    void DragAlong(const engine::Node& node, const std::vector<engine::Vec2>& worldPoints, bool release = true,
                   int framesPerLeg = 6);
    // Press on `tool`, drag it onto `target`'s centre and let go.
    void DropOnto(const engine::Node& tool, const engine::Node& target, bool release = true);
    // Rub the held tool back and forth across `target`: `strokes` entries into its collider.
    void Rub(const engine::Node& tool, const engine::Node& target, int strokes);

    // --- Trace ----------------------------------------------------------------------------
    std::vector<nlohmann::json> Trace(const std::string& ev = {}) const;
    // Text of every "text" event for the node path, in order.
    std::vector<std::string> TextsOf(const std::string& path) const;
    std::vector<std::string> ClipsOn(const std::string& path) const;
    std::vector<std::string> Sounds() const;

private:
    TempDir dir_;
    std::unique_ptr<store::KeyValueStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    bool pressed_ = false;
    engine::Vec2 last_;
};

}  // namespace testing_support
