// Burdock and thistle looks: the burrs and thistle heads light their spikes as one sphere.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "game/strike/plant_looks.h"
#include "game/strike/plant_recipe.h"

namespace {

using namespace plant_recipe;

// Draws a ball, nine spikes around it and a tuft of five on top. The tuft ends 1.45 radii above
// the centre, higher than the spikes reach, and burdock counts on that figure to fit burrs under
// the plant's height.
void burr(PlantMesh& pm, Random& rng, const glm::vec3& at, float radius) {
    pm.ball(at, {radius, radius * 0.95f, radius}, rgb(0.36f, 0.46f, 0.22f), rgb(0.56f, 0.5f, 0.36f), 5, 3);
    // From here normals are taken from the centre of the ball. This and the glow are settings on
    // pm that outlast the call, so both are put back at the end for the stalks and leaves drawn
    // next.
    pm.radial = true;
    pm.normal_from = at;
    for (int i = 0; i < 9; ++i) {
        // Uses slots 1 to 9 of 11, leaving out the highest and the lowest: y runs from about 0.73
        // to -0.73, and the top stays free for the tuft.
        const glm::vec3 dir = PlantKit::_ball_dir(i + 1, 11);
        pm.spike(at + dir * radius * 0.8f, at + dir * radius * 1.42f + glm::vec3(0.0f, radius * 0.22f, 0.0f),
                 radius * 0.7f, rgb(0.44f, 0.52f, 0.24f), rgb(0.8f, 0.8f, 0.46f));
    }
    pm.glow = 0.15f;
    for (int i = 0; i < 5; ++i) {
        const float a = TAU * static_cast<float>(i) / 5.0f + U(rng) * 0.4f;
        // Even spikes lean out further than odd ones, so the tuft does not form a single ring.
        const glm::vec3 lean_out = out(a) * radius * (i % 2 == 0 ? 0.55f : 0.25f);
        pm.spike(at + glm::vec3(0.0f, radius * 0.7f, 0.0f) + lean_out * 0.8f,
                 at + glm::vec3(0.0f, radius * 1.45f, 0.0f) + lean_out, radius * 0.8f, rgb(0.6f, 0.12f, 0.56f),
                 rgb(0.92f, 0.44f, 0.88f));
    }
    pm.glow = 0.0f;
    pm.radial = false;
}

void thistle_head(PlantMesh& pm, Random& rng, const glm::vec3& at, float scale) {
    const float r = 0.034f * scale;
    const glm::vec3 cup = at + glm::vec3(0.0f, r * 0.75f, 0.0f);
    pm.ball(cup, {r, r * 1.1f, r}, rgb(0.3f, 0.46f, 0.34f), rgb(0.46f, 0.6f, 0.44f), 5, 3);
    pm.radial = true;
    pm.normal_from = cup;
    for (int i = 0; i < 10; ++i) {
        // Skips the top two slots and the last of 13, so no spine grows up into the flower.
        const glm::vec3 dir = PlantKit::_ball_dir(i + 2, 13);
        pm.spike(cup + dir * r * 0.85f, cup + dir * r * 1.6f + glm::vec3(0.0f, r * 0.35f, 0.0f), r * 0.5f,
                 rgb(0.4f, 0.56f, 0.4f), rgb(0.94f, 0.95f, 0.72f));
    }
    const glm::vec3 base = cup + glm::vec3(0.0f, r * 0.8f, 0.0f);
    // Moves the lighting centre to r below the tuft's base, so the flower is shaded as one dome of
    // its own and not as part of the cup. It has to change before the tuft is drawn.
    pm.normal_from = base - glm::vec3(0.0f, r, 0.0f);
    pm.glow = 0.14f;
    pm.ball(base + glm::vec3(0.0f, r * 0.45f, 0.0f), {r * 0.85f, r * 0.8f, r * 0.85f}, rgb(0.46f, 0.08f, 0.44f),
            rgb(0.72f, 0.22f, 0.7f), 5, 3);
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * PlantKit::GOLDEN;
        // The square root spreads the spikes evenly by area, from 0.2 of the radius for the first
        // to 0.98 for the last; without it they would crowd the middle.
        const float ring = std::sqrt((static_cast<float>(i) + 0.5f) / 12.0f);
        const glm::vec3 splay = out(a) * r * ring;
        // Inner spikes are taller than outer ones, which rounds the top of the flower.
        const float tall = r * fmix(1.75f, 1.2f, ring) * U(rng, 0.9f, 1.05f);
        pm.spike(base + splay * 0.55f, base + splay * 1.3f + glm::vec3(0.0f, tall, 0.0f), r * 0.62f,
                 rgb(0.62f, 0.14f, 0.6f), rgb(0.97f, 0.56f, 0.94f));
    }
    pm.radial = false;
    pm.glow = 0.0f;
}

}  // namespace

