/*
 * Builds plant meshes on demand, keeps them by key, and makes the materials they are drawn with. A
 * request becomes a text key; if the cache has no entry, a recipe draws into a PlantMesh and
 * _finish commits and stores the result. Recipes take their random numbers from a generator seeded
 * with that key, so a look does not depend on the order in which looks are asked for. Parameters
 * set through set_param are also remembered here, which is how cut_material can copy them. The
 * small helpers at the end are shared by the recipes, and adding or moving a random draw in one
 * changes every later draw of that plant.
 */
#include "game/strike/plant_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/stable_hash.h"
#include "engine/render/render_server.h"
#include "game/strike/plant_looks.h"

namespace {

constexpr float PI = 3.14159265359f;
constexpr float TAU = 2.0f * PI;

// The state behind all the class-level methods. Looks sit behind unique_ptr, so the references
// handed out stay good while the cache grows.
struct KitState {
    std::map<std::string, std::unique_ptr<PlantKit::Look>> cache;
    int builds = 0;
    MaterialHandle still;
    MaterialHandle breeze;
    // What was set on each kit material, keyed by the handle's slot and generation.
    std::map<std::pair<uint32_t, uint32_t>, std::map<std::string, ShaderParamValue>> params;
    uint64_t material_serial = 0;  // the server the materials above belong to
};

KitState& kit() {
    static KitState state;
    return state;
}

// Materials belong to one server: a restarted one gets its shared materials afresh.
void forget_stale_materials() {
    // Without an active server nothing is dropped, since there is nothing to compare with. Looks
    // are not touched either way: their mesh data does not belong to a server.
    RenderServer* rs = RenderServer::get_active();
    KitState& k = kit();
    if (!rs || k.material_serial == rs->get_serial()) return;
    k.material_serial = rs->get_serial();
    k.still = {};
    k.breeze = {};
    k.params.clear();
}

// C++ gives a negative remainder for a negative variant, hence the second step: with count 5, -1
// gives -1, then 4, and 7 gives 2. The count must be above zero.
int wrap_variant(int variant, int count) { return ((variant % count) + count) % count; }

std::string hex_color(const glm::vec4& c) {
    // Clamping comes first so each channel fits two hex digits: 0.5 becomes 127.5, rounds to 128
    // and prints as 80. Colours that round to the same bytes share a key.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return str_printf("%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// The span and share along a rising polyline for a height, as the look queries read it.
void span_at(const std::vector<glm::vec3>& path, float y, size_t& i, float& t) {
    // Needs at least two points with rising y. The loop stops at the last span, so i + 1 stays a
    // valid index, and t is clamped, so heights off either end give the end point. For y values 0,
    // 0.5 and 1, a height of 0.6 gives i = 1 and t = 0.2. The 0.0001 floor avoids dividing by zero
    // when two points share a height.
    i = 0;
    while (i + 2 < path.size() && path[i + 1].y < y) ++i;
    t = std::clamp((y - path[i].y) / std::max(path[i + 1].y - path[i].y, 0.0001f), 0.0f, 1.0f);
}

MaterialHandle new_shader_material(const char* path) {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return {};
    const MaterialHandle m = rs->material_create_shader(path);
    // Leaves are single sheets: both sides draw.
    RenderState state = rs->material_get_state(m);
    state.cull = CullMode::Disabled;
    rs->material_set_state(m, state);
    return m;
}

// Dandelions come in twice the variants: flowers and seed clocks.
int variant_count(std::string_view kind) { return kind == "dandelion" ? 10 : PlantKit::VARIANTS; }

}  // namespace

const std::vector<std::string>& PlantKit::KINDS() {
    static const std::vector<std::string> kinds{"grass_tuft", "nettle", "dandelion", "burdock",
                                                "thistle",    "reed",   "fork_bush", "hogweed"};
    return kinds;
}

// A cut material takes over only the names listed here, so a new per-stalk parameter has to be
// added for the cut pieces to keep it.
const std::vector<std::string>& PlantKit::PARAMS() {
    static const std::vector<std::string> params{"tint",  "plant_height", "lean", "shake",      "wind_strength",
                                                 "wind_phase", "flutter", "push", "under_tint", "in_reach"};
    return params;
}

// Outside the axis the sideways offset of the nearest end is kept, but y is put back to the height
// asked for. _on_path differs here: it returns the end point itself.
glm::vec3 PlantKit::Look::axis_at(float y) const {
    if (axis.size() < 2) return {0.0f, y, 0.0f};
    size_t i;
    float t;
    span_at(axis, y, i, t);
    glm::vec3 p = glm::mix(axis[i], axis[i + 1], t);
    p.y = y;
    return p;
}

float PlantKit::Look::radius_at(float y) const {
    // The radii are read with the axis's span index, so the two lists must pair up one to one;
    // otherwise a fixed radius is returned.
    if (radii.size() < 2 || radii.size() != axis.size()) return 0.015f;
    size_t i;
    float t;
    span_at(axis, y, i, t);
    return radii[i] + (radii[i + 1] - radii[i]) * t;
}

bool PlantKit::has_look(std::string_view kind) {
    for (const std::string& k : KINDS())
        if (k == kind) return true;
    return false;
}

int PlantKit::build_count() { return kit().builds; }

void PlantKit::warm_up() {
    for (const char* kind : {"grass_tuft", "nettle", "dandelion", "burdock", "thistle", "reed"}) {
        for (int variant = 0; variant < variant_count(kind); ++variant) look(kind, variant);
    }
}

// Destroys the cached looks, so references obtained earlier from look, hogweed or plain must not
// be used afterwards. The build count restarts at zero too.
void PlantKit::_drop_all() { kit() = KitState(); }

// The variant is wrapped by the kind's own count, so "nettle" with 7 gives nettle/2 while
// "dandelion" with 7 stays dandelion/7.
std::string PlantKit::look_key(const std::string& kind, int variant) {
    return str_printf("%s/%d", kind.c_str(), wrap_variant(variant, variant_count(kind)));
}

std::string PlantKit::hogweed_key(float height, float radius, int variant) {
    return str_printf("hogweed/%.2f/%.3f/%d", height, radius, wrap_variant(variant, VARIANTS));
}

std::string PlantKit::plain_key(float height, float radius, const glm::vec4& stem, const glm::vec4& leaf, bool paired,
                                int pairs) {
    return str_printf("plain/%.2f/%.3f/%s/%s/%s/%d", height, radius, hex_color(stem).c_str(), hex_color(leaf).c_str(),
                      paired ? "true" : "false", pairs);
}

// The root is shaded before commit so that the shading is part of the stored data. The shaded
// height is 0.3 of the plant but at most 20 cm: a 0.5 m plant gets 15 cm, a 1.1 m one 20 cm. The
// look moves to the heap before it is cached, so ref still points at it after the unique_ptr moves
// into the map.
PlantKit::Look& PlantKit::_finish(const std::string& key, PlantMesh& pm, Look look) {
    pm.shade_root(std::min(0.2f, look.height * 0.3f), 0.55f, 0.25f);
    look.data = pm.commit();
    look.triangles = pm.triangle_count();
    auto owned = std::make_unique<Look>(std::move(look));
    Look& ref = *owned;
    kit().cache[key] = std::move(owned);
    ++kit().builds;
    return ref;
}

const PlantKit::Look& PlantKit::look(const std::string& kind, int variant) {
    const std::string key = look_key(kind, variant);
    auto it = kit().cache.find(key);
    if (it != kit().cache.end()) return *it->second;
    Random rng(stable_hash({key}));
    PlantMesh pm;
    Look lk;
    // The name is stored as asked for, even when the fallback at the end draws a nettle.
    lk.kind = kind;
    if (kind == "nettle") {
        plant_looks::nettle(pm, lk, rng);
    } else if (kind == "grass_tuft") {
        plant_looks::grass_tuft(pm, lk, rng);
    } else if (kind == "dandelion") {
        // The recipe has to see the same wrapped number as the key, so the 10 here must agree with
        // variant_count for dandelions.
        plant_looks::dandelion(pm, lk, rng, wrap_variant(variant, 10));
    } else if (kind == "burdock") {
        plant_looks::burdock(pm, lk, rng);
    } else if (kind == "thistle") {
        plant_looks::thistle(pm, lk, rng);
    } else if (kind == "reed") {
        plant_looks::reed(pm, lk, rng);
    } else if (kind == "fork_bush") {
        plant_looks::fork_bush(pm, lk, rng);
    } else if (kind == "hogweed") {
        plant_looks::hogweed(pm, lk, rng, 3.0f, 0.07f);
    } else {
        // Any other kind is drawn as a nettle under its own key.
        plant_looks::nettle(pm, lk, rng);
    }
    return _finish(key, pm, std::move(lk));
}

const PlantKit::Look& PlantKit::hogweed(float height, float radius, int variant) {
    // This has to run before the key and the clamps: std::max with a NaN as its first argument
    // returns the NaN. If either number is bad, both are replaced, so height and radius still fit
    // each other.
    if (!std::isfinite(height) || !std::isfinite(radius)) {
        log_warning(str_printf("PlantKit: hogweed of height %f and radius %f; drawing the 3 m one", height, radius));
        height = 3.0f;
        radius = 0.07f;
    }
    const std::string key = hogweed_key(height, radius, variant);
    auto it = kit().cache.find(key);
    if (it != kit().cache.end()) return *it->second;
    Random rng(stable_hash({key}));
    PlantMesh pm;
    Look lk;
    lk.kind = "hogweed";
    // The lower limits apply to the drawing only. A height of 0 is cached under 0.00 but drawn 5
    // cm tall.
    plant_looks::hogweed(pm, lk, rng, std::max(height, 0.05f), std::max(radius, 0.002f));
    return _finish(key, pm, std::move(lk));
}

// The only look here without a random generator: its shape follows entirely from the arguments.
// With a lean of zero, a material made for it with an rng still stands upright.
const PlantKit::Look& PlantKit::plain(float height, float radius, const glm::vec4& stem, const glm::vec4& leaf,
                                      bool paired, int pairs) {
    const std::string key = plain_key(height, radius, stem, leaf, paired, pairs);
    auto it = kit().cache.find(key);
    if (it != kit().cache.end()) return *it->second;
    PlantMesh pm;
    Look lk;
    lk.kind = "plain";
    lk.height = height;
    lk.lean = 0.0f;
    lk.axis = {{0.0f, 0.0f, 0.0f}, {0.0f, height * 0.5f, 0.0f}, {0.0f, height, 0.0f}};
    lk.radii = {radius, radius * 0.75f, radius * 0.5f};
    pm.tube(lk.axis, lk.radii, {plant_color::darkened(stem, 0.2f), stem, plant_color::lightened(stem, 0.1f)}, 6, true);
    if (paired) {
        PlantMesh::LeafSpec s;
        s.rows = 4;
        s.col_base = plant_color::darkened(leaf, 0.15f);
        s.col_tip = plant_color::lightened(leaf, 0.1f);
        s.col_rib = plant_color::lightened(leaf, 0.3f);
        for (int i = 0; i < pairs; ++i) {
            // Spreads the pairs up the stem: with three pairs on a 1 m stem they sit at about
            // 0.23, 0.57 and 0.9. The node below is also held at least 2 cm under the tip.
            const float y = height * (static_cast<float>(i) + 0.7f) / static_cast<float>(pairs);
            // Leaves shrink from 16 cm at the lowest pair to 7 cm at the top, so three pairs
            // measure 0.16, 0.115 and 0.07. The max keeps the divisor at 1 for a single pair,
            // which then gets the full 16 cm.
            s.length = 0.16f + (0.07f - 0.16f) * static_cast<float>(i) / static_cast<float>(std::max(pairs - 1, 1));
            s.width = s.length * 0.5f;
            for (int side = 0; side < 2; ++side) {
                const glm::vec3 node(0.0f, std::min(y, height - 0.02f), 0.0f);
                pm.pin_at(node);
                // The two leaves of a pair face opposite ways, and each pair is a quarter turn on
                // from the one below.
                pm.leaf(node, static_cast<float>(i) * PI * 0.5f + static_cast<float>(side) * PI, s);
            }
        }
    }
    return _finish(key, pm, std::move(lk));
}

// --- materials

void PlantKit::set_param(MaterialHandle material, const std::string& name, const ShaderParamValue& value) {
    if (!material) return;
    // The value is recorded whether or not a server is active. With the generation in the key, a
    // slot used again for a new material does not inherit the old one's values.
    kit().params[{material.index, material.generation}][name] = value;
    if (RenderServer* rs = RenderServer::get_active()) rs->material_set_param(material, name, value);
}

// Answers from the remembered values, not from the server, so a parameter set directly on the
// server is not found here.
std::optional<ShaderParamValue> PlantKit::get_param(MaterialHandle material, const std::string& name) {
    auto it = kit().params.find({material.index, material.generation});
    if (it == kit().params.end()) return std::nullopt;
    auto p = it->second.find(name);
    if (p == it->second.end()) return std::nullopt;
    return p->second;
}

// Without an rng the material is neutral: white tint, no lean, phase zero. With one, five numbers
// are drawn in a fixed order, and changing that order changes the look of every seeded stalk.
MaterialHandle PlantKit::material(const Look& lk, Random* rng) {
    const MaterialHandle m = new_shader_material(SHADER_PATH);
    if (!m) return m;
    // Kept above zero for very low looks, with the same 5 cm floor that hogweed uses.
    set_param(m, "plant_height", std::max(lk.height, 0.05f));
    set_param(m, "wind_strength", lk.wind);
    set_param(m, "flutter", lk.flutter);
    set_param(m, "under_tint", lk.under);
    set_param(m, "shake", glm::vec2(0.0f));
    set_param(m, "push", 0.06f);
    glm::vec3 tint(1.0f);
    glm::vec2 lean(0.0f);
    float phase = 0.0f;
    if (rng) {
        const float warm = static_cast<float>(rng->randf_range(-1.0, 1.0));
        const float light = static_cast<float>(rng->randf_range(0.9, 1.1));
        const float angle = static_cast<float>(rng->randf()) * TAU;
        const float share = static_cast<float>(rng->randf_range(0.2, 1.0));
        phase = static_cast<float>(rng->randf()) * TAU;
        // A positive warm raises red and lowers blue, a negative one does the reverse, and light
        // scales all three. With light at 1, warm = 1 gives (1.07, 1, 0.91).
        tint = glm::vec3(1.0f + 0.07f * warm, 1.0f, 1.0f - 0.09f * warm) * light;
        // The direction is random, and the amount is between a fifth and the whole of the look's
        // own lean.
        lean = glm::vec2(std::cos(angle), std::sin(angle)) * lk.lean * share;
    }
    set_param(m, "tint", tint);
    set_param(m, "lean", lean);
    set_param(m, "wind_phase", phase);
    return m;
}

MaterialHandle PlantKit::cut_material(MaterialHandle from, bool still) {
    const MaterialHandle m = new_shader_material(CUT_SHADER_PATH);
    if (!m) return m;
    // Names that were never set on the source are skipped, so the cut material keeps whatever its
    // program starts with for them.
    for (const std::string& name : PARAMS())
        if (auto v = get_param(from, name)) set_param(m, name, *v);
    // Comes after the copy, so the zeros win over the copied motion. Tint, lean and plant height
    // stay, which keeps the piece in the colour and pose it was cut in.
    if (still) {
        set_param(m, "wind_strength", 0.0f);
        set_param(m, "flutter", 0.0f);
        set_param(m, "push", 0.0f);
        set_param(m, "shake", glm::vec2(0.0f));
        set_param(m, "in_reach", 0.0f);
    }
    return m;
}

MaterialHandle PlantKit::still_material() {
    // Must come before the test below, or a handle from an earlier server would pass as valid.
    // With no server the handle stays invalid, set_param ignores it, and the next call tries
    // again.
    forget_stale_materials();
    if (!kit().still) {
        kit().still = new_shader_material(SHADER_PATH);
        set_param(kit().still, "wind_strength", 0.0f);
        set_param(kit().still, "flutter", 0.0f);
        set_param(kit().still, "push", 0.0f);
        set_param(kit().still, "strokes", 0.3f);
    }
    return kit().still;
}

MaterialHandle PlantKit::breeze_material() {
    forget_stale_materials();
    if (!kit().breeze) {
        kit().breeze = new_shader_material(SHADER_PATH);
        // One fixed height serves every mesh that shares this material, whatever its real size.
        set_param(kit().breeze, "plant_height", 0.5f);
        set_param(kit().breeze, "wind_strength", 0.03f);
        set_param(kit().breeze, "flutter", 0.006f);
        set_param(kit().breeze, "push", 0.0f);
    }
    return kit().breeze;
}

MeshData PlantKit::cut_face_data(const glm::vec3& centre, const glm::vec3& normal, float radius, bool hollow) {
    PlantMesh pm;
    pm.thin = 1.0f;
    pm.glow = 0.35f;
    pm.clip_fixed = true;
    pm.clip_point = centre - normal * 0.02f;
    // The face lies 1.5 mm behind the cut plane, between that plane and the clip point 2 cm down.
    const glm::vec3 at = centre - normal * 0.0015f;
    // The hole and the ring meet at 0.56 of the radius, both with 8 sides, so their edges line up:
    // a 7 cm stem gets a hole of about 3.9 cm radius. The glow is set before each part because the
    // drawing calls take it from pm.
    if (hollow) {
        pm.glow = 0.0f;
        pm.disc(at, normal, 0.56f * radius, plant_color::rgb(HOLLOW_DARK),
                plant_color::lightened(plant_color::rgb(HOLLOW_DARK), 0.12f), 8);
        pm.glow = 0.4f;
        pm.ring(at, normal, 0.56f * radius, radius, plant_color::rgb(HOLLOW_WALL), plant_color::rgb(CUT_FACE_MID), 8);
    } else {
        pm.disc(at, normal, radius, plant_color::rgb(CUT_FACE_MID), plant_color::rgb(CUT_FACE), 7);
    }
    return pm.commit();
}

void PlantKit::cut_face_mesh(MeshHandle into, const glm::vec3& centre, const glm::vec3& normal, float radius,
                             bool hollow) {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !into) return;
    const MeshData face = cut_face_data(centre, normal, radius, hollow);
    // The old surfaces go even if the new face came out empty, in which case the mesh is left with
    // none.
    rs->mesh_clear(into);
    if (!face.positions.empty()) rs->mesh_add_surface(into, face);
}

