// The built half of the street's scenery kit: picket and concrete fences, the two windows, the
// log wall and the village house. The pole stays in street.cpp with the straight-chunk build.
#include <algorithm>
#include <cmath>

#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {
const glm::vec3 up_y(0, 1, 0);
}  // namespace

// Runs from z_from down to z_to; a stretch shorter than 0.2, or reversed, draws nothing. Rails and
// posts go in first, then pickets take paint in runs with their own gaps, wear and lean. The
// caller's transform is put back at the end.
void Street::_fence_wood(MeshKit& k, Random& rng, int side, float z_from, float z_to, const Color& col,
                         float height) {
    const float length = z_from - z_to;
    if (length < 0.2f) return;
    const float s = static_cast<float>(side);
    const float x = s * FENCE_X, mid = (z_from + z_to) / 2.0f;
    const Color rail = darkened(C_WOOD_GREY, 0.3f);
    k.box({x + 0.04f * s, 0.35f, mid}, {0.04f, 0.08f, length}, rail);
    k.box({x + 0.04f * s, height - 0.3f, mid}, {0.04f, 0.08f, length}, rail);
    // At least two posts, which keeps posts - 1 from being zero below. A length of 6 gives
    // floor(2.3) + 1 = 3 posts at t = 0, 0.5 and 1.
    const int posts = std::max(2, static_cast<int>(std::floor(length / 2.6f)) + 1);
    for (int i = 0; i < posts; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(posts - 1);
        const float z = (z_from - 0.05f) + ((z_to + 0.05f) - (z_from - 0.05f)) * t;
        k.box({x + 0.1f * s, (height + 0.05f) / 2.0f, z}, {0.1f, height + 0.05f, 0.1f}, rail);
    }

    const Transform3D entry = k.xf;
    const int pickets = static_cast<int>(std::floor(length / 0.185f));
    int run = 0;
    Color paint = col;
    for (int i = 0; i < pickets; ++i) {
        if (run <= 0) {
            run = I(rng, 7, 16);
            paint = U(rng) < 0.4f ? col : pick(rng, FENCE_PAINTS());
        }
        --run;
        if (U(rng) < 0.04f) continue;  // a missing picket still counts against its run
        const float hp = height + U(rng, -0.13f, 0.1f);
        Color c = _vary(paint, rng, 0.1f);
        // One draw sorts the picket: below 0.1 grey wood replaces the paint, from 0.1 to 0.32 the
        // paint is partly worn to grey, and the rest keep it.
        const float wear = U(rng);
        if (wear < 0.1f) {
            c = _vary(C_WOOD_GREY, rng, 0.1f);
        } else if (wear < 0.32f) {
            const float t = U(rng, 0.25f, 0.6f);
            c = mixed(c, C_WOOD_GREY, t);
        }
        const float alpha = U(rng, -0.075f, 0.075f);
        const float beta = U(rng, -0.03f, 0.03f);
        const float zi = z_from - (static_cast<float>(i) + 0.5f) * 0.185f;
        // Built from entry each time, so leans do not add up along the fence. The pivot is the
        // picket's foot: alpha tips the top along the fence, beta tips it across.
        k.xf = entry * Transform3D(Basis(glm::vec3(1, 0, 0), alpha) * Basis(glm::vec3(0, 0, 1), beta),
                                   glm::vec3(x, 0.04f, zi));
        for (float sx : {-1.0f, 1.0f}) {
            const float px = sx * 0.013f;
            k.quad({px, 0, -0.072f}, {px, 0, 0.072f}, {px, hp, 0.072f}, {px, hp, -0.072f}, c, {sx, 0, 0});
            k.tri({px, hp, -0.072f}, {px, hp, 0.072f}, {px, hp + 0.075f, 0}, c, {sx, 0, 0});
        }
    }
    k.xf = entry;
}

