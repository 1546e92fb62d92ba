// The river street: the river some 70 m wide on the left of the walk with reeds, lily pads,
// glints and a far bank of trees and cottages; a rail fence on the right closing a meadow of
// haystacks, willows and cows; boats and landing stages at the water. The street radios stand on
// the moored boat of variant 1 (-4.7, 0.5, -12.6) and at the bucket on the stage of variant 5
// (-5.9, 0.6, -6.3).
#include <algorithm>
#include <cmath>

#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {
constexpr float two_pi = 6.28318530717958647692f;
constexpr float pi = 3.14159265358979323846f;
const glm::vec3 up_y(0, 1, 0);
using Color = Street::Color;

// A quad facing up over the whole chunk between two x lines at height y.
void strip(MeshKit& k, float x0, float x1, float y, float L, const Color& c) {
    k.quad({x0, y, 0}, {x1, y, 0}, {x1, y, -L}, {x0, y, -L}, c, up_y);
}
}  // namespace

// The whole-chunk form: it passes 0 and -chunk_length, a falling range, so the near shore gets
// built along the full length.
void Street::_river_bank(MeshKit& k, Random& rng, int variant) const {
    _river_bank(k, rng, variant, 0.0f, -chunk_length);
}

// The water and the far bank always span the whole chunk; only the near shore is limited to
// shore_from..shore_to. The range has to run downward in z, as 0 to -chunk_length does. With equal
// or rising values the shallow strip, mud, reeds and pads are left out.
void Street::_river_bank(MeshKit& k, Random& rng, int variant, float shore_from, float shore_to) const {
    const float L = chunk_length;
    const bool shore = shore_from > shore_to;
    // The flag stays on the kit and marks whatever is added next, so it is changed between the
    // layers and cleared before the banks are built. The layers are stacked by height to keep them
    // from sharing a plane: open water 0.04, near shallows 0.07, far shallows and glints 0.08,
    // lily pads 0.09.
    k.flag = {static_cast<float>(KIND_WATER), 0.55f};
    strip(k, -RIVER_WATER_X, -74.0f, 0.04f, L, C_METAL);
    k.flag = {static_cast<float>(KIND_WATER), 0.0f};
    if (shore)
        k.quad({-RIVER_WATER_X, 0.07f, shore_from}, {-4.7f, 0.07f, shore_from}, {-4.7f, 0.07f, shore_to},
               {-RIVER_WATER_X, 0.07f, shore_to}, C_METAL, up_y);
    strip(k, -64.0f, -74.0f, 0.08f, L, C_METAL);
    k.flag = {static_cast<float>(KIND_WATER), 1.0f};
    for (int i = 0; i < 6; ++i) {
        const float cx = U(rng, -8.0f, -58.0f);
        const float cz = U(rng, -3.0f, -13.0f);
        // Half the glint's length, cut so that both tips stay 0.2 inside the chunk. At cz = -3 the
        // nearer end is 3 away, so a drawn 5.0 comes down to 2.8 at most.
        const float hl = std::min(U(rng, 1.5f, 5.0f), std::min(-cz, L + cz) - 0.2f);
        // cx is negative, so the factor grows with distance: 1.32 at cx = -8 and 3.32 at cx = -58.
        const float w = U(rng, 0.15f, 0.4f) * (1.0f - cx / 25.0f);  // wider further out
        k.quad({cx, 0.08f, cz + hl}, {cx - w, 0.08f, cz}, {cx, 0.08f, cz - hl}, {cx + w, 0.08f, cz}, C_METAL, up_y);
    }
    k.flag = {0.0f, 0.0f};
    // The same rng runs on into _far_bank. Leaving the shore out therefore also changes the trees
    // and cottages across the water, as does adding or removing a draw before this point.
    if (shore) _near_shore(k, rng, variant, shore_from, shore_to);
    _far_bank(k, rng, variant);
}

