// The construction street: concrete fences, a slogan hoarding, striped barriers and a site
// gate along the path; tower cranes, panel blocks going up, slab stacks, rebar, a cable spool,
// heaps, puddles and the watchman's cabin behind them. The street radios stand inside the cabin
// of variant 2 at (-6.0, 1.3, -4.4).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/utf8.h"
#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {
constexpr float two_pi = 6.28318530717958647692f;
const glm::vec3 up_y(0, 1, 0);
using Color = Street::Color;

// Takes one draw whichever way it falls.
bool chance(Random& rng, float p) { return U(rng) < p; }

// Counts characters, not bytes: Cyrillic letters take two bytes each in UTF-8, so size() would
// give 8 for МИРУ where this gives 4.
int code_points(std::string_view s) {
    int n = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        utf8::next(s, pos);
        ++n;
    }
    return n;
}

// Built on the first call and not changed afterwards, so callers may hold references into it.
const std::vector<Color>& pastels() {
    static const std::vector<Color> v = {
        {0.56f, 0.66f, 0.72f, 1}, {0.74f, 0.66f, 0.48f, 1}, {0.6f, 0.7f, 0.58f, 1}, {0.7f, 0.52f, 0.44f, 1}};
    return v;
}
}  // namespace

// Paints a window on a flat panel as layers 0.01 apart along out, the cross product of right and
// up. A finished one gets a frame, a tagged pane and a bar; an unfinished one is a dark hole with
// two edge strips. Pane and hole are both 1.44 by 1.48. The finished path takes one random draw,
// the other one or three.
void Street::_block_window(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& right, bool finished,
                           const Color& tone) {
    const glm::vec3 out = glm::cross(right, up_y);
    if (finished) {
        const Color frame = darkened(C_WHITE, 0.05f);
        k.rect(c + 0.01f * out, 0.79f * right, 0.81f * up_y, frame);
        // The flag stays on k, so it must be zeroed before the bar is drawn, or the bar and
        // whatever follows would be tagged as window.
        k.flag = {static_cast<float>(KIND_WINDOW), U(rng)};
        k.rect(c + 0.02f * out, 0.72f * right, 0.74f * up_y, C_DARK);
        k.flag = {0.0f, 0.0f};
        k.rect(c + 0.03f * out + 0.12f * right, 0.03f * right, 0.74f * up_y, frame);
        return;
    }
    k.rect(c + 0.01f * out, 0.72f * right, 0.74f * up_y, {0.17f, 0.15f, 0.2f, 1.0f});
    // The strips lie flush inside the hole's edges, from -0.72 to -0.62 at the side and from 0.66
    // to 0.74 at the top, and give the flat hole a look of depth.
    k.rect(c + 0.02f * out - 0.67f * right, 0.05f * right, 0.74f * up_y, lightened(tone, 0.12f));
    k.rect(c + 0.02f * out + glm::vec3(0, 0.7f, 0), 0.72f * right, 0.04f * up_y, darkened(tone, 0.22f));
    if (!chance(rng, 0.14f)) return;
    k.flag = {static_cast<float>(KIND_WATER), 1.0f};  // a stray pane left in the opening glints
    // These ranges keep the pane inside the hole: at most 0.3 + 0.3 = 0.6 sideways against 0.72,
    // and 0.2 + 0.4 = 0.6 upward against 0.74.
    const float ox = U(rng, -0.3f, 0.3f);
    const float oy = U(rng, -0.1f, 0.2f);
    k.rect(c + 0.03f * out + ox * right + glm::vec3(0, oy, 0), 0.3f * right, 0.4f * up_y, C_METAL);
    k.flag = {0.0f, 0.0f};
}

