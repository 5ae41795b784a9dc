#include "scenes/ArtCatalogue.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include "platform/engine/Log.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Shape;
using engine::Sprite;
using engine::SpritePart;
using engine::Vec2;

constexpr Color kInk{0.15f, 0.12f, 0.12f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kNone{0, 0, 0, 0};
constexpr Color kRed{0.90f, 0.20f, 0.22f, 1};
constexpr Color kBlood{0.70f, 0.05f, 0.08f, 1};
constexpr Color kSteel{0.72f, 0.76f, 0.80f, 1};
constexpr Color kGlass{0.80f, 0.92f, 1.0f, 0.75f};

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color Darker(Color c, float f = 0.7f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

SpritePart Part(Shape s, float cx, float cy, float w, float h, Color fill, Color outline = kNone,
                float ow = 0, float rot = 0) {
    return SpritePart{s, {cx, cy}, {w, h}, fill, outline, ow, rot};
}
SpritePart Ellipse(float cx, float cy, float w, float h, Color fill, Color outline = kNone,
                   float ow = 0) {
    return Part(Shape::Ellipse, cx, cy, w, h, fill, outline, ow);
}
SpritePart Box(float cx, float cy, float w, float h, Color fill, Color outline = kNone,
               float ow = 0) {
    return Part(Shape::Rect, cx, cy, w, h, fill, outline, ow);
}
SpritePart Round(float cx, float cy, float w, float h, Color fill, Color outline = kInk,
                 float ow = 3) {
    return Part(Shape::RoundedRect, cx, cy, w, h, fill, outline, ow);
}
SpritePart Line(float cx, float cy, float length, float width, float rot, Color colour) {
    return Part(Shape::Line, cx, cy, length, width, colour, kNone, 0, rot);
}
SpritePart Tri(float cx, float cy, float w, float h, float rot, Color fill, Color outline = kNone,
               float ow = 0) {
    return Part(Shape::Triangle, cx, cy, w, h, fill, outline, ow, rot);
}

Sprite Make(std::string name, std::vector<SpritePart> parts, std::string label = {},
            Color labelColor = kInk) {
    Sprite sprite;
    sprite.name = std::move(name);
    sprite.parts = std::move(parts);
    sprite.label = std::move(label);
    sprite.labelColor = labelColor;
    return sprite;
}

// --- Patients --------------------------------------------------------------------------------

const ArtCatalogue::PatientLook kLooks[7] = {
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

Sprite PatientBody(int p) {
    const auto& l = kLooks[p];
    std::vector<SpritePart> parts = {
        Box(0.5f, 0.93f, 0.14f, 0.14f, l.skin),                          // neck
        Round(0.5f, 0.45f, 0.56f, 0.90f, l.shirt, Darker(l.shirt), 4),   // torso
        Round(0.16f, 0.40f, 0.16f, 0.70f, l.shirt, Darker(l.shirt), 4),  // left arm, hanging
        Ellipse(0.16f, 0.04f, 0.13f, 0.10f, l.skin),                     // left hand
        Round(0.86f, 0.62f, 0.42f, 0.20f, l.shirt, Darker(l.shirt), 4),  // right arm, held out
        Round(1.00f, 0.62f, 0.10f, 0.17f, l.skin, Darker(l.skin), 2),    // right wrist
        Ellipse(0.5f, 0.60f, 0.20f, 0.18f, WithAlpha(kWhite, 0.9f)),     // shirt badge
    };
    return Make("patient" + std::to_string(p) + "-body", parts);
}

Sprite PatientHead(int p) {
    const auto& l = kLooks[p];
    std::vector<SpritePart> parts;
    if (l.hairStyle == 1)
        parts.push_back(Round(0.5f, 0.40f, 0.96f, 0.80f, l.hair, kNone, 0));  // long hair behind
    if (l.hairStyle == 3) {
        parts.push_back(Ellipse(0.06f, 0.50f, 0.22f, 0.36f, l.hair));  // pigtails
        parts.push_back(Ellipse(0.94f, 0.50f, 0.22f, 0.36f, l.hair));
    }
    parts.push_back(Ellipse(0.10f, 0.45f, 0.14f, 0.20f, l.skin, Darker(l.skin), 2));  // ears
    parts.push_back(Ellipse(0.90f, 0.45f, 0.14f, 0.20f, l.skin, Darker(l.skin), 2));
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
            parts.push_back(Tri(0.80f, 0.95f, 0.16f, 0.12f, 90, kRed));  // bow
            parts.push_back(Tri(0.92f, 0.95f, 0.16f, 0.12f, -90, kRed));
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
                parts.push_back(Tri(0.18f + i * 0.16f, 0.90f, 0.18f, 0.22f, 0, l.hair));
            break;
        case 5:
            parts.push_back(Round(0.5f, 0.84f, 0.80f, 0.22f, l.hair, kNone, 0));
            parts.push_back(Ellipse(0.5f, 0.98f, 0.30f, 0.20f, l.hair));  // bun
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
        parts.push_back(Ellipse(0.25f, 0.5f, 0.40f, 1.2f, kNone, kInk, 4));
        parts.push_back(Ellipse(0.75f, 0.5f, 0.40f, 1.2f, kNone, kInk, 4));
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
    const Color lip =
        p == 1 || p == 3 || p == 5 ? Color{0.90f, 0.30f, 0.40f, 1} : Color{0.75f, 0.35f, 0.35f, 1};
    const float width = 0.55f + 0.06f * static_cast<float>(p % 3);  // wider or narrower mouths
    std::vector<SpritePart> parts;
    switch (k) {
        case 0:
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
    std::vector<SpritePart> parts;
    const Vec2 box = ArtCatalogue::kPoseSize;
    const Vec2 origin = ArtCatalogue::kPoseCentre - box * 0.5f;  // the box's bottom left
    for (const ArtCatalogue::PosePart& pose : ArtCatalogue::kPose) {
        const std::string what = pose.part;
        const Sprite piece = what == "body"       ? PatientBody(p)
                             : what == "head"     ? PatientHead(p)
                             : what == "eyes"     ? PatientEyes(p)
                             : what == "eyebrows" ? PatientEyebrows(p)
                                                  : PatientLip(p, 0);
        const Vec2 lo = pose.at - pose.size * 0.5f - origin;
        for (SpritePart part : piece.parts) {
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
    std::vector<SpritePart> parts = {
        Round(0.47f, 0.5f, 0.90f, 0.60f, skin, Darker(skin), 4),  // upper arm and forearm
        Round(0.06f, 0.5f, 0.14f, 0.80f, sleeve, Darker(sleeve), 4),
    };
    const float open = 1.0f - static_cast<float>(frame) / 3.0f;  // fingers fold in over the frames
    parts.push_back(Ellipse(0.93f, 0.5f, 0.12f, 0.80f, skin, Darker(skin), 3));  // palm
    for (int i = 0; i < 4; ++i) {
        const float y = 0.22f + i * 0.19f;
        parts.push_back(
            Round(0.96f + 0.035f * open, y, 0.05f + 0.07f * open, 0.15f, skin, Darker(skin), 2));
    }
    parts.push_back(Round(0.90f, 0.92f, 0.08f, 0.14f, skin, Darker(skin), 2));  // thumb
    return Make("arm" + std::to_string(v) + "-" + std::to_string(frame), parts);
}

// --- Tools -------------------------------------------------------------------------------------

const std::map<std::string, Color>& ToolColours() {
    static const std::map<std::string, Color> colours = {
        {"bp-machine", {0.90f, 0.25f, 0.25f, 1}},   {"thermometer", {1.0f, 0.55f, 0.10f, 1}},
        {"stethoscope", {0.20f, 0.55f, 0.95f, 1}},  {"oxygen-mask", {0.30f, 0.80f, 0.85f, 1}},
        {"medicine", {0.85f, 0.30f, 0.80f, 1}},     {"tourniquet", {0.95f, 0.75f, 0.10f, 1}},
        {"wipe", {0.45f, 0.80f, 0.45f, 1}},         {"drip", {0.40f, 0.55f, 0.95f, 1}},
        {"drip-bottle", {0.80f, 0.20f, 0.30f, 1}},  {"blood-bottle", {0.70f, 0.05f, 0.10f, 1}},
        {"syringe", {0.25f, 0.65f, 0.90f, 1}},      {"plate", {0.55f, 0.45f, 0.90f, 1}},
        {"laser", {0.95f, 0.20f, 0.20f, 1}},        {"green-liquid", {0.25f, 0.85f, 0.30f, 1}},
        {"blue-dropper", {0.20f, 0.40f, 0.95f, 1}}, {"injection", {0.30f, 0.70f, 0.95f, 1}},
        {"cotton", {0.55f, 0.75f, 0.95f, 1}},       {"bandage", {0.95f, 0.70f, 0.50f, 1}},
        {"blood-test", {0.85f, 0.15f, 0.25f, 1}},   {"drop-injection", {0.95f, 0.60f, 0.20f, 1}},
    };
    return colours;
}

Sprite ToolBoard(const std::string& name, const std::string& tool, std::vector<SpritePart> inner,
                 std::string label = {}) {
    // Every tool icon sits on a round tile in its own colour, so tile, highlight and hint match.
    const Color c = ArtCatalogue::ToolColour(tool);
    std::vector<SpritePart> parts = {Ellipse(0.5f, 0.5f, 0.98f, 0.98f, WithAlpha(c, 0.25f), c, 5)};
    parts.insert(parts.end(), inner.begin(), inner.end());
    return Make(name, parts, std::move(label));
}

std::vector<SpritePart> BpMachineParts() {
    return {Round(0.35f, 0.45f, 0.40f, 0.30f, {0.25f, 0.35f, 0.75f, 1}),     // cuff
            Ellipse(0.68f, 0.62f, 0.34f, 0.34f, kWhite, kInk, 3),            // gauge
            Line(0.70f, 0.65f, 0.14f, 0.03f, 40, kRed),                      // needle
            Line(0.62f, 0.35f, 0.25f, 0.03f, -60, kInk),                     // tube
            Ellipse(0.70f, 0.20f, 0.18f, 0.22f, {0.20f, 0.20f, 0.22f, 1})};  // pump bulb
}
std::vector<SpritePart> ThermometerParts() {
    return {Round(0.5f, 0.55f, 0.16f, 0.70f, kWhite, kInk, 3),
            Ellipse(0.5f, 0.18f, 0.22f, 0.18f, kRed, kInk, 3),
            Box(0.5f, 0.40f, 0.06f, 0.34f, kRed)};
}
std::vector<SpritePart> StethoscopeParts(bool held) {
    std::vector<SpritePart> p = {Line(0.35f, 0.65f, 0.45f, 0.05f, 70, kInk),
                                 Line(0.65f, 0.65f, 0.45f, 0.05f, 110, kInk),
                                 Line(0.5f, 0.30f, 0.30f, 0.05f, 90, kInk),
                                 Ellipse(0.5f, 0.15f, 0.24f, 0.24f, kSteel, kInk, 3)};
    if (held)
        p.push_back(Ellipse(0.5f, 0.15f, 0.34f, 0.34f, kNone, {1, 1, 0.3f, 1},
                            5));  // shines when picked up
    return p;
}
std::vector<SpritePart> OxygenMaskParts() {
    return {Ellipse(0.5f, 0.55f, 0.55f, 0.45f, WithAlpha(kGlass, 0.9f), kInk, 3),
            Line(0.5f, 0.22f, 0.30f, 0.05f, 90, kSteel),
            Line(0.2f, 0.60f, 0.30f, 0.03f, 0, {0.2f, 0.6f, 0.3f, 1}),
            Line(0.8f, 0.60f, 0.30f, 0.03f, 0, {0.2f, 0.6f, 0.3f, 1})};
}
std::vector<SpritePart> MedicineParts() {
    return {Round(0.5f, 0.5f, 0.60f, 0.30f, {0.95f, 0.40f, 0.85f, 1}),
            Box(0.65f, 0.5f, 0.30f, 0.30f, kWhite), Line(0.5f, 0.5f, 0.30f, 0.02f, 90, kInk)};
}

// A five-pointed star: five spikes pointing out from a round middle, the first straight up.
std::vector<SpritePart> StarParts(Color fill, Color edge) {
    std::vector<SpritePart> parts;
    for (int k = 0; k < 5; ++k) {
        const float degrees = 72.0f * k;
        const float a = degrees * 3.14159265f / 180.0f;
        parts.push_back(Tri(0.5f - 0.24f * std::sin(a), 0.5f + 0.24f * std::cos(a), 0.38f, 0.50f,
                            degrees, fill, edge, 3));
    }
    parts.push_back(Ellipse(0.5f, 0.5f, 0.42f, 0.42f, fill));
    return parts;
}

// --- Registry ----------------------------------------------------------------------------------

using Builder = std::function<Sprite()>;

void AddFixed(std::map<std::string, Builder>& m, const std::string& name,
              std::vector<SpritePart> parts, std::string label = {}, Color labelColor = kInk) {
    m[name] = [=] { return Make(name, parts, label, labelColor); };
}

std::map<std::string, Builder> BuildRegistry() {
    std::map<std::string, Builder> m;
    for (int p = 0; p < 7; ++p) {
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

    // Tool icons on their tiles.
    m["tool-bp-machine"] = [] {
        return ToolBoard("tool-bp-machine", "bp-machine", BpMachineParts());
    };
    m["tool-thermometer"] = [] {
        return ToolBoard("tool-thermometer", "thermometer", ThermometerParts());
    };
    m["tool-stethoscope"] = [] {
        return ToolBoard("tool-stethoscope", "stethoscope", StethoscopeParts(false));
    };
    m["tool-stethoscope-held"] = [] {
        return ToolBoard("tool-stethoscope-held", "stethoscope", StethoscopeParts(true));
    };
    m["tool-oxygen-mask"] = [] {
        return ToolBoard("tool-oxygen-mask", "oxygen-mask", OxygenMaskParts());
    };
    m["tool-medicine"] = [] { return ToolBoard("tool-medicine", "medicine", MedicineParts()); };
    m["tool-tourniquet"] = [] {
        return ToolBoard("tool-tourniquet", "tourniquet",
                         {Round(0.5f, 0.5f, 0.80f, 0.18f, {0.95f, 0.75f, 0.10f, 1}),
                          Box(0.5f, 0.5f, 0.16f, 0.26f, kInk)});
    };
    m["tool-wipe"] = [] {
        return ToolBoard(
            "tool-wipe", "wipe",
            {Round(0.5f, 0.5f, 0.55f, 0.45f, kWhite), Line(0.5f, 0.5f, 0.4f, 0.03f, 30, kSteel)},
            "+");
    };
    m["tool-wipe-held"] = [] {
        return ToolBoard("tool-wipe-held", "wipe",
                         {Round(0.5f, 0.5f, 0.62f, 0.32f, {0.85f, 0.97f, 0.85f, 1})}, "+");
    };
    m["tool-drip"] = [] {
        return ToolBoard("tool-drip", "drip",
                         {Line(0.45f, 0.55f, 0.55f, 0.04f, 60, {0.6f, 0.8f, 1, 1}),
                          Line(0.72f, 0.22f, 0.25f, 0.03f, -30, kSteel),
                          Round(0.3f, 0.78f, 0.18f, 0.12f, kWhite)});
    };
    m["tool-drip-bottle"] = [] {
        return ToolBoard("tool-drip-bottle", "drip-bottle",
                         {Round(0.5f, 0.45f, 0.40f, 0.60f, WithAlpha(kGlass, 0.9f)),
                          Box(0.5f, 0.82f, 0.18f, 0.10f, kSteel)});
    };
    m["tool-blood-bottle"] = [] {
        return ToolBoard("tool-blood-bottle", "blood-bottle",
                         {Round(0.5f, 0.45f, 0.40f, 0.60f, WithAlpha(kGlass, 0.9f)),
                          Round(0.5f, 0.35f, 0.36f, 0.38f, kBlood, kNone, 0),
                          Box(0.5f, 0.82f, 0.18f, 0.10f, kSteel)});
    };
    m["tool-syringe"] = [] {
        return ToolBoard(
            "tool-syringe", "syringe",
            {Round(0.5f, 0.5f, 0.18f, 0.55f, WithAlpha(kGlass, 0.9f)),
             Line(0.5f, 0.15f, 0.16f, 0.02f, 90, kSteel), Box(0.5f, 0.85f, 0.30f, 0.05f, kInk)});
    };
    m["tool-plate"] = [] {
        return ToolBoard("tool-plate", "plate",
                         {Box(0.5f, 0.5f, 0.80f, 0.30f, WithAlpha(kGlass, 0.95f), kInk, 2)});
    };
    m["tool-laser"] = [] {
        return ToolBoard("tool-laser", "laser",
                         {Round(0.45f, 0.55f, 0.55f, 0.22f, {0.3f, 0.3f, 0.35f, 1}),
                          Tri(0.80f, 0.55f, 0.16f, 0.18f, -90, kRed)});
    };
    m["tool-green-liquid"] = [] {
        return ToolBoard("tool-green-liquid", "green-liquid",
                         {Round(0.5f, 0.42f, 0.40f, 0.50f, {0.3f, 0.85f, 0.35f, 0.9f}),
                          Box(0.5f, 0.75f, 0.16f, 0.18f, kSteel)});
    };
    m["tool-blue-dropper"] = [] {
        return ToolBoard("tool-blue-dropper", "blue-dropper",
                         {Line(0.5f, 0.40f, 0.50f, 0.08f, 90, WithAlpha(kGlass, 0.9f)),
                          Ellipse(0.5f, 0.78f, 0.22f, 0.22f, {0.2f, 0.4f, 0.95f, 1})});
    };
    m["tool-injection"] = [] {
        return ToolBoard(
            "tool-injection", "injection",
            {Round(0.5f, 0.5f, 0.55f, 0.16f, WithAlpha(kGlass, 0.9f)),
             Line(0.12f, 0.5f, 0.18f, 0.02f, 0, kSteel), Box(0.84f, 0.5f, 0.05f, 0.26f, kInk)});
    };
    m["tool-cotton"] = [] {
        return ToolBoard("tool-cotton", "cotton",
                         {Ellipse(0.42f, 0.5f, 0.34f, 0.30f, kWhite, kSteel, 2),
                          Ellipse(0.60f, 0.55f, 0.32f, 0.28f, kWhite, kSteel, 2)});
    };
    m["tool-bandage"] = [] {
        return ToolBoard("tool-bandage", "bandage",
                         {Round(0.5f, 0.5f, 0.70f, 0.24f, {0.95f, 0.75f, 0.55f, 1}),
                          Box(0.5f, 0.5f, 0.22f, 0.18f, {1, 0.9f, 0.8f, 1})});
    };
    m["tool-blood-test-injection"] = [] {
        return ToolBoard("tool-blood-test-injection", "blood-test",
                         {Round(0.5f, 0.5f, 0.18f, 0.55f, WithAlpha(kGlass, 0.9f)),
                          Line(0.5f, 0.15f, 0.16f, 0.02f, 90, kSteel)});
    };
    m["tool-drop-injection"] = [] {
        return ToolBoard("tool-drop-injection", "drop-injection",
                         {Round(0.5f, 0.5f, 0.18f, 0.55f, WithAlpha(kGlass, 0.9f)),
                          Ellipse(0.5f, 0.85f, 0.20f, 0.12f, kRed)},
                         "");
    };

    // Tools in use, on the patient.
    AddFixed(m, "bp-cuff",
             {Round(0.5f, 0.5f, 1, 1, {0.25f, 0.35f, 0.75f, 1}),
              Box(0.5f, 0.5f, 0.1f, 1, {0.9f, 0.9f, 0.9f, 1})});
    AddFixed(m, "bp-gauge",
             {Ellipse(0.5f, 0.5f, 1, 1, kWhite, kInk, 5), Ellipse(0.5f, 0.5f, 0.1f, 0.1f, kInk)});
    AddFixed(m, "bp-needle", {Line(0.5f, 0.5f, 1, 0.06f, 0, kRed)});
    AddFixed(m, "bp-pump",
             {Ellipse(0.5f, 0.42f, 0.9f, 0.8f, {0.20f, 0.20f, 0.22f, 1}),
              Box(0.5f, 0.92f, 0.2f, 0.16f, kSteel)},
             "PUMP", kWhite);
    AddFixed(m, "bp-pump-pressed",
             {Ellipse(0.5f, 0.36f, 1.0f, 0.6f, {0.30f, 0.30f, 0.34f, 1}),
              Box(0.5f, 0.80f, 0.2f, 0.16f, kSteel)},
             "PUMP", kWhite);
    AddFixed(m, "bp-too-fast", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kRed, 0.35f), kRed, 4)}, "!");
    AddFixed(
        m, "thermometer-in-mouth",
        {Round(0.5f, 0.5f, 1, 0.5f, kWhite, kInk, 3), Ellipse(0.06f, 0.5f, 0.14f, 0.7f, kRed)});
    AddFixed(m, "thermometer-column", {Box(0.5f, 0.5f, 1, 1, kRed)});
    AddFixed(m, "stethoscope-on-chest", StethoscopeParts(false));
    AddFixed(m, "heart-monitor",
             {Round(0.5f, 0.5f, 1, 1, {0.15f, 0.18f, 0.22f, 1}, kSteel, 6),
              Box(0.5f, 0.55f, 0.86f, 0.66f, {0.05f, 0.20f, 0.10f, 1})});
    AddFixed(m, "heart-line",
             {Line(0.15f, 0.5f, 0.3f, 0.05f, 0, {0.3f, 1, 0.4f, 1}),
              Line(0.38f, 0.7f, 0.3f, 0.05f, 70, {0.3f, 1, 0.4f, 1}),
              Line(0.52f, 0.35f, 0.4f, 0.05f, -70, {0.3f, 1, 0.4f, 1}),
              Line(0.82f, 0.5f, 0.36f, 0.05f, 0, {0.3f, 1, 0.4f, 1})});
    AddFixed(m, "slow-down", {Round(0.5f, 0.5f, 1, 1, {1, 0.85f, 0.2f, 1}, kRed, 6)}, "SLOW DOWN!",
             kRed);
    AddFixed(m, "oxygen-mask-on", OxygenMaskParts());
    AddFixed(m, "oxygen-flow",
             {Ellipse(0.3f, 0.3f, 0.25f, 0.25f, WithAlpha(kGlass, 0.8f)),
              Ellipse(0.6f, 0.6f, 0.3f, 0.3f, WithAlpha(kGlass, 0.7f)),
              Ellipse(0.4f, 0.85f, 0.2f, 0.2f, WithAlpha(kGlass, 0.6f))},
             "O2");
    AddFixed(m, "tablet-in-mouth", MedicineParts());
    AddFixed(m, "tourniquet-on-arm", {Round(0.5f, 0.5f, 1, 1, {0.95f, 0.75f, 0.10f, 1})});
    AddFixed(m, "tourniquet-loose-overlay",
             {Round(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.5f), kNone, 0)});
    AddFixed(m, "tourniquet-knot",
             {Tri(0.3f, 0.5f, 0.5f, 0.7f, 90, {0.85f, 0.60f, 0.05f, 1}),
              Tri(0.7f, 0.5f, 0.5f, 0.7f, -90, {0.85f, 0.60f, 0.05f, 1})});
    AddFixed(m, "wipe-on-arm",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({0.7f, 0.95f, 0.7f, 1}, 0.5f))});
    AddFixed(m, "clean-skin", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.7f))});
    AddFixed(m, "veins",
             {Line(0.5f, 0.5f, 1, 0.12f, 0, {0.35f, 0.40f, 0.85f, 1}),
              Line(0.3f, 0.62f, 0.5f, 0.10f, 15, {0.35f, 0.40f, 0.85f, 1}),
              Line(0.7f, 0.38f, 0.5f, 0.10f, 15, {0.35f, 0.40f, 0.85f, 1})});
    AddFixed(m, "veins-clean", {Ellipse(0.5f, 0.5f, 1, 1, kWhite)});
    AddFixed(m, "drip-in-vein",
             {Round(0.5f, 0.5f, 1, 0.5f, kWhite, kInk, 2), Box(0.3f, 0.15f, 0.05f, 0.3f, kSteel)});
    AddFixed(m, "drip-pipe", {Line(0.5f, 0.5f, 1.4f, 0.04f, 45, {0.8f, 0.9f, 1, 1})});
    AddFixed(m, "drip-pipe-blood", {Line(0.5f, 0.5f, 1.4f, 0.05f, 45, kBlood)});
    AddFixed(m, "blood-flow", {Ellipse(0.5f, 0.5f, 0.5f, 1, kBlood)});
    AddFixed(m, "blood-bottle-on-stand",
             {Round(0.5f, 0.45f, 0.7f, 0.8f, WithAlpha(kGlass, 0.9f), kInk, 3),
              Box(0.5f, 0.92f, 0.3f, 0.12f, kSteel)});
    AddFixed(m, "blood-in-bottle", {Round(0.5f, 0.5f, 1, 1, kBlood, kNone, 0)});
    AddFixed(m, "drip-stand",
             {Box(0.5f, 0.5f, 0.25f, 1, kSteel), Box(0.5f, 0.99f, 1, 0.02f, kSteel)});
    AddFixed(m, "remove-drip", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.85f), kRed, 5)},
             "OUT", kRed);
    AddFixed(m, "plastic-bag",
             {Round(0.5f, 0.45f, 0.9f, 0.85f, WithAlpha({0.85f, 0.9f, 1, 1}, 0.7f), kSteel, 4),
              Line(0.5f, 0.92f, 0.5f, 0.06f, 0, kSteel)},
             "BAG");
    AddFixed(
        m, "squeeze-control",
        {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({1, 1, 0.5f, 1}, 0.7f), {0.9f, 0.7f, 0.1f, 1}, 5)},
        "SQUEEZE");
    AddFixed(m, "vein-control",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({0.6f, 0.7f, 1, 1}, 0.5f),
                      {0.35f, 0.40f, 0.85f, 1}, 5)},
             "TAP");
    AddFixed(m, "arm-sleeve-cuff", {Round(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.35f), kNone, 0)});
    AddFixed(m, "elbow-crease", {Round(0.5f, 0.5f, 0.2f, 0.9f, WithAlpha(kInk, 0.25f), kNone, 0)});
    AddFixed(m, "wristband", {Round(0.5f, 0.5f, 1, 1, kWhite, {0.3f, 0.6f, 0.9f, 1}, 3)}, "ID");
    AddFixed(m, "skin-shine", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.18f))});
    AddFixed(m, "mole", {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.22f, 0.15f, 1})});
    AddFixed(m, "pulse-spot", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kRed, 0.15f))});
    AddFixed(m, "sparkle",
             {Tri(0.5f, 0.5f, 0.4f, 1, 0, {1, 0.95f, 0.4f, 1}),
              Tri(0.5f, 0.5f, 0.4f, 1, 90, {1, 0.95f, 0.4f, 1})});

    // Stage 4 and 5.
    AddFixed(m, "microscope",
             {Box(0.5f, 0.06f, 0.8f, 0.1f, {0.25f, 0.25f, 0.3f, 1}),
              Line(0.3f, 0.5f, 0.8f, 0.12f, 80, {0.3f, 0.3f, 0.35f, 1}),
              Round(0.6f, 0.75f, 0.22f, 0.45f, {0.9f, 0.9f, 0.95f, 1}),
              Box(0.55f, 0.32f, 0.7f, 0.06f, {0.25f, 0.25f, 0.3f, 1}),
              Round(0.66f, 0.98f, 0.14f, 0.08f, kInk)},
             "");
    AddFixed(m, "syringe-in-use",
             {Round(0.5f, 0.5f, 0.5f, 0.7f, WithAlpha(kGlass, 0.9f), kInk, 3),
              Box(0.5f, 0.07f, 0.06f, 0.14f, kSteel)});
    AddFixed(m, "syringe-handle",
             {Box(0.5f, 0.3f, 0.2f, 0.6f, kSteel), Box(0.5f, 0.9f, 1, 0.2f, kInk)}, "PUSH", kWhite);
    AddFixed(m, "syringe-cover", {Round(0.5f, 0.5f, 1, 1, {0.9f, 0.9f, 0.9f, 1})});
    AddFixed(m, "blood-in-syringe", {Box(0.5f, 0.5f, 1, 1, kBlood)});
    AddFixed(m, "blood-drop", {Ellipse(0.5f, 0.5f, 1, 1, kBlood)});
    AddFixed(m, "plate-in-microscope",
             {Box(0.5f, 0.5f, 1, 0.4f, WithAlpha(kGlass, 0.95f), kInk, 2),
              Ellipse(0.5f, 0.5f, 0.2f, 0.3f, kBlood)});
    for (int k = 1; k <= 6; ++k) {
        const Color c = k % 3 == 1   ? Color{0.45f, 0.75f, 0.20f, 1}
                        : k % 3 == 2 ? Color{0.30f, 0.45f, 0.90f, 1}
                                     : Color{0.75f, 0.30f, 0.75f, 1};
        AddFixed(
            m, "bacterium" + std::to_string(k),
            {Ellipse(0.5f, 0.5f, 0.8f, 0.6f, c, Darker(c), 4),
             Ellipse(0.38f, 0.58f, 0.12f, 0.14f, kWhite),
             Ellipse(0.62f, 0.58f, 0.12f, 0.14f, kWhite), Ellipse(0.38f, 0.56f, 0.06f, 0.08f, kInk),
             Ellipse(0.62f, 0.56f, 0.06f, 0.08f, kInk),
             Line(0.1f, 0.3f, 0.25f, 0.05f, 30, Darker(c)),
             Line(0.9f, 0.3f, 0.25f, 0.05f, -30, Darker(c))});
    }
    AddFixed(m, "bacterium-burst",
             {Tri(0.5f, 0.5f, 1, 1, 0, WithAlpha({1, 0.9f, 0.3f, 1}, 0.8f)),
              Tri(0.5f, 0.5f, 1, 1, 180, WithAlpha({1, 0.6f, 0.2f, 1}, 0.8f))});
    AddFixed(m, "magnifier-glass",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kGlass, 0.25f), {0.25f, 0.25f, 0.3f, 1}, 10)});
    AddFixed(m, "laser-beam", {Line(0.5f, 0.5f, 1, 0.3f, 0, {1, 0.2f, 0.2f, 0.9f})});
    AddFixed(m, "green-splash", {Ellipse(0.5f, 0.5f, 1, 0.7f, {0.3f, 0.9f, 0.35f, 0.8f})});
    AddFixed(m, "blue-splash", {Ellipse(0.5f, 0.5f, 1, 0.7f, {0.25f, 0.45f, 1, 0.8f})});
    AddFixed(m, "droplet",
             {Ellipse(0.5f, 0.4f, 0.7f, 0.8f, {0.25f, 0.45f, 1, 1}),
              Tri(0.5f, 0.8f, 0.5f, 0.4f, 0, {0.25f, 0.45f, 1, 1})});
    AddFixed(m, "dropper-button", {Ellipse(0.5f, 0.5f, 1, 1, {0.2f, 0.4f, 0.95f, 1}, kInk, 4)},
             "PRESS", kWhite);
    AddFixed(m, "dropper-button-pressed",
             {Ellipse(0.5f, 0.5f, 0.8f, 0.8f, {0.1f, 0.25f, 0.7f, 1}, kInk, 4)}, "PRESS", kWhite);

    // Stage 6 and 7.
    AddFixed(m, "medicine-bottle",
             {Round(0.5f, 0.42f, 0.7f, 0.75f, {0.6f, 0.85f, 1, 0.9f}, kInk, 3),
              Box(0.5f, 0.9f, 0.4f, 0.16f, {0.9f, 0.2f, 0.3f, 1})},
             "Rx");
    AddFixed(m, "plunger-injection",
             {Round(0.5f, 0.5f, 0.4f, 0.75f, WithAlpha(kGlass, 0.9f), kInk, 3),
              Box(0.5f, 0.05f, 0.06f, 0.12f, kSteel), Box(0.5f, 0.95f, 0.8f, 0.08f, kInk)});
    AddFixed(m, "injection-on-hand",
             {Round(0.5f, 0.5f, 1, 0.3f, WithAlpha(kGlass, 0.9f), kInk, 3),
              Line(0.02f, 0.5f, 0.1f, 0.05f, 0, kSteel)});
    AddFixed(m, "cotton-mark", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.6f))});
    AddFixed(m, "cotton-fill", {Ellipse(0.5f, 0.5f, 1, 1, {0.95f, 0.95f, 1, 1})});
    AddFixed(m, "blood-tube", {Round(0.5f, 0.5f, 0.5f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)});
    AddFixed(m, "blood-tube-fill", {Round(0.5f, 0.5f, 0.45f, 1, kBlood, kNone, 0)});
    AddFixed(m, "single-stand",
             {Box(0.5f, 0.2f, 1, 0.15f, {0.55f, 0.35f, 0.2f, 1}),
              Box(0.5f, 0.6f, 0.1f, 0.8f, {0.55f, 0.35f, 0.2f, 1})});
    AddFixed(m, "triple-stand",
             {Box(0.5f, 0.15f, 1, 0.12f, {0.55f, 0.35f, 0.2f, 1}),
              Box(0.5f, 0.55f, 1, 0.08f, {0.55f, 0.35f, 0.2f, 1})});
    AddFixed(m, "test-tube-O", {Round(0.5f, 0.5f, 0.6f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)}, "O");
    AddFixed(m, "test-tube-B", {Round(0.5f, 0.5f, 0.6f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)}, "B");
    AddFixed(m, "test-tube-A", {Round(0.5f, 0.5f, 0.6f, 1, WithAlpha(kGlass, 0.9f), kInk, 3)}, "A");
    AddFixed(m, "tube-drop", {Ellipse(0.5f, 0.5f, 1, 1, kBlood)});
    AddFixed(m, "tube-reagent", {Round(0.5f, 0.5f, 1, 1, {0.9f, 0.5f, 0.6f, 0.8f}, kNone, 0)});
    AddFixed(m, "drop-button", {Ellipse(0.5f, 0.5f, 1, 1, kRed, kInk, 4)}, "DROP", kWhite);
    AddFixed(m, "timer",
             {Ellipse(0.5f, 0.45f, 0.9f, 0.9f, kWhite, kInk, 5),
              Line(0.5f, 0.6f, 0.3f, 0.05f, 90, kInk), Box(0.5f, 0.97f, 0.2f, 0.08f, kInk)},
             "");

    // Effects: each marks a symptom where a tool is needed, and goes when the tool has done its
    // work.
    AddFixed(m, "effect-pressure", {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kRed, 0.35f), kRed, 3)},
             "!", kRed);
    AddFixed(m, "effect-fever",
             {Round(0.5f, 0.5f, 1, 1, WithAlpha({1, 0.45f, 0.1f, 1}, 0.45f), kNone, 0),
              Ellipse(0.88f, 0.35f, 0.10f, 0.5f, {0.55f, 0.80f, 1, 0.9f})});
    AddFixed(m, "effect-heart",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({1, 0.3f, 0.5f, 1}, 0.30f)),
              Ellipse(0.38f, 0.58f, 0.34f, 0.34f, kRed), Ellipse(0.62f, 0.58f, 0.34f, 0.34f, kRed),
              Tri(0.5f, 0.38f, 0.56f, 0.36f, 180, kRed)});
    AddFixed(m, "effect-breath",
             {Ellipse(0.3f, 0.5f, 0.45f, 0.6f, WithAlpha(kSteel, 0.7f)),
              Ellipse(0.65f, 0.6f, 0.5f, 0.7f, WithAlpha(kSteel, 0.6f))});
    AddFixed(m, "effect-tummy",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha({0.5f, 0.8f, 0.2f, 1}, 0.35f))}, "~",
             {0.3f, 0.5f, 0.1f, 1});
    AddFixed(m, "attach-pop", {Ellipse(0.5f, 0.5f, 1, 1, kNone, {1, 1, 0.6f, 1}, 8)});

    // Hints and highlights.
    AddFixed(m, "hint-hand",
             {Round(0.5f, 0.35f, 0.55f, 0.50f, kWhite, kInk, 4),
              Round(0.38f, 0.78f, 0.16f, 0.44f, kWhite, kInk, 4),
              Round(0.62f, 0.60f, 0.14f, 0.20f, kWhite, kInk, 3),
              Round(0.76f, 0.55f, 0.14f, 0.18f, kWhite, kInk, 3)});
    for (const auto& [tool, colour] : ToolColours()) {
        AddFixed(m, "highlight-" + tool,
                 {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(colour, 0.25f), colour, 6),
                  Ellipse(0.5f, 0.5f, 0.7f, 0.7f, kNone, WithAlpha(kWhite, 0.8f), 3)});
    }

    // Controls.
    AddFixed(m, "tray",
             {Round(0.5f, 0.5f, 1, 1, {0.97f, 0.97f, 1, 0.92f}, {0.6f, 0.7f, 0.85f, 1}, 6)});
    AddFixed(m, "button-setting",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.55f, 0.95f, 1}, kWhite, 5),
              Ellipse(0.5f, 0.5f, 0.4f, 0.4f, kWhite),
              Ellipse(0.5f, 0.5f, 0.16f, 0.16f, {0.35f, 0.55f, 0.95f, 1})});
    AddFixed(m, "button-sound-on",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.30f, 0.80f, 0.45f, 1}, kWhite, 5),
              Box(0.38f, 0.5f, 0.16f, 0.24f, kWhite), Tri(0.52f, 0.5f, 0.30f, 0.40f, 90, kWhite)},
             "");
    AddFixed(m, "button-sound-off",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.65f, 0.65f, 0.68f, 1}, kWhite, 5),
              Box(0.38f, 0.5f, 0.16f, 0.24f, kWhite), Tri(0.52f, 0.5f, 0.30f, 0.40f, 90, kWhite),
              Line(0.5f, 0.5f, 0.8f, 0.08f, 45, kRed)},
             "");
    AddFixed(m, "button-home",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.95f, 0.60f, 0.20f, 1}, kWhite, 5),
              Tri(0.5f, 0.62f, 0.5f, 0.25f, 0, kWhite), Box(0.5f, 0.40f, 0.34f, 0.26f, kWhite)},
             "");
    AddFixed(m, "popup-dim", {Box(0.5f, 0.5f, 1, 1, {0, 0, 0, 0.45f})});
    AddFixed(m, "popup-panel",
             {Round(0.5f, 0.5f, 1, 1, {1, 0.98f, 0.92f, 1}, {0.35f, 0.55f, 0.95f, 1}, 10),
              Round(0.5f, 0.90f, 0.6f, 0.16f, {0.35f, 0.55f, 0.95f, 1}, kNone, 0),
              Box(0.11f, 0.88f, 0.03f, 0.12f, kRed), Box(0.11f, 0.88f, 0.07f, 0.05f, kRed)},
             "");
    AddFixed(m, "button-ok", {Round(0.5f, 0.5f, 1, 1, {0.30f, 0.80f, 0.45f, 1}, kWhite, 5)}, "OK",
             kWhite);
    AddFixed(m, "ad-notice", {Round(0.5f, 0.5f, 1, 1, {0.1f, 0.1f, 0.15f, 0.85f}, kWhite, 3)}, "",
             kWhite);

    // The ad controller's panels: the loading panel dims the whole screen behind a card with
    // three dots under its text; the no-ad card is light, with a warning sign left of its text.
    AddFixed(m, "ad-loading-panel",
             {Box(0.5f, 0.5f, 1, 1, {0.03f, 0.04f, 0.08f, 0.72f}),
              Round(0.5f, 0.5f, 0.38f, 0.30f, {0.12f, 0.14f, 0.22f, 1}, kWhite, 4),
              Ellipse(0.46f, 0.43f, 0.018f, 0.032f, {1.0f, 0.83f, 0.2f, 1}),
              Ellipse(0.50f, 0.43f, 0.018f, 0.032f, {1.0f, 0.83f, 0.2f, 0.75f}),
              Ellipse(0.54f, 0.43f, 0.018f, 0.032f, {1.0f, 0.83f, 0.2f, 0.5f})});
    AddFixed(
        m, "ad-no-ad-card",
        {Round(0.5f, 0.5f, 1, 1, {1.0f, 0.97f, 0.90f, 1}, {0.95f, 0.55f, 0.15f, 1}, 6),
         Ellipse(0.1f, 0.5f, 0.14f, 0.62f, {0.95f, 0.55f, 0.15f, 1}),
         Box(0.1f, 0.57f, 0.022f, 0.28f, kWhite), Ellipse(0.1f, 0.33f, 0.026f, 0.11f, kWhite)});

    // The rate-us dialog: gold stars on a light panel, and buttons whose words a child can read.
    AddFixed(m, "rating-panel",
             {Round(0.5f, 0.5f, 1, 1, {1, 0.98f, 0.92f, 1}, {0.95f, 0.70f, 0.15f, 1}, 10),
              Round(0.5f, 0.93f, 0.5f, 0.08f, {0.95f, 0.70f, 0.15f, 1}, kNone, 0)});
    AddFixed(m, "star-filled", StarParts({1.0f, 0.80f, 0.10f, 1}, {0.80f, 0.50f, 0.05f, 1}));
    AddFixed(m, "star-empty", StarParts({0.88f, 0.88f, 0.90f, 1}, {0.55f, 0.55f, 0.60f, 1}));
    AddFixed(m, "star-shine",
             {Ellipse(0.5f, 0.5f, 1, 1, WithAlpha(kWhite, 0.85f)),
              Ellipse(0.5f, 0.5f, 0.4f, 0.4f, kWhite)});
    AddFixed(m, "star-glow", {Round(0.5f, 0.5f, 1, 1, {1.0f, 0.92f, 0.55f, 0.45f}, kNone, 0)});
    AddFixed(m, "button-rate", {Round(0.5f, 0.5f, 1, 1, {0.30f, 0.80f, 0.45f, 1}, kWhite, 5)},
             "RATE", kWhite);
    AddFixed(m, "button-not-now", {Round(0.5f, 0.5f, 1, 1, {0.55f, 0.58f, 0.66f, 1}, kWhite, 5)},
             "NOT NOW", kWhite);

    // The promotion button: a bright frame around the downloaded picture, and what the picture's
    // place shows until one arrives.
    AddFixed(m, "cross-promo-frame",
             {Round(0.5f, 0.5f, 1, 1, {1.0f, 0.85f, 0.25f, 1}, {0.95f, 0.45f, 0.15f, 1}, 8)});
    AddFixed(m, "cross-promo-picture", {Round(0.5f, 0.5f, 1, 1, {0.86f, 0.92f, 1.0f, 1}, kNone, 0)},
             "?", kInk);

    // Backgrounds: [0] exam room, [1] treatment room, [2] treatment room (short route), [3] lab
    // bench, [4] under the microscope, [5] blood lab.
    AddFixed(m, "background-exam-room",
             {Box(0.5f, 0.6f, 1, 0.8f, {0.80f, 0.92f, 0.98f, 1}),
              Box(0.5f, 0.1f, 1, 0.2f, {0.75f, 0.62f, 0.48f, 1}),
              Round(0.12f, 0.75f, 0.14f, 0.22f, kWhite, {0.6f, 0.7f, 0.85f, 1}, 4),
              Box(0.12f, 0.75f, 0.03f, 0.12f, kRed), Box(0.12f, 0.75f, 0.07f, 0.05f, kRed)});
    AddFixed(m, "background-treatment-room",
             {Box(0.5f, 0.6f, 1, 0.8f, {0.88f, 0.96f, 0.88f, 1}),
              Box(0.5f, 0.1f, 1, 0.2f, {0.70f, 0.70f, 0.75f, 1}),
              Round(0.5f, 0.45f, 0.9f, 0.28f, {0.95f, 0.95f, 1, 1}, kSteel, 4)});
    AddFixed(m, "background-treatment-room-2",
             {Box(0.5f, 0.6f, 1, 0.8f, {0.98f, 0.90f, 0.94f, 1}),
              Box(0.5f, 0.1f, 1, 0.2f, {0.70f, 0.70f, 0.75f, 1}),
              Round(0.5f, 0.45f, 0.9f, 0.28f, {0.95f, 0.95f, 1, 1}, kSteel, 4)});
    AddFixed(m, "background-lab-bench",
             {Box(0.5f, 0.6f, 1, 0.8f, {0.92f, 0.90f, 0.98f, 1}),
              Box(0.5f, 0.12f, 1, 0.24f, {0.55f, 0.40f, 0.28f, 1})});
    AddFixed(m, "background-microscope-view",
             {Box(0.5f, 0.5f, 1, 1, {0.05f, 0.05f, 0.08f, 1}),
              Ellipse(0.5f, 0.5f, 0.62f, 1.1f, {0.98f, 0.80f, 0.80f, 1}),
              Ellipse(0.35f, 0.6f, 0.05f, 0.08f, {0.9f, 0.4f, 0.45f, 1}),
              Ellipse(0.62f, 0.3f, 0.06f, 0.1f, {0.9f, 0.4f, 0.45f, 1})});
    AddFixed(m, "background-blood-lab",
             {Box(0.5f, 0.6f, 1, 0.8f, {0.90f, 0.95f, 1.0f, 1}),
              Box(0.5f, 0.12f, 1, 0.24f, {0.85f, 0.85f, 0.90f, 1})});

    // The patient selection screen: a white card for each patient, big arrows.
    AddFixed(m, "select-card",
             {Round(0.5f, 0.5f, 1, 1, {1, 1, 1, 0.97f}, {0.35f, 0.55f, 0.95f, 1}, 8),
              Round(0.5f, 0.11f, 0.92f, 0.15f, {0.88f, 0.93f, 1, 1}, kNone, 0)});
    AddFixed(m, "button-arrow-next",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.55f, 0.95f, 1}, kWhite, 6),
              Tri(0.56f, 0.5f, 0.46f, 0.50f, -90, kWhite)});
    AddFixed(m, "button-arrow-previous",
             {Ellipse(0.5f, 0.5f, 1, 1, {0.35f, 0.55f, 0.95f, 1}, kWhite, 6),
              Tri(0.44f, 0.5f, 0.46f, 0.50f, 90, kWhite)});
    // The screens' loading overlay: dark, under white words.
    AddFixed(m, "loading-overlay", {Box(0.5f, 0.5f, 1, 1, {0.08f, 0.10f, 0.20f, 0.88f})});
    // The patient detail screen: a white card with a soft blue edge, a green next button with
    // white words.
    AddFixed(m, "detail-card",
             {Round(0.5f, 0.5f, 1, 1, {1, 1, 1, 0.97f}, {0.35f, 0.55f, 0.95f, 1}, 8)});
    AddFixed(m, "detail-next",
             {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.55f, 0.25f, 1}, kWhite, 6),
              Tri(0.86f, 0.5f, 0.12f, 0.30f, -90, kWhite)});  // its word is a label node
    // The start-up screens: the logo on a deep blue sky, the tap-to-start screen with its
    // ambulance and big green button, and the loading screens' beating heart on dark blue.
    AddFixed(m, "logo-background",
             {Box(0.5f, 0.5f, 1, 1, {0.12f, 0.28f, 0.62f, 1}),
              Ellipse(0.5f, 0.56f, 0.5f, 0.8f, {0.20f, 0.40f, 0.78f, 1})});
    AddFixed(m, "logo-emblem",
             {Ellipse(0.5f, 0.5f, 1, 1, kWhite, {0.95f, 0.70f, 0.15f, 1}, 10),
              Box(0.5f, 0.5f, 0.20f, 0.60f, kRed), Box(0.5f, 0.5f, 0.60f, 0.20f, kRed),
              Ellipse(0.5f, 0.5f, 0.12f, 0.12f, kWhite)});
    AddFixed(
        m, "start-background",
        {Box(0.5f, 0.6f, 1, 0.8f, {0.78f, 0.90f, 1.0f, 1}),
         Box(0.5f, 0.1f, 1, 0.2f, {0.45f, 0.75f, 0.40f, 1}),
         Ellipse(0.15f, 0.82f, 0.16f, 0.12f, kWhite), Ellipse(0.80f, 0.88f, 0.20f, 0.10f, kWhite)});
    AddFixed(
        m, "start-ambulance",
        {Round(0.42f, 0.52f, 0.70f, 0.56f, kWhite, kInk, 5),
         Round(0.86f, 0.42f, 0.22f, 0.36f, kWhite, kInk, 5),
         Round(0.88f, 0.52f, 0.14f, 0.14f, kGlass, kInk, 3), Box(0.42f, 0.56f, 0.08f, 0.28f, kRed),
         Box(0.42f, 0.56f, 0.24f, 0.09f, kRed),
         Box(0.22f, 0.86f, 0.10f, 0.06f, {0.25f, 0.50f, 1.0f, 1}),
         Ellipse(0.24f, 0.18f, 0.18f, 0.26f, kInk), Ellipse(0.24f, 0.18f, 0.08f, 0.12f, kSteel),
         Ellipse(0.76f, 0.18f, 0.18f, 0.26f, kInk), Ellipse(0.76f, 0.18f, 0.08f, 0.12f, kSteel)});
    AddFixed(m, "button-tap-start", {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.55f, 0.25f, 1}, kWhite, 8)},
             "TAP TO START", kWhite);
    AddFixed(m, "button-privacy", {Round(0.5f, 0.5f, 1, 1, {0.25f, 0.30f, 0.45f, 1}, kWhite, 4)},
             "PRIVACY", kWhite);
    AddFixed(m, "loading-background",
             {Box(0.5f, 0.5f, 1, 1, {0.08f, 0.10f, 0.24f, 1}),
              Ellipse(0.5f, 0.6f, 0.4f, 0.6f, {0.12f, 0.16f, 0.34f, 1})});
    AddFixed(m, "loading-heart",
             {Ellipse(0.30f, 0.66f, 0.46f, 0.50f, kRed), Ellipse(0.70f, 0.66f, 0.46f, 0.50f, kRed),
              Tri(0.5f, 0.32f, 0.88f, 0.56f, 180, kRed),
              Ellipse(0.28f, 0.72f, 0.12f, 0.12f, WithAlpha(kWhite, 0.7f))});
    // The main menu: a sunny clinic front, a big green play button, three smaller buttons with
    // white words, and light pop-up cards with dark words, green yes, grey no, a red close cross.
    AddFixed(m, "background-menu",
             {Box(0.5f, 0.6f, 1, 0.8f, {0.82f, 0.93f, 1.0f, 1}),
              Box(0.5f, 0.1f, 1, 0.2f, {0.55f, 0.80f, 0.45f, 1}),
              Round(0.5f, 0.58f, 0.86f, 0.58f, {1, 1, 1, 0.55f}, kNone, 0),
              Round(0.09f, 0.78f, 0.10f, 0.16f, kWhite, {0.6f, 0.7f, 0.85f, 1}, 4),
              Box(0.09f, 0.78f, 0.02f, 0.09f, kRed), Box(0.09f, 0.78f, 0.05f, 0.035f, kRed)});
    AddFixed(m, "menu-play", {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.60f, 0.28f, 1}, kWhite, 8)}, "PLAY",
             kWhite);
    AddFixed(m, "menu-rate", {Round(0.5f, 0.5f, 1, 1, {0.85f, 0.50f, 0.05f, 1}, kWhite, 6)},
             "RATE US", kWhite);
    AddFixed(m, "menu-privacy", {Round(0.5f, 0.5f, 1, 1, {0.20f, 0.38f, 0.80f, 1}, kWhite, 6)},
             "PRIVACY", kWhite);
    AddFixed(m, "menu-more-games", {Round(0.5f, 0.5f, 1, 1, {0.55f, 0.25f, 0.75f, 1}, kWhite, 6)},
             "MORE GAMES", kWhite);
    AddFixed(m, "menu-popup-panel",
             {Round(0.5f, 0.5f, 1, 1, {1, 0.98f, 0.92f, 1}, {0.35f, 0.55f, 0.95f, 1}, 10)});
    AddFixed(m, "menu-yes", {Round(0.5f, 0.5f, 1, 1, {0.10f, 0.60f, 0.28f, 1}, kWhite, 5)}, "YES",
             kWhite);
    AddFixed(m, "menu-no", {Round(0.5f, 0.5f, 1, 1, {0.40f, 0.42f, 0.50f, 1}, kWhite, 5)}, "NO",
             kWhite);
    AddFixed(
        m, "menu-close",
        {Ellipse(0.5f, 0.5f, 1, 1, kRed, kWhite, 5), Line(0.5f, 0.5f, 0.55f, 0.12f, 45, kWhite),
         Line(0.5f, 0.5f, 0.55f, 0.12f, -45, kWhite)});
    // The end screen: a sunny room with bunting and confetti, a white card for the happy patient
    // with a plaster, and a big orange next-patient button with white words.
    AddFixed(m, "background-end-party",
             {Box(0.5f, 0.6f, 1, 0.8f, {1.0f, 0.95f, 0.78f, 1}),
              Box(0.5f, 0.1f, 1, 0.2f, {0.80f, 0.66f, 0.50f, 1}),
              Tri(0.10f, 0.97f, 0.07f, 0.06f, 180, {0.95f, 0.35f, 0.40f, 1}),
              Tri(0.25f, 0.97f, 0.07f, 0.06f, 180, {0.35f, 0.55f, 0.95f, 1}),
              Tri(0.40f, 0.97f, 0.07f, 0.06f, 180, {0.30f, 0.80f, 0.45f, 1}),
              Tri(0.60f, 0.97f, 0.07f, 0.06f, 180, {1.0f, 0.80f, 0.10f, 1}),
              Tri(0.75f, 0.97f, 0.07f, 0.06f, 180, {0.95f, 0.35f, 0.40f, 1}),
              Tri(0.90f, 0.97f, 0.07f, 0.06f, 180, {0.35f, 0.55f, 0.95f, 1}),
              Ellipse(0.15f, 0.55f, 0.02f, 0.035f, {0.95f, 0.35f, 0.40f, 1}),
              Ellipse(0.85f, 0.40f, 0.02f, 0.035f, {0.30f, 0.80f, 0.45f, 1}),
              Ellipse(0.22f, 0.30f, 0.02f, 0.035f, {0.35f, 0.55f, 0.95f, 1}),
              Ellipse(0.78f, 0.70f, 0.02f, 0.035f, {1.0f, 0.80f, 0.10f, 1})});
    AddFixed(m, "end-card",
             {Round(0.5f, 0.5f, 1, 1, {1, 1, 1, 0.97f}, {0.95f, 0.70f, 0.15f, 1}, 8),
              Round(0.5f, 0.14f, 0.92f, 0.17f, {1.0f, 0.95f, 0.80f, 1}, kNone, 0)});
    AddFixed(m, "end-plaster",
             {Round(0.5f, 0.5f, 1, 0.7f, {0.96f, 0.80f, 0.62f, 1}, {0.75f, 0.55f, 0.40f, 1}, 2),
              Round(0.5f, 0.5f, 0.34f, 0.5f, {1.0f, 0.92f, 0.85f, 1}, kNone, 0)});
    AddFixed(m, "end-next", {Round(0.5f, 0.5f, 1, 1, {0.90f, 0.45f, 0.05f, 1}, kWhite, 6)},
             "NEXT PATIENT", kWhite);
    // The parental gate: a dark dim over the game, a calm panel for a grown-up to read, four
    // equal blue number buttons, so none stands out to a child; its close cross is the menu's.
    AddFixed(m, "gate-backdrop", {Box(0.5f, 0.5f, 1, 1, {0, 0, 0, 0.65f})});
    AddFixed(m, "gate-panel",
             {Round(0.5f, 0.5f, 1, 1, {0.97f, 0.97f, 1, 1}, {0.40f, 0.45f, 0.60f, 1}, 8)});
    AddFixed(m, "gate-answer", {Round(0.5f, 0.5f, 1, 1, {0.25f, 0.40f, 0.70f, 1}, kWhite, 5)});
    return m;
}

