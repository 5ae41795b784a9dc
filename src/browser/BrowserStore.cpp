/*
 * Keeps typed settings in a map in memory and stores them as one JSON text in the browser. Open()
 * reads the item and decodes it; the getters and setters then work on the map alone, and Save()
 * encodes the whole map when something has changed. Three flags steer saving: persistent_ is fixed
 * at opening, dirty_ marks unsaved changes, and erased_ blocks saving for good once Erase() has
 * run. The JavaScript helpers hand back malloc'ed text, which goes through Take() to be copied and
 * freed.
 */
#include "browser/BrowserStore.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/engine/JsonLines.h"

namespace browser {

namespace {

using nlohmann::json;

// clang-format off
// The item's text (to be freed), or null; `state` is 0 when there is no item, 1 when there is one,
// -1 when the browser's storage cannot be used. The loader (web/page.js) says which storage this
// visit keeps its values in.
EM_JS(char*, pc_storage_read, (const char* item, int* state), {
    let text = null;
    try {
        text = Module.pcStoreRead(UTF8ToString(item));
    } catch (e) {
        // The pointer is a byte address while HEAP32 counts in four-byte ints, hence the shift by
        // 2.
        HEAP32[state >> 2] = -1;
        return 0;
    }
    HEAP32[state >> 2] = text === null ? 0 : 1;
    if (text === null) return 0;
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

// Removes the item where this tab keeps it (nothing in a tab that does not hold the kept data).
EM_JS(void, pc_storage_remove, (const char* item), {
    Module.pcStoreRemove(UTF8ToString(item));
});

// Empty when stored, else why not.
EM_JS(char*, pc_storage_write, (const char* item, const char* text), {
    const why = Module.pcStoreWrite(UTF8ToString(item), UTF8ToString(text));
    const n = lengthBytesUTF8(why) + 1;
    const p = _malloc(n);
    stringToUTF8(why, p, n);
    return p;
});
// clang-format on

std::string Take(char* text) {
    // A null text gives an empty string, so for a read only `state` tells a missing item from an
    // empty one.
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// These names are also the keys Encode() writes and Decode() looks for; changing one makes values
// already stored unreadable.
const char* TypeName(const BrowserStore::Value& value) {
    return std::holds_alternative<int>(value)     ? "int"
           : std::holds_alternative<float>(value) ? "float"
                                                  : "string";
}

// The same names chosen by the type asked for, for the warning in Get().
template <typename T>
const char* TypeNameOf() {
    if constexpr (std::is_same_v<T, int>) return "int";
    if constexpr (std::is_same_v<T, float>) return "float";
    return "string";
}

}  // namespace

// Each value is wrapped in an object naming its type, as in {"volume":{"float":0.5}}, so that a
// float 1 and an int 1 come back as what they were.
std::string BrowserStore::Encode(const Values& values) {
    json out = json::object();
    for (const auto& entry : values) {
        json typed = json::object();
        const char* type = TypeName(entry.second);
        std::visit([&](const auto& v) { typed[type] = v; }, entry.second);
        out[entry.first] = std::move(typed);
    }
    return out.dump();
}

// On false `values` is left untouched; on true it is replaced whole, even if some keys were
// skipped. A caller must therefore look at `problem` as well as the result.
bool BrowserStore::Decode(std::string_view text, Values& values, std::string& problem) {
    problem.clear();
    json doc;
    if (const engine::Problem parsed = engine::ParseJson(text, doc)) {
        problem = "the record " + parsed.why();
        return false;
    }
    if (!doc.is_object()) {
        problem = "the record is not a JSON object";
        return false;
    }
    // A key whose value is damaged is left out alone (and named in `problem`); the others stand.
    Values read;
    // Only the first damaged key is named; later ones are left out without a word.
    const auto skip = [&problem](const std::string& what) {
        if (problem.empty()) problem = what;
    };
    for (const auto& [key, typed] : doc.items()) {
        if (!typed.is_object() || typed.size() != 1) {
            skip("key '" + key + "' holds no typed value");
            continue;
        }
        const auto only = typed.begin();
        const std::string& type = only.key();
        const json& v = only.value();
        // Checked as a long long before narrowing, so 3000000000 is skipped instead of turning
        // into another int.
        if (type == "int" && v.is_number_integer() && v.get<long long>() >= INT32_MIN &&
            v.get<long long>() <= INT32_MAX) {
            read.emplace(key, v.get<int>());
        } else if (type == "float" && v.is_number()) {
            // Whole numbers are accepted too: {"float":1} reads as 1.0.
            read.emplace(key, v.get<float>());
        } else if (type == "string" && v.is_string()) {
            read.emplace(key, v.get<std::string>());
        } else {
            skip("key '" + key + "' holds a value of no known type");
        }
    }
    values = std::move(read);
    return true;
}

std::unique_ptr<BrowserStore> BrowserStore::Open() {
    int state = 0;
    const std::string text = Take(pc_storage_read(kItem, &state));
    if (state < 0) {
        spdlog::error(
            "store: the browser keeps no local storage for this page; settings last only until "
            "the page closes");
        return std::unique_ptr<BrowserStore>(new BrowserStore(false, {}));
    }
    Values values;
    std::string problem;
    // A missing item (state 0) is a normal first visit and is not decoded, as its empty text would
    // count as damage. A non-empty problem after a true result means that some keys were left out.
    if (state == 1 && (!Decode(text, values, problem) || !problem.empty())) {
        // Copied aside before any Save() can write over the item. The item itself stays as it is
        // until then, since the new store starts with dirty_ false.
        const std::string why = Take(pc_storage_write(kDamagedItem, text.c_str()));
        spdlog::error("store: the stored settings are damaged ({}); kept aside as '{}'{}; {}",
                      problem, kDamagedItem, why.empty() ? "" : " (could not: " + why + ")",
                      values.empty()
                          ? "starting afresh"
                          : "the " + std::to_string(values.size()) + " good values are read");
    }
    return std::unique_ptr<BrowserStore>(new BrowserStore(true, std::move(values)));
}

// A missing key and a value of another type both give T{}: 0, 0.0 or an empty text. Nothing is
// converted, so an int 3 read as a float gives 0 and a warning.
template <typename T>
T BrowserStore::Get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return T{};
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    spdlog::warn("store: key '{}' holds a {} value but was read as {}; using the missing value",
                 key, TypeName(it->second), TypeNameOf<T>());
    return T{};
}

int BrowserStore::GetInt(std::string_view key) const { return Get<int>(key); }
float BrowserStore::GetFloat(std::string_view key) const { return Get<float>(key); }
std::string BrowserStore::GetString(std::string_view key) const { return Get<std::string>(key); }

// The new value replaces the old one together with its type, so a key that held a text becomes an
// int. The store is marked dirty even if the value is the same.
void BrowserStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
    Changed();
}
void BrowserStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
    Changed();
}
void BrowserStore::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
    dirty_ = true;
    Changed();
}

