// The street's small set pieces: kvass barrel, phone booth, slogan banner, stacked slabs, water
// pump, puddle, tyre stack, oil drum, bench and heap, and the prism the barrel is made of.
// Only the barrel's patch, the pump's bucket and the puddle's water carry a tag, and each sets
// it back to plain before it returns.
#include <cmath>

#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {
constexpr float two_pi = 6.28318530717958647692f;
constexpr float pi = 3.14159265358979323846f;
const glm::vec3 up_y(0, 1, 0);
using Color = Street::Color;

// A line of sign letters centred on `centre` along `right`, its top 3.5 px above the centre.
void centred_text(MeshKit& k, const char* text, const glm::vec3& centre, const glm::vec3& right, float px,
                  const Color& col) {
    const float width = MeshKit::text_width(text, px);
    // The text starts at its top left corner, so it is moved back by half its width and up. At px
    // 0.056 the top edge lies 0.196 above the centre.
    k.text(text, centre - right * (width / 2.0f) + up_y * (3.5f * px), right, up_y, px, col);
}
}  // namespace

// Draws an open tube along x whose radius runs from r0 to r1, one flat quad a side. Angles start
// at +z and turn toward +y, and each side is centred on its own angle, so side 0 faces +z squarely
// and can carry lettering. With r1 at zero the quads narrow to a point and close the end. The
// normal ignores the taper and does not depend on which of x0 and x1 is larger.
void Street::_prism_x(MeshKit& k, float x0, float x1, float y, float r0, float r1, const Color& col, int sides) {
    const float step = two_pi / static_cast<float>(sides);
    auto at = [&](float x, float r, float a) { return glm::vec3(x, y + r * std::sin(a), r * std::cos(a)); };
    for (int i = 0; i < sides; ++i) {
        const float a0 = (static_cast<float>(i) - 0.5f) * step, a1 = (static_cast<float>(i) + 0.5f) * step;
        const float am = static_cast<float>(i) * step;
        k.quad(at(x0, r0, a0), at(x0, r0, a1), at(x1, r1, a1), at(x1, r1, a0), col,
               {0, std::sin(am), std::cos(am)});
    }
}

