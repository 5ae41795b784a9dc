#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/KeyValueStore.h"

namespace browser {

// The key-value store of the page, kept in the browser's storage under one item (kItem): the
// local storage for a player's visit, so it survives a reload and a closed tab, or the tab's own
// for a test visit (the loader, web/page.js, chooses). The keys and types are the desktop store's:
// every value remembers whether it was written as an int, a float or a text.
//
// Every value is read when the store opens; Set/Delete change only memory and Save() writes the
// whole store as one item, which the browser stores whole or not at all. A damaged item is kept
// aside (kDamagedItem) and its good values are read (a key whose value is damaged is left out);
// without storage (turned off, or a private window that refuses it) the values live in memory
// only and Save() returns false. A failing save is said once, not at every try.
class BrowserStore final : public store::KeyValueStore {
  public:
    static constexpr const char* kItem = "pocket-clinic.store";
    static constexpr const char* kDamagedItem = "pocket-clinic.store.damaged";

    static std::unique_ptr<BrowserStore> Open();

    int GetInt(std::string_view key) const override;
    float GetFloat(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;

    bool Save() override;
    Values Entries() const override { return values_; }
    // Removes the item (and a damaged one kept aside).
    bool Erase() override;

    bool IsPersistent() const { return persistent_; }

    // The item's text for `values`, and back; false when the text is not a store. A key whose value
    // is damaged is left out of `values` and named in `problem` (true is still returned).
    static std::string Encode(const Values& values);
    static bool Decode(std::string_view text, Values& values, std::string& problem);

  private:
    BrowserStore(bool persistent, Values values)
        : persistent_(persistent), values_(std::move(values)) {}
    template <typename T>
    T Get(std::string_view key) const;

    bool persistent_;
    Values values_;
    bool dirty_ = false;
    bool saveFailed_ = false;
    bool erased_ = false;
};

}  // namespace browser
