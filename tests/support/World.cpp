/*
 * Steps the engine on its fixed clock, turns a test's gestures into the hand's work, and answers
 * questions about the past from the trace kept in memory. A gesture is queued on the hand, then
 * Settle runs frames until the hand is done, so the test can check its effects as soon as the call
 * returns. The time and count queries all rest on TimesOf, which filters the trace by event kind,
 * fields and start time. Store files lie in a temporary folder that must outlive the store.
 */
#include "support/World.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "autoplay/MonkeyChecks.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"

namespace testing_support {

using engine::Vec2;

namespace {

// Every temporary folder of a test program lies in one folder of its process,
// $TMPDIR/pocket-clinic-test-<pid>. A death test's child ends without running destructors, so it
// makes its folders in its parent's folder, and the parent's end removes them with its own.
std::filesystem::path ProcessFolder() {
    const pid_t owner = ::testing::internal::InDeathTestChild() ? ::getppid() : ::getpid();
    return std::filesystem::temp_directory_path() / ("pocket-clinic-test-" + std::to_string(owner));
}

// Removes the process's folder once every test has run, passed or failed.
class RemoveProcessFolder : public ::testing::Environment {
  public:
    void TearDown() override {
        // The child shares its parent's folder, so removing it here would take away files the
        // parent still uses.
        if (::testing::internal::InDeathTestChild()) return;
        std::error_code ec;
        std::filesystem::remove_all(ProcessFolder(), ec);
    }
};

// GoogleTest takes ownership of the environment and deletes it. Registering it from a static's
// initialiser puts it in place before the tests run.
[[maybe_unused]] ::testing::Environment* const kRemoveProcessFolder =
    ::testing::AddGlobalTestEnvironment(new RemoveProcessFolder);

}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The name uses the process's own id even where the folder is the parent's. A forked child
    // starts with a copy of the counter, so parent 100 and child 101 may both be at 3, yet they
    // get "100-3" and "101-3".
    path_ = ProcessFolder() / (std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name, and a test must not
    // start from its data.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

World::World()
    : store_(store::SqliteStore::Open(dir_.path())),
      engine_(std::make_unique<engine::Engine>()),
      hand_(*engine_) {
    // The trace queries below read from memory, so keeping must be on before a test causes its
    // first event.
    engine_->trace().KeepInMemory(true);
    engine_->services().Set<store::KeyValueStore>(store_.get());
    scenes::RegisterScenes(*engine_);
}

World::~World() {
    // The engine's services hold a plain pointer to the store, so the engine goes first. The store
    // then closes before dir_, destroyed after this body, removes the folder.
    engine_.reset();
    store_.reset();
}

void World::ReopenStore() {
    // The old store is closed before the new one opens; assigning straight away would have both
    // open on the same file for a moment. The engine still points at the old one until the service
    // is set again.
    store_.reset();
    store_ = store::SqliteStore::Open(dir_.path());
    engine_->services().Set<store::KeyValueStore>(store_.get());
}

void World::Frame(int frames) {
    for (int i = 0; i < frames; ++i) engine_->StepFixed();
}

void World::RunFor(double seconds) { engine_->RunFor(seconds); }

bool World::RunUntil(const std::function<bool()>& seen, double maxSeconds) {
    // Bounded in real time, which passes even while the game stands still.
    const double end = engine_->time().realTime + maxSeconds;
    // The condition is tested before each frame, so one that already holds costs no frame.
    while (!seen()) {
        if (engine_->time().realTime >= end) return false;
        Frame();
    }
    return true;
}

bool World::RunUntilAnswered(const std::function<bool()>& seen, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!seen()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Frame();
        // Gives the answering thread time to work. The limit is only looked at between frames, so
        // a slow frame can overrun it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void World::RunForWallTime(std::chrono::milliseconds span) {
    RunUntilAnswered([] { return false; }, span);
}

void World::LoadScene(const std::string& name) {
    // A failed ASSERT leaves only this function; the caller carries on with its next line unless
    // it checks for the failure.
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

void World::Settle() {
    while (hand_.busy()) {
        const bool queued = hand_.Tick();
        // A tick may queue the last event and leave the hand idle. The frame still has to run
        // then, or the call would return before the game had handled that event.
        if (queued || hand_.busy()) Frame();
    }
}

void World::PointerDown(Vec2 screen) {
    // Callers give screen pixels, while the hand works in world points.
    hand_.Press(engine_->screen().ScreenToWorld(screen));
    Settle();
}

void World::PointerMove(Vec2 screen) {
    hand_.MoveTo(engine_->screen().ScreenToWorld(screen));
    Settle();
}

void World::PointerUp(Vec2 screen) {
    hand_.Lift(engine_->screen().ScreenToWorld(screen));
    Settle();
}

void World::Tap(const engine::Node& node) { TapScreen(ScreenPointOf(node)); }

void World::TapScreen(Vec2 screen) {
    hand_.Tap(engine_->screen().ScreenToWorld(screen), 0.0);
    Settle();
}

void World::DragAlong(const engine::Node& node, const std::vector<Vec2>& worldPoints, bool release,
                      int framesPerLeg) {
    hand_.DragAlong(node.position().xy(), worldPoints, framesPerLeg, autoplay::Hand::kRest,
                    release);
    Settle();
}

void World::DropOnto(const engine::Node& tool, const engine::Node& target, bool release) {
    DragAlong(tool, {target.position().xy()}, release);
}

void World::Rub(const engine::Node& tool, const engine::Node& target, int strokes) {
    hand_.Rub(tool, target, strokes);
    Settle();
}

std::vector<nlohmann::json> World::Trace(const std::string& ev) const {
    return engine_->trace().Events(ev);
}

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

std::vector<double> World::TimesOf(const std::string& ev, const nlohmann::json& match,
                                   double since) const {
    std::vector<double> out;
    for (const auto& e : Trace(ev)) {
        const double t = e["t"].get<double>();
        if (t < since) continue;
        // Every field of `match` must agree, and an empty `match` accepts each event of the kind.
        // A field the event lacks reads as null, so it fails unless null was asked for. An event
        // exactly at `since` counts.
        bool all = true;
        for (const auto& [key, value] : match.items())
            all = all && e.value(key, nlohmann::json()) == value;
        if (all) out.push_back(t);
    }
    return out;
}

double World::FirstTime(const std::string& ev, const std::string& key, const nlohmann::json& value,
                        double since) const {
    // The inner pair becomes a JSON object with the single field `key`.
    const std::vector<double> times = TimesOf(ev, {{key, value}}, since);
    return times.empty() ? -1.0 : times.front();
}

int World::Count(const std::string& ev, const std::string& key, const nlohmann::json& value,
                 double since) const {
    return static_cast<int>(TimesOf(ev, {{key, value}}, since).size());
}

double World::SwitchedAt(const engine::Node& node, bool on, double since) const {
    const std::vector<double> times = TimesOf("active", {{"node", node.Path()}, {"on", on}}, since);
    // Times stand in trace order, so the last entry is the latest switch: for switches at 1.0 and
    // 4.0 this gives 4.0, and FirstSwitchedAt gives 1.0.
    return times.empty() ? -1.0 : times.back();
}

double World::FirstSwitchedAt(const engine::Node& node, bool on, double since) const {
    const std::vector<double> times = TimesOf("active", {{"node", node.Path()}, {"on", on}}, since);
    return times.empty() ? -1.0 : times.front();
}

std::vector<std::string> World::Warnings() const {
    std::vector<std::string> out;
    for (const auto& e : Trace("log")) {
        if (e.value("level", "") == "warning") out.push_back(e.value("text", ""));
    }
    return out;
}

std::vector<std::string> World::AssetWarnings() const {
    std::vector<std::string> out;
    for (const std::string& w : Warnings()) {
        if (autoplay::IsSceneAssetWarning(w)) out.push_back(w);
    }
    return out;
}

std::vector<std::filesystem::path> SetAsideCopies(const std::filesystem::path& file,
                                                  const std::string& why) {
    std::vector<std::filesystem::path> copies;
    const std::string prefix = file.filename().string() + "." + why + "-";
    std::error_code ec;
    // A folder that cannot be opened gives an empty list here, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        if (entry.path().filename().string().starts_with(prefix)) copies.push_back(entry.path());
    }
    // Directory iteration has no set order.
    std::sort(copies.begin(), copies.end());
    return copies;
}

}  // namespace testing_support