// Hangs flat panels on the front and one end of a dark core box, then takes one of two endings. A
// finished block gets roof gear, balconies and washing and returns early, ignoring slogan. An
// unfinished one keeps an open top storey and shows slogan if it is not empty. Both endings have
// to call _home to match the _at at the start.
void Street::_block(MeshKit& k, Random& rng, const glm::vec3& pos, int side, float length, int floors,
                    bool finished, std::string_view slogan) const {
    const float s = static_cast<float>(side);
    _at(k, pos, _face_road(side));
    const Color wall = finished ? _vary({0.76f, 0.73f, 0.66f, 1.0f}, rng, 0.05f) : _vary(C_CONCRETE, rng, 0.04f);
    // Counts the closed storeys: an unfinished block of 4 floors has 3, so the core is 8.4 high
    // and the fourth storey stands open above it.
    const int full = finished ? floors : floors - 1;
    const float h = 2.8f * static_cast<float>(full);
    k.box({0, h / 2.0f, 0}, {length, h, 11.0f}, darkened(wall, 0.32f));
    // At least one column, so pw never divides by zero. A length of 15 gives 5 columns centred at
    // -6, -3, 0, 3 and 6, with panels of half width 1.46; the 0.08 between neighbours shows the
    // dark core as a seam.
    const int cols = std::max(1, static_cast<int>(std::floor(length / 3.0f)));
    const float pw = length / static_cast<float>(cols), hw = pw / 2.0f - 0.04f, hh = 1.36f;
    const glm::vec3 along(1, 0, 0);
    auto column_x = [&](int c) { return (static_cast<float>(c) + 0.5f) * pw - length / 2.0f; };

    for (int f = 0; f < floors; ++f) {
        for (int c = 0; c < cols; ++c) {
            const bool standing = f >= full;
            // Only the open storey loses panels here. The test short-circuits, so closed storeys
            // spend no draw on it.
            if (standing && chance(rng, 0.45f)) continue;
            const glm::vec3 pc(column_x(c), (static_cast<float>(f) + 0.5f) * 2.8f, 5.55f);
            Color tone = _vary(wall, rng, 0.07f);
            if (chance(rng, 0.14f)) tone = mixed(tone, {0.62f, 0.56f, 0.46f, 1.0f}, 0.6f);
            const glm::vec3 wc = pc + glm::vec3(0, 0.1f, 0);
            if (!standing) {
                k.rect(pc, hw * along, hh * up_y, tone);
                _block_window(k, rng, wc, along, finished, tone);
                continue;
            }
            // A standing panel of the open storey: four pieces round an empty hole.
            const float side_half = (hw - 0.72f) / 2.0f;
            // The hole has the same size as in _block_window. With hw = 1.46 each side piece has a
            // half width of 0.37 and is centred at 1.09, so it covers 0.72 to 1.46.
            for (float sx : {-1.0f, 1.0f})
                k.rect({pc.x + sx * (0.72f + side_half), pc.y, pc.z}, side_half * along, hh * up_y, tone);
            // The hole sits 0.1 above the panel's centre, so the strips differ: 0.52 tall above it
            // and 0.72 below.
            const float top0 = wc.y + 0.74f, top1 = pc.y + hh, bot0 = pc.y - hh, bot1 = wc.y - 0.74f;
            k.rect({pc.x, (top0 + top1) / 2.0f, pc.z}, 0.72f * along, (top1 - top0) / 2.0f * up_y, tone);
            k.rect({pc.x, (bot0 + bot1) / 2.0f, pc.z}, 0.72f * along, (bot1 - bot0) / 2.0f * up_y, tone);
            for (int i = 0; i < 2; ++i) {
                // The draws stand in separate statements because C++ leaves the evaluation order
                // of function arguments open; inside the call, dx and dy could trade values from
                // one build to another.
                const float x = pc.x + U(rng, -hw, hw);
                const float dx = U(rng, -0.2f, 0.2f);
                const float dy = U(rng, 0.5f, 1.1f);
                k.rod({x, pc.y + hh, 5.55f}, {x + dx, pc.y + hh + dy, 5.55f}, 0.035f, C_RUST);
            }
        }
    }
    // Panels only on the end the walker meets first; the far end shows the core.
    const float ex = s * (length / 2.0f + 0.05f);
    // Carries the sign of side, so its cross product with up points out of whichever end is being
    // panelled.
    const glm::vec3 end_right(0, 0, -s);
    for (int f = 0; f < full; ++f) {
        for (int c = 0; c < 3; ++c) {
            const Color tone = _vary(wall, rng, 0.07f);
            // The end, 11 deep, is cut in three with centres at about -3.67, 0 and 3.67; only the
            // middle panel gets a window.
            const glm::vec3 centre(ex, (static_cast<float>(f) + 0.5f) * 2.8f, static_cast<float>(c - 1) * 11.0f / 3.0f);
            k.rect(centre, (11.0f / 6.0f - 0.04f) * end_right, hh * up_y, tone);
            if (c == 1) _block_window(k, rng, centre + glm::vec3(0, 0.1f, 0), end_right, finished, tone);
        }
    }

    if (finished) {
        k.box({0, h + 0.2f, 0}, {length + 0.3f, 0.4f, 11.3f}, lightened(C_TAR, 0.12f));
        for (float m : {-0.3f, 0.25f}) k.box({m * length, h + 1.2f, -1.0f}, {3.2f, 1.6f, 3.0f}, darkened(wall, 0.1f));
        for (int i = 0; i < 5; ++i) {
            const float x = U(rng, -0.46f, 0.46f) * length;
            const float z = U(rng, -3.0f, 4.0f);
            const float a = U(rng, 2.0f, 3.4f);
            k.rod({x, h + 0.4f, z}, {x, h + 0.4f + a, z}, 0.04f, C_DARK);
            k.rod({x - 0.7f, h + 0.3f + a, z}, {x + 0.7f, h + 0.3f + a, z}, 0.03f, C_DARK);
            k.rod({x - 0.45f, h + a - 0.1f, z}, {x + 0.45f, h + a - 0.1f, z}, 0.03f, C_DARK);
        }
        // Takes every third column from column 1, so 5 columns give balconies on 1 and 4. The
        // floor loop starts at 1 and leaves the ground floor without any.
        for (int c = 1; c < cols; c += 3) {
            const float cx = column_x(c);
            for (int f = 1; f < floors; ++f) {
                const float fy = 2.8f * static_cast<float>(f);
                const Color& pastel = pick(rng, pastels());
                k.box({cx, fy + 0.5f, 6.0f}, {pw - 0.5f, 1.0f, 0.9f}, _vary(pastel, rng, 0.08f), 0.0f, true);
                // Washing hangs at 6.46, just in front of the balcony box, which reaches 6.45.
                if (!chance(rng, 0.4f)) continue;
                const float w1 = U(rng, 0.25f, 0.4f);
                k.rect({cx - 0.5f, fy + 1.45f, 6.46f}, w1 * along, 0.32f * up_y, C_WHITE);
                const float w2 = U(rng, 0.25f, 0.4f);
                const Color& cloth = pick(rng, pastels());
                k.rect({cx + 0.4f, fy + 1.45f, 6.46f}, w2 * along, 0.32f * up_y, _vary(lightened(cloth, 0.2f), rng, 0.1f));
            }
        }
        _home(k);
        return;
    }

    k.box({0, h + 0.1f, 0}, {length + 0.3f, 0.2f, 11.3f}, darkened(wall, 0.15f));
    const float stair_x = length * U(rng, -0.2f, 0.2f);
    k.box({stair_x, h + 1.96f, -1.2f}, {3.0f, 3.92f, 3.2f}, darkened(wall, 0.06f));
    for (int c = 0; c < cols; ++c) {
        // Rear panels of the open storey, each standing or missing by an even chance. Their right
        // and up vectors cross to +z, so they face the road through the gaps in the front.
        if (!chance(rng, 0.5f)) continue;
        k.rect({column_x(c), h + 1.4f, -5.5f}, hw * along, hh * up_y, _vary(darkened(wall, 0.12f), rng, 0.06f));
    }
    for (int c : {1, cols - 2}) {
        // Narrow blocks can put these columns out of range: a single column gives 1 and -1, and
        // both are skipped.
        if (c < 0 || c >= cols) continue;
        for (int f = 1; f < full; ++f)
            k.box({column_x(c), 2.8f * static_cast<float>(f) - 0.02f, 6.1f}, {pw - 0.5f, 0.12f, 1.1f},
                  lightened(wall, 0.05f), 0.0f, true);
    }
    if (!slogan.empty()) {
        // Centres the strip just above the floor line of the topmost closed storey: 5 floors give
        // full = 4 and sy = 8.48.
        const float sy = 2.8f * static_cast<float>(full - 1) + 0.08f;
        // Shrinks the letters to fit 84 percent of the length at 6 px a character. A length of 15
        // with 14 characters would allow 0.15, so the cap of 0.115 holds; shrinking starts at 19
        // characters. The empty check above also keeps the divisor from being zero.
        const float px = std::min(0.115f, 0.84f * length / (6.0f * static_cast<float>(code_points(slogan))));
        const float tw = MeshKit::text_width(slogan, px);
        // At 5.6 the strip clears the outermost window layer, which lies at 5.58, and the text
        // sits another 0.03 in front.
        _rect_fade(k, {0, sy, 5.6f}, {tw / 2.0f + 0.6f, 0, 0}, {0, 3.5f * px + 0.2f, 0}, darkened(C_RED, 0.12f),
                   {0.88f, 0.26f, 0.18f, 1.0f});
        k.text(slogan, {-tw / 2.0f, sy + 3.5f * px, 5.63f}, along, up_y, px, C_WHITE);
    }
    _home(k);
}