namespace plant_looks {

void burdock(PlantMesh& pm, PlantKit::Look& lk, Random& rng) {
    lk.height = 0.9f;
    lk.wind = 0.014f;
    lk.flutter = 0.02f;
    lk.lean = 0.03f;
    lk.under = {1.3f, 1.34f, 1.36f};
    lk.cut_face = true;
    lk.hollow = false;
    // The top burr's radius, which also fixes where the stem ends: 0.9 - 0.025 - 0.0725 = 0.8025.
    // The burr sits 0.025 above that and its tuft adds 0.0725, which comes back to 0.9. The 0.025
    // must match the offset used at the crown.
    const float b = 0.05f;
    // The top burr's points end at the look's height.
    const float top = 0.9f - 0.025f - b * 1.45f;
    PlantKit::_ground(pm, 0.2f, rng);
    const std::vector<glm::vec3> path = PlantKit::_stem_path(top, 5, 0.025f, rng);
    lk.axis = path;
    // Five values for the five path points: radius_at only works when the two lists have the same
    // length.
    lk.radii = PlantKit::_taper(5, 0.03f, 0.014f);
    pm.pin_reset();
    pm.tube(path, lk.radii, PlantKit::_fade(5, rgb(0.6f, 0.26f, 0.36f), rgb(0.52f, 0.56f, 0.3f)), 6, false, 0.25f);
    PlantMesh::LeafSpec s;
    s.across = 2;
    s.rows = 5;
    s.profile = {0.7f, 1.0f, 1.0f, 0.9f, 0.64f, 0.0f};
    s.base_lobe = 0.17f;
    s.fold = 0.16f;
    s.rib = 0.9f;
    s.col_rib = rgb(0.84f, 0.93f, 0.66f);
    s.edge_shade = 0.86f;
    s.petiole_col = rgb(0.6f, 0.34f, 0.36f);
    s.flutter = 1.0f;
    s.droop_pow = 1.25f;
    const int big = I(rng, 4, 5);
    const float turn = U(rng) * TAU;
    for (int i = 0; i < big; ++i) {
        // The leaves stand evenly around the stem with a little scatter. With five leaves the step
        // is about 1.26 rad, so even opposite shifts of 0.25 leave 0.76 between neighbours.
        const float yaw = turn + TAU * static_cast<float>(i) / static_cast<float>(big) + U(rng, -0.25f, 0.25f);
        const glm::vec3 node = PlantKit::_on_path(path, U(rng, 0.03f, 0.12f));
        s.length = U(rng, 0.38f, 0.47f);
        s.width = s.length * U(rng, 0.9f, 1.0f);
        s.petiole = U(rng, 0.13f, 0.2f);
        s.petiole_radius = 0.012f;
        s.pitch = U(rng, 0.85f, 1.1f);
        // Droop is counted from the pitch, so a leaf that starts steeper also ends steeper.
        s.droop = s.pitch + U(rng, 0.2f, 0.6f);
        s.twist = U(rng, -0.3f, 0.3f);
        s.wave = U(rng, 0.02f, 0.032f);
        s.wave_freq = U(rng, 1.8f, 2.8f);
        s.col_base = PlantKit::_vary(rgb(0.3f, 0.52f, 0.28f), rng);
        s.col_tip = PlantKit::_vary(rgb(0.56f, 0.74f, 0.36f), rng);
        pm.pin_at(node);
        pm.leaf(node, yaw, s);
    }
    // The small stem leaves reuse the same spec. Whatever is not set again, such as the profile,
    // the fold and the rib colour, carries over, and twist and wave_freq keep the values of the
    // last big leaf.
    s.across = 1;
    s.rows = 4;
    s.petiole = 0.0f;
    for (int i = 0; i < 2; ++i) {
        const glm::vec3 node = PlantKit::_on_path(path, 0.34f + 0.14f * static_cast<float>(i));
        const float yaw = turn + 1.0f + static_cast<float>(i) * PlantKit::GOLDEN;
        s.length = (0.22f - 0.06f * static_cast<float>(i)) * U(rng, 0.9f, 1.1f);
        s.width = s.length * 0.76f;
        s.pitch = U(rng, 0.4f, 0.7f);
        s.droop = U(rng, 0.9f, 1.3f);
        s.wave = 0.01f;
        s.col_base = PlantKit::_vary(rgb(0.3f, 0.52f, 0.28f), rng);
        s.col_tip = PlantKit::_vary(rgb(0.58f, 0.76f, 0.38f), rng);
        pm.pin_at(node);
        // With no petiole the blade starts 1.5 cm from the stem's centre line. The stem is still
        // more than 2 cm in radius at these heights, so the start is hidden inside it.
        pm.leaf(node + out(yaw) * 0.015f, yaw, s);
    }
    const glm::vec3 crown = path.back();
    pm.pin_at(crown);
    burr(pm, rng, crown + glm::vec3(0.0f, 0.025f, 0.0f), b);
    for (int i = 0; i < 5; ++i) {
        const float yaw = turn + 0.5f + static_cast<float>(i) * TAU / 5.0f + U(rng, -0.3f, 0.3f);
        // The five side burrs start at heights from 0.4 to 0.7, and yaw takes them once round the
        // stem as they climb.
        const glm::vec3 node = PlantKit::_on_path(path, fmix(0.4f, 0.7f, static_cast<float>(i) / 4.0f));
        const float reach = U(rng, 0.11f, 0.19f);
        const float r = U(rng, 0.038f, 0.047f);
        // The burr's top points stay 2 cm under the look's height.
        const float tip_h = std::min(node.y + U(rng, 0.08f, 0.17f), 0.9f - 0.02f - r * 2.05f);
        // The 2.05 r in the cap above is the 0.6 r by which the burr is lifted off the tip plus
        // its 1.45 r tuft. For r = 0.045 the tip stays at or below about 0.788. The cap is never
        // lower than 0.78, so the stalk still rises from its node.
        const glm::vec3 tip = glm::vec3(node.x, tip_h, node.z) + out(yaw) * reach;
        pm.pin_at(node);
        pm.tube({node, tip}, {0.01f, 0.007f}, {rgb(0.54f, 0.38f, 0.32f), rgb(0.5f, 0.56f, 0.3f)}, 3, false);
        burr(pm, rng, tip + glm::vec3(0.0f, r * 0.6f, 0.0f), r);
    }
}

void thistle(PlantMesh& pm, PlantKit::Look& lk, Random& rng) {
    lk.height = 1.1f;
    lk.wind = 0.012f;
    lk.flutter = 0.006f;
    lk.lean = 0.03f;
    lk.under = {1.1f, 1.15f, 1.2f};
    lk.cut_face = true;
    lk.hollow = false;
    // Leaves 0.215 for the top head. At scale 1.9 its r is 0.0646 and it rises about 0.211, so the
    // flower ends just under the look's height of 1.1.
    const float top = 1.1f - 0.215f;
    const std::vector<glm::vec3> path = PlantKit::_stem_path(top, 6, 0.022f, rng);
    const std::vector<float> radii = PlantKit::_taper(6, 0.03f, 0.016f);
    PlantKit::_ground(pm, 0.15f, rng);
    lk.axis = path;
    lk.radii = radii;
    const V4 stem_low = rgb(0.3f, 0.46f, 0.36f), stem_high = rgb(0.52f, 0.72f, 0.56f);
    pm.pin_reset();
    pm.tube(path, radii, PlantKit::_fade(6, stem_low, stem_high), 6, true);
    const float turn = U(rng) * TAU;
    // Three spiny fins run up the stem, a third of a turn apart, each twisting by 1.4 rad on the
    // way.
    for (int w = 0; w < 3; ++w) {
        const float yaw = turn + TAU * static_cast<float>(w) / 3.0f;
        glm::vec3 pts[9];
        float widths[9];
        V4 cols[9];
        for (int i = 0; i < 9; ++i) {
            const float t = static_cast<float>(i) / 8.0f;
            const float y = fmix(0.04f, top - 0.12f, t);
            // Every second point is a spine, about three times as wide and pale, which gives the
            // fin its toothed edge. Both widths shrink to 0.6 towards the top.
            const bool spine = i % 2 == 1;
            const float wide = (spine ? 0.055f : 0.016f) * fmix(1.0f, 0.6f, t);
            const glm::vec3 o = out(yaw + t * 1.4f);
            // The ribbon is centred half its width outside 0.8 of the approximate stem radius. Its
            // inner edge therefore stays inside the stem, and no gap opens as the width changes.
            pts[i] = PlantKit::_on_path(path, y) + o * (fmix(0.03f, 0.016f, t) * 0.8f + wide * 0.5f);
            widths[i] = wide;
            cols[i] = spine ? rgb(0.88f, 0.92f, 0.72f) : mix(stem_low, stem_high, t);
        }
        pm.pin_reset();
        // Piece by piece, so each fin segment faces out from the stem where it sits.
        for (int i = 0; i < 8; ++i) {
            // The middle of the segment gives a facing halfway between its two ends.
            const float tm = (static_cast<float>(i) + 0.5f) / 8.0f;
            pm.ribbon({pts[i], pts[i + 1]}, {widths[i], widths[i + 1]}, {cols[i], cols[i + 1]}, out(yaw + tm * 1.4f), 0.0f);
        }
    }
    PlantMesh::LeafSpec s;
    s.rows = 4;
    s.profile = {0.5f, 1.0f, 0.9f, 0.62f, 0.0f};
    s.saw = 1.5f;
    s.saw_lean = 0.62f;
    s.fold = 0.36f;
    s.rib = 0.85f;
    s.col_rib = rgb(0.82f, 0.9f, 0.78f);
    s.col_spine = {0.96f, 0.97f, 0.76f, 0.85f};
    s.flutter = 0.5f;
    for (int i = 0; i < 8; ++i) {
        const float t = static_cast<float>(i) / 7.0f;
        const glm::vec3 node = PlantKit::_on_path(path, fmix(0.08f, top - 0.1f, t));
        // Turning by the golden angle from leaf to leaf keeps them from lining up above each
        // other, while the lengths go from 0.46 at the bottom to 0.2 at the top.
        const float yaw = turn + static_cast<float>(i) * PlantKit::GOLDEN;
        s.length = fmix(0.46f, 0.2f, t) * U(rng, 0.9f, 1.08f);
        s.width = s.length * 0.26f;
        s.pitch = U(rng, 0.4f, 0.75f);
        s.droop = U(rng, 1.0f, 1.4f);
        s.twist = U(rng, -0.6f, 0.6f);
        s.wave = 0.008f;
        s.col_base = PlantKit::_vary(rgb(0.2f, 0.44f, 0.34f), rng);
        s.col_tip = PlantKit::_vary(rgb(0.5f, 0.74f, 0.58f), rng);
        pm.pin_at(node);
        pm.leaf(node + out(yaw) * 0.012f, yaw, s);
    }
    const glm::vec3 crown = path.back();
    pm.pin_at(crown);
    thistle_head(pm, rng, crown, 1.9f);
    for (int i = 0; i < 2; ++i) {
        // The second head stands roughly opposite the first, within half a radian. For i = 0 the
        // random number is still drawn and then multiplied by zero, so both rounds use the same
        // number of draws.
        const float yaw = turn + 0.8f + static_cast<float>(i) * (PI + U(rng, -0.5f, 0.5f));
        const glm::vec3 node = PlantKit::_on_path(path, U(rng, 0.46f, 0.64f));
        const float reach = U(rng, 0.15f, 0.22f);
        // With these ranges the tip reaches at most 0.64 + 0.24 = 0.88. The cap at 0.92 matters
        // only if they are widened: a head at scale 1.4 rises about 0.156, which from 0.92 still
        // ends below 1.1.
        const float rise = std::min(U(rng, 0.14f, 0.24f), 0.92f - node.y);
        const glm::vec3 tip = node + out(yaw) * reach + glm::vec3(0.0f, rise, 0.0f);
        // Three quarters of the reach but only 0.4 of the rise, so the stalk goes outwards first
        // and then bends up under the head.
        const glm::vec3 mid = node + out(yaw) * reach * 0.75f + glm::vec3(0.0f, rise * 0.4f, 0.0f);
        pm.pin_at(node);
        pm.tube({node, mid, tip}, {0.016f, 0.013f, 0.011f}, PlantKit::_fade(3, mix(stem_low, stem_high, 0.5f), stem_high),
                4, false);
        thistle_head(pm, rng, tip, 1.4f);
    }
}

}  // namespace plant_looks
