#pragma once

// What the art files share: the palette, the primitives a sprite is made of, and the registry the
// catalogue is built into. Each file of art adds what it draws (ArtPatients.cpp, ArtTools.cpp,
// ArtScreens.cpp, ArtAdsAndDialogs.cpp, ArtPictures.cpp); most of it is tables of fixed sprites.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

namespace scenes::art {

using engine::Color;
using engine::Shape;
using engine::Sprite;
using engine::SpritePart;
using engine::Vec2;

inline constexpr Color kInk{0.15f, 0.12f, 0.12f, 1};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kNone{0, 0, 0, 0};
inline constexpr Color kRed{0.90f, 0.20f, 0.22f, 1};
inline constexpr Color kBlood{0.70f, 0.05f, 0.08f, 1};
inline constexpr Color kSteel{0.72f, 0.76f, 0.80f, 1};
inline constexpr Color kGlass{0.80f, 0.92f, 1.0f, 0.75f};

inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Darker(Color c, float f = 0.7f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The primitives, in the sprite's unit square: centre, size, fill, outline and its width.
inline SpritePart Part(Shape s, float cx, float cy, float w, float h, Color fill,
                       Color outline = kNone, float ow = 0, float rot = 0) {
    return SpritePart{s, {cx, cy}, {w, h}, fill, outline, ow, rot};
}
inline SpritePart Ellipse(float cx, float cy, float w, float h, Color fill, Color outline = kNone,
                          float ow = 0) {
    return Part(Shape::Ellipse, cx, cy, w, h, fill, outline, ow);
}
inline SpritePart Box(float cx, float cy, float w, float h, Color fill, Color outline = kNone,
                      float ow = 0) {
    return Part(Shape::Rect, cx, cy, w, h, fill, outline, ow);
}
inline SpritePart Round(float cx, float cy, float w, float h, Color fill, Color outline = kInk,
                        float ow = 3) {
    return Part(Shape::RoundedRect, cx, cy, w, h, fill, outline, ow);
}
inline SpritePart Line(float cx, float cy, float length, float width, float rot, Color colour) {
    return Part(Shape::Line, cx, cy, length, width, colour, kNone, 0, rot);
}
// A stroke from a to b with round ends, in a square sprite's unit square.
inline SpritePart Segment(Vec2 a, Vec2 b, float width, Color colour) {
    const Vec2 d{b.x - a.x, b.y - a.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float degrees = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
    return Line((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, length + width, width, degrees, colour);
}
inline SpritePart Tri(float cx, float cy, float w, float h, float rot, Color fill,
                      Color outline = kNone, float ow = 0) {
    return Part(Shape::Triangle, cx, cy, w, h, fill, outline, ow, rot);
}

// The box a label is fitted into, in the unit square: the face of the shape that carries it.
struct LabelBox {
    Vec2 center{0.5f, 0.5f};
    Vec2 size{1.0f, 1.0f};
};

// Marks a picture's label for the catalogue: the front end shows it in the run's language
// (engine::Words::Picture), the sprite itself keeps the English word.
constexpr const char* Pic(const char* english) { return english; }

inline Sprite Make(std::string name, std::vector<SpritePart> parts, std::string label = {},
                   Color labelColor = kInk, LabelBox box = {}) {
    Sprite sprite;
    sprite.name = std::move(name);
    sprite.parts = std::move(parts);
    sprite.label = std::move(label);
    sprite.labelColor = labelColor;
    sprite.labelCenter = box.center;
    sprite.labelSize = box.size;
    return sprite;
}

// Every sprite by name, made when it is first asked for.
using Builder = std::function<Sprite()>;
using Registry = std::map<std::string, Builder>;

// A sprite that is data: its parts, and a label in a colour.
struct FixedArt {
    std::string name;
    std::vector<SpritePart> parts;
    std::string label = {};
    Color labelColor = kInk;
    LabelBox labelBox = {};
};

inline void AddFixed(Registry& m, const FixedArt& art) {
    m[art.name] = [art] {
        return Make(art.name, art.parts, art.label, art.labelColor, art.labelBox);
    };
}
inline void AddTable(Registry& m, std::initializer_list<FixedArt> table) {
    for (const FixedArt& art : table) AddFixed(m, art);
}

// What each file of art adds.
void AddPatientArt(Registry& m);
void AddToolArt(Registry& m);
void AddScreenArt(Registry& m);
void AddAdAndDialogArt(Registry& m);
void AddPictureArt(Registry& m);

}  // namespace scenes::art
