/*
 * Works out the consent status from the debug geography, the under-age tag and an answer kept in a
 * JSON file, and shows the form when an answer is needed. Update must have run before the form can
 * be asked for, unless a kept answer was loaded at construction. Outcomes reach the caller through
 * Later, on the main thread's queue, except that a tap completes the form directly from Answered.
 * At most one form is up at a time, with form_ as its handle and formDone_ as the completion
 * waiting for it.
 */
#include "platform/consent/LocalConsent.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/consent/ConsentForm.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/JsonLines.h"
#include "platform/engine/UtcTime.h"

namespace consent {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLog = "consent: ";
// These words are the file format as well as the trace's: if one changes, answers already kept
// under it no longer parse.
constexpr const char* kConsented = "consent";
constexpr const char* kDeclined = "decline";

// Lower-case digits are refused too. The parameter is unsigned because std::isdigit is undefined
// for negative values.
bool IsHashedDeviceId(const std::string& id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'A' && c <= 'F');
           });
}

}  // namespace

// LoadKept needs file_ and options_ in place. After it the status may already be Obtained, so ads
// can be allowed before the first Update.
LocalConsent::LocalConsent(engine::Engine& engine, fs::path dataDir, LocalConsentOptions options)
    : engine_(engine), file_(std::move(dataDir) / kFile), options_(options) {
    LoadKept();
}

// The form's buttons call back into this object, so the form must not outlive it.
LocalConsent::~LocalConsent() { CloseForm(); }

