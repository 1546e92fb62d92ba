/*
 * Blends the key tables into a DayLight and pushes it to a sun node, an environment holder, a sky
 * material and the listening scenery. Progress is stored first; once it has moved far enough
 * inside the tree, apply finds or makes the nodes, computes the light and writes it out. The
 * heading runs beside this: heading_ plus drift_ is the sky yaw, and turn_sky writes that yaw to
 * sun and sky together so they stay aligned. The material is tied to a render server serial, which
 * is checked before the handle is reused or freed.
 */
#include "game/world/day_sky.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/math/basis.h"
#include "engine/render/render_server.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"

// Columns follow KEY_TIMES, so here and in the tables below they stand for progress 0, 0.6 and 1.
// Adding a key means adding a column to each table, as blend takes exactly three.
const std::array<glm::vec3, 3> DaySky::SUN_COLOR{glm::vec3(1.0f, 0.92f, 0.74f), glm::vec3(1.0f, 0.66f, 0.34f),
                                                 glm::vec3(0.42f, 0.52f, 0.86f)};
const std::array<glm::vec3, 3> DaySky::SKY_TOP{glm::vec3(0.2f, 0.42f, 0.82f), glm::vec3(0.33f, 0.4f, 0.72f),
                                               glm::vec3(0.07f, 0.1f, 0.26f)};
const std::array<glm::vec3, 3> DaySky::SKY_HORIZON{glm::vec3(0.78f, 0.86f, 0.92f), glm::vec3(1.0f, 0.74f, 0.46f),
                                                   glm::vec3(0.42f, 0.36f, 0.56f)};
const std::array<glm::vec3, 3> DaySky::FOG_COLOR{glm::vec3(0.76f, 0.84f, 0.9f), glm::vec3(1.0f, 0.76f, 0.52f),
                                                 glm::vec3(0.24f, 0.26f, 0.44f)};
const std::array<glm::vec3, 3> DaySky::AMBIENT_COLOR{glm::vec3(0.64f, 0.7f, 0.96f), glm::vec3(0.72f, 0.6f, 0.88f),
                                                     glm::vec3(0.54f, 0.58f, 0.84f)};
const std::array<glm::vec3, 3> DaySky::TINT{glm::vec3(1.12f, 1.08f, 0.92f), glm::vec3(1.2f, 0.98f, 0.7f),
                                            glm::vec3(0.66f, 0.72f, 0.98f)};
const std::array<glm::vec3, 3> DaySky::WATER{glm::vec3(0.38f, 0.58f, 0.8f), glm::vec3(0.86f, 0.62f, 0.44f),
                                             glm::vec3(0.22f, 0.24f, 0.44f)};
const std::array<glm::vec3, 3> DaySky::CLOUD_LIT{glm::vec3(1.0f, 0.97f, 0.9f), glm::vec3(1.0f, 0.8f, 0.6f),
                                                 glm::vec3(0.5f, 0.44f, 0.62f)};
const std::array<glm::vec3, 3> DaySky::CLOUD_DARK{glm::vec3(0.62f, 0.7f, 0.9f), glm::vec3(0.6f, 0.5f, 0.72f),
                                                  glm::vec3(0.14f, 0.16f, 0.34f)};
const std::array<glm::vec3, 3> DaySky::SUN_GLOW{glm::vec3(1.0f, 0.92f, 0.7f), glm::vec3(1.0f, 0.72f, 0.36f),
                                                glm::vec3(0.5f, 0.36f, 0.5f)};
const std::array<glm::vec3, 3> DaySky::SHADE_COLOR{glm::vec3(0.62f, 0.64f, 1.0f), glm::vec3(0.66f, 0.54f, 1.0f),
                                                   glm::vec3(0.86f, 0.86f, 0.94f)};

