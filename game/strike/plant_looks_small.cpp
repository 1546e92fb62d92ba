// Nettle, grass tuft and dandelion looks. Draws are taken in a fixed order so one key always
// gives the same plant.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "game/strike/plant_looks.h"
#include "game/strike/plant_recipe.h"

namespace {

using namespace plant_recipe;

// Builds one stem bottom to top: tube, opposite leaf pairs, hanging strings on the main stem, then
// the crown leaves. The nettle calls it once for the main stem and once per side stem, and the
// path must not be empty because its last point sets the top.
void nettle_stem(PlantMesh& pm, Random& rng, const std::vector<glm::vec3>& path, const std::vector<float>& radii,
                 int pairs, float size_scale, float turn, bool main) {
    // Clears the pin left by whatever was built before, such as the crown of the previous stem.
    pm.pin_reset();
    pm.tube(path, radii, PlantKit::_fade(static_cast<int>(path.size()), rgb(0.56f, 0.36f, 0.46f), rgb(0.5f, 0.74f, 0.36f)),
            4, true);
    PlantMesh::LeafSpec s;
    s.rows = 3;
    s.profile = {0.8f, 1.0f, 0.9f, 0.62f, 0.3f, 0.0f};
    s.saw = 0.4f;
    s.saw_lean = 0.8f;
    s.base_lobe = 0.11f;
    s.fold = 0.3f;
    s.rib = 0.45f;
    s.droop_pow = 1.5f;
    const float top = path.back().y;
    for (int i = 0; i < pairs; ++i) {
        // Runs from 0 at the lowest pair to 1 at the highest. The max keeps a single pair from
        // dividing by zero; it then sits at t = 0.
        const float t = static_cast<float>(i) / static_cast<float>(std::max(pairs - 1, 1));
        // The power below 1 widens the low gaps and tightens the high ones: with eight pairs the
        // first gap takes about 25% of the span and the last about 10%. Pairs start at 22% of the
        // stem's height and stop 5 cm below its top.
        const glm::vec3 node = PlantKit::_on_path(path, fmix(top * 0.22f, top - 0.05f, std::pow(t, 0.72f)));
        // Size climbs from 0.75 at the bottom to 1 at t = 0.3, holds until 0.45, then falls to 0.5
        // at the top.
        const float size = fmix(0.75f, 1.0f, smooth(0.0f, 0.3f, t)) * fmix(1.0f, 0.5f, smooth(0.45f, 1.0f, t));
        s.saw_per_row = main && size > 0.86f ? 2 : 1;
        // A quarter turn per pair sets neighbouring pairs crosswise, so a leaf does not lie right
        // above the one below it.
        const float pair_turn = turn + static_cast<float>(i) * PI / 2.0f + U(rng, -0.3f, 0.3f);
        // Two blends along the stem: s1 leads from the yellowish low leaves to the dark middle
        // ones, s2 from there to the light young ones at the top.
        const float s1 = smooth(0.0f, 0.35f, t), s2 = smooth(0.7f, 1.0f, t);
        for (int side = 0; side < 2; ++side) {
            const float yaw = pair_turn + static_cast<float>(side) * PI + U(rng, -0.15f, 0.15f);
            s.length = 0.31f * size * size_scale * U(rng, 0.92f, 1.08f);
            s.width = s.length * 0.8f;
            s.pitch = fmix(0.2f, 0.62f, t) + U(rng, -0.1f, 0.15f);
            s.droop = U(rng, 1.05f, 1.45f);
            s.twist = U(rng, -0.65f, 0.65f);
            const V4 base = mix(mix(rgb(0.3f, 0.46f, 0.2f), rgb(0.13f, 0.42f, 0.24f), s1), rgb(0.24f, 0.56f, 0.24f), s2);
            const V4 tip = mix(mix(rgb(0.52f, 0.64f, 0.24f), rgb(0.24f, 0.58f, 0.27f), s1), rgb(0.48f, 0.74f, 0.3f), s2);
            s.col_base = PlantKit::_vary(base, rng);
            s.col_tip = PlantKit::_vary(tip, rng);
            s.col_rib = mix(s.col_tip, rgb(0.62f, 0.82f, 0.44f), 0.6f);
            pm.pin_at(node);
            pm.leaf(node + out(yaw) * 0.012f, yaw, s);
        }
        // The top pair has t = 1 and carries no strings. With eight pairs, indices 3 to 6 qualify;
        // with seven, 3 to 5.
        if (main && t > 0.35f && t < 0.97f) {
            for (int c = 0; c < 4; ++c) {
                // The eighth turn puts the four strings between this pair's leaves and the
                // crosswise directions of the next pair, where they stay visible.
                const float yaw = pair_turn + PI / 4.0f + static_cast<float>(c) * PI / 2.0f + U(rng, -0.25f, 0.25f);
                const float hang = U(rng, 0.1f, 0.16f) * fmix(1.0f, 0.55f, t);
                const glm::vec3 from = node + out(yaw) * 0.014f + glm::vec3(0.0f, 0.01f, 0.0f);
                pm.pin_at(node);
                const glm::vec3 to = from + out(yaw) * U(rng, 0.04f, 0.07f) - glm::vec3(0.0f, hang, 0.0f);
                pm.ribbon({from, to}, {0.024f, 0.012f}, {rgb(0.46f, 0.66f, 0.46f), rgb(0.7f, 0.84f, 0.64f)},
                          glm::cross(UP, out(yaw)), 0.9f);
            }
        }
    }
    const glm::vec3 crown = path.back() - glm::vec3(0.0f, 0.015f, 0.0f);
    // The spec is reused, so whatever is not set again, such as base lobe, fold and twist, carries
    // over from the last side leaf.
    s.rows = 2;
    s.saw = 0.0f;
    s.profile = {0.6f, 1.0f, 0.0f};
    s.col_base = rgb(0.3f, 0.66f, 0.26f);
    s.col_tip = rgb(0.56f, 0.84f, 0.32f);
    s.col_rib = rgb(0.6f, 0.86f, 0.4f);
    // The angle continues the quarter turns as if these leaves were the next pair; a side stem
    // gets one leaf, the main stem two opposite ones.
    for (int k = 0; k < (main ? 2 : 1); ++k) {
        s.length = U(rng, 0.08f, 0.1f) * size_scale;
        s.width = s.length * 0.6f;
        s.pitch = U(rng, 1.0f, 1.2f);
        s.droop = 0.5f;
        pm.pin_at(crown);
        pm.leaf(crown, turn + static_cast<float>(pairs) * PI / 2.0f + static_cast<float>(k) * PI, s);
    }
}

// Seed clock: straw spikes with paired fluff plumes, lit as one sphere.
void dandelion_clock(PlantMesh& pm, Random& rng, const glm::vec3& at, float radius, int seeds) {
    // The core ball is built before radial and glow go on, so these settings apply to the seeds
    // alone. Both are switched off at the end because they stay on the mesh.
    pm.pin_at(at);
    pm.ball(at, glm::vec3(radius * 0.2f), rgb(0.62f, 0.62f, 0.48f), rgb(0.8f, 0.8f, 0.66f), 5, 3);
    pm.radial = true;
    pm.normal_from = at;
    pm.glow = 0.22f;
    const V4 straw = rgb(0.86f, 0.87f, 0.82f), fluff = rgb(1.0f, 1.0f, 0.97f);
    for (int i = 0; i < seeds; ++i) {
        const float jx = U(rng, -0.1f, 0.1f), jy = U(rng, -0.1f, 0.1f), jz = U(rng, -0.1f, 0.1f);
        const glm::vec3 dir = glm::normalize(PlantKit::_ball_dir(i, seeds) + glm::vec3(jx, jy, jz));
        // With the plume's forward reach of 0.143 radius, a seed ends between about 0.94 and 1.04
        // radius, which keeps the ball's outline round but uneven.
        const float reach = radius * U(rng, 0.8f, 0.9f);
        const glm::vec3 tip = at + dir * reach;
        // Starts at 0.15 radius, inside the core of 0.2, so no gap shows at the foot.
        pm.spike(at + dir * radius * 0.15f, tip, 0.004f, straw, straw);
        // The cross product with UP shrinks to nothing for a seed pointing straight up or down and
        // could not be normalised, so steep directions take the x axis instead.
        const glm::vec3 ref = std::abs(dir.y) < 0.9f ? UP : glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 u = glm::normalize(glm::cross(dir, ref));
        // dir and u are perpendicular unit vectors, so w has unit length without normalising.
        const glm::vec3 w = glm::cross(dir, u);
        const float size = radius * 0.26f;
        const float spin = U(rng) * TAU;
        // The two plumes lean to opposite sides, half a turn apart, from the same point on the
        // seed.
        for (int k = 0; k < 2; ++k) {
            const float a = spin + PI * static_cast<float>(k);
            const glm::vec3 side = u * std::cos(a) + w * std::sin(a);
            pm.spike(tip - dir * size * 0.2f, tip + dir * size * 0.55f + side * size, size * 0.9f, fluff, fluff, 0.5f);
        }
    }
    pm.radial = false;
    pm.glow = 0.0f;
}

void dandelion_flower(PlantMesh& pm, Random& rng, const glm::vec3& at, float scale) {
    pm.pin_at(at);
    // The bottom ring ignores scale, as it has to fit the stalk and not the flower; the upper two
    // widen with it.
    pm.lathe(at - glm::vec3(0.0f, 0.004f, 0.0f), {{0.006f, 0.0f}, {0.02f * scale, 0.012f}, {0.026f * scale, 0.026f}},
             {rgb(0.4f, 0.62f, 0.3f), rgb(0.3f, 0.54f, 0.24f), rgb(0.36f, 0.6f, 0.26f)}, 6);
    // The cup's rim lies 22 mm above the base point, so petals starting at 20 mm have their roots
    // hidden inside it.
    const glm::vec3 heart = at + glm::vec3(0.0f, 0.02f, 0.0f);
    pm.glow = 0.18f;
    struct Ring {
        int petals;
        float length, pitch;
        V4 inner, outer;
    };
    // Listed from the outside in: petals get fewer, shorter and steeper, from 15 nearly flat at
    // 0.12 rad to 8 rising at 0.95 rad.
    const Ring rings[3] = {{15, 0.064f, 0.12f, rgb(1.0f, 0.78f, 0.05f), rgb(1.0f, 0.93f, 0.22f)},
                           {12, 0.05f, 0.5f, rgb(1.0f, 0.78f, 0.05f), rgb(1.0f, 0.93f, 0.22f)},
                           {8, 0.032f, 0.95f, rgb(1.0f, 0.66f, 0.04f), rgb(1.0f, 0.86f, 0.1f)}};
    for (int r = 0; r < 3; ++r) {
        const Ring& g = rings[r];
        const float length = g.length * scale;
        for (int k = 0; k < g.petals; ++k) {
            // Each ring is shifted by half a slot per step, so petals do not all start from the
            // same angle.
            const float yaw = TAU * (static_cast<float>(k) + 0.5f * static_cast<float>(r)) / static_cast<float>(g.petals) +
                              U(rng, -0.08f, 0.08f);
            const glm::vec3 dir = out(yaw) * std::cos(g.pitch) + UP * std::sin(g.pitch);
            const glm::vec3 a = heart + out(yaw) * 0.004f;
            const glm::vec3 b = a + dir * length * 0.55f + glm::vec3(0.0f, 0.004f, 0.0f);
            // The tip sag fades inward: 6 mm on the outer ring, 3 mm on the middle one, none on
            // the inner. Only the outer ring uses the raised midpoint b, so it alone arches.
            const glm::vec3 c = a + dir * length - glm::vec3(0.0f, 0.003f * static_cast<float>(2 - r), 0.0f);
            const glm::vec3 side = glm::cross(UP, out(yaw));
            if (r == 0)
                pm.ribbon({a, b, c}, {0.006f, 0.013f * scale, 0.01f * scale}, {g.inner, mix(g.inner, g.outer, 0.6f), g.outer},
                          side, 0.3f);
            else
                pm.ribbon({a, c}, {0.008f * scale, 0.011f * scale}, {g.inner, g.outer}, side, 0.3f);
        }
    }
    pm.glow = 0.0f;
}

}  // namespace