void Street::_kvass_barrel(MeshKit& k, const glm::vec3& pos, int side) const {
    // Trodden earth, never turned with the barrel.
    k.flag = {static_cast<float>(KIND_GROUND), 0.0f};
    k.quad(pos + glm::vec3(-1.2f, 0.03f, -2.2f), pos + glm::vec3(1.2f, 0.03f, -2.2f),
           pos + glm::vec3(1.2f, 0.03f, 2.2f), pos + glm::vec3(-1.2f, 0.03f, 2.2f), darkened(C_DIRT, 0.08f), up_y);
    // The tag stays on the kit until changed, so without this the barrel would be drawn as ground
    // too.
    k.flag = {0.0f, 0.0f};

    // From here to _home the coordinates are the barrel's own: its length along x, the tap at +x,
    // the drawbar at -x and the lettered side at +z.
    _at(k, pos, _face_road(side));
    const float y = 1.02f, r = 0.56f;
    const Color steel = lightened(C_DARK, 0.16f);
    // Three bands of one radius meet at x -0.3 and 0.42; only their colour differs.
    _prism_x(k, -0.9f, -0.3f, y, r, r, darkened(C_KVASS, 0.06f));
    _prism_x(k, -0.3f, 0.42f, y, r, r, C_KVASS);
    _prism_x(k, 0.42f, 0.9f, y, r, r, mixed(C_KVASS, C_WHITE, 0.16f));
    for (float s : {-1.0f, 1.0f}) {
        // Each end steps in from radius 0.56 to 0.448, then to zero, which closes it. The sign s
        // mirrors the pair onto the other end.
        _prism_x(k, s * 0.9f, s * 1.03f, y, r, 0.8f * r, darkened(C_KVASS, 0.1f));
        _prism_x(k, s * 1.03f, s * 1.1f, y, 0.8f * r, 0.0f, darkened(C_KVASS, 0.18f));
    }
    // Hatch.
    k.cyl({0.1f, y + 0.5f, 0}, {0.1f, y + 0.63f, 0}, 0.17f, 0.17f, darkened(C_KVASS, 0.22f), 7, false);
    k.disc({0.1f, y + 0.63f, 0}, up_y, 0.17f, darkened(C_KVASS, 0.12f), 7);
    k.box({0.1f, y + 0.66f, 0}, {0.16f, 0.03f, 0.04f}, steel);
    // Wheels, the far one first; their inner faces stay open.
    for (float s : {-1.0f, 1.0f}) {
        // The centre height equals the wheel's radius, so it touches the ground. `half` carries
        // the sign of s, which makes w + half the outer face on both sides.
        const glm::vec3 w(0.1f, 0.34f, 0.59f * s), half(0, 0, 0.09f * s);
        k.cyl(w - half, w + half, 0.34f, 0.34f, C_DARK, 9, false);
        k.disc(w + half, {0, 0, s}, 0.34f, lightened(C_DARK, 0.05f), 9);
        // Lifted 5 mm off the wheel's face so the two discs do not share a plane.
        k.disc(w + half + glm::vec3(0, 0, 0.005f * s), {0, 0, s}, 0.15f, darkened(C_KVASS, 0.3f), 6);
        for (int j = 0; j < 4; ++j) {
            // The mudguard is four flat pieces of 39 degrees, from 12 to 168, so it sits evenly
            // over the top of the wheel, 0.08 outside the tyre. The sum e0 + e1 points out through
            // the middle of a piece and is not of unit length.
            const float a0 = (12.0f + 39.0f * static_cast<float>(j)) * pi / 180.0f, a1 = a0 + 39.0f * pi / 180.0f;
            const glm::vec3 e0(std::cos(a0), std::sin(a0), 0), e1(std::cos(a1), std::sin(a1), 0);
            const glm::vec3 dz(0, 0, 0.11f);
            const glm::vec3 p0 = w + 0.42f * e0, p1 = w + 0.42f * e1;
            k.quad(p0 - dz, p1 - dz, p1 + dz, p0 + dz, steel, e0 + e1);
        }
    }
    // Chassis.
    k.box({0, 0.46f, 0}, {2.2f, 0.07f, 0.36f}, steel, 0.0f, true);
    for (float x : {-0.6f, 0.6f}) k.box({x, 0.53f, 0}, {0.08f, 0.12f, 0.72f}, steel);
    // The two bars of the drawbar start 0.32 apart and meet at x -1.95; the prop under them
    // reaches down into its foot plate.
    for (float z : {-0.16f, 0.16f}) k.rod({-1.05f, 0.46f, z}, {-1.95f, 0.46f, 0}, 0.028f, steel, 4);
    k.rod({-1.72f, 0.46f, 0}, {-1.72f, 0.05f, 0}, 0.025f, steel, 4);
    k.box({-1.72f, 0.03f, 0}, {0.14f, 0.06f, 0.14f}, steel);
    // Tap.
    k.box({1.2f, y - 0.3f, 0}, {0.22f, 0.34f, 0.44f}, lightened(C_METAL, 0.2f));
    const Color spout = lightened(C_DARK, 0.25f);
    k.rod({1.3f, y - 0.36f, 0.1f}, {1.42f, y - 0.4f, 0.1f}, 0.02f, spout, 4);
    k.rod({1.42f, y - 0.4f, 0.1f}, {1.42f, y - 0.48f, 0.1f}, 0.02f, spout, 4);
    // Serving table with crossed legs, and three mugs of kvass.
    const glm::vec3 t(1.72f, 0.74f, 0.1f);
    k.box(t, {0.5f, 0.04f, 0.7f}, {0.84f, 0.88f, 0.92f, 1.0f}, 0.0f, true);
    for (float sz : {-0.3f, 0.3f}) {
        // The upper end is relative to the table, but the lower one has y 0 outright, so the legs
        // reach the ground whatever the table's height.
        k.rod(t + glm::vec3(-0.2f, 0, sz), {t.x + 0.2f, 0, t.z + sz}, 0.016f, steel);
        k.rod(t + glm::vec3(0.2f, 0, sz), {t.x - 0.2f, 0, t.z + sz}, 0.016f, steel);
    }
    for (int i = 0; i < 3; ++i) {
        const float fi = static_cast<float>(i);
        // The mugs stand in a slanting row, at z offsets 0.2, 0.03 and -0.14, all within the
        // table's half width of 0.35.
        const glm::vec3 b = t + glm::vec3(-0.12f + 0.13f * fi, 0.02f, 0.2f - 0.17f * fi);
        k.cyl(b, b + glm::vec3(0, 0.13f, 0), 0.04f, 0.047f, {0.72f, 0.42f, 0.1f, 1.0f}, 5, false);
        k.disc(b + glm::vec3(0, 0.13f, 0), up_y, 0.047f, C_WHITE, 5);
    }
    // Stool on the far side of the tap end.
    const glm::vec3 seat(1.75f, 0.44f, -0.52f);
    k.box(seat, {0.32f, 0.04f, 0.32f}, C_WOOD, 0.0f, true);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            k.rod(seat + glm::vec3(0.12f * sx, -0.02f, 0.12f * sz), {seat.x + 0.16f * sx, 0, seat.z + 0.16f * sz},
                  0.018f, darkened(C_WOOD, 0.2f));
    // The barrel's +z side is flat and lies at r * cos(pi / 8), not at r, so the letters sit 7 mm
    // in front of it. This holds only while the prism has eight sides.
    centred_text(k, "КВАС", {0, y, r * std::cos(pi / 8.0f) + 0.007f}, {1, 0, 0}, 0.056f,
                 {0.5f, 0.08f, 0.06f, 1.0f});
    _home(k);
}