namespace {

constexpr double pi = 3.14159265358979323846;

struct Segment {
    int index = 0;
    float fraction = 0.0f;
};

// A time on an inner key belongs to the segment that ends there: 0.6 gives index 0, fraction 1,
// and 0.8 gives index 1, fraction 0.5. Values below 0 are held at the first key.
Segment segment_at(double t) {
    const auto& keys = DaySky::KEY_TIMES;
    for (int i = 0; i + 1 < static_cast<int>(keys.size()); ++i) {
        if (t <= keys[i + 1]) {
            const double f = (t - keys[i]) / (keys[i + 1] - keys[i]);
            return {i, static_cast<float>(std::clamp(f, 0.0, 1.0))};
        }
    }
    // Reached when t lies past the last key or is NaN, which fails the comparisons; both give the
    // last column.
    return {static_cast<int>(keys.size()) - 2, 1.0f};
}

// a·(1 − f) + b·f, so the key columns come out exactly.
template <class T>
T blend(const std::array<T, 3>& table, const Segment& s) {
    // At progress 0.3 the fraction is 0.5, so the sun elevation comes to 38 · 0.5 + 14 · 0.5 = 26
    // degrees.
    return table[s.index] * (1.0f - s.fraction) + table[s.index + 1] * s.fraction;
}

// Brings an angle into the range from −π up to, but not including, π. fmod keeps the sign of its
// first argument, hence the added turn for negatives. 3π/2 becomes 5π/2, then π/2, then −π/2.
double wrap_angle(double a) {
    a = std::fmod(a + pi, 2.0 * pi);
    if (a < 0.0) a += 2.0 * pi;
    return a - pi;
}

double deg_to_rad(double d) { return d * pi / 180.0; }

std::string last_path_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() || name == "." || name == ".." ? std::string("WorldEnvironment") : name;
}

}  // namespace

DaySky::DaySky() : Node("DaySky") {}

DaySky::~DaySky() {
    RenderServer* rs = RenderServer::get_active();
    // Freed only on the server that made it; under another serial the handle has no meaning.
    if (rs && sky_material_ && sky_serial_ == rs->get_serial()) rs->material_free(sky_material_);
}

void DaySky::set_progress(double t) {
    // A NaN or infinite progress counts as morning; clamp alone would let NaN through.
    progress_ = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    if (!is_inside_tree()) return;
    // The step is measured from the last applied progress, so small steps add up: from 0, moves of
    // 0.0015 are applied at every second call. The end test lets a final move shorter than
    // APPLY_STEP still land on 0 or 1.
    const bool end = (progress_ == 0.0 || progress_ == 1.0) && progress_ != applied_;
    if (end || std::abs(progress_ - applied_) >= APPLY_STEP) apply(progress_);
}

void DaySky::apply_now() {
    if (is_inside_tree()) apply(progress_);
}

void DaySky::set_heading(double yaw, bool snap) {
    if (!std::isfinite(yaw)) yaw = 0.0;
    heading_ = yaw;
    // −yaw is the drift that cancels the heading. Wrapping the difference picks the nearest equal
    // angle, so the sky turns back by half a turn at most. With drift_ 0 and yaw π/2 the goal is
    // −π/2: the sky yaw starts at π/2 and falls to 0.
    drift_goal_ = drift_ + wrap_angle(-yaw - drift_);
    if (snap) drift_ = drift_goal_;
    drifting_ = drift_ != drift_goal_;
    set_process(drifting_);
    if (!is_inside_tree()) return;
    find_or_make();
    turn_sky();
}

DayLight DaySky::light_at(double t) const {
    const Segment s = segment_at(t);
    DayLight l;
    l.sun_color = blend(SUN_COLOR, s);
    l.sun_energy = blend(SUN_ENERGY, s);
    l.sun_elevation = blend(SUN_ELEVATION, s);
    l.sun_azimuth = blend(SUN_AZIMUTH, s);
    l.sky_top = blend(SKY_TOP, s);
    l.sky_horizon = blend(SKY_HORIZON, s);
    l.fog_color = blend(FOG_COLOR, s);
    l.fog_density = blend(FOG_DENSITY, s);
    l.ambient_color = blend(AMBIENT_COLOR, s);
    l.ambient_energy = blend(AMBIENT_ENERGY, s);
    l.tint = glm::vec4(blend(TINT, s), 1.0f);
    l.water = glm::vec4(blend(WATER, s), 1.0f);
    l.cloud_lit = blend(CLOUD_LIT, s);
    l.cloud_dark = blend(CLOUD_DARK, s);
    l.sun_glow = blend(SUN_GLOW, s);
    l.shade_color = blend(SHADE_COLOR, s);
    l.shade_amount = blend(SHADE_AMOUNT, s);
    l.night = static_cast<float>(night_at(t));
    return l;
}