// Posted work holds only a weak reference to alive_, so work still queued when this object is
// destroyed is skipped and may capture `this`. Its completion then does not run.
void LocalConsent::Later(std::function<void()> work) {
    engine_.mainThread().Post([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

// `step` is captured as a bare pointer, so pass a string literal. The log line and the trace are
// written when the failure is delivered, just before `done`.
void LocalConsent::Fail(const char* step, FormError error, ConsentCompletion done) {
    Later([this, step, error = std::move(error), done = std::move(done)] {
        spdlog::warn("{}{} failed: {}", kLog, step, error.message);
        TraceOp(
            {{"op", "error"}, {"step", step}, {"code", error.code}, {"message", error.message}});
        if (done) done(error);
    });
}

// The state changes in the posted work, not during the call, so right after it the status is still
// the old one; wait for `done` before asking for the form. A forced failure leaves the state as it
// was.
void LocalConsent::Update(const ConsentRequestParameters& parameters, ConsentCompletion done) {
    if (options_.failUpdate) {
        Fail("update",
             {kUpdateFailed,
              "the consent information could not be updated (the settings make "
              "every update fail)"},
             std::move(done));
        return;
    }
    // `parameters` is captured by copy, as the caller's object may be gone by the time this runs.
    Later([this, parameters, done = std::move(done)] {
        Updated(parameters);
        if (done) done(std::nullopt);
    });
}

void LocalConsent::Updated(const ConsentRequestParameters& parameters) {
    const DebugGeography geography = parameters.debugSettings
                                         ? parameters.debugSettings->debugGeography
                                         : DebugGeography::Disabled;
    // The ids are checked only to warn about their spelling; none of them affects the status
    // worked out below.
    if (parameters.debugSettings) {
        for (const std::string& id : parameters.debugSettings->testDeviceHashedIds) {
            if (!IsHashedDeviceId(id)) {
                spdlog::warn(
                    "{}the test device id '{}' is not 32 upper-case hexadecimal digits; "
                    "it is ignored",
                    kLog, id);
            }
        }
    }
    underAge_ = parameters.tagForUnderAgeOfConsent;
    // Only the EEA setting makes a form available, and not for a player tagged under age. So EEA
    // without an answer gives Required, while EEA with the tag, or no debug settings at all, gives
    // NotRequired. An answer already given counts as Obtained in every case.
    const bool inEea = geography == DebugGeography::EEA;
    formAvailable_ = inEea && !underAge_;
    if (answer_) {
        status_ = ConsentStatus::Obtained;
    } else {
        status_ = formAvailable_ ? ConsentStatus::Required : ConsentStatus::NotRequired;
    }
    TraceOp({{"op", "update"},
             {"geography", ToString(geography)},
             {"underAge", underAge_},
             {"status", ToString(status_)},
             {"canRequestAds", CanRequestAds()}});
}

bool LocalConsent::CanRequestAds() const {
    return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
}

// The order matters: the under-age tag outweighs even a kept consent, so such a player has the
// status Obtained and gets ads, but not personalised ones. Next the answer decides, and without
// one only NotRequired allows it; Unknown does not.
bool LocalConsent::IsPersonalised() const {
    if (underAge_) return false;
    if (answer_) return *answer_ == Answer::Consent;
    return status_ == ConsentStatus::NotRequired;
}

void LocalConsent::LoadAndShowConsentFormIfRequired(ConsentCompletion done) {
    if (status_ == ConsentStatus::Unknown) {
        Fail("form", {kNotUpdated, "the consent information has not been updated yet"},
             std::move(done));
        return;
    }
    if (status_ != ConsentStatus::Required) {
        Later([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    // A second request gets its own error and leaves formDone_ alone, so the first caller still
    // hears the answer.
    if (engine_.Resolve(form_)) {
        Fail("form", {kFormAlreadyShown, "the consent form is already shown"}, std::move(done));
        return;
    }
    if (options_.failForm) {
        Fail("form",
             {kFormUnavailable,
              "the consent form could not be loaded (the settings make every form fail)"},
             std::move(done));
        return;
    }
    // Held until Answered or Reset takes it; those are the two ways a waiting caller is completed.
    formDone_ = std::move(done);
    form_ = ConsentForm::Show(engine_, [this](bool consented) { Answered(consented); })->handle();
    spdlog::info("{}the consent form is shown", kLog);
    TraceOp({{"op", "form"}});
}

// CloseForm clears form_ at once, which is what makes a second tap find nothing here.
void LocalConsent::Answered(bool consented) {
    if (!engine_.Resolve(form_)) return;  // a second tap within the frame of the first
    CloseForm();
    const Answer answer = consented ? Answer::Consent : Answer::Decline;
    answer_ = answer;
    status_ = ConsentStatus::Obtained;
    Keep(answer);
    spdlog::info("{}the player answered '{}'", kLog, consented ? kConsented : kDeclined);
    TraceOp({{"op", "answer"},
             {"answer", consented ? kConsented : kDeclined},
             {"textVersion", textVersion()},
             {"personalised", IsPersonalised()}});
    // Comes last, when status, file and trace are settled. formDone_ is emptied before the call,
    // so `done` may ask for a form again without its new completion being lost.
    if (ConsentCompletion done = std::exchange(formDone_, nullptr)) done(std::nullopt);
}

void LocalConsent::CloseForm() {
    if (engine::Node* form = engine_.Resolve(form_)) engine_.Destroy(form);
    form_ = {};
}

// Whether a form is up must be read before CloseForm clears the handle. Its caller is still
// waiting, so it is completed with an error rather than left hanging. Removing a file that does
// not exist is no error.
void LocalConsent::Reset() {
    const bool formShown = engine_.Resolve(form_) != nullptr;
    CloseForm();
    answer_.reset();
    status_ = ConsentStatus::Unknown;
    formAvailable_ = false;
    underAge_ = false;
    std::error_code ec;
    if (fs::remove(file_, ec); ec) {
        spdlog::error(
            "{}cannot remove {}: {}; the answer kept there answers again at the next "
            "start",
            kLog, file_.string(), ec.message());
    }
    TraceOp({{"op", "reset"}});
    if (formShown) {
        Fail("form", {kWasReset, "the consent was reset while its form was shown"},
             std::exchange(formDone_, nullptr));
    }
}

// Checks the whole document before anything of it is used; `problem` is worded to follow the
// file's name in a log line. {"answer": "consent"} alone is valid: it gives consented, the first
// text version and an empty givenAt.
std::optional<KeptAnswer> LocalConsent::ParseKept(const std::string& text, std::string& problem) {
    json document;
    if (const engine::Problem parsed = engine::ParseJson(text, document)) {
        problem = parsed.why();
        return std::nullopt;
    }
    if (!document.is_object()) {
        problem = std::string("holds ") + document.type_name() + ", not an object";
        return std::nullopt;
    }
    const auto answer = document.find("answer");
    // A value of another type, such as true or null, equals neither word and is refused here too.
    if (answer == document.end() || (*answer != kConsented && *answer != kDeclined)) {
        problem = "holds no answer \"consent\" or \"decline\"";
        return std::nullopt;
    }
    KeptAnswer kept;
    kept.consented = *answer == kConsented;
    kept.version = ConsentForm::kFirstTextVersion;
    if (const auto version = document.find("version"); version != document.end()) {
        // Refuses 0, 1.5 and "2" alike: the number must be stored as an integer.
        if (!version->is_number_integer() || *version < 1) {
            problem = "holds a version that is no whole number from 1 on";
            return std::nullopt;
        }
        kept.version = version->get<int>();
    }
    if (const auto given = document.find("givenAt"); given != document.end()) {
        if (!given->is_string() || !engine::ParseUtcText(given->get<std::string>())) {
            problem = "holds a time given that is no UTC time";
            return std::nullopt;
        }
        kept.givenAt = given->get<std::string>();
    }
    return kept;
}

// A positive option replaces the built-in version, both when comparing a kept answer and when
// writing a new one; zero or less means no override.
int LocalConsent::textVersion() const {
    return options_.textVersion > 0 ? options_.textVersion : ConsentForm::kTextVersion;
}

void LocalConsent::LoadKept() {
    std::string text;
    const engine::Problem read = engine::ReadCapped(file_, kMaxFileBytes, text);
    if (read.Missing()) return;
    std::string problem = read.why();
    // A Problem tests true when something went wrong, so this branch has the text. `problem` then
    // carries either the read failure or ParseKept's reason to the warning below.
    if (!read) {
        if (const std::optional<KeptAnswer> kept = ParseKept(text, problem)) {
            // The versions must be equal, so an answer to a later text does not count either. With
            // 1 kept and 2 current, answer_ stays empty and the next Update in the EEA gives
            // Required.
            if (kept->version == textVersion()) {
                answer_ = kept->consented ? Answer::Consent : Answer::Decline;
                status_ = ConsentStatus::Obtained;
                return;
            }
            // The file stays until the new answer replaces it: it is the record of the old one.
            spdlog::info(
                "{}the kept answer was given to version {} of the consent text; this is version "
                "{}, so the form asks again",
                kLog, kept->version, textVersion());
            return;
        }
    }
    // Whatever stands there (a damaged file, a folder, a FIFO) is moved aside, so the next answer
    // can be kept.
    fs::path aside;
    const engine::Problem moved = engine::SetAside(file_, "unreadable", aside);
    spdlog::warn("{}the kept answer in {} {}; {}, and the form is required again", kLog,
                 file_.string(), problem,
                 moved ? "it cannot be moved aside: it " + moved.why()
                       : "it is moved aside to " + aside.string());
}

// Writes the fields that ParseKept reads, so change the two together. When the write fails, the
// answer in memory still stands until the program ends.
void LocalConsent::Keep(Answer answer) {
    const json document = {{"answer", answer == Answer::Consent ? kConsented : kDeclined},
                           {"version", textVersion()},
                           {"givenAt", engine::UtcText(engine::WallClock::Now())}};
    if (const engine::Problem problem = engine::WriteWhole(file_, document.dump(2) + "\n")) {
        spdlog::error("{}the answer holds for this run only: {}", kLog, problem.why());
    }
}

void LocalConsent::TraceOp(json fields) { engine_.trace().Write("consent", std::move(fields)); }

}  // namespace consent