// --- building blocks

std::vector<glm::vec3> PlantKit::_stem_path(float top, int count, float wobble, Random& rng) {
    // Two sideways waves in random directions: a single bow, strongest above the middle, and an S
    // of half the strength. Both are zero at t = 0 and t = 1, so the stem starts at the origin and
    // ends straight above it at top. Height grows evenly with i, which gives the rising y that
    // span_at needs.
    const float aa = static_cast<float>(rng.randf()) * TAU;
    const glm::vec2 a = glm::vec2(std::cos(aa), std::sin(aa)) * wobble;
    const float ba = static_cast<float>(rng.randf()) * TAU;
    const glm::vec2 b = glm::vec2(std::cos(ba), std::sin(ba)) * wobble * 0.5f;
    std::vector<glm::vec3> out;
    if (count < 1) return out;
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        const glm::vec2 o = a * std::sin(PI * t) * (0.4f + 0.6f * t) + b * std::sin(TAU * t);
        out.emplace_back(o.x, top * t, o.y);
    }
    return out;
}

// A power above 1 holds the start value longer: with power 2 the halfway entry has moved only a
// quarter of the way. With power 1, five values from 0.03 to 0.014 step down by 0.004. A count of
// zero or less gives an empty list.
std::vector<float> PlantKit::_taper(int count, float from, float to, float power) {
    std::vector<float> out;
    // One value has no span to run along: it is the start.
    if (count == 1) out.push_back(from);
    for (int i = 0; i < count && count > 1; ++i) {
        const float t = std::pow(static_cast<float>(i) / static_cast<float>(count - 1), power);
        out.push_back(from + (to - from) * t);
    }
    return out;
}