double DaySky::night_at(double t) const {
    const double span = 1.0 - night_start;
    // A night_start of 1 or more, or NaN, leaves no span to divide by; night then switches on at
    // progress 1.
    if (!(span > 0.0)) return t >= 1.0 ? 1.0 : 0.0;
    const double u = std::clamp((t - night_start) / span, 0.0, 1.0);
    // Smoothstep, flat at both ends. With night_start 0.62, progress 0.81 gives u = 0.5 and a
    // night of 0.5.
    return u * u * (3.0 - 2.0 * u);
}

glm::vec3 DaySky::sun_color_at(double t) const { return blend(SUN_COLOR, segment_at(t)); }

double DaySky::sun_azimuth_in_view() const {
    return blend(SUN_AZIMUTH, segment_at(progress_)) + get_sky_yaw() * 180.0 / pi;
}

glm::vec3 DaySky::sun_direction() const {
    const Segment s = segment_at(progress_);
    const double e = deg_to_rad(blend(SUN_ELEVATION, s));
    const double a = deg_to_rad(blend(SUN_AZIMUTH, s)) + get_sky_yaw();
    // Azimuth 0 lies along +z and 90 along +x. In the morning with no sky yaw, 38 and 104 degrees
    // give about (0.76, 0.62, −0.19).
    return glm::vec3(static_cast<float>(std::sin(a) * std::cos(e)), static_cast<float>(std::sin(e)),
                     static_cast<float>(std::cos(a) * std::cos(e)));
}

DirectionalLight3D* DaySky::get_sun() {
    find_or_make();
    return sun_.get();
}

WorldEnvironment* DaySky::get_environment() {
    find_or_make();
    return environment_.get();
}

void DaySky::on_enter_tree() {
    // Entering stops a drift still running; drift_ keeps its value, so the sky holds its yaw until
    // the next set_heading.
    drifting_ = false;
    set_process(false);
    find_or_make();
    apply(progress_);
    // Once more at the end of the frame, for members that enter the tree after the sky.
    Handle<DaySky> self(this);
    // The sky may be freed or taken out before the deferred call runs, so it goes through a handle
    // and checks the tree again.
    defer_call([self] {
        if (DaySky* sky = self.get(); sky && sky->is_inside_tree()) sky->apply(sky->progress_);
    });
}

void DaySky::on_process(double delta) {
    if (!drifting_) {
        set_process(false);
        return;
    }
    const double left = drift_goal_ - drift_;
    // The exponential approach never quite arrives, so the last 0.001 radians are closed in one
    // step and processing ends.
    if (std::abs(left) < 0.001) {
        drift_ = drift_goal_;
        drifting_ = false;
        set_process(false);
    } else {
        // Closes the angle at the same pace at any frame rate; after DRIFT_SEC about 5 percent is
        // left, as exp(−3) ≈ 0.05.
        drift_ += left * (1.0 - std::exp(-3.0 * delta / DRIFT_SEC));
    }
    turn_sky();
}

// Called ahead of use and does work just for what is missing. For either node the configured path
// comes first, then an own child of the expected name, then a new child.
void DaySky::find_or_make() {
    if (!sun_) {
        DirectionalLight3D* sun = get_node_as<DirectionalLight3D>(sun_path);
        if (!sun) sun = dynamic_cast<DirectionalLight3D*>(find_child("Sun", false));
        if (!sun) {
            auto made = std::make_unique<DirectionalLight3D>();
            made->set_name("Sun");
            sun = add_child(std::move(made));
        }
        sun->set_shadow_enabled(false);
        sun_ = sun;
    }
    RenderServer* rs = RenderServer::get_active();
    if (rs && sky_serial_ != rs->get_serial()) sky_material_ = {};  // made on a server now gone
    if (!sky_material_ && rs && rs->is_ready()) {
        sky_material_ = rs->material_create_shader(SKY_SHADER);
        sky_serial_ = rs->get_serial();
        // A missing cloud picture leaves the sky clear rather than chequered.
        if (rs->texture_exists(CLOUD_TEXTURE))
            rs->material_set_param(sky_material_, "cloud_tex", rs->texture_load_rg(CLOUD_TEXTURE));
        else
            log_warning(str_printf("DaySky: no %s, the sky stays clear", CLOUD_TEXTURE));
    }
    WorldEnvironment* env = environment_.get();
    if (!env) {
        env = get_node_as<WorldEnvironment>(environment_path);
        const std::string own = last_path_part(environment_path);
        if (!env) env = dynamic_cast<WorldEnvironment*>(find_child(own, false));
        if (!env) {
            auto made = std::make_unique<WorldEnvironment>();
            made->set_name(own);
            env = add_child(std::move(made));
        }
        environment_ = env;
    }
    EnvironmentData data = env->get_environment();
    // Written only when one of these differs, so a repeated call does not put exposure, saturation
    // and contrast back.
    if (data.sky_material != sky_material_ || !data.fog_enabled || !data.adjustments) {
        data.sky_material = sky_material_;
        data.fog_enabled = true;
        data.exposure = 1.0f;
        data.adjustments = true;
        data.saturation = 1.12f;
        data.contrast = 1.04f;
        env->set_environment(data);
    }
}