// Builds the mud edge, two bands of reeds and the lily pads between z_from and z_to. Positions are
// taken as fractions of the span, so a shorter shore keeps the same number of reeds and pads, only
// closer together.
void Street::_near_shore(MeshKit& k, Random& rng, int variant, float z_from, float z_to) const {
    // Negative, because z_to lies below z_from; adding a fraction of it walks down the chunk.
    const float span = z_to - z_from;
    // The muddy shore wiggles inside the chunk and meets its neighbours at -2.95.
    auto wiggle = [variant](int n) {
        // Zero at both ends (n = 0 and 4) so that neighbouring shores line up, and at most 0.12
        // either way in between. Variant 0 at n = 1 gives 0.12 * sin(2.1), about 0.10, which puts
        // the edge near x = -2.85. The variant only shifts the phase, so no random number is used.
        return n == 0 || n == 4 ? 0.0f : 0.12f * std::sin(2.1f * static_cast<float>(n) + static_cast<float>(variant));
    };
    for (int i = 0; i < 4; ++i) {
        const float z0 = z_from + static_cast<float>(i) * span / 4.0f;
        const float z1 = z_from + static_cast<float>(i + 1) * span / 4.0f;
        const Color mud = _vary(lightened(C_MUD, 0.1f), rng, 0.08f);
        // Piece i ends with wiggle(i + 1), the very value piece i + 1 starts with, so the four
        // differently tinted pieces leave no gaps.
        k.quad({-3.5f, 0.05f, z0}, {-2.95f + wiggle(i), 0.05f, z0}, {-2.95f + wiggle(i + 1), 0.05f, z1},
               {-3.5f, 0.05f, z1}, mud, up_y);
    }
    // Fifteen clumps crowd the water's edge beside the walk; the second call scatters just two
    // further out, to keep the view over the river open.
    _reeds(k, rng, -2.35f, -3.9f, 15, z_from, z_to);
    _reeds(k, rng, -5.5f, -10.0f, 2, z_from, z_to);
    for (int i = 0; i < 7; ++i) {
        const float x = U(rng, -3.9f, -8.5f);
        const float z = z_from + U(rng, 0.0f, 1.0f) * span;
        const float r = U(rng, 0.16f, 0.3f);
        const Color pad = _vary({0.3f, 0.5f, 0.22f, 1.0f}, rng, 0.15f);
        k.disc({x, 0.09f, z}, up_y, r, pad, 6);
        // About three pads in ten carry a flower, 0.03 above the leaf. Its middle is 0.11 from the
        // pad's middle, within even the smallest radius of 0.16.
        if (U(rng) < 0.3f) k.disc({x + 0.1f, 0.12f, z + 0.05f}, up_y, 0.085f, C_WHITE, 5);
    }
}

// Works outward from x0 = -74, where the water strips end: a sandy slope, a grass shelf, trees,
// cottages and, in variant 1, a tower. The slope's foot is at 0.04, the height of the open water,
// so the two edges meet; changing either number opens a step.
void Street::_far_bank(MeshKit& k, Random& rng, int variant) const {
    const float L = chunk_length, x0 = -74.0f;
    k.quad({x0, 0.04f, 0}, {x0 - 3.0f, 1.3f, 0}, {x0 - 3.0f, 1.3f, -L}, {x0, 0.04f, -L}, {0.66f, 0.58f, 0.4f, 1.0f},
           {1, 1, 0});
    k.quad({x0 - 3.0f, 1.3f, 0}, {x0 - 16.0f, 1.9f, 0}, {x0 - 16.0f, 1.9f, -L}, {x0 - 3.0f, 1.3f, -L},
           {0.38f, 0.5f, 0.24f, 1.0f}, up_y);
    for (int i = 0; i < 4; ++i) {
        const float cx = x0 - U(rng, 10.0f, 15.0f);
        const float cy = U(rng, 3.8f, 5.6f);
        // One clump for each quarter of the chunk, moved by up to 1.5 from the quarter's middle,
        // so the trees look irregular without leaving a long bare stretch.
        const float cz = -(static_cast<float>(i) + 0.5f) * L / 4.0f + U(rng, -1.5f, 1.5f);
        const float f = U(rng, 0.8f, 1.35f);
        _clump_far(k, rng, {cx, cy, cz}, glm::vec3(3.2f, 3.2f, 3.6f) * f, {0.2f, 0.36f, 0.28f, 1.0f},
                   {0.44f, 0.58f, 0.3f, 1.0f});
    }
    for (int i = 0; i < 2; ++i) {
        const float hz = -(static_cast<float>(i) + 0.5f) * L / 2.0f + U(rng, -1.5f, 1.5f);
        const float hx = x0 - U(rng, 5.0f, 8.0f);
        const float w = U(rng, 5.5f, 7.5f);
        const bool logs = U(rng) < 0.6f;
        const Color wall = _vary(logs ? pick(rng, LOG_COLORS()) : pick(rng, WALL_COLORS()), rng, 0.08f);
        const Color roof = pick(rng, ROOF_COLORS());
        // Nothing has been added and neither the transform nor the flag has been touched yet, so
        // skipping here leaves nothing to restore.
        if (U(rng) < 0.18f) continue;  // this plot stands empty
        const float turn = U(rng, -0.3f, 0.3f);
        // From here to _home the coordinates are the cottage's own, with 0 at the middle of its
        // floor. The shelf under hx rises from about 1.39 to 1.53, so a base at 1.4 stays close to
        // the ground.
        _at(k, {hx, 1.4f, hz}, _face_road(-1) + turn);
        k.box({0, 1.35f, 0}, {w, 2.7f, 4.6f}, wall);
        const float rise = U(rng, 1.9f, 2.6f);
        k.roof({0, 2.7f, 0}, {w + 0.9f, rise, 5.7f}, roof, darkened(wall, 0.12f));
        k.box({0.2f * w, 4.4f, 0}, {0.5f, 1.2f, 0.5f}, lightened(C_RUST, 0.1f));
        // Never fewer than two, because the spacing below divides by windows - 1.
        const int windows = w < 6.5f ? 2 : 3;
        for (int j = 0; j < windows; ++j) {
            // Runs from 0 to 1 and spreads the windows over -0.3w to 0.3w: at w = 7 they stand at
            // -2.1, 0 and 2.1. The wall's face is at z = 2.3, and the panes sit 0.06 in front of
            // it so they do not flicker against it.
            const float t = static_cast<float>(j) / static_cast<float>(windows - 1);
            // A fresh random value per window, so panes of one house can differ; the flag is
            // cleared again before the next house's walls.
            k.flag = {static_cast<float>(KIND_WINDOW), U(rng)};
            k.rect({-0.3f * w + 0.6f * w * t, 1.485f, 2.36f}, {0.38f, 0, 0}, {0, 0.48f, 0}, C_DARK);
            k.flag = {0.0f, 0.0f};
        }
        _home(k);
    }
    if (variant != 1) return;
    // Foot of the tower, at x = -85 on the shelf. It takes no random numbers, so its shape and
    // place are fixed.
    const glm::vec3 t(x0 - 11.0f, 1.6f, -9.0f);
    const Color tin{0.64f, 0.62f, 0.58f, 1.0f};
    auto at = [&t](float y) { return t + glm::vec3(0, y, 0); };
    k.cyl(at(0.0f), at(9.0f), 0.9f, 0.8f, darkened(tin, 0.08f), 7, false);
    // Each section starts with the radius the one below ended with, 0.8 at height 9.0 and 2.0 at
    // 9.8 and 12.6, so the outline has no steps. The last one narrows to a point.
    k.cyl(at(9.0f), at(9.8f), 0.8f, 2.0f, mixed(tin, C_RUST, 0.3f), 8, false);
    k.cyl(at(9.8f), at(12.6f), 2.0f, 2.0f, tin, 8, false);
    k.cyl(at(12.6f), at(13.6f), 2.0f, 0.0f, mixed(tin, C_RUST, 0.45f), 8, false);
}