// Builds the crane with its mast on the local y axis and its jib along +x, and lets _at turn the
// whole by a random angle. The heights are tied together by constants: legs and lattice end at 26,
// the jib's lower chords lie at 27 and the head rises to 32, so a taller mast means moving
// everything above it.
void Street::_crane(MeshKit& k, Random& rng, const glm::vec3& pos) const {
    _at(k, pos, U(rng, 0.0f, two_pi));
    const Color col = _vary(C_CRANE, rng, 0.06f);
    const Color worn = mixed(col, C_RUST, 0.4f);
    for (float sx : {-1.0f, 1.0f}) {
        k.box({sx * 2.2f, 0.14f, 0}, {0.12f, 0.14f, 13.0f}, darkened(C_RUST, 0.3f));
        k.box({sx * 1.5f, 1.75f, 0}, {1.1f, 1.1f, 3.8f}, _vary(darkened(C_CONCRETE, 0.12f), rng, 0.06f));
        for (float z : {-2.0f, 2.0f}) k.box({sx * 2.2f, 0.5f, z}, {0.5f, 0.6f, 1.1f}, lightened(C_DARK, 0.14f));
    }
    for (int i = 0; i < 7; ++i)
        k.box({0, 0.05f, -5.4f + 1.8f * static_cast<float>(i)}, {5.4f, 0.1f, 0.26f}, darkened(C_WOOD, 0.3f));
    k.box({0, 1.0f, 0}, {4.9f, 0.4f, 4.9f}, darkened(col, 0.2f), 0.0f, true);

    const glm::vec2 corners[4] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}};
    // The index wraps, so at(4) is corner 0 and the loops that use i + 1 close the square.
    auto at = [&corners](int i, float y) { return glm::vec3(corners[i % 4].x, y, corners[i % 4].y); };
    for (int i = 0; i < 4; ++i) k.rod(at(i, 1.2f), at(i, 26.0f), 0.085f, col);
    const float lace = 0.7f * 0.085f;
    for (int sct = 0; sct < 8; ++sct) {
        // Eight sections of 3.1 starting at 1.2 end at 26.0, exactly the top of the legs.
        const float y0 = 1.2f + 3.1f * static_cast<float>(sct), y1 = y0 + 3.1f;
        const Color c = sct % 3 == 1 ? worn : col;
        for (int i = 0; i < 4; ++i) {
            k.rod(at(i, y1), at(i + 1, y1), lace, c);
            // The diagonal changes direction with both face and section, which makes a zigzag up
            // each side of the mast.
            if ((sct + i) % 2 == 0) k.rod(at(i, y0), at(i + 1, y1), lace, c);
            else k.rod(at(i + 1, y0), at(i, y1), lace, c);
        }
    }
    k.box({0, 26.4f, 0}, {2.2f, 0.8f, 2.2f}, darkened(col, 0.15f));
    k.box({1.25f, 24.95f, 0.9f}, {1.5f, 1.9f, 1.6f}, {0.88f, 0.84f, 0.7f, 1.0f}, 0.0f, true);
    k.rect({2.01f, 25.2f, 0.9f}, {0, 0, -0.65f}, {0, 0.5f, 0}, lightened(C_DARK, 0.16f));
    k.rect({1.25f, 25.2f, 1.71f}, {0.6f, 0, 0}, {0, 0.5f, 0}, lightened(C_DARK, 0.12f));
    k.rect({1.25f, 24.25f, 1.71f}, {0.75f, 0, 0}, {0, 0.2f, 0}, col);

    // Jib along +x, twelve bays; the tip bay red.
    for (float z : {-0.5f, 0.5f}) k.rod({0, 27.0f, z}, {24.0f, 27.0f, z}, 0.085f, col);
    k.rod({0, 28.1f, 0}, {24.0f, 27.3f, 0}, 0.085f, col);
    for (int i = 0; i < 12; ++i) {
        const float fi = static_cast<float>(i);
        // Places the apex on the upper chord, which falls from 28.1 to 27.3 over a length of 24:
        // bay 0 gives x = 1 and y of about 28.07. If the chord's ends change, this formula has to
        // follow.
        const glm::vec3 apex(2.0f * fi + 1.0f, 27.0f + 1.1f + (0.3f - 1.1f) * (fi + 0.5f) / 12.0f, 0);
        const Color c = i == 11 ? C_RED : (i == 2 || i == 6 || i == 10) ? worn : col;
        k.rod({2.0f * fi, 27.0f, -0.5f}, apex, lace, c);
        k.rod({2.0f * fi + 2.0f, 27.0f, 0.5f}, apex, lace, c);
    }
    for (float z : {-0.5f, 0.5f}) k.rod({0, 27.0f, z}, {-8.0f, 27.0f, z}, 0.085f, col);
    for (int i = 0; i < 3; ++i) {
        const float fi = static_cast<float>(i);
        k.box({-5.6f - 0.9f * fi, 26.25f, 0}, {0.8f, 1.7f - 0.15f * fi, 1.5f},
              _vary(darkened(C_CONCRETE, 0.2f), rng, 0.08f), 0.0f, true);
    }
    k.rod({0, 27.0f, 0}, {0, 32.0f, 0}, 0.085f, col);
    k.rod({0, 32.0f, 0}, {16.8f, 27.6f, 0}, 0.5f * 0.085f, C_DARK);
    k.rod({0, 32.0f, 0}, {-8.0f, 27.0f, 0}, 0.5f * 0.085f, C_DARK);

    // The hook rides between 9.6 and 20.4 along the jib, short of the tip at 24.
    const float hook_x = 24.0f * U(rng, 0.4f, 0.85f);
    const float drop = U(rng, 7.0f, 12.0f);
    k.box({hook_x, 26.8f, 0}, {1.1f, 0.3f, 1.1f}, lightened(C_DARK, 0.15f), 0.0f, true);
    for (float dx : {-0.12f, 0.12f}) k.rod({hook_x + dx, 27.0f, 0}, {hook_x + dx, 27.0f - drop, 0}, 0.03f, C_DARK);
    k.box({hook_x, 26.7f - drop, 0}, {0.5f, 0.6f, 0.3f}, darkened(col, 0.3f), 0.0f, true);
    if (chance(rng, 0.6f)) {
        // Even at the longest drop of 12 the load hangs well above the ground: py is 11.6 and the
        // panel's lower edge 10.25.
        const float py = 23.6f - drop;
        const Color lc = _vary(C_CONCRETE, rng, 0.06f);
        const float turn = U(rng, -0.5f, 0.5f);
        k.box({hook_x, py, 0}, {3.0f, 2.7f, 0.16f}, lc, turn, true);
        // The rect and rod calls below are given no yaw, so the box's turn is repeated by hand:
        // across is the panel's turned x axis and normal its turned z axis.
        const glm::vec3 across(std::cos(turn), 0, -std::sin(turn)), normal(std::sin(turn), 0, std::cos(turn));
        // Flipping both vectors with f makes the hole face outward on either side. The 0.09 is
        // just beyond the panel's half thickness of 0.08.
        for (float f : {1.0f, -1.0f})
            k.rect(glm::vec3(hook_x, py + 0.1f, 0) + normal * (0.09f * f), across * (0.7f * f), {0, 0.72f, 0},
                   {0.17f, 0.15f, 0.2f, 1.0f});
        for (float f : {-1.0f, 1.0f})
            k.rod({hook_x, 26.4f - drop, 0}, glm::vec3(hook_x, py + 1.35f, 0) + across * (1.2f * f), 0.025f, C_DARK);
    }
    _home(k);
}

