#include "scenes/PatientAsset.h"

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"

namespace scenes {

using engine::Node;

namespace {
std::string Art(int p, const char* part) { return "patient" + std::to_string(p) + "-" + part; }
}  // namespace

Node* PatientAsset::AddBody(Node& parent, int p) { return SceneKit::Add(parent, "body", kBody, {640, 440}, Art(p, "body")); }

Node* PatientAsset::AddHead(Node& parent, int p) { return SceneKit::Add(parent, "head", kHead, {340, 360}, Art(p, "head")); }

Node* PatientAsset::AddEyes(Node& parent, int p) { return SceneKit::Add(parent, "eyes", kEyes, {190, 55}, Art(p, "eyes")); }

Node* PatientAsset::AddEyebrows(Node& parent, int p) {
    Node* brows = SceneKit::Add(parent, "eyebrows", kBrows, {210, 30}, Art(p, "eyebrows"));
    const engine::Vec3 at = SceneKit::Local(*brows);
    SceneKit::Player(*brows).AddClip(ClipLibrary::Builder("CharactersEyeBrowAnim", 0.6f)
                                         .Track(engine::ClipProperty::Position,
                                                {{0, at}, {0.2f, at + engine::Vec3{0, 16, 0}}, {0.6f, at}})
                                         .Build());
    return brows;
}

Node* PatientAsset::AddLip(Node& parent, int p, const std::string& name) {
    return SceneKit::Add(parent, name, kMouth, {110, 48}, Art(p, "lip0"));
}

Node* PatientAsset::AddFigure(Node& parent, int p, const std::string& name) {
    return SceneKit::Add(parent, name, {190, 560}, {300, 560}, Art(p, "figure"), false);
}

Node* PatientAsset::AddArm(Node& parent, int variant, const std::string& name, bool squeezeOn, bool veinControlOn) {
    const std::string v = std::to_string(variant);
    Node* arm = SceneKit::Add(parent, name, kArm, {1160, 250}, "arm" + v + "-0", false);
    SceneKit::Add(*arm, "elbowCrease", kElbow, {40, 120}, "elbow-crease");
    SceneKit::Add(*arm, "wristband", {1230, 520}, {70, 150}, "wristband");
    SceneKit::Add(*arm, "mole", {1040, 570}, {14, 14}, "mole");
    SceneKit::Add(*arm, "pulseSpot", {1180, 490}, {60, 60}, "pulse-spot");
    SceneKit::Add(*arm, "skinShine", {830, 585}, {900, 40}, "skin-shine");
    SceneKit::Add(*arm, "sleeveCuff", {290, 520}, {80, 240}, "arm-sleeve-cuff");
    SceneKit::AddButton(*arm, "squeezeControl", kHand, {190, 190}, "squeeze-control", {}, squeezeOn);  // 6
    SceneKit::AddButton(*arm, "veinControl", kVeins, {220, 130}, "vein-control", {}, veinControlOn);   // 7
    return arm;
}

}  // namespace scenes
