// Street's junction chunks: at every node of the village map one 16 m square that joins the
// streets meeting there: footpaths along the arms, each arm's fences in its own theme up to a
// 5.2 m square round the centre, closed mouths with a yard where no street leaves, the river bank
// where a river street meets the node, corner props, street-name plates and the power poles with
// one lamp. The fences, yards and the bank are the straight-chunk builders, re-targeted onto the
// junction through the base transform. Also where the village's river water lies, for the grass.
#include <algorithm>
#include <cmath>

#include "engine/core/stable_hash.h"
#include "engine/core/utf8.h"
#include "game/run/village_map.h"
#include "game/world/street.h"
#include "game/world/street_draws.h"

using namespace street_draws;

namespace {

constexpr float two_pi = 6.28318530717958647692f;
const glm::vec3 up_y(0.0f, 1.0f, 0.0f);
constexpr const char* ARM_KEYS[4] = {"n", "e", "s", "w"};

// A zero vector in the plan means "no river" or "no bend"; this is the test for it.
bool is_set(const glm::vec3& v) { return glm::dot(v, v) > 0.0f; }

// The turn about the vertical that brings local −z onto the ground direction `dir`.
Basis facing(const glm::vec3& dir) { return Basis(up_y, std::atan2(-dir.x, -dir.z)); }

// World z becomes the grid's second component. Rounding absorbs float noise and the negative zeros
// that come from negating a direction.
GridDir grid_of(const glm::vec3& d) {
    return {static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.z))};
}

// Without a map the theme is "dacha". Callers check arms.has(key) before they ask.
std::string theme_of_arm(const VillageMap* map, const MapArms& arms, std::string_view key) {
    return map ? map->theme_of(arms.get(key)) : "dacha";
}

// A closed mouth takes the theme of the last street in the map's order that passes it; a dead end
// takes its one street's.
std::string closed_theme(const VillageMap* map, const MapArms& arms, const glm::vec3& u) {
    std::string theme = "dacha";
    if (!map) return theme;
    for (const auto& [key, street] : arms) {
        const std::string t = map->theme_of(street);
        // A dot product near zero means the street crosses the closed direction, so it passes this
        // mouth. At a dead end the one street may run straight away from the mouth and fail this
        // test, which is why the fallback below exists.
        if (t != "river" && std::fabs(glm::dot(Street::_jdir(key), u)) < 0.5f) theme = t;
    }
    if (theme == "dacha" && arms.size() == 1) theme = map->theme_of(arms.begin()->second);
    return theme;
}

// Whether streets leave the node along the river's own direction, against it, and to the land.
Street::JunctionPlan::River river_sides(const MapArms& arms, const glm::vec3& river_dir, const glm::vec3& water) {
    Street::JunctionPlan::River river;
    river.ahead = arms.has(VillageMap::dir_key(grid_of(river_dir)));
    river.behind = arms.has(VillageMap::dir_key(grid_of(-river_dir)));
    river.lane = arms.has(VillageMap::dir_key(grid_of(-water)));
    return river;
}

}  // namespace

// The map's grid y is the world's z.
glm::vec3 Street::_jdir(std::string_view key) {
    const GridDir d = VillageMap::dir_from_key(key);
    return {static_cast<float>(d.x), 0.0f, static_cast<float>(d.y)};
}

// The right-hand side of someone looking along u: north (0, 0, -1) gives east (1, 0, 0). Its
// negative is the left.
glm::vec3 Street::_jright(const glm::vec3& u) { return {-u.z, 0.0f, u.x}; }

std::string Street::plate_label(std::string_view name) {
    const std::string upper = utf8::to_upper(name);
    std::string out;
    out.reserve(upper.size());
    size_t pos = 0;
    while (pos < upper.size()) {
        const size_t start = pos;
        const char32_t cp = utf8::next(upper, pos);
        if (cp == U'«' || cp == U'»') continue;
        // The whole byte range of the code point is copied, so letters of several bytes stay
        // intact. utf8::next has moved pos to the following one.
        out.append(upper, start, pos - start);
    }
    return out;
}

void Street::build_junction_kit(std::string_view node, MeshKit& kit) {
    // The seed depends on the layout and the node alone, so a junction looks the same whatever
    // order junctions are built in. Without a village map the kit is left as it was.
    Random rng(stable_hash({layout_seed, "junction", node}));
    if (village_) _chunk_junction(kit, rng, node);
}