// Gives each slab a small shift and turn measured from pos and yaw, not from the slab below, so
// the stack looks uneven without creeping sideways. A count of zero places no slabs.
void Street::_slab_stack(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, int count) const {
    for (int i = 0; i < count; ++i) {
        const float ox = U(rng, -0.08f, 0.08f);
        const float oz = U(rng, -0.22f, 0.22f);
        const float jitter = U(rng, -0.045f, 0.045f);
        _at(k, pos + glm::vec3(ox, 0, oz), yaw + jitter);
        // Levels repeat every 0.32. A slab fills y + 0.01 to y + 0.23 and the next one's battens
        // start at y + 0.235, so it appears to rest on them; changing a thickness means changing
        // this step.
        const float y = 0.12f + 0.32f * static_cast<float>(i);
        const Color c = _vary(C_CONCRETE, rng, 0.07f);
        k.box({0, y + 0.12f, 0}, {1.25f, 0.22f, 5.2f}, c, 0.0f, true);
        for (float e : {-1.0f, 1.0f}) {
            for (float x : {-0.44f, -0.22f, 0.0f, 0.22f, 0.44f})
                k.disc({x, y + 0.12f, e * 2.603f}, {0, 0, e}, 0.07f, darkened(c, 0.6f), 5);
            k.box({0, y - 0.04f, e * 1.6f}, {1.32f, 0.09f, 0.1f}, C_WOOD);
        }
        // Only the top slab shows lifting loops, each made of two rods leaning together. Lower
        // down they would run into the slab above.
        if (i != count - 1) continue;
        const float top = y + 0.23f;
        for (float x : {-0.4f, 0.4f})
            for (float z : {-1.9f, 1.9f}) {
                k.rod({x, top, z - 0.09f}, {x, top + 0.14f, z}, 0.016f, C_RUST);
                k.rod({x, top, z + 0.09f}, {x, top + 0.14f, z}, 0.016f, C_RUST);
            }
    }
    _home(k);
}

