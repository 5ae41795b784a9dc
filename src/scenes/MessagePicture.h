#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

class GameManager;

namespace scenes {

// A message said without words, for a child who cannot read yet: a row of pictures on a card of
// its own, left to right in the order they come, a small arrow between two (the tools of the
// next stage, in the order they are used; the child and a heart for "healthy"). Each time the
// card is shown it asks its chooser which pictures say the message now and lays them out in the
// middle of the card. Its nodes are built shown and are never switched on or off: a place left
// unused only goes clear, so the picture adds no line to the trace.
class MessagePicture : public engine::Behaviour {
  public:
    static constexpr int kMostSteps = 4;
    using Chooser = std::function<std::vector<std::string>(engine::Engine&)>;

    // The card "picture" under `parent`, `size` big at `at`, with square places `step` wide.
    static MessagePicture& Build(engine::Node& parent, engine::Vec2 at, engine::Vec2 size,
                                 float step, Chooser choose);

    void OnEnable() override;

  private:
    Chooser choose_;
    std::array<engine::Node*, kMostSteps> steps_{};
    std::array<engine::Node*, kMostSteps - 1> arrows_{};
    // Where each place lies under the card for each count of pictures (1 to kMostSteps): the
    // card may be scaled by its pop-up's clip when it is shown, so places are kept local.
    std::array<std::array<engine::Vec3, kMostSteps>, kMostSteps + 1> stepAt_{};
    std::array<std::array<engine::Vec3, kMostSteps - 1>, kMostSteps + 1> arrowAt_{};
};

// What each message shows. The sprites are the game's own: the tools as their tray icons show
// them, the child as every screen shows them.
namespace pictures {
// The pop-up after `finishedStage` (1 to 7) for `patient` on `route` (0 the microscope, 1 the
// blood group): what the next stage asks for, or the child healthy after the last one.
std::vector<std::string> AfterStage(int finishedStage, int patient, int route);
// The detail card's complaint: the treatment that follows, in three steps.
std::vector<std::string> Complaint(int patient, int route);
// The pop-up's chooser: the stage on screen when the pop-up opens is the one just finished.
MessagePicture::Chooser PopUpChooser(const GameManager& gm);
// The detail card's chooser for `patient`: the route is the stored one, as the complaint's.
MessagePicture::Chooser ComplaintChooser(int patient);
}  // namespace pictures

}  // namespace scenes