void Street::_phone_booth(MeshKit& k, const glm::vec3& pos, int side) const {
    // The lean of 0.03 radians is applied before the turn to the road, so the booth tips sideways
    // in its own frame whichever side it stands on; at the sign's height of 2.34 that is about
    // 0.07. The matrix is set here directly because the turn has two parts.
    k.xf = base_ * Transform3D(Basis(up_y, _face_road(side)) * Basis(glm::vec3(0, 0, 1), 0.03f), pos);
    const float s = static_cast<float>(side);
    const Color frame{0.64f, 0.66f, 0.62f, 1.0f}, band{0.7f, 0.17f, 0.11f, 1.0f};
    const Color glass_lo{0.44f, 0.58f, 0.66f, 1.0f}, glass_hi{0.76f, 0.86f, 0.88f, 1.0f};
    const Color phone{0.36f, 0.38f, 0.42f, 1.0f}, board{0.66f, 0.54f, 0.36f, 1.0f};

    k.box({0, 0.04f, 0}, {1.0f, 0.08f, 1.0f}, darkened(C_CONCRETE, 0.15f));
    for (float x : {-0.43f, 0.43f})
        for (float z : {-0.43f, 0.43f}) k.box({x, 1.15f, z}, {0.06f, 2.2f, 0.06f}, frame);
    k.box({0, 2.34f, 0}, {1.0f, 0.2f, 1.0f}, band, 0.0f, true);
    k.box({0, 2.47f, 0}, {0.84f, 0.06f, 0.84f}, darkened(frame, 0.25f));
    centred_text(k, "ТЕЛЕФОН", {0, 2.34f, 0.506f}, {1, 0, 0}, 0.019f, C_WHITE);
    // The end sign goes on +x or -x with `side`. Its reading direction flips as well, or the word
    // would be mirrored on one of them.
    centred_text(k, "ТЕЛЕФОН", {0.506f * s, 2.34f, 0}, {0, 0, -s}, 0.019f, C_WHITE);

    // Back wall and the two ends, each with both faces; the front stays open.
    struct Wall {
        // The centre is at floor height; the loop below adds the height of each panel.
        glm::vec3 centre, normal;
        // The middle pane of such a wall is a board instead of glass.
        bool boarded;
    };
    const Wall walls[3] = {{{0, 0, -0.43f}, {0, 0, 1}, false},
                           {{0.43f, 0, 0}, {1, 0, 0}, true},
                           {{-0.43f, 0, 0}, {1, 0, 0}, false}};
    for (const Wall& wall : walls) {
        for (float f : {1.0f, -1.0f}) {
            const glm::vec3 face = wall.normal * f;
            // Half the wall's width, taken from the face itself: +z gives +x and -z gives -x, so
            // each of the two faces is laid out for a viewer on its own side.
            const glm::vec3 right = glm::cross(up_y, face) * 0.4f;
            // Heights here are half extents. The lower panel covers 0.08 to 0.92, from the top of
            // the base to where the first pane begins.
            _rect_fade(k, wall.centre + glm::vec3(0, 0.5f, 0), right, {0, 0.42f, 0}, mixed(C_RUST, frame, 0.45f),
                       darkened(frame, 0.12f));
            for (int p = 0; p < 3; ++p) {
                // Pane centres are 1.13, 1.55 and 1.97 with a half height of 0.21, so the panes
                // join without gaps from 0.92 to 2.18.
                const float cy = 1.13f + 0.42f * static_cast<float>(p);
                const glm::vec3 centre = wall.centre + glm::vec3(0, cy, 0);
                if (wall.boarded && p == 1)
                    k.rect(centre, right, {0, 0.21f, 0}, board);
                else
                    _rect_fade(k, centre, right, {0, 0.21f, 0}, darkened(glass_lo, 0.06f * static_cast<float>(p)),
                               glass_hi);
                // A bar along the pane's lower edge, 6 mm out on the side being drawn, so it
                // covers the seam from both sides.
                k.rect(centre + face * 0.006f - glm::vec3(0, 0.21f, 0), right, {0, 0.02f, 0}, frame);
            }
        }
    }
    // The telephone on the back wall.
    k.box({0.02f, 1.42f, -0.34f}, {0.28f, 0.38f, 0.14f}, phone);
    k.box({0.02f, 1.64f, -0.34f}, {0.12f, 0.06f, 0.1f}, lightened(phone, 0.15f));
    // The phone's front is at z -0.27; the dial and its centre each stand 4 mm further out than
    // what lies behind them.
    k.disc({0.05f, 1.42f, -0.266f}, {0, 0, 1}, 0.075f, C_DARK, 7);
    k.disc({0.05f, 1.42f, -0.262f}, {0, 0, 1}, 0.03f, darkened(C_WHITE, 0.1f), 5);
    k.box({-0.2f, 1.44f, -0.31f}, {0.055f, 0.24f, 0.06f}, C_DARK);
    // The cord leaves the bottom of the handset at 1.32, hangs to 1.02 and rises into the
    // underside of the phone.
    k.rod({-0.2f, 1.32f, -0.31f}, {-0.13f, 1.02f, -0.29f}, 0.008f, C_DARK);
    k.rod({-0.13f, 1.02f, -0.29f}, {-0.04f, 1.24f, -0.3f}, 0.008f, C_DARK);
    k.box({0, 1.0f, -0.33f}, {0.6f, 0.03f, 0.18f}, darkened(frame, 0.2f), 0.0f, true);
    _home(k);
}

