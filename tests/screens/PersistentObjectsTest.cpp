#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/engine/Application.h"
#include "scenes/ScreensAssets.h"
#include "scenes/SoundLibrary.h"
#include "screens/FPSMonitor.h"
#include "screens/GlobalObject.h"
#include "screens/Rating.h"
#include "support/World.h"

namespace {

using testing_support::World;

// A screen that carries its own copies of the persistent objects, as every scene that can be
// started on its own does.
void RegisterScreen(World& world, const std::string& name) {
    world.engine().RegisterScene(name, [](engine::Node& root) {
        scenes::AddSoundManager(root);
        scenes::AddGlobalObject(root);
        scenes::AddRating(root);
        scenes::AddFPSMonitor(root, false);
        root.AddChild("content");
    });
}

class PersistentObjects : public ::testing::Test {
  protected:
    PersistentObjects() {
        // Set before any scene loads, since the expected "sysString" and start day come from this
        // clock.
        world.engine().application().SetClock(
            [] { return engine::LocalDateTime{2026, 12, 24, 0, 51, 12}; });
        RegisterScreen(world, "first");
        RegisterScreen(world, "second");
    }
    void Start(const std::string& scene) {
        world.LoadScene(scene);
        world.Frame();
    }
    World world;
};

using Value = std::variant<int, float, std::string>;
struct StoredDefault {
    const char* key;
    // The type held is part of the expectation, as it picks the getter in Stored: "soundVolume" is
    // read as a float, "musicVolume" as an int.
    Value value;
};
const StoredDefault kFirstRunDefaults[] = {
    {"settingsDone110", 95},
    {"PlayerInfo", 0},
    {"Coins", 100},
    {"PlayingFirstTime", 1},
    {"MainMenu", 0},
    {"soundVolume", 1.0f},
    {"FreeSpin", 0},
    {"Timer", 1200.0f},
    {"Guest", std::string("Guest")},
    {"Skip", 0},
    {"CharacterSelected", 0},
    {"CurrentText", std::string()},
    {"GamePlay", 0},
    {"musicVolume", 1},
    {"sysString", std::string("Thu Dec 24 00:51:12 2026")},
    {"Day1Reward", 0},
    {"Day2Reward", 0},
    {"Day3Reward", 0},
    {"Day4Reward", 0},
    {"Day5Reward", 0},
    {"Day6Reward", 0},
    {"Day7Reward", 0},
};

// The stored value with the type the default was written with; a value of another type reads as
// missing, so a wrong type shows as a wrong value.
Value Stored(store::KeyValueStore& store, const StoredDefault& entry) {
    if (std::holds_alternative<int>(entry.value)) return store.GetInt(entry.key);
    if (std::holds_alternative<float>(entry.value)) return store.GetFloat(entry.key);
    return store.GetString(entry.key);
}

TEST_F(PersistentObjects, AFreshInstallGetsEveryFirstRunDefaultSavedWithSoundOn) {
    Start("first");
    world.ReopenStore();  // only what was saved is still there
    for (const StoredDefault& entry : kFirstRunDefaults) {
        SCOPED_TRACE(entry.key);
        // Presence is checked apart from the value, so a failure tells a key never saved from one
        // saved with another value.
        EXPECT_TRUE(world.store().HasKey(entry.key));
        EXPECT_EQ(Stored(world.store(), entry), entry.value);
    }
    EXPECT_EQ(GlobalObject::instance->startDate.day, 24);
}

// The day is padded with a space and the time with zeros, as the C locale writes a date, on every
// platform (the page's C library would pad the day with a zero).
TEST_F(PersistentObjects, TheFirstRunsDateIsWrittenAsTheCLocaleWritesIt) {
    world.engine().application().SetClock(
        [] { return engine::LocalDateTime{2027, 1, 2, 9, 5, 7}; });
    Start("first");
    EXPECT_EQ(world.store().GetString("sysString"), "Sat Jan  2 09:05:07 2027");
}

TEST_F(PersistentObjects, TheDefaultsAreNotWrittenAgainOnALaterRun) {
    Start("first");
    // These values all differ from the first-run defaults, so writing the defaults again would
    // show.
    world.store().SetInt("musicVolume", 0);
    world.store().SetInt("CharacterSelected", 4);
    world.store().SetString("sysString", "an earlier day");
    // Needed before ReopenStore, which keeps only what was saved.
    world.store().Save();
    // The run ends and the game starts again, on another day.
    world.engine().Destroy(GlobalObject::instance->node());
    world.Frame();
    // Must hold before the second screen starts: with the old object still alive, the new copy
    // would destroy itself and no later run would be tested.
    ASSERT_EQ(GlobalObject::instance, nullptr);
    world.ReopenStore();
    world.engine().application().SetClock(
        [] { return engine::LocalDateTime{2027, 1, 2, 9, 0, 0}; });
    Start("second");
    ASSERT_NE(GlobalObject::instance, nullptr) << "a new global object started";
    EXPECT_EQ(world.store().GetInt("musicVolume"), 0);
    EXPECT_EQ(world.store().GetInt("CharacterSelected"), 4);
    EXPECT_EQ(world.store().GetString("sysString"), "an earlier day");
}

TEST_F(PersistentObjects, ALaterCopyOfASingleObjectDestroysItself) {
    Start("first");
    // The pointers are kept because a count of one would also fit if the newer copy had replaced
    // the older.
    GlobalObject* global = GlobalObject::instance;
    Rating* rating = Rating::instance;
    world.LoadScene("second");
    world.Frame();
    EXPECT_EQ(world.engine().FindObjectsOfType<GlobalObject>().size(), 1u);
    EXPECT_EQ(world.engine().FindObjectsOfType<Rating>().size(), 1u);
    EXPECT_EQ(GlobalObject::instance, global);
    EXPECT_EQ(Rating::instance, rating);
    // One display stays from the first screen and one comes with the second.
    EXPECT_EQ(world.engine().FindObjectsOfType<FPSMonitor>().size(), 2u)
        << "every load of a scene with a display adds one";
}

}  // namespace