// Fits whole panels by adjusting their length: a stretch of 12 gives n = 5 and p = 2.4, so the
// panels end exactly at z_to.
void Street::_fence_concrete(MeshKit& k, Random& rng, int side, float z_from, float z_to) {
    const float s = static_cast<float>(side);
    const float x = s * (FENCE_X + 0.05f);
    const float length = z_from - z_to;
    // Halves round away from zero; the margin keeps 3.9 / 2.6 on the upper side in any precision.
    const int n = std::max(1, static_cast<int>(std::floor(std::fabs(length) / 2.6f + 0.5f + 1e-4f)));
    const float p = length / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float zc = z_from - (static_cast<float>(i) + 0.5f) * p;
        // The foot goes in before the chance of a missing panel, so a gap still shows the foot at
        // its z_from edge.
        k.box({x, 0.16f, zc + p / 2.0f - 0.02f}, {0.42f, 0.32f, 0.5f}, darkened(C_CONCRETE, 0.12f));
        if (U(rng) < 0.06f) continue;
        const Color c = _vary(C_CONCRETE, rng, 0.07f);
        const float yaw = U(rng, -0.012f, 0.012f);
        k.box({x, 1.28f, zc}, {0.1f, 2.0f, p - 0.06f}, c, yaw);
        // Diamond reliefs on the walk side, not turned with the panel.
        const float xr = x - 0.052f * s, dw = (p - 0.36f) / 8.0f;
        // dw is half a diamond's width, with 0.18 left free at either end of the panel. For p =
        // 2.6 it is 0.28, which puts the four centres at -0.84, -0.28, 0.28 and 0.84 from the
        // middle.
        for (int row = 0; row < 2; ++row) {
            for (int j = 0; j < 4; ++j) {
                const glm::vec3 C(xr, 0.82f + 0.94f * static_cast<float>(row),
                                  zc + (static_cast<float>(j) - 1.5f) * 2.0f * dw);
                const glm::vec3 tip = C - glm::vec3(0.07f * s, 0, 0);
                for (float sy : {-1.0f, 1.0f}) {
                    const Color tone = sy > 0 ? lightened(c, 0.12f) : darkened(c, 0.1f);
                    for (float sz : {-1.0f, 1.0f})
                        k.tri(C + glm::vec3(0, 0.43f * sy, 0), C + glm::vec3(0, 0, (dw - 0.02f) * sz), tip, tone,
                              {-s, 0.2f * sy, 0.2f * sz});
                }
            }
        }
    }
}

// Stacks flat layers along out, the cross product of right and up, so those two must be
// perpendicular unit vectors, and reversing right makes the window face the other way. The offsets
// grow from 0.03 to 0.09 to keep frame, pane and bars out of one plane.
void Street::_window(MeshKit& k, const glm::vec3& c, const glm::vec3& right, const glm::vec3& up, float hw,
                     float hh, Random& rng, const Color& trim) {
    const glm::vec3 out = glm::cross(right, up);
    k.rect(c + 0.03f * out, (hw + 0.09f) * right, (hh + 0.09f) * up, C_WHITE);
    k.rect(c + 0.04f * out + (hh + 0.15f) * up, (hw + 0.16f) * right, 0.06f * up, trim);
    // The flag stays on k until it is changed, so it is set for the pane alone and zeroed straight
    // after; otherwise the bars and later scenery would be tagged as windows too.
    k.flag = {static_cast<float>(KIND_WINDOW), U(rng)};
    k.rect(c + 0.06f * out, hw * right, hh * up, C_DARK);
    k.flag = {0.0f, 0.0f};
    k.rect(c + 0.09f * out, 0.025f * right, hh * up, C_WHITE);
    k.rect(c + 0.09f * out + 0.35f * hh * up, hw * right, 0.025f * up, C_WHITE);
}

// Works outward from the pane with three anchors: T is the centre of the head board, P the base of
// the triangle resting on it, and S the sill board. Like _window, it tags only the pane.
void Street::_window_carved(MeshKit& k, const glm::vec3& c, const glm::vec3& right, const glm::vec3& up,
                            float hw, float hh, Random& rng, const Color& trim, const Color& accent) {
    const glm::vec3 out = glm::cross(right, up);
    k.rect(c + 0.02f * out, (hw + 0.13f) * right, (hh + 0.1f) * up, trim);
    const glm::vec3 T = c + (hh + 0.17f) * up;
    k.rect(T + 0.035f * out, (hw + 0.22f) * right, 0.075f * up, trim);
    const glm::vec3 P = T + 0.075f * up + 0.03f * out;
    k.tri(P - (hw + 0.17f) * right, P + (hw + 0.17f) * right, P + 0.24f * up, trim, out);
    k.rect(P + 0.075f * up + 0.012f * out, 0.07f * right, 0.045f * up, accent);
    const glm::vec3 S = c - (hh + 0.155f) * up;
    k.rect(S + 0.035f * out, (hw + 0.18f) * right, 0.06f * up, trim);
    for (int i = 0; i < 5; ++i) {
        // Dividing by 4, one less than the count, lands the outer teeth on the ends: hw = 0.38
        // gives -0.5, -0.25, 0, 0.25 and 0.5.
        const float along = -(hw + 0.12f) + 2.0f * (hw + 0.12f) * static_cast<float>(i) / 4.0f;
        const glm::vec3 Q = S - 0.06f * up + along * right + 0.03f * out;
        k.tri(Q - 0.075f * right, Q + 0.075f * right, Q - 0.1f * up, trim, out);
    }
    for (float sx : {-1.0f, 1.0f}) k.rect(c + sx * (hw + 0.1f) * right + 0.04f * out, 0.035f * right, (hh + 0.1f) * up, accent);
    k.flag = {static_cast<float>(KIND_WINDOW), U(rng)};
    k.rect(c + 0.05f * out, hw * right, hh * up, C_DARK);
    k.flag = {0.0f, 0.0f};
    k.rect(c + 0.07f * out, 0.028f * right, hh * up, trim);
    k.rect(c + 0.07f * out + 0.35f * hh * up, hw * right, 0.028f * up, trim);
}

