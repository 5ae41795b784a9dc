// The parent's corner as a parent meets it: the settings panel's parents button on every screen
// that has the panel, the gate in front of it, what the game keeps in plain words with sizes, a
// copy saved as one JSON file that never replaces another, and "Delete everything", after which
// the data folder holds nothing of the game and the next start is a first start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "net/LoopbackServer.h"
#include "platform/analytics/CollectorSender.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/analytics/SqliteEventQueue.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"
#include "platform/net/HttpClient.h"
#include "scenes/ParentalGate.h"
#include "scenes/ParentsCorner.h"
#include "services/BuildSettings.h"
#include "services/CopySaver.h"
#include "services/KeptData.h"
#include "services/Language.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using scenes::ParentsCorner;
using testing_support::TempDir;
using testing_support::World;
using Strings = std::vector<std::string>;

// The file is read byte for byte, so a comparison sees exactly what was written. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of a folder, by name.
Strings Files(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before tests index them or
    // compare them with a list. Folders are listed along with files, and a folder that does not
    // exist makes the iterator throw.
    std::sort(names.begin(), names.end());
    return names;
}

// A run of the game with the services that keep data on the device, as the program makes them,
// and what an earlier day of play left in the data folder.
class Corner : public ::testing::Test {
  protected:
    // Everything that stands for the earlier day is on disk before the services are built on the
    // same folder. The values come back in the tests: musicVolume 1 is read as "sound on",
    // CharacterSelected 3 as "patient 4", and settingsDone110 marks a game that has already been
    // started once.
    Corner() {
        settings = ShippedBuildSettings();
        world.engine().services().Set<BuildSettings>(&settings);
        world.store().SetInt("musicVolume", 1);
        world.store().SetInt("CharacterSelected", 3);
        world.store().SetInt("settingsDone110", 1);
        world.store().Save();
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before LocalConsent is built on the folder below.
        std::ofstream(world.dataDir() / consent::LocalConsent::kFile)
            << R"({"answer": "consent", "version": 1, "givenAt": "2027-01-02T09:30:00Z"})";
        // This text is 26 bytes long with no line break after it, and the corner's line for the
        // remote configuration is expected to say "26 bytes". Changing the text means changing
        // that number in both languages' tests.
        std::ofstream(world.dataDir() / "remote-config.json") << R"({"show_banner_ad": "true"})";
        consentSdk = std::make_unique<consent::LocalConsent>(world.engine(), world.dataDir());
        analytics = std::make_unique<analytics::JsonLinesAnalytics>(world.engine().trace(),
                                                                    world.dataDir());
        crashLog = std::make_unique<analytics::JsonLinesCrashLog>(world.dataDir());
        // These three events come first in analytics.jsonl. Opening the corner from the main menu
        // adds a screen_view, which makes the four events the tests expect;
        // CornerWithQueue::Unsent also counts on exactly three.
        for (const char* event : {"Send_Ad_Request_On_Play_Button", "level_one", "level_two"})
            analytics->LogEvent(event);
        crashLog->Log("Banner ad is loaded");
        world.engine().services().Set<consent::ConsentSdk>(consentSdk.get());
        world.engine().services().Set<analytics::Analytics>(analytics.get());
        // The corner is given plain pointers to the store, the consent service and the saver. The
        // fixture owns all of them and has to keep them alive for as long as the corner is.
        corner = std::make_unique<ParentsCorner>(
            world.engine(),
            KeptData(world.dataDir(), world.dataDir(), &world.store(), consentSdk.get()), &saver,
            7);
        world.engine().services().Set<ParentsCorner>(corner.get());
    }
    // The services are registered as plain pointers, so each is taken out of the engine before its
    // object goes. The corner goes first because it was built on the consent service. A test may
    // already have reset the corner; resetting an empty pointer does nothing.
    ~Corner() override {
        world.engine().services().Set<ParentsCorner>(nullptr);
        corner.reset();
        world.engine().services().Set<analytics::Analytics>(nullptr);
        world.engine().services().Set<consent::ConsentSdk>(nullptr);
    }