std::vector<glm::vec4> PlantKit::_fade(int count, const glm::vec4& from, const glm::vec4& to) {
    std::vector<glm::vec4> out;
    for (int i = 0; i < count; ++i)
        out.push_back(plant_color::mix(from, to, count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f));
    return out;
}

glm::vec3 PlantKit::_on_path(const std::vector<glm::vec3>& path, float y) {
    // A path of fewer than two points counts as a straight stem on the y axis. Otherwise heights
    // beyond the path give its first or last point, so the returned y can differ from the one
    // asked for.
    if (path.size() < 2) return {0.0f, y, 0.0f};
    size_t i;
    float t;
    span_at(path, y, i, t);
    return glm::mix(path[i], path[i + 1], t);
}

glm::vec3 PlantKit::_out(float yaw) { return {std::cos(yaw), 0.0f, std::sin(yaw)}; }

// Spreads count directions evenly over a sphere by stepping down in y and turning by the golden
// angle. The half step keeps them off the poles: four directions have y of 0.75, 0.25, -0.25 and
// -0.75. The max guards the square root when i lies outside the count.
glm::vec3 PlantKit::_ball_dir(int i, int count) {
    const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(std::max(count, 1));
    const float r = std::sqrt(std::max(1.0f - y * y, 0.0f));
    const float phi = static_cast<float>(i) * GOLDEN;
    return {std::cos(phi) * r, y, std::sin(phi) * r};
}

