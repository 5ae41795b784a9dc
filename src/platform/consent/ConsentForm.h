#pragma once

#include <functional>

#include "platform/engine/Node.h"
#include "platform/engine/Words.h"

namespace consent {

// The consent dialog, drawn in the window as engine nodes. Its child-index layout:
//   ConsentForm
//     0 backdrop       dims the game and takes every touch that misses the panel's buttons
//     1 panel
//     2 text           what a parent reads
//     3 consentButton
//     4 declineButton
// It is persistent, so it stays up across scene loads until it is answered.
class ConsentForm {
  public:
    static constexpr const char* kNodeName = "ConsentForm";
    // What a parent reads, in English; the form shows it in the run's language.
    static constexpr engine::Said kText = engine::Said(
        "consent form, for a parent: what the game asks before it shows ads chosen with data. "
        "Say exactly what the English says, no more and no less",
        "This free game shows ads. May we use data to choose ads that fit? You can change this "
        "later.");
    static constexpr engine::Said kConsentLabel =
        engine::Said("consent form: the button that says yes", "Consent");
    static constexpr engine::Said kDeclineLabel = engine::Said(
        "consent form: the button that says no, as plain as the yes", "Do not consent");
    // Goes up by one whenever kText changes in what it asks: an answer kept for another version
    // answers nothing, and the form asks again. An answer kept before versions were written down
    // was given to the first text.
    // The version is one number for every language: each translation says what the English of the
    // same version says, and is brought to the new English before a new version ships. So an
    // answer given to version N in one language stays an answer to version N in any other, and a
    // change of language never asks again.
    static constexpr int kTextVersion = 1;
    static constexpr int kFirstTextVersion = 1;

    // Builds the form over everything drawn so far; a tap on a button calls `answered` with
    // whether the player consented.
    static engine::Node* Show(engine::Engine& engine, std::function<void(bool consented)> answered);
};

}  // namespace consent