// Stretches the cloth across the street at the given z. There is no turn here, so x is used
// directly, with a pole at either side of x 0.
void Street::_banner(MeshKit& k, float z) {
    const Color pole = darkened(C_WOOD_GREY, 0.2f);
    const glm::vec3 feet[2] = {{2.8f, 0, z}, {-2.8f, 0, z}}, tops[2] = {{2.9f, 4.45f, z}, {-2.83f, 4.45f, z}};
    for (int i = 0; i < 2; ++i) {
        k.cyl(feet[i], tops[i], 0.065f, 0.05f, pole, 5, true);
        const float sx = i == 0 ? 1.0f : -1.0f;
        // The point on the leaning pole at height 4.1, found as a fraction of its 4.45 rise. The
        // lower tie drops straight down from it, which strays under 0.02 from the pole's axis and
        // so stays inside the pole.
        const glm::vec3 tie = feet[i] + (tops[i] - feet[i]) * (4.1f / 4.45f);
        k.rod(tie, {sx * 2.3f, 4.05f, z}, 0.01f, C_DARK);
        k.rod(tie - glm::vec3(0, 0.75f, 0), {sx * 2.3f, 3.28f, z}, 0.01f, C_DARK);
    }
    // The cloth sags in the middle and its lower hem waves.
    auto top_at = [](float t) { return 4.05f - 0.07f * std::sin(pi * t); };
    auto bottom_at = [](float t) {
        return 3.25f - 0.05f * std::sin(pi * t) + 0.035f * std::sin(9.0f * t) * std::sin(pi * t);
    };
    const Color low = darkened(C_RED, 0.1f), bleached{0.9f, 0.3f, 0.2f, 1.0f}, fresh = lightened(C_RED, 0.1f);
    const Color back = darkened(C_RED, 0.35f);
    for (int j = 0; j < 6; ++j) {
        // One strip's t1 is computed just as the next one's t0, so neighbouring strips share their
        // edge exactly.
        const float t0 = static_cast<float>(j) / 6.0f, t1 = static_cast<float>(j + 1) / 6.0f;
        const float x0 = -2.3f + 4.6f * t0, x1 = -2.3f + 4.6f * t1;
        const glm::vec3 b0(x0, bottom_at(t0), z), b1(x1, bottom_at(t1), z), u0(x0, top_at(t0), z),
            u1(x1, top_at(t1), z);
        _fade(k, b0, b1, u1, u0, low, j == 1 || j == 4 ? fresh : bleached, {0, 0, 1});
        const glm::vec3 behind(0, 0, -0.01f);
        // The back is a separate darker sheet 1 cm behind, with its normal turned the other way.
        k.quad(b0 + behind, b1 + behind, u1 + behind, u0 + behind, back, {0, 0, -1});
    }
    k.rect({1.85f, 3.45f, z + 0.012f}, {0.16f, 0.02f, 0}, {-0.015f, 0.11f, 0}, darkened(C_RED, 0.22f));
    centred_text(k, "СЛАВА ТРУДУ", {0, 3.61f, z + 0.03f}, {1, 0, 0}, 0.058f, darkened(C_WHITE, 0.04f));
}

