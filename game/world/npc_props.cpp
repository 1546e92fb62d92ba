// npc_props.cpp: NpcBuilder's settings: grandpa's bench, Tolya's car and pail, the kvass
// kiosk, the owner's garden with Полкан's kennel, the watchman's orchard fence with its lamp,
// the geese's pond, and the shapes they share (slabs, lofts, signs, apple trees).
#include <cmath>

#include "engine/core/random.h"
#include "game/world/mesh_kit.h"
#include "game/world/npc_builder.h"

namespace {

using Color = NpcBuilder::Color;
constexpr float pi = 3.14159265358979323846f;

Color rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }
// Scales toward black by the share f and keeps alpha: 0.5 darkened by 0.1 gives 0.45. Nothing is
// clamped, so f belongs in 0 to 1.
Color dark(const Color& c, float f) { return {c.r * (1.0f - f), c.g * (1.0f - f), c.b * (1.0f - f), c.a}; }
// Moves each channel toward white by the share f: 0.2 lightened by 0.35 becomes 0.2 + 0.8 * 0.35 =
// 0.48.
Color light(const Color& c, float f) {
    return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a};
}
// t = 0 gives a and t = 1 gives b, except for alpha, which comes from a whatever t is.
Color mixc(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
// One draw from the shared generator. Callers keep to one draw per expression and store the
// results in locals, because C++ leaves the order of argument evaluation open and two draws in one
// call could trade places.
float U(Random& rng, float a, float b) { return static_cast<float>(rng.randf_range(a, b)); }

Basis rot_x(float a) { return Basis(glm::vec3(1, 0, 0), a); }
Basis rot_y(float a) { return Basis(glm::vec3(0, 1, 0), a); }
Basis rot_z(float a) { return Basis(glm::vec3(0, 0, 1), a); }
// Zero counts as positive, so the result is never 0.
float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

const glm::vec3 UP(0.0f, 1.0f, 0.0f);
const glm::vec3 FRONT(0.0f, 0.0f, 1.0f);

// A flat rectangle facing +z from (x0, y0) to (x1, y1) at depth z.
void front_rect(MeshKit& k, float x0, float x1, float y0, float y1, float z, const Color& col) {
    k.rect({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z}, {(x1 - x0) * 0.5f, 0, 0}, {0, (y1 - y0) * 0.5f, 0}, col);
}

}  // namespace

// ---- Shared shapes ---------------------------------------------------------------------------

void NpcBuilder::_slab(MeshKit& k, const glm::vec3& center, const glm::vec3& size, const Color& col,
                       const Basis& basis) {
    // The box is drawn round the origin of a temporary frame, so basis turns it about its own
    // centre, not about the setting's origin. The frame is put back afterwards because k.xf
    // carries over to whatever is drawn next.
    const Transform3D before = k.xf;
    k.xf = before * Transform3D(basis, center);
    k.box(glm::vec3(0.0f), size, col, 0.0f, true);
    k.xf = before;
}

// Skins a row of cross-sections, each {z, half width at the bottom, half width at the top, bottom
// y, top y}, symmetric about x = 0. Sections must run from front to back, with z falling, because
// the first cap faces +z and the last -z. Sides, top and two caps are built but no underside, so
// the shape suits things seen from above the ground.
void NpcBuilder::_loft(MeshKit& k, const std::vector<std::array<float, 5>>& secs, const Color& col,
                       const Color& top_col) {
    if (secs.empty()) return;
    // Written as i + 1 < size so the unsigned count is never subtracted from; a single section
    // makes no walls, just the two caps.
    for (size_t i = 0; i + 1 < secs.size(); ++i) {
        const auto& a = secs[i];
        const auto& b = secs[i + 1];
        for (float side : {-1.0f, 1.0f}) {
            k.quad({side * a[1], a[3], a[0]}, {side * b[1], b[3], b[0]}, {side * b[2], b[4], b[0]},
                   {side * a[2], a[4], a[0]}, col, {side, 0, 0});
        }
        k.quad({-a[2], a[4], a[0]}, {a[2], a[4], a[0]}, {b[2], b[4], b[0]}, {-b[2], b[4], b[0]}, top_col, UP);
    }
    auto end = [&](const std::array<float, 5>& s, const Color& c, float facing) {
        k.quad({-s[1], s[3], s[0]}, {s[1], s[3], s[0]}, {s[2], s[4], s[0]}, {-s[2], s[4], s[0]}, c, {0, 0, facing});
    };
    end(secs.front(), col, 1.0f);
    end(secs.back(), dark(col, 0.1f), -1.0f);
}

// Flips x for side -1 on top of the current frame, letting a setting be written once for side 1.
// It changes k.xf and returns the old frame, which the caller must put back when the setting is
// done.
Transform3D NpcBuilder::_mirror(MeshKit& k, float side) {
    const Transform3D before = k.xf;
    k.xf = before * Transform3D(Basis::from_scale({side, 1.0f, 1.0f}), glm::vec3(0.0f));
    return before;
}

// Draws a board with its lines centred on it. Side moves the board across x = 0 but does not
// mirror what is on it.
void NpcBuilder::_sign(MeshKit& k, float side, const glm::vec3& at, const glm::vec2& size,
                       const std::vector<std::string>& lines, float px, const Color& board, const Color& ink,
                       float roll, float depth) {
    const Transform3D before = k.xf;
    // The frame is replaced, not multiplied: under a mirrored frame the letters would read
    // backwards. So at is measured without the caller's frame, and a mirrored setting passes its
    // own s here to have x flipped.
    k.xf = Transform3D(roll == 0.0f ? Basis() : rot_z(roll), {at.x * side, at.y, at.z});
    k.box(glm::vec3(0.0f), {size.x, size.y, depth}, board, 0.0f, true);
    // Lettering floats 0.003 in front of the board's face so the two do not share a plane.
    const float front = depth * 0.5f + 0.003f;
    // Lines are 8.5 px apart and the block is centred on the board. Three lines at px 0.0135 start
    // at 0.172 - 0.010 = 0.162, then 0.047 and -0.068.
    float top = static_cast<float>(lines.size()) * 8.5f * px * 0.5f - 0.75f * px;
    for (const std::string& line : lines) {
        const float w = MeshKit::text_width(line, px);
        k.text(line, {-w * 0.5f, top, front}, {1, 0, 0}, UP, px, ink);
        top -= 8.5f * px;
    }
    k.xf = before;
}

