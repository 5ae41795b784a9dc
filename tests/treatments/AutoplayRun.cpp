/*
 * Plays one treatment from start to finish and condenses it into a Treatment record. What can only
 * be seen on screen, such as the stages shown and the pop-up's pictures, is sampled after each
 * frame; the rest, such as texts, drags, placements and warnings, is read from the trace once play
 * is over. The trace keeps growing over the life of the world, so each play notes its length
 * beforehand and reads on from there. Story turns a record into readable text.
 */
#include "treatments/AutoplayRun.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

#include "game/GameManager.h"
#include "platform/engine/Text.h"
#include "services/Patients.h"
#include "support/MessagePictures.h"
#include "support/TreatmentPlay.h"

namespace e2e {
namespace {

constexpr const char* kTreatmentScene = "6-MainGame";
constexpr const char* kEndScene = "7-EndScene";

// The debug lines that mark placements.
const std::set<std::string> kPlacementTags = {
    "Send_Ad_Request_On_First_PopUp_Ok",    "Send_Ad_Request_On_Third_PopUp_Ok",
    "Send_Ad_Request_On_Cotton_Completion", "Show_Ad_On_After_Tablet_Chew",
    "Show_Ad_On_Magnifier_Arrival",         "Show_Ad_On_Fourth_PopUp_Ok",
};

}  // namespace

std::string Treatment::Story() const {
    std::ostringstream out;
    out << "player: "
        << (finished()                                        ? "finished"
            : state == autoplay::AutoplayPlayer::State::Stuck ? "stuck"
                                                              : "still playing")
        << (message.empty() ? "" : " (" + message + ")") << " after " << gameSeconds
        << " s of game time\nstages:";
    for (int s : stages) out << ' ' << s;
    out << "\nlast steps:";
    // Only the last 12 steps are told: 30 steps start at index 18, 12 or fewer at 0.
    const std::size_t from = steps.size() > 12 ? steps.size() - 12 : 0;
    for (std::size_t i = from; i < steps.size(); ++i) out << "\n  " << steps[i];
    for (const auto& w : warnings) out << "\nwarning: " << w;
    return out.str();
}

AutoplayWorld::AutoplayWorld() {
    analytics_ =
        std::make_unique<analytics::JsonLinesAnalytics>(world_.engine().trace(), world_.dataDir());
    world_.engine().services().Set<analytics::Analytics>(analytics_.get());
    // The end screen is only where a treatment leaves to; while it is not built, an empty
    // scene of that name stands in for it.
    if (!world_.engine().HasScene(kEndScene))
        world_.engine().RegisterScene(kEndScene, [](engine::Node&) {});
}

AutoplayWorld::~AutoplayWorld() {
    // Unregistered first, so game code can no longer find it through the services while its
    // pending checks are waited for.
    world_.engine().services().Set<analytics::Analytics>(nullptr);
    analytics_->WaitForPendingChecks();
}

Treatment AutoplayWorld::Play(int patient, int route,
                              const std::function<void(GameManager&)>& setUp) {
    // Taken before the scene loads, so events of the load and of `setUp` belong to this play and
    // those of earlier plays do not.
    const std::size_t traceFrom = world_.Trace().size();
    testing_support::TreatmentPlay play(world_);
    play.PlayWithTaps(taps_);
    play.Start(patient, route, setUp);
    const GameManager& gm = play.gm();
    const std::array<engine::Node*, kStages> roots = {gm.scene1, gm.scene2, gm.scene3, gm.scene4,
                                                      gm.scene5, gm.scene6, gm.scene7};
    engine::Node* variantToolUse = gm.scene6CharacterToolsUse[play.variant()];
    // The paths are copied as strings now, because the nodes are gone by the time the trace is
    // read.
    const std::string detailPath = gm.popUpPatientDetail->node()->Path();
    const std::string popUpPath = gm.popUp->Path();
    const double start = world_.now();

    const engine::Node* panel = gm.popUp->FindChild("panel");
    bool pictureSeen = false;
    std::set<std::string> faults;

    Treatment result;
    play.PlayToTheEnd([&] {
        // The scene's nodes are gone once another scene has loaded.
        if (world_.engine().activeSceneName() != kTreatmentScene) return;
        if (!gm.popUp->activeInHierarchy()) {
            // Closing the pop-up arms the next recording, so each opening adds one picture however
            // many frames it stays up. Without a panel no pictures are recorded.
            pictureSeen = false;
        } else if (panel) {
            if (!pictureSeen) {
                std::string shown;
                // Several sprites are joined in the order given, as in "a > b".
                for (const std::string& sprite : testing_support::PictureShown(*panel))
                    shown += (shown.empty() ? "" : " > ") + sprite;
                result.popUpPictures.push_back(shown);
                pictureSeen = true;
            }
            // Faults are looked for in every frame the pop-up is up, since one may show only part
            // of the time; the set keeps each distinct text once.
            const std::string now = testing_support::PictureFaults(
                world_.engine(), testing_support::PictureCard(*panel), *gm.popUp);
            if (!now.empty()) faults.insert(now);
        }
        // A stage is added only when it differs from the last one added: frames showing 1, 1, 2,
        // 2, 3 give 1, 2, 3, and a return to an earlier stage would be listed again.
        for (int k = 0; k < kStages; ++k) {
            if (roots[k]->activeInHierarchy() &&
                (result.stages.empty() || result.stages.back() != k + 1)) {
                result.stages.push_back(k + 1);
            }
        }
        if (variantToolUse->activeInHierarchy()) result.usedStage6Variant = true;
    });
    result.pictureFaults.assign(faults.begin(), faults.end());
    const autoplay::AutoplayPlayer& player = play.player();
    result.state = player.state();
    // PlayToTheEnd has no goal of its own, so a player still playing afterwards means the frames
    // ran out.
    result.message = player.state() == autoplay::AutoplayPlayer::State::Playing
                         ? "the frame cap was reached"
                         : player.message();
    result.steps = player.steps();
    result.gameSeconds = world_.now() - start;

    const auto events = world_.Trace();
    std::string shownText;
    for (std::size_t i = traceFrom; i < events.size(); ++i) {
        const auto& e = events[i];
        const std::string ev = e.value("ev", "");
        // What follows the end scene's load is no longer part of the treatment.
        if (ev == "scene" && e.value("name", "") == kEndScene) break;
        if (ev == "text" && e.value("node", "") == detailPath) {
            // Each text written to the pop-up is a message, but only the one standing when the
            // player closes it counts as a pop-up text: A, then B, then a close gives messages A
            // and B, and text B.
            shownText = e.value("text", "");
            result.popUpMessages.push_back(shownText);
        }
        if (ev == "clip" && e.value("node", "") == popUpPath && e.value("clip", "") == "PopUpAnim")
            ++result.popUpOpenings;
        if (ev == "autoplay" && e.value("step", "") == "close the pop-up")
            result.popUpTexts.push_back(shownText);
        if (ev == "input" && e.value("kind", "") == "begin-drag") ++result.drags;
        // Ads, analytics events and marked log lines go into one list, which keeps their order
        // relative to each other.
        if (ev == "ad") result.placements.push_back("ad:" + e.value("operation", ""));
        if (ev == "analytics") {
            std::string text = "analytics:" + e.value("event", "");
            // Parameter values must be JSON strings; get throws on another type. An event reads as
            // "analytics:name key=value".
            for (const auto& [name, value] : e["params"].items())
                text += " " + name + "=" + value.get<std::string>();
            result.placements.push_back(std::move(text));
        }
        if (ev == "log") {
            const std::string text = e.value("text", "");
            if (kPlacementTags.count(text)) result.placements.push_back("log:" + text);
            if (e.value("level", "") == "warning") result.warnings.push_back(text);
        }
    }
    return result;
}

Treatment AutoplayWorld::PlayStored() {
    // Start writes the same two values back, so the stored choice is unchanged.
    return Play(world_.store().GetInt("CharacterSelected"), world_.store().GetInt("GamePlay"));
}

}  // namespace e2e