bool BrowserStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Deleting a key that is not there still marks the store dirty and calls Changed().
void BrowserStore::DeleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
    dirty_ = true;
    Changed();
}

bool BrowserStore::Erase() {
    values_.clear();
    dirty_ = false;
    // Values can still be set and read after this, but Save() refuses them, so what was deleted
    // does not return to storage.
    erased_ = true;
    Changed();
    if (!persistent_) return true;
    pc_storage_remove(kItem);
    pc_storage_remove(kDamagedItem);
    return true;
}

bool BrowserStore::Save() {
    if (erased_) {
        spdlog::info("store: everything kept was deleted in this run; the changes are not saved");
        return false;
    }
    if (!persistent_) return false;  // said once, when the store opened
    // Nothing changed since the last good save or the opening, so this counts as success without a
    // write.
    if (!dirty_) return true;
    const std::string why = Take(pc_storage_write(kItem, Encode(values_).c_str()));
    if (!why.empty()) {
        // Said once (the loader also says it on the page); a later Save() tries again.
        if (!saveFailed_) spdlog::error("store: saving the settings failed: {}", why);
        // dirty_ stays set on this path; that is what makes the next Save() write the whole map
        // again.
        saveFailed_ = true;
        return false;
    }
    if (saveFailed_) spdlog::info("store: the settings are saved again");
    saveFailed_ = false;
    dirty_ = false;
    return true;
}

}  // namespace browser
