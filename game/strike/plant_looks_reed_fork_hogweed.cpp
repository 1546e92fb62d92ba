// Reed, fork bush and hogweed looks. Every draw goes into a named local first: C++ leaves the
// order of argument evaluation open, and one key must always give the same plant.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "game/strike/plant_looks.h"
#include "game/strike/plant_recipe.h"

namespace {

using namespace plant_recipe;

// A flat-topped dome of small white umbellets, each on a green ray from the hub.
void umbel(PlantMesh& pm, Random& rng, const glm::vec3& hub, float spread, float rise, int outer, int inner,
           float ray_width, int rays) {
    // Slots run outer ring, inner ring, then one centre umbellet that keeps ring and angle at 0.
    // The pin is not set here, so callers pin the hub or arm node first.
    const V4 white = rgb(1.0f, 1.0f, 0.95f), cream = rgb(0.97f, 0.97f, 0.86f), ray = rgb(0.44f, 0.68f, 0.3f);
    // Umbellet radius. Centres are placed at spread minus cap so the rim lands near spread: spread
    // 0.5 with an inner ring gives cap 0.1075 and outer centres near 0.3925.
    const float cap = spread * (inner > 0 ? 0.215f : 0.3f);
    const int count = outer + inner + 1;
    const float spin = U(rng) * TAU;
    for (int i = 0; i < count; ++i) {
        float ring = 0.0f, a = 0.0f;
        if (i < outer) {
            ring = 1.0f;
            const float j = U(rng, -0.18f, 0.18f);
            // The jitter counts in slots, not radians: with 12 umbellets a slot is 30 degrees, and
            // two neighbours pushed together still stand 19.2 degrees apart.
            a = spin + TAU * (static_cast<float>(i) + j) / static_cast<float>(outer);
        } else if (i < outer + inner) {
            ring = 0.52f;
            const float j = U(rng, -0.2f, 0.2f);
            // Reached only when inner is above 0, so a single-ring umbel does not divide by zero
            // here.
            a = spin + 0.5f + TAU * (static_cast<float>(i - outer) + j) / static_cast<float>(inner);
        }
        const float size = cap * U(rng, 0.88f, 1.12f) * fmix(1.08f, 1.0f, ring);
        const glm::vec3 away = out(a);
        const float far = U(rng, 0.94f, 1.04f);
        const float lift = U(rng, -0.04f, 0.04f);
        // The outer ring stands lower than the centre: a low dome.
        const glm::vec3 at =
            hub + away * (spread - cap) * ring * far + glm::vec3(0.0f, rise * (1.0f - 0.36f * ring * ring) + lift * rise, 0.0f);
        const glm::vec3 facing = glm::normalize(UP + away * ring * 0.42f);
        const glm::vec3 foot = at - facing * size * 0.62f;
        pm.spike(hub, foot, ray_width, darkened(ray, 0.12f), lightened(ray, 0.15f));
        // With rays at 0 the body never runs, so the division by rays is not evaluated.
        for (int k = 0; k < rays; ++k) {
            const glm::vec3 ob = out(a + 0.6f + TAU * static_cast<float>(k) / static_cast<float>(rays));
            // Removing the part of ob along facing lays the ray's end in a plane parallel to the
            // disc.
            const glm::vec3 rim = at + (ob - facing * glm::dot(ob, facing)) * size * 0.6f;
            pm.spike(foot, rim, 0.12f * size, ray, lightened(ray, 0.3f));
        }
        // These settings stay on the mesh for later calls, so glow and radial must be off again
        // before the next umbellet's spikes. The normals' origin sits 2.5 sizes behind the disc.
        pm.glow = 0.8f;
        pm.radial = true;
        pm.normal_from = at - facing * size * 2.5f;
        pm.disc(at - facing * size * 0.1f, facing, size, white, cream, inner > 0 ? 6 : 5, 0.5f * size);
        pm.radial = false;
        pm.glow = 0.0f;
    }
}

// A stalk rising out of the stem, bending over into a rib with pairs of saw-edged lobes and an end lobe.
void hogweed_leaf(PlantMesh& pm, Random& rng, const glm::vec3& node, float yaw, float size, float r, int lobes) {
    // The size argument is a scale, not the leaf's length: stalk, rib and end lobe add up to
    // between 0.39 and 0.435 of it.
    const glm::vec3 o = out(yaw);
    const float pitch = U(rng, 0.95f, 1.2f);
    const float stalk = size * U(rng, 0.12f, 0.145f);
    const float rib_length = size * U(rng, 0.1f, 0.12f);
    // Comes out between -0.55 and -0.05 rad, so the rib dips below level however steeply the stalk
    // rises.
    const float rib_pitch = pitch - U(rng, 1.25f, 1.5f);
    const glm::vec3 p0 = node + o * 0.8f * r;
    const glm::vec3 p1 = p0 + (o * std::cos(pitch) + UP * std::sin(pitch)) * stalk;
    const glm::vec3 p2 = p1 + (o * std::cos(rib_pitch) + UP * std::sin(rib_pitch)) * rib_length;
    pm.pin_at(node);
    pm.tube({p0, p1, p2}, {0.4f * r, 0.3f * r, 0.16f * r}, PlantKit::_fade(3, rgb(0.44f, 0.5f, 0.26f), rgb(0.5f, 0.7f, 0.32f)),
            3, false);
    // The lobes clip with the stalk that carries them.
    const glm::vec3 anchor = pm.pin;
    // One spec serves the whole leaf: the two colours are drawn once, so its lobes share a tint,
    // while length, width and angles are rewritten per lobe.
    PlantMesh::LeafSpec s;
    s.rows = 3;
    s.profile = {0.34f, 1.0f, 0.74f, 0.0f};
    s.saw = 1.0f;
    s.saw_lean = 0.7f;
    s.fold = 0.2f;
    s.rib = 0.75f;
    s.col_rib = rgb(0.66f, 0.84f, 0.46f);
    s.col_spine = {0.56f, 0.8f, 0.32f, 0.5f};
    s.col_base = PlantKit::_vary(rgb(0.2f, 0.48f, 0.2f), rng);
    s.col_tip = PlantKit::_vary(rgb(0.46f, 0.72f, 0.26f), rng);
    s.droop_pow = 1.3f;
    // One lobe is the end lobe, the rest go in pairs: 5 gives two pairs, 3 gives one. An even
    // count rounds down, so 4 builds three lobes.
    const int pairs = (lobes - 1) / 2;
    for (int j = 0; j < pairs; ++j) {
        // Pair 0 sits at the bend and pair 1 at 62% of the rib. A third pair would land at 124%,
        // past the rib's end, so 5 or 6 is the highest lobe count that fits.
        const glm::vec3 at = glm::mix(p1, p2, 0.62f * static_cast<float>(j));
        for (int side = 0; side < 2; ++side) {
            const float swing = 1.15f - 0.2f * static_cast<float>(j);
            s.length = size * (j == 0 ? 0.15f : 0.12f) * U(rng, 0.9f, 1.1f);
            s.width = 0.64f * s.length;
            s.pitch = rib_pitch - 0.25f - 0.15f * static_cast<float>(j) + U(rng, -0.12f, 0.12f);
            s.droop = U(rng, 0.3f, 0.6f);
            s.twist = side == 0 ? 0.45f : -0.45f;
            // Set again before each leaf, so the lobe uses the stalk's pin whatever the previous
            // call left there.
            pm.pin = anchor;
            const float lobe_yaw = (side == 0 ? yaw + swing : yaw - swing) + U(rng, -0.12f, 0.12f);
            pm.leaf(at, lobe_yaw, s);
        }
    }
    s.length = 0.17f * size;
    s.width = 0.66f * s.length;
    s.pitch = rib_pitch - 0.3f;
    s.droop = U(rng, 0.3f, 0.5f);
    s.twist = 0.0f;
    pm.pin = anchor;
    pm.leaf(p2, yaw, s);
}

}  // namespace

