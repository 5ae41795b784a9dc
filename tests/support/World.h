#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "autoplay/Hand.h"
#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace testing_support {

// How far apart two times on the fixed clock may lie and still count as the same moment: a wait
// resumes on the first frame after its time, and a behaviour's start runs a frame after its node
// is shown.
constexpr double kFrameSlack = 2.0 / 60.0 + 1e-6;

// The copies of `file` set aside for `why` ("unreadable", "corrupt", "earlier"): the files beside
// it named `file` + "." + why + "-" + a time, oldest name first.
std::vector<std::filesystem::path> SetAsideCopies(const std::filesystem::path& file,
                                                  const std::string& why);

// A temporary data folder, removed when it goes (what a death test's child leaves is removed
// when the test program ends).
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
// in a temporary data folder, the trace kept in memory, and a hand that acts as a player would:
// every gesture goes through the autoplay player's hand, as queued pointer events, and reaches
// the game as real pointer events and trigger contacts. A gesture plays out before its call
// returns.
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
    // Runs frame by frame until `seen()` holds, for at most `maxSeconds`; returns whether it came.
    bool RunUntil(const std::function<bool()>& seen, double maxSeconds);
    // Frames, with a little wall time between them, until `seen()` holds: for what another
    // thread answers (a server on loopback, a worker). Bounded in wall time; false if it never
    // came.
    bool RunUntilAnswered(const std::function<bool()>& seen,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));
    void RunForWallTime(std::chrono::milliseconds span);
    double now() const { return engine_->time().gameTime; }

    // --- Scenes and nodes ------------------------------------------------------------------
    void LoadScene(const std::string& name);
    engine::Node* Find(const std::string& path) const;
    engine::Node& Get(const std::string& path) const;  // fails the test if missing

    // --- The hand ---------------------------------------------------------------------------
    autoplay::Hand& hand() { return hand_; }
    engine::Vec2 ScreenPointOf(const engine::Node& node) const;
    // One pointer event each, one frame each, at a point in screen pixels.
    void PointerDown(engine::Vec2 screen);
    void PointerMove(engine::Vec2 screen);
    void PointerUp(engine::Vec2 screen);
    // Press and release on the node's centre, one frame apart.
    void Tap(const engine::Node& node);
    void TapScreen(engine::Vec2 screen);
    // Press on `node`, move through the given world points (a few frames per leg, so the physics
    // ticks see the way), rest, then release at the last one unless `release` is false.
    void DragAlong(const engine::Node& node, const std::vector<engine::Vec2>& worldPoints,
                   bool release = true, int framesPerLeg = 6);
    // Press on `tool`, drag it onto `target`'s centre and let go.
    void DropOnto(const engine::Node& tool, const engine::Node& target, bool release = true);
    // Rub the held tool back and forth across `target`: `strokes` entries into its collider.
    void Rub(const engine::Node& tool, const engine::Node& target, int strokes);
    // Frames until the hand has made every pointer event queued on it.
    void Settle();

    // --- Trace ----------------------------------------------------------------------------
    std::vector<nlohmann::json> Trace(const std::string& ev = {}) const;
    // Text of every "text" event for the node path, in order.
    std::vector<std::string> TextsOf(const std::string& path) const;
    std::vector<std::string> ClipsOn(const std::string& path) const;
    std::vector<std::string> Sounds() const;
    // Game times, in order, of the events of kind `ev` that hold every field of `match` (an
    // object of key and value), from game time `since` on.
    std::vector<double> TimesOf(const std::string& ev, const nlohmann::json& match,
                                double since = 0.0) const;
    // The first time / how many times an event of kind `ev` had `key` at `value`, from `since`
    // on; -1 when it never did.
    double FirstTime(const std::string& ev, const std::string& key, const nlohmann::json& value,
                     double since = 0.0) const;
    int Count(const std::string& ev, const std::string& key, const nlohmann::json& value,
              double since = 0.0) const;
    // The last / first time, from `since` on, the node was switched to `on`; -1 when never.
    double SwitchedAt(const engine::Node& node, bool on, double since = 0.0) const;
    double FirstSwitchedAt(const engine::Node& node, bool on, double since = 0.0) const;
    // The same for a clip played and a sound operation, by name.
    double ClipAt(const std::string& clip, double since = 0.0) const {
        return FirstTime("clip", "clip", clip, since);
    }
    int ClipCount(const std::string& clip, double since = 0.0) const {
        return Count("clip", "clip", clip, since);
    }
    double SoundAt(const std::string& sound, double since = 0.0) const {
        return FirstTime("sound", "name", sound, since);
    }
    int SoundCount(const std::string& sound, double since = 0.0) const {
        return Count("sound", "name", sound, since);
    }
    // The warning lines of the log.
    std::vector<std::string> Warnings() const;
    // The warnings of a scene asset that lacks what a step asks for: a clip, a default clip, a
    // clip event's operation, an active node for a routine.
    std::vector<std::string> AssetWarnings() const;

  private:
    TempDir dir_;
    std::unique_ptr<store::KeyValueStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    autoplay::Hand hand_;
};

}  // namespace testing_support
