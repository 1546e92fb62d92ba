// The garage lane: rows of numbered lock-ups (closed, or one open with its workbench and a car
// on bricks), junk yards in the gaps, poplars, a lagged heating main behind a concrete fence.
// The street radios stand in the open garage of variant 5 (-4.2, 1.0, -6.0) and in the gap-yard
// cars of variants 4 (4.8, 0.9, -6.0) and 3 (-4.8, 0.9, -10.0).
#include <algorithm>
#include <cmath>
#include <string>

#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {
// Single-precision pi: it turns the door angles from degrees into radians and steps around the
// wheel arches.
constexpr float pi = 3.14159265358979323846f;
const glm::vec3 up_y(0, 1, 0), toward_z(0, 0, 1);
using Color = Street::Color;
// Base tone of the pipe wrapping. _gap_yard and _pipe_run vary or darken it per piece, so
// neighbouring lengths of pipe differ slightly.
const Color lagging{0.74f, 0.72f, 0.66f, 1.0f};
const Color room{0.25f, 0.21f, 0.19f, 1.0f};

// Takes one draw whatever p is. Changing a probability therefore shifts the later scenery only
// where the branch it guards makes draws of its own.
bool chance(Random& rng, float p) { return U(rng) < p; }

// The table is a function-local static, so the reference that pick returns into it stays valid
// after the call.
const std::vector<Color>& car_paints() {
    static const std::vector<Color> v = {{0.86f, 0.42f, 0.1f, 1},  {0.3f, 0.45f, 0.62f, 1},
                                         {0.86f, 0.85f, 0.78f, 1}, {0.55f, 0.12f, 0.1f, 1},
                                         {0.38f, 0.52f, 0.36f, 1}, {0.82f, 0.72f, 0.42f, 1}};
    return v;
}
// C_WHITE is listed twice on purpose of weight: pick chooses evenly among the four entries, so
// half of the numbers come out white. Filling the table on first call also avoids relying on the
// start-up order of static objects in other translation units.
const std::vector<Color>& number_colors() {
    static const std::vector<Color> v = {
        Street::C_WHITE, {0.94f, 0.84f, 0.36f, 1}, {0.72f, 0.86f, 0.94f, 1}, Street::C_WHITE};
    return v;
}

// A rect from its centre with half sizes along x and y, in the plane z (facing +z).
void front_rect(MeshKit& k, float x, float y, float z, float hx, float hy, const Color& c) {
    k.rect({x, y, z}, {hx, 0, 0}, {0, hy, 0}, c);
}
}  // namespace

