/*
 * Exercises the remote configuration service against a real loopback web server, a plain file or
 * no source at all. Values pass through stages that the tests keep apart: defaults answer first, a
 * fetch brings new values without changing any answer, and an activation makes them answer and
 * writes them to a cache file for the next start. The fixture turns the asynchronous calls into
 * blocking helpers by stepping engine frames until the callback has run. The server's counters of
 * requests and of 304 answers let a test wait for polls that leave no other mark, or prove that
 * none was made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/LoopbackServer.h"
#include "platform/engine/Engine.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net_test::LoopbackServer;
using net_test::SilentServer;
using remoteconfig::ConfigUpdateEventArgs;
using remoteconfig::FetchTask;
using remoteconfig::HttpRemoteConfig;
using remoteconfig::LastFetchStatus;

// A document the test can change while the game runs, served with an ETag of its version (a 304
// when the client already has it), or failing with 500 while `failing` holds.
class ConfigServer {
  public:
    ConfigServer() {
        server_.server().Get("/config.json",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 std::lock_guard<std::mutex> lock(mutex_);
                                 // Failure is decided before the tag is compared, so a failing
                                 // server answers 500 even to a client that holds the current
                                 // version, and such a request does not count as not modified.
                                 if (failing_) {
                                     res.status = 500;
                                     return;
                                 }
                                 // The quotes are part of an ETag's syntax. Version 1 gives "v1"
                                 // with its quotes; after one Serve the tag is "v2", so a client
                                 // still sending the old one gets the full document.
                                 const std::string tag = "\"v" + std::to_string(version_) + "\"";
                                 if (req.get_header_value("If-None-Match") == tag) {
                                     res.status = 304;
                                     ++notModified_;
                                     return;
                                 }
                                 res.set_header("ETag", tag);
                                 res.set_content(document_, "application/json");
                             });
        server_.Start();
    }
    // Text and version change under one lock, so no answer can pair a new document with an old
    // tag. The version goes up even when the text is the same, which makes the next poll a full
    // answer.
    void Serve(std::string document) {
        std::lock_guard<std::mutex> lock(mutex_);
        document_ = std::move(document);
        ++version_;
    }
    void Fail(bool failing) {
        std::lock_guard<std::mutex> lock(mutex_);
        failing_ = failing;
    }
    int notModified() {
        std::lock_guard<std::mutex> lock(mutex_);
        return notModified_;
    }
    int requests() const { return server_.requests(); }
    std::string Url() const { return server_.Url("/config.json"); }
    void Stop() { server_.Stop(); }

  private:
    std::mutex mutex_;
    std::string document_ = "{}";
    int version_ = 1;
    int notModified_ = 0;
    bool failing_ = false;
    // Declared last and so destroyed first, while the mutex and the document its handler uses
    // still exist.
    LoopbackServer server_;
};

// The engine on the fixed clock, a data folder, the web client and the service. Completions
// arrive through the engine's main-thread queue, so the test steps frames while it waits.
class RemoteConfigTest : public ::testing::Test {
  protected:
    void Make(const std::string& source, double pollSeconds = 60.0) {
        // The old service goes before the new one is built, so two never share the data folder. As
        // the folder stays, calling Make again acts as a restart of the game with its cache file
        // kept; updates_ is kept as well, and a test that needs it empty clears it.
        config_.reset();
        config_ = std::make_unique<HttpRemoteConfig>(world_.engine().mainThreadQueue(),
                                                     world_.engine().trace(), source,
                                                     world_.dataDir(), pollSeconds, client_);
        net::HttpRequest limits;
        // Keeps a hanging request shorter than the 10 s that StepUntil waits by default, so a test
        // sees the fetch fail rather than its own wait run out.
        limits.totalTimeoutSeconds = 2.0;
        config_->SetRequestLimits(limits);
        config_->AddOnConfigUpdateListener(
            [this](const ConfigUpdateEventArgs& args) { updates_.push_back(args); });
    }
    HttpRemoteConfig& config() { return *config_; }

    // Frames (with a little real time between them) until `seen()` holds; false after `limit`.
    template <typename Seen>
    bool StepUntil(Seen seen, std::chrono::milliseconds limit = 10s) {
        return world_.RunUntilAnswered(seen, limit);
    }
    void StepFor(std::chrono::milliseconds span) { world_.RunForWallTime(span); }

    void SetDefaults() {
        bool done = false;
        // One default of each kind, number, flag and text, which the tests read back as "20",
        // "true" and "NAN". A document that lacks a key falls back to these.
        config().SetDefaultsAsync({{"delay", 20}, {"show", true}, {"name", std::string("NAN")}},
                                  [&done] { done = true; });
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }
    // The default expiry of zero makes the fetch go to the source however recent the last values
    // are. The result stays empty if no answer came in time, which is why callers check it before
    // reading it.
    std::optional<FetchTask> Fetch(std::chrono::seconds cacheExpiry = 0s) {
        std::optional<FetchTask> task;
        config().FetchAsync(cacheExpiry, [&task](const FetchTask& t) { task = t; });
        if (!StepUntil([&] { return task.has_value(); })) ADD_FAILURE() << "the fetch never ended";
        return task;
    }
    bool Activate() {
        std::optional<bool> changed;
        config().ActivateAsync([&changed](bool c) { changed = c; });
        if (!StepUntil([&] { return changed.has_value(); })) ADD_FAILURE() << "no activation";
        // True means the active values changed. A timeout also returns false, but it has already
        // been recorded as a failure.
        return changed.value_or(false);
    }
    std::string Text(const std::string& key) { return config().GetValue(key).StringValue(); }
    std::vector<std::string> WarningsWith(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& w : world_.Warnings()) {
            if (w.find(part) != std::string::npos) found.push_back(w);
        }
        return found;
    }
    bool Logged(const std::string& part) const {
        for (const auto& e : world_.Trace("log")) {
            if (e.value("text", "").find(part) != std::string::npos) return true;
        }
        return false;
    }
    fs::path CacheFile() const { return world_.dataDir() / HttpRemoteConfig::kCacheFile; }

    testing_support::World world_;
    net::HttpClient client_;
    std::vector<ConfigUpdateEventArgs> updates_;
    // Declared after the world and the client, and so destroyed before them: the service works
    // with the world's queue and trace and with the client.
    std::unique_ptr<HttpRemoteConfig> config_;
};

TEST_F(RemoteConfigTest, DefaultsAnswerInTextFormBeforeAnyActivation) {
    Make("");
    SetDefaults();
    EXPECT_EQ(Text("delay"), "20");
    EXPECT_EQ(config().GetValue("delay").DoubleValue(), 20.0);
    EXPECT_EQ(Text("show"), "true");
    EXPECT_EQ(Text("name"), "NAN");
    // The text "NAN" has to read as 0 and not as a floating-point NaN, which would compare unequal
    // to everything.
    EXPECT_EQ(config().GetValue("name").DoubleValue(), 0.0);
    EXPECT_EQ(Text("unknown"), "");
    EXPECT_EQ(config().Info().lastFetchStatus, LastFetchStatus::Pending);
}

TEST_F(RemoteConfigTest, AFetchedDocumentAnswersOnceActivated) {
    ConfigServer server;
    // Covers the kinds of JSON value: numbers, a flag and text are taken over, while null and the
    // list are dropped with one warning each. A whole number written as 20.0 must answer "20", the
    // same as 20 does.
    server.Serve(R"({"delay": 2.5, "show": false, "count": 20, "whole": 20.0, "name": "game7",
                     "gone": null, "list": [1, 2]})");
    Make(server.Url());
    SetDefaults();

    const auto task = Fetch();
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->IsFaulted);
    EXPECT_EQ(config().Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_NE(config().Info().fetchTime, std::chrono::system_clock::time_point{});
    EXPECT_EQ(Text("delay"), "20") << "a fetch alone changes no answer";

    EXPECT_TRUE(Activate());
    EXPECT_EQ(Text("delay"), "2.5");
    EXPECT_EQ(config().GetValue("delay").DoubleValue(), 2.5);
    EXPECT_EQ(Text("show"), "false");
    EXPECT_EQ(Text("count"), "20");
    EXPECT_EQ(Text("whole"), "20");
    EXPECT_EQ(Text("name"), "game7");
    EXPECT_EQ(Text("gone"), "");
    EXPECT_EQ(WarningsWith("'gone'").size(), 1u);
    EXPECT_EQ(WarningsWith("'list'").size(), 1u);
    EXPECT_FALSE(Activate()) << "a second activation of the same values changes nothing";

    const auto ops = world_.Trace("remoteconfig");
    // The trace keeps the order of the operations, so the fetch comes first and the activation
    // second; later entries are left open. The activation lists the five usable keys in
    // alphabetical order, without 'gone' and 'list'.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0]["op"], "fetch");
    EXPECT_EQ(ops[0]["status"], "Success");
    EXPECT_EQ(ops[1]["op"], "activate");
    EXPECT_EQ(ops[1]["keys"], (nlohmann::json{"count", "delay", "name", "show", "whole"}));
}

TEST_F(RemoteConfigTest, ABadDocumentOrNoSourceFailsTheFetchAndKeepsTheValues) {
    const fs::path file = world_.dataDir() / "doc.json";
    const struct {
        const char* name;
        std::string source;
        std::string text;  // written to the file source
        std::string said;
    } cases[] = {
        {"not-an-object", file.string(), "[1, 2]", "not a JSON object"},
        {"not-json", file.string(), "{\"delay\": ", "parse error"},
        {"number-out-of-range", file.string(), "{\"delay\": 1e400}", "number overflow"},
        {"too-big", file.string(), "{\"k\": \"" + std::string(300 * 1024, 'x') + "\"}", "over"},
        {"missing-file", (world_.dataDir() / "none.json").string(), "", "cannot read"},
        {"no-source", "", "", "no source configured"},
        {"refused-url", "http://config.example/c.json", "", "loopback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a log line from an earlier case could satisfy the Logged checks of this
        // one.
        world_.engine().trace().Clear();
        if (!c.text.empty()) {
            std::ofstream(file, std::ios::trunc) << c.text;
        }
        Make(c.source);
        SetDefaults();
        const auto task = Fetch();
        ASSERT_TRUE(task);
        EXPECT_TRUE(task->IsFaulted);
        EXPECT_EQ(config().Info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_TRUE(Logged(c.said));
        if (!c.source.empty()) {
            EXPECT_TRUE(Logged(c.source)) << "the log line names the source";
        }
        // Nothing was fetched, so there is nothing to activate and the default 20 still answers.
        // No case leaves a value behind for the next.
        EXPECT_FALSE(Activate());
        EXPECT_EQ(Text("delay"), "20");
    }
}

TEST_F(RemoteConfigTest, AFileSourceIsReadAndActivated) {
    const fs::path file = world_.dataDir() / "doc.json";
    std::ofstream(file) << R"({"delay": 7, "show": true})";
    Make(file.string());
    SetDefaults();
    ASSERT_FALSE(Fetch()->IsFaulted);
    EXPECT_TRUE(Activate());
    EXPECT_EQ(Text("delay"), "7");
}

TEST_F(RemoteConfigTest, ActivatedValuesAnswerAfterARestartWithoutNetwork) {
    auto server = std::make_unique<ConfigServer>();
    server->Serve(R"({"delay": 9, "name": "game3"})");
    const std::string url = server->Url();
    Make(url);
    SetDefaults();
    ASSERT_FALSE(Fetch()->IsFaulted);
    Activate();
    ASSERT_TRUE(fs::exists(CacheFile()));
    // A leftover temporary file would mean that the write of the cache was not finished.
    EXPECT_FALSE(fs::exists(CacheFile().string() + ".tmp"));

    server.reset();  // the network is gone
    Make(url);
    SetDefaults();
    EXPECT_EQ(Text("delay"), "9") << "before any fetch";
    EXPECT_EQ(Text("show"), "true") << "a key the server never sent keeps its default";
    EXPECT_TRUE(Fetch()->IsFaulted);
    // Activating after a failed fetch must not wipe the kept values: 9 and "game3" still answer
    // below.
    Activate();
    EXPECT_EQ(Text("delay"), "9");
    EXPECT_EQ(Text("name"), "game3");
}

TEST_F(RemoteConfigTest, AnUnreadableCacheIsMovedAsideAndTheDefaultsAnswer) {
    std::size_t setAside = 0;
    for (const std::string text :
         {"{\"delay\": ", "[1]", "{\"delay\": 5}", "{\"delay\": \"5\", \"n\": 1e400}"}) {
        SCOPED_TRACE(text);
        // The copies add up over the loop: after the third text, three of them must exist.
        ++setAside;
        std::ofstream(CacheFile(), std::ios::trunc) << text;
        Make("");
        SetDefaults();
        EXPECT_EQ(Text("delay"), "20");
        EXPECT_FALSE(fs::exists(CacheFile()));
        // Each copy set aside is kept: none replaces the one before, made in the same second.
        EXPECT_EQ(testing_support::SetAsideCopies(CacheFile(), "unreadable").size(), setAside);
        EXPECT_FALSE(WarningsWith("moved aside").empty());
    }
}

TEST_F(RemoteConfigTest, AChangedDocumentBringsOneUpdateWithTheChangedKeys) {
    ConfigServer server;
    server.Serve(R"({"delay": 20, "show": true, "name": "NAN"})");
    Make(server.Url(), 0.1);
    SetDefaults();
    ASSERT_FALSE(Fetch()->IsFaulted);
    Activate();

    // Unchanged: the polls are answered 304 and announce nothing.
    ASSERT_TRUE(StepUntil([&] { return server.notModified() >= 3; }));
    EXPECT_TRUE(updates_.empty());

    server.Serve(R"({"delay": 30, "show": true, "name": "game2", "extra": "x"})");
    ASSERT_TRUE(StepUntil([&] { return !updates_.empty(); }));
    const int answered = server.notModified();
    // Three more 304 answers after the update show that the client took over the new tag and does
    // not announce the same change again.
    ASSERT_TRUE(StepUntil([&] { return server.notModified() >= answered + 3; }));
    ASSERT_EQ(updates_.size(), 1u);
    EXPECT_EQ(updates_[0].Error, "");
    // The list holds what differs from the active values: delay went from 20 to 30, name from
    // "NAN" to "game2", and extra is new. The unchanged show is left out.
    EXPECT_EQ(updates_[0].UpdatedKeys, (std::vector<std::string>{"delay", "extra", "name"}));
    EXPECT_EQ(Text("delay"), "20") << "the update is fetched, not yet active";
    EXPECT_TRUE(Activate());
    EXPECT_EQ(Text("delay"), "30");
    EXPECT_EQ(world_.Count("remoteconfig", "op", "update"), 1);
}

// A document that only drops a key is a change like any other: the poll announces the dropped key,
// the activation reports a change, the key answers its default again, and the kept file loses it,
// so the next start does not bring it back; a start whose first fetch lacks a kept key does the
// same.
TEST_F(RemoteConfigTest, ADocumentThatOnlyDropsAKeyIsAnnouncedActivatedAndKept) {
    // Reads the keys from the cache file itself, so the check does not depend on what the service
    // answers. The JSON object iterates in alphabetical order, hence the sorted lists below; parse
    // throws if the file is missing or broken.
    const auto keptKeys = [this] {
        std::ifstream in(CacheFile());
        const nlohmann::json kept = nlohmann::json::parse(in);
        std::vector<std::string> keys;
        for (const auto& [key, value] : kept.items()) keys.push_back(key);
        return keys;
    };
    ConfigServer server;
    server.Serve(R"({"delay": 30, "name": "game2", "extra": "x"})");
    Make(server.Url(), 0.1);
    SetDefaults();
    ASSERT_FALSE(Fetch()->IsFaulted);
    ASSERT_TRUE(Activate());
    ASSERT_EQ(keptKeys(), (std::vector<std::string>{"delay", "extra", "name"}));

    server.Serve(R"({"delay": 30, "name": "game2"})");
    ASSERT_TRUE(StepUntil([&] { return !updates_.empty(); }));
    EXPECT_EQ(updates_[0].Error, "");
    EXPECT_EQ(updates_[0].UpdatedKeys, (std::vector<std::string>{"extra"}));
    EXPECT_TRUE(Activate()) << "dropping a key changes the active values";
    EXPECT_EQ(Text("extra"), "");
    EXPECT_EQ(Text("delay"), "30");
    EXPECT_EQ(keptKeys(), (std::vector<std::string>{"delay", "name"}));

    // Kept values with a key the first fetch of the next start no longer holds.
    server.Serve(R"({"delay": 30})");
    updates_.clear();
    // A restart over the cache written above, which still holds delay and name. With a poll period
    // of 0, the explicit fetch is what finds that name is gone.
    Make(server.Url(), 0);
    SetDefaults();
    EXPECT_EQ(Text("name"), "game2") << "the kept values answer before the fetch";
    ASSERT_FALSE(Fetch()->IsFaulted);
    EXPECT_TRUE(Activate());
    EXPECT_EQ(Text("name"), "NAN") << "the default answers again";
    EXPECT_EQ(keptKeys(), (std::vector<std::string>{"delay"}));
}

// Values fetched less than the cache expiry ago answer a fetch without a request, one frame later
// as any fetch does; the expiry runs on the engine's real time, so a fixed-clock run (and its
// replay) goes back to the source on the same frame on any machine.
TEST_F(RemoteConfigTest, AFetchWithinTheCacheExpiryOfTheEngineClockAsksNothing) {
    ConfigServer server;
    server.Serve(R"({"delay": 9})");
    // A poll period of 0 leaves polling off, which the exact request counts below need: even the
    // 61 s run may add only the one explicit fetch.
    Make(server.Url(), 0);
    SetDefaults();
    ASSERT_FALSE(Fetch()->IsFaulted);
    const int asked = server.requests();

    std::optional<FetchTask> task;
    // Called directly and not through Fetch, whose frames would hide whether the callback ran
    // inside the call or one frame later.
    config().FetchAsync(60s, [&task](const FetchTask& t) { task = t; });
    EXPECT_FALSE(task) << "no answer in the middle of the call";
    world_.Frame();
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->IsFaulted);
    EXPECT_EQ(server.requests(), asked) << "answered from the values fetched last";

    // 61 s is just past the 60 s expiry, counted from the fetch above; the answer given from
    // memory in between must not renew it by an extra request.
    world_.RunFor(61.0);  // a minute of the engine's clock, a moment of the wall clock
    EXPECT_FALSE(Fetch(60s)->IsFaulted);
    EXPECT_EQ(server.requests(), asked + 1) << "past the expiry the fetch asks the source";
}

TEST_F(RemoteConfigTest, AFailingSourceBringsOneErrorPerRunOfFailures) {
    ConfigServer server;
    server.Serve(R"({"delay": 20})");
    Make(server.Url(), 0.1);
    SetDefaults();
    ASSERT_FALSE(Fetch()->IsFaulted);

    // Counts requests from the moment before the failure begins and lets the source recover
    // afterwards. The counter moves on the server's side, so the caller still has to wait for the
    // client to handle the answers.
    const auto failingPolls = [&](int polls) {
        const int before = server.requests();
        server.Fail(true);
        ASSERT_TRUE(StepUntil([&] { return server.requests() >= before + polls; }));
        server.Fail(false);
    };
    failingPolls(4);
    ASSERT_TRUE(StepUntil([&] { return !updates_.empty(); }));
    // Recovered: the next good answer ends the run.
    ASSERT_TRUE(
        StepUntil([&] { return config().Info().lastFetchStatus == LastFetchStatus::Success; }));
    EXPECT_EQ(updates_.size(), 1u);
    failingPolls(3);
    ASSERT_TRUE(StepUntil([&] { return updates_.size() >= 2; }));
    ASSERT_TRUE(
        StepUntil([&] { return config().Info().lastFetchStatus == LastFetchStatus::Success; }));

    // At least seven failing polls in two runs, yet two errors: one for each run, naming the
    // status and no keys.
    ASSERT_EQ(updates_.size(), 2u);
    for (const auto& update : updates_) {
        EXPECT_NE(update.Error.find("500"), std::string::npos) << update.Error;
        EXPECT_TRUE(update.UpdatedKeys.empty());
    }
    EXPECT_EQ(Text("delay"), "20");
}

TEST_F(RemoteConfigTest, AHangingFetchLetsFramesGoOnAndEndsAfterTheTimeout) {
    SilentServer silent;
    Make(silent.Url("/config.json"));
    SetDefaults();
    std::optional<FetchTask> task;
    config().FetchAsync(0s, [&task](const FetchTask& t) { task = t; });
    const auto frameBefore = world_.engine().time().frame;
    // Well below the 2 s request limit set in Make, so the fetch must still be open here; the wait
    // further down goes beyond that limit.
    StepFor(300ms);
    EXPECT_FALSE(task) << "the fetch waits for the silent server";
    EXPECT_GT(world_.engine().time().frame, frameBefore + 10) << "frames go on meanwhile";
    ASSERT_TRUE(StepUntil([&] { return task.has_value(); }));
    EXPECT_TRUE(task->IsFaulted);
    EXPECT_TRUE(Logged("ConnectionError"));
}

TEST_F(RemoteConfigTest, DestroyedDuringAHangingFetchNothingOfItRunsLater) {
    SilentServer silent;
    Make(silent.Url("/config.json"), 0.05);
    bool ran = false;
    config().FetchAsync(0s, [&ran](const FetchTask&) { ran = true; });
    StepFor(100ms);  // the request is on its way and hangs
    // This completion is due in a later frame, and the service is destroyed before one runs. Both
    // callbacks share the flag, so it shows if either the queued completion or the hanging fetch
    // still gets through.
    config().SetDefaultsAsync({}, [&ran] { ran = true; });
    config_.reset();
    // Frames have to run after the destruction, since a leftover completion would only fire when
    // the main-thread queue is worked off.
    StepFor(300ms);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(world_.Trace("remoteconfig").empty());
}

}  // namespace
