// Street's landmark chunks, each one 16 m chunk in chunk space with an identity base: the hero's
// home (home), the house of culture (dk), the railway level crossing (crossing), the boiler house
// (boiler) and the open field every other name gives. Each has its own seed, so a name looks the
// same wherever the map puts it.
#include <cmath>

#include "engine/core/stable_hash.h"
#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {

constexpr float two_pi = 6.28318530717958647692f;
const glm::vec3 up_y(0.0f, 1.0f, 0.0f);
const glm::vec3 toward_lane_left(1.0f, 0.0f, 0.0f);  // a face on the left looking at the lane

// A window pane with its phase (one draw) in a surround of frame_w metres at its sides and frame_h
// above and below, in the plane x = x_face looking along `out` (±x).
void framed_pane(MeshKit& k, Random& rng, float x_face, float out, float y, float z, float hw, float hh,
                 float frame_w, float frame_h, const Street::Color& trim) {
    const glm::vec3 c(x_face, y, z);
    const glm::vec3 right(0.0f, 0.0f, -out), up(0.0f, 1.0f, 0.0f);
    k.rect(c, right * (hw + frame_w), up * (hh + frame_h), trim);
    k.flag = {static_cast<float>(Street::KIND_WINDOW), U(rng)};
    k.rect(c + glm::vec3(out * 0.004f, 0, 0), right * hw, up * hh, Street::C_DARK);
    k.flag = {0.0f, 0.0f};
}

}  // namespace

void Street::build_landmark_kit(std::string_view name, MeshKit& kit) const {
    Random rng(stable_hash({layout_seed, "landmark", name}));
    _footpath(kit);
    if (name == "home") {
        _pole(kit);
        _chunk_home(kit, rng);
    } else if (name == "dk") {
        _pole(kit);
        _chunk_dk(kit, rng);
    } else if (name == "crossing") {
        _chunk_crossing(kit, rng);
    } else if (name == "boiler") {
        _pole(kit);
        _chunk_boiler(kit, rng);
    } else {
        _chunk_field(kit, rng);
    }
}

void Street::_chunk_home(MeshKit& k, Random& rng) const {
    const float L = chunk_length;
    const Color green{0.34f, 0.56f, 0.38f, 1.0f};
    _fence_wood(k, rng, -1, 0.0f, -L, FENCE_COLORS()[1]);
    _fence_wood(k, rng, 1, 0.0f, -13.2f, green);
    _fence_wood(k, rng, 1, -15.0f, -L, green);
    _house(k, rng, 1, -9.5f);
    _house(k, rng, -1, -7.0f);

    for (float z : {-13.2f, -15.0f}) k.box({2.68f, 0.75f, z}, {0.14f, 1.5f, 0.14f}, darkened(C_WOOD_GREY, 0.25f));
    // The gate stands open into the lane.
    _at(k, {2.7f, 0.0f, -13.25f}, 1.15f);
    for (int i = 0; i < 9; ++i) {
        const float h = i % 2 == 0 ? 1.2f : 1.25f;
        k.box({0.0f, 0.66f, -0.1f - 0.19f * static_cast<float>(i)}, {0.03f, h, 0.15f}, _vary(green, rng, 0.08f));
    }
    for (float y : {0.4f, 1.0f}) k.box({0.02f, y, -0.9f}, {0.04f, 0.08f, 1.75f}, darkened(C_WOOD_GREY, 0.3f));
    _home(k);

    // The letter box and the house number beside the gate, both read from the lane.
    k.box({2.48f, 1.12f, -12.7f}, {0.16f, 0.34f, 0.28f}, darkened(C_RED, 0.15f));
    k.box({2.48f, 1.30f, -12.7f}, {0.2f, 0.04f, 0.32f}, darkened(C_RED, 0.3f));
    k.rect({2.398f, 1.18f, -12.7f}, {0.0f, 0.0f, 0.1f}, {0.0f, 0.012f, 0.0f}, C_DARK);
    k.rect({2.56f, 1.62f, -12.2f}, {0.0f, 0.0f, 0.17f}, {0.0f, 0.1f, 0.0f}, {0.16f, 0.3f, 0.62f, 1.0f});
    k.text("12", {2.556f, 1.68f, -12.26f}, {0.0f, 0.0f, 1.0f}, up_y, 0.017f, C_WHITE);

    _bench(k, rng, 1, -15.4f, -16.0f);
    for (float z : {-2.0f, -4.5f, -11.0f}) _sunflower(k, rng, 1, z);
    _birch(k, rng, {4.4f, 0.0f, -2.2f});
    _bush(k, rng, {-3.8f, 0.0f, -13.0f}, 0.8f);
}