// Stacks logs upward from y0 between a and b, which must be distinct points at the same height
// because dir is normalized and crossed with up. The pitch, about 0.236, is less than the log's
// diameter of 0.27, so the logs bite into each other. With h = 2.5 and no shift there are
// floor(10.58) = 10 rows.
void Street::_log_wall(MeshKit& k, Random& rng, const glm::vec3& a, const glm::vec3& b, float y0, float h,
                       const Color& col, float shift) {
    const glm::vec3 dir = glm::normalize(b - a);
    const float r = 0.135f, pitch = 1.75f * r;
    const int rows = static_cast<int>(std::floor((h - shift) / pitch));
    const glm::vec3 across = glm::cross(dir, up_y) * (0.72f * r), upv(0, 0.72f * r, 0);
    const Color end_col = lightened(col, 0.3f);
    for (int i = 0; i < rows; ++i) {
        const float y = y0 + shift + 0.9f * r + static_cast<float>(i) * pitch;
        const Color c = _vary(col, rng, 0.1f);
        const glm::vec3 p0 = a - 0.24f * dir + glm::vec3(0, y, 0), p1 = b + 0.24f * dir + glm::vec3(0, y, 0);
        k.cyl(p0, p1, r, r, c, 5, false);
        // Square caps close the log ends. A half side of 0.72 r puts their corners at about 1.02
        // r, level with the log's surface.
        k.quad(p0 - across - upv, p0 + across - upv, p0 + across + upv, p0 - across + upv, end_col, -dir);
        k.quad(p1 - across - upv, p1 + across - upv, p1 + across + upv, p1 - across + upv, end_col, dir);
    }
}

