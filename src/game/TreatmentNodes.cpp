/*
 * Lists the child nodes that the treatment scenes are expected to contain, as a table pairing a
 * root held by GameManager with the paths below it. A row consists of a label, a function that
 * finds the root and the paths; small templates turn member pointers into those functions, and
 * Group and Join assemble the longer path lists. The table is built once, without a GameManager,
 * and a root is resolved only when a row's function is called with one. It is plain data:
 * TreatmentContracts hands it out and nothing here walks the paths.
 */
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
    // The member pointer is a template argument, so each use yields an ordinary function taking
    // just a GameManager. That lets roots found in different ways share one column of the table. A
    // field that is null is passed on as null.
    return g.*field;
}
// Covers only the entry of the patient GameManager holds when the function is called: for patient
// 4 the row labelled characters[p] looks at characters[4], and the other patients' nodes are not
// looked at.
template <auto field>
const Node* PerPatient(const GameManager& g) {
    // The number is used as it comes, so it has to lie within the array. The cast only matches the
    // unsigned index type and would turn a negative number into a very large one.
    return (g.*field)[static_cast<std::size_t>(g.CharacterNumber())];
}
// For the stage-6 arrays, which hold one entry per variant and not per patient.
template <auto field>
const Node* PerVariant(const GameManager& g) {
    // Patient 1 leads to entry 1, patient 4 to entry 2 and the others to entry 0, so these arrays
    // need three entries. Indexing them with the patient number would run past the end for patient
    // 4.
    return (g.*field)[static_cast<std::size_t>(GameManager::VariantOf(g.CharacterNumber()))];
}
// For roots at a fixed place whoever the patient is. The position is part of the template, so
// testingTube needs three separate rows for its entries 0, 1 and 2.
template <auto field, std::size_t entry>
const Node* Entry(const GameManager& g) {
    const auto& nodes = g.*field;
    // An array that is too short gives a null root instead of a read past its end: with two
    // testing tubes, entry 2 yields nullptr. The size is tested before the element is touched.
    return entry < nodes.size() ? nodes[entry] : nullptr;
}
// For fields that hold a component, such as the idle clip players; the paths of the row start at
// the node the component sits on.
template <auto field>
const Node* NodeOf(const GameManager& g) {
    const auto* component = g.*field;
    // An unset component gives a null root, the same result as an unset node in Field, so whoever
    // reads the table meets one form of missing root.
    return component ? component->node() : nullptr;
}

// The paths of a hand-pointer group: its two hints.
std::vector<ChildPath> Group(ChildLink groupLink) {
    // These are the two hints that ToolDraging's Held switches between, so a group listed through
    // this function has both ends of that switch. A group with only one of them would need its
    // paths written out.
    return {ChildPath{groupLink, group::atTray}, ChildPath{groupLink, group::toTarget}};
}

// Appends the lists in the order given. For stage 1, three groups of two paths and one single hint
// make 7 paths; for stage 3, four groups and four single hints make 12. Single hints have to be
// wrapped in a vector, since each argument is read through begin and end.
template <typename... Paths>
std::vector<ChildPath> Join(std::vector<ChildPath> first, Paths... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    // The parameter is the function's own copy, so it can be extended and returned without
    // touching the caller's list.
    return first;
}