// Decides what stands where, without drawing geometry or random numbers. _chunk_junction and
// village_water both read this plan, so the visible river and the reported water rest on the same
// decisions. Without a map no arm is open, so the four mouths come out closed.
Street::JunctionPlan Street::plan_junction(std::string_view node) const {
    JunctionPlan plan;
    const MapArms arms = village_ ? village_->arms_of(node) : MapArms{};
    const auto theme_at = [&](std::string_view key) { return theme_of_arm(village_, arms, key); };

    // This is the street's own from–to direction, which may point into the node and so differ from
    // the arm's direction. It needs a map, and holds because it is called only for arms that
    // exist.
    const auto street_dir = [&](std::string_view key) {
        const GridDir d = village_->street(arms.get(key)).dir;
        return glm::vec3(static_cast<float>(d.x), 0.0f, static_cast<float>(d.y));
    };
    std::string first_river;
    for (const char* key : ARM_KEYS) {
        if (!arms.has(key) || theme_at(key) != "river") continue;
        first_river = key;
        plan.river_dir = street_dir(key);
        // Water lies to the left of the river street's own direction: for a street running north
        // it is to the west.
        plan.water = -_jright(plan.river_dir);
        plan.river = river_sides(arms, plan.river_dir, plan.water);
        break;
    }
    const bool wet = is_set(plan.water);
    // A river that turns here: a second river arm across the first, each water away from the
    // other arm and nothing leaving into either water.
    for (const char* key : ARM_KEYS) {
        if (!wet || key == first_river || !arms.has(key) || theme_at(key) != "river") continue;
        const glm::vec3 a = _jdir(first_river), b = _jdir(key);
        // An arm opposite the first is the same river going straight on, so the search continues.
        if (std::fabs(glm::dot(a, b)) > 0.5f) continue;
        const glm::vec3 dir = street_dir(key), water = -_jright(dir);
        // Take arms n and e, with the street coming in westward from e and leaving northward by n.
        // Its water is then west of the n arm and south of the e arm, so each lies away from the
        // other arm and the test passes.
        const bool outward = glm::dot(plan.water, b) < -0.5f && glm::dot(water, a) < -0.5f;
        // Any failed condition leaves bend_water at zero, and the node is then built as a straight
        // crossing of the first river.
        if (!outward || arms.has(VillageMap::dir_key(grid_of(-a))) || arms.has(VillageMap::dir_key(grid_of(-b)))) break;
        plan.bend_dir = dir;
        plan.bend_water = water;
        break;
    }
    const bool bent = is_set(plan.bend_water);

    for (int i = 0; i < 4; ++i) {
        JunctionPlan::Arm& arm = plan.arms[i];
        arm.key = ARM_KEYS[i];
        const glm::vec3 u = _jdir(arm.key), r = _jright(u);
        if (arms.has(arm.key)) {
            arm.street = arms.get(arm.key);
            arm.theme = theme_at(arm.key);
            if (plan.lamp_key.empty()) plan.lamp_key = arm.key;  // poles stand on every arm
            if (arm.theme == "river") continue;  // the river crossing stands there
            // fence[0] is the left side of the arm and fence[1] the right, seen from the centre
            // outward. A side that looks onto the water gets no fence.
            for (int side : {-1, 1})
                arm.fence[side > 0] = !(wet && glm::dot(static_cast<float>(side) * r, plan.water) > 0.5f);
        } else {
            // A missing arm stays open toward the water and along the river, where the bank runs
            // on past the square. The remaining missing arms are closed.
            const bool into_river = glm::dot(plan.water, u) > 0.5f;
            const bool along_river = wet && std::fabs(glm::dot(u, plan.river_dir)) > 0.5f;
            arm.closed = !into_river && !along_river;
            if (arm.closed) arm.theme = closed_theme(village_, arms, u);
        }
    }
    for (int c = 0; c < 4; ++c) {
        JunctionPlan::Corner& corner = plan.corners[c];
        corner.k1 = ARM_KEYS[c];
        corner.k2 = ARM_KEYS[(c + 1) % 4];
        // The diagonal is the sum of two unit directions, so its dot product with a water
        // direction is 1 or -1. A straight river removes the two corners on its water side; a bend
        // leaves just the inner one.
        const glm::vec3 diag = _jdir(corner.k1) + _jdir(corner.k2);
        if ((wet && glm::dot(diag, plan.water) > 0.5f) || (bent && glm::dot(diag, plan.bend_water) > 0.5f)) {
            corner.skipped = true;
            continue;
        }
        corner.theme = "dacha";
        // The second key is checked last, so its theme wins when both arms are open and neither is
        // a river.
        for (const std::string& key : {corner.k1, corner.k2})
            if (arms.has(key) && theme_at(key) != "river") corner.theme = theme_at(key);
        // plate1 stays empty when neither arm is open, and the chunk builder then puts up no post.
        // If only one arm is open, its street takes plate1.
        if (arms.has(corner.k1)) {
            corner.plate1 = arms.get(corner.k1);
            corner.plate1_key = corner.k1;
            corner.plate2 = arms.get(corner.k2);
        } else if (arms.has(corner.k2)) {
            corner.plate1 = arms.get(corner.k2);
            corner.plate1_key = corner.k2;
        }
    }
    return plan;
}

