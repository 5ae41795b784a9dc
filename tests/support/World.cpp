#include "support/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <unistd.h>

#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"

namespace testing_support {

using engine::Vec2;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("pocket-clinic-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

World::World() {
    store_ = store::SqliteStore::Open(dir_.path());
    engine_ = std::make_unique<engine::Engine>();
    engine_->trace().KeepInMemory(true);
    engine_->services().Set<store::KeyValueStore>(store_.get());
    scenes::RegisterScenes(*engine_);
}

World::~World() {
    engine_.reset();
    store_.reset();
}

void World::ReopenStore() {
    store_.reset();
    store_ = store::SqliteStore::Open(dir_.path());
    engine_->services().Set<store::KeyValueStore>(store_.get());
}

void World::Frame(int frames) {
    for (int i = 0; i < frames; ++i) engine_->StepFixed();
}

void World::RunFor(double seconds) { engine_->RunFor(seconds); }

void World::LoadScene(const std::string& name) {
    ASSERT_TRUE(engine_->LoadSceneNow(name)) << "no scene " << name;
}

engine::Node* World::Find(const std::string& path) const { return engine_->FindPath(path); }

engine::Node& World::Get(const std::string& path) const {
    engine::Node* n = Find(path);
    if (!n) {
        ADD_FAILURE() << "no node at path '" << path << "'";
        std::abort();
    }
    return *n;
}

Vec2 World::ScreenPointOf(const engine::Node& node) const {
    return engine_->screen().WorldToScreen(node.position().xy());
}

void World::PointerDown(Vec2 screen) {
    engine_->input().QueuePointer(engine::PointerAction::Down, screen);
    pressed_ = true;
    last_ = screen;
    Frame();
}

void World::PointerMove(Vec2 screen) {
    engine_->input().QueuePointer(engine::PointerAction::Move, screen);
    last_ = screen;
    Frame();
}

void World::PointerUp(Vec2 screen) {
    engine_->input().QueuePointer(engine::PointerAction::Up, screen);
    pressed_ = false;
    Frame();
}

void World::Tap(const engine::Node& node) { TapScreen(ScreenPointOf(node)); }

void World::TapScreen(Vec2 screen) {
    PointerDown(screen);
    PointerUp(screen);
}

void World::PressAndHold(const engine::Node& node, double seconds) {
    Vec2 p = ScreenPointOf(node);
    PointerDown(p);
    RunFor(seconds);
    PointerUp(p);
}

void World::DragAlong(const engine::Node& node, const std::vector<Vec2>& worldPoints, bool release, int framesPerLeg) {
    Vec2 from = ScreenPointOf(node);
    PointerDown(from);
    for (const Vec2& w : worldPoints) {
        Vec2 to = engine_->screen().WorldToScreen(w);
        for (int i = 1; i <= framesPerLeg; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(framesPerLeg);
            PointerMove(from + (to - from) * u);
        }
        from = to;
    }
    // Let the physics ticks see the final position before the finger lifts.
    Frame(3);
    if (release) PointerUp(from);
}

void World::DropOnto(const engine::Node& tool, const engine::Node& target, bool release) {
    DragAlong(tool, {target.position().xy()}, release);
}

void World::Rub(const engine::Node& tool, const engine::Node& target, int strokes) {
    // Out far enough to leave the target's collider, then back in: one entry per stroke.
    const engine::Rect r = target.WorldRect();
    const float reach = std::max(r.size.x, 200.0f) + std::max(tool.WorldRect().size.x, 100.0f);
    const Vec2 centre = target.position().xy();
    std::vector<Vec2> path{centre};
    for (int i = 1; i < strokes; ++i) {
        path.push_back(centre + Vec2{reach, 0});
        path.push_back(centre);
    }
    DragAlong(tool, path, true, 4);
}

std::vector<nlohmann::json> World::Trace(const std::string& ev) const { return engine_->trace().Events(ev); }

std::vector<std::string> World::TextsOf(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& e : Trace("text")) {
        if (e["node"] == path) out.push_back(e["text"]);
    }
    return out;
}

std::vector<std::string> World::ClipsOn(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& e : Trace("clip")) {
        if (e["node"] == path) out.push_back(e["clip"]);
    }
    return out;
}

std::vector<std::string> World::Sounds() const {
    std::vector<std::string> out;
    for (const auto& e : Trace("sound")) out.push_back(e["name"]);
    return out;
}

}  // namespace testing_support