// A cheap tree crown for the distance: a dark ball with a smaller light one pushed up through it.
// Both share one leaf flag value, and the flag is back at zero on return, so callers need not
// clear it.
void Street::_clump_far(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& r, const Color& dark,
                        const Color& light) {
    k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
    k.ball(c, r, _vary(dark, rng, 0.08f), 6, 4);
    const float ox = U(rng, -0.2f, 0.2f);
    const float oz = U(rng, -0.2f, 0.2f);
    // The light ball's top is at 0.36 + 0.74 = 1.10 of the radius, a tenth above the dark one.
    // With r.y = 3.2 it tops out at 3.52 and shows as a sunlit cap.
    k.ball(c + glm::vec3(ox, 0.36f, oz) * r, 0.74f * r, _vary(light, rng, 0.08f), 5, 3);
    k.flag = {0.0f, 0.0f};
}

// Scatters count clumps between x_far and x_near, each made of single-triangle blades and a few
// cattails. x_near is the side towards the walk and must be the larger x.
void Street::_reeds(MeshKit& k, Random& rng, float x_near, float x_far, int count, float z_from,
                    float z_to) const {
    const glm::vec3 out(1, 0, 0);
    for (int n = 0; n < count; ++n) {
        // The 0.25 leaves room for the blades, whose roots stray up to 0.2 towards the walk. With
        // x_near = -2.35 a clump's middle stops at -2.6 and its roots at -2.4.
        const float cx = U(rng, x_far, x_near - 0.25f);
        const float cz = z_from + U(rng, 0.0f, 1.0f) * (z_to - z_from);
        const glm::vec3 c(cx, 0, cz);
        const Color base = _vary(C_REED, rng, 0.12f);
        k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
        const int blades = I(rng, 7, 12);
        for (int i = 0; i < blades; ++i) {
            const float px = U(rng, -0.3f, 0.2f);
            const float pz = U(rng, -0.5f, 0.5f);
            const glm::vec3 p = c + glm::vec3(px, 0, pz);
            const float turn = U(rng, -0.6f, 0.6f);
            const float half = U(rng, 0.03f, 0.055f);
            // At turn 0 the blade's width lies along z, so it shows its broad side to the walk;
            // the turn of up to 0.6 rad keeps it from ever being seen edge-on from straight
            // across.
            const glm::vec3 wv = glm::vec3(std::sin(turn), 0, std::cos(turn)) * half;
            // The range is lopsided, so most blades bend away from the walk and out over the
            // water.
            const float tx = U(rng, -0.3f, 0.08f);
            const float ty = U(rng, 1.2f, 2.2f);
            const float tz = U(rng, -0.45f, 0.45f);
            const Color col = _vary(base, rng, 0.16f);
            k.tri(p - wv, p + wv, p + glm::vec3(tx, ty, tz), col, out);
        }
        // Cleared before the cattails, so stems and heads are not marked as leaves like the blades
        // are.
        k.flag = {0.0f, 0.0f};
        const int cattails = I(rng, 1, 3);
        for (int i = 0; i < cattails; ++i) {
            const float px = U(rng, -0.25f, 0.15f);
            const float pz = U(rng, -0.35f, 0.35f);
            const glm::vec3 p = c + glm::vec3(px, 0, pz);
            const float tx = U(rng, -0.15f, 0.05f);
            const float ty = U(rng, 1.9f, 2.6f);
            const float tz = U(rng, -0.15f, 0.15f);
            const glm::vec3 tip = p + glm::vec3(tx, ty, tz);
            k.tri(p - glm::vec3(0, 0, 0.014f), p + glm::vec3(0, 0, 0.014f), tip, darkened(base, 0.12f), out);
            // Unit vector from the tip back along the stem, so the head follows the lean: it fills
            // the stretch from 0.1 to 0.42 below the tip. The tip is at least 1.9 above the root,
            // so the vector being normalized is never zero.
            const glm::vec3 down = glm::normalize(p - tip);
            k.cyl(tip + down * 0.42f, tip + down * 0.1f, 0.04f, 0.04f, _vary(C_REED_HEAD, rng, 0.15f), 4, false);
        }
    }
}