// Builds one garage in its own frame: _at puts the origin at the middle of the front wall's foot,
// +z points to the lane and the building runs back to z = -5.6. side is -1 or 1, zc is the centre
// along the chunk and width the outer width. Every random choice comes from rng in a fixed order,
// so adding, removing or moving a draw changes whatever is generated after it.
void Street::_garage(MeshKit& k, Random& rng, int side, float zc, float width, bool open, int number) const {
    const float s = static_cast<float>(side);
    // The front is set back 4 to 26 cm and turned by up to 0.012 radians, under one degree, so a
    // row of garages doesn't line up perfectly.
    const float back = U(rng, 0.04f, 0.26f);
    const float skew = U(rng, -0.012f, 0.012f);
    _at(k, {s * (FENCE_X + 0.35f + back), 0.0f, zc}, _face_road(side) + skew);
    // Four equally likely builds: 0 brick, 1 white brick, 2 a grey-beige wall, 3 sheet metal.
    // Metal ones are lower, 2.2 to 2.4 against 2.35 to 2.8.
    const int kind = static_cast<int>(rng.next_u32() % 4);
    const bool metal = kind == 3;
    const float h = metal ? U(rng, 2.2f, 2.4f) : U(rng, 2.35f, 2.8f);
    const float hw = width / 2.0f, depth = 5.6f;
    // This draw is made for every kind, but only metal keeps the result; the other three replace
    // it below with a colour that takes its own _vary.
    Color body = _vary(pick(rng, GARAGE_COLORS()), rng, 0.06f);
    if (kind == 0) body = _vary(C_BRICK, rng, 0.1f);
    else if (kind == 1) body = _vary(C_BRICK_WHITE, rng, 0.06f);
    else if (kind == 2) body = _vary({0.64f, 0.61f, 0.54f, 1.0f}, rng, 0.08f);
    const Color door = _vary(pick(rng, GARAGE_COLORS()), rng, 0.08f);
    // dw is half the doorway width. It leaves at least 0.42 of wall on each side and stops growing
    // at 1.45: a width of 3.88 gives hw = 1.94 and dw = 1.45, while 3.53 gives hw = 1.765 and dw =
    // 1.345. A width of 0.84 or less would leave no doorway.
    const float dw = std::min(hw - 0.42f, 1.45f), dh = 2.04f;
    const Color foot = metal ? mixed(body, C_RUST, 0.55f) : darkened(body, 0.3f);
    // The sign of local x flips with the side of the street, so things that must lie toward one
    // end of the chunk are placed with near and far instead of plain left and right. Both are
    // exactly -1 or 1, which makes the == tests against sx below sound.
    const float near = s, far = -s;  // garage x toward chunk +z and toward chunk −z

    if (!open) {
        // A closed garage is a solid box whose front lies at z = 0. The shaded rect sits 2 mm in
        // front of it, because two surfaces in the same plane would flicker.
        k.box({0, h / 2.0f, -depth / 2.0f}, {width, h, depth}, body);
        _rect_fade(k, {0, h / 2.0f, 0.002f}, {hw, 0, 0}, {0, h / 2.0f, 0}, foot, body);
    } else {
        // An open garage can't be a solid box, so its shell is assembled from single rects: front
        // piers, outer walls, inner walls and the backs of the piers. The sign of the first edge
        // vector sets which way a rect faces, so -sx on the outer wall turns it outward and +sx on
        // the inner wall turns it into the room.
        for (float sx : {-1.0f, 1.0f}) {
            const float pier = (hw - dw) / 2.0f;
            _rect_fade(k, {sx * (dw + pier), h / 2.0f, 0}, {pier, 0, 0}, {0, h / 2.0f, 0}, foot, body);
            k.rect({sx * hw, h / 2.0f, -depth / 2.0f}, {0, 0, -sx * depth / 2.0f}, {0, h / 2.0f, 0},
                   darkened(body, 0.08f));
            const Color inner = sx == far ? lightened(room, 0.06f) : room;
            // The inner wall stands 0.14 inside the outer one and runs from z = -0.14 to -5.40
            // (centre -2.77, half length 2.63), meeting the pier backs and the rear wall exactly.
            // Change one of these figures and a crack opens at a corner.
            k.rect({sx * (hw - 0.14f), h / 2.0f, -2.77f}, {0, 0, sx * 2.63f}, {0, h / 2.0f, 0}, inner);
            const float inner_pier = (hw - 0.14f - dw) / 2.0f;
            k.rect({sx * (dw + inner_pier), h / 2.0f, -0.14f}, {-inner_pier, 0, 0}, {0, h / 2.0f, 0}, room);
        }
        // The lintel fills the front from the top of the doorway, dh, up to the wall top h.
        front_rect(k, 0, (dh + h) / 2.0f, 0, dw, (h - dh) / 2.0f, body);
        _rect_fade(k, {0, h / 2.0f, -5.4f}, {hw - 0.14f, 0, 0}, {0, h / 2.0f, 0}, darkened(room, 0.2f),
                   lightened(room, 0.08f));
        // The floor is raised 3 cm and the ceiling lowered 2 cm, which keeps them off the planes
        // of the ground and the wall top. The last argument states the side each one faces.
        k.quad({-hw, 0.03f, 0}, {hw, 0.03f, 0}, {hw, 0.03f, -depth}, {-hw, 0.03f, -depth}, {0.3f, 0.28f, 0.27f, 1.0f},
               up_y);
        k.quad({-hw, h - 0.02f, 0}, {hw, h - 0.02f, 0}, {hw, h - 0.02f, -depth}, {-hw, h - 0.02f, -depth},
               darkened(room, 0.3f), -up_y);
    }

    const Color tar = metal ? _vary(darkened(C_RUST, 0.25f), rng, 0.1f) : _vary(C_TAR, rng, 0.12f);
    const float thick = metal ? 0.05f : 0.13f;
    // The roof is 6.0 long and centred at z = (0.3 - 5.6 - 0.1) / 2 = -2.7, so it runs from 0.3 to
    // -5.7: an overhang of 0.3 over the lane and 0.1 at the rear.
    k.box({0, h + 0.06f, (0.3f - depth - 0.1f) / 2.0f}, {width + 0.16f, thick, 6.0f}, tar, 0.0f, true);
    if (!metal) {
        const int drips = I(rng, 2, 4);
        // Each drip hangs from the roof edge and narrows to 0.8 of its width at the lower end. Its
        // three values are drawn in separate statements, because C++ doesn't fix the order in
        // which function arguments are evaluated.
        for (int i = 0; i < drips; ++i) {
            const float x = U(rng, -hw + 0.15f, hw - 0.15f);
            const float w = U(rng, 0.03f, 0.08f);
            const float l = U(rng, 0.15f, 0.55f);
            _fade(k, {x - 0.8f * w, h - l, 0.014f}, {x + 0.8f * w, h - l, 0.014f}, {x + w, h, 0.014f},
                  {x - w, h, 0.014f}, darkened(body, 0.15f), tar, toward_z);
        }
        if (kind <= 1) {
            // The floor of 0.05 matters on low walls: with h = 2.35 the half height would be 0.31
            // / 2 - 0.18 = -0.025, a negative size. At h = 2.8 it is 0.2.
            _bricks(k, rng, {0, (h + dh) / 2.0f + 0.1f, 0}, {1, 0, 0}, up_y, hw - 0.4f,
                    std::max((h - dh) / 2.0f - 0.18f, 0.05f), body, 5, 3);
            for (float sx : {-1.0f, 1.0f})
                _bricks(k, rng, {sx * (hw + dw + 0.1f) / 2.0f, 1.1f, 0}, {1, 0, 0}, up_y, 0.06f, 0.95f, body, 3, 1);
        }
    } else {
        // Metal garages get four upright ribs, spread evenly from 0.04 inside one edge to 0.04
        // inside the other; for hw = 1.94 they stand at about -1.90, -0.63, 0.63 and 1.90.
        for (int i = 0; i < 4; ++i) {
            const float x = -hw + 0.04f + (2.0f * hw - 0.08f) * static_cast<float>(i) / 3.0f;
            // Over an open doorway a rib runs down the lintel only, not across the opening.
            const float foot_y = open && std::fabs(x) < dw ? dh : 0.0f;
            front_rect(k, x, (h + foot_y) / 2.0f, 0.01f, 0.012f, (h - foot_y) / 2.0f, darkened(body, 0.3f));
        }
    }
    if (chance(rng, 0.22f)) {
        const float x = U(rng, -hw + 0.3f, hw - 0.3f);
        _tuft(k, rng, {x, h + 0.1f, 0.22f}, toward_z, 0.4f);
    }
    if (chance(rng, 0.4f)) {
        const float x = hw * U(rng, -0.6f, 0.6f);
        // A rusty pipe through the roof, slightly off vertical, topped by a cone made from a
        // cylinder whose upper radius is 0.
        k.cyl({x, h, -0.9f}, {x + 0.03f, h + 0.75f, -0.9f}, 0.06f, 0.06f, C_RUST, 5, false);
        k.cyl({x + 0.03f, h + 0.75f, -0.9f}, {x + 0.03f, h + 0.86f, -0.9f}, 0.13f, 0.0f, darkened(C_RUST, 0.2f), 5,
              true);
    }
    front_rect(k, 0, dh + 0.1f, 0.012f, dw + 0.14f, 0.085f,
               metal ? darkened(body, 0.25f) : darkened(C_CONCRETE, 0.08f));
    const Color second = chance(rng, 0.7f) ? door : _vary(pick(rng, GARAGE_COLORS()), rng, 0.08f);
    const Color ink = pick(rng, number_colors());
    const float tilt = U(rng, -0.07f, 0.07f);
    const float px = U(rng, 0.04f, 0.056f);
    const float shear = U(rng, 0.05f, 0.22f);
    // along is the baseline of the number, tilted by up to 0.07 radians; lean is its perpendicular
    // with an added sideways shear, so the digits slant as if painted by hand.
    const glm::vec3 along(std::cos(tilt), std::sin(tilt), 0), lean(-std::sin(tilt) + shear, std::cos(tilt), 0);
    const std::string digits = std::to_string(number);
    // Centres the number on cx by stepping back half the text width along the tilted baseline. Its
    // tilt, slant and ink are captured, so both the open and the closed branch paint in the same
    // hand.
    auto paint_number = [&](float cx, float top, float z, float cell) {
        const float tw = MeshKit::text_width(digits, cell);
        k.text(digits, glm::vec3(cx, top, z) - along * (tw / 2.0f), along, lean, cell, ink);
    };

    if (open) {
        // The two leaves swung out toward the lane; the near-end one less far.
        float angle[2];
        // Angles are measured from the shut position: 0 lies across the doorway, 90 points
        // straight at the lane and 180 would fold the leaf flat against the front. Both are drawn
        // before either leaf is built.
        for (int i = 0; i < 2; ++i) {
            const float sx = i == 0 ? -1.0f : 1.0f;
            angle[i] = (sx == near ? U(rng, 126.0f, 132.0f) : U(rng, 142.0f, 152.0f)) * pi / 180.0f;
        }
        for (int i = 0; i < 2; ++i) {
            const float sx = i == 0 ? -1.0f : 1.0f;
            const Color paint = i == 0 ? door : second;
            const glm::vec3 hinge(sx * dw, 0.04f, 0.02f);
            const glm::vec3 dir(-sx * std::cos(angle[i]), 0, std::sin(angle[i]));
            // The normal of the face that looks outward when the leaf is shut; at angle 0 it is
            // +z. Past 90 degrees it points back toward the wall, so the inner face, -shut_out, is
            // the one seen from the lane and gets the brighter colours.
            const glm::vec3 shut_out(sx * std::sin(angle[i]), 0, std::cos(angle[i]));
            const glm::vec3 tip = hinge + dir * dw, H(0, dh - 0.06f, 0);
            _fade(k, hinge, tip, tip + H, hinge + H, mixed(paint, C_RUST, 0.7f), paint, -shut_out);
            _fade(k, hinge, tip, tip + H, hinge + H, darkened(C_RUST, 0.3f), darkened(paint, 0.3f), shut_out);
        }
        // The interior along the far-end wall.
        const float bx = far * (hw - 0.47f);
        k.box({bx, 0.84f, -2.0f}, {0.62f, 0.07f, 2.4f}, lightened(C_WOOD, 0.12f), 0.0f, true);
        for (float z : {-0.95f, -3.05f}) k.box({bx, 0.4f, z}, {0.55f, 0.8f, 0.08f}, darkened(C_WOOD, 0.25f));
        k.box({bx, 0.3f, -2.0f}, {0.5f, 0.04f, 2.0f}, darkened(C_WOOD, 0.15f));
        k.box({bx - far * 0.2f, 0.955f, -1.0f}, {0.16f, 0.16f, 0.24f}, {0.22f, 0.34f, 0.5f, 1.0f});
        k.box({bx - far * 0.2f, 1.06f, -0.86f}, {0.2f, 0.06f, 0.05f}, C_METAL);
        const float wall = far * (hw - 0.14f);
        k.box({wall - far * 0.1f, 1.5f, -1.94f}, {0.2f, 0.03f, 2.2f}, C_WOOD);
        const Color jars[5] = {{0.76f, 0.66f, 0.3f, 1}, {0.3f, 0.46f, 0.6f, 1}, {0.7f, 0.24f, 0.18f, 1},
                               {0.82f, 0.82f, 0.76f, 1}, {0.36f, 0.5f, 0.3f, 1}};
        // Jars stand on the shelf top at 1.515, 0.42 apart, with heights that repeat every three:
        // 0.14, 0.20, 0.26, 0.14, 0.20.
        for (int i = 0; i < 5; ++i) {
            const float z = -1.1f - 0.42f * static_cast<float>(i), jh = 0.14f + 0.06f * static_cast<float>(i % 3);
            k.cyl({wall - far * 0.1f, 1.515f, z}, {wall - far * 0.1f, 1.515f + jh, z}, 0.06f, 0.06f, jars[i], 5, true);
        }
        // The flat shapes hang 5 mm off the inner wall, and the factor far in their first edge
        // turns them into the room on either side of the street.
        const float tx = wall - far * 0.005f;
        k.rect({tx, 1.18f, -1.7f}, {0, 0, far * 0.025f}, {0, 0.16f, 0}, lightened(C_METAL, 0.2f));
        k.rect({tx, 1.2f, -2.2f}, {0, 0, far * 0.2f}, {0, 0.05f, 0}, C_METAL);
        k.rect({tx, 1.16f, -2.9f}, {0, 0, far * 0.03f}, {0, 0.2f, 0}, lightened(C_WOOD, 0.2f));
        // A tyre leaning on the rear wall: its centre height equals its radius of 0.33, so it
        // rests on the ground, and the rise from t0 to t1 tilts it back. The ring closes the side
        // that faces the doorway.
        const glm::vec3 t0(far * 0.5f, 0.33f, -5.28f), t1(far * 0.5f, 0.4f, -5.1f);
        k.cyl(t0, t1, 0.33f, 0.33f, lightened(C_DARK, 0.08f), 8, false);
        k.ring(t1, t1 - t0, 0.17f, 0.33f, lightened(C_DARK, 0.14f), 8);
        k.box({far * 1.0f, 0.2f, -0.6f}, {0.16f, 0.4f, 0.3f}, {0.3f, 0.42f, 0.28f, 1.0f});
        k.rod({0, h - 0.02f, -1.6f}, {0, h - 0.5f, -1.6f}, 0.006f, C_DARK);
        // The flag is state held by the kit and marks the shapes added after it. It has to be
        // cleared right after the bulb, or the rest of the garage would be marked as lamp too.
        k.flag = {static_cast<float>(KIND_LAMP), 0.0f};
        k.ball({0, h - 0.57f, -1.6f}, {0.05f, 0.07f, 0.05f}, C_WHITE, 5, 3);
        k.flag = {0.0f, 0.0f};
        // The number goes on the pier at the near end, since the leaves are swung away. The cell
        // size is capped at 0.044 to suit the narrow pier.
        paint_number(near * (dw + hw) / 2.0f, 1.9f, 0.015f, std::min(px, 0.044f));
    } else {
        // The closed front is built up in thin steps of z, from the steel backing at 0.012 through
        // the leaves at 0.02, straps at 0.03 and rust at 0.035 to the number at 0.045. A new
        // detail needs a z that fits this stacking, or it will be hidden or flicker.
        const float t_left = U(rng, 0.55f, 0.9f);
        _rect_fade(k, {-dw / 2.0f, (0.06f + dh + 0.02f) / 2.0f, 0.02f}, {dw / 2.0f - 0.008f, 0, 0},
                   {0, (dh - 0.04f) / 2.0f, 0}, mixed(door, C_RUST, t_left), door);
        const float t_right = U(rng, 0.5f, 0.9f);
        _rect_fade(k, {dw / 2.0f, (0.06f + dh + 0.02f) / 2.0f, 0.02f}, {dw / 2.0f - 0.008f, 0, 0},
                   {0, (dh - 0.04f) / 2.0f, 0}, mixed(second, C_RUST, t_right), second);
        const Color steel = darkened(C_RUST, 0.35f);
        // The backing is slightly larger than the two leaves. Each leaf stops 8 mm short of its
        // edges, so the steel shows as a dark frame and as a 16 mm slit down the middle.
        front_rect(k, 0, (0.04f + dh + 0.04f) / 2.0f, 0.012f, dw + 0.03f, dh / 2.0f, steel);
        for (float y : {0.52f, 1.56f}) {
            front_rect(k, 0, y, 0.03f, dw - 0.03f, 0.024f, darkened(door, 0.32f));
            for (float sx : {-1.0f, 1.0f}) front_rect(k, sx * (dw - 0.075f), y + 0.06f, 0.032f, 0.075f, 0.035f, steel);
        }
        // Rust patches are lopsided quads: a, b, c and d stretch or shrink single corner offsets,
        // so that no patch comes out as a neat square. Keep these draws as separate statements so
        // their order stays defined.
        for (int i = 0; i < 3; ++i) {
            const float cx = U(rng, -dw + 0.2f, dw - 0.2f);
            const float cy = U(rng, 0.2f, 1.7f);
            const float sz = U(rng, 0.07f, 0.2f);
            const float a = U(rng, 0.5f, 1.4f);
            const float b = U(rng, 0.6f, 1.3f);
            const float c = U(rng, 0.5f, 1.2f);
            const float d = U(rng, 0.5f, 1.2f);
            const Color rust = _vary(C_RUST, rng, 0.15f);
            k.quad({cx - sz, cy - sz * a, 0.035f}, {cx + sz * b, cy - sz, 0.035f}, {cx + sz, cy + sz * c, 0.035f},
                   {cx - sz * d, cy + sz, 0.035f}, rust, toward_z);
        }
        // Outlines a small door within the right leaf, 0.72 wide and reaching up to 1.75.
        if (chance(rng, 0.4f)) {
            const float wx = dw / 2.0f + U(rng, -0.05f, 0.05f);
            const Color seam = darkened(door, 0.45f);
            for (float dx : {-0.36f, 0.36f}) front_rect(k, wx + dx, 0.95f, 0.04f, 0.01f, 0.8f, seam);
            front_rect(k, wx, 1.75f, 0.04f, 0.36f, 0.01f, seam);
        }
        front_rect(k, 0, 1.1f, 0.04f, 0.1f, 0.03f, lightened(C_DARK, 0.1f));
        const Color lock = chance(rng, 0.3f) ? Color{0.6f, 0.48f, 0.2f, 1.0f} : lightened(C_DARK, 0.05f);
        k.box({0.03f, 1.0f, 0.06f}, {0.085f, 0.11f, 0.045f}, lock);
        const float top = U(rng, 1.62f, 1.86f);
        const bool on_right = chance(rng, 0.35f);
        paint_number(on_right ? dw / 2.0f : -dw / 2.0f, top, 0.045f, px);
    }
    // The lamp needs a lintel higher than 0.52, that is h above 2.56, so metal garages, at most
    // 2.4 high, never carry one. On lower walls the test stops early and no draw is made.
    if (h - dh > 0.52f && chance(rng, 0.45f)) {
        const glm::vec3 lp(dw * U(rng, -0.5f, 0.5f), dh + 0.36f, 0.12f);
        k.rod({lp.x, lp.y + 0.07f, 0}, lp + glm::vec3(0, 0.07f, 0), 0.012f, darkened(C_METAL, 0.2f));
        k.cyl(lp + glm::vec3(0, 0.07f, 0), lp, 0.02f, 0.1f, darkened(C_METAL, 0.2f), 6, false);
        k.flag = {static_cast<float>(KIND_LAMP), 0.0f};
        k.ball(lp - glm::vec3(0, 0.02f, 0), {0.04f, 0.05f, 0.04f}, C_WHITE, 5, 3);
        k.flag = {0.0f, 0.0f};
    }
    const int tufts = I(rng, 1, 3);
    for (int i = 0; i < tufts; ++i) {
        const float x = U(rng, -hw + 0.1f, hw - 0.1f);
        const float th = U(rng, 0.7f, 1.15f);
        const Color col = chance(rng, 0.6f) ? C_LEAF : C_LEAF_DARK;
        _tuft(k, rng, {x, 0, 0.1f}, toward_z, th, col);
    }
    if (chance(rng, 0.35f)) {
        const float x = (hw - 0.25f) * (chance(rng, 0.5f) ? 1.0f : -1.0f);
        _burdock(k, rng, {x, 0, 0.08f}, toward_z, 0.45f);
    }
    // Ends the local frame set by _at. The callers go on in chunk coordinates, so leaving this out
    // would misplace what they draw next.
    _home(k);
}

