#pragma once

#include <functional>

#include "platform/engine/Node.h"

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
    static constexpr const char* kText =
        "This free game shows ads. May we use data to choose ads that fit? You can change this "
        "later.";
    // Goes up by one whenever kText changes in what it asks: an answer kept for another version
    // answers nothing, and the form asks again. An answer kept before versions were written down
    // was given to the first text.
    static constexpr int kTextVersion = 1;
    static constexpr int kFirstTextVersion = 1;

    // Builds the form over everything drawn so far; a tap on a button calls `answered` with
    // whether the player consented.
    static engine::Node* Show(engine::Engine& engine, std::function<void(bool consented)> answered);
};

}  // namespace consent