// Draws the size and colours first, then builds between _at and _home in local coordinates, with
// +z toward the road. The order of the draws matters: moving one shifts the choices made after it.
void Street::_house(MeshKit& k, Random& rng, int side, float z) const {
    const float w = U(rng, 5.0f, 6.6f);
    const float d = U(rng, 4.2f, 5.2f);
    const float h = U(rng, 2.4f, 2.9f);
    const float rise = U(rng, 1.6f, 2.3f);
    const bool logs = U(rng) < 0.75f;
    const Color wall = logs ? pick(rng, LOG_COLORS()) : pick(rng, WALL_COLORS());
    const Color roof_col = pick(rng, ROOF_COLORS());
    const Color trim = pick(rng, TRIM_COLORS());
    const Color accent = lightened(pick(rng, FENCE_PAINTS()), 0.1f);
    const float e0 = U(rng, 0.0f, 2.2f);
    const float s = static_cast<float>(side);

    // Half the depth is part of the offset, so the front wall stands 2 + e0 behind the fence line
    // however deep the house is.
    _at(k, {s * (FENCE_X + 2.0f + d / 2.0f + e0), 0.0f, z}, _face_road(side));
    k.box({0, 0.2f, 0}, {w + 0.12f, 0.4f, d + 0.12f}, darkened(C_CONCRETE, 0.2f));
    float front_z = d / 2.0f, end = w / 2.0f;
    if (logs) {
        // A slightly smaller dark core shows between the logs. The end walls are raised 0.11,
        // about half the pitch, so their log ends pass between those of the front wall at the
        // corners.
        k.box({0, 0.4f + h / 2.0f, 0}, {w - 0.12f, h, d - 0.12f}, darkened(wall, 0.45f));
        _log_wall(k, rng, {-w / 2, 0, d / 2}, {w / 2, 0, d / 2}, 0.4f, h, wall, 0.0f);
        _log_wall(k, rng, {w / 2, 0, d / 2}, {w / 2, 0, -d / 2}, 0.4f, h, wall, 0.11f);
        _log_wall(k, rng, {-w / 2, 0, -d / 2}, {-w / 2, 0, d / 2}, 0.4f, h, wall, 0.11f);
        // Logs stand out from the wall line by their radius, so windows and door move out almost
        // as far; otherwise they would be sunk in the timber.
        front_z += 0.13f;
        end += 0.13f;
    } else {
        k.box({0, 0.4f + h / 2.0f, 0}, {w, h, d}, wall);
        for (float x : {-w / 2.0f, w / 2.0f}) k.box({x, 0.4f + h / 2.0f, d / 2.0f}, {0.14f, h, 0.06f}, trim);
    }
    const Color gable = logs ? _vary(C_WOOD, rng, 0.1f) : darkened(wall, 0.1f);
    k.roof({0, 0.4f + h, 0}, {w + 1.0f, rise, d + 1.1f}, roof_col, gable);

    // Barge boards and the carved pendant under each ridge end.
    const glm::vec3 D(0, 0.19f, 0);
    for (float sx : {-1.0f, 1.0f}) {
        const float ex = sx * (w / 2.0f + 0.52f);
        const glm::vec3 R(ex, 0.4f + h + rise + 0.03f, 0);
        for (float sz : {-1.0f, 1.0f}) {
            const glm::vec3 E(ex, 0.4f + h + 0.03f, sz * (d + 1.1f) / 2.0f);
            k.quad(E, R, R - D, E - D, trim, {sx, 0, 0});
        }
        k.tri(R - D - glm::vec3(0, 0, 0.16f), R - D + glm::vec3(0, 0, 0.16f), R - 2.6f * D, accent, {sx, 0, 0});
    }
    const float chimney_x = w * U(rng, -0.25f, 0.25f);
    k.box({chimney_x, 0.4f + h + 0.8f * rise, 0.12f * d}, {0.42f, 1.0f, 0.42f}, lightened(C_RUST, 0.1f));

    const float wy = 0.4f + 0.54f * h;
    // Two or three windows, so front - 1 is never zero; a width of 6 gives three, at -1.8, 0 and
    // 1.8.
    const int front = w < 5.8f ? 2 : 3;
    for (int i = 0; i < front; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(front - 1);
        _window_carved(k, {-0.3f * w + 0.6f * w * t, wy, front_z}, {1, 0, 0}, up_y, 0.38f, 0.5f, rng, trim, accent);
    }
    _window_carved(k, {end, wy, -0.12f * d}, {0, 0, -1}, up_y, 0.38f, 0.5f, rng, trim, accent);
    _window_carved(k, {-end, wy, -0.12f * d}, {0, 0, 1}, up_y, 0.38f, 0.5f, rng, trim, accent);
    const float gy = 0.4f + h + 0.3f * rise;
    _window(k, {w / 2.0f + 0.5f, gy, 0}, {0, 0, -1}, up_y, 0.26f, 0.28f, rng, trim);
    _window(k, {-w / 2.0f - 0.5f, gy, 0}, {0, 0, 1}, up_y, 0.26f, 0.28f, rng, trim);

    // The porch at the end the walker meets first (toward chunk +z on either side).
    const float px = s * end, pz0 = 0.26f * d;
    const glm::vec3 pr(0, 0, -s);
    // The sign s picks the end, and pr carries it too so that the door faces outward. The step is
    // as high as the foundation, 0.4, and the porch posts start at that level.
    k.box({px + 0.5f * s, 0.2f, pz0}, {1.0f, 0.4f, 1.4f}, C_WOOD_GREY);
    k.rect({px + 0.04f * s, 1.35f, pz0}, 0.5f * pr, {0, 1.02f, 0}, trim);
    k.rect({px + 0.05f * s, 1.35f, pz0}, 0.42f * pr, {0, 0.95f, 0}, darkened(accent, 0.3f));
    for (float pz : {-0.6f, 0.6f}) k.box({px + 0.92f * s, 1.45f, pz0 + pz}, {0.09f, 2.1f, 0.09f}, trim);
    k.box({px + 0.5f * s, 2.56f, pz0}, {1.15f, 0.07f, 1.6f}, roof_col, 0.0f, true);
    _home(k);
}
