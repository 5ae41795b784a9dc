#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "support/World.h"

class GameManager;

namespace e2e {

constexpr int kMicroscope = 0;
constexpr int kBloodGroup = 1;

// What one treatment played by the autoplay player left behind.
struct Treatment {
    autoplay::AutoplayPlayer::State state = autoplay::AutoplayPlayer::State::Playing;
    std::string message;
    std::vector<std::string> steps;
    // The stage roots on screen, in the order they came (1 to 7), as seen at the end of each frame.
    std::vector<int> stages;
    // The pop-up's message at each tap on its OK button.
    std::vector<std::string> popUpTexts;
    // Every message the stage ends gave the pop-up, and how often it opened.
    std::vector<std::string> popUpMessages;
    int popUpOpenings = 0;
    // The pictures each opening of the pop-up showed, as "sprite > sprite", and what was wrong
    // with where the picture lay at any frame it showed.
    std::vector<std::string> popUpPictures;
    std::vector<std::string> pictureFaults;
    // Ad calls, analytics events and placement log lines, in order: "ad:ShowBanner",
    // "analytics:Send_Ad_Request_On_First_PopUp_Ok", "log:Show_Ad_On_After_Tablet_Chew".
    std::vector<std::string> placements;
    // Warnings the game logged during the treatment (a clip missing on its node, ...).
    std::vector<std::string> warnings;
    // Nodes of the patient's stage-6 variant switched on during the treatment.
    bool usedStage6Variant = false;
    double gameSeconds = 0.0;
    // Presses that moved past the drag threshold.
    int drags = 0;

    bool finished() const { return state == autoplay::AutoplayPlayer::State::Finished; }
    // The steps played last and why the player stopped, for a failure message.
    std::string Story() const;
};

// A world in which the autoplay player plays whole treatments on the fixed clock: the real store
// in a temporary folder, analytics on the device, no ad network (every ad request stays
// unanswered, so no ad ever covers the game).
class AutoplayWorld {
  public:
    AutoplayWorld();
    ~AutoplayWorld();

    testing_support::World& world() { return world_; }

    // Stores the patient and the route as the patient screens leave them, loads "6-MainGame"
    // and lets the player play until the end screen loads or it gives up. `setUp`, if given,
    // changes the scene's settings before its first frame (another arrangement of the scene).
    Treatment Play(int patient, int route, const std::function<void(GameManager&)>& setUp = {});
    // Loads "6-MainGame" again for what the store says, as the end screen's next-patient
    // button leads back to it.
    Treatment PlayStored();
    // The treatments played from here on are played with taps only.
    void PlayWithTaps(bool taps) { taps_ = taps; }

  private:
    testing_support::World world_;
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics_;
    bool taps_ = false;
};

}  // namespace e2e