// Fence of posts with two rails at x = 2.35 on the given side, which is 1 or -1. z_from must be
// the larger value; the post count comes from z_from - z_to.
void Street::_rail(MeshKit& k, Random& rng, int side, float z_from, float z_to) {
    const float s = static_cast<float>(side);
    const float x = 2.35f * s;
    // Posts stand about 2 m apart: a 16 m run gets 8 + 1 = 9, a 5 m run gets 2 + 1 = 3 at 2.5 m.
    // The minimum of two keeps the division by posts - 1 from hitting zero.
    const int posts = std::max(2, static_cast<int>((z_from - z_to) / 2.0f) + 1);
    float prev_top = 0.0f, prev_low = 0.0f, prev_z = 0.0f;
    for (int i = 0; i < posts; ++i) {
        const float z = z_from + (z_to - z_from) * static_cast<float>(i) / static_cast<float>(posts - 1);
        float top = 0.98f, low = 0.55f;  // the end posts keep these, so runs join
        if (i != 0 && i != posts - 1) {
            top = 0.98f + U(rng, -0.1f, 0.07f);
            low = 0.55f + U(rng, -0.08f, 0.07f);
        }
        const float ph = 1.12f + U(rng, -0.04f, 0.14f);
        const float dx = U(rng, 0.0f, 0.05f);
        const float dz = U(rng, -0.05f, 0.05f);
        const Color post = _vary(darkened(C_WOOD_GREY, 0.18f), rng, 0.1f);
        // The foot stays on the line and the top leans by s * dx, outward from the walk on either
        // side.
        k.cyl({x, 0, z}, {x + s * dx, ph, z + dz}, 0.035f, 0.03f, post, 5, true);
        // Rails run back to the previous post, so the first post has none and the prev values are
        // set before they are first read.
        if (i > 0) {
            k.rod({x, prev_top, prev_z}, {x, top, z}, 0.03f, _vary(C_WOOD_GREY, rng, 0.1f), 4);
            k.rod({x, prev_low, prev_z}, {x, low, z}, 0.026f, _vary(lightened(C_WOOD_GREY, 0.06f), rng, 0.1f), 4);
        }
        prev_top = top;
        prev_low = low;
        prev_z = z;
    }
}

// Stacks four uneven rings of eight points, joins them with three bands of quads and closes them
// with triangles up to one top point, then adds a centre pole and three leaning ones.
void Street::_haystack(MeshKit& k, Random& rng, const glm::vec3& pos) {
    const float r = U(rng, 1.3f, 1.9f), height = 1.75f * r;
    const Color c = _vary(C_HAY, rng, 0.08f);
    // Pairs of radius and height, as shares of r and height. The stack bulges at 28 % of its
    // height and narrows above. The first height is 0, so the jitter cannot lift the bottom ring
    // off the ground.
    const float profile[4][2] = {{0.94f, 0.0f}, {1.08f, 0.28f}, {0.96f, 0.58f}, {0.6f, 0.84f}};
    glm::vec3 ring[4][8];
    for (int q = 0; q < 4; ++q)
        for (int j = 0; j < 8; ++j) {
            const float a = two_pi * static_cast<float>(j) / 8.0f;
            const float rf = U(rng, 0.9f, 1.1f);
            const float hf = U(rng, 0.94f, 1.06f);
            // The jittered points are stored first because neighbouring faces share them; drawing
            // the jitter per face would tear the surface open.
            ring[q][j] = pos + glm::vec3(std::cos(a), 0, std::sin(a)) * (r * profile[q][0] * rf) +
                         glm::vec3(0, height * profile[q][1] * hf, 0);
        }
    const float tx = U(rng, -0.1f, 0.1f);
    const float tz = U(rng, -0.1f, 0.1f);
    const glm::vec3 top = pos + glm::vec3(tx * r, height, tz * r);
    k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
    for (int b = 0; b < 3; ++b) {
        // Darkened by 0.24, 0.12 and 0 from the bottom band up, a painted shade near the ground.
        const Color tone = darkened(c, 0.24f - 0.12f * static_cast<float>(b));
        for (int j = 0; j < 8; ++j) {
            const int n = (j + 1) % 8;
            const float am = two_pi * (static_cast<float>(j) + 0.5f) / 8.0f;
            k.quad(ring[b][j], ring[b][n], ring[b + 1][n], ring[b + 1][j], _vary(tone, rng, 0.05f),
                   {std::cos(am), 0.4f * r, std::sin(am)});
        }
    }
    for (int j = 0; j < 8; ++j) {
        const float am = two_pi * (static_cast<float>(j) + 0.5f) / 8.0f;
        k.tri(ring[3][j], ring[3][(j + 1) % 8], top, _vary(lightened(c, 0.08f), rng, 0.05f),
              {std::cos(am), r, std::sin(am)});
    }
    k.flag = {0.0f, 0.0f};
    k.rod(top - glm::vec3(0, 0.3f, 0), top + glm::vec3(0.1f, 0.5f * r, 0), 0.035f, C_WOOD_GREY, 4);
    for (int i = 0; i < 3; ++i) {
        const float a = U(rng) * two_pi;
        const glm::vec3 dir(std::cos(a), 0, std::sin(a));
        // The feet stand at 1.5r, outside the widest the hay can be (1.08 * 1.1, about 1.19r), and
        // the heads meet loosely around the top.
        k.rod(pos + dir * (1.5f * r), top + dir * (0.12f * r) + glm::vec3(0, 0.15f, 0), 0.03f,
              darkened(C_WOOD_GREY, 0.15f));
    }
}