// Adds pos to each point instead of calling _at, so the pile keeps to the z direction of the
// current frame and needs no _home. Two trestles carry two bundles of six bars, and each bar has
// its own ends and tint.
void Street::_rebar_pile(MeshKit& k, Random& rng, const glm::vec3& pos) {
    for (float tz : {0.95f, -0.95f}) {
        k.box(pos + glm::vec3(0, 0.5f, tz), {0.5f, 0.08f, 0.09f}, C_WOOD);
        for (float x : {-0.2f, 0.2f})
            for (float dz : {0.16f, -0.16f})
                k.rod(pos + glm::vec3(x, 0.5f, tz), pos + glm::vec3(x > 0 ? 0.24f : -0.24f, 0, tz + dz), 0.022f,
                      darkened(C_WOOD, 0.15f));
    }
    for (float bx : {-0.11f, 0.11f}) {
        for (int i = 0; i < 6; ++i) {
            const float ox = bx + U(rng, -0.07f, 0.07f);
            // The trestle beams end at 0.54 and the lowest bar centre is 0.57 with a radius of
            // 0.017, so the bars lie on the beams and not inside them.
            const float oy = 0.57f + U(rng, 0.0f, 0.1f);
            const bool rusty = chance(rng, 0.7f);
            const Color c = _vary(rusty ? C_RUST : Color{0.34f, 0.31f, 0.3f, 1.0f}, rng, 0.2f);
            const float nz = 1.75f + U(rng, -0.25f, 0.25f);
            const float fx = ox + U(rng, -0.04f, 0.04f);
            const float fy = oy + U(rng, 0.0f, 0.04f);
            const float fz = -1.75f + U(rng, -0.25f, 0.25f);
            const glm::vec3 far = pos + glm::vec3(fx, fy, fz);
            k.rod(pos + glm::vec3(ox, oy, nz), far, 0.017f, c);
            // Some bars go on past their far end in a second rod that bends upward and away; it
            // starts exactly at far, so the two join.
            if (chance(rng, 0.3f)) {
                const float rise = U(rng, 0.2f, 0.45f);
                const float back = U(rng, 0.1f, 0.3f);
                k.rod(far, far + glm::vec3(0, rise, -back), 0.017f, c);
            }
        }
        // Two short bands hold each bundle, centred at 0.62, the middle of the bars' height range
        // at the near end.
        for (float z : {0.55f, -0.5f})
            k.cyl(pos + glm::vec3(bx, 0.62f, z - 0.02f), pos + glm::vec3(bx, 0.62f, z + 0.02f), 0.1f, 0.1f,
                  lightened(C_DARK, 0.25f), 5, false);
    }
}

// The axle lies along local x at 0.7, the radius of the flanges, so the spool stands on the
// ground. It takes no random draws, so adding or moving one does not disturb the scenery built
// after it.
void Street::_spool(MeshKit& k, const glm::vec3& pos, float yaw) const {
    _at(k, pos, yaw);
    const Color wood = lightened(C_WOOD, 0.14f);
    const float y = 0.7f;
    for (float sx : {-1.0f, 1.0f}) {
        k.cyl({sx * 0.35f, y, 0}, {sx * 0.42f, y, 0}, 0.7f, 0.7f, darkened(wood, 0.2f), 10, false);
        const glm::vec3 hub(sx * 0.42f, y, 0);
        // Ten wedges around hub make the outer face, and i % 3 gives them three tones in turn. The
        // last one ends at two_pi, where the first began.
        for (int i = 0; i < 10; ++i) {
            const float a0 = two_pi * static_cast<float>(i) / 10.0f, a1 = two_pi * static_cast<float>(i + 1) / 10.0f;
            k.tri(hub, hub + glm::vec3(0, 0.7f * std::sin(a0), 0.7f * std::cos(a0)),
                  hub + glm::vec3(0, 0.7f * std::sin(a1), 0.7f * std::cos(a1)),
                  darkened(wood, 0.07f * static_cast<float>(i % 3)), {sx, 0, 0});
        }
        // The inner face of the flange is a ring that starts at the core's radius of 0.34, since
        // the core covers the middle.
        k.ring({sx * 0.35f, y, 0}, {-sx, 0, 0}, 0.34f, 0.7f, darkened(wood, 0.3f), 10);
        const glm::vec3 face(sx * 0.425f, y, 0);
        k.disc(face, {sx, 0, 0}, 0.09f, C_DARK, 6);
        for (float deg : {45.0f, 135.0f, 225.0f, 315.0f}) {
            const float a = deg * two_pi / 360.0f;
            k.disc(face + glm::vec3(0, 0.26f * std::sin(a), 0.26f * std::cos(a)), {sx, 0, 0}, 0.035f,
                   darkened(C_RUST, 0.3f), 4);
        }
    }
    k.cyl({-0.35f, y, 0}, {0.35f, y, 0}, 0.34f, 0.34f, darkened(wood, 0.25f), 8, false);
    // The winding stops at x = 0.1 and leaves part of the core bare; the ring after it closes the
    // step between the radii 0.34 and 0.46.
    k.cyl({-0.34f, y, 0}, {0.1f, y, 0}, 0.46f, 0.46f, lightened(C_DARK, 0.05f), 8, false);
    k.ring({0.1f, y, 0}, {1, 0, 0}, 0.34f, 0.46f, lightened(C_DARK, 0.12f), 8);
    // Both rods share the point (0.14, 0.04, 0.5), so the loose end drops to the ground and bends
    // there without a break.
    k.rod({0, 0.3f, 0.26f}, {0.14f, 0.04f, 0.5f}, 0.03f, C_DARK, 4);
    k.rod({0.14f, 0.04f, 0.5f}, {0.3f, 0.04f, 0.2f}, 0.03f, C_DARK, 4);
    _home(k);
}