namespace plant_looks {

bool has_recipe(const std::string& kind) { return PlantKit::has_look(kind); }

void nettle(PlantMesh& pm, PlantKit::Look& lk, Random& rng) {
    lk.height = 1.4f;
    lk.wind = 0.03f;
    lk.flutter = 0.014f;
    lk.lean = 0.035f;
    lk.under = {0.9f, 1.0f, 0.86f};
    const float turn = U(rng) * TAU;
    // The stem stops 6 to 8 cm short of the look's height to leave room for the crown leaves.
    const float top = 1.4f - U(rng, 0.06f, 0.08f);
    lk.axis = PlantKit::_stem_path(top, 6, 0.02f, rng);
    lk.radii = PlantKit::_taper(6, 0.017f, 0.008f);
    PlantKit::_ground(pm, 0.14f, rng);
    const int extra = I(rng, 1, 2);
    // The main stem gives up one pair when there are two side stems, which keeps the plant's
    // density even: 8 + 5 pairs with one, 7 + 3 + 2 with two.
    nettle_stem(pm, rng, lk.axis, lk.radii, extra == 2 ? 7 : 8, 1.0f, turn, true);
    for (int e = 0; e < extra; ++e) {
        // For the first side stem the draw is multiplied by 0 but still taken; skipping it would
        // shift the later draws. The second stands roughly opposite.
        const float yaw = turn + 1.3f + static_cast<float>(e) * (PI + U(rng, -0.6f, 0.6f));
        const float tall = e == 0 ? U(rng, 0.86f, 1.04f) : U(rng, 0.56f, 0.72f);
        const float lean = U(rng, 0.14f, 0.2f);
        std::vector<glm::vec3> path;
        for (int k = 0; k < 3; ++k) {
            const float f = static_cast<float>(k) / 2.0f;
            // Height grows evenly while the lean grows with the power 1.5: halfway up, just 35% of
            // the lean is reached, so the stem rises first and bends out later.
            path.push_back(out(yaw) * (0.03f + lean * std::pow(f, 1.5f)) + glm::vec3(0.0f, tall * f, 0.0f));
        }
        const int pairs = extra == 1 ? 5 : (e == 0 ? 3 : 2);
        nettle_stem(pm, rng, path, PlantKit::_taper(3, 0.013f, 0.007f), pairs, 0.88f, yaw, false);
    }
}

void grass_tuft(PlantMesh& pm, PlantKit::Look& lk, Random& rng) {
    lk.height = 0.35f;
    lk.wind = 0.07f;
    lk.flutter = 0.02f;
    lk.lean = 0.03f;
    lk.axis = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.35f, 0.0f}};
    lk.radii = {0.02f, 0.02f};
    PlantMesh::LeafSpec s;
    s.rows = 4;
    s.profile = {0.7f, 1.0f, 0.92f, 0.7f, 0.0f};
    s.fold = 0.45f;
    s.rib = 0.35f;
    s.droop_pow = 1.7f;
    PlantKit::_ground(pm, 0.12f, rng);
    const int blades = I(rng, 19, 22);
    for (int i = 0; i < blades; ++i) {
        // Runs from 0 for the outermost blade to just under 1 for the last. Feet move from 6 cm to
        // about 1 cm from the middle while blades grow longer and more upright.
        const float inner = static_cast<float>(i) / static_cast<float>(blades);
        const float yaw = static_cast<float>(i) * PlantKit::GOLDEN + U(rng, -0.3f, 0.3f);
        const glm::vec3 foot = out(yaw) * fmix(0.06f, 0.008f, inner);
        s.pitch = fmix(0.75f, 1.45f, inner) + U(rng, -0.12f, 0.08f);
        s.droop = fmix(1.25f, 0.7f, inner) * U(rng, 0.85f, 1.1f);
        s.length = fmix(0.27f, 0.36f, inner) * U(rng, 0.85f, 1.0f);
        s.width = U(rng, 0.027f, 0.04f);
        s.twist = U(rng, -0.9f, 0.9f);
        s.col_base = PlantKit::_vary(rgb(0.08f, 0.46f, 0.2f), rng);
        s.col_tip = PlantKit::_vary(rgb(0.56f, 0.92f, 0.4f), rng, 0.1f);
        s.col_rib = rgb(0.7f, 0.96f, 0.52f);
        // The overrides come after the draws, so the random sequence is the same as for an
        // ordinary blade.
        if (i == blades - 1) {
            // The innermost blade stands tallest whatever was drawn for it.
            s.pitch = 1.47f;
            s.droop = 0.55f;
            s.length = 0.36f;
        }
        pm.pin_at(foot);
        pm.leaf(foot, yaw, s);
    }
    const int stalks = I(rng, 2, 3);
    for (int n = 0; n < stalks; ++n) {
        const float yaw = U(rng) * TAU;
        const float tall = U(rng, 0.27f, 0.31f);
        // The highest seed spike ends 22 mm above the tip, at 0.332 m at most, inside the look's
        // 0.35.
        const glm::vec3 tip = out(yaw) * U(rng, 0.03f, 0.07f) + glm::vec3(0.0f, tall, 0.0f);
        pm.pin_reset();
        pm.ribbon({glm::vec3(0.0f), tip * 0.5f + out(yaw) * 0.005f, tip}, {0.005f, 0.004f, 0.003f},
                  PlantKit::_fade(3, rgb(0.5f, 0.66f, 0.25f), rgb(0.74f, 0.76f, 0.4f)), glm::cross(UP, out(yaw)), 0.4f);
        for (int a = 0; a < 5; ++a) {
            const glm::vec3 at = tip - glm::vec3(0.0f, 0.012f * static_cast<float>(a), 0.0f);
            pm.spike(at, at + out(yaw + static_cast<float>(a) * 2.2f) * 0.012f + glm::vec3(0.0f, 0.022f, 0.0f), 0.006f,
                     rgb(0.72f, 0.7f, 0.38f), rgb(0.9f, 0.84f, 0.55f), 0.6f);
        }
    }
}