void Street::_slab(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw) const {
    // Drawn once, so both slabs are shades of the same concrete.
    const Color c = _vary(C_CONCRETE, rng, 0.05f);
    _at(k, pos, yaw);
    k.box({0, 0.13f, 0}, {0.6f, 0.26f, 2.6f}, c);
    // The dark recess sits 5 mm beyond the slab's end, which is at 1.3.
    k.rect({0, 0.14f, 1.305f}, {0.07f, 0, 0}, {0, 0.12f, 0}, darkened(c, 0.35f));
    // Placed from pos afresh, not on top of the first turn; the offset is therefore not turned by
    // yaw. The upper slab lies about 9 degrees askew and spans 0.26 to 0.48, resting on the lower
    // one.
    _at(k, pos + glm::vec3(0.05f, 0, 0.25f), yaw + 0.16f);
    k.box({0, 0.37f, 0}, {0.6f, 0.22f, 2.2f}, lightened(c, 0.05f));
    k.rect({0, 0.37f, 1.105f}, {0.07f, 0, 0}, {0, 0.1f, 0}, darkened(c, 0.3f));
    // Three rods make each lifting loop, with both feet at the slab's top.
    for (float z : {-0.7f, 0.7f}) {
        k.rod({-0.09f, 0.48f, z}, {-0.05f, 0.61f, z}, 0.014f, C_RUST);
        k.rod({-0.05f, 0.61f, z}, {0.05f, 0.61f, z}, 0.014f, C_RUST);
        k.rod({0.05f, 0.61f, z}, {0.09f, 0.48f, z}, 0.014f, C_RUST);
    }
    // The bars start inside the slab, whose end is at -1.1, and stick out bent upward.
    k.rod({-0.2f, 0.42f, -1.0f}, {-0.26f, 0.56f, -1.3f}, 0.012f, darkened(C_RUST, 0.2f));
    k.rod({-0.1f, 0.42f, -1.0f}, {-0.08f, 0.5f, -1.36f}, 0.012f, C_RUST);
    _home(k);
}