glm::vec4 PlantKit::_vary(const glm::vec4& c, Random& rng, float amount) {
    // One factor for all three channels changes the brightness and, short of the clamp, keeps the
    // hue. Alpha is not carried over: the result is opaque.
    const float k = 1.0f + static_cast<float>(rng.randf_range(-amount, amount));
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), 1.0f};
}

void PlantKit::_ground(PlantMesh& pm, float radius, Random& rng) {
    const glm::vec4 dark(0.06f, 0.1f, 0.05f, 1.0f);
    const glm::vec4 edge(0.12f, 0.22f, 0.1f, 1.0f);
    const glm::vec4 between = plant_color::mix(dark, edge, 0.4f);
    pm.pin_reset();
    // The blades below start at 0.55 of the radius, inside this disc's 0.72, so no gap shows
    // between them. They also lie 1 mm higher, so the overlapping sheets do not share a plane.
    pm.disc({0.0f, 0.006f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.72f * radius, dark, between, 9);
    for (int i = 0; i < 9; ++i) {
        // Each blade takes two draws, so calling _ground before or after other random steps
        // changes the whole plant.
        const float yaw = TAU * static_cast<float>(i) / 9.0f + static_cast<float>(rng.randf_range(-0.2, 0.2));
        const float far = static_cast<float>(rng.randf_range(1.0, 1.45));
        const glm::vec3 o = _out(yaw);
        pm.ribbon({o * radius * 0.55f + glm::vec3(0.0f, 0.007f, 0.0f), o * radius * far + glm::vec3(0.0f, 0.012f, 0.0f)},
                  {radius * 0.55f, 0.0f}, {between, edge}, glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), o));
    }
}
