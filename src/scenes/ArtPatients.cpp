// The patients: seven children told apart by their look, each in parts (body, head, eyes,
// eyebrows, three lips) and as one standing figure, and the arms of the close-ups.
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ArtKit.h"
#include "services/Patients.h"

namespace scenes::art {
namespace {

const ArtCatalogue::PatientLook kLooks[] = {
    {{0.98f, 0.84f, 0.70f, 1},
     {0.45f, 0.28f, 0.12f, 1},
     {0.20f, 0.45f, 0.85f, 1},
     {0.35f, 0.20f, 0.08f, 1},
     0},
    {{0.86f, 0.66f, 0.50f, 1},
     {0.10f, 0.08f, 0.08f, 1},
     {0.95f, 0.45f, 0.70f, 1},
     {0.10f, 0.08f, 0.08f, 1},
     1},
    {{0.45f, 0.29f, 0.18f, 1},
     {0.08f, 0.06f, 0.05f, 1},
     {0.25f, 0.70f, 0.35f, 1},
     {0.06f, 0.05f, 0.04f, 1},
     2},
    {{1.00f, 0.88f, 0.78f, 1},
     {0.98f, 0.82f, 0.35f, 1},
     {1.00f, 0.80f, 0.15f, 1},
     {0.75f, 0.55f, 0.20f, 1},
     3},
    {{0.80f, 0.60f, 0.42f, 1},
     {0.85f, 0.35f, 0.12f, 1},
     {1.00f, 0.55f, 0.15f, 1},
     {0.70f, 0.28f, 0.10f, 1},
     4},
    {{0.56f, 0.37f, 0.25f, 1},
     {0.30f, 0.16f, 0.08f, 1},
     {0.60f, 0.35f, 0.85f, 1},
     {0.22f, 0.12f, 0.06f, 1},
     5},
    {{1.00f, 0.91f, 0.84f, 1},
     {0.55f, 0.55f, 0.55f, 1},
     {0.10f, 0.65f, 0.65f, 1},
     {0.50f, 0.40f, 0.30f, 1},
     6},
};
static_assert(std::size(kLooks) == kPatients, "every patient of the table has a look");

// The body's box reaches past the torso on the right, where the arm is held out: every part,
// the open hand too, lies inside it, and each arm overlaps the torso at the shoulder.
Sprite PatientBody(int p) {
    const auto& l = kLooks[p];
    std::vector<SpritePart> parts = {
        Box(0.444f, 0.93f, 0.124f, 0.14f, l.skin),                          // neck
        Round(0.444f, 0.45f, 0.498f, 0.90f, l.shirt, Darker(l.shirt), 4),   // torso
        Ellipse(0.1875f, 0.075f, 0.11f, 0.13f, l.skin, Darker(l.skin), 2),  // left hand
        Round(0.1875f, 0.43f, 0.125f, 0.66f, l.shirt, Darker(l.shirt), 4),  // left arm, hanging
        Round(0.75f, 0.62f, 0.31f, 0.20f, l.shirt, Darker(l.shirt), 4),     // right arm, held out
        Ellipse(0.925f, 0.62f, 0.09f, 0.22f, l.skin, Darker(l.skin), 2),    // right hand, open
        Ellipse(0.90f, 0.75f, 0.04f, 0.10f, l.skin, Darker(l.skin), 2),     // its thumb
        Ellipse(0.444f, 0.60f, 0.178f, 0.18f, WithAlpha(kWhite, 0.9f)),     // shirt badge
    };
    return Make("patient" + std::to_string(p) + "-body", parts);
}

Sprite PatientHead(int p) {
    const auto& l = kLooks[p];
    std::vector<SpritePart> parts;
    if (l.hairStyle == 1)
        parts.push_back(Round(0.5f, 0.40f, 0.96f, 0.80f, l.hair, kNone, 0));  // long hair behind
    if (l.hairStyle == 3) {
        parts.push_back(Ellipse(0.12f, 0.50f, 0.20f, 0.36f, l.hair));  // pigtails
        parts.push_back(Ellipse(0.88f, 0.50f, 0.20f, 0.36f, l.hair));
    }
    parts.push_back(Ellipse(0.10f, 0.45f, 0.14f, 0.20f, l.skin, Darker(l.skin), 2));  // ears
    parts.push_back(Ellipse(0.90f, 0.45f, 0.14f, 0.20f, l.skin, Darker(l.skin), 2));
    parts.push_back(Box(0.5f, 0.03f, 0.16f, 0.06f, l.skin));  // the top of the neck, under the chin
    parts.push_back(Ellipse(0.5f, 0.44f, 0.80f, 0.84f, l.skin, Darker(l.skin), 3));  // face
    parts.push_back(Ellipse(0.30f, 0.30f, 0.12f, 0.07f, WithAlpha(kRed, 0.25f)));    // cheeks
    parts.push_back(Ellipse(0.70f, 0.30f, 0.12f, 0.07f, WithAlpha(kRed, 0.25f)));
    parts.push_back(Ellipse(0.5f, 0.38f, 0.08f, 0.08f, Darker(l.skin, 0.85f)));  // nose
    switch (l.hairStyle) {
        case 0:
            parts.push_back(Round(0.5f, 0.84f, 0.78f, 0.26f, l.hair, kNone, 0));
            break;
        case 1:
            parts.push_back(Round(0.5f, 0.86f, 0.84f, 0.26f, l.hair, kNone, 0));
            parts.push_back(Tri(0.76f, 0.89f, 0.14f, 0.12f, 90, kRed));  // bow, on the hair
            parts.push_back(Tri(0.88f, 0.89f, 0.14f, 0.12f, -90, kRed));
            parts.push_back(Ellipse(0.82f, 0.89f, 0.05f, 0.06f, Darker(kRed)));
            break;
        case 2:
            for (int i = 0; i < 5; ++i)
                parts.push_back(Ellipse(0.18f + i * 0.16f, 0.88f, 0.24f, 0.22f, l.hair));
            break;
        case 3:
            parts.push_back(Round(0.5f, 0.86f, 0.80f, 0.22f, l.hair, kNone, 0));
            break;
        case 4:
            for (int i = 0; i < 5; ++i)
                parts.push_back(Tri(0.18f + i * 0.16f, 0.88f, 0.18f, 0.22f, 0, l.hair));
            break;
        case 5:
            parts.push_back(Round(0.5f, 0.84f, 0.80f, 0.22f, l.hair, kNone, 0));
            parts.push_back(Ellipse(0.5f, 0.89f, 0.30f, 0.20f, l.hair));  // bun
            break;
        default:
            parts.push_back(
                Round(0.5f, 0.86f, 0.84f, 0.24f, {0.15f, 0.35f, 0.80f, 1}, kNone, 0));  // cap
            parts.push_back(Round(0.74f, 0.74f, 0.40f, 0.07f, {0.10f, 0.25f, 0.65f, 1}, kNone, 0));
            parts.push_back(Ellipse(0.36f, 0.30f, 0.03f, 0.03f, Darker(l.skin, 0.6f)));  // freckles
            parts.push_back(Ellipse(0.64f, 0.30f, 0.03f, 0.03f, Darker(l.skin, 0.6f)));
            break;
    }
    return Make("patient" + std::to_string(p) + "-head", parts);
}

Sprite PatientEyes(int p) {
    std::vector<SpritePart> parts = {
        Ellipse(0.25f, 0.5f, 0.26f, 0.90f, kWhite, kInk, 2),
        Ellipse(0.75f, 0.5f, 0.26f, 0.90f, kWhite, kInk, 2),
        Ellipse(0.27f, 0.45f, 0.14f, 0.55f, kInk),
        Ellipse(0.77f, 0.45f, 0.14f, 0.55f, kInk),
        Ellipse(0.29f, 0.55f, 0.05f, 0.18f, kWhite),
        Ellipse(0.79f, 0.55f, 0.05f, 0.18f, kWhite),
    };
    if (kLooks[p].hairStyle == 4) {  // glasses
        parts.push_back(Ellipse(0.25f, 0.5f, 0.40f, 0.98f, kNone, kInk, 4));
        parts.push_back(Ellipse(0.75f, 0.5f, 0.40f, 0.98f, kNone, kInk, 4));
    }
    return Make("patient" + std::to_string(p) + "-eyes", parts);
}

Sprite PatientEyebrows(int p) {
    const Color c = kLooks[p].eyebrow;
    const float thick = p % 2 == 0 ? 0.45f : 0.30f;  // bushy or thin, so the brows differ too
    return Make("patient" + std::to_string(p) + "-eyebrows",
                {Part(Shape::RoundedRect, 0.22f, 0.5f, 0.34f, thick, c, kNone, 0, 0),
                 Part(Shape::RoundedRect, 0.78f, 0.5f, 0.34f, thick, c, kNone, 0, 0)});
}

// Three lip shapes per patient: 0 a smile, 1 upset, 2 an open "oh" (a tool touches).
Sprite PatientLip(int p, int k) {
    // The colour goes by odd or even and the width by p % 3, so the mix repeats after six:
    // patients 0 and 6 get the same mouth.
    const Color lip =
        p == 1 || p == 3 || p == 5 ? Color{0.90f, 0.30f, 0.40f, 1} : Color{0.75f, 0.35f, 0.35f, 1};
    const float width = 0.55f + 0.06f * static_cast<float>(p % 3);  // wider or narrower mouths
    std::vector<SpritePart> parts;
    switch (k) {
        case 0:
            // The triangle points down and spans y 0.10 to 0.80. The teeth, at 0.66 to 0.74, sit
            // just under its flat top, and 0.7 of the width keeps them inside the sloping sides.
            parts = {Tri(0.5f, 0.45f, width, 0.70f, 180, lip, kInk, 2),
                     Box(0.5f, 0.70f, width * 0.7f, 0.08f, kWhite)};
            break;
        case 1:
            parts = {Tri(0.5f, 0.40f, width, 0.55f, 0, lip, kInk, 2)};
            break;
        default:
            parts = {Ellipse(0.5f, 0.5f, width * 0.55f, 0.90f, lip, kInk, 2),
                     Ellipse(0.5f, 0.45f, width * 0.35f, 0.55f, {0.35f, 0.05f, 0.08f, 1})};
            break;
    }
    return Make("patient" + std::to_string(p) + "-lip" + std::to_string(k), parts);
}

// The whole child in one sprite: the same parts, placed as the treatment places them.
Sprite PatientFigure(int p) {
    // Only centres and sizes are converted here. Outline widths and angles carry over unchanged,
    // and the order of kPose decides which piece covers which.
    std::vector<SpritePart> parts;
    const Vec2 box = ArtCatalogue::kPoseSize;
    const Vec2 origin = ArtCatalogue::kPoseCentre - box * 0.5f;  // the box's bottom left
    for (const ArtCatalogue::PosePart& pose : ArtCatalogue::kPose) {
        const std::string what = pose.part;
        // A name that matches none of these falls through to the smile, so a new pose part needs
        // its own branch.
        const Sprite piece = what == "body"       ? PatientBody(p)
                             : what == "head"     ? PatientHead(p)
                             : what == "eyes"     ? PatientEyes(p)
                             : what == "eyebrows" ? PatientEyebrows(p)
                                                  : PatientLip(p, 0);
        const Vec2 lo = pose.at - pose.size * 0.5f - origin;
        for (SpritePart part : piece.parts) {
            // The piece's fraction becomes a pose distance, then a fraction of the whole box. In a
            // box 400 wide, with a piece 200 wide at lo.x 100, a centre of 0.5 gives (100 + 100) /
            // 400 = 0.5 and a width of 0.5 gives 0.25.
            part.center = {(lo.x + part.center.x * pose.size.x) / box.x,
                           (lo.y + part.center.y * pose.size.y) / box.y};
            part.size = {part.size.x * pose.size.x / box.x, part.size.y * pose.size.y / box.y};
            parts.push_back(part);
        }
    }
    return Make("patient" + std::to_string(p) + "-figure", parts);
}

// The arm held out for the blood draw and the injection: frame 0 an open hand, 3 a fist.
Sprite Arm(int v, int frame) {
    const Color skin = ArtCatalogue::ArmSkin(v);
    const Color sleeve = v == 1   ? kLooks[1].shirt
                         : v == 2 ? kLooks[4].shirt
                                  : Color{0.55f, 0.75f, 0.95f, 1};
    // Every part inside the picture: the sleeve at the left edge, the open fingers at the right.
    std::vector<SpritePart> parts = {
        Round(0.47f, 0.5f, 0.86f, 0.60f, skin, Darker(skin), 4),  // upper arm and forearm
        Round(0.075f, 0.5f, 0.13f, 0.80f, sleeve, Darker(sleeve), 4),
    };
    const float open = 1.0f - static_cast<float>(frame) / 3.0f;  // fingers fold in over the frames
    parts.push_back(Ellipse(0.905f, 0.5f, 0.11f, 0.80f, skin, Darker(skin), 3));  // palm
    for (int i = 0; i < 4; ++i) {
        const float y = 0.22f + i * 0.19f;
        parts.push_back(
            Round(0.925f + 0.025f * open, y, 0.04f + 0.05f * open, 0.15f, skin, Darker(skin), 2));
    }
    parts.push_back(Round(0.875f, 0.90f, 0.07f, 0.14f, skin, Darker(skin), 2));  // thumb
    return Make("arm" + std::to_string(v) + "-" + std::to_string(frame), parts);
}

}  // namespace

void AddPatientArt(Registry& m) {
    for (int p = 0; p < kPatients; ++p) {
        const std::string n = "patient" + std::to_string(p);
        m[n + "-body"] = [p] { return PatientBody(p); };
        m[n + "-head"] = [p] { return PatientHead(p); };
        m[n + "-eyes"] = [p] { return PatientEyes(p); };
        m[n + "-eyebrows"] = [p] { return PatientEyebrows(p); };
        m[n + "-figure"] = [p] { return PatientFigure(p); };
        for (int k = 0; k < 3; ++k)
            m[n + "-lip" + std::to_string(k)] = [p, k] { return PatientLip(p, k); };
    }
    for (int v = 0; v < 3; ++v) {
        for (int f = 0; f < 4; ++f)
            m["arm" + std::to_string(v) + "-" + std::to_string(f)] = [v, f] { return Arm(v, f); };
    }
}

}  // namespace scenes::art

namespace scenes {

const ArtCatalogue::PatientLook& ArtCatalogue::Look(int patient) {
    if (patient < 0 || patient >= kPatients)
        engine::Fatal("no patient " + std::to_string(patient) + " in the art catalogue");
    return art::kLooks[patient];
}

// Any variant other than 1 or 2 gets the plain skin tone instead of an error.
engine::Color ArtCatalogue::ArmSkin(int variant) {
    if (variant == 1) return art::kLooks[1].skin;
    if (variant == 2) return art::kLooks[4].skin;
    return {0.93f, 0.76f, 0.62f, 1};
}

}  // namespace scenes