// toward is 1 or -1, the x direction in which trunk, boughs and crown lean. Five leaf clumps hang
// from the fork, each with ten trailing strands. pos has to be at ground height 0, since the
// strands are cut off by absolute height.
void Street::_willow(MeshKit& k, Random& rng, const glm::vec3& pos, float toward) {
    const Color dark{0.3f, 0.46f, 0.24f, 1.0f}, light{0.64f, 0.75f, 0.36f, 1.0f};
    const Color bark = _vary(darkened(C_WOOD, 0.3f), rng, 0.1f);
    const float fx = U(rng, 0.6f, 1.0f);
    const float fy = U(rng, 2.0f, 2.6f);
    const float fz = U(rng, -0.3f, 0.3f);
    const glm::vec3 fork = pos + glm::vec3(toward * fx, fy, fz);
    k.cyl(pos, fork, 0.34f, 0.22f, bark, 6, false);
    for (int i = 0; i < 5; ++i) {
        const float ex = U(rng, 0.8f, 1.6f);
        const float ey = U(rng, 2.3f, 2.9f);
        const float ez = U(rng, -1.0f, 1.0f);
        glm::vec3 e = fork + glm::vec3(toward * ex, ey, ez);
        // The first three clumps sit on boughs fanned out at about -2, 0 and 2 along z. The last
        // two keep the higher point drawn above and fill the middle of the crown without a bough.
        if (i < 3) {
            const float bx = U(rng, 0.5f, 2.4f);
            const float by = U(rng, 1.2f, 2.2f);
            const float bz = U(rng, -0.5f, 0.5f);
            e = fork + glm::vec3(toward * bx, by, -2.0f + 2.0f * static_cast<float>(i) + bz);
            k.cyl(fork, e, 0.15f, 0.05f, bark, 4, false);
        }
        const glm::vec3 r = glm::vec3(1.5f, 1.05f, 1.5f) * U(rng, 0.85f, 1.15f);
        _clump(k, rng, e + glm::vec3(0, 0.3f, 0), r, dark, light);
        k.flag = {static_cast<float>(KIND_LEAF), U(rng)};
        for (int j = 0; j < 10; ++j) {
            const float sx = U(rng, -0.85f, 0.85f);
            const float sy = U(rng, 0.1f, 0.5f);
            const float sz = U(rng, -0.85f, 0.85f);
            const glm::vec3 s = e + glm::vec3(sx * r.x, 0.3f - r.y * sy, sz * r.z);
            // A strand starting at y = 3 may drop 2.88 at most, so a drawn 3.6 ends at exactly
            // 0.12. On ground at 0 the starts are about 2.9 or higher, so the drop stays positive.
            const float drop = std::min(s.y - 0.12f, U(rng, 1.6f, 3.6f));  // never nearer the ground than 0.12
            const float dx = U(rng, -0.12f, 0.12f);
            const float dz = U(rng, -0.12f, 0.12f);
            const glm::vec3 end = s + glm::vec3(dx, -drop, dz);
            const float w = U(rng, 0.12f, 0.2f);
            const float t = U(rng);
            const Color col = _vary(mixed(dark, light, t), rng, 0.1f);
            k.tri(s - glm::vec3(0, 0, w), s + glm::vec3(0, 0, w), end, col, {-toward, 0, 0});
            // Second triangle at right angles to the first with the same lower tip, so the strand
            // keeps some width from whichever side it is seen.
            k.tri(s - glm::vec3(w, 0, 0), s + glm::vec3(w, 0, 0), end, darkened(col, 0.08f), {0, 0, 1});
        }
        k.flag = {0.0f, 0.0f};
    }
}