// A trunk, six leaf balls in a ring, a lighter ball on top and the apples. It takes three draws
// per ring ball and three per apple from the caller's generator, so a new apple count also
// reshapes whatever that generator feeds next.
void NpcBuilder::_apple_tree(MeshKit& k, Random& rng, const glm::vec3& at, float height, float spread,
                             int apples) {
    k.cyl(at, at + glm::vec3(0.03f, 0.62f * height, 0.0f), 0.085f, 0.055f, BARK, 6, false);
    const glm::vec3 top = at + glm::vec3(0.0f, 0.78f * height, 0.0f);
    for (int i = 0; i < 6; ++i) {
        // Balls sit 60 degrees apart with up to 0.3 radians of jitter, about 17 degrees, so the
        // ring looks uneven but never leaves a side bare.
        const float a = 2.0f * pi * static_cast<float>(i) / 6.0f + U(rng, -0.3f, 0.3f);
        const float dy = U(rng, -0.22f, 0.28f) * 0.3f * height;
        const glm::vec3 mid = top + glm::vec3(0.55f * spread * std::cos(a), dy, 0.5f * spread * std::sin(a));
        const float r = spread * U(rng, 0.42f, 0.58f);
        k.ball(mid, {r, 0.78f * r, r}, i % 2 == 0 ? LEAF_DARK : LEAF, 6, 4);
    }
    k.ball(top + glm::vec3(0.0f, 0.14f * height, 0.0f), glm::vec3(0.55f, 0.42f, 0.55f) * spread, light(LEAF, 0.08f),
           6, 4);
    for (int i = 0; i < apples; ++i) {
        // Angles between 0.3 and pi - 0.3 have a positive sine, and the 0.42 * spread added below
        // pushes further along +z, so the apples hang on the crown's front where they can be seen.
        const float a = U(rng, 0.3f, pi - 0.3f);
        const float reach = spread * U(rng, 0.55f, 0.98f);
        const float dy = U(rng, -0.32f, 0.2f) * 0.3f * height;
        const glm::vec3 p = top + glm::vec3(reach * std::cos(a), dy, 0.55f * reach * std::sin(a) + 0.42f * spread);
        k.ball(p, glm::vec3(0.05f), i % 3 == 0 ? rgb(0.98f, 0.72f, 0.16f) : APPLE, 5, 3);
    }
}

// ---- Grandpa's bench -------------------------------------------------------------------------

void NpcBuilder::_bench(MeshKit& k, float s) {
    // A fixed seed makes the bench come out the same each time it is built. Adding or reordering
    // draws changes the look of the planks after them.
    Random rng(1985);
    for (int i = 0; i < 2; ++i) {
        const float fi = static_cast<float>(i);
        Color col = mixc(WOOD_GREY, WOOD, 0.35f + 0.3f * fi);
        col = dark(col, U(rng, 0.0f, 0.12f));
        const float yaw = U(rng, -0.02f, 0.02f);
        const float roll = U(rng, -0.012f, 0.012f);
        // Planks are 0.175 deep and 0.185 apart, which leaves a gap of about a centimetre. The
        // front one is slightly higher and 0.07 shorter.
        _slab(k, {0.0f, 0.405f + 0.006f * fi, -0.15f + 0.185f * fi}, {1.62f - 0.07f * fi, 0.045f, 0.175f}, col,
              rot_y(yaw) * rot_z(roll));
    }
    const Color frame = dark(WOOD_GREY, 0.3f);
    for (float x : {-0.62f, 0.62f}) {
        // The sign of x makes the two legs lean toward each other at the top, so the feet spread
        // outward.
        _slab(k, {x, 0.19f, 0.02f}, {0.1f, 0.38f, 0.1f}, frame, rot_z(0.03f * sign_of(x)));
        // The posts lean back by 0.1 radians, and the two back boards below use the same angle to
        // lie along them.
        _slab(k, {x, 0.44f, -0.27f}, {0.09f, 0.88f, 0.07f}, frame, rot_x(-0.1f) * rot_z(0.02f * sign_of(x)));
    }
    const Color paint(0.36f, 0.5f, 0.56f, 1.0f);
    _slab(k, {0.0f, 0.8f, -0.3f}, {1.58f, 0.13f, 0.03f}, mixc(paint, WOOD_GREY, 0.35f), rot_x(-0.1f) * rot_z(0.012f));
    _slab(k, {0.0f, 0.63f, -0.285f}, {1.54f, 0.11f, 0.03f}, mixc(paint, WOOD_GREY, 0.6f),
          rot_x(-0.1f) * rot_z(-0.015f));
    // A newspaper on the seat beside him.
    const Basis paper = rot_y(0.3f * s);
    // The paper's top is at 0.445 + 0.011 = 0.456, which is where the two printed strips begin
    // (0.458 - 0.002). All three share one yaw so the print stays square to the sheet.
    _slab(k, {0.5f * s, 0.445f, -0.03f}, {0.27f, 0.022f, 0.2f}, rgb(0.9f, 0.88f, 0.78f), paper);
    _slab(k, {0.5f * s, 0.458f, 0.02f}, {0.22f, 0.004f, 0.035f}, rgb(0.3f, 0.3f, 0.32f), paper);
    _slab(k, {0.47f * s, 0.458f, -0.05f}, {0.18f, 0.004f, 0.07f}, rgb(0.62f, 0.61f, 0.56f), paper);
}

