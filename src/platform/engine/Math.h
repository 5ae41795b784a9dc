/*
 * Small value types for positions, scales, colours and rectangles, with component-by-component
 * arithmetic and no state beyond their fields. Operators take and return copies, so expressions
 * chain without changing their operands.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    // Components are compared exactly, with no tolerance, so values that differ only by rounding
    // are unequal.
    friend bool operator==(Vec3 a, Vec3 b) = default;
    Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Multiplies matching components, which is neither a dot nor a cross product: (2, 3, 1) and (4, 5,
// 6) give (8, 15, 6).
inline Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(Color, Color) = default;
};

// Axis-aligned rectangle given by its centre and full size.
struct Rect {
    Vec2 center;
    Vec2 size;
    // The edges count as inside: with centre 0 and width 4, x = 2 and x = -2 are contained and x =
    // 2.5 is not.
    bool Contains(Vec2 p) const {
        return std::fabs(p.x - center.x) <= size.x * 0.5f &&
               std::fabs(p.y - center.y) <= size.y * 0.5f;
    }
};

}  // namespace engine
