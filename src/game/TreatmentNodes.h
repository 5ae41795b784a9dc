#pragma once

#include <array>
#include <span>

#include "platform/engine/ChildLink.h"

class GameManager;

// The child-index contracts of the treatment scene "6-MainGame": every node that its behaviours
// reach by child index, as (index, name) links written once, laid out as the tree: one namespace
// per stage (`stage1` to `stage7`), and in it one namespace per node whose children are reached,
// in the order of the tree, its comment naming the node (GameManager's field, or the node's path
// from one). The same names recur in every stage: `scene` below the stage's root, `patient` below
// the patient's figure, `toolUse` below the tools in use, `handPointers` below the hints; a node
// below one of those keeps its own name (`stage2::oxygenMask`). The two shapes that recur in
// several stages come first. Behaviours follow the links with engine::Child; GameManager walks all
// of them for the patient when the scene starts (TreatmentContracts), so a builder that moves or
// renames one of these nodes stops the scene there.
namespace treatment {

using engine::ChildLink;
using engine::ChildPath;

// A hand-pointer group: the hint while its tool waits on the tray and the hint while it is held.
namespace handPointerGroup {
inline constexpr ChildLink atTray{0, "atTray"};
inline constexpr ChildLink toTarget{1, "toTarget"};
}  // namespace handPointerGroup

// The arm close-up of stages 3 and 6 (scene3CharactersHand[0], scene6CharacterHands[v]).
namespace arm {
inline constexpr ChildLink squeezeControl{6, "squeezeControl"};
inline constexpr ChildLink veinControl{7, "veinControl"};
}  // namespace arm

// --- Stage 1: blood pressure, temperature and heart ----------------------------------------------

namespace stage1 {

// Below scene1.
namespace scene {
inline constexpr ChildLink tray{1, "tray"};
inline constexpr ChildPath sthethoscopeIdleAnimation{tray, {3, "sthethoscopeIdleAnimation"}};
}  // namespace scene

// Below characters[p].
namespace patient {
inline constexpr ChildLink bpEffect{3, "bpEffect"};
inline constexpr ChildLink feverEffect{4, "feverEffect"};
inline constexpr ChildLink heartEffect{5, "heartEffect"};
inline constexpr ChildLink eyebrows{7, "eyebrows"};
}  // namespace patient

// Below characterToolUse[p].
namespace toolUse {
inline constexpr ChildLink bpMachine{0, "bpMachine"};
inline constexpr ChildLink bpMachineHighlight{1, "bpMachineHighlight"};
inline constexpr ChildLink thermometer{2, "thermometer"};
inline constexpr ChildLink thermometerHighlight{3, "thermometerHighlight"};
inline constexpr ChildLink sthethoscope{4, "sthethoscope"};
inline constexpr ChildLink sthethoscopeHighlight{5, "sthethoscopeHighlight"};
}  // namespace toolUse

// Below scene1charactersToolhandPointers[p].
namespace handPointers {
inline constexpr ChildLink bpMachineHints{0, "bpMachineHints"};
inline constexpr ChildLink thermometerHints{1, "thermometerHints"};
inline constexpr ChildLink sthethoscopeHints{2, "sthethoscopeHints"};
inline constexpr ChildPath pressThePump{bpMachineHints, {2, "pressThePump"}};
}  // namespace handPointers

}  // namespace stage1

// --- Stage 2: oxygen and medicine ----------------------------------------------------------------

namespace stage2 {

// Below scene2.
namespace scene {
inline constexpr ChildLink tray{1, "tray"};
inline constexpr ChildPath oxygenMaskIdleAnimation{tray, {1, "oxygenMaskIdleAnimation"}};
}  // namespace scene

// Below scene2Characters[p].
namespace patient {
inline constexpr ChildLink breathEffect{2, "breathEffect"};
inline constexpr ChildLink tummyEffect{3, "tummyEffect"};
inline constexpr ChildLink eyebrows{5, "eyebrows"};
}  // namespace patient

// Below scene2CharacterToolUse[p].
namespace toolUse {
inline constexpr ChildLink oxygenMask{0, "oxygenMask"};
inline constexpr ChildLink oxygenMaskHighlight{1, "oxygenMaskHighlight"};
inline constexpr ChildLink medicineHighlight{3, "medicineHighlight"};
}  // namespace toolUse

// Below scene2CharacterToolUse[p]/oxygenMask, which carries OxygenMask.
namespace oxygenMask {
inline constexpr ChildLink oxygenFlow{0, "oxygenFlow"};
}  // namespace oxygenMask

// Below scene2CharactersToolHandPointers[p].
namespace handPointers {
inline constexpr ChildLink oxygenMaskHints{0, "oxygenMaskHints"};
inline constexpr ChildLink medicineHints{1, "medicineHints"};
}  // namespace handPointers

}  // namespace stage2

// --- Stage 3: the tourniquet, the wipe, the veins and the drip -----------------------------------

namespace stage3 {

// Below scene3CharactersToolsUse[0].
namespace toolUse {
inline constexpr ChildLink handTight{0, "handTight"};
inline constexpr ChildLink handTightFastened{1, "handTightFastened"};
inline constexpr ChildLink handTightHighlight{2, "handTightHighlight"};
inline constexpr ChildLink wipeEffect{3, "wipeEffect"};
inline constexpr ChildLink wipeHighlight{4, "wipeHighlight"};
inline constexpr ChildLink veins{5, "veins"};
inline constexpr ChildLink veinsClean{6, "veinsClean"};
inline constexpr ChildLink drip{7, "drip"};
inline constexpr ChildLink dripHighlight{8, "dripHighlight"};
inline constexpr ChildLink bloodExtraction{9, "bloodExtraction"};
inline constexpr ChildLink dripBottle{10, "dripBottle"};
inline constexpr ChildLink dripBottleHighlight{11, "dripBottleHighlight"};
inline constexpr ChildLink removeDrip{12, "removeDrip"};
}  // namespace toolUse

// Below scene3CharactersToolsUse[0]/handTight, the tourniquet on the arm, which carries HandTight.
namespace handTight {
inline constexpr ChildLink overlay{0, "overlay"};
}  // namespace handTight

// Below scene3CharactersToolsUse[0]/wipeEffect.
namespace wipeEffect {
inline constexpr ChildLink cleanedArea{0, "cleanedArea"};
}  // namespace wipeEffect

// Below scene3CharactersToolsUse[0]/drip.
namespace drip {
inline constexpr ChildLink dripPipe{0, "dripPipe"};
inline constexpr ChildLink bloodFlow1{1, "bloodFlow1"};
inline constexpr ChildLink bloodFlow2{2, "bloodFlow2"};
}  // namespace drip

// Below scene3CharactersToolUseHandPointers.
namespace handPointers {
inline constexpr ChildLink handTightHints{0, "handTightHints"};
inline constexpr ChildLink squeezeHint{1, "squeezeHint"};
inline constexpr ChildLink veinsHint{2, "veinsHint"};
inline constexpr ChildLink wipeHints{3, "wipeHints"};
inline constexpr ChildLink dripHints{4, "dripHints"};
inline constexpr ChildLink dripBottleHints{5, "dripBottleHints"};
inline constexpr ChildPath tapTheTourniquet{handTightHints, {2, "tapTheTourniquet"}};
inline constexpr ChildPath filledToBag{dripBottleHints, {2, "filledToBag"}};
}  // namespace handPointers

}  // namespace stage3

// --- Stage 4: the blood sample -------------------------------------------------------------------

namespace stage4 {

// Below scene4ToolUse.
namespace toolUse {
inline constexpr ChildLink syring{0, "syring"};
inline constexpr ChildLink syringHighlight{1, "syringHighlight"};
inline constexpr ChildLink plateInMicroscope{2, "plateInMicroscope"};
inline constexpr ChildLink plateHighlight{3, "plateHighlight"};
}  // namespace toolUse

// Below scene4ToolUse/syring, the syringe in use, which carries Syring.
namespace syring {
inline constexpr ChildLink handle{0, "handle"};
inline constexpr ChildLink cover{1, "cover"};
inline constexpr ChildLink bloodInSyring{2, "bloodInSyring"};
}  // namespace syring

// Below the syringe waiting on the tray (syringIdleAnimation).
namespace syringIdleAnimation {
inline constexpr ChildLink bloodInTraySyringe{0, "bloodInTraySyringe"};
}  // namespace syringIdleAnimation

// Below Scene4HandPointers.
namespace handPointers {
inline constexpr ChildLink syringHints{0, "syringHints"};
inline constexpr ChildLink plateHint{1, "plateHint"};
inline constexpr ChildPath pushTheHandle{syringHints, {2, "pushTheHandle"}};
}  // namespace handPointers

}  // namespace stage4

// --- Stage 5: the microscope ---------------------------------------------------------------------

namespace stage5 {

// Below scene5ToolIdle.
namespace toolIdle {
inline constexpr ChildLink lazerIdleAnimation{0, "lazerIdleAnimation"};
inline constexpr ChildLink greenLiquidIdleAnimation{1, "greenLiquidIdleAnimation"};
inline constexpr ChildLink blueDropperIdleAnimation{2, "blueDropperIdleAnimation"};
// The three tools the glass can offer.
inline constexpr std::array<ChildLink, 3> tools{lazerIdleAnimation, greenLiquidIdleAnimation,
                                                blueDropperIdleAnimation};
}  // namespace toolIdle

// Below scene5ToolIdle/lazerIdleAnimation.
namespace lazerIdleAnimation {
inline constexpr ChildLink beam{0, "beam"};
}  // namespace lazerIdleAnimation

// Below scene5ToolIdle/greenLiquidIdleAnimation.
namespace greenLiquidIdleAnimation {
inline constexpr ChildLink greenSplash{0, "greenSplash"};
}  // namespace greenLiquidIdleAnimation

// Below scene5ToolIdle/blueDropperIdleAnimation.
namespace blueDropperIdleAnimation {
inline constexpr ChildLink dropperButton{0, "dropperButton"};
}  // namespace blueDropperIdleAnimation

}  // namespace stage5

// --- Stage 6: the injection ----------------------------------------------------------------------

namespace stage6 {

// Below scene6CharacterToolsUse[v].
namespace toolUse {
inline constexpr ChildLink injection{0, "injection"};
inline constexpr ChildLink injectionHighlight{1, "injectionHighlight"};
inline constexpr ChildLink cottonMark{2, "cottonMark"};
inline constexpr ChildLink cottonHighlight{3, "cottonHighlight"};
inline constexpr ChildLink veins{4, "veins"};
inline constexpr ChildLink veinsGlow{5, "veinsGlow"};
inline constexpr ChildLink bandageHighlight{6, "bandageHighlight"};
inline constexpr ChildLink injectionOnHand{7, "injectionOnHand"};
}  // namespace toolUse

// Below scene6CharacterToolsUse[v]/cottonMark.
namespace cottonMark {
inline constexpr ChildLink cottonFill{0, "cottonFill"};
}  // namespace cottonMark

// Below scene6CharacterHands[v], the arm close-up (see also arm).
namespace hands {
inline constexpr ChildLink bandageSparkle{8, "bandageSparkle"};
}  // namespace hands

// Below scene6HandPointers.
namespace handPointers {
inline constexpr ChildLink squeezeHint{0, "squeezeHint"};
inline constexpr ChildLink veinsHints{1, "veinsHints"};
inline constexpr ChildLink injectionHints{2, "injectionHints"};
inline constexpr ChildLink cottonHints{3, "cottonHints"};
inline constexpr ChildLink bandageHints{4, "bandageHints"};
inline constexpr ChildLink plungerHints{5, "plungerHints"};
inline constexpr ChildPath tapTheVeins{veinsHints, {0, "tapTheVeins"}};
inline constexpr ChildPath takeTheInjection{injectionHints, {0, "takeTheInjection"}};
inline constexpr ChildPath toTheHand{injectionHints, {1, "toTheHand"}};
inline constexpr ChildPath pushUp{plungerHints, {0, "pushUp"}};
inline constexpr ChildPath pullDown{plungerHints, {1, "pullDown"}};
}  // namespace handPointers

}  // namespace stage6

// --- Stage 7: the blood-group test ---------------------------------------------------------------

namespace stage7 {

// Below scene7ToolUse.
namespace toolUse {
inline constexpr ChildLink injection{0, "injection"};
inline constexpr ChildLink bloodTubeHighlight{1, "bloodTubeHighlight"};
inline constexpr ChildLink timer{2, "timer"};
}  // namespace toolUse

// Below testingTube[k], the tubes O, B and A.
namespace testingTube {
inline constexpr ChildLink drop{0, "drop"};
inline constexpr ChildLink reagent{2, "reagent"};
}  // namespace testingTube

// Below injectionWithButton, the drop injection.
namespace injectionWithButton {
inline constexpr ChildLink dropButton{0, "dropButton"};
}  // namespace injectionWithButton

// Below scene7HandPointers.
namespace handPointers {
inline constexpr ChildLink hints{0, "hints"};
inline constexpr ChildPath takeTheInjection{hints, {0, "takeTheInjection"}};
inline constexpr ChildPath pushThePlunger{hints, {1, "pushThePlunger"}};
inline constexpr ChildPath toTubeO{hints, {2, "toTubeO"}};
inline constexpr ChildPath pressOverTubeO{hints, {3, "pressOverTubeO"}};
inline constexpr ChildPath toTubeB{hints, {4, "toTubeB"}};
inline constexpr ChildPath pressOverTubeB{hints, {5, "pressOverTubeB"}};
inline constexpr ChildPath toTubeA{hints, {6, "toTubeA"}};
inline constexpr ChildPath pressOverTubeA{hints, {7, "pressOverTubeA"}};
}  // namespace handPointers

}  // namespace stage7

// Every contract above, each from its GameManager root, for the patient GameManager holds.
std::span<const engine::NodeContract<GameManager>> TreatmentContracts();

}  // namespace treatment