// Builds the hull from four cross-sections, stern at z = -1.6 and bow at 1.95. An upside boat is
// tipped over on its side for lying ashore and gets a visible bottom but no oars.
void Street::_boat(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, bool upside) const {
    const Basis turn(up_y, yaw);
    // The roll about the boat's own long axis is applied before the yaw. At 0.6 pi (108 degrees)
    // the lowest point, the gunwale at 0.7 out and 0.4 up, comes to about -0.79, so the lift of
    // 0.78 rests it on the ground.
    const Basis frame = upside ? turn * Basis(glm::vec3(0, 0, 1), 0.6f * pi) : turn;
    k.xf = base_ * Transform3D(frame, upside ? pos + glm::vec3(0, 0.78f, 0) : pos);
    static const std::vector<Color> paints = {
        {0.24f, 0.46f, 0.48f, 1}, {0.56f, 0.3f, 0.2f, 1}, {0.3f, 0.42f, 0.62f, 1}};
    const Color paint = _vary(pick(rng, paints), rng, 0.08f);
    const Color wood = _vary(lightened(C_WOOD_GREY, 0.06f), rng, 0.08f);
    const Color tar = lightened(C_TAR, 0.07f);
    struct Station {
        float z, bottom_w, top_w, bottom_y, gunwale_y;
    };
    // Widths are half widths, mirrored by s. The last section is almost closed, which makes the
    // pointed bow.
    const Station st[4] = {{-1.6f, 0.4f, 0.56f, 0.0f, 0.42f},
                           {-0.3f, 0.5f, 0.7f, 0.0f, 0.4f},
                           {1.0f, 0.36f, 0.52f, 0.03f, 0.42f},
                           {1.95f, 0.03f, 0.05f, 0.2f, 0.52f}};
    for (int q = 0; q < 3; ++q) {
        const Station &a = st[q], &b = st[q + 1];
        for (float s : {-1.0f, 1.0f}) {
            const glm::vec3 ba(s * a.bottom_w, a.bottom_y, a.z), bb(s * b.bottom_w, b.bottom_y, b.z);
            const glm::vec3 ga(s * a.top_w, a.gunwale_y, a.z), gb(s * b.top_w, b.gunwale_y, b.z);
            // Splits the side at 55 % of its height, tar below and paint above.
            const glm::vec3 ma = ba + (ga - ba) * 0.55f, mb = bb + (gb - bb) * 0.55f;
            const glm::vec3 out(s, -0.35f, 0);
            k.quad(ba, bb, mb, ma, tar, out);
            k.quad(ma, mb, gb, ga, paint, out);
            // The hull has no thickness: the inside reuses the outer corners with the opposite
            // normal.
            k.quad(ba, bb, gb, ga, wood, -out);
        }
        const glm::vec3 f0(-a.bottom_w, a.bottom_y, a.z), f1(a.bottom_w, a.bottom_y, a.z),
            f2(b.bottom_w, b.bottom_y, b.z), f3(-b.bottom_w, b.bottom_y, b.z);
        k.quad(f0, f1, f2, f3, darkened(wood, 0.18f), up_y);
        if (upside) k.quad(f0, f1, f2, f3, lightened(tar, 0.05f), -up_y);
    }
    // The stern board repeats the numbers of the first station by hand; change both together or a
    // gap opens at the stern.
    const glm::vec3 t0(-0.4f, 0, -1.6f), t1(0.4f, 0, -1.6f), t2(0.56f, 0.42f, -1.6f), t3(-0.56f, 0.42f, -1.6f);
    k.quad(t0, t1, t2, t3, darkened(paint, 0.12f), {0, 0, -1});
    k.quad(t0, t1, t2, t3, wood, {0, 0, 1});
    k.box({0, 0.3f, -0.95f}, {1.14f, 0.035f, 0.2f}, lightened(wood, 0.1f), 0.0f, true);
    k.box({0, 0.3f, 0.45f}, {1.16f, 0.035f, 0.2f}, lightened(wood, 0.1f), 0.0f, true);
    if (!upside) {
        for (float s : {-1.0f, 1.0f}) {
            k.rod({0.22f * s, 0.34f, -1.3f}, {0.3f * s, 0.38f, 1.0f}, 0.02f, lightened(C_WOOD, 0.15f), 4);
            k.quad({0.22f * s, 0.345f, 1.0f}, {0.38f * s, 0.345f, 1.0f}, {0.36f * s, 0.36f, 1.5f},
                   {0.26f * s, 0.36f, 1.5f}, lightened(C_WOOD, 0.2f), up_y);
        }
    }
    // The transform was written straight into the kit because of the roll, so it has to be put
    // back here or later pieces would land in the boat's frame.
    _home(k);
}