// Lays boards of random width from z_from to z_to, then writes slogan letter by letter. Each width
// is cut to the space left, so the last board cannot overrun. The loop stops once 0.1 or less
// remains, so a step is never narrower than that and the loop always ends.
void Street::_hoarding(MeshKit& k, Random& rng, int side, float z_from, float z_to, std::string_view slogan) {
    const float s = static_cast<float>(side);
    const float x = s * 2.6f, mid = (z_from + z_to) / 2.0f;
    const Color col{0.28f, 0.44f, 0.34f, 1.0f};
    for (float y : {1.5f, 0.5f}) k.box({x + s * 0.04f, y, mid}, {0.05f, 0.1f, z_from - z_to}, darkened(col, 0.3f));
    const glm::vec3 toward_walk(-s, 0, 0);
    float z = z_from;
    while (z > z_to + 0.1f) {
        const float w = std::min(U(rng, 0.2f, 0.36f), z - z_to);
        const float hb = 2.0f + U(rng, -0.1f, 0.12f);
        Color cb = _vary(col, rng, 0.12f);
        // One draw decides the board's fate: under 0.07 it is fresh, up to 0.32 it is weathered,
        // and from 0.975 it is left out. z still moves on by w, so a missing board leaves a real
        // gap.
        const float roll = U(rng);
        if (roll < 0.07f) {
            cb = _vary({0.8f, 0.68f, 0.44f, 1.0f}, rng, 0.08f);  // a fresh board
        } else if (roll < 0.32f) {
            const float t = U(rng, 0.3f, 0.7f);
            cb = mixed(cb, C_WOOD_GREY, t);
        }
        if (roll < 0.975f) {
            // Shifts the upper corners along z in proportion to the board's height, while top
            // gives the far corner its own height, so the upper edge slopes a little.
            const float lean = U(rng, -0.014f, 0.014f) * hb;
            const float top = hb + U(rng, -0.04f, 0.04f);
            _fade(k, {x, 0.03f, z - 0.012f}, {x, 0.03f, z - w + 0.012f}, {x, top, z - w + 0.012f + lean},
                  {x, hb, z - 0.012f + lean}, darkened(cb, 0.28f), cb, toward_walk);
        }
        z -= w;
    }
    if (slogan.empty()) return;
    const float px = 0.075f;
    // The reading direction follows the side, +z for side 1 and -z for side -1, so that the
    // letters face the path.
    const glm::vec3 right(0, 0, s);
    const glm::vec3 origin = glm::vec3(x - s * 0.012f, 1.66f, mid) - right * (MeshKit::text_width(slogan, px) / 2.0f);
    float pen = 0.0f;
    size_t pos = 0;
    while (pos < slogan.size()) {
        const size_t start = pos;
        const char32_t cp = utf8::next(slogan, pos);
        // A character with no glyph only moves the pen, by 4 px against 6 px for a drawn one.
        // These steps have to agree with text_width, which was used to find origin, or the slogan
        // would sit off centre.
        if (!MeshKit::glyph(cp)) {
            pen += 4.0f * px;
            continue;
        }
        const float dy = U(rng, -0.02f, 0.02f);
        const float fade = U(rng, 0.08f, 0.5f);
        // The bytes from start to pos are one whole code point, so a two-byte letter is not cut in
        // half. Letters are drawn one at a time to give each its own height and fade.
        k.text(slogan.substr(start, pos - start), origin + right * pen + glm::vec3(0, dy, 0), right, up_y, px,
               mixed(C_WHITE, col, fade));
        pen += 6.0f * px;
    }
}

// Rounds the stretch to whole sections of about 2.67, with at least one: a length of 8 gives n =
// 3. Both rails of a section are drawn in five stripes.
void Street::_barrier(MeshKit& k, Random& rng, int side, float z_from, float z_to) {
    const float s = static_cast<float>(side);
    const float x = s * FENCE_X;
    const int n = std::max(1, static_cast<int>(std::floor((z_from - z_to) / 2.67f + 0.5f)));
    const float span = (z_from - z_to) / static_cast<float>(n);
    // Includes i == n, so n sections get n + 1 posts and the far end is closed.
    for (int i = 0; i <= n; ++i)
        k.box({x + s * 0.07f, 0.62f, z_from - static_cast<float>(i) * span}, {0.1f, 1.24f, 0.1f},
              darkened(C_WOOD_GREY, 0.2f));
    const Color red = mixed(C_RED, C_WHITE, 0.12f), white = darkened(C_WHITE, 0.08f);
    for (int sec = 0; sec < n; ++sec) {
        const float z0 = z_from - static_cast<float>(sec) * span;
        for (int rail = 0; rail < 2; ++rail) {
            // The two ends are drawn separately, so a rail tilts a little and need not meet its
            // neighbour's height at the post.
            const float y0 = 0.52f + 0.5f * static_cast<float>(rail) + U(rng, -0.06f, 0.06f);
            const float y1 = 0.52f + 0.5f * static_cast<float>(rail) + U(rng, -0.06f, 0.06f);
            for (int st = 0; st < 5; ++st) {
                const float t0 = static_cast<float>(st) / 5.0f, t1 = static_cast<float>(st + 1) / 5.0f;
                const float za = z0 - span * t0, zb = z0 - span * t1;
                const float ya = y0 + (y1 - y0) * t0, yb = y0 + (y1 - y0) * t1;
                // Parity alternates the colours along a rail and between the two rails. Five
                // stripes being odd, the pattern carries on across a post: on the lower rail
                // section 0 ends in red and section 1 begins in white.
                const Color c = (sec + rail + st) % 2 == 0 ? _vary(red, rng, 0.06f) : _vary(white, rng, 0.06f);
                k.quad({x, ya - 0.085f, za}, {x, yb - 0.085f, zb}, {x, yb + 0.085f, zb}, {x, ya + 0.085f, za}, c,
                       {-s, 0, 0});
            }
        }
    }
}