// Builds a car in its own frame, with the ground at y = 0 and the nose toward +z. With blocks set
// it stands on bricks with the bonnet open; otherwise it has wheels and, in 45 of 100 cases, a
// roof rack. The random colours are all drawn at the top, so the geometry below can be reordered
// without changing the sequence.
void Street::_car(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, bool blocks) const {
    _at(k, pos, yaw);
    const Color paint = pick(rng, car_paints());
    Color bricks[4];
    bool rack = false;
    Color boards[3];
    if (blocks) {
        for (Color& b : bricks) b = _vary(C_BRICK, rng, 0.1f);
    } else if (chance(rng, 0.45f)) {
        rack = true;
        for (Color& b : boards) b = _vary(lightened(C_WOOD, 0.2f), rng, 0.1f);
    }
    const Color chrome{0.8f, 0.82f, 0.84f, 1.0f}, glass_lo{0.15f, 0.19f, 0.25f, 1.0f}, glass_hi{0.5f, 0.62f, 0.7f, 1.0f};
    // The side outline for positive x, from the lower front edge over the roof to the lower rear
    // edge. Neighbouring points span the nine strips of the shell: 2-3 is the bonnet, 3-4 the
    // windscreen, 4-5 the roof and 5-6 the rear window. Code below refers to these indices
    // directly.
    const glm::vec3 P[10] = {{0.78f, 0.36f, 1.98f}, {0.8f, 0.62f, 2.02f},  {0.8f, 0.82f, 1.94f}, {0.8f, 0.88f, 0.72f},
                             {0.64f, 1.32f, 0.28f}, {0.64f, 1.32f, -0.82f}, {0.8f, 0.9f, -1.3f}, {0.8f, 0.86f, -1.93f},
                             {0.8f, 0.62f, -2.02f}, {0.78f, 0.36f, -1.98f}};
    auto at = [&P](int i, float sx) { return glm::vec3(sx * P[i].x, P[i].y, P[i].z); };
    // Outward normal of a strip, found by turning its edge a quarter turn in the yz plane. It
    // relies on the points running front to back over the top: the roof strip goes 1.1 toward -z,
    // which gives (0, 1.1, 0), straight up.
    auto band_out = [&P](int i) { return glm::vec3(0, -(P[i + 1].z - P[i].z), P[i + 1].y - P[i].y); };
    for (int i = 0; i < 9; ++i) {
        if (blocks && i == 2) continue;  // the bonnet stands open
        const Color c = i == 0 || i == 8 ? darkened(paint, 0.06f) : i == 4 ? lightened(paint, 0.1f) : paint;
        k.quad(at(i, -1), at(i, 1), at(i + 1, 1), at(i + 1, -1), c, band_out(i));
        if (i != 3 && i != 5) continue;
        // A glass pane over the windscreen and the rear window, from its lower end up.
        const int lo = i == 3 ? 3 : 6, hi = i == 3 ? 4 : 5;
        const glm::vec3 out = glm::normalize(band_out(i)) * 0.012f;
        // Finds a point on the pane: t runs from the lower to the upper edge, x is narrowed to 0.9
        // to leave a painted frame, and the result is lifted 12 mm off the body.
        auto on = [&](float t, float sx) { return (at(lo, sx) + (at(hi, sx) - at(lo, sx)) * t) * glm::vec3(0.9f, 1, 1) + out; };
        _fade(k, on(0.14f, -1), on(0.14f, 1), on(0.9f, 1), on(0.9f, -1), glass_lo, glass_hi, band_out(i));
    }
    for (float sx : {-1.0f, 1.0f}) {
        const glm::vec3 side_out(sx, 0, 0), hub(sx * 0.8f, 0.62f, 0);
        // The lower side is a fan of triangles around hub. Points 4 and 5 are skipped because the
        // cabin side, which slopes inward, is a separate quad; the final 0 closes the loop along
        // the sill.
        const int fan[9] = {0, 1, 2, 3, 6, 7, 8, 9, 0};
        for (int i = 0; i < 8; ++i) k.tri(hub, at(fan[i], sx), at(fan[i + 1], sx), darkened(paint, 0.05f), side_out);
        const glm::vec3 cabin_out(sx, 0.36f, 0);
        k.quad(at(3, sx), at(4, sx), at(5, sx), at(6, sx), paint, cabin_out);
        // Maps u, front to rear, and v, bottom to top, onto the sloping cabin side, lifted by 8
        // mm. The windows follow the slope this way and leave a post between u = 0.47 and 0.53.
        auto cabin = [&](float u, float v) {
            const glm::vec3 lower = at(3, sx) + (at(6, sx) - at(3, sx)) * u;
            const glm::vec3 upper = at(4, sx) + (at(5, sx) - at(4, sx)) * u;
            return lower + (upper - lower) * v + glm::normalize(cabin_out) * 0.008f;
        };
        for (const auto& [u0, u1] : {std::pair{0.1f, 0.47f}, std::pair{0.53f, 0.88f}})
            _fade(k, cabin(u0, 0.12f), cabin(u1, 0.12f), cabin(u1, 0.86f), cabin(u0, 0.86f), glass_lo, glass_hi,
                  cabin_out);
        k.rect({sx * 0.805f, 0.74f, 0}, {0, 0, -sx * 1.86f}, {0, 0.012f, 0}, chrome);
        for (float z : {0.74f, -0.24f, -1.16f})
            k.rect({sx * 0.806f, 0.63f, z}, {0, 0, -sx * 0.008f}, {0, 0.24f, 0}, darkened(paint, 0.5f));
        for (float z : {1.25f, -1.22f}) {
            const glm::vec3 c(sx * 0.807f, 0.31f, z);
            // Half a disc of six triangles, from angle 0 to pi, paints the dark wheel arch above
            // the axle line.
            for (int j = 0; j < 6; ++j) {
                const float a0 = pi * static_cast<float>(j) / 6.0f, a1 = pi * static_cast<float>(j + 1) / 6.0f;
                k.tri(c, c + glm::vec3(0, 0.38f * std::sin(a0), 0.38f * std::cos(a0)),
                      c + glm::vec3(0, 0.38f * std::sin(a1), 0.38f * std::cos(a1)), C_DARK, side_out);
            }
        }
    }
    // Wheels, or bricks under bare hubs: the car's left (+x) front first.
    int brick = 0;
    for (float sx : {1.0f, -1.0f}) {
        for (float z : {1.25f, -1.22f}) {
            if (blocks) {
                k.disc({sx * 0.81f, 0.31f, z}, {sx, 0, 0}, 0.13f, darkened(C_RUST, 0.15f), 6);
                // Each stack is 0.34 high and stands on the ground. brick walks through the four
                // colours in loop order, so reversing either loop would swap colours between the
                // corners.
                k.box({sx * 0.58f, 0.17f, z}, {0.26f, 0.34f, 0.4f}, bricks[brick++]);
                continue;
            }
            const Color tyre = lightened(C_DARK, 0.04f);
            k.cyl({sx * 0.62f, 0.3f, z}, {sx * 0.82f, 0.3f, z}, 0.3f, 0.3f, tyre, 8, false);
            k.disc({sx * 0.82f, 0.3f, z}, {sx, 0, 0}, 0.3f, lightened(tyre, 0.08f), 8);
            k.disc({sx * 0.825f, 0.3f, z}, {sx, 0, 0}, 0.15f, darkened(chrome, 0.1f), 8);
        }
    }
    for (float sx : {-1.0f, 1.0f}) k.disc({sx * 0.56f, 0.66f, 2.025f}, toward_z, 0.105f, {0.96f, 0.93f, 0.76f, 1.0f}, 8);
    front_rect(k, 0, 0.66f, 2.024f, 0.42f, 0.09f, lightened(C_DARK, 0.08f));
    front_rect(k, 0, 0.66f, 2.03f, 0.42f, 0.008f, chrome);
    front_rect(k, 0, 0.53f, 2.03f, 0.2f, 0.05f, C_WHITE);
    // The negative first edge turns these rects to face -z; with a positive one they would face
    // into the car.
    for (float sx : {-1.0f, 1.0f})
        k.rect({sx * 0.6f, 0.68f, -2.025f}, {-0.14f, 0, 0}, {0, 0.07f, 0}, darkened(C_RED, 0.1f));
    k.rect({0, 0.56f, -2.03f}, {-0.2f, 0, 0}, {0, 0.05f, 0}, C_WHITE);
    for (float z : {2.05f, -2.05f}) k.box({0, 0.43f, z}, {1.68f, 0.09f, 0.1f}, chrome);
    if (rack) {
        const Color bar = darkened(chrome, 0.3f);
        for (float z : {0.1f, -0.65f}) {
            k.box({0, 1.42f, z}, {1.3f, 0.03f, 0.03f}, bar);
            for (float sx : {-0.6f, 0.6f}) k.rod({sx, 1.32f, z}, {sx, 1.42f, z}, 0.012f, bar);
        }
        const float lengths[3] = {2.2f, 2.5f, 2.2f}, xs[3] = {-0.3f, -0.02f, 0.26f}, zs[3] = {-0.3f, -0.2f, -0.1f},
                    turns[3] = {-0.02f, 0.0f, 0.02f};
        // The boards lie at 1.46, just clear of the bars, whose tops are at 1.435. Their unequal
        // lengths, offsets and small turns make the load look loosely stacked.
        for (int i = 0; i < 3; ++i) k.box({xs[i], 1.46f, zs[i]}, {0.2f, 0.035f, lengths[i]}, boards[i], turns[i], true);
    }
    if (blocks) {
        const glm::vec3 down(0, -0.06f, 0);
        // The bonnet strip was left out of the shell above, so this dark panel, 6 cm lower, closes
        // the hole beneath the engine parts.
        k.quad(at(2, -1) + down, at(2, 1) + down, at(3, 1) + down, at(3, -1) + down, lightened(C_DARK, 0.06f), up_y);
        k.box({0.05f, 0.84f, 1.3f}, {0.5f, 0.16f, 0.6f}, {0.4f, 0.42f, 0.44f, 1.0f});
        k.cyl({-0.15f, 0.92f, 1.36f}, {-0.15f, 1.0f, 1.36f}, 0.13f, 0.13f, {0.2f, 0.3f, 0.42f, 1.0f}, 8, true);
        // The raised bonnet is hinged on the edge at the foot of the windscreen, point 3. From
        // there to e0 and e1 it measures about 1.23, close to the 1.22 of the opening it would
        // cover. It is drawn twice with opposite normals, painted above and dark below.
        const glm::vec3 h0 = at(3, -1), h1 = at(3, 1), e1(0.8f, 1.83f, 1.5f), e0(-0.8f, 1.83f, 1.5f);
        const glm::vec3 lid_up(0, 1.5f - 0.72f, -(1.83f - 0.88f));
        k.quad(h0, h1, e1, e0, lightened(paint, 0.05f), lid_up);
        k.quad(h0, h1, e1, e0, darkened(paint, 0.45f), -lid_up);
        k.rod({0.6f, 0.82f, 1.84f}, {0.6f, 1.73f, 1.42f}, 0.01f, C_METAL);
    }
    _home(k);
}