namespace plant_looks {

void reed(PlantMesh& pm, PlantKit::Look& lk, Random& rng) {
    lk.height = 1.5f;
    lk.wind = 0.035f;
    lk.flutter = 0.02f;
    lk.lean = 0.03f;
    lk.cut_face = true;
    lk.hollow = false;
    PlantKit::_ground(pm, 0.11f, rng);
    // The fixed indices 4 and 5 below rely on the six points asked for here.
    std::vector<glm::vec3> path = PlantKit::_stem_path(1.02f, 6, 0.012f, rng);
    // The stem meets the head upright.
    path[5] = {0.0f, 1.02f, 0.0f};
    // Pulling the point below the head towards the axis makes the last segment nearly vertical;
    // moving the top point alone would leave a kink under the head.
    path[4].x *= 0.3f;
    path[4].z *= 0.3f;
    const std::vector<float> radii = PlantKit::_taper(6, 0.0105f, 0.007f);
    // The axis covers head and tip as well as the stem, so it gets a seventh point at full height,
    // and radii gets a seventh entry to stay in step.
    lk.axis = path;
    lk.axis.emplace_back(0.0f, 1.5f, 0.0f);
    lk.radii = radii;
    lk.radii.push_back(0.004f);
    pm.tube(path, radii, PlantKit::_fade(6, rgb(0.36f, 0.52f, 0.24f), rgb(0.62f, 0.74f, 0.34f)), 5, false);

    // The brown cigar from 1.02 to 1.362 m.
    const float saved_thin = pm.thin;
    pm.thin = 0.6f;
    const V4 dark = rgb(0.24f, 0.11f, 0.04f), warm = rgb(0.43f, 0.23f, 0.09f);
    // Pairs are radius and height above 1.02. The first ring's 0.007 matches the stem's top
    // radius, so stem and head join without a step; the seven colours go with the seven rings.
    pm.lathe({0.0f, 1.02f, 0.0f},
             {{0.007f, 0.0f}, {0.024f, 0.012f}, {0.032f, 0.05f}, {0.034f, 0.17f}, {0.032f, 0.29f}, {0.022f, 0.33f},
              {0.006f, 0.342f}},
             {dark, dark, mix(warm, dark, 0.4f), warm, mix(warm, dark, 0.3f), dark, dark}, 8);
    pm.thin = saved_thin;

    // Drawn downward from 1.5, so the tip stays within the look's height. The spike starts at
    // 1.355, 7 mm inside the head, which hides the joint.
    const float tip_h = 1.5f - U(rng, 0.0f, 0.03f);
    pm.tube({{0.0f, 1.355f, 0.0f}, {0.002f, 1.43f, 0.0f}, {0.004f, tip_h, 0.002f}}, {0.006f, 0.004f, 0.0015f},
            PlantKit::_fade(3, rgb(0.6f, 0.56f, 0.3f), rgb(0.8f, 0.74f, 0.46f)), 4, true);

    PlantMesh::LeafSpec s;
    s.rows = 7;
    s.profile = {0.75f, 1.0f, 1.0f, 0.96f, 0.86f, 0.6f, 0.0f};
    s.fold = 0.5f;
    s.rib = 0.3f;
    s.col_rib = rgb(0.6f, 0.78f, 0.42f);
    s.droop_pow = 2.6f;
    const int count = I(rng, 5, 6);
    const float turn = U(rng) * TAU;
    for (int i = 0; i < count; ++i) {
        const float yaw = turn + static_cast<float>(i) * PlantKit::GOLDEN + U(rng, -0.3f, 0.3f);
        // The second argument is a height in metres, not a fraction. A 1.2 m blade from the
        // highest node at 0.22 reaches about 1.42 even without droop, below the 1.5 m height.
        const glm::vec3 node = PlantKit::_on_path(path, U(rng, 0.0f, 0.22f));
        s.pitch = U(rng, 1.38f, 1.5f);
        s.droop = U(rng, 0.25f, 0.55f);
        s.length = U(rng, 0.7f, 1.2f);
        s.width = U(rng, 0.026f, 0.036f);
        s.twist = U(rng, -1.0f, 1.0f);
        s.col_base = PlantKit::_vary(rgb(0.2f, 0.46f, 0.26f), rng);
        s.col_tip = PlantKit::_vary(rgb(0.6f, 0.74f, 0.3f), rng);
        pm.pin_at(node);
        pm.leaf(node + out(yaw) * 0.006f, yaw, s);
    }
}

void fork_bush(PlantMesh& pm, PlantKit::Look& lk, Random& rng) {
    lk.height = 0.9f;
    lk.wind = 0.014f;
    lk.flutter = 0.016f;
    lk.lean = 0.0f;
    // A cut bush shows no cut disc.
    lk.cut_face = false;
    lk.hollow = false;
    // The seven leaning stems have no common axis, so the look gets a plain upright line of the
    // bush's height.
    lk.axis = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.9f, 0.0f}};
    lk.radii = {0.02f, 0.02f};
    PlantKit::_ground(pm, 0.2f, rng);
    PlantMesh::LeafSpec s;
    s.rows = 2;
    s.profile = {0.5f, 1.0f, 0.0f};
    s.fold = 0.25f;
    s.rib = 0.35f;
    s.droop = 0.8f;
    const float turn = U(rng) * TAU;
    for (int i = 0; i < 7; ++i) {
        // Alternately tall and near, low and wide.
        const float yaw = turn + TAU * static_cast<float>(i) / 7.0f + U(rng, -0.4f, 0.4f);
        // Seven stems give four tall and three low. As the count is odd, the last and the first
        // are both tall and stand side by side.
        const bool high = i % 2 == 0;
        const float tall = high ? U(rng, 0.58f, 0.72f) : U(rng, 0.34f, 0.5f);
        const float reach = high ? U(rng, 0.05f, 0.15f) : U(rng, 0.2f, 0.3f);
        const glm::vec3 tip = out(yaw) * reach + glm::vec3(0.0f, tall, 0.0f);
        // At half height the stem is already 75% of the way out, not 50%, and 3 cm to one side, so
        // it bows instead of running straight.
        const glm::vec3 mid = tip * 0.5f + out(yaw) * reach * 0.25f + out(yaw + 1.5f) * 0.03f;
        // The previous round leaves the pin at its clump's tip; without the reset this stem would
        // inherit it.
        pm.pin_reset();
        pm.tube({out(yaw) * 0.03f, mid, tip}, {0.015f, 0.011f, 0.007f},
                PlantKit::_fade(3, rgb(0.26f, 0.18f, 0.1f), rgb(0.44f, 0.34f, 0.2f)), 3, false);
        const float r = U(rng, 0.1f, 0.14f);
        // Lower clumps get darker leaves: a tip at 0.34 gives 0.09, one at 0.72 gives 0.93.
        const float lightness = std::clamp((tall - 0.3f) / 0.45f, 0.0f, 1.0f);
        pm.thin = 1.0f;
        pm.ball(tip, {r, 0.8f * r, r}, rgb(0.05f, 0.4f, 0.22f), rgb(0.2f, 0.64f, 0.32f), 5, 3, 0.2f, &rng);
        pm.thin = 0.0f;
        pm.radial = true;
        pm.normal_from = tip;
        for (int k = 0; k < 5; ++k) {
            const float jx = U(rng, -0.4f, 0.4f), jy = U(rng, -0.2f, 0.4f), jz = U(rng, -0.4f, 0.4f);
            // Leaves pointing steeply down are folded back up next: a y of -0.8 becomes 0.32. The
            // vector is not normalised again, so such a leaf also starts nearer the clump's
            // middle.
            glm::vec3 dir = glm::normalize(PlantKit::_ball_dir(k, 5) + glm::vec3(jx, jy, jz));
            if (dir.y < -0.4f) dir.y = -dir.y * 0.4f;
            const glm::vec3 at = tip + dir * r * 0.7f;
            s.length = U(rng, 0.13f, 0.19f);
            s.width = s.length * 0.5f;
            // The inner clamp keeps rounding from pushing asin outside its domain and yielding
            // NaN. The outer one matters for leaves on top: straight up gives 1.1 before jitter
            // and is cut to 0.8.
            s.pitch = std::clamp(std::asin(std::clamp(dir.y, -1.0f, 1.0f)) * 0.7f + U(rng, -0.2f, 0.3f), -0.5f, 0.8f);
            s.twist = U(rng, -0.5f, 0.5f);
            s.col_base = PlantKit::_vary(mix(rgb(0.02f, 0.34f, 0.2f), rgb(0.06f, 0.46f, 0.26f), lightness), rng);
            s.col_tip = PlantKit::_vary(mix(rgb(0.2f, 0.66f, 0.34f), rgb(0.46f, 0.86f, 0.42f), lightness), rng, 0.12f);
            s.col_rib = lightened(s.col_tip, 0.15f);
            pm.pin = tip;
            const float leaf_yaw = std::atan2(dir.z, dir.x) + U(rng, -0.5f, 0.5f);
            pm.leaf(at, leaf_yaw, s);
        }
        // Radial normals go off before the berry and before the next stem's tube, which must not
        // be shaded from this clump's centre.
        pm.radial = false;
        if (i == 0 || i == 3) {
            pm.pin = tip;
            pm.flat = true;
            pm.glow = 0.15f;
            pm.ball(tip + out(yaw) * r * 0.9f - glm::vec3(0.0f, 0.03f, 0.0f), {0.045f, 0.04f, 0.045f},
                    rgb(0.6f, 0.04f, 0.06f), rgb(0.95f, 0.14f, 0.1f), 5, 3, 0.2f, &rng);
            pm.glow = 0.0f;
            pm.flat = false;
        }
    }
}

