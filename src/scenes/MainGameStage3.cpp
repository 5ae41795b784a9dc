// Stage 3: tourniquet, veins, hand squeeze, drip and blood bottle.
//
// scene3 children: 0 patients (scene3Characters[p]), 1 dripStand, 2 hands
// (scene3CharactersHand[0]), 3 toolUse (scene3CharactersToolsUse[0]), 4 targets, 5 tray
// (0 board, 1 tourniquet, 2 wipe, 3 drip, 4 blood bottle), 6 bloodBottleFilled, 7 plasticBag
// (0 its target), 8 scene3CharactersToolUseHandPointers.
//
// The arm lies across the screen and the tray runs along the bottom: every tool sits right
// below its target and goes straight up to it; the filled bottle rises from the tray's right
// end into the bag.
#include "game/GameManager.h"
#include "game/tools/stage3/DripBottle.h"
#include "game/tools/stage3/HandTight.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "scenes/ClipLibrary.h"
#include "scenes/MainGameStages.h"
#include "scenes/PatientAsset.h"
#include "scenes/SceneKit.h"
#include "services/Patients.h"

namespace scenes {
namespace {

using engine::ClipProperty;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using P = PatientAsset;

// Coordinates are kept here because several builders must agree on them. kTrayWipe places both the
// icon and its hint, and kBottleOnStand places the bottle, its highlight, its drop target and its
// hint. Change a position here, not at one of its uses, or the hint will point beside the tool.
constexpr Vec2 kTrayTourniquet{450, 205};
constexpr Vec2 kTrayWipe{700, 205};
constexpr Vec2 kTrayDrip{950, 205};
constexpr Vec2 kTrayBottle{1200, 205};
constexpr Vec2 kTrayFilled{1450, 205};
constexpr Vec2 kBottleOnStand{1200, 800};
constexpr Vec2 kBag{1550, 800};
constexpr Vec2 kRemoveDrip{950, 650};

// T = scene3CharactersToolsUse[0]; children in the order the stage's steps address them.
Node* BuildToolUse(Node& parent, GameManager& gm) {
    // The group starts off, and so do the pictures and the button added straight to it, so a step
    // has to turn on both the group and the child it needs. The trailing numbers are child
    // indices; a new child goes after 12, because inserting one earlier shifts every index behind
    // it.
    Node* t = SceneKit::Group(parent, SceneKit::Entry("scene3CharactersToolsUse", 0), false);

    // The callback is left empty because the tap needs the HandTight component, which can only be
    // added once this node exists; the listener is attached further down.
    Node* tourniquet = SceneKit::AddButton(*t, "handTight", P::kUpperArmClose, {90, 270},
                                           "tourniquet-on-arm", {}, false);  // 0
    SceneKit::Add(*tourniquet, "overlay", P::kUpperArmClose, {90, 270}, "tourniquet-loose-overlay");
    auto& tight = SceneKit::Player(*tourniquet);
    tight.AddClip(ClipLibrary::Pop("HandTightUseAnim"));
    // Only the width changes, and the two clips share the value 0.8: tightening takes the 90 wide
    // band to 72, and loosening starts from 72 and ends at 99, wider than it began. Change one 0.8
    // without the other and the band jumps when it is loosened.
    tight.AddClip(ClipLibrary::Builder("HandTightMoreTightAnim", 0.4f)
                      .Track(ClipProperty::Scale, {{0, {1, 1, 1}}, {0.4f, {0.8f, 1, 1}}})
                      .Build());
    tight.AddClip(ClipLibrary::Builder("HandTightLooseAnim", 0.4f)
                      .Track(ClipProperty::Scale, {{0, {0.8f, 1, 1}}, {0.4f, {1.1f, 1, 1}}})
                      .Build());
    gm.handTightUseAnimation = &tight;
    auto* handTight = tourniquet->AddComponent<HandTight>();
    tourniquet->GetComponent<engine::Button>()->AddListener(
        [handTight] { handTight->HandTightMoreTight(); });
    SceneKit::Add(*t, "handTightFastened", {450, 660}, {90, 70}, "tourniquet-knot", false);  // 1
    SceneKit::AddHighlight(*t, "handTightHighlight", P::kUpperArmClose, {170, 300},
                           "tourniquet");  // 2

    Node* wipe = SceneKit::Add(*t, "wipeEffect", P::kElbow, {190, 190}, "wipe-on-arm", false);  // 3
    Node* cleaned = SceneKit::Add(*wipe, "cleanedArea", P::kElbow, {170, 170}, "clean-skin");
    // The clean skin is on whenever its parent is, so the zero fill is what keeps it unseen at
    // first. It is uncovered by raising the fill amount, which works along the height of the
    // picture.
    cleaned->GetComponent<engine::Image>()->SetFillAmount(0);
    cleaned->GetComponent<engine::Image>()->SetFillMethod(engine::FillMethod::Vertical);
    SceneKit::AddHighlight(*t, "wipeHighlight", P::kElbow, {160, 160}, "wipe");  // 4

    Node* veins = SceneKit::Add(*t, "veins", P::kVeins, {460, 90}, "veins", false);  // 5
    auto& veinClips = SceneKit::Player(*veins);
    // The two fades mirror each other, so hiding starts at the full alpha where showing ended.
    veinClips.AddClip(ClipLibrary::Fade("ShowViensAnim", 0, 1, 0.6f));
    veinClips.AddClip(ClipLibrary::Fade("HideViensAnim", 1, 0, 0.6f));
    Node* clean =
        SceneKit::Add(*t, "veinsClean", P::kElbow, {150, 150}, "veins-clean", false);  // 6
    // Hidden twice over: switching the node on is not enough, its alpha has to be raised as well.
    clean->GetComponent<engine::Image>()->SetAlpha(0);

    // The pipe and both blood marks are children of the drip, so they disappear with it. Showing
    // the drip shows the pipe at once, but the blood marks stay off until each is turned on.
    Node* drip = SceneKit::Add(*t, "drip", {950, 560}, {110, 60}, "drip-in-vein", false);  // 7
    // Centred on 1075, 680 and 250 by 240 in size, the pipe spans from 950, 560, the drip's
    // centre, to 1200, 800, which is kBottleOnStand. These numbers are literals, so moving the
    // bottle or the drip means working them out again.
    SceneKit::Add(*drip, "dripPipe", {1075, 680}, {250, 240}, "drip-pipe");
    SceneKit::Add(*drip, "bloodFlow1", {1010, 620}, {30, 40}, "blood-flow", false);
    SceneKit::Add(*drip, "bloodFlow2", {1140, 740}, {30, 40}, "blood-flow", false);
    auto& dripUse = SceneKit::Player(*drip);
    dripUse.AddClip(ClipLibrary::Pop("DripUseAnim"));
    gm.dripUseAnimation = &dripUse;
    SceneKit::AddHighlight(*t, "dripHighlight", P::kVein, {150, 150}, "drip");  // 8

    // A sibling of the bottle, not its child, so it is shown and hidden separately. It covers 1165
    // to 1235 across and 720 to 820 up, inside the bottle's 1135 to 1265 and 710 to 890.
    SceneKit::Add(*t, "bloodExtraction", {1200, 770}, {70, 100}, "blood-in-bottle", false);  // 9
    Node* bottle = SceneKit::Add(*t, "dripBottle", kBottleOnStand, {130, 180},
                                 "blood-bottle-on-stand", false);  // 10
    bottle->AddComponent<DripBottle>();  // blood extraction starts when the bottle is shown
    auto& bottleUse = SceneKit::Player(*bottle);
    bottleUse.AddClip(ClipLibrary::Pop("DripBottleUseAnim"));
    gm.dripBottleUseAnimation = &bottleUse;
    SceneKit::AddHighlight(*t, "dripBottleHighlight", kBottleOnStand, {190, 230},
                           "drip-bottle");  // 11

    // The button's lower edge is at 650 - 60 = 590, exactly the top edge of the drip (560 + 30),
    // so it doesn't cover the needle. The callback holds gm by reference, so gm must outlive the
    // button.
    SceneKit::AddButton(
        *t, "removeDrip", kRemoveDrip, {120, 120}, "remove-drip",  // 12
        [&gm] { gm.CallOperation("RemoveDripFromHand"); }, false);
    return t;
}

void BuildTray(Node& scene3, GameManager& gm) {
    Node* tray = SceneKit::Group(scene3, "tray");
    // The board runs from 250 to 1650. Icons stand 250 apart from 450 to 1200, which leaves the
    // fifth place, 1450, for the filled bottle.
    SceneKit::Add(*tray, "board", {950, 205}, {1400, 210}, "tray");

    Node* tourniquet = SceneKit::AddToolIcon(*tray, "handTightIdleAnimation", "HandTight_Idle",
                                             kTrayTourniquet, "tool-tourniquet");
    // One fixed pair of clips, not one per patient as for the Stage 2 mask, since this stage has a
    // single shared arm.
    gm.handTightIdleAnimation = &SceneKit::AddAttachClips(
        *tourniquet, "Character1HandTightAttachAnim", "Character1HandTightDeAttachAnim");

    Node* wipe =
        SceneKit::AddToolIcon(*tray, "wipeIdleAnimation", "Wipe_Idle", kTrayWipe, "tool-wipe");
    auto& wClips = SceneKit::Player(*wipe);
    wClips.AddClip(ClipLibrary::FadeOut("WipeUsed1Anim", 0.6f));
    gm.wipeIdleAnimation = &wClips;

    Node* drip =
        SceneKit::AddToolIcon(*tray, "dripIdleAnimation", "Drip_Idle", kTrayDrip, "tool-drip");
    gm.dripIdleAnimation =
        &SceneKit::AddAttachClips(*drip, "Character1DripAttachAnim", "Character1DripDeAttachAnim");

    Node* bottle = SceneKit::AddToolIcon(*tray, "dripBottleIdleAnimation", "DripBottle_Idle",
                                         kTrayBottle, "tool-drip-bottle");
    auto& bClips = SceneKit::Player(*bottle);
    bClips.AddClip(ClipLibrary::FadeOut("Character1DripBottleAttachAnim"));
    gm.dripBottleIdleAnimation = &bClips;
}

// H = scene3CharactersToolUseHandPointers: 0 tourniquet (2: tap it), 1 squeeze the hand,
// 2 tap the veins, 3 wipe, 4 drip (4/1 also points at the drip-removal control),
// 5 blood bottle (5/2: the filled bottle into the bag).
Node* BuildHints(Node& scene3) {
    Node* h = SceneKit::Group(scene3, "scene3CharactersToolUseHandPointers", false);
    Node* tourniquet =
        SceneKit::AddToolHints(*h, "handTightHints", kTrayTourniquet, P::kUpperArmClose);
    // Must follow AddToolHints, whose own hints take indices 0 and 1; this one is then child 2, as
    // the steps expect.
    SceneKit::AddTapHint(*tourniquet, "tapTheTourniquet", P::kUpperArmClose, false);
    SceneKit::AddTapHint(*h, "squeezeHint", P::kHand, false);
    SceneKit::AddTapHint(*h, "veinsHint", P::kVeins, false);
    SceneKit::AddToolHints(*h, "wipeHints", kTrayWipe, P::kElbow);
    SceneKit::AddToolHints(*h, "dripHints", kTrayDrip, P::kVein);
    Node* bottle = SceneKit::AddToolHints(*h, "dripBottleHints", kTrayBottle, kBottleOnStand);
    // Child 2 of the bottle's hints for the same reason.
    SceneKit::AddWayHint(*bottle, "filledToBag", kTrayFilled, kBag);
    return h;
}

}  // namespace

// The order of the calls fixes the child indices of scene3. Building the tray before the targets,
// for example, would swap 4 and 5.
void BuildStage3(Node& scene3, GameManager& gm) {
    Node* patients = SceneKit::Group(scene3, "patients");
    // Figures are written by index, so scene3Characters must already have room for kPatients
    // entries.
    for (int p = 0; p < kPatients; ++p)
        gm.scene3Characters[p] = P::AddFigure(*patients, p, SceneKit::Entry("scene3Characters", p));
    SceneKit::Add(scene3, "dripStand", {1200, 690}, {40, 720}, "drip-stand");

    Node* hands = SceneKit::Group(scene3, "hands");
    // Both arm controls wait for the tourniquet.
    const P::Layout arm{.field = "scene3CharactersHand", .arm = P::ArmControls{}};
    // A list with one entry: the arm, like the tools in use, is built once and serves every
    // patient, so it is reached by index 0 and not by the patient's number.
    gm.scene3CharactersHand = {P::Build(*hands, 0, arm).patient};
    Node* toolUse = SceneKit::Group(scene3, "toolUse");
    gm.scene3CharactersToolsUse = {BuildToolUse(*toolUse, gm)};

    Node* targets = SceneKit::Group(scene3, "targets");
    // Each target is smaller than the highlight around it, here 110 by 170 inside 170 by 300, so a
    // tool must come well within the glow. Target and icon names share a prefix, as in
    // Wipe_Collider and Wipe_Idle.
    SceneKit::AddTarget(*targets, "handTightTarget", "HandTight_Collider", P::kUpperArmClose,
                        {110, 170});
    // Small, so that rubbing takes the wipe out of it and back in.
    SceneKit::AddTarget(*targets, "wipeTarget", "Wipe_Collider", P::kElbow, {70, 70});
    SceneKit::AddTarget(*targets, "dripTarget", "Drip_Collider", P::kVein, {90, 90});
    SceneKit::AddTarget(*targets, "dripBottleTarget", "DripBottle_Collider", kBottleOnStand,
                        {120, 140});

    BuildTray(scene3, gm);

    // Added to scene3 and not to the tray, so the tray keeps its indices 0 to 4 and this bottle
    // can be shown by itself.
    Node* filled = SceneKit::AddToolIcon(scene3, "bloodBottleFilled", "DripBottleFilled_Idle",
                                         kTrayFilled, "tool-blood-bottle", false);
    auto& filledClips = SceneKit::Player(*filled);
    // The wiggle is built around the icon's present local position, so the icon has to be in its
    // final place before this call.
    filledClips.AddClip(ClipLibrary::Wiggle("BloodBottleFilledAnim", SceneKit::Local(*filled)),
                        true);
    filledClips.AddClip(ClipLibrary::FadeOut("TakingAwayDripBottleInPlasticBagAnim", 0.5f));
    gm.bloodBottleFilled = filled;

    Node* bag = SceneKit::Add(scene3, "plasticBag", kBag, {230, 250}, "plastic-bag", false);
    auto& bagClips = SceneKit::Player(*bag);
    bagClips.AddClip(ClipLibrary::Pop("PlasticBagShowAnim"));
    // The bag fades rather than leaves: its target stays, so the bottle can be dropped in again.
    bagClips.AddClip(ClipLibrary::FadeOut("PlasticBagGoneAnim", 0.8f));
    // A child of the bag, unlike the other targets, so it is off until the bag is shown.
    SceneKit::AddTarget(*bag, "bagTarget", "DripBottleFilled_Collider", kBag, {180, 200});
    gm.plasticBag = bag;

    gm.scene3CharactersToolUseHandPointers = BuildHints(scene3);
}

}  // namespace scenes