void Street::_chunk_dk(MeshKit& k, Random& rng) const {
    const float L = chunk_length;
    _fence_concrete(k, rng, 1, 0.0f, -L);
    _pipe_run(k, rng, 1, -0.9f, -15.1f);

    const Color wall{0.93f, 0.82f, 0.52f, 1.0f}, trim{0.97f, 0.95f, 0.88f, 1.0f};
    const Color roof_col{0.42f, 0.46f, 0.44f, 1.0f};
    const float cx = -10.2f, cz = -10.6f;  // footprint x −15.2..−5.2, z −15.8..−5.4
    k.box({cx, 0.25f, cz}, {10.2f, 0.5f, 10.6f}, darkened(C_CONCRETE, 0.15f));
    k.box({cx, 4.1f, cz}, {10.0f, 7.2f, 10.4f}, wall);
    k.box({cx, 7.88f, cz}, {10.3f, 0.36f, 10.7f}, trim);
    k.roof({cx, 8.06f, cz}, {10.5f, 1.6f, 10.9f}, roof_col, darkened(wall, 0.08f));
    // The tower and its spire on the middle of the roof.
    k.box({cx, 10.0f, cz}, {3.0f, 3.8f, 3.0f}, wall);
    k.box({cx, 12.0f, cz}, {3.3f, 0.3f, 3.3f}, trim);
    k.box({cx, 13.0f, cz}, {2.2f, 1.7f, 2.2f}, trim);
    k.cyl({cx, 13.85f, cz}, {cx, 17.3f, cz}, 0.95f, 0.05f, roof_col, 8, true);
    k.ball({cx, 17.6f, cz}, {0.42f, 0.42f, 0.12f}, C_RED, 5, 2);

    // The portico: columns, entablature and pediment.
    for (float z : {-14.2f, -11.8f, -9.4f, -7.0f}) {
        k.cyl({-3.55f, 0.5f, z}, {-3.55f, 7.1f, z}, 0.26f, 0.22f, trim, 8, true);
        k.box({-3.55f, 7.2f, z}, {0.62f, 0.22f, 0.62f}, trim);
    }
    k.box({-4.15f, 7.45f, cz}, {2.3f, 0.5f, 8.6f}, trim);
    k.tri({-3.0f, 7.7f, -15.2f}, {-3.0f, 7.7f, -6.0f}, {-3.0f, 9.6f, cz}, trim, toward_lane_left);
    // The star on the pediment; seen from the lane the left half of each point is the lit one.
    {
        const glm::vec3 c(-2.98f, 8.5f, cz);
        const glm::vec3 h(0.0f, 0.0f, -1.0f);  // the reader's right
        const auto at = [&](float angle, float radius) {
            return c + (h * std::cos(angle) + up_y * std::sin(angle)) * radius;
        };
        for (int i = 0; i < 5; ++i) {
            const float a = two_pi / 4.0f - two_pi * static_cast<float>(i) / 5.0f;
            const float notch = two_pi / 10.0f;
            k.tri(c, at(a, 0.5f), at(a + notch, 0.2f), C_RED, toward_lane_left);
            k.tri(c, at(a, 0.5f), at(a - notch, 0.2f), darkened(C_RED, 0.15f), toward_lane_left);
        }
    }
    k.box({-2.95f, 0.08f, cz}, {0.6f, 0.16f, 5.0f}, C_CONCRETE);
    k.box({-3.3f, 0.24f, cz}, {0.6f, 0.16f, 4.7f}, C_CONCRETE);
    k.box({-3.65f, 0.40f, cz}, {0.6f, 0.16f, 4.4f}, C_CONCRETE);

    // The facade: two doors and eight windows, the lower row first.
    for (float z : {-9.85f, -11.35f})
        k.rect({-5.19f, 1.7f, z}, {0.0f, 0.0f, -0.6f}, {0.0f, 1.2f, 0.0f}, darkened(C_WOOD, 0.25f));
    for (float y : {2.3f, 5.2f})
        for (float z : {-13.4f, -7.8f, -14.8f, -6.4f}) framed_pane(k, rng, -5.19f, 1.0f, y, z, 0.45f, 0.85f, 0.1f, 0.1f, trim);
    k.text("ДОМ КУЛЬТУРЫ", {-2.89f, 7.6f, -7.92f}, {0.0f, 0.0f, -1.0f}, up_y, 0.075f, darkened(C_RED, 0.2f));

    // The flag on the roof, flying toward +z.
    k.rod({-6.2f, 8.9f, cz}, {-6.2f, 12.1f, cz}, 0.03f, C_METAL, 4);
    k.quad({-6.2f, 12.0f, -10.6f}, {-6.2f, 11.2f, -10.6f}, {-6.2f, 11.15f, -9.3f}, {-6.2f, 12.0f, -9.35f}, C_RED,
           toward_lane_left);

    // The cinema board on the left verge.
    k.box({-3.1f, 1.05f, -3.2f}, {0.08f, 1.5f, 1.2f}, darkened(C_WOOD, 0.2f));
    for (float z : {-2.7f, -3.7f}) k.box({-3.1f, 0.15f, z}, {0.06f, 0.3f, 0.06f}, darkened(C_WOOD, 0.3f));
    k.rect({-3.055f, 1.1f, -3.2f}, {0.0f, 0.0f, -0.5f}, {0.0f, 0.62f, 0.0f}, {0.95f, 0.92f, 0.8f, 1.0f});
    k.text("КИНО", {-3.04f, 1.6f, -2.9f}, {0.0f, 0.0f, -1.0f}, up_y, 0.025f, C_RED);
    k.text("СУББОТА", {-3.04f, 1.3f, -2.87f}, {0.0f, 0.0f, -1.0f}, up_y, 0.016f, C_DARK);

    // The flower bed.
    const glm::vec3 bed(-4.3f, 0.0f, -1.6f);
    k.cyl(bed, bed + glm::vec3(0.0f, 0.22f, 0.0f), 1.1f, 1.1f, darkened(C_WHITE, 0.1f), 10, true);
    const Color flowers[3] = {C_RED, {1.0f, 0.8f, 0.2f, 1.0f}, {0.9f, 0.4f, 0.6f, 1.0f}};
    for (int i = 0; i < 9; ++i) {
        const float a = two_pi * static_cast<float>(i) / 9.0f;
        k.ball(bed + glm::vec3(0.65f * std::cos(a), 0.34f, 0.65f * std::sin(a)), {0.18f, 0.14f, 0.18f}, flowers[i % 3]);
    }
    _bench(k, rng, -1, -1.2f, -2.6f);
}