    // The settings button, then the parents button that slid out with the sound button.
    void TapParentsButton() {
        world.Tap(world.Get("canvas/setting"));
        // The panel's buttons slide out over time, and the parents button is inactive until then,
        // so it cannot be tapped in the same frame as the settings button.
        world.RunFor(0.4);
        engine::Node& parents = world.Get("canvas/soundButton/parentsButton");
        // A failed ASSERT returns from this helper only, and the calling test carries on. It also
        // needs a function returning void, which is why the helpers that assert return nothing.
        ASSERT_TRUE(parents.activeInHierarchy());
        world.Tap(parents);
        world.Frame();
    }
    // The gate's question read as a grown-up reads it, and the answer tapped (or a wrong one).
    void AnswerGate(bool right) {
        // The answer is worked out from the question on the screen, since the two numbers differ
        // from one gate to the next. Each word is looked up in the list of number words, the two
        // numbers found are multiplied, and the buttons are searched for the product. With right
        // set to false, the first button showing anything else is tapped.
        const std::string question =
            world.Get(std::string(scenes::ParentalGate::kNodeName) + "/question")
                .GetComponent<engine::Text>()
                ->text();
        // The position in the list is the number itself, so the order must stay from zero to nine.
        static const Strings english = {"zero", "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};
        Strings words;  // as the run's language writes them
        // The same translation key turns the words into the run's language, so the helper also
        // reads the gate in the German test. In English the list stays as it is.
        for (const std::string& word : english)
            words.push_back(world.engine().words().Tr("parental gate: a number in words", word));
        std::istringstream in(question);
        std::vector<int> numbers;
        for (std::string word; in >> word;) {
            // The last word carries the question mark, as in "seven?", and would not be found in
            // the list with it.
            if (!word.empty() && word.back() == '?') word.pop_back();
            const auto it = std::find(words.begin(), words.end(), word);
            // Words of the question that are not numbers are passed over. A question with "three"
            // and "seven" leaves 3 and 7, and the button to look for says "21".
            if (it != words.end()) numbers.push_back(static_cast<int>(it - words.begin()));
        }
        // Exactly two numbers must be found. Fewer would make the indexing below read past the
        // end, and more would mean that another word of the question was taken for a number.
        ASSERT_EQ(numbers.size(), 2u) << question;
        const int product = numbers[0] * numbers[1];
        for (int i = 0; i < scenes::ParentalGate::kAnswers; ++i) {
            engine::Node& button = world.Get(std::string(scenes::ParentalGate::kNodeName) +
                                             "/answer" + std::to_string(i));
            const bool isRight =
                button.GetComponent<engine::Text>()->text() == std::to_string(product);
            // One comparison serves both cases: with right true it picks the button showing the
            // product, with right false the first one that does not.
            if (isRight == right) {
                world.Tap(button);
                world.Frame();
                return;
            }
        }
        // Reached only when no button fits, for example when the product is not among the answers.
        FAIL() << "no answer to tap";
    }
    // Goes the whole way a parent goes, gate included, so each call leaves a passed gate in the
    // trace. Loading the main menu also logs the screen_view that the event counts include. A test
    // that sets the language or plants files does so before this call, because the corner's lines
    // are made when it opens.
    void OpenCorner(const std::string& scene = "2-MainMenu") {
        world.LoadScene(scene);
        world.Frame(2);
        TapParentsButton();
        AnswerGate(true);
        ASSERT_NE(world.Find(ParentsCorner::kNodeName), nullptr);
    }
    // Lines are numbered from 0 in the order shown: settings, patient, consent, analytics, crash
    // reports, remote configuration.
    std::string Line(int i) {
        return world.Get(std::string(ParentsCorner::kNodeName) + "/list/item" + std::to_string(i))
            .GetComponent<engine::Text>()
            ->text();
    }
    // Finds any direct child of the corner by name; the tests use it for the "message" label as
    // well as for the buttons.
    engine::Node& Button(const char* name) {
        return world.Get(std::string(ParentsCorner::kNodeName) + "/" + name);
    }
    // Picks the corner's trace entries for one operation, such as "shown", "save" or "delete", in
    // the order they were traced. An entry without an "op" counts as an empty one and is skipped
    // rather than throwing.
    std::vector<json> CornerOps(const std::string& op) {
        std::vector<json> out;
        for (const auto& e : world.Trace("corner"))
            if (e.value("op", "") == op) out.push_back(e);
        return out;
    }

    // Members are destroyed from the last to the first, so the world, whose engine and store the
    // others were built on, has to stay at the top.
    World world;
    BuildSettings settings;
    TempDir downloads;
    // The folder is not made here. It exists only after the first save, so tests list it after
    // tapping the save button. The downloads member must be declared before this one, since its
    // path is used here.
    FolderCopySaver saver{downloads.path() / "Downloads"};
    std::unique_ptr<consent::LocalConsent> consentSdk;
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics;
    std::unique_ptr<analytics::JsonLinesCrashLog> crashLog;
    std::unique_ptr<ParentsCorner> corner;
};

// Every screen with the settings panel leads to the corner, and only past the gate.
TEST_F(Corner, EveryScreenWithTheSettingsPanelLeadsThereAndOnlyPastTheGate) {
    for (const char* scene :
         {"2-MainMenu", "4-CharacterSelection", "5-PatientDetail", "7-EndScene", "6-MainGame"}) {
        SCOPED_TRACE(scene);
        world.LoadScene(scene);
        world.Frame(2);
        // The button is in the scene from the start but inactive, so it is the active state that
        // is checked and not whether the node exists.
        EXPECT_FALSE(world.Get("canvas/soundButton/parentsButton").activeInHierarchy())
            << "hidden while the panel is in";
        TapParentsButton();
        ASSERT_NE(world.Find(scenes::ParentalGate::kNodeName), nullptr);
        AnswerGate(false);
        EXPECT_EQ(world.Find(ParentsCorner::kNodeName), nullptr) << "a wrong answer opens nothing";
        // The panel is still out after the wrong answer, so the parents button is tapped directly.
        // TapParentsButton would tap the settings button first and slide the panel back in.
        world.Tap(world.Get("canvas/soundButton/parentsButton"));
        world.Frame();
        AnswerGate(true);
        ASSERT_NE(world.Find(ParentsCorner::kNodeName), nullptr);
        EXPECT_EQ(world.Get(std::string(ParentsCorner::kNodeName) + "/title")
                      .GetComponent<engine::Text>()
                      ->text(),
                  "What this game keeps");
        // The back key closes it, and reaches nothing under it.
        const auto scenesBefore = world.Trace("scene").size();
        world.engine().input().QueueBackKey();
        world.Frame(2);
        EXPECT_EQ(world.Find(ParentsCorner::kNodeName), nullptr);
        EXPECT_EQ(world.Trace("scene").size(), scenesBefore);
        world.Tap(world.Get("canvas/setting"));  // the panel back in
        world.RunFor(0.4);
        EXPECT_FALSE(world.Get("canvas/soundButton/parentsButton").activeInHierarchy());
    }
    const auto gates = world.Trace("gate");
    // Five screens with two gates each: the wrong answer first and the right one second.
    ASSERT_EQ(gates.size(), 10u);
    for (std::size_t i = 0; i < gates.size(); ++i) {
        EXPECT_EQ(gates[i].value("for", ""), "parents-corner");
        // Even entries are the wrong answers and odd ones the right ones, so entry 0 must have
        // failed and entry 1 passed, and so on for each screen.
        EXPECT_EQ(gates[i].value("passed", false), i % 2 == 1);
    }
}

TEST_F(Corner, WhatTheGameKeepsIsSaidInPlainWordsEachWithItsSize) {
    OpenCorner();
    // Each text is only the start of its line, because the size follows it. The patient is stored
    // counting from 0 and said counting from 1, so the stored 3 reads as patient 4. The four
    // events are the fixture's three and the one logged by opening the menu.
    const struct {
        int line;
        std::string says;
    } lines[] = {
        {0, "Settings: sound on"},
        {1, "Chosen patient: patient 4 of " + std::to_string(kPatients)},
        {2, "Consent answer: yes, given 2027-01-02 09:30 UTC, text version 1"},
        {3, "Analytics events: 4 events"},  // and the menu's screen_view
        {4, "Crash reports: 0 crash reports, 1 note of what the game did"},
        {5, "Remote configuration cache: the ad switches last fetched (26 bytes)"},
    };
    for (const auto& l : lines) {
        EXPECT_THAT(Line(l.line), ::testing::StartsWith(l.says));
        // The limit is on size(), which counts bytes; a letter outside ASCII would count more than
        // once.
        EXPECT_LE(Line(l.line).size(), 76u) << "one line of the dialog: " << Line(l.line);
    }
    const auto shown = CornerOps("shown");
    ASSERT_EQ(shown.size(), 1u);
    // An id that is not in the list gives 0, which then fails against the size of a file that has
    // something in it.
    const auto bytesOf = [&](const std::string& id) {
        for (const auto& item : shown[0]["items"])
            if (item["id"] == id) return item["bytes"].get<std::uintmax_t>();
        return std::uintmax_t{0};
    };
    EXPECT_EQ(bytesOf("consent"), fs::file_size(world.dataDir() / "consent.json"));
    EXPECT_EQ(bytesOf("analytics"), fs::file_size(world.dataDir() / "analytics.jsonl"));
    EXPECT_EQ(bytesOf("crashLog"), fs::file_size(world.dataDir() / "crashlog.jsonl"));
    // A value in the store has no file of its own, so its size is the length of its key and its
    // value as text: 17 for "CharacterSelected" and 1 for "3", 18 bytes in all.
    EXPECT_EQ(bytesOf("patient"), std::string("CharacterSelected3").size());
    // The size on the screen is the traced number put through the same SizeText, so the line and
    // the trace cannot drift apart unnoticed.
    EXPECT_THAT(Line(3), ::testing::EndsWith("(" + KeptData::SizeText(bytesOf("analytics")) + ")"));
}

// In another language every line, button and message of the corner is in its words, with the
// same numbers; the copy a parent saves keeps its English words, as a record.
TEST_F(Corner, TheCornerSpeaksTheRunsLanguage) {
    world.store().SetString(services::kLanguageKey, "de");
    // The language is chosen from the stored key before the corner opens, and the gate is then
    // answered in German too.
    ASSERT_EQ(services::UseLanguage(world.engine(), {}), "de");
    OpenCorner();
    const struct {
        int line;
        std::string says;
    } lines[] = {
        {0, "Einstellungen: Ton an, "},
        {1, "Gewählter Patient: Patient 4 von " + std::to_string(kPatients)},
        {2, "Antwort zur Einwilligung: ja, gegeben am 2027-01-02 um 09:30 UTC, Textversion 1"},
        {3, "Analyse-Ereignisse: 4 Ereignisse"},
        {4, "Absturzberichte: 0 Absturzberichte, 1 Notiz zum Spielverlauf"},
        {5, "Fernkonfiguration (Cache): die zuletzt geladenen Werbeschalter (26 Bytes)"},
    };
    for (const auto& l : lines) EXPECT_THAT(Line(l.line), ::testing::StartsWith(l.says));
    const auto label = [&](const char* name) {
        return Button(name).GetComponent<engine::Text>()->text();
    };
    EXPECT_EQ(label("deleteButton"), "Alles löschen");
    // One tap only changes the button's label to the question; a second would delete everything.
    // The save that follows shows that the corner can still be used while the question stands.
    world.Tap(Button("deleteButton"));
    world.Frame();
    EXPECT_EQ(label("deleteButton"), "Ja, alles löschen");
    world.Tap(Button("saveButton"));
    world.Frame();
    EXPECT_THAT(Button("message").GetComponent<engine::Text>()->text(),
                ::testing::StartsWith("Gespeichert: "));
    // A default-made directory iterator is the end of any folder, so this collects every entry.
    const auto copies = std::vector<fs::path>(
        fs::directory_iterator(downloads.path() / "Downloads"), fs::directory_iterator());
    ASSERT_EQ(copies.size(), 1u);
    const json copy = json::parse(std::ifstream(copies[0]));
    // The run is German, but the record still says "Settings" and "sound on", so its words must
    // not go through the run's translation.
    EXPECT_EQ(copy["contents"][0]["what"], "Settings");
    EXPECT_THAT(copy["contents"][0]["words"].get<std::string>(),
                ::testing::StartsWith("sound on, "));
}

TEST_F(Corner, SaveACopyWritesAllOfItAsOneJsonFileAndNeverReplacesOne) {
    OpenCorner();
    const fs::path folder = downloads.path() / "Downloads";
    world.Tap(Button("saveButton"));
    world.Frame();
    // The copy's name contains digits that depend on the day, so it is read from the folder and
    // matched against a pattern, and the later names are built from it.
    const Strings first = Files(folder);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_THAT(first[0], ::testing::MatchesRegex("pocket-clinic-data-20[0-9-]*\\.json"));
    // A parent saves again, and another file of the same name is already there: none is replaced.
    const std::string planted = first[0].substr(0, first[0].size() - 5) + "-2.json";
    std::ofstream(folder / planted) << "a parent's own file";
    world.Tap(Button("saveButton"));
    world.Frame();
    // The first copy, the planted file and the second copy. The plain name and "-2" are both
    // taken, so the second copy has to go to "-3".
    EXPECT_EQ(Files(folder).size(), 3u);
    EXPECT_EQ(ReadText(folder / planted), "a parent's own file");
    const auto saves = CornerOps("save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].value("where", ""),
              (folder / (first[0].substr(0, first[0].size() - 5) + "-3.json")).string());

    // The first copy is read after the second save, so this also shows that it was left whole.
    const json copy = json::parse(ReadText(folder / first[0]));
    EXPECT_EQ(copy["store"]["musicVolume"], 1);
    EXPECT_EQ(copy["store"]["CharacterSelected"], 3);
    EXPECT_EQ(copy["consent"]["answer"], "consent");
    EXPECT_EQ(copy["consent"]["givenAt"], "2027-01-02T09:30:00Z");
    // The events keep the order they were logged in: the fixture's three at 0 to 2 and the menu's
    // screen_view at 3.
    ASSERT_EQ(copy["analytics"].size(), 4u);
    EXPECT_EQ(copy["analytics"][1]["event"], "level_one");
    EXPECT_EQ(copy["analytics"][3]["event"], "screen_view");
    EXPECT_EQ(copy["analytics"][3]["params"]["screen"], "2-MainMenu");
    EXPECT_EQ(copy["crashLog"][0]["breadcrumb"], "Banner ad is loaded");
    EXPECT_EQ(copy["remoteConfiguration"]["show_banner_ad"], "true");
    // One entry for each of the six lines shown in the corner.
    EXPECT_EQ(copy["contents"].size(), 6u);
    EXPECT_THAT(world.Get(std::string(ParentsCorner::kNodeName) + "/message")
                    .GetComponent<engine::Text>()
                    ->text(),
                ::testing::StartsWith("Saved: " + folder.string()));
}

TEST_F(Corner, DeleteEverythingLeavesNothingOfTheGameAndTheNextStartIsAFirstStart) {
    // What an earlier run also left: a turned-over analytics file, a crash report, a store
    // journal and a copy of a damaged consent answer set aside. A parent's own file stays.
    std::ofstream(world.dataDir() / "analytics.jsonl.1") << R"({"event":"old","params":{}})"
                                                            "\n";
    std::ofstream(world.dataDir() / "crash-report-20270101T000000Z.json") << R"({"fatal":"x"})";
    std::ofstream(world.dataDir() / "consent.json.unreadable") << "{";
    std::ofstream(world.dataDir() / "notes.txt") << "not the game's";
    OpenCorner();
    world.Tap(Button("deleteButton"));
    world.Frame();
    EXPECT_FALSE(world.engine().application().quitRequested()) << "the first tap only asks";
    EXPECT_EQ(Button("deleteButton").GetComponent<engine::Text>()->text(),
              "Yes, delete everything");
    world.Tap(Button("deleteButton"));
    world.Frame();
    EXPECT_TRUE(world.engine().application().quitRequested()) << "the game closes at once";
    const auto deleted = CornerOps("delete");
    ASSERT_EQ(deleted.size(), 1u);
    // An empty list means that nothing was reported as impossible to remove.
    EXPECT_EQ(deleted[0]["problems"], json::array());
    // The whole folder is compared, so a store, log, consent or configuration file left behind
    // under any name fails here, as does the loss of the parent's notes.txt.
    EXPECT_EQ(Files(world.dataDir()), Strings{"notes.txt"});

    // The next start, on the same folder.
    corner.reset();
    world.engine().services().Set<ParentsCorner>(nullptr);
    world.ReopenStore();
    EXPECT_FALSE(world.store().HasKey("settingsDone110")) << "a first run";
    EXPECT_FALSE(world.store().HasKey("CharacterSelected"));
    // A second consent service is built on the folder so that the answer comes from what is on
    // disk, not from what the first one still holds in memory.
    consent::LocalConsent again(world.engine(), world.dataDir());
    EXPECT_FALSE(again.CanRequestAds()) << "the consent form asks again";
}

// The same run with the queue to the studio's collector, which is down (every batch answered 503):
// the events logged since the start wait in `analytics-queue.db`.
class CornerWithQueue : public Corner {
  protected:
    // The base fixture has already logged its three events when this runs, so they are in the file
    // but not in the queue. Everything logged after SetSink goes to both. The handler is set
    // before Start, as the server requires, and the address is asked for after it, when the port
    // is known.
    CornerWithQueue() {
        server.server().Post(
            "/v1/batch", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
        server.Start();
        world.engine().mainThread().SetLockstep(true);
        analytics::CollectorSettings s;
        s.url = server.Url("/v1/batch");
        s.version = "0.1";
        s.platform = "android";
        std::string error;
        auto queue = analytics::SqliteEventQueue::Open(world.dataDir(), 100, error);
        // A constructor cannot use ASSERT, which returns from the function, so a queue that fails
        // to open is reported and the setup goes on.
        EXPECT_TRUE(queue) << error;
        // The queue is moved into the sender, which owns it from here on; the tests look at the
        // queue only through its files.
        sender = std::make_unique<analytics::CollectorSender>(
            s, std::move(queue), world.engine().mainThreadQueue(), client);
        analytics->SetSink(sender.get());
        corner->SetCollector(sender.get());
    }
    // The sender is a member of this class and is destroyed before the base fixture's destructor
    // runs, while the analytics and the corner are still alive. Both must let go of it here. The
    // corner must not have been reset by the test, as it is used without a check.
    ~CornerWithQueue() override {
        corner->SetCollector(nullptr);
        analytics->SetSink(nullptr);
    }
    // The events logged since the queue was made: the file's lines past the earlier day's three.
    std::size_t Unsent() {
        std::ifstream in(world.dataDir() / "analytics.jsonl");
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines - 3;
    }
    // Matches by prefix, so the journals beside the database, such as "analytics-queue.db-wal",
    // are found too.
    Strings QueueFiles() {
        Strings found;
        for (const auto& name : Files(world.dataDir()))
            if (name.starts_with("analytics-queue.db")) found.push_back(name);
        return found;
    }

    net_test::LoopbackServer server;
    net::HttpClient client;
    // Declared last so that it is destroyed first, before the client it was given and the server
    // it sends to.
    std::unique_ptr<analytics::CollectorSender> sender;
};

TEST_F(CornerWithQueue, TheEventsNotYetSentAreCountedCopiedAndDeletedWithEverything) {
    OpenCorner();
    const std::size_t unsent = Unsent();
    ASSERT_GE(unsent, 1u) << "the menu's screen_view at least";
    ASSERT_FALSE(QueueFiles().empty());
    // The total counts each event once, although the unsent ones are both in the file and in the
    // queue. With one unsent event the line starts "Analytics events: 4 events, 1 not yet sent".
    EXPECT_THAT(Line(3),
                ::testing::StartsWith("Analytics events: " + std::to_string(3 + unsent) +
                                      " events, " + std::to_string(unsent) + " not yet sent"));
    EXPECT_LE(Line(3).size(), 76u);
    std::uintmax_t queueBytes = 0;
    // The size shown covers the log, the database and its journals. They are measured before the
    // next tap, since a later write would make them differ from what the corner counted.
    for (const auto& name : QueueFiles()) queueBytes += fs::file_size(world.dataDir() / name);
    const auto shown = CornerOps("shown");
    ASSERT_EQ(shown.size(), 1u);
    for (const auto& item : shown[0]["items"]) {
        if (item["id"] == "analytics")
            EXPECT_EQ(item["bytes"].get<std::uintmax_t>(),
                      fs::file_size(world.dataDir() / "analytics.jsonl") + queueBytes);
    }

    world.Tap(Button("saveButton"));
    world.Frame();
    const Strings saved = Files(downloads.path() / "Downloads");
    ASSERT_EQ(saved.size(), 1u);
    const json copy = json::parse(ReadText(downloads.path() / "Downloads" / saved[0]));
    ASSERT_EQ(copy["analyticsNotYetSent"].size(), unsent);
    // The queue's entries call the event "name", while those copied from analytics.jsonl call it
    // "event". Only the menu's screen_view and what came after it are here, not the earlier day's
    // three.
    EXPECT_EQ(copy["analyticsNotYetSent"][0]["name"], "screen_view");
    EXPECT_EQ(copy["analyticsNotYetSent"][0]["params"]["screen"], "2-MainMenu");

    world.Tap(Button("deleteButton"));
    world.Frame();
    world.Tap(Button("deleteButton"));
    world.Frame();
    ASSERT_TRUE(world.engine().application().quitRequested());
    EXPECT_EQ(CornerOps("delete").at(0)["problems"], json::array());
    EXPECT_EQ(QueueFiles(), Strings{}) << "the queue and its journals";
    // Nothing more leaves for the studio, neither what was queued nor anything logged after.
    const int requests = server.requests();
    analytics->LogEvent("after_the_delete");
    // Gives a sender that works on a timer the chance to try again; ending the session then gives
    // it a last reason to send.
    world.RunFor(70.0);
    sender->FinishSession();
    EXPECT_EQ(server.requests(), requests);
    // The event logged after the deletion must not bring the queue's files back either.
    EXPECT_EQ(QueueFiles(), Strings{});
}

// The analytics and crash files are kept for the settings' number of days, by the time each was
// last written; the other kept files are not touched.
TEST(Retention, FilesLastWrittenLongerAgoThanTheRetentionAreRemovedAtTheStart) {
    TempDir dir;
    // One moment is used both to date the files and as the "now" handed to RemoveExpired, so the
    // ages are exact however slowly the test runs.
    const auto now = fs::file_time_type::clock::now();
    const auto daysAgo = [&](int days) { return now - std::chrono::hours(24) * days; };
    // With a retention of 30 days, 29 and 31 stand on either side of the limit. The dates in the
    // crash reports' names play no part, only the time of the last write does. The last three
    // files are far older and stay because they are not analytics or crash files.
    const struct {
        const char* name;
        int age;  // days since last written
        bool kept;
    } files[] = {
        {"analytics.jsonl", 29, true},
        {"analytics.jsonl.1", 31, false},
        {"crashlog.jsonl", 45, false},
        {"crashlog.jsonl.1", 400, false},
        {"crash-report-20260101T000000Z.json", 31, false},
        {"crash-report-20261230T000000Z.json", 5, true},
        {"consent.json", 400, true},
        {"store.sqlite3", 400, true},
        {"remote-config.json", 400, true},
    };
    for (const auto& f : files) {
        std::ofstream(dir.path() / f.name) << "{}\n";
        fs::last_write_time(dir.path() / f.name, daysAgo(f.age));
    }
    const Strings removed = KeptData::RemoveExpired({dir.path()}, 30, now);
    for (const auto& f : files) {
        EXPECT_EQ(fs::exists(dir.path() / f.name), f.kept) << f.name;
        // The names come back without their folder, and each removed file is reported exactly
        // once.
        EXPECT_EQ(std::count(removed.begin(), removed.end(), f.name), f.kept ? 0 : 1) << f.name;
    }
}

// The queue to the collector goes with its journals, and only when the last of them was written
// longer ago than the retention: its events are all older, and none has been sent since.
TEST(Retention, TheQueueOfEventsNotYetSentGoesWhenItsLastWriteIsOlderThanTheRetention) {
    const auto now = fs::file_time_type::clock::now();
    // The newest write decides for the whole set. A database 31 days old with a journal written 2
    // days ago stays, and so does the reverse; at 31 and 40 days both go.
    const struct {
        const char* what;
        int dbAge, walAge;  // days since last written; -1: no journal
        bool kept;
    } cases[] = {
        {"all old", 31, 40, false},           {"journal written lately", 31, 2, true},
        {"file written lately", 2, 31, true}, {"no journal, old", 45, -1, false},
        {"no journal, recent", 29, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<fs::path> files = {dir.path() / "analytics-queue.db"};
        if (c.walAge >= 0) files.push_back(dir.path() / "analytics-queue.db-wal");
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::ofstream(files[i]) << "x";
            // The first file is the database and the second, if there is one, its journal.
            fs::last_write_time(files[i], now - std::chrono::hours(24) * (i ? c.walAge : c.dbAge));
        }
        const Strings removed = KeptData::RemoveExpired({dir.path()}, 30, now);
        for (const auto& f : files) EXPECT_EQ(fs::exists(f), c.kept) << f;
        // All or nothing: either no file is reported, or the database and its journal both are.
        EXPECT_EQ(removed.size(), c.kept ? 0u : files.size());
    }
}

}  // namespace

namespace {

// Where a copy goes, and that nothing standing at its name is replaced or written through.
TEST(CopySaver, TheDownloadsFolderAndANameNothingStandsAt) {
    const char* xdg = std::getenv("XDG_DOWNLOAD_DIR");
    // The value is copied because changing the environment may invalidate the text getenv points
    // to. After that the pointer only tells whether the variable was set at all.
    const std::string kept = xdg ? xdg : "";
    ::setenv("XDG_DOWNLOAD_DIR", "/srv/parent/Downloads", 1);
    EXPECT_EQ(FolderCopySaver::DownloadsFolder(), fs::path("/srv/parent/Downloads"));
    ::unsetenv("XDG_DOWNLOAD_DIR");
    // Without the variable the folder is Downloads under the home folder. This is checked only
    // where HOME has a value.
    if (const char* home = std::getenv("HOME"); home && *home)
        EXPECT_EQ(FolderCopySaver::DownloadsFolder(), fs::path(home) / "Downloads");
    // Puts the variable back for the tests that follow in the same process; if it was not set
    // before, it stays unset.
    if (xdg) ::setenv("XDG_DOWNLOAD_DIR", kept.c_str(), 1);

    TempDir dir;
    const fs::path folder = dir.path() / "made on the way";
    fs::create_directories(folder);
    const fs::path outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "untouched";
    // Two kinds of obstacle: a link at the plain name, which a careless write would follow into
    // outside.txt, and a folder at "-2". Neither counts as a free name, so the copy lands at
    // "copy-3.json".
    fs::create_symlink(outside, folder / "copy.json");
    fs::create_directory(folder / "copy-2.json");
    FolderCopySaver saver(folder);
    std::string problem;
    const auto where = saver.Save("copy", ".json", "{}\n", problem);
    ASSERT_TRUE(where) << problem;
    EXPECT_EQ(*where, (folder / "copy-3.json").string());
    EXPECT_EQ(ReadText(outside), "untouched");
    EXPECT_EQ(ReadText(folder / "copy-3.json"), "{}\n");

    // A folder cannot be made below a regular file, so Save gives back nothing and puts the reason
    // in problem.
    FolderCopySaver nowhere(outside / "below a file");
    EXPECT_FALSE(nowhere.Save("copy", ".json", "{}", problem));
    EXPECT_NE(problem.find("cannot make the folder"), std::string::npos) << problem;
}

}  // namespace