// ---- Tolya's car and pail ----------------------------------------------------------------------

void NpcBuilder::_car(MeshKit& k, float s) {
    const Transform3D before = k.xf;
    // In the car's own frame the nose is at z = 0 and the tail at -3.95. The yaw follows s, so the
    // car is turned the opposite way on the other side of the road.
    k.xf = before * Transform3D(rot_y(-0.1f * s), {0.52f * s, 0.0f, -0.3f});
    const Color body = rgb(0.96f, 0.52f, 0.13f), glass = rgb(0.2f, 0.25f, 0.33f), chrome = rgb(0.8f, 0.83f, 0.86f);
    _loft(k,
          {{0.0f, 0.7f, 0.66f, 0.34f, 0.76f},
           {-0.1f, 0.76f, 0.73f, 0.3f, 0.82f},
           {-1.2f, 0.78f, 0.74f, 0.3f, 0.86f},
           {-3.2f, 0.78f, 0.74f, 0.3f, 0.86f},
           {-3.86f, 0.75f, 0.71f, 0.32f, 0.8f},
           {-3.95f, 0.7f, 0.66f, 0.36f, 0.74f}},
          body, light(body, 0.1f));
    // The cabin rises from y 0.86, the top edge of the body's long middle part. Its first and last
    // sections are almost flat, so the spans next to them become the sloping front and rear
    // windows.
    _loft(k,
          {{-1.18f, 0.72f, 0.72f, 0.86f, 0.87f},
           {-1.62f, 0.7f, 0.6f, 0.86f, 1.3f},
           {-2.75f, 0.7f, 0.6f, 0.86f, 1.32f},
           {-3.22f, 0.72f, 0.72f, 0.86f, 0.87f}},
          body, light(body, 0.14f));
    // The glass follows the cabin's slope a few millimetres in front of it: at y 0.91 the slope is
    // at z -1.221 and the glass at -1.215. Changing the cabin sections means moving these corners
    // too.
    k.quad({-0.6f, 0.91f, -1.215f}, {0.6f, 0.91f, -1.215f}, {0.52f, 1.25f, -1.565f}, {-0.52f, 1.25f, -1.565f}, glass,
           {0, 1, 1});
    k.quad({-0.28f, 0.955f, -1.25f}, {0.5f, 0.955f, -1.25f}, {0.42f, 1.14f, -1.44f}, {-0.05f, 1.2f, -1.502f},
           light(glass, 0.35f), {0, 1, 1});
    for (float x : {-1.0f, 1.0f}) {
        const glm::vec3 out(x, 0.3f, 0.0f);
        // The side panes stand one and a half to two centimetres outside the cabin wall. The upper
        // front corner is set back to -1.78 to follow the windscreen's slope.
        k.quad({0.708f * x, 0.92f, -1.7f}, {0.708f * x, 0.92f, -2.14f}, {0.628f * x, 1.25f, -2.14f},
               {0.64f * x, 1.25f, -1.78f}, glass, out);
        k.quad({0.708f * x, 0.92f, -2.22f}, {0.708f * x, 0.92f, -2.8f}, {0.628f * x, 1.25f, -2.66f},
               {0.628f * x, 1.25f, -2.22f}, glass, out);
        for (float z : {-0.74f, -3.12f}) {
            // The exact comparison works because x is exactly -1 or 1 and s is expected to be one
            // of them too; with another value of s all four wheels would be built.
            if (z < -3.0f && x == s) continue;  // the rear wheel away from him stays unbuilt
            k.cyl({0.62f * x, 0.3f, z}, {0.8f * x, 0.3f, z}, 0.3f, 0.3f, light(INK, 0.12f), 8);
            k.cyl({0.8f * x, 0.3f, z}, {0.815f * x, 0.3f, z}, 0.15f, 0.13f, chrome, 6);
        }
        _slab(k, {0.785f * x, 0.6f, -1.95f}, {0.012f, 0.03f, 2.9f}, dark(chrome, 0.1f));
        _slab(k, {0.79f * x, 0.62f, -2.18f}, {0.008f, 0.46f, 0.012f}, dark(body, 0.35f));
        _slab(k, {0.8f * x, 0.94f, -1.5f}, {0.1f, 0.06f, 0.03f}, dark(chrome, 0.2f));
    }
    front_rect(k, -0.4f, 0.4f, 0.52f, 0.72f, 0.006f, light(INK, 0.1f));
    for (float y : {0.545f, 0.595f, 0.645f, 0.695f}) front_rect(k, -0.4f, 0.4f, y - 0.007f, y + 0.007f, 0.012f, chrome);
    for (float x : {-0.54f, 0.54f}) {
        k.cyl({x, 0.62f, -0.03f}, {x, 0.62f, 0.025f}, 0.125f, 0.115f, chrome, 10);
        // The flag stays on the kit and marks what is drawn while it is set, so it goes on for the
        // lens alone and is cleared at once. Left set, the brackets, bumper and pail would carry
        // the lamp's mark as well.
        k.flag = {KIND_LAMP, 0.5f};
        k.cyl({x, 0.62f, 0.0f}, {x, 0.62f, 0.04f}, 0.095f, 0.08f, rgb(0.98f, 0.95f, 0.74f), 10);
        k.flag = {0.0f, 0.0f};
        // 0.4 / 0.54 rescales the headlamp positions to brackets at x -0.4 and 0.4.
        _slab(k, {x * 0.4f / 0.54f, 0.42f, 0.11f}, {0.05f, 0.16f, 0.05f}, dark(chrome, 0.25f));
    }
    _slab(k, {0.0f, 0.4f, 0.07f}, {1.6f, 0.085f, 0.1f}, chrome);
    // The bumper's front face is at z 0.07 + 0.05 = 0.12. The plate's dark border sits at 0.122
    // and its white face at 0.124, each just clear of the one behind.
    front_rect(k, -0.21f, 0.21f, 0.355f, 0.445f, 0.122f, rgb(0.12f, 0.12f, 0.13f));
    front_rect(k, -0.19f, 0.19f, 0.37f, 0.43f, 0.124f, WHITE);
    _slab(k, {-0.79f * s, 0.36f, -1.6f}, {0.012f, 0.09f, 0.9f}, rgb(0.6f, 0.3f, 0.16f));
    // The pail is placed in the caller's frame, so it does not turn or shift with the car.
    k.xf = before;

    const glm::vec3 pail(-0.46f * s, 0.0f, -0.32f);
    k.cyl(pail, pail + glm::vec3(0.0f, 0.27f, 0.0f), 0.105f, 0.135f, rgb(0.56f, 0.64f, 0.7f), 9, false);
    // At y 0.2 the widening pail is about 0.127 in radius, so water of radius 0.125 fits just
    // inside the wall.
    k.cyl(pail + glm::vec3(0.0f, 0.2f, 0.0f), pail + glm::vec3(0.0f, 0.21f, 0.0f), 0.125f, 0.125f,
          rgb(0.4f, 0.52f, 0.64f), 9);
    _slab(k, pail + glm::vec3(0.01f, 0.275f, 0.1f), {0.2f, 0.03f, 0.1f}, rgb(0.9f, 0.56f, 0.5f),
          rot_x(0.7f) * rot_y(0.3f));
}

