// The remote configuration's two readers of outside bytes: the document fetched from its source
// (here a file source, read as a fetched body is) and the values kept from the last run in the
// data folder. Either may be anything; the service must end up with text values that every
// reader of a value can take, and keep what it activated for the next start.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Trace.h"
#include "platform/net/HttpClient.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"

using remoteconfig::HttpRemoteConfig;

namespace {

// The keys a fetch reported, with their values read back through GetValue as the game does.
std::map<std::string, std::string> FetchedValues(const engine::Trace& trace,
                                                 const HttpRemoteConfig& config, bool& ok) {
    std::map<std::string, std::string> values;
    ok = false;
    for (const auto& event : trace.Events("remoteconfig")) {
        if (event.at("op") != "fetch" || event.at("status") != "Success") continue;
        ok = true;
        for (const auto& key : event.at("keys")) {
            const auto value = config.GetValue(key.get<std::string>());
            fuzz::Require(std::isfinite(value.DoubleValue()), "a value reads as a finite number");
            values[key.get<std::string>()] = value.StringValue();
        }
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A file source never touches the network: the client only has to exist.
    static net::HttpClient* const client = new net::HttpClient();
    const auto dataDir = fuzz::FreshDir("remoteconfig");
    const auto source = dataDir / "document.json";
    const auto kept = dataDir / HttpRemoteConfig::kCacheFile;
    // The kept values' copies set aside: "remote-config.json.unreadable-<time>".
    const auto setAside = [&] {
        std::vector<std::filesystem::path> copies;
        const std::string prefix = std::string(HttpRemoteConfig::kCacheFile) + ".unreadable-";
        for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
            if (entry.path().filename().string().starts_with(prefix))
                copies.push_back(entry.path());
        }
        return copies;
    };
    fuzz::WriteFile(source, data, size);
    fuzz::WriteFile(kept, data, size);

    auto queue = std::make_shared<engine::MainThreadQueue>();
    engine::Trace trace;
    trace.KeepInMemory(true);
    bool fetchedOk = false;
    std::map<std::string, std::string> values;
    {
        HttpRemoteConfig config(queue, trace, source.string(), dataDir, 0.0, *client);
        config.SetDefaultsAsync({{"defaulted", std::int32_t{3}}}, nullptr);
        bool fetched = false;
        config.FetchAsync(std::chrono::seconds(0),
                          [&](const remoteconfig::FetchTask&) { fetched = true; });
        // The file is read off the main thread: frames go on until its answer is posted.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fetched && std::chrono::steady_clock::now() < until) {
            queue->Drain();
            if (!fetched) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        fuzz::Require(fetched, "a fetch from a file completes");
        config.ActivateAsync(nullptr);
        queue->Drain();
        values = FetchedValues(trace, config, fetchedOk);
    }
    if (!fetchedOk) return 0;

    // What was activated is kept, and the next start reads it back whole, before any fetch.
    for (const auto& copy : setAside()) std::filesystem::remove(copy);
    HttpRemoteConfig next(queue, trace, std::string(), dataDir, 0.0, *client);
    fuzz::Require(setAside().empty(), "the kept values read back at the next start");
    for (const auto& [key, value] : values) {
        fuzz::Require(next.GetValue(key).StringValue() == value,
                      "the next start answers the activated value");
    }
    return 0;
}