void Street::_chunk_crossing(MeshKit& k, Random& rng) const {
    const float L = chunk_length;
    for (int side : {-1, 1}) {
        const Color fence = pick(rng, FENCE_COLORS());
        _fence_wood(k, rng, side, 0.0f, -4.4f, fence);
        _rail(k, rng, side, -12.5f, -L);
    }
    // The embankment and the track cross the street at z −9.
    const Color slope{0.48f, 0.45f, 0.42f, 1.0f}, top{0.42f, 0.4f, 0.38f, 1.0f};
    k.quad({-70, 0.06f, -6.8f}, {70, 0.06f, -6.8f}, {70, 0.32f, -7.8f}, {-70, 0.32f, -7.8f}, slope, {0, 1, 0.26f});
    k.quad({-70, 0.32f, -7.8f}, {70, 0.32f, -7.8f}, {70, 0.32f, -10.2f}, {-70, 0.32f, -10.2f}, top, up_y);
    k.quad({-70, 0.32f, -10.2f}, {70, 0.32f, -10.2f}, {70, 0.06f, -11.2f}, {-70, 0.06f, -11.2f}, slope,
           {0, 1, -0.26f});
    for (int i = 0; i < 70; ++i)
        k.box({-69.0f + 2.0f * static_cast<float>(i), 0.36f, -9.0f}, {0.22f, 0.08f, 2.0f}, darkened(C_WOOD, 0.45f));
    for (float dz : {-0.76f, 0.76f}) k.box({0.0f, 0.46f, -9.0f + dz}, {140.0f, 0.12f, 0.07f}, darkened(C_METAL, 0.25f));
    k.box({0.0f, 0.42f, -9.0f}, {4.6f, 0.06f, 1.4f}, darkened(C_WOOD_GREY, 0.1f));

    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        // The barrier, its boom raised.
        const float zb = -9.0f + 2.6f * s;
        k.box({3.2f * s, 0.6f, zb}, {0.35f, 1.2f, 0.35f}, C_CONCRETE);
        const glm::vec3 pivot(3.2f * s, 1.2f, zb), tip(3.2f * s - 1.3f * s, 5.2f, zb);
        for (int i = 0; i < 6; ++i) {
            const glm::vec3 a = pivot + (tip - pivot) * (static_cast<float>(i) / 6.0f);
            const glm::vec3 b = pivot + (tip - pivot) * (static_cast<float>(i + 1) / 6.0f);
            k.rod(a, b, 0.06f, i % 2 == 0 ? C_RED : C_WHITE, 4);
        }
        // The crossbuck.
        const float zc = -9.0f + 3.6f * s;
        k.rod({3.6f * s, 0.0f, zc}, {3.6f * s, 2.3f, zc}, 0.04f, darkened(C_METAL, 0.3f), 4);
        for (float tilt : {-0.7f, 0.7f}) {
            const glm::vec3 half = glm::vec3(std::cos(tilt), std::sin(tilt), 0.0f) * 0.55f;
            const glm::vec3 mid(3.6f * s, 2.5f, zc);
            k.rod(mid - half, mid + half, 0.07f, C_WHITE, 4);
        }
        // The signal, its lamps toward the traffic that reaches it before the line.
        const float zs = -9.0f + 4.2f * s;
        k.rod({2.9f * s, 0.0f, zs}, {2.9f * s, 2.6f, zs}, 0.05f, darkened(C_WHITE, 0.2f), 4);
        k.box({2.9f * s, 2.45f, zs}, {0.7f, 0.3f, 0.12f}, C_DARK);
        for (float dx : {-0.2f, 0.2f})
            k.disc({2.9f * s + dx, 2.45f, zs + 0.061f * s}, {0.0f, 0.0f, s}, 0.09f, darkened(C_RED, 0.3f), 8);
    }
    _cabin(k, rng, {5.8f, 0.0f, -13.0f}, 1);
    for (float x : {-30.0f, -14.0f, 14.0f, 30.0f, 46.0f}) {
        k.cyl({x, 0.0f, -12.5f}, {x, 6.4f, -12.5f}, 0.1f, 0.07f, darkened(C_WOOD_GREY, 0.2f), 6, true);
        k.box({x, 6.1f, -12.5f}, {0.08f, 0.08f, 1.1f}, darkened(C_WOOD_GREY, 0.3f));
    }
    for (float sign : {1.0f, -1.0f, 1.0f}) {
        const float x = U(rng, 10.0f, 24.0f) * sign;
        const float z = U(rng, -15.5f, -12.0f);
        _haystack(k, rng, {x, 0.0f, z});
    }
}