// ---- The kvass kiosk -------------------------------------------------------------------------

void NpcBuilder::_kiosk_box(MeshKit& k, float s) {
    // The kiosk itself is symmetric and is not mirrored: s only moves the things on the counter
    // and the price card.
    Random rng(1985);
    const Color wall = rgb(0.54f, 0.76f, 0.58f), trim = rgb(0.96f, 0.91f, 0.76f), inside = rgb(0.2f, 0.2f, 0.27f);
    constexpr float X = 0.8f, BACK = -0.8f, FRONT_Z = 0.5f, H = 2.22f, COUNTER = 1.02f, WIN_TOP = 1.88f;
    k.box({0.0f, 0.03f, -0.15f}, {1.8f, 0.06f, 1.5f}, rgb(0.7f, 0.69f, 0.64f));
    for (float x : {-1.0f, 1.0f}) {
        const glm::vec3 c(X * x, H * 0.5f, (BACK + FRONT_Z) * 0.5f);
        // The side walls face outward because the half extent along z changes sign with x, which
        // turns right × up toward -x on the left and +x on the right.
        k.rect(c, {0, 0, (FRONT_Z - BACK) * 0.5f * -x}, {0, H * 0.5f, 0}, dark(wall, 0.06f));
        // Five grooves split the 1.3 deep wall into six boards of about 0.217, from -0.583 to
        // 0.283.
        for (float z : {-0.583f, -0.367f, -0.15f, 0.067f, 0.283f})
            k.box({(X + 0.002f) * x, H * 0.5f, z}, {0.004f, H, 0.016f}, dark(wall, 0.25f));
    }
    k.rect({0.0f, H * 0.5f, BACK}, {-X, 0, 0}, {0, H * 0.5f, 0}, dark(wall, 0.15f));
    // Front below the counter: nine planks on a dark backing.
    front_rect(k, -X, X, 0.06f, COUNTER, FRONT_Z - 0.002f, dark(wall, 0.4f));
    // A pitch of 1.6 / 9 is about 0.178 while a plank is 0.166 wide, so roughly 0.012 of the dark
    // backing shows between neighbours.
    const float pitch = 2.0f * X / 9.0f;
    for (int i = 0; i < 9; ++i) {
        Color col = mixc(wall, rgb(0.7f, 0.8f, 0.52f), U(rng, 0.0f, 0.5f));
        col = dark(col, U(rng, 0.0f, 0.1f));
        if (rng.chance(0.2)) col = mixc(col, WOOD_GREY, 0.5f);
        // The offset is never negative, so even the rearmost plank stays 0.002 ahead of the
        // backing.
        const float forward = U(rng, 0.0f, 0.008f);
        const float mid = -X + pitch * (static_cast<float>(i) + 0.5f);
        front_rect(k, mid - 0.083f, mid + 0.083f, 0.06f, COUNTER, FRONT_Z + forward, col);
    }
    // Front above: panels round the window, its reveals, trim and open shutters.
    front_rect(k, -X, -0.55f, COUNTER, H, FRONT_Z, wall);
    front_rect(k, 0.55f, X, COUNTER, H, FRONT_Z, wall);
    front_rect(k, -0.55f, 0.55f, WIN_TOP, H, FRONT_Z, wall);
    const Color reveal = dark(trim, 0.2f);
    // Centre and half height of the opening: (1.02 + 1.88) / 2 = 1.45 and 0.43. The reveals, trim
    // and shutters are all centred on it.
    const float wy = (COUNTER + WIN_TOP) * 0.5f, wh = (WIN_TOP - COUNTER) * 0.5f;
    // Each reveal faces into the opening (its normal is right × up).
    k.rect({-0.55f, wy, FRONT_Z - 0.06f}, {0, 0, -0.06f}, {0, wh, 0}, reveal);
    k.rect({0.55f, wy, FRONT_Z - 0.06f}, {0, 0, 0.06f}, {0, wh, 0}, reveal);
    k.rect({0.0f, WIN_TOP, FRONT_Z - 0.06f}, {0.55f, 0, 0}, {0, 0, 0.06f}, reveal);
    k.rect({0.0f, COUNTER, FRONT_Z - 0.06f}, {0.55f, 0, 0}, {0, 0, -0.06f}, reveal);
    for (float x : {-0.585f, 0.585f}) k.box({x, wy, FRONT_Z + 0.018f}, {0.07f, 1.0f, 0.036f}, trim);
    k.box({0.0f, 1.915f, FRONT_Z + 0.018f}, {1.24f, 0.07f, 0.036f}, trim);
    for (float x : {-0.71f, 0.71f}) k.box({x, wy, FRONT_Z + 0.0125f}, {0.16f, 0.86f, 0.025f}, rgb(0.36f, 0.56f, 0.52f));
    // Inside: back, sides, ceiling, a shelf with jars.
    const float IB = -0.58f;
    // The inner back wall stands 0.22 ahead of the outer one, and its upper part is hidden by the
    // ceiling at 1.98.
    front_rect(k, -X, X, 0.3f, 2.3f, IB, inside);
    // The inner walls sit 0.02 inside the outer ones and face the other way, since each outer wall
    // is a single surface facing out.
    k.rect({-X + 0.02f, 1.3f, (IB + FRONT_Z) * 0.5f}, {0, 0, -(FRONT_Z - IB) * 0.5f}, {0, 1.0f, 0}, dark(inside, 0.1f));
    k.rect({X - 0.02f, 1.3f, (IB + FRONT_Z) * 0.5f}, {0, 0, (FRONT_Z - IB) * 0.5f}, {0, 1.0f, 0}, dark(inside, 0.1f));
    k.rect({0.0f, 1.98f, (IB + FRONT_Z) * 0.5f}, {X, 0, 0}, {0, 0, (FRONT_Z - IB) * 0.5f}, dark(inside, 0.2f));
    k.box({0.0f, 1.5f, -0.5f}, {1.36f, 0.03f, 0.14f}, dark(WOOD, 0.2f));
    // The jars are bunched at the two ends of the shelf, which leaves the middle of the window
    // clear. They start at 1.515, the shelf's top.
    const float jar_x[4] = {-0.5f, -0.36f, 0.36f, 0.5f};
    const Color jar_c[4] = {rgb(0.92f, 0.26f, 0.3f), rgb(1.0f, 0.76f, 0.2f), rgb(0.56f, 0.82f, 0.3f),
                            rgb(1.0f, 0.56f, 0.2f)};
    for (int i = 0; i < 4; ++i)
        k.cyl({jar_x[i], 1.515f, -0.5f}, {jar_x[i], 1.72f, -0.5f}, 0.05f, 0.045f, jar_c[i], 6);
    // The counter and what stands on it.
    k.box({0.0f, 1.0f, 0.6f}, {1.4f, 0.05f, 0.4f}, trim, 0.0f, true);
    for (float x : {-0.61f, 0.61f})
        _slab(k, {x, 0.82f, 0.6f}, {0.04f, 0.36f, 0.04f}, dark(WOOD_GREY, 0.2f), rot_x(0.6f));
    // The counter's top, 1.0 plus half its 0.05 thickness. The mug's upper heights below are
    // absolute, so raising the counter means changing them as well.
    const float ct = 1.025f;
    const glm::vec3 mug(0.36f * s, ct, 0.7f);
    k.cyl(mug, {mug.x, 1.17f, mug.z}, 0.034f, 0.036f, rgb(0.62f, 0.36f, 0.12f), 8);
    k.cyl({mug.x, 1.17f, mug.z}, {mug.x, 1.205f, mug.z}, 0.036f, 0.037f, rgb(0.98f, 0.95f, 0.84f), 8);
    // The handle starts at the mug's wall on the s side and bends outward, so it points away from
    // the window's middle on either side.
    const float hx = mug.x + 0.036f * s;
    k.rod({hx, 1.15f, mug.z}, {hx + 0.03f * s, 1.12f, mug.z}, 0.007f, rgb(0.8f, 0.88f, 0.9f));
    k.rod({hx + 0.03f * s, 1.12f, mug.z}, {hx, 1.06f, mug.z}, 0.007f, rgb(0.8f, 0.88f, 0.9f));
    k.cyl({0.52f * s, ct, 0.66f}, {0.52f * s, ct + 0.11f, 0.66f}, 0.026f, 0.032f, rgb(0.95f, 0.36f, 0.4f), 8);
    k.cyl({-0.44f * s, ct, 0.7f}, {-0.44f * s, ct + 0.012f, 0.7f}, 0.05f, 0.065f, rgb(0.93f, 0.93f, 0.96f), 10);
    k.disc({-0.44f * s, ct + 0.016f, 0.7f}, UP, 0.016f, rgb(0.8f, 0.56f, 0.2f), 8);
    // The price card on a shutter.
    {
        const Transform3D before = k.xf;
        // The card hangs on the shutter opposite the mug, 0.003 in front of the shutter's face at
        // FRONT_Z + 0.025.
        k.xf = before * Transform3D(rot_z(0.05f), {-0.71f * s, 1.5f, FRONT_Z + 0.028f});
        k.rect({0, 0, 0}, {0.065f, 0, 0}, {0, 0.09f, 0}, rgb(0.97f, 0.95f, 0.86f));
        for (float y : {0.05f, 0.0f, -0.05f})
            k.rect({0, y, 0.002f}, {0.045f, 0, 0}, {0, 0.006f, 0}, rgb(0.3f, 0.3f, 0.4f));
        k.xf = before;
    }
    // The roof, its front end lower, with ribs.
    {
        const Transform3D before = k.xf;
        const Color roof = rgb(0.7f, 0.34f, 0.22f);
        // A positive turn about x lowers the +z end: 0.14 radians drops the front edge by about
        // 0.147 below the roof's centre.
        k.xf = before * Transform3D(rot_x(0.14f), {0.0f, 2.28f, 0.07f});
        k.box({0, 0, 0}, {1.84f, 0.05f, 2.1f}, roof, 0.0f, true);
        for (int i = 0; i < 7; ++i) {
            const float x = -0.89f + 1.78f * static_cast<float>(i) / 6.0f;
            // The ribs are drawn in the tilted frame and rest on the sheet: their underside is at
            // 0.04 - 0.015 = 0.025, the top of the 0.05 thick roof.
            k.box({x, 0.04f, 0.0f}, {0.05f, 0.03f, 2.1f}, dark(roof, 0.18f));
        }
        k.xf = before;
    }
    _sign(k, 1.0f, {0.0f, 2.08f, 0.55f}, {1.1f, 0.3f}, {"КВАС"}, 0.03f, rgb(0.99f, 0.82f, 0.3f),
          rgb(0.66f, 0.12f, 0.1f), -0.015f, 0.03f);
}