// Two pillars stand just inside the ends, and the leaves between them stop 0.05 either side of the
// middle. With a span of 5 a leaf reaches from 2.2 to 0.05 away from mid.
void Street::_site_gate(MeshKit& k, Random& rng, int side, float z_from, float z_to) {
    const float s = static_cast<float>(side);
    const float x = s * (FENCE_X + 0.05f);
    const Color iron = _vary({0.34f, 0.4f, 0.46f, 1.0f}, rng, 0.08f);
    for (float z : {z_from - 0.14f, z_to + 0.14f}) k.box({x, 1.3f, z}, {0.3f, 2.6f, 0.3f}, darkened(C_CONCRETE, 0.1f));
    const float mid = (z_from + z_to) / 2.0f, span = z_from - z_to;
    const glm::vec3 H(0, 2.05f, 0);
    // Draws one leaf from its two lower corners: a frame H high, a single diagonal and seven
    // upright bars at eighths of the width. The corners may differ in x or height, and the whole
    // leaf follows them.
    auto leaf = [&](const glm::vec3& a, const glm::vec3& b, const Color& c) {
        k.rod(a, b, 0.03f, c, 4);
        k.rod(a + H, b + H, 0.03f, c, 4);
        k.rod(a, a + H, 0.03f, c, 4);
        k.rod(b, b + H, 0.03f, c, 4);
        k.rod(a, b + H, 0.02f, c);
        for (int i = 1; i < 8; ++i) {
            const glm::vec3 p = a + (b - a) * (static_cast<float>(i) / 8.0f);
            k.rod(p, p + H, 0.014f, c);
        }
    };
    leaf({x, 0.14f, mid - (span / 2.0f - 0.3f)}, {x + s * 0.03f, 0.14f, mid - 0.05f}, mixed(iron, C_RUST, 0.5f));
    // The leaf toward the near end stands ajar, away from the path, and sags.
    const glm::vec3 a(x, 0.14f, mid + (span / 2.0f - 0.3f)), b(x + s * 0.22f, 0.07f, mid + 0.05f);
    leaf(a, b, mixed(iron, C_RUST, 0.25f));
    const glm::vec3 toward_path(-s, 0, 0);
    // Taken from the midpoint of a and b, so the sign stays on the leaf if its angle changes; the
    // 0.04 toward the path brings it out in front of the bars.
    const glm::vec3 sign = (a + b) / 2.0f + glm::vec3(0, 1.45f, 0) + toward_path * 0.04f;
    k.disc(sign, toward_path, 0.3f, C_RED, 9);
    k.rect(sign + toward_path * 0.005f, {0, 0, 0.2f * s}, {0, 0.055f, 0}, C_WHITE);
    k.box({x - s * 0.02f, 1.05f, mid}, {0.07f, 0.1f, 0.16f}, lightened(C_DARK, 0.1f));
}

// Built with the front at local +z, toward the road. The floor level foot equals the diameter of
// the two logs underneath, 0.28, so the box rests on them. The door, its step and the plate share
// the centre line x = 0.88 and have to move together.
void Street::_cabin(MeshKit& k, Random& rng, const glm::vec3& pos, int side) const {
    const float s = static_cast<float>(side);
    _at(k, pos, _face_road(side));
    const Color paint = _vary({0.36f, 0.54f, 0.52f, 1.0f}, rng, 0.08f);
    const float foot = 0.28f, top = foot + 2.25f, front = 1.15f;
    for (float z : {-0.8f, 0.8f}) k.cyl({-1.95f, 0.14f, z}, {1.95f, 0.14f, z}, 0.14f, 0.14f, darkened(C_WOOD, 0.2f), 5, true);
    k.box({0, foot + 1.125f, 0}, {3.4f, 2.25f, 2.3f}, darkened(paint, 0.1f));
    _rect_fade(k, {0, foot + 1.125f, front + 0.005f}, {1.7f, 0, 0}, {0, 1.125f, 0}, mixed(paint, C_WOOD_GREY, 0.65f),
               paint);
    // Nine seams divide the width of 3.4 into ten planks of 0.34, and sit 0.003 in front of the
    // painted face.
    for (int i = 0; i < 9; ++i)
        k.rect({-1.7f + 3.4f * static_cast<float>(i + 1) / 10.0f, foot + 1.125f, front + 0.008f}, {0.008f, 0, 0},
               {0, 1.125f, 0}, darkened(paint, 0.3f));
    // Mono-pitch roof, high at the front.
    const float rx = 1.7f + 0.22f, zf = front + 0.3f, zb = -front - 0.2f, yf = 2.87f, yb = 2.57f;
    // Gives the roof's height at any z. The side quads use it to close the wedge between the box
    // top at 2.53 and the slope, which is about 2.84 high at the front wall and 2.59 at the back.
    auto roof_y = [&](float z) { return yb + (yf - yb) * (z - zb) / (zf - zb); };
    k.quad({-rx, yf, zf}, {rx, yf, zf}, {rx, yb, zb}, {-rx, yb, zb}, lightened(C_TAR, 0.08f), {0, 1, 0.1f});
    // The underside is a separate quad 0.01 lower, with its own colour and a downward normal for
    // the view from below the eaves.
    k.quad({-rx, yf - 0.01f, zf}, {rx, yf - 0.01f, zf}, {rx, yb - 0.01f, zb}, {-rx, yb - 0.01f, zb},
           darkened(C_WOOD, 0.4f), {0, -1, 0});
    k.quad({-rx, yf - 0.14f, zf}, {rx, yf - 0.14f, zf}, {rx, yf, zf}, {-rx, yf, zf}, C_TAR, {0, 0, 1});
    for (float sx : {-1.0f, 1.0f})
        k.quad({sx * 1.7f, top, front}, {sx * 1.7f, top, -front}, {sx * 1.7f, roof_y(-front), -front},
               {sx * 1.7f, roof_y(front), front}, darkened(paint, 0.15f), {sx, 0, 0});
    k.cyl({-1.2f, 2.4f, -0.3f}, {-1.2f, 3.68f, -0.3f}, 0.07f, 0.07f, C_RUST, 6, false);
    k.cyl({-1.2f, 3.66f, -0.3f}, {-1.2f, 3.84f, -0.3f}, 0.15f, 0.0f, C_RUST, 6, true);

    _window(k, {-0.72f, 1.6f, front}, {1, 0, 0}, up_y, 0.44f, 0.4f, rng, C_WHITE);
    k.rect({0.88f, 1.25f, front + 0.01f}, {0.47f, 0, 0}, {0, 0.99f, 0}, darkened(C_WHITE, 0.1f));
    _rect_fade(k, {0.88f, 1.23f, front + 0.02f}, {0.41f, 0, 0}, {0, 0.93f, 0}, darkened(paint, 0.5f),
               darkened(paint, 0.3f));
    k.box({0.88f, 0.1f, front + 0.25f}, {0.95f, 0.2f, 0.5f}, C_WOOD_GREY);
    const float px = 0.022f, tw = MeshKit::text_width("СТОРОЖ", px);
    // The text width sizes the plate and centres the word. The word is written twice, once to
    // measure and once to draw, so both must be changed together.
    k.rect({0.88f, 2.36f, front + 0.02f}, {tw / 2.0f + 0.05f, 0, 0}, {0, 0.11f, 0}, C_WHITE);
    k.text("СТОРОЖ", {0.88f - tw / 2.0f, 2.36f + 3.5f * px, front + 0.03f}, {1, 0, 0}, up_y, px,
           darkened(C_RED, 0.3f));
    // Only the bulb carries the lamp flag; it is zeroed before the fire board so that nothing
    // after it is tagged as a lamp.
    k.flag = {static_cast<float>(KIND_LAMP), 0.0f};
    k.ball({0.2f, 2.33f, 1.25f}, {0.05f, 0.065f, 0.05f}, C_WHITE, 5, 3);
    k.flag = {0.0f, 0.0f};

    // The fire board on the end toward the approaching walker.
    const float ex = s * 1.72f;
    const glm::vec3 out(s, 0, 0);
    k.rect({ex, 1.58f, 0}, {0, 0, -0.62f * s}, {0, 0.5f, 0}, darkened(C_RED, 0.08f));
    // The radius grows from 0 at the bottom to 0.13 at the top, which makes a cone pointing down.
    k.cyl({ex + 0.1f * s, 1.12f, 0.3f}, {ex + 0.1f * s, 1.42f, 0.3f}, 0.0f, 0.13f, lightened(C_RED, 0.12f), 6, true);
    k.rod({ex + 0.04f * s, 1.15f, -0.25f}, {ex + 0.04f * s, 2.0f, -0.25f}, 0.02f, lightened(C_WOOD, 0.15f), 4);
    k.box({ex + 0.04f * s, 1.1f, -0.25f}, {0.02f, 0.3f, 0.22f}, lightened(C_DARK, 0.15f));
    k.rod({ex + 0.04f * s, 1.3f, 0.0f}, {ex + 0.04f * s, 1.95f, 0.0f}, 0.015f, lightened(C_DARK, 0.1f), 4);
    (void)out;
    _home(k);
}

