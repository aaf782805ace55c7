/*
 * Plain arithmetic on floats with no shared state, so calls need no order. Angles come in as
 * degrees and turn into radians only around the trigonometric calls. An Affine is built from
 * translation, rotation and scale, chained by multiplication, applied to points, and can be read
 * back as rotation and scale.
 */
#pragma once
// Small value types of the 2D engine: vectors, colours and the 2D affine
// transform that world placement is made of.
#include <cmath>
#include <limits>

namespace lk {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Exact comparison without tolerance: results that differ only by rounding are unequal.
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
};

constexpr float kPi = 3.14159265358979323846f;
inline float deg_to_rad(float d) { return d * kPi / 180.0f; }
inline float rad_to_deg(float r) { return r * 180.0f / kPi; }

// Angle in [0, 360).
inline float normalize_degrees(float d) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    float r = std::fmod(d, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales first, then rotates, then translates: t (10, 0), 90 degrees and scale (2, 1) take (1,
    // 0) to about (10, 2).
    static Affine trs(Vec2 t, float rot_deg, Vec2 s) {
        float r = deg_to_rad(rot_deg);
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, as suits differences between points.
    Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float determinant() const { return a * d - b * c; }
    Affine inverse() const {
        float det = determinant();
        // A degenerate transform covers no point: map everything out of reach.
        if (det == 0) return {0, 0, 0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
        float id = 1.0f / det;
        Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
        // Needs the inverted linear part already in r, to carry the negated translation through
        // it.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    // Applies n first, then m, so a parent's transform goes on the left.
    friend Affine operator*(const Affine& m, const Affine& n) {
        return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,
                m.a * n.c + m.c * n.d, m.b * n.c + m.d * n.d,
                m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }
    float rotation_degrees() const { return normalize_degrees(rad_to_deg(std::atan2(b, a))); }
    // A mirror always shows up as negative y: scale (-1, 1) reads back as (1, -1) with rotation
    // 180.
    Vec2 scale() const {
        float sx = std::sqrt(a * a + b * b);
        float sy = determinant() / (sx == 0 ? 1 : sx);
        return {sx, sy};
    }
};

} // namespace lk
