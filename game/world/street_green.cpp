// The growing half of the street's scenery kit: foliage clumps, bushes, birches, sunflowers,
// grass tufts and burdock, and the surface marks laid on walls and signs (graded quads, bricks).
#include <cmath>

#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {
constexpr float two_pi = 6.28318530717958647692f;
const glm::vec3 up_y(0, 1, 0);
const Street::Color birch_dark{0.36f, 0.55f, 0.2f, 1.0f};
const Street::Color birch_light{0.72f, 0.82f, 0.3f, 1.0f};
const Street::Color bush_light{0.62f, 0.74f, 0.24f, 1.0f};
const Street::Color petal{0.99f, 0.8f, 0.1f, 1.0f};
const Street::Color seeds{0.36f, 0.22f, 0.08f, 1.0f};
const Street::Color seed_centre{0.22f, 0.13f, 0.05f, 1.0f};
const Street::Color burdock_green{0.34f, 0.52f, 0.18f, 1.0f};
}  // namespace

// The caller's flag is saved and put back, so a clump can be set between other pieces without
// changing how those are drawn. Both balls share one random flag value.
void Street::_clump(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& r, const Color& dark,
                    const Color& light) {
    const glm::vec2 kept = k.flag;
    k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
    k.ball(c, r, _vary(dark, rng, 0.1f), 6, 4);
    // The offsets are drawn into locals because C++ leaves the order of constructor arguments in
    // parentheses unspecified, and a seeded layout should not depend on the compiler.
    const float ox = U(rng, -0.2f, 0.2f) * r.x;
    const float oz = U(rng, -0.2f, 0.2f) * r.z;
    const glm::vec3 o(ox, 0.34f * r.y, oz);
    // The lighter ball reaches 0.34 + 0.74 = 1.08 of r.y above the centre, so it shows over the
    // top of the darker one, which ends at 1.0.
    k.ball(c + o, {0.78f * r.x, 0.74f * r.y, 0.78f * r.z}, _vary(light, rng, 0.1f), 6, 3);
    k.flag = kept;
}

// The main clump is centred 0.7 r up with a vertical radius of 0.85 r, so it sinks 0.15 r below
// pos and leaves no gap at the ground.
void Street::_bush(MeshKit& k, Random& rng, const glm::vec3& pos, float r, const Color& col) {
    const Color light = mixed(col, bush_light, 0.6f);
    _clump(k, rng, pos + glm::vec3(0, 0.7f * r, 0), {r, 0.85f * r, r}, col, light);
    // A small bush stops here and draws no angle, so moving r across 0.6 also shifts the random
    // values that follow. At r = 0.7 the side clump sits 0.56 off centre with a horizontal radius
    // of 0.42.
    if (r <= 0.6f) return;
    const float a = two_pi * U(rng);
    _clump(k, rng, pos + glm::vec3(0.8f * r * std::cos(a), 0.45f * r, 0.8f * r * std::sin(a)),
           {0.6f * r, 0.48f * r, 0.6f * r}, col, light);
}

