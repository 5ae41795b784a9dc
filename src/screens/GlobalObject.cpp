/*
 * Keeps one object alive across scenes and fills the key-value store with starting values on the
 * first run. Awake claims the static instance pointer and OnDestroy gives it up, both through the
 * single-instance helpers. Start looks for the done key, writes the defaults if it is absent, and
 * marks the node persistent.
 */
#include "screens/GlobalObject.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include <ctime>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "screens/SingleInstance.h"

GlobalObject* GlobalObject::instance = nullptr;

namespace {

// Only the presence of this key counts, not its value. Renaming it would make existing players
// look new and overwrite their saved values, for example setting "Coins" back to 100.
constexpr const char* kDoneKey = "settingsDone110";

// The first-run defaults, written together; "sysString" is added with the date of the first run.
struct FirstRunDefault {
    const char* key;
    // The literal's type picks the setter: 100 is stored as an int, 1200.0f as a float and "Guest"
    // as a string. Dropping the f would change the stored type.
    std::variant<int, float, const char*> value;
};
// The done key is a row like the others, so the pass that writes the defaults also marks them as
// written.
const FirstRunDefault kFirstRunDefaults[] = {
    {kDoneKey, 95},     {"PlayerInfo", 0},     {"Coins", 100},           {"PlayingFirstTime", 1},
    {"MainMenu", 0},    {"soundVolume", 1.0f}, {"FreeSpin", 0},          {"Timer", 1200.0f},
    {"Guest", "Guest"}, {"Skip", 0},           {"CharacterSelected", 0}, {"CurrentText", ""},
    {"GamePlay", 0},    {"musicVolume", 1},    {"Day1Reward", 0},        {"Day2Reward", 0},
    {"Day3Reward", 0},  {"Day4Reward", 0},     {"Day5Reward", 0},        {"Day6Reward", 0},
    {"Day7Reward", 0},
};

// The date and time as the C locale writes it by default ("Thu Dec 24 00:51:12 2026", "Thu Jan  1
// 00:00:00 2026"), written out here: the page's C library pads the day with a zero instead.
std::string DateTimeText(const engine::LocalDateTime& at) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: December 2026 becomes 126 and 11.
    tm.tm_year = at.year - 1900;
    tm.tm_mon = at.month - 1;
    tm.tm_mday = at.day;
    tm.tm_hour = at.hour;
    tm.tm_min = at.minute;
    tm.tm_sec = at.second;
    // timegm reads the fields as UTC, so no time-zone or daylight-saving rule can shift the hour.
    timegm(&tm);  // fills in the day of the week
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // {:2} pads the day with a space, so 1 becomes " 1", while {:02} pads the time with zeros. The
    // remainders keep both indexes inside their name tables.
    return fmt::format("{} {} {:2} {:02}:{:02}:{:02} {}", kDays[tm.tm_wday % 7],
                       kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                       tm.tm_year + 1900);
}

}  // namespace

void GlobalObject::Awake() { TakeSingleInstance(*this, instance); }

void GlobalObject::Start() {
    store::KeyValueStore* store = engine().services().Get<store::KeyValueStore>();
    if (!store) {
        // A missing store is not fatal: the defaults are skipped and the object still becomes
        // persistent.
        spdlog::warn("no key-value store: the first-run defaults are not written");
    } else if (!store->HasKey(kDoneKey)) {
        WriteFirstRunDefaults(*store);
    }
    engine().MarkPersistent(node());
}

// Pairs with Awake on the same static pointer, which would otherwise outlast the object it points
// to.
void GlobalObject::OnDestroy() { ReleaseSingleInstance(*this, instance); }

void GlobalObject::WriteFirstRunDefaults(store::KeyValueStore& store) {
    for (const FirstRunDefault& entry : kFirstRunDefaults) {
        // Calls the lambda with whichever type the row holds. Taking value by copy keeps T a plain
        // type; with a reference the is_same tests would fail and numbers would fall through to
        // SetString.
        std::visit(
            [&](auto value) {
                using T = decltype(value);
                if constexpr (std::is_same_v<T, int>) {
                    store.SetInt(entry.key, value);
                } else if constexpr (std::is_same_v<T, float>) {
                    store.SetFloat(entry.key, value);
                } else {
                    store.SetString(entry.key, value);
                }
            },
            entry.value);
    }
    // One reading of the clock serves both the field and the stored text, so they agree. This
    // happens on the first run only.
    startDate = engine().application().Now();
    store.SetString("sysString", DateTimeText(startDate));
    // A single save after all the rows and the date.
    store.Save();
}
