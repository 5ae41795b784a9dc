#include "support/TreatmentPlay.h"

#include <gtest/gtest.h>

#include "game/ToolCollider.h"

namespace testing_support {

using engine::Node;

void TreatmentPlay::Start(int patient, int route) {
    patient_ = patient;
    world_.store().SetInt("CharacterSelected", patient);
    world_.store().SetInt("GamePlay", route);
    world_.LoadScene("6-MainGame");
    world_.Frame();
}

GameManager& TreatmentPlay::gm() const {
    auto* gm = world_.engine().FindObjectOfType<GameManager>();
    if (!gm) {
        ADD_FAILURE() << "the treatment scene has no GameManager";
        std::abort();
    }
    return *gm;
}

Node& TreatmentPlay::Target(const std::string& tag) const {
    Node* found = nullptr;
    world_.engine().VisitActive([&](Node& n) {
        if (n.CompareTag(tag) && n.GetComponent<ToolCollider>()) found = &n;
        return found == nullptr;
    });
    if (!found) {
        ADD_FAILURE() << "no visible target tagged " << tag;
        std::abort();
    }
    return *found;
}

void TreatmentPlay::Drop(const Node& tool, const std::string& targetTag) {
    world_.DropOnto(tool, Target(targetTag));
}

void TreatmentPlay::ClosePopUp() {
    Node* popUp = gm().popUp;
    for (int frame = 0; frame < 300 && !popUp->activeInHierarchy(); ++frame) world_.Frame();
    ASSERT_TRUE(popUp->activeInHierarchy()) << "the stage pop-up did not come";
    world_.Tap(world_.Get(popUp->Path() + "/panel/okButton"));
    world_.RunFor(1.1);
}

Node& TreatmentPlay::Pump() const {
    return *gm().characterToolUse[patient_]->Find("bpMachine/pump");
}
Node& TreatmentPlay::T(int child) const {
    return *gm().scene3CharactersToolsUse[0]->GetChild(child);
}
Node& TreatmentPlay::A(int child) const { return *gm().scene3CharactersHand[0]->GetChild(child); }
Node& TreatmentPlay::H(int child) const {
    return *gm().scene3CharactersToolUseHandPointers->GetChild(child);
}

void TreatmentPlay::PlayStage1() {
    GameManager& g = gm();
    Drop(*g.bpMachineIdleAnimation->node(), "BP-Machine_Collider");
    world_.RunFor(0.6);
    for (int press = 0; press < 3; ++press) {
        world_.Tap(Pump());
        world_.RunFor(0.4);
    }
    world_.RunFor(1.0);
    Drop(*g.thermometerIdleAnimation->node(), "Thermometer_Collider");
    world_.RunFor(5.6);
    Drop(*g.sthethoscopeIdleAnimation->node(), "Sthethoscope_Collider");
    world_.RunFor(7.2);
    ClosePopUp();
}

void TreatmentPlay::PlayStage2() {
    GameManager& g = gm();
    Drop(*g.oxygenMaskIdleAnimation->node(), "OxygenMask_Collider");
    world_.RunFor(7.6);
    Drop(*g.medicineIdleAnimation->node(), "Medicine_Collider");
    world_.RunFor(4.0);
    ClosePopUp();
}

void TreatmentPlay::PlayStage3() {
    GameManager& g = gm();
    Drop(*g.handTightIdleAnimation->node(), "HandTight_Collider");
    world_.RunFor(1.1);
    world_.Tap(T(0));
    world_.Tap(A(6));
    world_.RunFor(1.6);
    world_.Tap(A(7));
    world_.Tap(A(7));
    world_.RunFor(1.1);
    world_.Rub(*g.wipeIdleAnimation->node(), Target("Wipe_Collider"), 20);
    world_.RunFor(1.1);
    Drop(*g.dripIdleAnimation->node(), "Drip_Collider");
    world_.RunFor(1.1);
    Drop(*g.dripBottleIdleAnimation->node(), "DripBottle_Collider");
    world_.RunFor(8.7);
    Drop(*g.bloodBottleFilled, "DripBottleFilled_Collider");
    world_.RunFor(2.6);
    world_.Tap(T(12));
    world_.RunFor(1.1);
    world_.Tap(T(0));
    ClosePopUp();
}

double TreatmentPlay::FirstTime(const std::string& ev, const std::string& key,
                                const nlohmann::json& value, double since) const {
    for (const auto& e : world_.Trace(ev)) {
        if (e.value(key, nlohmann::json()) == value && e["t"].get<double>() >= since)
            return e["t"].get<double>();
    }
    return -1.0;
}

int TreatmentPlay::Count(const std::string& ev, const std::string& key, const nlohmann::json& value,
                         double since) const {
    int n = 0;
    for (const auto& e : world_.Trace(ev)) {
        if (e.value(key, nlohmann::json()) == value && e["t"].get<double>() >= since) ++n;
    }
    return n;
}

double TreatmentPlay::SwitchedAt(const Node& node, bool on, double since) const {
    double at = -1.0;
    const std::string path = node.Path();
    for (const auto& e : world_.Trace("active")) {
        if (e["node"] == path && e["on"] == on && e["t"].get<double>() >= since)
            at = e["t"].get<double>();
    }
    return at;
}

double TreatmentPlay::FirstSwitchedAt(const Node& node, bool on, double since) const {
    const std::string path = node.Path();
    for (const auto& e : world_.Trace("active")) {
        if (e["node"] == path && e["on"] == on && e["t"].get<double>() >= since)
            return e["t"].get<double>();
    }
    return -1.0;
}

std::vector<std::string> TreatmentPlay::Warnings() const {
    std::vector<std::string> out;
    for (const auto& e : world_.Trace("log")) {
        const std::string level = e.value("level", "");
        if (level == "warning") out.push_back(e.value("text", ""));
    }
    return out;
}

std::vector<std::string> TreatmentPlay::AssetWarnings() const {
    std::vector<std::string> out;
    for (const std::string& w : Warnings()) {
        if (w.find("has no clip named") != std::string::npos ||
            w.find("has no default clip") != std::string::npos ||
            w.find("no behaviour has the event operation") != std::string::npos ||
            w.find("routine not started") != std::string::npos) {
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace testing_support
