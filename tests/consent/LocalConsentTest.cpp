/*
 * Plays the local consent SDK as an app would: ask for an update, step a frame, ask for the form,
 * step a frame, tap an answer, then look at the status, the node tree, the trace and the kept
 * file. Completions are due at a frame, so a check made before `world.Frame()` tells late answers
 * from ones given inside the call. The engine, trace and data folder belong to the fixture's world
 * and outlast any one `LocalConsent`, so destroying one and starting another on the same folder
 * plays a restart of the app.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/consent/ConsentForm.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/Text.h"
#include "platform/engine/WallClock.h"
#include "services/Language.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using consent::ConsentDebugSettings;
using consent::ConsentRequestParameters;
using consent::ConsentStatus;
using consent::DebugGeography;
using consent::FormError;
using consent::LocalConsent;
using consent::LocalConsentOptions;

constexpr const char* kTestDevice = "0123456789ABCDEF0123456789ABCDEF";
// The form's root node. Finding no node of this name is how the tests tell that no form is up; the
// two button paths below hang under it.
constexpr const char* kForm = "ConsentForm";
constexpr const char* kConsentButton = "ConsentForm/consentButton";
constexpr const char* kDeclineButton = "ConsentForm/declineButton";

// No geography leaves `debugSettings` unset, which is a different input from
// `DebugGeography::Disabled`, where the settings are sent; the region table tries both.
ConsentRequestParameters Parameters(std::optional<DebugGeography> geography,
                                    bool underAge = false) {
    ConsentRequestParameters p;
    p.tagForUnderAgeOfConsent = underAge;
    if (geography) p.debugSettings = ConsentDebugSettings{*geography, {kTestDevice}};
    return p;
}

// What one completion received, and whether it came at all.
struct Outcome {
    // Needed beside `error`, because an empty error means success and would look the same as a
    // completion that has not come.
    bool called = false;
    std::optional<FormError> error;
    // The completion holds a bare pointer to this object, so the Outcome must stay at its address
    // and live until the completion has run or can no longer run.
    consent::ConsentCompletion Catch() {
        return [this](std::optional<FormError> e) {
            called = true;
            error = std::move(e);
        };
    }
};

std::string ReadText(const fs::path& file) {
    // Binary mode keeps the bytes as they are, for the comparisons with what was planted. A file
    // that cannot be opened reads as empty text, on which `json::parse` throws and so fails the
    // test.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A game screen under the form: an input dispatcher, and a button in the corner the form's
// backdrop covers, counting the taps that reach it.
class ConsentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered once per test; tests that loop load it again by name to begin a round on a
        // new screen. The tap counter lives in the fixture, not in the scene, so a reload does not
        // set it back.
        world.engine().RegisterScene("game-under-the-form", [this](engine::Node& root) {
            root.AddChild("EventSystem")->AddComponent<engine::InputDispatcher>();
            engine::Node* button = root.AddChild("gameButton");
            button->SetPosition({150, 150, 0});
            button->SetSize({200, 200});
            button->AddComponent<engine::Image>();
            button->AddComponent<engine::Button>()->AddListener([this] { ++gameTaps; });
        });
        world.engine().LoadSceneNow("game-under-the-form");
    }

    // Can be called several times in a test: the instances share the engine and the data folder,
    // so a later one finds the answer an earlier one kept.
    std::unique_ptr<LocalConsent> Start(LocalConsentOptions options = {}) {
        return std::make_unique<LocalConsent>(world.engine(), world.dataDir(), options);
    }

    // An update that must answer at the next frame, not inside the call.
    std::optional<FormError> UpdateNow(LocalConsent& sdk, const ConsentRequestParameters& p) {
        // The completion writes into this local, so it has to come within the one frame below. The
        // check on `called` also keeps a missing answer from passing as success, since both would
        // return an empty error.
        Outcome update;
        sdk.Update(p, update.Catch());
        EXPECT_FALSE(update.called) << "the update answered inside the call";
        world.Frame();
        EXPECT_TRUE(update.called);
        return update.error;
    }

    // Shows the form in the EEA; returns the form's completion.
    std::unique_ptr<Outcome> ShowForm(LocalConsent& sdk) {
        // The update comes first because a form asked for without one ends in `kNotUpdated`. The
        // data folder must hold no answer to the current text, or no form is required and the node
        // check below fails.
        EXPECT_EQ(UpdateNow(sdk, Parameters(DebugGeography::EEA)), std::nullopt);
        // On the heap, so the address the completion holds stays good after the return. The caller
        // keeps it while a tap or a `Reset` may still complete the form.
        auto form = std::make_unique<Outcome>();
        sdk.LoadAndShowConsentFormIfRequired(form->Catch());
        world.Frame();
        EXPECT_NE(world.Find(kForm), nullptr);
        return form;
    }

    // Where the answer is kept. Tests write here before `Start` to plant an answer, and read here
    // after a tap to see what was saved.
    fs::path File() const { return world.dataDir() / LocalConsent::kFile; }

    // Built anew for each test, but shared by all rounds of a loop inside one. Trace lines,
    // warnings and the kept file therefore add up over the rounds, which is why loops compare with
    // counts taken before and end with a `Reset` or a clean-up.
    testing_support::World world;
    int gameTaps = 0;
};

// One row of input, the geography and the age tag, with the three answers expected after the
// update.
struct Region {
    const char* name;
    std::optional<DebugGeography> geography;
    bool underAge;
    ConsentStatus status;
    bool canRequestAds;
    bool personalised;
};

TEST_F(ConsentTest, TheFormIsRequiredInTheEeaOnlyAndNeverForAChildTaggedUnderAge) {
    // The first and last rows differ in the age tag alone: it turns Required into NotRequired and
    // so allows ads at once, but not personalised ones. The three rows between share one outcome.
    const std::vector<Region> regions = {
        {"EEA", DebugGeography::EEA, false, ConsentStatus::Required, false, false},
        {"outside the EEA", DebugGeography::NotEEA, false, ConsentStatus::NotRequired, true, true},
        {"geography disabled", DebugGeography::Disabled, false, ConsentStatus::NotRequired, true,
         true},
        {"no debug settings", std::nullopt, false, ConsentStatus::NotRequired, true, true},
        {"EEA, under age", DebugGeography::EEA, true, ConsentStatus::NotRequired, true, false},
    };
    for (const Region& r : regions) {
        SCOPED_TRACE(r.name);
        auto sdk = Start();
        EXPECT_EQ(sdk->consentStatus(), ConsentStatus::Unknown);
        EXPECT_FALSE(sdk->CanRequestAds());
        EXPECT_EQ(UpdateNow(*sdk, Parameters(r.geography, r.underAge)), std::nullopt);
        EXPECT_EQ(sdk->consentStatus(), r.status);
        EXPECT_EQ(sdk->IsConsentFormRequired(), r.status == ConsentStatus::Required);
        EXPECT_EQ(sdk->CanRequestAds(), r.canRequestAds);
        EXPECT_EQ(sdk->IsPersonalised(), r.personalised);

        // Where no form is required, asking for it completes at the next frame with none shown.
        Outcome form;
        sdk->LoadAndShowConsentFormIfRequired(form.Catch());
        if (r.status == ConsentStatus::NotRequired) {
            EXPECT_FALSE(form.called);
            world.Frame();
            EXPECT_TRUE(form.called);
            EXPECT_EQ(form.error, std::nullopt);
            EXPECT_EQ(world.Find(kForm), nullptr);
        }
        // In the EEA row no frame has run since the form was asked for. Resetting now and then
        // stepping a frame checks that no form comes up late, and leaves the next row without an
        // answer from this one.
        sdk->Reset();
        world.Frame();
        EXPECT_EQ(world.Find(kForm), nullptr);
    }
}

TEST_F(ConsentTest, EitherAnswerClosesTheFormAllowsAdsAndIsKeptAcrossARestart) {
    for (const bool consents : {true, false}) {
        SCOPED_TRACE(consents ? "consent" : "do not consent");
        world.engine().LoadSceneNow("game-under-the-form");
        // The first round ends with one counted tap.
        gameTaps = 0;
        auto sdk = Start();
        auto form = ShowForm(*sdk);
        // The trace runs on over both rounds: one form line in the consent round, two in the
        // decline round. The restart at the end of the first round, which shows no form, must
        // therefore add none.
        ASSERT_EQ(world.Count("consent", "op", "form"), consents ? 1 : 2);

        // Unanswered, the form stays up: through time, through a scene load, and over the game,
        // whose button under the backdrop gets no touch.
        world.RunFor(5.0);
        world.engine().LoadScene("game-under-the-form");
        world.Frame(2);
        // The button is looked up again because the scene load has replaced the node. The form
        // outlives that load because it hangs under the engine's persistent root.
        world.Tap(world.Get("gameButton"));
        EXPECT_EQ(gameTaps, 0);
        EXPECT_FALSE(form->called);
        EXPECT_FALSE(sdk->CanRequestAds());
        EXPECT_EQ(world.Get("ConsentForm/text").GetComponent<engine::Text>()->text(),
                  consent::ConsentForm::kText.english);

        world.Tap(world.Get(consents ? kConsentButton : kDeclineButton));
        EXPECT_TRUE(form->called);
        EXPECT_EQ(form->error, std::nullopt);
        EXPECT_EQ(world.Find(kForm), nullptr);
        // Holds in both rounds: declining also settles the question and lets ads be asked for. The
        // two answers differ in `IsPersonalised` alone.
        EXPECT_TRUE(sdk->CanRequestAds());
        EXPECT_EQ(sdk->consentStatus(), ConsentStatus::Obtained);
        EXPECT_EQ(sdk->IsPersonalised(), consents);
        const auto answers = world.Trace("consent");
        EXPECT_EQ(answers.back().value("op", ""), "answer");
        // The fallback is the opposite of what is expected, so a line without the key fails
        // instead of passing by chance.
        EXPECT_EQ(answers.back().value("personalised", !consents), consents);

        // The game's touches reach it again.
        world.Tap(world.Get("gameButton"));
        EXPECT_EQ(gameTaps, 1);

        // A restart on the same folder: the kept answer allows ads before any update, and the
        // update finds no form to show.
        sdk.reset();
        auto again = Start();
        EXPECT_TRUE(again->CanRequestAds());
        EXPECT_EQ(again->IsPersonalised(), consents);
        EXPECT_EQ(UpdateNow(*again, Parameters(DebugGeography::EEA)), std::nullopt);
        EXPECT_EQ(again->consentStatus(), ConsentStatus::Obtained);
        Outcome second;
        again->LoadAndShowConsentFormIfRequired(second.Catch());
        world.Frame();
        EXPECT_TRUE(second.called);
        EXPECT_EQ(second.error, std::nullopt);
        EXPECT_EQ(world.Find(kForm), nullptr);
        // `Reset` deletes the kept answer, whereas destroying the object, as above, leaves it on
        // disk. Without this the decline round would start with the consent already kept and
        // `ShowForm` would find no form.
        again->Reset();
    }
}

TEST_F(ConsentTest, AFailingUpdateAnswersWithAnErrorAndAKeptAnswerStillAllowsAds) {
    auto sdk = Start({.failUpdate = true});
    const auto error = UpdateNow(*sdk, Parameters(DebugGeography::EEA));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, LocalConsent::kUpdateFailed);
    EXPECT_FALSE(error->message.empty());
    EXPECT_FALSE(sdk->CanRequestAds());
    // A failure is traced under the key "step", unlike the normal lines, which carry "op".
    EXPECT_EQ(world.Count("consent", "step", "update"), 1);

    // Consent given in an earlier run still allows ads when the update fails.
    sdk.reset();
    auto answering = Start();
    auto form = ShowForm(*answering);
    world.Tap(world.Get(kConsentButton));
    answering.reset();
    // The same failure as at the start of the test, now with an answer on disk. The two results
    // are independent: the error speaks of the update, while `CanRequestAds` rests on the kept
    // answer.
    auto failing = Start({.failUpdate = true});
    EXPECT_TRUE(UpdateNow(*failing, Parameters(DebugGeography::EEA)).has_value());
    EXPECT_TRUE(failing->CanRequestAds());
}

TEST_F(ConsentTest, AFailingFormAnswersWithAnErrorAndShowsNothing) {
    // The update itself succeeds here, so the form is required, and the failure shows first when
    // the form is asked for. With the question still unanswered, ads stay held back.
    auto sdk = Start({.failForm = true});
    EXPECT_EQ(UpdateNow(*sdk, Parameters(DebugGeography::EEA)), std::nullopt);
    Outcome form;
    sdk->LoadAndShowConsentFormIfRequired(form.Catch());
    EXPECT_FALSE(form.called);
    world.Frame();
    ASSERT_TRUE(form.called);
    ASSERT_TRUE(form.error.has_value());
    EXPECT_EQ(form.error->code, LocalConsent::kFormUnavailable);
    EXPECT_EQ(world.Find(kForm), nullptr);
    EXPECT_FALSE(sdk->CanRequestAds());
    EXPECT_EQ(world.Count("consent", "step", "form"), 1);
}

TEST_F(ConsentTest, AFormAskedForBeforeAnUpdateOrTwiceAnswersWithAnError) {
    auto sdk = Start();
    Outcome early;
    sdk->LoadAndShowConsentFormIfRequired(early.Catch());
    world.Frame();
    ASSERT_TRUE(early.error.has_value());
    EXPECT_EQ(early.error->code, LocalConsent::kNotUpdated);

    // The refused early request leaves nothing behind that blocks a proper one.
    auto form = ShowForm(*sdk);
    Outcome twice;
    sdk->LoadAndShowConsentFormIfRequired(twice.Catch());
    world.Frame();
    ASSERT_TRUE(twice.error.has_value());
    EXPECT_EQ(twice.error->code, LocalConsent::kFormAlreadyShown);
    EXPECT_EQ(world.engine().persistentRoot().childCount(), 1);  // one form, still up
    // The refused second request must not have taken the place of the first one's completion: the
    // tap still reaches `form`.
    world.Tap(world.Get(kDeclineButton));
    EXPECT_TRUE(form->called);
}

TEST_F(ConsentTest, AnUnreadableKeptAnswerIsMovedAsideAndTheFormIsRequiredAgain) {
    // Among these are JSON cut short, valid JSON that is not an object, an unknown word and a
    // value of the wrong type. In the last, 1e400 is too large for a double, which nlohmann::json
    // reports as `out_of_range` and not as `parse_error`, so a reader that catches parse errors
    // alone would let it through.
    const std::vector<std::string> contents = {"",
                                               "{\"answer\": ",
                                               "[\"consent\"]",
                                               "{\"answer\": \"maybe\"}",
                                               "{\"answer\": true}",
                                               "{\"answer\": 1e400}"};
    for (const std::string& text : contents) {
        SCOPED_TRACE(text);
        // Clears the copy set aside in the round before, so that exactly one is expected below.
        for (const fs::path& copy : testing_support::SetAsideCopies(File(), "unreadable")) {
            fs::remove(copy);
        }
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before `Start` looks for it.
        std::ofstream(File(), std::ios::binary) << text;
        const std::size_t warningsBefore = world.Warnings().size();

        auto sdk = Start();
        EXPECT_FALSE(sdk->CanRequestAds());
        EXPECT_FALSE(fs::exists(File()));
        const auto copies = testing_support::SetAsideCopies(File(), "unreadable");
        ASSERT_EQ(copies.size(), 1u);
        // Set aside means moved with its bytes unchanged, not rewritten or emptied.
        EXPECT_EQ(ReadText(copies[0]), text);
        const auto warnings = world.Warnings();
        ASSERT_EQ(warnings.size(), warningsBefore + 1);
        EXPECT_NE(warnings.back().find(File().string()), std::string::npos) << warnings.back();

        EXPECT_EQ(UpdateNow(*sdk, Parameters(DebugGeography::EEA)), std::nullopt);
        EXPECT_EQ(sdk->consentStatus(), ConsentStatus::Required);
    }
}

// What stands under the answer's name may be no file at all: it is set aside without being read
// from or waited for, one warning says what it is, and the next answer is kept.
TEST_F(ConsentTest, AFolderAFifoOrAHugeFileWhereTheAnswerBelongsIsSetAside) {
    // The makers capture nothing, so they convert to plain function pointers. They return void, as
    // `ASSERT_EQ` requires, and a failed assertion inside one leaves that maker, not the test.
    const struct {
        const char* name;
        void (*make)(const fs::path&);
        const char* said;
    } cases[] = {
        {"folder", [](const fs::path& f) { fs::create_directories(f / "inside"); },
         "is a folder, not a regular file"},
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "is a FIFO, not a regular file"},
        {"huge",
         [](const fs::path& f) {
             // Created empty, then stretched to 1u << 30 = 1,073,741,824 bytes, the 1 GiB of the
             // warning. Where the file system has sparse files this takes hardly any disk space.
             std::ofstream(f).close();
             fs::resize_file(f, 1u << 30);
         },
         "is 1 GiB, over the cap of 4 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.engine().LoadSceneNow("game-under-the-form");
        c.make(File());
        const std::size_t warningsBefore = world.Warnings().size();
        auto sdk = Start();
        EXPECT_FALSE(sdk->CanRequestAds());
        const auto warnings = world.Warnings();
        ASSERT_EQ(warnings.size(), warningsBefore + 1);
        EXPECT_NE(warnings.back().find(File().string() + " " + c.said), std::string::npos)
            << warnings.back();
        EXPECT_NE(warnings.back().find("moved aside"), std::string::npos) << warnings.back();
        // `symlink_status` does not follow links, so even a dangling link left under the name
        // would count as still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(File())));

        auto form = ShowForm(*sdk);
        world.Tap(world.Get(kConsentButton));
        EXPECT_EQ(nlohmann::json::parse(ReadText(File())).value("answer", ""), "consent")
            << "the answer is kept";
        // Removes the answer just kept. The next maker needs the name free: `mkfifo`, for one,
        // fails when something already stands there.
        sdk->Reset();
    }
}

// The answer is kept with the version of the text it answered and the moment it was given; an
// answer to another version of the text answers nothing, and the form asks again. An answer kept
// before versions were written down answered the first text.
TEST_F(ConsentTest, TheAnswerIsKeptWithItsTextsVersionAndTimeAndANewTextAsksAgain) {
    // 1798765432 is 3832 seconds past midnight UTC, which is 1 h, 3 min and 52 s, hence the
    // T01:03:52Z expected in `givenAt`.
    const auto given = std::chrono::system_clock::from_time_t(1798765432);  // 2027-01-01
    // The clock source is static, not part of this test's world, so it is cleared again below once
    // the time has been checked.
    engine::WallClock::SetSource([given] { return given; });
    auto sdk = Start();
    auto form = ShowForm(*sdk);
    world.Tap(world.Get(kDeclineButton));
    const auto kept = nlohmann::json::parse(ReadText(File()));
    EXPECT_EQ(kept, (nlohmann::json{{"answer", "decline"},
                                    {"version", consent::ConsentForm::kTextVersion},
                                    {"givenAt", "2027-01-01T01:03:52Z"}}));
    engine::WallClock::SetSource({});
    EXPECT_EQ(world.Trace("consent").back().value("textVersion", 0),
              consent::ConsentForm::kTextVersion);
    sdk.reset();

    // A missing version counts as 1, so the older shape answers text 1 but not text 2. The last
    // row shows that versions must be equal: a kept 3 is higher than 2 and still asks again.
    const struct {
        const char* name;
        std::string kept;
        int textVersion;  // of the form this build shows
        bool asksAgain;
    } cases[] = {
        {"the older shape, first text", R"({"answer": "consent"})", 1, false},
        {"the older shape, a newer text", R"({"answer": "consent"})", 2, true},
        {"this text", R"({"answer": "consent", "version": 2, "givenAt": "2027-01-01T00:00:00Z"})",
         2, false},
        {"an older text",
         R"({"answer": "decline", "version": 1, "givenAt": "2026-01-01T00:00:00Z"})", 2, true},
        {"a text this build does not know", R"({"answer": "consent", "version": 3})", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(File()) << c.kept;
        LocalConsentOptions options;
        options.textVersion = c.textVersion;
        auto later = Start(options);
        EXPECT_EQ(later->CanRequestAds(), !c.asksAgain);
        EXPECT_EQ(UpdateNow(*later, Parameters(DebugGeography::EEA)), std::nullopt);
        EXPECT_EQ(later->IsConsentFormRequired(), c.asksAgain);
        // An outdated answer is not a damaged one: it is neither moved aside nor deleted by the
        // update, though it no longer allows ads.
        EXPECT_EQ(ReadText(File()), c.kept) << "kept as it was until a new answer replaces it";
        if (c.asksAgain) {
            Outcome answered;
            later->LoadAndShowConsentFormIfRequired(answered.Catch());
            world.Frame();
            world.Tap(world.Get(kConsentButton));
            EXPECT_TRUE(answered.called);
            // The new answer carries the version set in the options, not the built-in
            // `kTextVersion`, so the next start on that text would accept it.
            EXPECT_EQ(nlohmann::json::parse(ReadText(File())).value("version", 0), c.textVersion);
        }
    }
}

// The form asks in the run's language, and every language asks the same version of the text: an
// answer given in one language still answers after the language changes, and is never asked again.
TEST_F(ConsentTest, AnAnswerGivenInOneLanguageStillAnswersInAnother) {
    // The language is stored first because `UseLanguage` has to pick it up from there. The
    // assertion leaves this lambda only, not the whole test.
    const auto speak = [&](const char* language) {
        world.store().SetString(services::kLanguageKey, language);
        ASSERT_EQ(services::UseLanguage(world.engine(), {}), language);
    };
    speak("de");
    auto sdk = Start();
    auto form = ShowForm(*sdk);
    EXPECT_EQ(world.Get("ConsentForm/text").GetComponent<engine::Text>()->text(),
              world.engine().words().Tr(consent::ConsentForm::kText));
    // The text above is compared with what `Tr` returns, which would also match if `Tr` gave back
    // English. The literal German label shows that the form really changed language.
    EXPECT_EQ(world.Get(kConsentButton).GetComponent<engine::Text>()->text(), "Einwilligen");
    world.Tap(world.Get(kConsentButton));
    ASSERT_TRUE(form->called);
    EXPECT_EQ(nlohmann::json::parse(ReadText(File())).value("version", 0),
              consent::ConsentForm::kTextVersion);
    sdk.reset();
    // There is no `Reset` between the languages: all three starts read the one answer given in
    // German.
    for (const char* language : {"ar", "en", "zh_CN"}) {
        SCOPED_TRACE(language);
        speak(language);
        auto later = Start();
        EXPECT_TRUE(later->CanRequestAds());
        EXPECT_EQ(UpdateNow(*later, Parameters(DebugGeography::EEA)), std::nullopt);
        EXPECT_FALSE(later->IsConsentFormRequired());
    }
}

TEST_F(ConsentTest, AKeptVersionOrTimeThatDoesNotReadIsADamagedAnswer) {
    // The word "consent" is valid in every row, so a single bad field beside it voids the whole
    // answer. A version must be a whole number of at least 1: 0 and 1.5 are damage and get moved
    // aside, while an unknown but well-formed 3 in the test on text versions stays in place.
    for (const char* kept :
         {R"({"answer": "consent", "version": "one"})", R"({"answer": "consent", "version": 0})",
          R"({"answer": "consent", "version": 1.5})",
          R"({"answer": "consent", "givenAt": "yesterday"})",
          R"({"answer": "consent", "givenAt": 12})"}) {
        SCOPED_TRACE(kept);
        std::ofstream(File()) << kept;
        auto sdk = Start();
        EXPECT_FALSE(sdk->CanRequestAds());
        EXPECT_FALSE(fs::exists(File())) << "moved aside";
        for (const fs::path& copy : testing_support::SetAsideCopies(File(), "unreadable")) {
            fs::remove(copy);
        }
    }
}

// The answer is written through a temporary file beside it; one planted there as a link to a file
// outside the data folder is replaced, not followed.
TEST_F(ConsentTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
    // A sibling of the data folder that carries the folder's name: a folder `x` gives
    // `x-outside.txt` next to it. Being outside, it is removed by hand at the end.
    const fs::path outside =
        world.dataDir().parent_path() / (world.dataDir().filename().string() + "-outside.txt");
    std::ofstream(outside) << "keep me\n";
    fs::create_symlink(outside, File().string() + ".tmp");
    auto sdk = Start();
    auto form = ShowForm(*sdk);
    world.Tap(world.Get(kConsentButton));
    // Had the write gone through the link, the answer's JSON would stand here in place of this
    // line.
    EXPECT_EQ(ReadText(outside), "keep me\n");
    EXPECT_EQ(nlohmann::json::parse(ReadText(File())).value("answer", ""), "consent");
    fs::remove(outside);
}

TEST_F(ConsentTest, ResetForgetsTheKeptAnswerAndClosesAShownForm) {
    auto sdk = Start();
    auto form = ShowForm(*sdk);
    world.Tap(world.Get(kConsentButton));
    ASSERT_TRUE(fs::exists(File()));

    sdk->Reset();
    EXPECT_FALSE(sdk->CanRequestAds());
    EXPECT_EQ(sdk->consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(fs::exists(File()));
    // After a `Reset` the status is Unknown, so a fresh update is needed before the form can be
    // asked for again.
    EXPECT_EQ(UpdateNow(*sdk, Parameters(DebugGeography::EEA)), std::nullopt);
    EXPECT_EQ(sdk->consentStatus(), ConsentStatus::Required);
    // A second instance on the same folder shows that the answer is gone from disk too, not merely
    // from the memory of the first.
    EXPECT_FALSE(Start()->CanRequestAds());

    // A form on screen goes, and its completion hears why.
    Outcome shown;
    sdk->LoadAndShowConsentFormIfRequired(shown.Catch());
    world.Frame();
    ASSERT_NE(world.Find(kForm), nullptr);
    sdk->Reset();
    world.Frame();
    EXPECT_EQ(world.Find(kForm), nullptr);
    // The caller waiting on the form gets an error instead of silence, so a start-up that waits
    // for this completion can go on.
    ASSERT_TRUE(shown.error.has_value());
    EXPECT_EQ(shown.error->code, LocalConsent::kWasReset);
}

TEST_F(ConsentTest, ACompletionDueAfterTheSdkHasGoneNeverRuns) {
    // Declared before the SDK, so it would still be there to record a late call.
    Outcome update;
    auto sdk = Start();
    sdk->Update(Parameters(DebugGeography::EEA), update.Catch());
    sdk.reset();
    // `UpdateNow` shows that an update answers at the first frame; the second covers a completion
    // that comes one frame late. Destroying the SDK has to drop the pending one, since what it
    // points to may be gone along with its owner.
    world.Frame(2);
    EXPECT_FALSE(update.called);
}

}  // namespace