const std::map<std::string, Builder>& Registry() {
    static const std::map<std::string, Builder> registry = BuildRegistry();
    return registry;
}

}  // namespace

engine::SpriteRef ArtCatalogue::Get(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, engine::SpriteRef> cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto entry = Registry().find(name);
    if (entry == Registry().end())
        engine::Fatal("scene asset broken: no sprite named '" + name + "' in the art catalogue");
    auto sprite = std::make_shared<const Sprite>(entry->second());
    cache.emplace(name, sprite);
    return sprite;
}

bool ArtCatalogue::Has(const std::string& name) { return Registry().count(name) != 0; }

std::vector<std::string> ArtCatalogue::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Registry()) names.push_back(name);
    return names;
}

const ArtCatalogue::PatientLook& ArtCatalogue::Look(int patient) {
    if (patient < 0 || patient > 6)
        engine::Fatal("no patient " + std::to_string(patient) + " in the art catalogue");
    return kLooks[patient];
}

engine::Color ArtCatalogue::ArmSkin(int variant) {
    if (variant == 1) return kLooks[1].skin;
    if (variant == 2) return kLooks[4].skin;
    return {0.93f, 0.76f, 0.62f, 1};
}

engine::Color ArtCatalogue::ToolColour(const std::string& tool) {
    auto it = ToolColours().find(tool);
    if (it == ToolColours().end()) engine::Fatal("no tool '" + tool + "' in the art catalogue");
    return it->second;
}

}  // namespace scenes