void dandelion(PlantMesh& pm, PlantKit::Look& lk, Random& rng, int variant) {
    // Comparing with 0 rather than 1 also treats negative odd variants as flowers, since -1 % 2 is
    // -1 in C++.
    const bool flower = variant % 2 != 0;
    lk.height = 0.6f;
    lk.wind = 0.035f;
    lk.flutter = 0.006f;
    lk.lean = 0.02f;
    PlantMesh::LeafSpec s;
    s.profile = {0.22f, 0.5f, 0.72f, 0.9f, 1.0f, 0.95f, 0.7f, 0.36f, 0.0f};
    s.teeth = 3;
    s.tooth_depth = 0.58f;
    s.tooth_sweep = -0.55f;
    s.fold = 0.14f;
    s.rib = 0.7f;
    s.col_rib = rgb(0.74f, 0.9f, 0.6f);
    PlantKit::_ground(pm, 0.13f, rng);
    const int leaves = I(rng, 6, 7);
    for (int i = 0; i < leaves; ++i) {
        const float yaw = TAU * static_cast<float>(i) / static_cast<float>(leaves) + U(rng, -0.25f, 0.25f);
        s.length = U(rng, 0.22f, 0.3f);
        s.width = s.length * U(rng, 0.38f, 0.46f);
        s.pitch = U(rng, 0.3f, 0.6f);
        // Droop exceeds pitch by 0.25 to 0.5, so a leaf that rises at its foot ends up bending
        // below level.
        s.droop = s.pitch + U(rng, 0.25f, 0.5f);
        s.twist = U(rng, -0.3f, 0.3f);
        s.col_base = PlantKit::_vary(rgb(0.24f, 0.6f, 0.26f), rng);
        s.col_tip = PlantKit::_vary(rgb(0.5f, 0.8f, 0.32f), rng);
        const glm::vec3 foot = out(yaw) * 0.012f + glm::vec3(0.0f, 0.006f, 0.0f);
        pm.pin_at(foot);
        pm.leaf(foot, yaw, s);
    }
    // The clock's radius of 0.11 on a 0.49 stalk gives exactly the look's 0.6; the flower is
    // flatter and gets a longer stalk.
    const float h = flower ? 0.53f : 0.49f;
    std::vector<glm::vec3> path = PlantKit::_stem_path(h, 6, 0.014f, rng);
    // The head is built on the vertical axis, so the top point is forced there and the one below
    // pulled in to avoid a sharp bend. Both indices depend on the six points requested.
    path[5] = {0.0f, h, 0.0f};
    path[4].x *= 0.4f;
    path[4].z *= 0.4f;
    lk.axis = path;
    lk.radii = PlantKit::_taper(6, 0.013f, 0.009f);
    // The rosette leaves the pin at its last leaf's foot; the stalk must not inherit it.
    pm.pin_reset();
    pm.tube(path, lk.radii, PlantKit::_fade(6, rgb(0.6f, 0.62f, 0.42f), rgb(0.7f, 0.9f, 0.52f)), 5, false);
    const glm::vec3 head(0.0f, h, 0.0f);
    if (flower)
        dandelion_flower(pm, rng, head, 1.65f);
    else
        dandelion_clock(pm, rng, head, 0.11f, 58);
    const int sides = I(rng, 1, 2);
    for (int e = 0; e < sides; ++e) {
        const float yaw = U(rng) * TAU;
        const float tall = U(rng, 0.2f, 0.32f);
        const glm::vec3 tip = out(yaw) * U(rng, 0.09f, 0.15f) + glm::vec3(0.0f, tall, 0.0f);
        const glm::vec3 mid = tip * 0.5f + out(yaw) * 0.012f;
        pm.pin_reset();
        pm.tube({glm::vec3(0.0f), mid, tip}, {0.009f, 0.008f, 0.007f},
                PlantKit::_fade(3, rgb(0.56f, 0.6f, 0.4f), rgb(0.66f, 0.86f, 0.5f)), 4, false);
        pm.pin_at(tip);
        // The draw happens for the first side stalk alone, because && stops early. Swapping the
        // operands would use up an extra number for the second, which gets a bud in either case.
        if (e == 0 && U(rng) < 0.6f) {
            // The other kind of head, small.
            if (flower)
                dandelion_clock(pm, rng, tip, 0.065f, 18);
            else
                dandelion_flower(pm, rng, tip, 1.0f);
            continue;
        }
        // The bud reaches from 14 mm below the tip to 42 mm above, covering the stalk's end. The
        // yellow spikes start at 34 mm, inside it, and show from its top up to 60 mm.
        pm.ball(tip + glm::vec3(0.0f, 0.014f, 0.0f), {0.018f, 0.028f, 0.018f}, rgb(0.3f, 0.56f, 0.24f),
                rgb(0.44f, 0.7f, 0.3f), 5, 3);
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 o = out(static_cast<float>(k) * TAU / 4.0f) * 0.006f;
            pm.spike(tip + glm::vec3(0.0f, 0.034f, 0.0f) + o * 0.3f, tip + glm::vec3(0.0f, 0.06f, 0.0f) + o * 1.5f, 0.01f,
                     rgb(0.95f, 0.75f, 0.1f), rgb(1.0f, 0.9f, 0.25f));
        }
    }
}

}  // namespace plant_looks