void Street::_birch(MeshKit& k, Random& rng, const glm::vec3& pos) {
    const float h = U(rng, 5.5f, 8.0f);
    const float lean_x = U(rng, -0.5f, 0.5f);
    const float lean_z = U(rng, -0.5f, 0.5f);
    const glm::vec3 top = pos + glm::vec3(lean_x, h, lean_z);
    const float mx = U(rng, -0.15f, 0.15f);
    const float mz = U(rng, -0.15f, 0.15f);
    // The middle takes 0.2 of the lean where a straight trunk would take 0.5, which puts a slight
    // bend in it. Both cylinders use radius 0.09 here so that the joint is smooth.
    const glm::vec3 m = pos + glm::vec3(0.2f * lean_x + mx, h / 2.0f, 0.2f * lean_z + mz);
    k.cyl(pos, m, 0.14f, 0.09f, C_WHITE, 6, false);
    k.cyl(m, top, 0.09f, 0.04f, C_WHITE, 6, false);

    for (int i = 0; i < 8; ++i) {
        const float t = U(rng, 0.04f, 0.95f);
        const float phi = two_pi * U(rng);
        const glm::vec3 radial(std::cos(phi), 0, std::sin(phi)), tangent(-std::sin(phi), 0, std::cos(phi));
        // The trunk narrows as 0.14 - 0.05 t, and 0.012 more lifts the mark off the bark so the
        // two surfaces do not flicker. At t = 0.5 the mark lies 0.127 from the axis.
        const glm::vec3 q = pos + (m - pos) * t + radial * (0.14f + (0.09f - 0.14f) * t + 0.012f);
        const float half_w = U(rng, 0.03f, 0.08f);
        const float half_h = U(rng, 0.015f, 0.04f);
        k.rect(q, tangent * half_w, {0, half_h, 0}, C_DARK);
        k.rect(q, -0.05f * tangent, {0, 0.02f, 0}, C_DARK);
    }

    const glm::vec3 axis = top - m;
    const Color strand = mixed(birch_dark, birch_light, 0.5f);
    for (int i = 0; i < 6; ++i) {
        const float r = U(rng, 0.75f, 1.25f);
        const float along = U(rng, 0.2f, 1.0f);
        const float fx = U(rng, -1.1f, 1.1f);
        const float fy = U(rng, -0.3f, 0.4f);
        const float fz = U(rng, -1.1f, 1.1f);
        // Foliage spreads round the upper half of the trunk. The branch below starts at its own
        // random point of that half and ends in the clump's centre, so no clump floats free.
        const glm::vec3 f = m + axis * along + glm::vec3(fx, fy, fz);
        const float branch = U(rng, 0.1f, 0.8f);
        k.rod(m + axis * branch, f, 0.03f, darkened(C_WHITE, 0.3f), 3);
        _clump(k, rng, f, {r, 0.7f * r, r}, birch_dark, birch_light);
        // _clump has already put the earlier flag back, so the leaf kind must be set again for the
        // hanging strands.
        k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
        for (int j = 0; j < 3; ++j) {
            const float sx = U(rng, -0.75f, 0.75f);
            const float sz = U(rng, -0.75f, 0.75f);
            const glm::vec3 sc = f + glm::vec3(sx * r, -0.6f * r, sz * r);
            // Strands are centred 0.6 r below the clump's centre, so they end 0.95 r to 1.2 r
            // down, past the dark ball's underside at 0.7 r.
            const float len = r * U(rng, 0.35f, 0.6f);
            k.ball(sc, {0.1f, len, 0.1f}, _vary(strand, rng, 0.1f), 4, 3);
        }
        // Without this reset the next branch would be drawn as leaf. The flag is left at zero, not
        // at the value the caller had set.
        k.flag = {0.0f, 0.0f};
    }
}

// The plant stands just beyond the fence line on the given side (-1 or 1), and the -s in its
// facing turns the head back toward the street.
void Street::_sunflower(MeshKit& k, Random& rng, int side, float z) {
    const float s = static_cast<float>(side);
    const float x = s * (FENCE_X + U(rng, 0.25f, 0.55f));
    const float h = U(rng, 1.65f, 2.2f);
    k.rod({x, 0, z}, {x - 0.08f * s, h, z}, 0.022f, C_LEAF, 3);
    const glm::vec3 c(x - 0.1f * s, h, z);
    const glm::vec3 out = glm::normalize(glm::vec3(-s, 0.2f, U(rng, 0.2f, 0.8f)));
    // u and v span the plane of the flower head; petals are laid out in it by angle.
    const glm::vec3 u = glm::normalize(glm::cross(out, up_y)), v = glm::normalize(glm::cross(out, u));
    const float turn = two_pi * U(rng);
    for (int i = 0; i < 11; ++i) {
        const float a = turn + two_pi * static_cast<float>(i) / 11.0f;
        const glm::vec3 dir = u * std::cos(a) + v * std::sin(a);
        const glm::vec3 across = 0.055f * (v * std::cos(a) - u * std::sin(a));
        const Color col = i % 2 == 0 ? petal : darkened(petal, 0.1f);
        // The petal's base corners lie about 0.123 from the centre, so the seed disc of radius
        // 0.135 covers them.
        const glm::vec3 p0 = c + 0.11f * dir + across, p1 = c + 0.11f * dir - across, p2 = c + 0.3f * dir;
        k.tri(p0, p1, p2, col, out);
        // The back is a second, darker triangle with the opposite normal, so the petal is shaded
        // from behind as well.
        k.tri(p0, p1, p2, darkened(col, 0.25f), -out);
    }
    k.cyl(c - 0.02f * out, c + 0.03f * out, 0.135f, 0.125f, seeds, 8, true);
    k.cyl(c + 0.03f * out, c + 0.045f * out, 0.07f, 0.06f, seed_centre, 6, true);
    for (int i = 0; i < 2; ++i) {
        const float ly = h * (0.42f + 0.2f * static_cast<float>(i));
        const float lz = i == 0 ? 0.24f : -0.24f;
        const glm::vec3 a(x, ly, z), b(x - 0.1f * s, ly + 0.1f, z + lz), c2(x + 0.06f * s, ly + 0.02f, z + 0.9f * lz);
        k.tri(a, b, c2, C_LEAF, up_y);
        k.tri(a, b, c2, C_LEAF, -up_y);
    }
}