// ---- The owner's garden ----------------------------------------------------------------------

void NpcBuilder::_garden(MeshKit& k, float s) {
    // Everything below is written for side 1, and the mirrored frame flips it for -1. The signs
    // are the exception, as _sign drops this frame.
    const Transform3D before = _mirror(k, s);
    Random rng(1986);
    const float fz = GARDEN_FENCE_Z;
    // The hole's edges decide both which planks are broken and where the lower rail stops, so the
    // two always agree.
    const float hole_lo = GARDEN_HOLE_X - GARDEN_HOLE_HALF, hole_hi = GARDEN_HOLE_X + GARDEN_HOLE_HALF;
    const Color paint = rgb(0.44f, 0.74f, 0.96f);
    for (int i = 0;; ++i) {
        const float left = -1.13f + 0.118f * static_cast<float>(i);
        // The loop ends by position: the fifteenth plank starts at 0.522 and the next would start
        // at 0.64, past the limit. Each plank takes four draws, so another pitch or limit also
        // reshapes the apple tree drawn later from the same generator.
        if (left >= 0.6f) break;
        const float mid = left + 0.059f;
        Color col = dark(paint, U(rng, 0.0f, 0.14f));
        if (rng.chance(0.18)) col = mixc(col, WOOD_GREY, 0.55f);
        float h, roll;
        // A plank counts as broken when its middle lies in the hole, leaving a stub of 0.05 to
        // 0.14 with a stronger tilt. Both branches make two draws, so moving the hole does not
        // shift the draws of the planks after it.
        if (mid > hole_lo && mid < hole_hi) {
            h = U(rng, 0.05f, 0.14f);
            col = mixc(col, WOOD_GREY, 0.4f);
            roll = U(rng, -0.14f, 0.14f);
        } else {
            h = 1.15f + U(rng, -0.035f, 0.03f);
            roll = U(rng, -0.018f, 0.018f);
        }
        _slab(k, {mid, h * 0.5f, fz}, {0.104f, h, 0.026f}, col, rot_z(roll));
    }
    _slab(k, {-0.35f, 0.62f, fz + 0.016f}, {0.104f, 0.62f, 0.026f}, mixc(paint, WOOD_GREY, 0.3f), rot_z(0.22f));
    const Color rail = dark(WOOD_GREY, 0.12f);
    const float rz = fz - 0.032f;
    _slab(k, {-0.25f, 0.96f, rz}, {1.82f, 0.075f, 0.04f}, rail);
    // The upper rail runs unbroken, while the lower one is split into two pieces that end at the
    // hole. Their lengths stay positive only while the hole lies between -1.13 and 0.64.
    _slab(k, {(-1.13f + hole_lo) * 0.5f, 0.3f, rz}, {hole_lo + 1.13f, 0.07f, 0.04f}, rail);
    _slab(k, {(hole_hi + 0.64f) * 0.5f, 0.3f, rz}, {0.64f - hole_hi, 0.07f, 0.04f}, rail);
    for (float x : {-1.17f, 0.68f})
        _slab(k, {x, 0.64f, fz - 0.03f}, {0.1f, 1.28f, 0.1f}, dark(WOOD_GREY, 0.18f), rot_z(0.012f * x));
    // s is passed because _sign ignores the mirrored frame: the board moves to the right side and
    // its words still read from left to right.
    _sign(k, s, {0.015f, 0.64f, 0.346f}, {0.46f, 0.25f}, {"ЗЛАЯ", "СОБАКА"}, 0.0105f, rgb(0.99f, 0.88f, 0.32f),
          rgb(0.12f, 0.1f, 0.1f));
    // Полкан's kennel.
    const glm::vec3 kn = GARDEN_KENNEL;
    k.box(kn + glm::vec3(0.0f, 0.37f, 0.0f), {0.84f, 0.74f, 0.9f}, light(WOOD, 0.3f));
    // The board lines follow GARDEN_KENNEL, but the doorway, name board and chain peg use fixed
    // depths. Moving the kennel along z means moving those by hand.
    const float kfront = kn.z + 0.45f;
    for (float y : {0.14f, 0.3f, 0.46f, 0.62f})
        front_rect(k, kn.x - 0.42f, kn.x + 0.42f, y - 0.005f, y + 0.005f, kfront + 0.002f, dark(WOOD, 0.2f));
    k.roof(kn + glm::vec3(0.0f, 0.74f, 0.0f), {1.08f, 0.32f, 1.04f}, rgb(0.3f, 0.3f, 0.36f), light(WOOD, 0.22f),
           pi * 0.5f);
    front_rect(k, kn.x - 0.21f, kn.x + 0.21f, 0.0f, 0.48f, -1.494f, INK);
    // A disc centred on the doorway's top edge rounds it into an arch that peaks at 0.48 + 0.21 =
    // 0.69, below the wall's top at 0.74. Its lower half overlaps the rectangle unseen, as both
    // are INK.
    k.disc({kn.x, 0.48f, -1.494f}, FRONT, 0.21f, INK, 10);
    _sign(k, s, {-0.22f, 0.88f, -1.39f}, {0.4f, 0.095f}, {"ПОЛКАН"}, 0.0085f, rgb(0.95f, 0.94f, 0.88f),
          rgb(0.6f, 0.1f, 0.08f));
    const glm::vec3 ch = GARDEN_CHAIN;
    k.cyl({ch.x, ch.y, -1.52f}, {ch.x, ch.y, -1.47f}, 0.035f, 0.035f, rgb(0.42f, 0.42f, 0.45f), 6);
    const glm::vec3 bowl(-0.84f, 0.0f, -1.45f);
    k.cyl(bowl, bowl + glm::vec3(0.0f, 0.07f, 0.0f), 0.09f, 0.12f, rgb(0.8f, 0.84f, 0.9f), 8, false);
    // The filling lies at 0.05 in a bowl 0.07 high, where the wall is about 0.111 in radius, so a
    // disc of 0.105 stays within it.
    k.disc(bowl + glm::vec3(0.0f, 0.05f, 0.0f), UP, 0.105f, rgb(0.5f, 0.36f, 0.22f), 8);
    _apple_tree(k, rng, {0.52f, 0.0f, -1.15f}, 2.6f, 0.95f, 12);
    // A bough over the hole, with apples just behind it.
    k.rod({0.5f, 1.62f, -1.1f}, {-0.6f, 1.42f, -0.2f}, 0.03f, BARK, 5);
    k.rod({-0.6f, 1.42f, -0.2f}, {-0.62f, 1.08f, fz - 0.14f}, 0.02f, BARK, 4);
    k.ball({-0.6f, 1.44f, -0.14f}, {0.4f, 0.2f, 0.3f}, LEAF, 6, 4);
    // Placed by hand and not drawn at random, so they stay in line with the hole. At 0.8 to 1.06
    // they are below the tops of the whole planks but well above the stubs.
    const glm::vec3 hung[4] = {{-0.78f, 0.84f, 0.18f}, {-0.59f, 0.8f, 0.22f}, {-0.45f, 0.88f, 0.14f},
                               {-0.66f, 1.06f, 0.12f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = hung[i];
        k.ball(a, glm::vec3(0.066f), i == 1 ? rgb(0.99f, 0.76f, 0.18f) : APPLE, 6, 4);
        // The stalk begins 0.05 above the centre, inside the apple's 0.066 radius, so no gap shows
        // between them.
        k.rod(a + glm::vec3(0.0f, 0.05f, 0.0f), a + glm::vec3(0.0f, 0.24f, -0.02f), 0.006f, BARK, 3);
        k.ball(a + glm::vec3(0.04f, 0.09f, 0.0f), {0.05f, 0.012f, 0.03f}, LEAF, 4, 3);
    }
    k.xf = before;
}

// ---- The watchman's orchard fence ------------------------------------------------------------

void NpcBuilder::_orchard_fence(MeshKit& k, float s) {
    const Transform3D before = _mirror(k, s);
    Random rng(1987);
    const float fz = ORCHARD_FENCE_Z;
    const Color paint = rgb(0.9f, 0.52f, 0.28f);
    for (int i = 0;; ++i) {
        // Here x is a plank's centre, unlike the garden fence, where it is the left edge. Sixteen
        // planks fit, the last at 1.025, since the next at 1.15 passes the limit.
        const float x = -0.85f + 0.125f * static_cast<float>(i);
        if (x >= 1.14f) break;
        const float h = 1.45f + U(rng, -0.04f, 0.035f);
        Color col = dark(paint, U(rng, 0.0f, 0.16f));
        if (rng.chance(0.15)) col = mixc(col, WOOD_GREY, 0.5f);
        const float roll = U(rng, -0.012f, 0.012f);
        _slab(k, {x, h * 0.5f, fz}, {0.113f, h, 0.028f}, col, rot_z(roll));
    }
    for (float y : {0.34f, 1.2f}) _slab(k, {0.15f, y, fz - 0.034f}, {2.02f, 0.075f, 0.04f}, dark(WOOD_GREY, 0.25f));
    for (float x : {-0.89f, 0.15f, 1.19f}) {
        _slab(k, {x, 0.8f, fz - 0.035f}, {0.1f, 1.6f, 0.1f}, dark(WOOD_GREY, 0.32f));
        k.rod({x, 1.58f, fz - 0.035f}, {x, 1.8f, fz + 0.03f}, 0.012f, rgb(0.36f, 0.3f, 0.26f), 4);
    }
    const Color wire = rgb(0.3f, 0.28f, 0.28f);
    for (float y : {1.64f, 1.76f}) {
        // Puts the wire on the slanted strut, which goes from fz - 0.035 at y 1.58 to fz + 0.03 at
        // y 1.8. At y 1.64 that is 0.06 / 0.22 of the way, or fz - 0.017.
        const float z = fz - 0.035f + (y - 1.58f) / 0.22f * 0.065f;
        // Each strand runs from an end post and drops 0.05 to a loose end, leaving the stretch
        // from -0.42 to 0.52 without wire.
        k.rod({-0.89f, y, z}, {-0.42f, y - 0.05f, z}, 0.005f, wire);
        k.rod({0.52f, y, z}, {1.19f, y + 0.05f, z}, 0.005f, wire);
    }
    _sign(k, s, {-0.5f, 0.92f, 0.33f}, {0.6f, 0.44f}, {"САД", "ВХОДА", "НЕТ"}, 0.0135f, rgb(0.95f, 0.94f, 0.88f),
          rgb(0.72f, 0.1f, 0.08f));
    const glm::vec3 pole(0.86f, 0.0f, -0.22f);
    k.cyl(pole, pole + glm::vec3(0.0f, 2.55f, 0.0f), 0.045f, 0.035f, dark(WOOD_GREY, 0.2f), 5);
    k.rod(pole + glm::vec3(0.0f, 2.5f, 0.0f), {0.56f, 2.58f, 0.0f}, 0.014f, rgb(0.3f, 0.3f, 0.33f), 4);
    // The shade narrows from 0.16 at its rim to 0.03 at the bracket's end. The bulb, centred at
    // 2.47, hangs partly below the rim at 2.5 so that it shows from the ground.
    k.cyl({0.56f, 2.5f, 0.0f}, {0.56f, 2.58f, 0.0f}, 0.16f, 0.03f, rgb(0.3f, 0.34f, 0.36f), 8, false);
    // As with the car's headlamps, the flag covers the bulb alone and is cleared before the trees
    // are drawn.
    k.flag = {KIND_LAMP, 0.9f};
    k.ball({0.56f, 2.47f, 0.0f}, {0.06f, 0.07f, 0.06f}, rgb(0.98f, 0.95f, 0.74f), 6, 4);
    k.flag = {0.0f, 0.0f};
    _apple_tree(k, rng, {-0.55f, 0.0f, -1.3f}, 2.9f, 1.0f, 9);
    // This tree continues the first one's random sequence, so a change to the apples of the first
    // alters this one too.
    _apple_tree(k, rng, {0.85f, 0.0f, -1.65f}, 3.2f, 1.1f, 9);
    k.xf = before;
}

// ---- The geese's pond ------------------------------------------------------------------------

void NpcBuilder::_pond(MeshKit& k, float s) {
    const Transform3D before = _mirror(k, s);
    Random rng(1988);
    const glm::vec3 c = POND_CENTRE;
    {
        const Transform3D mirrored = k.xf;
        // Stretches unit circles into the pond's ellipse, with POND_RADII.y acting along z. The y
        // scale stays 1 so the small heights below keep their real size.
        k.xf = mirrored * Transform3D(Basis::from_scale({POND_RADII.x, 1.0f, POND_RADII.y}), c);
        // The bank starts at 0.96, under the water's edge at 1.0, so no ground shows between them.
        k.ring({0.0f, 0.012f, 0.0f}, UP, 0.96f, 1.14f, rgb(0.44f, 0.36f, 0.26f), 12);
        k.disc({0.0f, 0.02f, 0.0f}, UP, 1.0f, rgb(0.26f, 0.47f, 0.62f), 12);
        // The paler patches shrink and drift off centre to suggest a reflection. Each layer is
        // 0.004 above the last, which keeps them from flickering against one another.
        k.disc({-0.12f, 0.024f, 0.1f}, UP, 0.62f, rgb(0.42f, 0.64f, 0.78f), 10);
        k.disc({-0.2f, 0.028f, 0.16f}, UP, 0.26f, rgb(0.72f, 0.86f, 0.92f), 8);
        k.xf = mirrored;
    }
    for (int i = 0; i < 4; ++i) {
        const float a = U(rng, 0.0f, 2.0f * pi);
        const float r = U(rng, 0.07f, 0.11f);
        // Drawn after the stretch is undone so the leaves stay round, at y 0.032, just above the
        // topmost patch. Their distances from the centre are absolute and do not follow
        // POND_RADII.
        k.disc(c + glm::vec3(0.396f * std::cos(a), 0.032f, 0.63f * std::sin(a)), UP, r, rgb(0.3f, 0.6f, 0.24f), 6);
    }
    for (int i = 0; i < 9; ++i) {
        // The angles run from -2.3 to 0.5 before jitter. A negative sine means -z, so the reeds
        // stand mostly along the far edge and leave the near side open.
        const float a = -2.3f + 0.35f * static_cast<float>(i) + U(rng, -0.1f, 0.1f);
        // At 1.02 of the radii the stems are rooted just outside the water, on the bank ring that
        // reaches 1.14.
        const glm::vec3 base =
            c + glm::vec3(1.02f * POND_RADII.x * std::cos(a), 0.0f, 1.02f * POND_RADII.y * std::sin(a));
        const float height = U(rng, 0.75f, 1.25f);
        const float dx = U(rng, -0.1f, 0.1f);
        const float dz = U(rng, -0.08f, 0.08f);
        const glm::vec3 tip = base + glm::vec3(dx, height, dz);
        k.rod(base, tip, 0.012f, rgb(0.42f, 0.58f, 0.22f), 3);
        // The brown head covers the last 24% of the stem and follows its lean, because both ends
        // are taken along the line from base to tip.
        k.cyl(base + (tip - base) * 0.76f, tip, 0.028f, 0.026f, rgb(0.32f, 0.18f, 0.08f), 5);
    }
    // The board's underside is at 0.07 - 0.0175 = 0.0525, clear of the water and the leaves.
    _slab(k, c + glm::vec3(-0.8f * POND_RADII.x, 0.07f, 0.35f * POND_RADII.y), {0.85f, 0.035f, 0.22f}, WOOD_GREY,
          rot_y(0.5f));
    k.xf = before;
}