// Each entry holds min x, min z, max x, max z in map coordinates. Junction bands are added to the
// street bands, then touching pieces are merged.
std::vector<glm::vec4> Street::village_water() const {
    std::vector<glm::vec4> out;
    if (!village_) return out;
    // The band beside a walk line from `origin` along `along` (t0..t1 of it), toward `water`.
    const auto band = [&out](const glm::vec2& origin, const glm::vec2& along, const glm::vec2& water, float t0,
                             float t1) {
        // Two opposite corners are enough, and min and max sort them whichever way the street
        // runs. This holds for directions along the axes, hence the is_grid() check below.
        const glm::vec2 a = origin + along * t0 + water * RIVER_SHORE_X;
        const glm::vec2 b = origin + along * t1 + water * RIVER_FAR_X;
        out.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    };
    const auto at = [this](std::string_view node) {
        const MapPoint p = village_->node_pos(node);
        return glm::vec2(static_cast<float>(p.x), static_cast<float>(p.y));
    };
    const float half = chunk_length / 2.0f;
    for (const std::string& id : village_->street_ids) {
        const VillageStreet s = village_->street(id);
        if (s.theme != "river" || !s.dir.is_grid()) continue;
        // The vector (u.y, -u.x) passed below is the flat form of -_jright, so streets and
        // junctions put the water on the same side.
        const glm::vec2 u(static_cast<float>(s.dir.x), static_cast<float>(s.dir.y));
        // Junction squares cover half a chunk at both ends, so with 16 m chunks a 64 m street
        // contributes 8 to 56.
        band(at(s.from), u, glm::vec2(u.y, -u.x), half, static_cast<float>(s.length) - half);
    }
    const auto flat = [](const glm::vec3& v) { return glm::vec2(v.x, v.z); };
    for (const std::string& node : village_->node_ids) {
        const JunctionPlan plan = plan_junction(node);
        if (!is_set(plan.water)) continue;
        if (is_set(plan.bend_water)) {
            // Round a bend: the first river's band also holds the outer corner, out to the far
            // bank's reach; the second's runs on as far as its bank pieces.
            const bool on_a = glm::dot(plan.bend_water, plan.river_dir) > 0.0f;
            band(at(node), flat(plan.river_dir), flat(plan.water), on_a ? -half : -RIVER_FAR_X,
                 on_a ? RIVER_FAR_X : half);
            const bool on_b = glm::dot(plan.water, plan.bend_dir) > 0.0f;
            const float run = half + RIVER_RUN_ON;
            band(at(node), flat(plan.bend_dir), flat(plan.bend_water), on_b ? -half : -run, on_b ? run : half);
            continue;
        }
        // Where a street carries the river on, the band stops at the square's edge and the
        // street's band takes over. Where none does, it covers the run-on pieces that
        // _junction_river draws.
        const float ahead = plan.river.ahead ? half : half + RIVER_RUN_ON;
        const float behind = plan.river.behind ? half : half + RIVER_RUN_ON;
        band(at(node), flat(plan.river_dir), flat(plan.water), -behind, ahead);
    }
    // A river runs on through its junctions: pieces that touch end to end become one.
    constexpr float eps = 1e-3f;
    // The search starts again after each merge, because the grown rectangle may now touch one that
    // was already passed over. Each merge removes an entry, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < out.size() && !joined; ++i)
            for (size_t j = i + 1; j < out.size() && !joined; ++j) {
                const glm::vec4 a = out[i], b = out[j];
                const bool same_x = std::fabs(a.x - b.x) < eps && std::fabs(a.z - b.z) < eps;
                const bool same_y = std::fabs(a.y - b.y) < eps && std::fabs(a.w - b.w) < eps;
                const bool touch_y = a.y <= b.w + eps && b.y <= a.w + eps;
                const bool touch_x = a.x <= b.z + eps && b.x <= a.z + eps;
                // Merging needs equal extents on one axis, so the union is still a rectangle. With
                // the same x range, z 8 to 56 and 56 to 72 become 8 to 72.
                if ((same_x && touch_y) || (same_y && touch_x)) {
                    out[i] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
    }
    return out;
}

// Random numbers are taken in call order, so an extra draw in one step changes the steps after it
// in this junction. Other junctions have their own seed.
void Street::_chunk_junction(MeshKit& k, Random& rng, std::string_view node) {
    const float L = chunk_length;
    const MapArms arms = village_->arms_of(node);
    const JunctionPlan plan = plan_junction(node);
    // The chunk's origin is the middle of its south edge, and the square runs from z = 0 to -L.
    const glm::vec3 centre(0.0f, 0.0f, -L / 2.0f);

    _junction_paths(k, arms, centre);
    if (is_set(plan.bend_water)) {
        _junction_bend(k, rng, centre, plan);
    } else if (is_set(plan.water)) {
        _junction_river(k, rng, arms, centre, plan.river_dir, plan.water);
    }

    for (const JunctionPlan::Arm& arm : plan.arms) {
        const glm::vec3 u = _jdir(arm.key), r = _jright(u);
        for (int side : {-1, 1}) {
            if (!arm.fence[side > 0]) continue;
            const glm::vec3 off = FENCE_X * static_cast<float>(side) * r;
            // Starting 2.6 from the centre keeps the middle square clear. side can be passed on
            // unchanged because the builder's local +x falls on r when the line runs along u.
            _fence_line(k, rng, arm.theme, centre + 2.6f * u + off, centre + (L / 2.0f) * u + off, side);
        }
        if (arm.closed) _junction_closed(k, rng, arms, centre, u);
    }

    for (const JunctionPlan::Corner& corner : plan.corners) {
        if (corner.skipped) continue;
        const glm::vec3 u1 = _jdir(corner.k1), u2 = _jdir(corner.k2);
        _junction_corner(k, rng, corner.theme, centre, u1 + u2);
        if (corner.plate1.empty()) continue;
        const bool first_on_k1 = corner.plate1_key == corner.k1;
        // The first direction belongs to plate1's street, so the pair is swapped when that street
        // lies on k2.
        _name_plates(k, centre, first_on_k1 ? u1 : u2, first_on_k1 ? u2 : u1, corner.plate1, corner.plate2);
    }

    _junction_poles(k, node, arms, centre);
    base_ = Transform3D();
    _home(k);
}

void Street::_junction_paths(MeshKit& k, const MapArms& arms, const glm::vec3& centre) const {
    const float L = chunk_length;
    const float y = 0.026f, w = path_half_width, soft = 0.3f;
    const Color& edge = ground_color;
    k.flag = {static_cast<float>(KIND_GROUND), 0.0f};
    for (const char* key : {"n", "s", "e", "w"}) {
        if (!arms.has(key)) continue;
        const std::string_view kv(key);
        // Eight one-metre steps lead from the centre to the edge of a 16 m square.
        for (int i = 0; i < 8; ++i) {
            const float fi = static_cast<float>(i);
            if (kv == "n" || kv == "s") {
                const float sign = kv == "n" ? -1.0f : 1.0f;
                const float z0 = centre.z + sign * fi, z1 = centre.z + sign * (fi + 1.0f);
                const float x0 = path_x(z0, L), x1 = path_x(z1, L);
                k.quad({x0 - w, y, z0}, {x0 + w, y, z0}, {x1 + w, y, z1}, {x1 - w, y, z1}, C_DIRT, up_y);
                // The side strips fade from dirt to the ground colour over 0.3 m, so the path has
                // no hard border.
                k.quad_colors({x0 - w - soft, y, z0}, {x0 - w, y, z0}, {x1 - w, y, z1}, {x1 - w - soft, y, z1}, edge,
                              C_DIRT, C_DIRT, edge, up_y);
                k.quad_colors({x0 + w, y, z0}, {x0 + w + soft, y, z0}, {x1 + w + soft, y, z1}, {x1 + w, y, z1}, C_DIRT,
                              edge, edge, C_DIRT, up_y);
            } else {
                const float sign = kv == "e" ? 1.0f : -1.0f;
                const float xa = sign * fi, xb = sign * (fi + 1.0f);
                // This is the north–south curve given a quarter turn. The centre samples
                // path_x(-L/2) on both axes; with L = 16 the west edge samples -16 like the north
                // edge, and the east edge samples 0 like the south edge.
                const float za = centre.z - path_x(xa - L / 2.0f, L), zb = centre.z - path_x(xb - L / 2.0f, L);
                k.quad({xa, y, za - w}, {xa, y, za + w}, {xb, y, zb + w}, {xb, y, zb - w}, C_DIRT, up_y);
                k.quad_colors({xa, y, za - w - soft}, {xa, y, za - w}, {xb, y, zb - w}, {xb, y, zb - w - soft}, edge,
                              C_DIRT, C_DIRT, edge, up_y);
                k.quad_colors({xa, y, za + w}, {xa, y, za + w + soft}, {xb, y, zb + w + soft}, {xb, y, zb + w}, C_DIRT,
                              edge, edge, C_DIRT, up_y);
            }
        }
    }
    // The trodden centre: a wavy fan with a soft rim under it.
    glm::vec3 rim[13], outer[13];
    for (int i = 0; i <= 12; ++i) {
        // The modulo makes point 12 identical to point 0, so the fan closes without a crack. The
        // radius waves between 1.18 and 1.42: at i = 1 the sine is 1, at i = 3 it is -1.
        const float a = two_pi * static_cast<float>(i % 12) / 12.0f;
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        const float radius = 1.3f + 0.12f * std::sin(3.0f * a);
        rim[i] = centre + dir * radius;
        outer[i] = centre + dir * (radius + 0.45f);
    }
    // The heights are layered to stop flicker: soft rim at 0.022, arm paths at 0.026, trodden
    // centre at 0.030.
    const glm::vec3 fan_y(0.0f, 0.030f, 0.0f), rim_y(0.0f, 0.022f, 0.0f);
    for (int i = 0; i < 12; ++i) k.tri(centre + fan_y, rim[i] + fan_y, rim[i + 1] + fan_y, C_DIRT, up_y);
    for (int i = 0; i < 12; ++i)
        k.quad_colors(rim[i] + rim_y, rim[i + 1] + rim_y, outer[i + 1] + rim_y, outer[i] + rim_y, C_DIRT, C_DIRT, edge,
                      edge, up_y);
    k.flag = {0.0f, 0.0f};
}

// Draws one straight fence from a to b with a builder made for straight chunks. It returns with
// base_ and k.xf at identity, so a caller working in its own frame must set that frame after this
// call, not before.
void Street::_fence_line(MeshKit& k, Random& rng, std::string_view theme, const glm::vec3& a, const glm::vec3& b,
                         int side) {
    glm::vec3 dir = b - a;
    const float length = glm::length(dir);
    // Very short lines are dropped before the division by length and before any random draw.
    if (length < 0.2f) return;
    dir /= length;
    const Basis basis = facing(dir);
    // Where the theme's builder draws its fence on a straight chunk, so that it lands on a–b.
    const bool concrete = theme == "garages" || theme == "construction";
    const float offset = concrete ? FENCE_X + 0.05f : theme == "river" ? 2.35f : FENCE_X;
    // The builder draws at local x = side * offset, from z = 0 to -length. Moving the origin back
    // by that offset puts the fence on a, and the turn runs it to b. The offset must therefore
    // match the builder's own.
    base_ = Transform3D(basis, a - basis.xform({static_cast<float>(side) * offset, 0.0f, 0.0f}));
    k.xf = base_;
    if (concrete) {
        _fence_concrete(k, rng, side, 0.0f, -length);
    } else if (theme == "river") {
        _rail(k, rng, side, 0.0f, -length);
    } else {
        const Color paint = pick(rng, FENCE_COLORS());
        _fence_wood(k, rng, side, 0.0f, -length, paint);
    }
    base_ = Transform3D();
    k.xf = base_;
}

void Street::_junction_closed(MeshKit& k, Random& rng, const MapArms& arms, const glm::vec3& centre,
                              const glm::vec3& u) {
    const glm::vec3 r = _jright(u);
    const std::string theme = closed_theme(village_, arms, u);

    const glm::vec3 mouth = centre + 2.6f * u;
    _fence_line(k, rng, theme, mouth - FENCE_X * r, mouth + FENCE_X * r, 1);

    // The yard frame: local −x out along u, local +z along −r; side −1 stands out there facing in.
    base_ = Transform3D(facing(r), centre);
    k.xf = base_;
    if (theme == "garages") {
        const int first = I(rng, 12, 160);
        _garage(k, rng, -1, 0.0f, 3.6f, false, first);
        const int second = I(rng, 12, 160);
        _garage(k, rng, -1, -3.7f, 3.6f, false, second);
        // Values are drawn into locals ahead of the calls, since the order in which function
        // arguments are evaluated is unspecified and would change the seeded result.
        const bool open = rng.chance(0.3);
        const int third = I(rng, 12, 160);
        _garage(k, rng, -1, 3.7f, 3.6f, open, third);
    } else if (theme == "construction") {
        _slab_stack(k, rng, {-6.0f, 0.0f, 1.0f}, 1.4f, 4);
        _heap(k, rng, {-8.5f, 0.0f, -3.0f}, 2.2f, 1.8f, C_SAND);
        _cabin(k, rng, {-6.4f, 0.0f, -5.0f}, -1);
    } else {
        _house(k, rng, -1, U(rng, -1.0f, 1.0f));
        _bush(k, rng, {-3.6f, 0.0f, 3.4f}, 0.7f);
        if (rng.chance(0.6)) _birch(k, rng, {-4.2f, 0.0f, -4.6f});
    }
    base_ = Transform3D();
    _home(k);
}

void Street::_junction_corner(MeshKit& k, Random& rng, std::string_view theme, const glm::vec3& centre,
                              const glm::vec3& diag) const {
    // diag is not of unit length: its parts are 1 or -1, so the spot lies 5.4 m out along both
    // axes. The poplar at 9.0 stands 1 m beyond both edges of a 16 m square.
    const glm::vec3 spot = centre + 5.4f * diag;
    if (theme == "garages") {
        const float ox = U(rng, -0.5f, 0.5f);
        const float oz = U(rng, -0.5f, 0.5f);
        const int count = I(rng, 2, 4);
        _tyres(k, spot + glm::vec3(ox, 0.0f, oz), count);
        if (rng.chance(0.5)) _drum(k, spot + glm::vec3(0.9f, 0.0f, -0.6f), C_RUST);
        _poplar(k, rng, centre + 9.0f * diag);
    } else if (theme == "construction") {
        const float r = U(rng, 1.2f, 1.8f);
        const float h = U(rng, 0.9f, 1.4f);
        _heap(k, rng, spot, r, h, {0.56f, 0.55f, 0.52f, 1.0f});
    } else {
        if (rng.chance(0.55)) {
            const float ox = U(rng, -0.8f, 0.8f);
            const float oz = U(rng, -0.8f, 0.8f);
            _birch(k, rng, spot + glm::vec3(ox, 0.0f, oz));
        }
        // The bush is placed whether or not a birch was, so a corner of this kind is not left
        // bare.
        const float ox = U(rng, -1.2f, 1.2f);
        const float oz = U(rng, -1.2f, 1.2f);
        const float r = U(rng, 0.55f, 0.9f);
        _bush(k, rng, spot + glm::vec3(ox, 0.0f, oz), r);
    }
}

void Street::_junction_river(MeshKit& k, Random& rng, const MapArms& arms, const glm::vec3& centre,
                             const glm::vec3& river_dir, const glm::vec3& water) {
    const float L = chunk_length, half = L / 2.0f;
    const Basis basis = facing(river_dir);
    const JunctionPlan::River sides = river_sides(arms, river_dir, water);
    const bool ahead = sides.ahead, behind = sides.behind;

    // A river that ends here runs on 32 m past the square, so its water has no edge in view.
    std::vector<float> shifts = {0.0f};
    // Negative shifts move pieces ahead along the river. With L = 16, shift 0 covers -8 to 8 from
    // the centre, -16 covers 8 to 24 and -32 covers 24 to 40.
    if (!ahead) shifts.insert(shifts.end(), {-L, -2.0f * L});
    if (!behind) shifts.insert(shifts.end(), {L, 2.0f * L});
    for (float shift : shifts) {
        base_ = Transform3D(basis, centre - river_dir * (half + shift));
        k.xf = base_;
        const int variant = I(rng, 0, 5);
        _river_bank(k, rng, variant);
    }
    base_ = Transform3D();
    k.xf = base_;

    const glm::vec3 land = -water;
    const glm::vec3 rail_at = centre + 2.35f * land;
    if (sides.lane) {
        // The rail is split to leave an opening from -FENCE_X to FENCE_X where the lane comes in.
        // These lines run along river_dir with side 1, which puts local +x on the land side.
        _fence_line(k, rng, "river", rail_at - half * river_dir, rail_at - FENCE_X * river_dir, 1);
        _fence_line(k, rng, "river", rail_at + FENCE_X * river_dir, rail_at + half * river_dir, 1);
    } else {
        _fence_line(k, rng, "river", rail_at - half * river_dir, rail_at + half * river_dir, 1);
    }
    if (!ahead) _fence_line(k, rng, "river", rail_at + half * river_dir, rail_at + (half + 2.0f * L) * river_dir, 1);
    if (!behind) _fence_line(k, rng, "river", rail_at - (half + 2.0f * L) * river_dir, rail_at - half * river_dir, 1);

    if (!ahead || !behind) {
        // The willow stands on land at an end of the river: behind the centre if the street goes
        // on ahead, otherwise ahead of it, also when both ends are open.
        const glm::vec3 pos = centre + 5.5f * land + (ahead ? -4.0f : 4.0f) * river_dir;
        _willow(k, rng, pos, 1.0f);
    }
}

// Both rivers' banks through the square, each with its near shore only up to where the other's
// water begins; two pieces of open water and far bank each round the outside of the bend; the
// water of the far corner; and the land's rail turning the inner corner. No willow: neither
// river ends here.
void Street::_junction_bend(MeshKit& k, Random& rng, const glm::vec3& centre, const JunctionPlan& plan) {
    const float L = chunk_length, half = L / 2.0f;
    struct Run {
        glm::vec3 dir, water;
    };
    const Run rivers[2] = {{plan.river_dir, plan.water}, {plan.bend_dir, plan.bend_water}};
    for (int i = 0; i < 2; ++i) {
        const Run& r = rivers[i];
        // The other river's water lies ahead along this one's pieces, or behind them.
        const bool toward = glm::dot(rivers[1 - i].water, r.dir) > 0.0f;
        const Basis basis = facing(r.dir);
        base_ = Transform3D(basis, centre - r.dir * half);
        k.xf = base_;
        // Local z is 0 at the rear edge and -half at the centre. The other river's water begins
        // RIVER_WATER_X from the centre, so the shore is cut at -(half - RIVER_WATER_X) when that
        // water lies behind, or at -(half + RIVER_WATER_X) when it lies ahead.
        const float shore_from = toward ? 0.0f : -(half - RIVER_WATER_X);
        const float shore_to = toward ? -(half + RIVER_WATER_X) : -L;
        const int variant = I(rng, 0, 5);
        _river_bank(k, rng, variant, shore_from, shore_to);
        for (float step : {1.0f, 2.0f}) {
            // The extra pieces go toward the other river's water, the outer side of the bend. On
            // the opposite side this river's own street carries on.
            const float shift = toward ? -step * L : step * L;
            base_ = Transform3D(basis, centre - r.dir * (half + shift));
            k.xf = base_;
            const int v = I(rng, 0, 5);
            _river_bank(k, rng, v, 0.0f, 0.0f);
        }
    }
    base_ = Transform3D();
    k.xf = base_;

    // The far corner, beyond both rivers' run-on pieces, out to where their open water ends.
    const glm::vec3 wa = plan.water, wb = plan.bend_water;
    // With L = 16, near is 8 + 32 = 40, where the last run-on pieces end.
    const float near = half + 2.0f * L, far = 74.0f;
    const glm::vec3 lift(0.0f, 0.04f, 0.0f);
    k.flag = {static_cast<float>(KIND_WATER), 0.55f};
    k.quad(centre + near * wa + near * wb + lift, centre + far * wa + near * wb + lift,
           centre + far * wa + far * wb + lift, centre + near * wa + far * wb + lift, C_METAL, up_y);
    k.flag = {0.0f, 0.0f};

    // The rails of both rivers' land sides meet at the inner corner of the bend.
    const glm::vec3 corner = centre - 2.35f * (wa + wb);
    for (const Run& r : rivers) {
        // The exact comparison works because r.water is a copy of one of the two vectors.
        const glm::vec3 arm = r.water == wa ? -wb : -wa;  // the way this river's street leaves
        // The rail begins 2.35 from the centre and is half - 2.35 long, so it ends at the edge of
        // the square.
        glm::vec3 p = corner, q = corner + (half - 2.35f) * arm;
        // The line has to follow the river's own direction; with side 1, the reverse order would
        // put the builder's local +x on the water side.
        if (glm::dot(q - p, r.dir) < 0.0f) std::swap(p, q);
        _fence_line(k, rng, "river", p, q, 1);
    }
}

void Street::_name_plates(MeshKit& k, const glm::vec3& centre, const glm::vec3& u1, const glm::vec3& u2,
                          std::string_view street1, std::string_view street2) const {
    const glm::vec3 post = centre + 2.95f * (u1 + u2);
    k.cyl(post, post + glm::vec3(0.0f, 2.15f, 0.0f), 0.035f, 0.03f, darkened(C_METAL, 0.35f), 4, true);
    struct Plate {
        std::string_view street;
        glm::vec3 along, facing;
        float height;
    };
    // The plates hang 0.33 apart in height and are 0.17 tall, so they clear each other where they
    // cross at the post.
    const Plate plates[2] = {{street1, u1, u2, 1.95f}, {street2, u2, u1, 1.62f}};
    for (const Plate& p : plates) {
        if (p.street.empty()) continue;
        const std::string label = plate_label(village_ ? village_->name_of(p.street) : std::string(p.street));
        const float px = 0.017f;
        const float width = MeshKit::text_width(label, px) + 0.1f;
        // This is the reading direction for someone facing the plate. u1 and u2 must be horizontal
        // and perpendicular for the plate to line up.
        const glm::vec3 right = glm::normalize(glm::cross(-p.facing, up_y));
        const float s = glm::dot(right, p.along) > 0.0f ? 1.0f : -1.0f;
        // s turns the shift toward the plate's street, so the plate extends along it and overlaps
        // the post by 0.06, however long the name is.
        const glm::vec3 mid = post + 0.04f * p.facing + glm::vec3(0.0f, p.height, 0.0f) + (width / 2.0f - 0.06f) * s * right;
        const glm::vec3 size = glm::abs(p.along) * width + glm::abs(p.facing) * 0.02f + glm::vec3(0.0f, 0.17f, 0.0f);
        // The box is 0.02 thick and set back 0.01, so its front is at mid. The coloured field is
        // 0.002 in front of that and the text 0.004, which keeps the layers from flickering.
        k.box(mid - 0.01f * p.facing, size, {0.94f, 0.94f, 0.9f, 1.0f});
        k.rect(mid + 0.002f * p.facing, right * (width / 2.0f - 0.02f), up_y * 0.067f, {0.16f, 0.3f, 0.62f, 1.0f});
        k.text(label, mid + 0.004f * p.facing - (width / 2.0f - 0.05f) * right + glm::vec3(0.0f, 0.06f, 0.0f), right, up_y,
               px, {0.96f, 0.96f, 0.92f, 1.0f});
    }
}

void Street::_junction_poles(MeshKit& k, std::string_view node, const MapArms& arms, const glm::vec3& centre) const {
    const float L = chunk_length;
    const Color wood = darkened(C_WOOD_GREY, 0.15f);
    bool lamp_done = false;
    for (const char* key : ARM_KEYS) {
        if (!arms.has(key)) continue;
        const glm::vec3 u = _jdir(key), r = _jright(u);
        // On the right of the street's own from–to direction, where its chunks carry their poles.
        const VillageStreet* street = village_->find_street(arms.get(key));
        // If the street starts here, u is its own direction and its right is r. If it ends here, u
        // points against it and its right is -r.
        const float side = street && street->from == node ? 1.0f : -1.0f;
        const glm::vec3 foot = centre + 3.25f * u + 3.05f * side * r;
        const glm::vec3 top = foot + glm::vec3(0.04f, 6.6f, 0.03f);
        const auto along = [&](float h) { return foot + (top - foot) * (h / 6.6f); };
        k.cyl(foot, top, 0.11f, 0.08f, wood, 6, true);
        const glm::vec3 arm_at = along(6.2f);
        k.box(arm_at, glm::abs(u) * 0.09f + glm::abs(r) * 1.3f + glm::vec3(0.0f, 0.09f, 0.0f), darkened(wood, 0.12f));
        for (float sg : {-0.5f, 0.5f}) {
            const glm::vec3 ins = arm_at + sg * r + glm::vec3(0.0f, 0.04f, 0.0f);
            k.cyl(ins + glm::vec3(0.0f, 0.08f, 0.0f), ins + glm::vec3(0.0f, 0.2f, 0.0f), 0.05f, 0.03f, C_WHITE, 5, true);
            // The wire ends at the square's edge at a height of 5.86, while it leaves the
            // insulator at 6.2 + 0.04 + 0.17 = 6.41. The straight rod thus drops 0.55, like a
            // sagging line.
            const glm::vec3 end = centre + (L / 2.0f) * u + (3.05f * side + sg) * r + glm::vec3(0.0f, 5.86f, 0.0f);
            k.rod(ins + glm::vec3(0.0f, 0.17f, 0.0f), end, 0.012f, C_DARK, 3);
        }
        // Just the first open arm in n, e, s, w order carries a lamp, the same arm that
        // plan_junction stores as lamp_key. The check comes after the wires so that the other
        // poles still get theirs.
        if (lamp_done) continue;
        lamp_done = true;
        // The lamp hangs 1 m from the pole toward the middle of the street.
        const glm::vec3 lamp = foot - side * r + glm::vec3(0.0f, 5.84f, 0.0f);
        k.rod(along(5.5f), lamp + glm::vec3(0.0f, 0.18f, 0.0f), 0.028f, darkened(C_METAL, 0.3f), 4);
        k.cyl(lamp + glm::vec3(0.0f, 0.2f, 0.0f), lamp, 0.05f, 0.24f, {0.3f, 0.4f, 0.38f, 1.0f}, 7, false);
        // The lamp flag covers the glowing disc and bulb, not the shade, and is cleared before the
        // next pole.
        k.flag = {static_cast<float>(KIND_LAMP), 0.0f};
        k.disc(lamp + glm::vec3(0.0f, 0.03f, 0.0f), -up_y, 0.2f, C_WHITE, 7);
        k.ball(lamp - glm::vec3(0.0f, 0.02f, 0.0f), {0.07f, 0.09f, 0.07f}, C_WHITE, 5, 3);
        k.flag = {0.0f, 0.0f};
    }
}
