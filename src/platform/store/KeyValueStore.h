#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace store {

// The game's persistent settings: int, float and text values by key. Every value remembers
// the type it was written with; reading it as another type gives the missing value.
// Writes stay in memory until Save(), which persists all of them together or none.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual int GetInt(std::string_view key) const = 0;             // missing key -> 0
    virtual float GetFloat(std::string_view key) const = 0;         // missing key -> 0.0f
    virtual std::string GetString(std::string_view key) const = 0;  // missing key -> ""

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    // Returns false (and logs) when the changes could not be written; they stay pending,
    // so a later Save() tries again.
    virtual bool Save() = 0;

    // A stored value; the alternative held is the type it was written with.
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    // Every key with its value, as this run holds them.
    virtual Values Entries() const = 0;
    // Forgets every value and removes what keeps them on the device; for the rest of the run the
    // store keeps values in memory only and Save() writes nothing. False, with a log line, when
    // something could not be removed.
    virtual bool Erase() = 0;

    // How many writes and deletions the store has taken so far: a watcher that saw this number
    // before knows the values are unchanged without reading every key.
    std::uint64_t Changes() const { return changes_; }

  protected:
    void Changed() { ++changes_; }

  private:
    std::uint64_t changes_ = 0;
};

}  // namespace store