// Fills one bay with a yard instead of a garage, working in chunk coordinates. zc is the middle of
// the bay and bay its length; _car and _bush are handed positions in the same coordinates.
void Street::_gap_yard(MeshKit& k, Random& rng, int side, float zc, float bay, bool with_car) const {
    const float s = static_cast<float>(side);
    const glm::vec3 toward_lane(-s, 0, 0);
    const float fx = s * (FENCE_X + 5.6f), sheet = bay / 5.0f;
    for (int i = 0; i < 5; ++i) {
        const float sh = U(rng, 1.7f, 2.15f);
        const Color base = _vary(pick(rng, GARAGE_COLORS()), rng, 0.1f);
        const float rust = U(rng, 0.0f, 0.6f);
        const Color paint = mixed(base, C_RUST, rust);
        const float lean = U(rng, -0.03f, 0.05f);
        // Sheets run from the near end toward -z, each 4 cm shorter than its share, which leaves a
        // slit between neighbours. A positive lean moves the foot away from the lane and the top
        // toward it.
        const float z0 = zc + bay / 2.0f - static_cast<float>(i) * sheet - 0.02f, z1 = z0 - sheet + 0.04f;
        _fade(k, {fx + s * lean, 0, z0}, {fx + s * lean, 0, z1}, {fx - s * lean, sh, z1}, {fx - s * lean, sh, z0},
              darkened(C_RUST, 0.2f), paint, toward_lane);
    }
    // The heating main bridges the gap in two inverted U's: lagged near half, bare far half.
    for (int j = 0; j < 2; ++j) {
        const float fj = static_cast<float>(j);
        // The second pipe is thinner, 0.42 lower and 0.42 shorter at each end, so it nests under
        // the first: tops at 3.25 and 2.83, radii 0.15 and 0.105.
        const float r = 0.15f - 0.045f * fj, x = s * (7.6f + 0.1f * fj), top = 3.25f - 0.42f * fj;
        const float zn = zc + 0.36f * bay - 0.42f * fj, zf = zc - 0.36f * bay + 0.42f * fj, mid = (zn + zf) / 2.0f;
        const Color near_leg = _vary(lagging, rng, 0.08f);
        const Color far_leg = _vary(lagging, rng, 0.08f);
        const Color near_half = _vary(darkened(lagging, 0.1f), rng, 0.08f);
        const Color far_half = _vary(darkened(C_RUST, 0.15f), rng, 0.1f);
        k.cyl({x, 0, zn}, {x, top, zn}, r, r, near_leg, 6, false);
        k.cyl({x, 0, zf}, {x, top, zf}, r, r, far_leg, 6, false);
        // The level pipe starts one radius beyond the axis of the leg, which fills the corner
        // where the two meet. The far half is drawn at 0.72 of the radius, as if the wrapping were
        // gone.
        k.cyl({x, top, zn + r}, {x, top, mid}, r, r, near_half, 6, false);
        k.cyl({x, top, mid}, {x, top, zf - r}, 0.72f * r, 0.72f * r, far_half, 6, false);
        for (const auto& [z, y] : {std::pair{zn, 0.9f}, std::pair{zn, 2.1f}, std::pair{zf, 1.1f}, std::pair{zf, 2.3f}})
            k.cyl({x, y, z}, {x, y + 0.07f, z}, r + 0.015f, r + 0.015f, C_TAR, 6, false);
        k.tri({x, top, mid + 0.2f}, {x, top, mid - 0.2f}, {x, top - 0.55f, mid}, darkened(lagging, 0.2f), toward_lane);
    }
    const int tyres = 3 + I(rng, 0, 2);
    _tyres(k, {s * 3.6f, 0, zc + bay / 2.0f - 1.0f}, tyres);
    const Color drum = _vary(pick(rng, GARAGE_COLORS()), rng, 0.1f);
    _drum(k, {s * 3.5f, 0, zc - bay / 2.0f + 0.8f}, drum);
    for (int i = 0; i < 3; ++i) {
        const float z = zc + U(rng, -0.45f, 0.45f) * bay;
        const float th = U(rng, 0.8f, 1.3f);
        _tuft(k, rng, {s * 8.05f, 0, z}, toward_lane, th);
    }
    const float bz = zc + U(rng, -0.2f, 0.3f) * bay;
    _burdock(k, rng, {s * 3.4f, 0, bz}, toward_lane, 0.55f);
    if (with_car) {
        const float yaw = _face_road(side) + U(rng, -0.12f, 0.12f);
        _car(k, rng, {s * 5.6f, 0, zc}, yaw);
    } else {
        const float r = U(rng, 0.9f, 1.2f);
        _bush(k, rng, {s * 6.0f, 0, zc + 0.3f}, r);
    }
}