// Lays out one chunk from z = 0 to -L on both sides of the path, with P as a sixth of it. In each
// case the pieces along a side meet end to end over the whole length, so moving one end means
// moving its neighbour's. The calls share rng, so adding, removing or reordering those that draw
// from it alters the details of the ones after.
void Street::_chunk_construction(MeshKit& k, Random& rng, int variant) const {
    const float L = chunk_length, P = L / 6.0f;
    switch (variant) {
        case 0:
            _fence_concrete(k, rng, -1, 0, -L);
            _fence_concrete(k, rng, 1, 0, -P);
            _barrier(k, rng, 1, -P, -5 * P);
            _fence_concrete(k, rng, 1, -5 * P, -L);
            _crane(k, rng, {-17, 0, -8});
            _slab_stack(k, rng, {6.5f, 0, -5}, 0.2f, 5);
            _heap(k, rng, {8.5f, 0, -11}, 2.6f, 2.1f, C_SAND);
            _puddle(k, rng, {4.2f, 0, -9}, 0.7f);
            _rebar_pile(k, rng, {2.2f, 0, -11});
            break;
        case 1:
            _hoarding(k, rng, -1, 0, -L, "ПЯТИЛЕТКУ - ДОСРОЧНО!");
            _fence_concrete(k, rng, 1, 0, -L);
            _block(k, rng, {18, 0, -8}, 1, 15.0f, 4, false);
            _slab(k, rng, {-2.2f, 0, -4}, -0.05f);
            break;
        case 2:
            _fence_concrete(k, rng, -1, 0, -P);
            _site_gate(k, rng, -1, -P, -3 * P);
            _fence_concrete(k, rng, -1, -3 * P, -L);
            _fence_concrete(k, rng, 1, 0, -L);
            // The box is 2.3 deep, so it spans x from -7.75 to -5.45 and encloses the radios at x
            // = -6.0. Moving the cabin means moving them as well.
            _cabin(k, rng, {-6.6f, 0, -4.4f}, -1);
            _heap(k, rng, {-9, 0, -9}, 2.8f, 2.3f, C_SAND);
            _puddle(k, rng, {-3.6f, 0, -6.6f}, 0.6f);
            _crane(k, rng, {19, 0, -6});
            _spool(k, {-2.35f, 0, -12}, 0.3f);
            break;
        case 3:
            _fence_concrete(k, rng, -1, 0, -L);
            _fence_concrete(k, rng, 1, 0, -2 * P);
            _barrier(k, rng, 1, -2 * P, -5 * P);
            _fence_concrete(k, rng, 1, -5 * P, -L);
            _block(k, rng, {-19, 0, -8}, -1, 15.0f, 3, false);
            _rebar_pile(k, rng, {-2.2f, 0, -6});
            _slab_stack(k, rng, {7, 0, -10}, -0.1f, 4);
            _heap(k, rng, {6.2f, 0, -5.6f}, 1.5f, 1.2f, {0.56f, 0.55f, 0.52f, 1.0f});
            break;
        case 4:
            _hoarding(k, rng, -1, 0, -L, "МИРУ - МИР!");
            _fence_concrete(k, rng, 1, 0, -P);
            _barrier(k, rng, 1, -P, -5 * P);
            _fence_concrete(k, rng, 1, -5 * P, -L);
            _slab_stack(k, rng, {6, 0, -4.5f}, 0.1f, 5);
            _slab_stack(k, rng, {7.6f, 0, -11.5f}, 1.2f, 3);
            _heap(k, rng, {12, 0, -8}, 3.0f, 2.5f, C_SAND);
            _puddle(k, rng, {3.8f, 0, -8.2f}, 0.6f);
            _slab(k, rng, {2.2f, 0, -9}, 0.06f);
            break;
        // Takes any variant outside 0 to 4, negative ones included.
        default:
            _fence_concrete(k, rng, -1, 0, -L);
            _fence_concrete(k, rng, 1, 0, -L);
            _crane(k, rng, {-22, 0, -3});
            // The slogan appears only because finished is false.
            _block(k, rng, {18, 0, -8}, 1, 15.0f, 5, false, "СДАДИМ В СРОК!");
            _banner(k, -11.0f);
            break;
    }
}
