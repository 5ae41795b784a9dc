#include "game/TreatmentNodes.h"

#include <vector>

#include "game/GameManager.h"

namespace treatment {
namespace {

using engine::Node;
using Contract = engine::NodeContract<GameManager>;
namespace group = handPointerGroup;

// How a contract finds its root from GameManager's fields, for the patient GameManager holds.
template <auto field>
const Node* Field(const GameManager& g) {
    return g.*field;
}
template <auto field>
const Node* PerPatient(const GameManager& g) {
    return (g.*field)[static_cast<std::size_t>(g.CharacterNumber())];
}
template <auto field>
const Node* PerVariant(const GameManager& g) {
    return (g.*field)[static_cast<std::size_t>(GameManager::VariantOf(g.CharacterNumber()))];
}
template <auto field, std::size_t entry>
const Node* Entry(const GameManager& g) {
    const auto& nodes = g.*field;
    return entry < nodes.size() ? nodes[entry] : nullptr;
}
template <auto field>
const Node* NodeOf(const GameManager& g) {
    const auto* component = g.*field;
    return component ? component->node() : nullptr;
}

// The paths of a hand-pointer group: its two hints.
std::vector<ChildPath> Group(ChildLink groupLink) {
    return {ChildPath{groupLink, group::atTray}, ChildPath{groupLink, group::toTarget}};
}

template <typename... Paths>
std::vector<ChildPath> Join(std::vector<ChildPath> first, Paths... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    return first;
}

// clang-format off
const std::vector<Contract> kContracts = {
    // Stage 1
    {"scene1", Field<&GameManager::scene1>, {scene1::sthethoscopeIdleAnimation}},
    {"characters[p]", PerPatient<&GameManager::characters>,
     {characters::bpEffect, characters::feverEffect, characters::heartEffect, characters::eyebrows}},
    {"characterToolUse[p]", PerPatient<&GameManager::characterToolUse>,
     {characterToolUse::bpMachine, characterToolUse::bpMachineHighlight, characterToolUse::thermometer,
      characterToolUse::thermometerHighlight, characterToolUse::sthethoscope,
      characterToolUse::sthethoscopeHighlight}},
    {"scene1charactersToolhandPointers[p]", PerPatient<&GameManager::scene1charactersToolhandPointers>,
     Join(Group(scene1charactersToolhandPointers::bpMachineHints),
          Group(scene1charactersToolhandPointers::thermometerHints),
          Group(scene1charactersToolhandPointers::sthethoscopeHints),
          std::vector<ChildPath>{scene1charactersToolhandPointers::pressThePump})},
    // Stage 2
    {"scene2", Field<&GameManager::scene2>, {scene2::oxygenMaskIdleAnimation}},
    {"scene2Characters[p]", PerPatient<&GameManager::scene2Characters>,
     {scene2Characters::breathEffect, scene2Characters::tummyEffect, scene2Characters::eyebrows}},
    {"scene2CharacterToolUse[p]", PerPatient<&GameManager::scene2CharacterToolUse>,
     {scene2CharacterToolUse::oxygenMask, scene2CharacterToolUse::oxygenMaskHighlight,
      scene2CharacterToolUse::medicineHighlight, {scene2CharacterToolUse::oxygenMask, oxygenMask::oxygenFlow}}},
    {"scene2CharactersToolHandPointers[p]", PerPatient<&GameManager::scene2CharactersToolHandPointers>,
     Join(Group(scene2CharactersToolHandPointers::oxygenMaskHints),
          Group(scene2CharactersToolHandPointers::medicineHints))},
    // Stage 3
    {"scene3CharactersToolsUse[0]", Entry<&GameManager::scene3CharactersToolsUse, 0>,
     {scene3CharactersToolsUse::handTight, scene3CharactersToolsUse::handTightFastened,
      scene3CharactersToolsUse::handTightHighlight, scene3CharactersToolsUse::wipeEffect,
      scene3CharactersToolsUse::wipeHighlight, scene3CharactersToolsUse::veins, scene3CharactersToolsUse::veinsClean,
      scene3CharactersToolsUse::drip, scene3CharactersToolsUse::dripHighlight,
      scene3CharactersToolsUse::bloodExtraction, scene3CharactersToolsUse::dripBottle,
      scene3CharactersToolsUse::dripBottleHighlight, scene3CharactersToolsUse::removeDrip,
      {scene3CharactersToolsUse::handTight, handTight::overlay},
      {scene3CharactersToolsUse::wipeEffect, wipeEffect::cleanedArea},
      {scene3CharactersToolsUse::drip, drip::dripPipe},
      {scene3CharactersToolsUse::drip, drip::bloodFlow1},
      {scene3CharactersToolsUse::drip, drip::bloodFlow2}}},
    {"scene3CharactersHand[0]", Entry<&GameManager::scene3CharactersHand, 0>,
     {arm::squeezeControl, arm::veinControl}},
    {"scene3CharactersToolUseHandPointers", Field<&GameManager::scene3CharactersToolUseHandPointers>,
     Join(Group(scene3CharactersToolUseHandPointers::handTightHints),
          Group(scene3CharactersToolUseHandPointers::wipeHints),
          Group(scene3CharactersToolUseHandPointers::dripHints),
          Group(scene3CharactersToolUseHandPointers::dripBottleHints),
          std::vector<ChildPath>{scene3CharactersToolUseHandPointers::squeezeHint,
                                 scene3CharactersToolUseHandPointers::veinsHint,
                                 scene3CharactersToolUseHandPointers::tapTheTourniquet,
                                 scene3CharactersToolUseHandPointers::filledToBag})},
    // Stage 4
    {"scene4ToolUse", Field<&GameManager::scene4ToolUse>,
     {scene4ToolUse::syring, scene4ToolUse::syringHighlight, scene4ToolUse::plateInMicroscope,
      scene4ToolUse::plateHighlight, {scene4ToolUse::syring, syring::handle},
      {scene4ToolUse::syring, syring::cover}, {scene4ToolUse::syring, syring::bloodInSyring}}},
    {"syringIdleAnimation", NodeOf<&GameManager::syringIdleAnimation>, {syringIdleAnimation::bloodInTraySyringe}},
    {"Scene4HandPointers", Field<&GameManager::Scene4HandPointers>,
     Join(Group(Scene4HandPointers::syringHints),
          std::vector<ChildPath>{Scene4HandPointers::plateHint, Scene4HandPointers::pushTheHandle})},
    // Stage 5
    {"scene5ToolIdle", Field<&GameManager::scene5ToolIdle>,
     {scene5ToolIdle::lazerIdleAnimation, scene5ToolIdle::greenLiquidIdleAnimation,
      scene5ToolIdle::blueDropperIdleAnimation}},
    {"lazerIdleAnimation", NodeOf<&GameManager::lazerIdleAnimation>, {lazerIdleAnimation::beam}},
    {"greenLiquidIdleAnimation", NodeOf<&GameManager::greenLiquidIdleAnimation>,
     {greenLiquidIdleAnimation::greenSplash}},
    {"blueDropperIdleAnimation", NodeOf<&GameManager::blueDropperIdleAnimation>,
     {blueDropperIdleAnimation::dropperButton}},
    // Stage 6
    {"scene6CharacterToolsUse[v]", PerVariant<&GameManager::scene6CharacterToolsUse>,
     {scene6CharacterToolsUse::injection, scene6CharacterToolsUse::injectionHighlight,
      scene6CharacterToolsUse::cottonMark, scene6CharacterToolsUse::cottonHighlight, scene6CharacterToolsUse::veins,
      scene6CharacterToolsUse::veinsGlow, scene6CharacterToolsUse::bandageHighlight,
      scene6CharacterToolsUse::injectionOnHand, {scene6CharacterToolsUse::cottonMark, cottonMark::cottonFill}}},
    // The squeeze in stage 6 reaches the vein control of variant 0's arm whatever the patient.
    {"scene6CharacterHands[0]", Entry<&GameManager::scene6CharacterHands, 0>, {arm::veinControl}},
    {"scene6CharacterHands[v]", PerVariant<&GameManager::scene6CharacterHands>,
     {arm::squeezeControl, arm::veinControl, scene6CharacterHands::bandageSparkle}},
    {"scene6HandPointers", Field<&GameManager::scene6HandPointers>,
     Join(Group(scene6HandPointers::cottonHints), Group(scene6HandPointers::bandageHints),
          std::vector<ChildPath>{scene6HandPointers::squeezeHint, scene6HandPointers::tapTheVeins,
                                 scene6HandPointers::takeTheInjection, scene6HandPointers::toTheHand,
                                 scene6HandPointers::pushUp, scene6HandPointers::pullDown})},
    // Stage 7
    {"scene7ToolUse", Field<&GameManager::scene7ToolUse>,
     {scene7ToolUse::injection, scene7ToolUse::bloodTubeHighlight, scene7ToolUse::timer}},
    {"testingTube[0]", Entry<&GameManager::testingTube, 0>, {testingTube::drop, testingTube::reagent}},
    {"testingTube[1]", Entry<&GameManager::testingTube, 1>, {testingTube::drop, testingTube::reagent}},
    {"testingTube[2]", Entry<&GameManager::testingTube, 2>, {testingTube::drop, testingTube::reagent}},
    {"injectionWithButton", Field<&GameManager::injectionWithButton>, {injectionWithButton::dropButton}},
    {"scene7HandPointers", Field<&GameManager::scene7HandPointers>,
     {scene7HandPointers::takeTheInjection, scene7HandPointers::pushThePlunger, scene7HandPointers::toTubeO,
      scene7HandPointers::pressOverTubeO, scene7HandPointers::toTubeB, scene7HandPointers::pressOverTubeB,
      scene7HandPointers::toTubeA, scene7HandPointers::pressOverTubeA}},
};
// clang-format on

}  // namespace

std::span<const engine::NodeContract<GameManager>> TreatmentContracts() { return kContracts; }

}  // namespace treatment