void DaySky::apply(double t) {
    find_or_make();
    applied_ = t;
    const DayLight light = light_at(t);
    if (DirectionalLight3D* sun = sun_.get()) {
        sun->set_color(light.sun_color);
        sun->set_energy(light.sun_energy);
    }
    turn_sky();
    if (RenderServer* rs = RenderServer::get_active()) {
        if (sky_material_) {
            rs->material_set_param(sky_material_, "sky_top_color", light.sky_top);
            rs->material_set_param(sky_material_, "sky_horizon_color", light.sky_horizon);
            rs->material_set_param(sky_material_, "ground_color", light.ground_color());
            rs->material_set_param(sky_material_, "sun_glow", light.sun_glow);
            rs->material_set_param(sky_material_, "cloud_lit", light.cloud_lit);
            rs->material_set_param(sky_material_, "cloud_dark", light.cloud_dark);
        }
        // Unlike the group calls this is not bound to one world: the last sky to apply sets it for
        // all.
        rs->set_global_param("ground_shade", light.ground_shade());
    }
    if (WorldEnvironment* env = environment_.get()) {
        // Copied after turn_sky, so writing it back keeps the sky rotation set there; an earlier
        // copy would carry the old one.
        EnvironmentData data = env->get_environment();
        data.fog_color = light.fog_color;
        data.fog_density = light.fog_density;
        data.ambient_color = light.ambient_color;
        data.ambient_energy = light.ambient_energy;
        env->set_environment(data);
    }
    night_applied_ = light.night;
    call_lit("day_tint", [](DayLit& lit, const DayLight& l) { lit.set_day_tint(l.tint); }, light);
    call_lit("day_night", [](DayLit& lit, const DayLight& l) { lit.set_night(l.night); }, light);
    call_lit("day_night", [](DayLit& lit, const DayLight& l) { lit.set_water_color(l.water); }, light);
}

void DaySky::turn_sky() {
    const float yaw = static_cast<float>(get_sky_yaw());
    if (DirectionalLight3D* sun = sun_.get()) {
        // Angles come from the stored progress, so during a drift the sun may stand slightly ahead
        // of the colours last applied.
        const Segment s = segment_at(progress_);
        const float e = static_cast<float>(deg_to_rad(blend(SUN_ELEVATION, s)));
        const float a = static_cast<float>(deg_to_rad(blend(SUN_AZIMUTH, s))) + yaw;
        // Turned by a about the vertical, pitched down by e: its forward (−z) points away from the sun.
        sun->set_basis(Basis::from_euler(glm::vec3(-e, a, 0.0f)));
    }
    if (WorldEnvironment* env = environment_.get(); env && env->get_environment().sky_rotation != yaw)
        env->set_sky_rotation(yaw);
}

// Without a parent the sky is its own root and reaches just its own descendants.
Node* DaySky::world_root() {
    Node* parent = get_parent();
    return parent ? parent : this;
}

void DaySky::call_lit(const char* group, void (*fn)(DayLit&, const DayLight&), const DayLight& light) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    // Only the scenery of this sky's own world hears it.
    const Node* root = world_root();
    tree->call_group(group, [&](Node* node) {
        if (!root->is_ancestor_of(node)) return;
        if (auto* lit = dynamic_cast<DayLit*>(node)) fn(*lit, light);
    });
}