void hogweed(PlantMesh& pm, PlantKit::Look& lk, Random& rng, float h, float r) {
    const bool big = h > 2.5f;
    lk.height = h;
    lk.wind = 0.01f;
    lk.flutter = 0.02f;
    lk.lean = 0.8f * r;
    lk.under = {1.05f, 1.12f, 1.05f};
    lk.cut_face = true;
    lk.hollow = true;
    // Everything above the stem scales from h, and the hub is lowered to make room. For h = 3:
    // spread 0.495, rise 0.228, cap 0.106, hub at 2.72. The 0.215 repeats the umbel's own factor
    // for a dome with an inner ring; change both together.
    const float spread = 0.165f * h;
    const float rise = 0.46f * spread;
    const float cap = 0.215f * spread;
    const float hub_h = h - rise - cap / 2.0f;
    const int count = big ? 9 : 5;
    PlantKit::_ground(pm, 3.0f * r, rng);
    std::vector<glm::vec3> path = PlantKit::_stem_path(hub_h, count, 0.5f * r, rng);
    path.back() = {0.0f, hub_h, 0.0f};
    // The loop below skips both ends: nine points swell 2, 4 and 6, five points swell only 2. The
    // look takes its copy afterwards, so it matches the drawn tube.
    std::vector<float> radii = PlantKit::_taper(count, r, 0.55f * r);
    // Swollen nodes on every second point.
    for (int k = 2; k <= count - 2; k += 2) radii[static_cast<size_t>(k)] *= 1.2f;
    lk.axis = path;
    lk.radii = radii;

    const V4 green = rgb(0.5f, 0.68f, 0.3f);
    // Marks where the stem's vertices begin. The speckle must follow the tube directly, before
    // leaves add vertices of their own; the ground comes earlier and stays clear.
    const int stem_from = pm.vertex_count();
    const V4 foot = big ? rgb(0.3f, 0.4f, 0.18f) : rgb(0.42f, 0.56f, 0.26f);
    const V4 upper = big ? rgb(0.5f, 0.66f, 0.3f) : rgb(0.62f, 0.8f, 0.38f);
    pm.tube(path, radii, PlantKit::_fade(count, foot, upper), big ? 8 : 6, false, 0.16f);
    // Purple blotches on the stem only.
    pm.speckle(stem_from, rgb(0.4f, 0.06f, 0.3f), big ? 0.55f : 0.3f, rng, big ? 0.9f : 0.85f);
    const float turn = U(rng) * TAU;

    const int lower = big ? 4 : 2;
    for (int i = 0; i < lower; ++i) {
        const float yaw = turn + TAU * static_cast<float>(i) / static_cast<float>(lower) + U(rng, -0.3f, 0.3f);
        // Each leaf draws its height inside its own slice, so they climb without bunching. With
        // four leaves and h = 3, leaf 1 lands between 0.1875 and 0.255 m.
        const float at = (static_cast<float>(i) + U(rng)) / static_cast<float>(lower);
        const glm::vec3 node = PlantKit::_on_path(path, h * fmix(0.04f, 0.13f, at));
        const float size = h * U(rng, 0.82f, 0.98f) * (big ? 1.0f : 0.55f);
        hogweed_leaf(pm, rng, node, yaw, size, r, big ? 5 : 3);
    }
    if (big) {
        for (int i = 0; i < 2; ++i) {
            const float yaw = turn + 0.9f + PI * static_cast<float>(i) + U(rng, -0.4f, 0.4f);
            const glm::vec3 node = PlantKit::_on_path(path, h * (0.4f + 0.13f * static_cast<float>(i)));
            hogweed_leaf(pm, rng, node, yaw, 0.42f * h, 0.7f * r, 3);
        }
    }

    const glm::vec3 hub = path.back();
    // The umbel leaves the pin alone, so it has to be placed here.
    pm.pin_at(hub);
    umbel(pm, rng, hub, spread, rise, big ? 12 : 9, big ? 6 : 4, 0.5f * r, big ? 3 : 2);

    const int arms = big ? 5 : 2;
    for (int i = 0; i < arms; ++i) {
        const float yaw = turn + 1.0f + TAU * static_cast<float>(i) / static_cast<float>(arms) + U(rng, -0.3f, 0.3f);
        const glm::vec3 node = PlantKit::_on_path(path, h * U(rng, 0.6f, 0.72f));
        const float small = spread * U(rng, 0.46f, 0.58f);
        const float reach = spread * U(rng, 1.1f, 1.3f);
        // No arm umbel rises above the look's height.
        const float tip_h = std::min(hub_h - spread * U(rng, 0.0f, 0.45f), h - 0.6f * small - 0.06f);
        // The height bound matters for short plants. At h = 3 the hub height is the lower limit;
        // at h = 1 an arm umbel of 0.0957 is held to 0.883, under the hub's 0.906.
        const glm::vec3 tip = glm::vec3(node.x, tip_h, node.z) + out(yaw) * reach;
        pm.pin_at(node);
        pm.tube({node, glm::mix(node, tip, 0.55f) + out(yaw) * reach * 0.2f, tip}, {0.36f * r, 0.28f * r, 0.22f * r},
                PlantKit::_fade(3, green, lightened(green, 0.12f)), 3, false);
        // No inner ring here, so the umbel switches to its larger discs; small plants also pass 0
        // rays.
        umbel(pm, rng, tip, small, 0.46f * small, big ? 7 : 5, 0, 0.32f * r, big ? 2 : 0);
    }
}

}  // namespace plant_looks