void Street::_chunk_field(MeshKit& k, Random& rng) const {
    const float L = chunk_length;
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        _rail(k, rng, side, 0.0f, -L);
        if (rng.chance(0.7)) {
            const float x = s * U(rng, 8.0f, 20.0f);
            const float z = U(rng, -13.0f, -3.0f);
            _haystack(k, rng, {x, 0.0f, z});
        }
    }
    if (rng.chance(0.5)) {
        const float reach = U(rng, 4.0f, 6.0f);
        const float side = rng.chance(0.5) ? 1.0f : -1.0f;
        _willow(k, rng, {reach * side, 0.0f, -8.0f}, 1.0f);
    } else {
        _bush(k, rng, {-4.5f, 0.0f, -9.0f}, 1.0f);
    }
    const float x = U(rng, 14.0f, 26.0f);
    const float z = U(rng, -13.0f, -3.0f);
    const float yaw = U(rng, 0.0f, 1.0f) * two_pi;
    const bool grazing = rng.chance(0.6);
    _cow(k, rng, {x, 0.0f, z}, yaw, grazing);
}

void Street::_chunk_boiler(MeshKit& k, Random& rng) const {
    const float L = chunk_length;
    _fence_concrete(k, rng, -1, 0.0f, -L);
    k.box({7.9f, 3.2f, -7.5f}, {9.0f, 6.4f, 12.0f}, C_BRICK);
    k.box({7.9f, 6.55f, -7.5f}, {9.4f, 0.3f, 12.4f}, darkened(C_BRICK, 0.2f));
    // The lane face at x 3.4: brick marks, the tall windows, the gate and the name.
    _bricks(k, rng, {3.38f, 3.0f, -7.5f}, {0.0f, 0.0f, 1.0f}, up_y, 5.8f, 3.0f, C_BRICK, 26, 3);
    for (float z : {-11.7f, -8.9f, -6.1f, -3.3f})
        framed_pane(k, rng, 3.362f, -1.0f, 3.6f, z, 0.55f, 1.6f, 0.11f, 0.12f, lightened(C_BRICK, 0.15f));
    k.rect({3.352f, 1.3f, -2.5f}, {0.0f, 0.0f, 0.9f}, {0.0f, 1.3f, 0.0f}, darkened(C_METAL, 0.4f));
    // Just off the face so the brick marks never cover a letter.
    k.text("КОТЕЛЬНАЯ", {3.36f, 6.0f, -10.1f}, {0.0f, 0.0f, 1.0f}, up_y, 0.06f, C_WHITE);

    // The chimney 5 m beyond the chunk's far end, banded white near the top.
    const glm::vec3 foot(4.6f, 0.0f, -21.0f);
    const Color brick = darkened(C_BRICK, 0.08f), band = darkened(C_WHITE, 0.05f);
    const auto at = [&](float y) { return foot + glm::vec3(0.0f, y, 0.0f); };
    k.cyl(at(0.0f), at(21.6f), 1.25f, 0.8f, brick, 10, false);
    k.cyl(at(21.6f), at(22.95f), 0.8f, 0.77f, band, 10, false);
    k.cyl(at(22.95f), at(24.84f), 0.77f, 0.74f, brick, 10, false);
    k.cyl(at(24.84f), at(27.0f), 0.74f, 0.7f, band, 10, false);
    k.cyl(at(26.7f), at(27.15f), 0.82f, 0.82f, C_DARK, 10, false);

    _heap(k, rng, {4.2f, 0.0f, -1.8f}, 1.6f, 1.2f, {0.14f, 0.13f, 0.14f, 1.0f});
    // The heating main over the lane.
    k.cyl({3.4f, 4.6f, -2.0f}, {-30.0f, 4.6f, -2.0f}, 0.22f, 0.22f, {0.74f, 0.72f, 0.66f, 1.0f}, 7, false);
    for (float x : {-3.0f, -9.0f, -16.0f, -23.0f})
        k.box({x, 2.3f, -2.0f}, {0.24f, 4.6f, 0.24f}, darkened(C_CONCRETE, 0.1f));
    _poplar(k, rng, {-9.0f, 0.0f, -11.0f});
}
