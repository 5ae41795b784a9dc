// The store opening whatever file lies in the data folder: a damaged store, another program's
// database, a half-written file, random bytes. Opening never fails; a usable store reads, writes
// and saves, and what a save wrote is there at the next open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/store/SqliteStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dataDir = fuzz::FreshDir("store");
    fuzz::WriteFile(dataDir / store::SqliteStore::kFileName, data, size);

    bool saved = false;
    {
        auto kv = store::SqliteStore::Open(dataDir);
        fuzz::Require(kv != nullptr, "the store always opens");
        // Whatever the file held under these keys, reading them as any type is safe.
        for (const char* key : {"Sound", "Music", "LevelNo", "Name", ""}) {
            (void)kv->GetInt(key);
            (void)kv->GetFloat(key);
            (void)kv->GetString(key);
        }
        kv->SetInt("LevelNo", 7);
        kv->SetFloat("Sound", 0.5f);
        kv->SetString("Name", "fuzz");
        kv->DeleteKey("Music");
        saved = kv->Save();
        fuzz::Require(saved == kv->IsPersistent(), "a store with a file saves");
        fuzz::Require(kv->GetInt("LevelNo") == 7 && !kv->HasKey("Music"),
                      "the store answers what was set");
    }
    if (!saved) return 0;
    auto again = store::SqliteStore::Open(dataDir);
    fuzz::Require(again->IsPersistent(), "a store that saved opens its file again");
    fuzz::Require(again->GetInt("LevelNo") == 7 && again->GetFloat("Sound") == 0.5f &&
                      again->GetString("Name") == "fuzz" && !again->HasKey("Music"),
                  "what a save wrote is there at the next open");
    return 0;
}
