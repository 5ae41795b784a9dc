/*
 * Builds the world the treatment tests share and turns its trace into plain lists of strings and
 * times they can compare. Start fills the store, then hands over to the autoplay player, which
 * brings the scene to the point a test wants. The readers filter the JSON trace lines by time,
 * node or text and change nothing, so a test can call them repeatedly.
 */
#include "TreatmentWorld.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace game_tests {

// The analytics service writes to the world's trace, so world_ must be declared, and thereby
// built, before analytics_.
TreatmentWorld::TreatmentWorld() : analytics_(world_.engine().trace()) {
    world_.engine().services().Set<analytics::Analytics>(&analytics_);
    for (const char* name : {"2-MainMenu", "7-EndScene"}) {
        if (!world_.engine().HasScene(name)) {
            world_.engine().RegisterScene(name,
                                          [](engine::Node& root) { root.AddChild("placeholder"); });
        }
    }
}

// The values must be in the store before play_.Start, since the scene reads them as it starts.
// Save puts them on disk, where ReopenStore finds them again.
void TreatmentWorld::Start(int patient, int route, std::optional<int> musicVolume) {
    world_.store().SetInt("CharacterSelected", patient);
    world_.store().SetInt("GamePlay", route);
    if (musicVolume) world_.store().SetInt("musicVolume", *musicVolume);
    world_.store().Save();
    play_.Start(patient, route);
}

GameManager& TreatmentWorld::gm() { return play_.gm(); }

std::string TreatmentWorld::SpriteOf(const engine::Node& node) const {
    auto* image = node.GetComponent<engine::Image>();
    return image && image->sprite() ? image->sprite()->name : std::string();
}

void TreatmentWorld::PlayStageAndPressOk() {
    // A failed ASSERT leaves this helper alone, not the test that called it: OK is then not
    // pressed, and the caller runs on.
    ASSERT_TRUE(play_.PlayUntil("close the pop-up"));
    PressOk();
}

void TreatmentWorld::PlayUntilStage(int stage) { ASSERT_TRUE(play_.PlayUntilStage(stage)); }

void TreatmentWorld::PressOk() {
    ASSERT_TRUE(On("popUp")) << "the pop-up is not up";
    world_.Tap(UI("popUp/panel/okButton"));
}

namespace {
std::vector<std::string> FieldSince(const std::vector<nlohmann::json>& events, double since,
                                    const char* field) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        // The 1e-9 keeps an event stamped exactly at since from being lost to rounding.
        if (e["t"].get<double>() + 1e-9 >= since) out.push_back(e[field].get<std::string>());
    }
    return out;
}
}  // namespace

std::vector<std::string> TreatmentWorld::AdCallsSince(double since) const {
    return FieldSince(world_.Trace("ad"), since, "operation");
}

std::vector<std::string> TreatmentWorld::AnalyticsSince(double since) const {
    std::vector<std::string> out;
    for (const auto& e : world_.Trace("analytics")) {
        if (e["t"].get<double>() + 1e-9 < since) continue;
        std::string text = e["event"].get<std::string>();
        // An event stage_start with the parameter stage set to "2" becomes "stage_start stage=2".
        // The values must be JSON strings, as get throws on another type.
        for (const auto& [name, value] : e["params"].items())
            text += " " + name + "=" + value.get<std::string>();
        out.push_back(std::move(text));
    }
    return out;
}

std::vector<std::string> TreatmentWorld::LogTextsSince(double since) const {
    return FieldSince(world_.Trace("log"), since, "text");
}

std::vector<double> TreatmentWorld::SwitchTimes(const std::string& path, bool on) const {
    std::vector<double> out;
    for (const auto& e : world_.Trace("active")) {
        if (e["node"] == path && e["on"] == on) out.push_back(e["t"].get<double>());
    }
    return out;
}

std::vector<std::string> TreatmentWorld::AssetWarnings() const {
    std::vector<std::string> out;
    for (const auto& e : world_.Trace("log")) {
        const std::string text = e["text"];
        // Lines are picked by their wording, so these phrases must stay in step with the log
        // messages.
        if (text.find("has no clip named") != std::string::npos ||
            text.find("has no default clip") != std::string::npos ||
            text.find("no behaviour has the event operation") != std::string::npos ||
            text.find("routine not started") != std::string::npos) {
            out.push_back(text);
        }
    }
    return out;
}

}  // namespace game_tests