void Street::_poplar(MeshKit& k, Random& rng, const glm::vec3& pos) {
    const float h = U(rng, 9.0f, 13.0f);
    const float lx = U(rng, -0.4f, 0.4f);
    const float lz = U(rng, -0.4f, 0.4f);
    k.cyl(pos, pos + glm::vec3(0.3f * lx, 0.3f * h, 0.3f * lz), 0.22f, 0.14f, darkened(C_WOOD_GREY, 0.25f), 5, false);
    const float fractions[4] = {0.3f, 0.5f, 0.7f, 0.9f};
    for (int i = 0; i < 4; ++i) {
        const float f = fractions[i];
        const float rf = U(rng, 0.9f, 1.1f);
        const float sx = U(rng, -0.2f, 0.2f);
        const float sz = U(rng, -0.2f, 0.2f);
        const float r = (1.45f + (0.75f - 1.45f) * static_cast<float>(i) / 3.0f) * rf;
        _clump(k, rng, pos + glm::vec3(lx * f + sx, f * h, lz * f + sz), {r, 0.17f * h, r},
               {0.22f, 0.4f, 0.18f, 1.0f}, {0.52f, 0.66f, 0.24f, 1.0f});
    }
}

// Two parallel pipes on posts, the upper one 0.5 shorter at each end. z_from must be the larger z,
// since the run is laid toward -z and the end allowances assume it.
void Street::_pipe_run(MeshKit& k, Random& rng, int side, float z_from, float z_to) {
    const float s = static_cast<float>(side);
    const glm::vec3 toward_lane(-s, 0, 0);
    for (int p = 0; p < 2; ++p) {
        const float r = p == 0 ? 0.16f : 0.11f, x = s * (p == 0 ? 3.72f : 3.82f), y = p == 0 ? 2.9f : 3.32f;
        const float za = z_from - 0.5f * static_cast<float>(p), zb = z_to + 0.5f * static_cast<float>(p);
        for (float z : {za, zb}) k.cyl({x, 0, z}, {x, y, z}, r, r, _vary(lagging, rng, 0.08f), 6, false);
        // The level run goes one radius past each leg to close the corners. For the first pipe
        // with -0.9 and -15.1 it starts at -0.74 and takes five steps of -2.904 to reach -15.26.
        const float start = za + r, step = (zb - r - start) / 5.0f;
        for (int i = 0; i < 5; ++i) {
            const float z0 = start + step * static_cast<float>(i), z1 = z0 + step;
            const bool bare = chance(rng, 0.25f);
            const Color c = bare ? _vary(darkened(C_RUST, 0.15f), rng, 0.1f) : _vary(lagging, rng, 0.1f);
            const float rr = bare ? 0.72f * r : r;
            k.cyl({x, y, z0}, {x, y, z1}, rr, rr, c, 6, false);
            // The collar keeps the full wrapped radius even on a bare length, so it covers the
            // jump in thickness between a bare and a wrapped piece.
            k.cyl({x, y, z1 + 0.025f}, {x, y, z1 - 0.025f}, r + 0.012f, r + 0.012f, darkened(lagging, 0.4f), 6, false);
            // A torn strip hangs only from wrapped lengths. For a bare one the test stops before
            // the draw, so the number of draws depends on earlier results.
            if (bare || !chance(rng, 0.5f)) continue;
            const float drop = U(rng, 0.4f, 0.7f);
            const float zm = (z0 + z1) / 2.0f;
            k.tri({x - s * (r + 0.01f), y, zm + 0.15f}, {x - s * (r + 0.01f), y, zm - 0.15f},
                  {x - s * (r + 0.01f), y - drop, zm}, darkened(c, 0.2f), toward_lane);
        }
    }
    // Four posts stand evenly between 1.4 inside each end, here at -2.3, -6.1, -9.9 and -13.7.
    // Their crossbeams top out at 2.76, where the underside of the lower pipe, at 2.74, rests on
    // them.
    for (int i = 0; i < 4; ++i) {
        const float z = (z_from - 1.4f) + ((z_to + 1.4f) - (z_from - 1.4f)) * static_cast<float>(i) / 3.0f;
        k.box({s * 3.76f, 1.34f, z}, {0.24f, 2.68f, 0.24f}, darkened(C_CONCRETE, 0.1f));
        k.box({s * 3.76f, 2.71f, z}, {0.6f, 0.1f, 0.3f}, C_CONCRETE);
    }
}