void Street::_pump(MeshKit& k, const glm::vec3& pos) {
    const Color paint{0.24f, 0.44f, 0.52f, 1.0f};
    // Parts are only shifted by pos, never turned, so the spout points to -x for every pump.
    auto at = [&pos](float x, float y, float z) { return pos + glm::vec3(x, y, z); };
    k.box(at(0, 0.04f, 0), {0.7f, 0.08f, 0.7f}, C_CONCRETE);
    // 3 mm above the base, whose top is at 0.08, and directly under the spout.
    const glm::vec3 drain = at(-0.2f, 0.083f, 0);
    k.quad(drain + glm::vec3(-0.09f, 0, -0.11f), drain + glm::vec3(0.09f, 0, -0.11f),
           drain + glm::vec3(0.09f, 0, 0.11f), drain + glm::vec3(-0.09f, 0, 0.11f), lightened(C_DARK, 0.1f), up_y);
    k.cyl(at(0, 0.08f, 0), at(0, 0.22f, 0), 0.13f, 0.085f, mixed(paint, C_RUST, 0.5f), 7, false);
    k.cyl(at(0, 0.22f, 0), at(0, 0.94f, 0), 0.085f, 0.075f, paint, 7, false);
    k.cyl(at(0, 0.94f, 0), at(0, 1.02f, 0), 0.1f, 0.1f, darkened(paint, 0.18f), 7, false);
    k.cyl(at(0, 1.02f, 0), at(0, 1.12f, 0), 0.1f, 0.0f, lightened(paint, 0.08f), 7, false);
    k.rod(at(0, 0.76f, 0), at(-0.2f, 0.72f, 0), 0.032f, paint, 5);
    k.rod(at(-0.2f, 0.73f, 0), at(-0.21f, 0.63f, 0), 0.03f, darkened(paint, 0.1f), 5);
    k.rod(at(-0.02f, 1.0f, 0), at(0.3f, 1.2f, 0.07f), 0.02f, lightened(C_DARK, 0.1f), 4);
    k.ball(at(0.31f, 1.21f, 0.07f), {0.04f, 0.04f, 0.04f}, C_DARK, 4, 3);
    // The zinc bucket under the spout, with water in it.
    const glm::vec3 b = at(-0.2f, 0.08f, 0);
    k.cyl(b, b + glm::vec3(0, 0.26f, 0), 0.1f, 0.14f, {0.7f, 0.74f, 0.76f, 1.0f}, 7, false);
    k.flag = {static_cast<float>(KIND_WATER), 0.6f};
    // The bucket widens from 0.1 to 0.14 over 0.26, so at 0.22 its radius is about 0.134 and the
    // water fits just inside.
    k.disc(b + glm::vec3(0, 0.22f, 0), up_y, 0.132f, C_METAL, 7);
    k.flag = {0.0f, 0.0f};
    // The two halves of the handle start at opposite points of the rim and meet at one point above
    // it.
    for (float z : {-0.14f, 0.14f})
        k.rod(b + glm::vec3(0, 0.26f, z), b + glm::vec3(0.03f, 0.4f, 0), 0.008f, lightened(C_DARK, 0.2f));
}