// clang-format off
const std::vector<Contract> kContracts = {
    // Stage 1
    {"scene1", Field<&GameManager::scene1>, {stage1::scene::sthethoscopeIdleAnimation}},
    {"characters[p]", PerPatient<&GameManager::characters>,
     {stage1::patient::bpEffect, stage1::patient::feverEffect, stage1::patient::heartEffect, stage1::patient::eyebrows}},
    {"characterToolUse[p]", PerPatient<&GameManager::characterToolUse>,
     {stage1::toolUse::bpMachine, stage1::toolUse::bpMachineHighlight, stage1::toolUse::thermometer,
      stage1::toolUse::thermometerHighlight, stage1::toolUse::sthethoscope,
      stage1::toolUse::sthethoscopeHighlight}},
    {"scene1charactersToolhandPointers[p]", PerPatient<&GameManager::scene1charactersToolhandPointers>,
     Join(Group(stage1::handPointers::bpMachineHints),
          Group(stage1::handPointers::thermometerHints),
          Group(stage1::handPointers::sthethoscopeHints),
          std::vector<ChildPath>{stage1::handPointers::pressThePump})},
    // Stage 2
    {"scene2", Field<&GameManager::scene2>, {stage2::scene::oxygenMaskIdleAnimation}},
    {"scene2Characters[p]", PerPatient<&GameManager::scene2Characters>,
     {stage2::patient::breathEffect, stage2::patient::tummyEffect, stage2::patient::eyebrows}},
    {"scene2CharacterToolUse[p]", PerPatient<&GameManager::scene2CharacterToolUse>,
     {stage2::toolUse::oxygenMask, stage2::toolUse::oxygenMaskHighlight,
      stage2::toolUse::medicineHighlight, {stage2::toolUse::oxygenMask, stage2::oxygenMask::oxygenFlow}}},
    {"scene2CharactersToolHandPointers[p]", PerPatient<&GameManager::scene2CharactersToolHandPointers>,
     Join(Group(stage2::handPointers::oxygenMaskHints),
          Group(stage2::handPointers::medicineHints))},
    // Stage 3
    {"scene3CharactersToolsUse[0]", Entry<&GameManager::scene3CharactersToolsUse, 0>,
     {stage3::toolUse::handTight, stage3::toolUse::handTightFastened,
      stage3::toolUse::handTightHighlight, stage3::toolUse::wipeEffect,
      stage3::toolUse::wipeHighlight, stage3::toolUse::veins, stage3::toolUse::veinsClean,
      stage3::toolUse::drip, stage3::toolUse::dripHighlight,
      stage3::toolUse::bloodExtraction, stage3::toolUse::dripBottle,
      stage3::toolUse::dripBottleHighlight, stage3::toolUse::removeDrip,
      {stage3::toolUse::handTight, stage3::handTight::overlay},
      {stage3::toolUse::wipeEffect, stage3::wipeEffect::cleanedArea},
      {stage3::toolUse::drip, stage3::drip::dripPipe},
      {stage3::toolUse::drip, stage3::drip::bloodFlow1},
      {stage3::toolUse::drip, stage3::drip::bloodFlow2}}},
    {"scene3CharactersHand[0]", Entry<&GameManager::scene3CharactersHand, 0>,
     {arm::squeezeControl, arm::veinControl}},
    {"scene3CharactersToolUseHandPointers", Field<&GameManager::scene3CharactersToolUseHandPointers>,
     Join(Group(stage3::handPointers::handTightHints),
          Group(stage3::handPointers::wipeHints),
          Group(stage3::handPointers::dripHints),
          Group(stage3::handPointers::dripBottleHints),
          std::vector<ChildPath>{stage3::handPointers::squeezeHint,
                                 stage3::handPointers::veinsHint,
                                 stage3::handPointers::tapTheTourniquet,
                                 stage3::handPointers::filledToBag})},
    // Stage 4
    {"scene4ToolUse", Field<&GameManager::scene4ToolUse>,
     {stage4::toolUse::syring, stage4::toolUse::syringHighlight, stage4::toolUse::plateInMicroscope,
      stage4::toolUse::plateHighlight, {stage4::toolUse::syring, stage4::syring::handle},
      {stage4::toolUse::syring, stage4::syring::cover}, {stage4::toolUse::syring, stage4::syring::bloodInSyring}}},
    {"syringIdleAnimation", NodeOf<&GameManager::syringIdleAnimation>, {stage4::syringIdleAnimation::bloodInTraySyringe}},
    {"Scene4HandPointers", Field<&GameManager::Scene4HandPointers>,
     Join(Group(stage4::handPointers::syringHints),
          std::vector<ChildPath>{stage4::handPointers::plateHint, stage4::handPointers::pushTheHandle})},
    // Stage 5
    {"scene5ToolIdle", Field<&GameManager::scene5ToolIdle>,
     {stage5::toolIdle::lazerIdleAnimation, stage5::toolIdle::greenLiquidIdleAnimation,
      stage5::toolIdle::blueDropperIdleAnimation}},
    {"lazerIdleAnimation", NodeOf<&GameManager::lazerIdleAnimation>, {stage5::lazerIdleAnimation::beam}},
    {"greenLiquidIdleAnimation", NodeOf<&GameManager::greenLiquidIdleAnimation>,
     {stage5::greenLiquidIdleAnimation::greenSplash}},
    {"blueDropperIdleAnimation", NodeOf<&GameManager::blueDropperIdleAnimation>,
     {stage5::blueDropperIdleAnimation::dropperButton}},
    // Stage 6
    {"scene6CharacterToolsUse[v]", PerVariant<&GameManager::scene6CharacterToolsUse>,
     {stage6::toolUse::injection, stage6::toolUse::injectionHighlight,
      stage6::toolUse::cottonMark, stage6::toolUse::cottonHighlight, stage6::toolUse::veins,
      stage6::toolUse::veinsGlow, stage6::toolUse::bandageHighlight,
      stage6::toolUse::injectionOnHand, {stage6::toolUse::cottonMark, stage6::cottonMark::cottonFill}}},
    // The squeeze in stage 6 reaches the vein control of variant 0's arm whatever the patient.
    {"scene6CharacterHands[0]", Entry<&GameManager::scene6CharacterHands, 0>, {arm::veinControl}},
    {"scene6CharacterHands[v]", PerVariant<&GameManager::scene6CharacterHands>,
     {arm::squeezeControl, arm::veinControl, stage6::hands::bandageSparkle}},
    {"scene6HandPointers", Field<&GameManager::scene6HandPointers>,
     Join(Group(stage6::handPointers::cottonHints), Group(stage6::handPointers::bandageHints),
          std::vector<ChildPath>{stage6::handPointers::squeezeHint, stage6::handPointers::tapTheVeins,
                                 stage6::handPointers::takeTheInjection, stage6::handPointers::toTheHand,
                                 stage6::handPointers::pushUp, stage6::handPointers::pullDown})},
    // Stage 7
    {"scene7ToolUse", Field<&GameManager::scene7ToolUse>,
     {stage7::toolUse::injection, stage7::toolUse::bloodTubeHighlight, stage7::toolUse::timer}},
    {"testingTube[0]", Entry<&GameManager::testingTube, 0>, {stage7::testingTube::drop, stage7::testingTube::reagent}},
    {"testingTube[1]", Entry<&GameManager::testingTube, 1>, {stage7::testingTube::drop, stage7::testingTube::reagent}},
    {"testingTube[2]", Entry<&GameManager::testingTube, 2>, {stage7::testingTube::drop, stage7::testingTube::reagent}},
    {"injectionWithButton", Field<&GameManager::injectionWithButton>, {stage7::injectionWithButton::dropButton}},
    {"scene7HandPointers", Field<&GameManager::scene7HandPointers>,
     {stage7::handPointers::takeTheInjection, stage7::handPointers::pushThePlunger, stage7::handPointers::toTubeO,
      stage7::handPointers::pressOverTubeO, stage7::handPointers::toTubeB, stage7::handPointers::pressOverTubeB,
      stage7::handPointers::toTubeA, stage7::handPointers::pressOverTubeA}},
};
// clang-format on

}  // namespace

// The span only points into the table, which is constant and lives as long as the program, so
// callers may keep it. The table is filled during static initialisation, so this must not be
// called from another static object's constructor, which might run earlier and get an empty span.
std::span<const engine::NodeContract<GameManager>> TreatmentContracts() { return kContracts; }

}  // namespace treatment