void Street::_tuft(MeshKit& k, Random& rng, const glm::vec3& pos, const glm::vec3& out, float h, const Color& col) {
    const glm::vec2 kept = k.flag;
    k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
    // The cross product gives the horizontal line along the wall. out must not be vertical, or
    // there is nothing to normalize.
    const glm::vec3 along = glm::normalize(glm::cross(out, up_y));
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 o = along * U(rng, -0.16f, 0.16f);
        const float tall = h * U(rng, 0.5f, 1.0f);
        const float lean = U(rng, 0.0f, 0.14f);
        // Multiplying the offset by 2.3 fans the blades: one rooted 0.16 to the side has its tip
        // 0.368 to the side. The lean is never negative, so tips do not bend back into the wall.
        const glm::vec3 tip = pos + 2.3f * o + glm::vec3(0, tall, 0) + out * lean;
        k.tri(pos + o - 0.035f * along, pos + o + 0.035f * along, tip, _vary(col, rng, 0.2f), out);
    }
    k.flag = kept;
}

void Street::_burdock(MeshKit& k, Random& rng, const glm::vec3& pos, const glm::vec3& out, float size) {
    const glm::vec2 kept = k.flag;
    k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
    const glm::vec3 along = glm::normalize(glm::cross(out, up_y));
    const glm::vec3 facing = up_y + 0.6f * out;
    for (int i = 0; i < 4; ++i) {
        const float a = U(rng, -1.0f, 1.0f);
        const float b = U(rng, 0.1f, 0.9f);
        // b is at least 0.1, so a leaf points away from the wall and the vector can't be zero.
        const glm::vec3 dir = glm::normalize(along * a + out * b);
        const glm::vec3 across = glm::normalize(glm::cross(dir, up_y)) * (0.42f * size);
        const glm::vec3 st = pos + glm::vec3(0, size * U(rng, 0.5f, 1.1f), 0);
        // The leaf arches: its widest part is 0.22 size above the stalk's end and its tip 0.12
        // size below it.
        const glm::vec3 lm = st + 0.55f * size * dir + glm::vec3(0, 0.22f * size, 0);
        const glm::vec3 tip = st + 1.15f * size * dir - glm::vec3(0, 0.12f * size, 0);
        const Color cl = _vary(burdock_green, rng, 0.18f);
        k.tri(st, lm - across, lm + across, cl, facing);
        k.tri(lm - across, lm + across, tip, lightened(cl, 0.1f), facing);
        k.tri(pos, pos + 0.03f * along, st, darkened(cl, 0.15f), out);
    }
    k.flag = kept;
}

void Street::_bricks(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& right, const glm::vec3& up,
                     float hw, float hh, const Color& col, int count, int longest) {
    // right and up should be perpendicular unit vectors, since the 0.012 lift and the brick sizes
    // are measured along them.
    const glm::vec3 out = glm::cross(right, up);
    for (int i = 0; i < count; ++i) {
        const float across = U(rng, -hw, hw);
        // Heights snap to 0.09 courses counted from c: 0.20 / 0.09 rounds to 2 and gives 0.18.
        // Rounding can carry a brick up to 0.045 past hh.
        const float course = 0.09f * std::round(U(rng, -hh, hh) / 0.09f);  // halves away from zero
        const glm::vec3 p = c + right * across + up * course + 0.012f * out;
        Color tone;
        if (U(rng) < 0.6f) {
            tone = darkened(col, U(rng, 0.08f, 0.3f));
        } else {
            tone = lightened(col, U(rng, 0.08f, 0.22f));
        }
        const float half = 0.125f * static_cast<float>(I(rng, 1, longest));
        // A brick is 0.072 high in a 0.09 course, which leaves 0.018 for the joint.
        k.rect(p, right * half, up * 0.036f, tone);
    }
}

// a and b get the low colour, c and d the high one, so the corners must go round the quad starting
// with the low edge.
void Street::_fade(MeshKit& k, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                   const Color& low, const Color& high, const glm::vec3& out) {
    k.quad_colors(a, b, c, d, low, low, high, high, out);
}

// right and up are half extents. Reversing one of them turns the face the other way, because the
// normal comes from their cross product.
void Street::_rect_fade(MeshKit& k, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
                        const Color& low, const Color& high) {
    _fade(k, center - right - up, center + right - up, center + right + up, center - right + up, low, high,
          glm::cross(right, up));
}
