/*
 * Builds the nodes of one patient from a layout. Build makes the patient's root, either a plain
 * group or an arm with its two controls, and then adds one child for each part the layout lists,
 * in that order. The face and body parts take their places and sizes from constants shared with
 * the pose in ArtCatalogue, and the compiler checks that the two agree. AddFigure is separate: it
 * adds the whole patient as a single picture.
 */
#include "scenes/PatientAsset.h"

#include "game/tools/stage3/HandSqueeze.h"
#include "game/tools/stage3/Viens.h"
#include "platform/engine/Button.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"

namespace scenes {

using engine::Node;

namespace {

using Kind = PatientAsset::Part::Kind;

// Art(2, "lip0") gives "patient2-lip0"; the catalogue must hold art under exactly that name.
std::string Art(int p, const char* part) { return "patient" + std::to_string(p) + "-" + part; }

// The treatment's child is the pose the carousel and the detail card draw, placed at kBody.
constexpr const ArtCatalogue::PosePart& Pose(int i) { return ArtCatalogue::kPose[i]; }
// A pose offset is relative to kBody, so it is compared with the place less kBody. The comparison
// is exact, with no tolerance: a part moved by a single unit on one side only stops the build.
constexpr bool PlacedAsThePose(engine::Vec2 at, int i) {
    return at.x - PatientAsset::kBody.x == Pose(i).at.x &&
           at.y - PatientAsset::kBody.y == Pose(i).at.y;
}
// The body's own place is worked out from the pose, so moving kBody moves the body too, while the
// head, eyes, brows and mouth have constants of their own to be moved along with it.
constexpr engine::Vec2 kBodyBox{PatientAsset::kBody.x + ArtCatalogue::kPose[0].at.x,
                                PatientAsset::kBody.y + ArtCatalogue::kPose[0].at.y};
static_assert(PlacedAsThePose(kBodyBox, 0) && PlacedAsThePose(PatientAsset::kHead, 1) &&
                  PlacedAsThePose(PatientAsset::kEyes, 2) &&
                  PlacedAsThePose(PatientAsset::kBrows, 3) &&
                  PlacedAsThePose(PatientAsset::kMouth, 4),
              "the treatment's patient and the pose of the carousel and detail card differ");

Node* AddEyebrows(Node& parent, int p) {
    Node* brows =
        SceneKit::Add(parent, "eyebrows", PatientAsset::kBrows, Pose(3).size, Art(p, "eyebrows"));
    // The track holds positions, not offsets, so its keys are built on the resting place read
    // here. The brows rise by 16 by 0.2 and are back at rest at 0.6, so playing the clip again
    // does not make them drift.
    const engine::Vec3 at = SceneKit::Local(*brows);
    SceneKit::Player(*brows).AddClip(
        ClipLibrary::Builder("CharactersEyeBrowAnim", 0.6f)
            .Track(engine::ClipProperty::Position,
                   {{0, at}, {0.2f, at + engine::Vec3{0, 16, 0}}, {0.6f, at}})
            .Build());
    return brows;
}

// The squeeze control closes the hand in the frames "armV-1" to "armV-3" and shows the vein
// control; the vein control shows the veins.
Node* AddArm(Node& parent, int v, const std::string& name, PatientAsset::ArmControls on) {
    using P = PatientAsset;
    const std::string art = "arm" + std::to_string(v) + "-";
    Node* arm = SceneKit::Add(parent, name, P::kArm, {1160, 250}, art + "0", false);
    // These six children take indexes 0 to 5, which puts the controls at the 6 and 7 noted below;
    // the layout's parts follow from 8 on. A new child here would shift them all.
    SceneKit::Add(*arm, "elbowCrease", P::kElbow, {40, 120}, "elbow-crease");
    SceneKit::Add(*arm, "wristband", {1230, 520}, {70, 150}, "wristband");
    SceneKit::Add(*arm, "mole", {1040, 570}, {14, 14}, "mole");
    SceneKit::Add(*arm, "pulseSpot", {1180, 490}, {60, 60}, "pulse-spot");
    SceneKit::Add(*arm, "skinShine", {830, 585}, {900, 40}, "skin-shine");
    SceneKit::Add(*arm, "sleeveCuff", {290, 520}, {80, 240}, "arm-sleeve-cuff");

    Node* squeeze = SceneKit::AddButton(*arm, "squeezeControl", P::kHand, {190, 190},
                                        "squeeze-control", {},  // 6
                                        on.squeezeOn);
    Node* veinControl =
        SceneKit::AddButton(*arm, "veinControl", P::kVeins, {220, 130}, "vein-control", {},  // 7
                            on.veinControlOn);
    // The buttons are made with empty listeners because the real ones need a component that can be
    // added only once the button's node exists. Each listener keeps a plain pointer to a component
    // on its own button's node, so the two share a lifetime.
    auto* fist = squeeze->AddComponent<HandSqueeze>();
    fist->hand = arm;
    // Frame 0 is the picture the arm starts with, so the index in handImages equals the frame
    // number in the art's name.
    for (int frame = 0; frame < 4; ++frame)
        fist->handImages.push_back(ArtCatalogue::Get(art + std::to_string(frame)));
    squeeze->GetComponent<engine::Button>()->AddListener([fist] { fist->HandForward(); });
    auto* veins = veinControl->AddComponent<Viens>();
    veinControl->GetComponent<engine::Button>()->AddListener([veins] { veins->ShowViens(); });
    return arm;
}

}  // namespace

// `lip` is set only when the layout has a Lip part; with two of them the later one is returned.
PatientAsset::Built PatientAsset::Build(Node& parent, int p, const Layout& layout) {
    const std::string name = SceneKit::Entry(layout.field, p);
    Built built;
    built.patient =
        layout.arm ? AddArm(parent, p, name, *layout.arm) : SceneKit::Group(parent, name, false);
    Node& patient = *built.patient;
    for (const Part& part : layout.parts) {
        // Body, Head, Eyes and Eyebrows use nothing of the part but its kind, and Lip adds its
        // name. Effect and Target are placed and sized by the part itself.
        switch (part.kind) {
            case Kind::Body:
                SceneKit::Add(patient, "body", kBodyBox, Pose(0).size, Art(p, "body"));
                break;
            case Kind::Head:
                SceneKit::Add(patient, "head", kHead, Pose(1).size, Art(p, "head"));
                break;
            case Kind::Eyes:
                SceneKit::Add(patient, "eyes", kEyes, Pose(2).size, Art(p, "eyes"));
                break;
            case Kind::Eyebrows:
                AddEyebrows(patient, p);
                break;
            case Kind::Lip:
                built.lip = SceneKit::Add(patient, SceneKit::Entry(part.name, p), kMouth,
                                          Pose(4).size, Art(p, "lip0"));
                break;
            case Kind::Effect: {
                Node* effect = SceneKit::Add(patient, part.name, part.at, part.size, part.sprite);
                // An effect without a pulse name gets no clip and stays still.
                if (!part.pulse.empty()) {
                    SceneKit::PlayWhenShown(*effect,
                                            ClipLibrary::Pulse(part.pulse, part.period, true));
                }
                break;
            }
            case Kind::Target:
                SceneKit::AddTarget(patient, part.name, part.tag, part.at, part.size);
                break;
        }
    }
    return built;
}

Node* PatientAsset::AddFigure(Node& parent, int p, const std::string& name) {
    return SceneKit::Add(parent, name, {209, 560}, {338, 375}, Art(p, "figure"), false);
}

}  // namespace scenes