// Draws a ring of mud round a fan of water triangles. The random values are taken in a fixed
// order, so adding or moving a draw changes the shape and whatever later uses the same rng.
void Street::_puddle(MeshKit& k, Random& rng, const glm::vec3& pos, float r) {
    const float sx = U(rng, 0.6f, 1.0f);
    float radius[8], inner[8];
    for (int i = 0; i < 8; ++i) {
        radius[i] = r * U(rng, 0.7f, 1.1f);
        // A fraction of that direction's own radius, below 1, so the water's edge cannot cross the
        // mud's outer edge.
        inner[i] = U(rng, 0.66f, 0.84f);
    }
    const Color mud = _vary(C_MUD, rng, 0.08f);
    const float shine = U(rng, 0.0f, 1.0f);
    glm::vec3 rim[8], in[8];
    for (int i = 0; i < 8; ++i) {
        const float a = two_pi * static_cast<float>(i) / 8.0f;
        // Squeezed in x and stretched in z, so the puddle runs along z: with r 1 it reaches at
        // most 1.65 that way.
        const glm::vec3 d(std::cos(a) * sx, 0, std::sin(a) * 1.5f);
        rim[i] = pos + d * radius[i] + glm::vec3(0, 0.015f, 0);
        in[i] = pos + d * radius[i] * inner[i] + glm::vec3(0, 0.022f, 0);
    }
    for (int i = 0; i < 8; ++i) {
        // Wraps round, so the last side joins point 7 to point 0.
        const int j = (i + 1) % 8;
        k.quad(rim[i], rim[j], in[j], in[i], mud, up_y);
    }
    k.flag = {static_cast<float>(KIND_WATER), shine};
    for (int i = 0; i < 8; ++i) k.tri(pos + glm::vec3(0, 0.022f, 0), in[i], in[(i + 1) % 8], C_METAL, up_y);
    k.flag = {0.0f, 0.0f};
}

void Street::_tyres(MeshKit& k, const glm::vec3& pos, int count) {
    for (int i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        // The stack is made uneven by a sine of the index and pos.z instead of a random draw, so
        // the same place gives the same stack. A tyre shifts by at most 0.04.
        const glm::vec3 c = pos + glm::vec3(0, 0.02f + 0.2f * fi, 0.04f * std::sin(2.4f * fi + pos.z));
        const Color col = lightened(C_DARK, i % 2 == 0 ? 0.05f : 0.09f);
        const glm::vec3 mid = c + glm::vec3(0, 0.1f, 0), top = c + glm::vec3(0, 0.2f, 0);
        k.cyl(c, mid, 0.26f, 0.33f, col, 8, false);
        k.cyl(mid, top, 0.33f, 0.26f, lightened(col, 0.07f), 8, false);
        // Only the top tyre gets an upper face and a dark disc in its hole; on the others the next
        // tyre lies over it. A count of zero draws nothing.
        if (i != count - 1) continue;
        k.ring(top, up_y, 0.17f, 0.26f, lightened(C_DARK, 0.14f), 8);
        k.disc(mid, up_y, 0.17f, darkened(C_DARK, 0.3f), 8);
    }
}

void Street::_drum(MeshKit& k, const glm::vec3& pos, const Color& col) {
    const Color worn = mixed(col, darkened(C_RUST, 0.25f), 0.65f);
    auto at = [&pos](float y) { return pos + glm::vec3(0, y, 0); };
    k.cyl(at(0.0f), at(0.3f), 0.28f, 0.29f, worn, 8, false);
    k.cyl(at(0.3f), at(0.6f), 0.29f, 0.29f, col, 8, false);
    k.cyl(at(0.6f), at(0.88f), 0.29f, 0.28f, lightened(col, 0.07f), 8, false);
    // Hoops slightly wider than the drum cover the seams between the colour bands at 0.3 and 0.6.
    for (float y : {0.29f, 0.59f}) k.cyl(at(y), at(y + 0.035f), 0.305f, 0.305f, darkened(col, 0.28f), 8, false);
    k.ring(at(0.88f), up_y, 0.24f, 0.28f, darkened(col, 0.12f), 8);
    // The lid lies 2.5 cm below the rim, and the small metal box stands on it.
    k.disc(at(0.855f), up_y, 0.24f, darkened(col, 0.32f), 8);
    k.box(pos + glm::vec3(0.13f, 0.87f, 0.06f), {0.06f, 0.03f, 0.06f}, C_METAL);
}