// Lays out one chunk of the lane, from z = 0 to -chunk_length. The left side has four bays in
// every variant; the right side has them in even variants and the concrete fence with the pipes in
// odd ones. The variant also selects the yards, the open garage and the closing set piece.
void Street::_chunk_garages(MeshKit& k, Random& rng, int variant) const {
    const float L = chunk_length, bay = L / 4.0f;
    int number = I(rng, 11, 180);
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        if (side < 0 || variant % 2 == 0) {
            for (int i = 0; i < 4; ++i) {
                const float zc = -(static_cast<float>(i) + 0.5f) * bay;
                // The number grows by 1 to 3 for every bay, yards included, and carries on from
                // the left side to the right, so numbers in a chunk never repeat and show gaps.
                number += I(rng, 1, 3);
                // The bay index fixes where the car ends up. With bays of 4 the centres are -2,
                // -6, -10 and -14, so i = 2 matches the radio at z = -10; moving the yard means
                // moving that radio as well.
                if (side < 0 && variant == 3 && i == 2) {
                    _gap_yard(k, rng, side, zc, bay, true);
                } else if (side > 0 && i == 1) {
                    _gap_yard(k, rng, side, zc, bay, variant == 4);
                } else {
                    // The third bay on the right begins at half the chunk length. Taking 0.35 off
                    // its width and shifting it by 0.175 moves only the near edge: with bays of 4
                    // it spans -8.41 to -11.94 instead of -8.06 to -11.94.
                    const bool narrow = side > 0 && i == 2;
                    const bool open = variant == 5 && side < 0 && i == 1;
                    _garage(k, rng, side, narrow ? zc - 0.175f : zc, bay - 0.12f - (narrow ? 0.35f : 0.0f), open,
                            number);
                    // _garage has already returned to chunk coordinates, so the car is placed in
                    // those. The shift of 0.5 toward +z moves it away from the workbench on the
                    // far wall.
                    if (open)
                        _car(k, rng, {s * (FENCE_X + 0.35f + 2.45f), 0, zc + 0.5f}, _face_road(side) + 0.04f, true);
                }
            }
            const int poplars = I(rng, 0, 2);
            for (int i = 0; i < poplars; ++i) {
                const float x = s * U(rng, 10.0f, 12.5f);
                const float z = U(rng, -15.0f, -1.0f);
                _poplar(k, rng, {x, 0, z});
            }
        } else {
            _fence_concrete(k, rng, side, 0.0f, -L);
            _pipe_run(k, rng, side, -0.9f, -15.1f);
            if (variant == 1) _block(k, rng, {s * 34.0f, 0, -8.0f}, side, 30.0f, 5, true);
            if (chance(rng, 0.6f)) {
                const float x = s * U(rng, 4.6f, 6.0f);
                const float z = U(rng, -5.5f, -1.0f);
                _birch(k, rng, {x, 0, z});
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        const float ax = U(rng, 1.3f, 2.1f);
        // The centre of a puddle stays at least 1.3 from the middle of the lane, on either side
        // with equal chance.
        const float x = chance(rng, 0.5f) ? ax : -ax;
        const float z = U(rng, -14.5f, -1.5f);
        const float r = U(rng, 0.35f, 0.6f);
        _puddle(k, rng, {x, 0, z}, r);
    }
    // The set pieces stand on the left, at x around -2.3, apart from the banner, which is given
    // only a z.
    switch (variant) {
        case 0: _phone_booth(k, {-2.42f, 0, -4.0f}, -1); break;
        case 1: _banner(k, -10.5f); break;
        case 2:
            _slab(k, rng, {-2.25f, 0, -9.0f}, 0.03f);
            _tyres(k, {-2.3f, 0, -3.0f}, 3);
            break;
        case 3: _drum(k, {-2.4f, 0, -1.2f}, C_RUST); break;
        case 4:
            _drum(k, {-2.35f, 0, -12.2f}, {0.25f, 0.4f, 0.52f, 1.0f});
            _drum(k, {-2.45f, 0, -12.9f}, C_RUST);
            _tyres(k, {-2.3f, 0, -5.0f}, 4);
            break;
        // Variant 5 ends up here, as would any value outside 0 to 4; its main piece is the open
        // garage built above.
        default: _tyres(k, {-2.3f, 0, -9.5f}, 2); break;
    }
}