// Landing stage running out from x_from on the shore to x_to over the water, so x_from must be the
// larger. Planks lie across two long beams on rows of piles.
void Street::_stage(MeshKit& k, Random& rng, float x_from, float x_to, float z, float width) {
    const float length = x_from - x_to;
    // Whole planks only, at a pitch of 0.3 with 0.27 of wood: a 2.3 m stage gets 7, and the
    // remaining 0.2 m at the water end stays open.
    const int planks = static_cast<int>(length / 0.3f);
    for (int i = 0; i < planks; ++i) {
        if (U(rng) < 0.07f) continue;  // a missing plank
        const float x = x_from - (static_cast<float>(i) + 0.5f) * 0.3f;
        const float y = 0.37f + U(rng, -0.015f, 0.015f);
        const float dz = U(rng, -0.05f, 0.05f);
        const float w = width + U(rng, -0.14f, 0.1f);
        const Color c = _vary(C_WOOD_GREY, rng, 0.14f);
        const float turn = U(rng, -0.035f, 0.035f);
        k.box({x, y, z + dz}, {0.27f, 0.04f, w}, c, turn, true);
    }
    for (float s : {-1.0f, 1.0f}) {
        k.box({x_from - length / 2.0f, 0.31f, z + s * (width / 2.0f - 0.16f)}, {length, 0.07f, 0.07f},
              darkened(C_WOOD, 0.25f));
        const int piles = std::max(2, static_cast<int>(length / 1.5f) + 1);
        const float pz = z + s * (width / 2.0f - 0.05f);
        for (int i = 0; i < piles; ++i) {
            // Piles are spaced from 0.5 inside the shore end to 0.1 short of the water end. A 2.3
            // m stage has 2, a 4.2 m one has 3; the minimum of two keeps the divisor above zero.
            const float px = (x_from - 0.5f) + ((x_to + 0.1f) - (x_from - 0.5f)) * static_cast<float>(i) /
                                                   static_cast<float>(piles - 1);
            const bool tall = i == piles - 1 || U(rng) < 0.25f;  // the water end is always tall
            const float ox = U(rng, -0.05f, 0.05f);
            const float h = tall ? 1.0f + U(rng, -0.1f, 0.15f) : 0.42f;
            const float oz = U(rng, -0.04f, 0.04f);
            const Color c = _vary(darkened(C_WOOD, 0.25f), rng, 0.1f);
            k.cyl({px, 0, pz}, {px + ox, h, pz + oz}, 0.065f, 0.055f, c, 5, true);
        }
    }
}

// Boxes in the cow's own frame, head towards +z. Only the neck and head differ between the two
// poses, and neither draws random numbers, so switching a cow's pose leaves the rest of the chunk
// as it was.
void Street::_cow(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, bool grazing) const {
    _at(k, pos, yaw);
    static const std::vector<Color> coats = {
        {0.54f, 0.28f, 0.15f, 1}, {0.17f, 0.15f, 0.15f, 1}, {0.64f, 0.44f, 0.26f, 1}};
    const Color coat = _vary(pick(rng, coats), rng, 0.1f);
    k.box({0, 1.0f, 0}, {0.62f, 0.64f, 1.5f}, coat, 0.0f, true);
    for (float s : {-1.0f, 1.0f}) {
        for (float z : {-0.58f, 0.58f}) k.box({0.2f * s, 0.35f, z}, {0.13f, 0.7f, 0.15f}, darkened(coat, 0.14f));
        for (int j = 0; j < 2; ++j) {
            const float cy = 1.0f + U(rng, -0.1f, 0.12f);
            const float cz = -0.45f + 0.7f * static_cast<float>(j) + U(rng, -0.15f, 0.15f);
            const float hl = U(rng, 0.14f, 0.3f);
            const float hh = U(rng, 0.12f, 0.2f);
            // The patch lies 0.006 outside the flank at 0.31. The sign in -s * hl turns the
            // rectangle round on the other flank so that it faces outward on both.
            k.rect({0.316f * s, cy, cz}, {0, 0, -s * hl}, {0, hh, 0}, C_WHITE);
        }
    }
    if (grazing) {
        k.box({0, 0.74f, 0.88f}, {0.24f, 0.62f, 0.28f}, coat);
        k.box({0, 0.4f, 1.1f}, {0.26f, 0.28f, 0.48f}, darkened(coat, 0.06f), 0.0f, true);
    } else {
        k.box({0, 1.26f, 0.86f}, {0.24f, 0.42f, 0.3f}, coat);
        k.box({0, 1.44f, 1.12f}, {0.26f, 0.3f, 0.5f}, darkened(coat, 0.06f), 0.0f, true);
    }
    k.rod({0, 1.28f, -0.75f}, {0.05f, 0.55f, -0.86f}, 0.02f, darkened(coat, 0.2f));
    _home(k);
}