void Street::_bench(MeshKit& k, Random& rng, int side, float z_from, float z_to) {
    const float s = static_cast<float>(side);
    // z_from must be the larger z. From -3 to -4.5 the length is 1.9, which leaves the seat 0.2
    // over each stump. Multiplying x offsets by s mirrors the bench, so its back is always on the
    // side away from x 0.
    const float x = 2.3f * s, mid = (z_from + z_to) / 2.0f, length = z_from - z_to + 0.4f;
    const Color paint = pick(rng, FENCE_PAINTS());
    for (float z : {z_from, z_to}) {
        const float lean = U(rng, -0.01f, 0.02f);
        const Color stump = _vary(darkened(C_WOOD_GREY, 0.1f), rng, 0.1f);
        k.cyl({x, 0, z}, {x + s * lean, 0.4f, z}, 0.1f, 0.09f, stump, 6, true);
        k.box({x + 0.19f * s, 0.45f, z}, {0.06f, 0.9f, 0.07f}, darkened(C_WOOD_GREY, 0.2f));
    }
    const Color front = _vary(mixed(paint, C_WOOD_GREY, 0.45f), rng, 0.08f);
    const Color rear = _vary(C_WOOD_GREY, rng, 0.08f);
    const Color back = _vary(mixed(paint, C_WOOD_GREY, 0.25f), rng, 0.08f);
    // The stumps end at 0.4 and this plank's underside is at 0.4025, so it rests on them.
    k.box({x - 0.075f * s, 0.425f, mid}, {0.15f, 0.045f, length}, front, 0.012f, true);
    k.box({x + 0.085f * s, 0.43f, mid - 0.04f}, {0.15f, 0.045f, length - 0.1f}, rear, -0.008f, true);
    k.box({x + 0.16f * s, 0.8f, mid}, {0.03f, 0.15f, length - 0.06f}, back, 0.01f);
}

void Street::_heap(MeshKit& k, Random& rng, const glm::vec3& pos, float r, float h, const Color& col) {
    // Each random value is drawn in its own statement. C++ leaves the order of function arguments
    // open, so draws inside one vec3 call could give a different heap from one compiler to
    // another.
    const float top_x = U(rng, -0.15f, 0.15f) * r;
    const float top_z = U(rng, -0.15f, 0.15f) * r;
    glm::vec3 ground[9], middle[9];
    for (int i = 0; i < 9; ++i) {
        const float a = two_pi * static_cast<float>(i) / 9.0f;
        const glm::vec3 dir(std::cos(a), 0, std::sin(a));
        const float gd = r * U(rng, 0.85f, 1.12f);
        // At most 0.56 of r against at least 0.85 on the ground, and at most 0.7 of h, so the
        // middle ring stays inside the base and below the top.
        const float md = r * U(rng, 0.42f, 0.56f);
        const float mh = h * U(rng, 0.55f, 0.7f);
        ground[i] = pos + dir * gd;
        middle[i] = pos + dir * md + glm::vec3(0, mh, 0);
    }
    const glm::vec3 top = pos + glm::vec3(top_x, h, top_z);
    for (int i = 0; i < 9; ++i) {
        const int j = (i + 1) % 9;
        const Color lower = _vary(darkened(col, 0.14f), rng, 0.05f);
        const Color upper = _vary(col, rng, 0.05f);
        // Sum of the two ground points' offsets from pos, tipped upward by r: outward and up, not
        // of unit length. Without taking off 2 * pos it would swing with the heap's place in the
        // world. Both faces of a side share it.
        const glm::vec3 out = ground[i] + ground[j] - 2.0f * pos + glm::vec3(0, r, 0);
        k.quad(ground[i], ground[j], middle[j], middle[i], lower, out);
        k.tri(middle[i], middle[j], top, upper, out);
    }
}
