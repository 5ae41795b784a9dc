#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/consent/ConsentSdk.h"
#include "platform/engine/Node.h"

namespace engine {
class Engine;
}

namespace consent {

// What the settings make the local consent do, for trying the error paths.
struct LocalConsentOptions {
    bool failUpdate = false;  // every information update answers with an error
    bool failForm = false;    // a required form cannot be loaded
    // The version of the consent text the form shows (ConsentForm::kTextVersion).
    int textVersion = 0;
};

// An answer as `consent.json` keeps it: {"answer": "consent" or "decline", "version": the version
// of the text it answered, "givenAt": when, in UTC ("2027-01-04T01:02:03Z")}. A file of the
// older shape, with the answer alone, answered the first text at a time nobody wrote down.
struct KeptAnswer {
    bool consented = false;
    int version = 0;
    std::string givenAt;  // empty when unknown
};

// The consent SDK a player can really use: the form is a dialog drawn in the window
// (ConsentForm), answered with a tap.
//
// Where consent is needed: this build has no location of its own and treats every device as a
// test device, so the debug geography decides. In the EEA the form is required until answered;
// with the geography disabled or outside the EEA none is needed and ads may be requested. A player
// tagged under the age of consent is never asked, and gets ads chosen without their data.
//
// The answer is kept in `consent.json` in the data folder (KeptAnswer), written whole (temporary
// file, sync, rename), and answers again at the next start before any update, as long as it was
// given to the version of the text this form shows; an answer to another version is set aside
// unread, and the form asks again. A kept file that cannot be read
// is moved aside with a warning, and the form is required again; so is anything else found under
// its name (a folder, a FIFO, a file over kMaxFileBytes), which is never read from or waited for.
//
// Completions run on the main thread: an update and a form that is not shown answer through the
// engine's main-thread queue at the next frame; a form answers from the tap on one of its buttons.
// The engine must outlive this object.
class LocalConsent : public ConsentSdk {
  public:
    static constexpr const char* kFile = "consent.json";
    // The largest kept answer read; the file is one short line.
    static constexpr std::size_t kMaxFileBytes = 4096;

    // Error codes of FormError.
    static constexpr int kUpdateFailed = 1;
    static constexpr int kFormUnavailable = 2;
    static constexpr int kNotUpdated = 3;
    static constexpr int kFormAlreadyShown = 4;
    static constexpr int kWasReset = 5;

    LocalConsent(engine::Engine& engine, std::filesystem::path dataDir,
                 LocalConsentOptions options = {});

    // Reads a kept answer's text; none, with the problem, for one that is damaged.
    static std::optional<KeptAnswer> ParseKept(const std::string& text, std::string& problem);
    ~LocalConsent() override;
    LocalConsent(const LocalConsent&) = delete;
    LocalConsent& operator=(const LocalConsent&) = delete;

    void Update(const ConsentRequestParameters& parameters, ConsentCompletion done) override;
    bool CanRequestAds() const override;
    ConsentStatus consentStatus() const override { return status_; }
    bool IsConsentFormAvailable() const override { return formAvailable_; }
    void LoadAndShowConsentFormIfRequired(ConsentCompletion done) override;
    bool IsPersonalised() const override;
    void Reset() override;

  private:
    enum class Answer { Consent, Decline };

    // Runs `work` at the next frame unless this object has gone by then.
    void Later(std::function<void()> work);
    void Fail(const char* step, FormError error, ConsentCompletion done);
    void Updated(const ConsentRequestParameters& parameters);
    void Answered(bool consented);
    void CloseForm();
    void LoadKept();
    void Keep(Answer answer);
    int textVersion() const;
    void TraceOp(nlohmann::json fields);

    engine::Engine& engine_;
    std::filesystem::path file_;
    LocalConsentOptions options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::optional<Answer> answer_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    bool formAvailable_ = false;
    bool underAge_ = false;
    engine::NodeHandle form_;
    ConsentCompletion formDone_;
};

}  // namespace consent