// Both banks and the fence come first, then the props of the variant. They all draw from one rng,
// so reordering calls changes the look of what follows.
void Street::_chunk_river(MeshKit& k, Random& rng, int variant) const {
    const float L = chunk_length;
    _river_bank(k, rng, variant);
    const Color rise = darkened(C_LEAF_DARK, 0.1f);
    // A bank at x = 80 to 82 with trees behind it closes off the view across the meadow.
    k.quad({80, 0, 0}, {82, 2.8f, 0}, {82, 2.8f, -L}, {80, 0, -L}, rise, {-1, 0.5f, 0});
    for (int i = 0; i < 3; ++i) {
        const float cx = 84.0f + U(rng, 0.0f, 3.0f);
        const float cy = U(rng, 3.2f, 5.0f);
        const float cz = -(static_cast<float>(i) + 0.5f) * L / 3.0f + U(rng, -1.5f, 1.5f);
        const float f = U(rng, 0.9f, 1.4f);
        _clump_far(k, rng, {cx, cy, cz}, glm::vec3(3.6f, 3.4f, 3.8f) * f, rise, {0.44f, 0.58f, 0.24f, 1.0f});
    }
    // Variants 3 and 4 have a wooden fence over z = -1 to -6.5 only; the others have rails for the
    // whole chunk, with fixed heights at its ends to join the next one.
    if (variant == 3 || variant == 4) _fence_wood(k, rng, 1, -1.0f, -6.5f, C_WOOD_GREY, 0.95f);
    else _rail(k, rng, 1, 0.0f, -L);

    switch (variant) {
        case 0:
            _haystack(k, rng, {9, 0, -5});
            _haystack(k, rng, {15, 0, -12});
            // Willows by the river get -1 and those in the meadow get 1, so they lean away from
            // the walk on either side.
            _willow(k, rng, {-3.9f, 0, -11}, -1);
            _cow(k, rng, {26, 0, -8}, 0.6f, true);
            _cow(k, rng, {30, 0, -3.5f}, 2.4f, false);
            break;
        case 1:
            _willow(k, rng, {7.5f, 0, -9.5f}, 1);
            _willow(k, rng, {-3.8f, 0, -4.5f}, -1);
            // Set 0.1 down so the hull sits in the water. The rope below ends at 0.42, the bow's
            // gunwale height of 0.52 less that 0.1; move boat, post and rope together, along with
            // the radio's spot.
            _boat(k, rng, {-4.7f, -0.1f, -12.6f}, 0.5f, false);
            k.cyl({-3.5f, 0, -11}, {-3.46f, 0.9f, -11}, 0.05f, 0.04f, darkened(C_WOOD, 0.2f), 5, true);
            k.rod({-3.48f, 0.6f, -11}, {-4.0f, 0.42f, -11.2f}, 0.012f, lightened(C_DARK, 0.2f));
            break;
        case 2:
            _birch(k, rng, {6, 0, -4});
            _birch(k, rng, {7.2f, 0, -5.5f});
            _haystack(k, rng, {18, 0, -11});
            _willow(k, rng, {-4, 0, -12}, -1);
            break;
        case 3:
            _boat(k, rng, {3.9f, 0, -10.5f}, 0.35f, true);
            _haystack(k, rng, {12, 0, -3});
            _cow(k, rng, {21, 0, -12}, -0.9f, true);
            _cow(k, rng, {24.5f, 0, -8.5f}, 0.3f, true);
            _cow(k, rng, {19, 0, -5}, 2.0f, false);
            break;
        case 4:
            _stage(k, rng, -2.6f, -4.9f, -7.0f, 1.4f);
            _willow(k, rng, {8.5f, 0, -12}, 1);
            _willow(k, rng, {-3.9f, 0, -13.2f}, -1);
            break;
        default:
            _stage(k, rng, -2.7f, -6.9f, -6.0f, 1.3f);
            // Just over a quarter turn lays the boat alongside the stage. The stage's edge is at z
            // = -6.65, and the boat's middle at -7.6 keeps the hull clear of it.
            _boat(k, rng, {-6.0f, -0.1f, -7.6f}, pi / 2.0f + 0.12f, false);
            k.rod({-6.4f, 0.38f, -5.6f}, {-6.45f, 0.85f, -5.6f}, 0.016f, darkened(C_WOOD, 0.1f));
            // The fishing rod, its line and the float are chained by shared end points: the rod's
            // tip at (-9.2, 2.0, -5.3) is where the line starts, and the line ends in the red
            // float.
            k.rod({-5.5f, 0.42f, -5.75f}, {-9.2f, 2.0f, -5.3f}, 0.012f, lightened(C_WOOD, 0.25f));
            k.rod({-9.2f, 2.0f, -5.3f}, {-9.3f, 0.1f, -5.25f}, 0.004f, C_WHITE);
            k.box({-9.3f, 0.12f, -5.25f}, {0.05f, 0.1f, 0.05f}, C_RED);
            // The bucket stands at 0.39, the top of the planks (0.37 plus half of 0.04).
            k.cyl({-5.9f, 0.39f, -6.35f}, {-5.9f, 0.63f, -6.35f}, 0.1f, 0.13f, {0.7f, 0.74f, 0.76f, 1.0f}, 7, false);
            _bush(k, rng, {6, 0, -11}, 1.3f);
            break;
    }
}
