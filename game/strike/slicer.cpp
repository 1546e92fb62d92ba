/*
 * Turns swipe steps into hits. A step spans a thin wedge between two rays from the eye, and
 * slice() tests it against stalks, hazards, pickups and then other colliders, emitting signals as
 * it goes. begin_swipe() must run before a swing's first step, because the steps share the touched
 * targets, the strength left, the path length and the bounce flag. Listeners may free nodes, even
 * the slicer, so slice() works through handles and checks them again after signals. Apart from
 * that, on_process() lights stalks within reach and reports those walked past.
 */
#include "game/strike/slicer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/collision_object_3d.h"
#include "game/fx/strike_fx.h"
#include "game/items/pickup.h"
#include "game/items/sticks.h"
#include "game/strike/hazard.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"

// Clips the segment a-b against the wedge's thickness and then its four edges, narrowing the range
// t0..t1 that is still inside. The result is the middle of that range, 0 at a and 1 at b, or -1
// for a miss, so callers must compare with 0: a result of 0 is a hit.
double Slicer::wedge_hit(const glm::dvec3& origin, const glm::dvec3& d1, const glm::dvec3& d2, double near,
                         double reach, double half_thickness, const glm::dvec3& a, const glm::dvec3& b,
                         double radius) {
    glm::dvec3 n = glm::cross(d1, d2);
    const double n2 = glm::dot(n, n);
    // Parallel rays span no plane. For unit rays n2 is the squared sine of the angle between them,
    // so the limit is about 0.00001 rad.
    if (n2 < 1e-10) return -1.0;
    n /= std::sqrt(n2);
    double t0 = 0.0;
    double t1 = 1.0;

    // Across the swing plane: the slab of the wedge's thickness, widened by the radius.
    const double slab = half_thickness + radius;
    const glm::dvec3 ra = a - origin;
    const glm::dvec3 rb = b - origin;
    const double sa = glm::dot(n, ra);
    const double sb = glm::dot(n, rb);
    const double ds = sb - sa;
    // A segment parallel to the swing plane would divide by almost zero; it lies wholly inside the
    // slab or wholly outside.
    if (std::abs(ds) < 1e-7) {
        if (std::abs(sa) > slab) return -1.0;
    } else {
        // With slab 0.1, sa -0.3 and sb 0.1, ds is 0.4 and the crossings are 0.5 and 1.0, so the
        // upper half of the segment remains.
        const double ta = (-slab - sa) / ds;
        const double tb = (slab - sa) / ds;
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
        if (t0 > t1) return -1.0;
    }

    // In the swing plane: the quadrilateral between near and reach along both rays.
    const glm::dvec3 sum = d1 + d2;
    const double sum_len = std::sqrt(glm::dot(sum, sum));
    if (sum_len <= 0.0) return -1.0;
    // u bisects the two rays and v is square to it in the swing plane, so flat() gives 2D
    // coordinates with the eye at the origin.
    const glm::dvec3 u = sum / sum_len;
    const glm::dvec3 v = glm::cross(n, u);
    auto flat = [&](const glm::dvec3& p) { return glm::dvec2(glm::dot(p, u), glm::dot(p, v)); };
    const glm::dvec2 pa = flat(ra);
    const glm::dvec2 pb = flat(rb);
    const glm::dvec2 e1 = flat(d1);
    const glm::dvec2 e2 = flat(d2);
    const glm::dvec2 corners[4] = {e1 * near, e1 * reach, e2 * reach, e2 * near};
    const glm::dvec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25;
    const glm::dvec2 along = pb - pa;
    for (int i = 0; i < 4; ++i) {
        const glm::dvec2& c0 = corners[i];
        const glm::dvec2& c1 = corners[(i + 1) % 4];
        const glm::dvec2 edge = c1 - c0;
        const double len = std::sqrt(glm::dot(edge, edge));
        // With near at 0 the first and last corners meet at the eye and the edge between them has
        // no direction; the other three still bound the triangle.
        if (len < 1e-6) continue;
        glm::dvec2 normal(-edge.y / len, edge.x / len);
        // The centre lies inside, so turning each normal towards it makes positive mean inside,
        // whatever the winding of the corners.
        if (glm::dot(normal, centre - c0) < 0.0) normal = -normal;
        // Adding the radius pushes the edge outwards, so f0 is how far inside the widened edge a
        // lies. Corners stay sharp, so close to one the test reaches slightly further than the
        // radius.
        const double f0 = glm::dot(normal, pa - c0) + radius;
        const double df = glm::dot(normal, along);
        if (std::abs(df) < 1e-7) {
            if (f0 < 0.0) return -1.0;
            continue;
        }
        // The distance inside is f0 + t * df. Rising means the segment enters here and lifts t0,
        // falling means it leaves and lowers t1: f0 -0.2 with df 0.8 enters at 0.25.
        const double tc = -f0 / df;
        if (df > 0.0)
            t0 = std::max(t0, tc);
        else
            t1 = std::min(t1, tc);
        if (t0 > t1) return -1.0;
    }
    return (t0 + t1) * 0.5;
}

float Slicer::wedge_hit(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2, float near, float reach,
                        float half_thickness, const glm::vec3& a, const glm::vec3& b, float radius) {
    return static_cast<float>(wedge_hit(glm::dvec3(origin), glm::dvec3(d1), glm::dvec3(d2), double(near),
                                        double(reach), double(half_thickness), glm::dvec3(a), glm::dvec3(b),
                                        double(radius)));
}

namespace {

glm::dvec3 dv(const glm::vec3& v) { return glm::dvec3(v); }

double angle_between(const glm::vec3& a, const glm::vec3& b) {
    const double c = glm::dot(glm::normalize(dv(a)), glm::normalize(dv(b)));
    // Rounding can push the cosine of near-equal directions just past 1, where acos gives NaN.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

bool is_finite(double v) { return std::isfinite(v); }

// The stalk kinds that take a soft bonus.
bool is_soft_kind(const StickStats& s, const std::string& kind) {
    // A stick's own list replaces the shared one and does not add to it, so an empty list means no
    // soft kinds.
    if (s.soft_kinds) return std::find(s.soft_kinds->begin(), s.soft_kinds->end(), kind) != s.soft_kinds->end();
    for (std::string_view k : Sticks::SOFT_KINDS)
        if (k == kind) return true;
    return false;
}

glm::vec3 flat(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

}  // namespace

Slicer::Slicer() : Node3D("Slicer") {
    stick.id = std::string(Sticks::DEFAULT_ID);
    stick.power = DEFAULT_POWER;
    stick.reach = DEFAULT_REACH;
    stick.near = DEFAULT_NEAR;
    stick.durability = 2;
    stick.flex = 1.2;
    // The points are placeholders; slice() overwrites all eight before each query.
    query_shape_ = PhysicsShape::convex(std::vector<glm::vec3>(8, glm::vec3(0.0f)));
}

// The share of force a swing has after along_m metres. It climbs evenly from WIND_UP_FLOOR at 0 to
// 1 at wind_up_m and stays there; a wind-up of zero, below zero or NaN gives full force from the
// start.
double Slicer::wind_factor(double wind_up_m, double along_m) {
    if (!(wind_up_m > 0.0)) return 1.0;
    const double s = std::clamp(along_m / wind_up_m, 0.0, 1.0);
    return WIND_UP_FLOOR + (1.0 - WIND_UP_FLOOR) * s;
}

// The share of strength kept after a stem, which slice() multiplies into swing_left_. Negative
// toughness drains nothing, and the loss stops at MAX_DRAIN however tough the stem.
double Slicer::drain_after(double toughness) {
    return 1.0 - std::min(MAX_DRAIN, DRAIN_PER_TOUGHNESS * std::max(toughness, 0.0));
}

bool Slicer::is_light(const StickStats& stats) { return stats.flex >= LIGHT_FLEX; }

bool Slicer::zone_point(const glm::vec3& eye, const glm::vec3& forward, const glm::vec3& p, double radius,
                        double near, double reach) {
    const glm::vec3 rel = p - eye;
    // Points behind the eye or level with it are out, however near they are.
    if (glm::dot(rel, forward) <= 0.0f) return false;
    const double d = glm::length(dv(rel));
    // The radius widens both ends: near 0.6, reach 1.8 and radius 0.1 accept distances from 0.5 to
    // 1.9.
    return d >= near - radius && d <= reach + radius;
}

bool Slicer::in_strike_zone(const glm::vec3& eye, const glm::vec3& forward, const glm::vec3& base,
                            const glm::vec3& top, double radius, double near, double reach) {
    for (int i = 0; i < ZONE_SAMPLES; ++i) {
        // Dividing by one less than the count puts the first sample on base and the last on top,
        // so ZONE_SAMPLES must be at least 2.
        const float s = static_cast<float>(i) / static_cast<float>(ZONE_SAMPLES - 1);
        if (zone_point(eye, forward, base + (top - base) * s, radius, near, reach)) return true;
    }
    return false;
}

// The first usable size wins: the one set in screen_size, the window, the server's frame, then a
// fixed portrait size. Swipe positions must be in the same units, since ray_dir() divides them by
// it.
glm::vec2 Slicer::view_size() const {
    if (screen_size.x > 0.0f && screen_size.y > 0.0f) return screen_size;
    // The App's window, as the tracker and the strike player measure swipes in: the render
    // server's last frame is 1 × 1 before the first frame and without one (headless).
    if (App* app = engine_services().app) {
        const glm::ivec2 size = app->get_window_size();
        if (size.x > 0 && size.y > 0) return glm::vec2(size);
    }
    if (RenderServer* rs = RenderServer::get_active()) {
        const glm::ivec2 size = rs->get_window_size();
        if (size.x > 1 && size.y > 1) return glm::vec2(size);
    }
    return glm::vec2(1080.0f, 1920.0f);
}

glm::vec2 Slicer::view_tans() const {
    const Camera3D* cam = get_camera();
    const glm::vec2 size = view_size();
    // A minimised window or a hidden canvas reports zero: never divide by it.
    const double w = std::max<double>(size.x, 1.0);
    const double h = std::max<double>(size.y, 1.0);
    const double aspect = w / h;
    const double t = std::tan(glm::radians(static_cast<double>(cam ? cam->get_fov() : 75.0f)) * 0.5);
    // The field of view spans the width under KeepWidth and the height otherwise. At 90 degrees on
    // 1000 x 2000, t is 1 and aspect 0.5, giving (1, 2) for KeepWidth and (0.5, 1) otherwise.
    if (cam && cam->get_keep_aspect() == Camera3D::KeepAspect::KeepWidth)
        return glm::vec2(static_cast<float>(t), static_cast<float>(t / aspect));
    return glm::vec2(static_cast<float>(t * aspect), static_cast<float>(t));
}

glm::vec3 Slicer::ray_dir(glm::vec2 screen_pos) const {
    const Camera3D* cam = get_camera();
    if (!cam) return glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec2 size = view_size();
    const float w = std::max(size.x, 1.0f);
    const float h = std::max(size.y, 1.0f);
    const glm::vec2 tans = view_tans();
    // Maps x from 0..w to -1..1 and flips y, which grows downwards on the screen but upwards in
    // the camera. The middle of the screen gives (0, 0, -1), straight ahead.
    const glm::vec3 local((screen_pos.x / w * 2.0f - 1.0f) * tans.x, (1.0f - screen_pos.y / h * 2.0f) * tans.y, -1.0f);
    const glm::vec3 world = cam->get_global_transform().basis.orthonormalized().xform(local);
    const float len = glm::length(world);
    // Written so that a NaN length also takes the fallback.
    if (!(len > 1e-9f) || !std::isfinite(len)) return glm::vec3(0.0f, 0.0f, -1.0f);
    return world / len;
}

bool Slicer::on_screen(const glm::vec3& p) const {
    const Camera3D* cam = get_camera();
    if (!cam) return false;
    const Transform3D ct = cam->get_global_transform().orthonormalized();
    const glm::vec3 local = ct.xform_inv(p);
    // The camera looks along -z, so this drops points behind it or less than 1 cm ahead and keeps
    // the divisions below away from zero.
    if (local.z >= -0.01f) return false;
    const glm::vec2 tans = view_tans();
    return std::abs(local.x / -local.z) <= tans.x && std::abs(local.y / -local.z) <= tans.y;
}

// Resets what slice() carries from step to step. Without it a new swing would pass through stalks
// the last one touched, start with its drained strength and do nothing at all after a bounce.
void Slicer::begin_swipe() {
    touched_.clear();
    ++swing_serial_;
    stems_ = 0;
    swing_left_ = 1.0;
    swing_length_ = 0.0;
    bounced_ = false;
}

// Each bad value is replaced on its own, so a stick with a broken reach keeps its good near and
// power.
Slicer::Wedge Slicer::wedge_of_stick() {
    Wedge w;
    const bool near_ok = is_finite(stick.near) && stick.near >= 0.0;
    const bool reach_ok = is_finite(stick.reach) && stick.reach > 0.0;
    const bool power_ok = is_finite(stick.power) && stick.power >= 0.0;
    if (near_ok) w.near = stick.near;
    if (reach_ok) w.reach = stick.reach;
    if (power_ok) w.power = stick.power;
    // The stick is read on each step, so the warning is held back while the same id stays bad.
    // warned_any_ lets the first one through even if the id equals the initial warned_stick_.
    if (!(near_ok && reach_ok && power_ok) && (!warned_any_ || warned_stick_ != stick.id)) {
        warned_any_ = true;
        warned_stick_ = stick.id;
        log_warning(str_printf("Slicer: stick '%s' has a bad near, reach or power; using 0.6, 1.8 and 1.0",
                               stick.id.c_str()));
    }
    // A near beyond reach would turn the wedge inside out; it drops to the default, or to reach if
    // that is shorter.
    if (w.near > w.reach) w.near = std::min(DEFAULT_NEAR, w.reach);
    return w;
}

// a and b give directions only: how far the swing reaches comes from the stick, not from their
// distance.
std::vector<HitResult> Slicer::slice_world(const glm::vec3& a, const glm::vec3& b, double speed,
                                           std::optional<glm::vec3> eye) {
    Camera3D* cam = get_camera();
    if (!cam || !is_inside_tree()) return {};
    const glm::vec3 origin = eye ? *eye : cam->get_global_position();
    const glm::vec3 ra = a - origin;
    const glm::vec3 rb = b - origin;
    const float la = glm::length(ra);
    const float lb = glm::length(rb);
    // A point at the eye has no direction, so the step is dropped; the negated tests also catch
    // NaN.
    if (!(la > 1e-9f) || !(lb > 1e-9f)) return {};
    return slice(origin, ra / la, rb / lb, speed);
}

std::vector<HitResult> Slicer::slice_step(glm::vec2 p1, glm::vec2 p2, double speed) {
    Camera3D* cam = get_camera();
    if (!cam || !is_inside_tree()) return {};
    return slice(cam->get_global_position(), ray_dir(p1), ray_dir(p2), speed);
}

void Slicer::bind_tracker(SwipeTracker* tracker) {
    if (!tracker) return;
    tracker->swipe_started.connect(this, [this](glm::vec2) { begin_swipe(); });
    // The returned hits are dropped here, so listeners learn of them through the signals.
    tracker->swipe_step.connect(this, [this](glm::vec2 p1, glm::vec2 p2, double speed) { slice_step(p1, p2, speed); });
}

std::vector<HitResult> Slicer::slice(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2,
                                     double speed) {
    std::vector<HitResult> results;
    // A bounce ends the swing: later steps do nothing until begin_swipe().
    if (bounced_) return results;
    const glm::dvec3 cross = glm::cross(dv(d1), dv(d2));
    if (glm::dot(cross, cross) < 1e-10) return results;
    SceneTree* tree = get_tree();
    Camera3D* cam = get_camera();
    if (!tree || !cam) return results;
    // Listeners may free this node, so self is checked after a signal before any member is used
    // again.
    const Handle<Slicer> self(this);

    const Wedge wedge = wedge_of_stick();
    const double near = wedge.near;
    const double reach = wedge.reach;
    const glm::vec3 n = glm::vec3(glm::normalize(cross));
    const glm::vec3 far_a = origin + d1 * static_cast<float>(reach);
    const glm::vec3 far_b = origin + d2 * static_cast<float>(reach);
    // Distance the stick's far end travels in this step; summed in swing_length_, it drives the
    // wind-up.
    const float step_len = glm::length(far_b - far_a);
    const glm::vec3 swing_dir = step_len > 1e-9f ? (far_b - far_a) / step_len : glm::vec3(-1.0f, 0.0f, 0.0f);
    last_swing_dir = swing_dir;
    // The floor keeps the division by span defined for very small steps.
    const double span = std::max(angle_between(d1, d2), 1e-6);

    const glm::vec3 cam_forward = -cam->get_global_transform().basis.orthonormalized().get_column(2);
    // Square to both the swing and the view, so the cut runs along the swing and away from the
    // eye. When the swing points along the view the product vanishes and the wedge's own normal is
    // used.
    glm::vec3 cut_normal = glm::cross(swing_dir, cam_forward);
    cut_normal = glm::dot(cut_normal, cut_normal) < 1e-6f ? n : glm::normalize(cut_normal);

    HitOptions opts;
    opts.cut_all = stick.cut_all.value_or(false);
    opts.tolerance_deg = stick.tolerance_deg;
    opts.eye = origin;
    opts.light = is_light(stick);

    const double base_force = speed * stick.speed_mult.value_or(1.0) * wedge.power;
    const int pierce = std::max(1, stick.pierce.value_or(PIERCE_DEFAULT));
    const bool rebounds = !stick.no_rebound.value_or(false) && !opts.cut_all;
    const double soft_bonus = stick.soft_bonus.value_or(1.0);
    const double wind_up = stick.wind_up_m.value_or(0.0);

    // Sent before any target is tested, so steps that hit nothing are announced too.
    air_cut.emit(far_a, far_b, speed);
    if (!self) return results;

    // Stalks: gather every hit first, then decide them in the order the swing meets them.
    struct StalkHit {
        Handle<WeedStalk> stalk;
        glm::vec3 point;
        double along;
    };
    std::vector<StalkHit> hits;
    const glm::dvec3 o = dv(origin);
    const glm::dvec3 e1 = dv(d1);
    const glm::dvec3 e2 = dv(d2);
    for (Node* node : tree->get_nodes_in_group(WeedStalk::GROUP)) {
        auto* stalk = dynamic_cast<WeedStalk*>(node);
        if (!stalk || stalk->is_felled() || touched(stalk->get_instance_id())) continue;
        const glm::vec3 base = stalk->base_point();
        const glm::vec3 top = stalk->top_point();
        // A cheap reject before the wedge maths: no point of the stalk's line is further from base
        // than its length. With reach 1.8 and a 1 m stalk, anything based beyond 3.3 m is skipped,
        // 0.5 being slack.
        if (glm::length(origin - base) > reach + glm::length(base - top) + 0.5) continue;
        glm::vec3 point;
        bool hit = false;
        if (stalk->has_head()) {
            const glm::vec3 lo = stalk->head_low_point();
            const glm::vec3 hi = stalk->head_high_point();
            // The head goes first, so a wedge that crosses both head and stem has its hit point on
            // the head.
            const double s = wedge_hit(o, e1, e2, near, reach, HALF_THICKNESS, dv(lo), dv(hi), stalk->head_radius);
            if (s >= 0.0) {
                point = lo + (hi - lo) * static_cast<float>(s);
                hit = true;
            }
        }
        if (!hit) {
            const double s = wedge_hit(o, e1, e2, near, reach, HALF_THICKNESS, dv(base), dv(top), stalk->hit_radius);
            if (s >= 0.0) {
                point = base + (top - base) * static_cast<float>(s);
                hit = true;
            }
        }
        if (hit) hits.push_back({Handle<WeedStalk>(stalk), point, glm::dot(point - origin, swing_dir)});
    }
    // Stalks equally far along keep their group order.
    std::stable_sort(hits.begin(), hits.end(), [](const StalkHit& x, const StalkHit& y) { return x.along < y.along; });

    for (const StalkHit& h : hits) {
        WeedStalk* stalk = h.stalk.get();
        if (!stalk) continue;  // freed by an earlier listener
        // Marked before the hit is resolved and whatever its outcome, so the stalk is struck once
        // per swing even if a listener triggers another slice.
        touched_.insert(stalk->get_instance_id());
        double force = base_force;
        if (soft_bonus != 1.0 && is_soft_kind(stick, stalk->kind)) force *= soft_bonus;
        // How far through this step the stalk is met, by angle. In a step of 10 degrees and 0.5 m,
        // a point 4 degrees in gives 0.4 and adds 0.2 m to the wind-up distance.
        const double into = std::clamp(angle_between(d1, h.point - origin) / span, 0.0, 1.0);
        force *= wind_factor(wind_up, swing_length_ + step_len * into) * swing_left_;
        // Read before the hit, so the drain rests on the toughness the stalk had when struck.
        const double toughness = stalk->toughness;
        HitResult r = stalk->on_stick_hit(Plane(cut_normal, h.point), swing_dir, force, h.point, opts);
        r.stem = stems_ + 1;
        if (r.outcome == HitOutcome::Cut || r.outcome == HitOutcome::Clean || r.outcome == HitOutcome::Crack) {
            ++stems_;
            // With pierce 2 the first stem costs nothing. If the second and third keep 0.8 and 0.5
            // of the strength, the fourth meets 0.4 of it.
            if (stems_ >= pierce) swing_left_ *= drain_after(toughness);
        } else if (r.outcome == HitOutcome::Bounce && rebounds) {
            bounced_ = true;
        }
        results.push_back(r);
        stalk_hit.emit(stalk, r);
        if (!self) return results;
        // Leaves the remaining stalks alone, but hazards, pickups and colliders in this same step
        // are still tested.
        if (bounced_) break;
    }
    // Added after the stalks, whose wind-up counts from the length at the start of the step.
    swing_length_ += step_len;

    // Hazards: each once per swing.
    std::vector<Handle<Hazard>> hazards;
    // Handles are gathered first, as strike() and the listeners may free hazards or change the
    // group during the loop below.
    for (Node* node : tree->get_nodes_in_group(Hazard::GROUP))
        if (auto* hz = dynamic_cast<Hazard*>(node)) hazards.emplace_back(hz);
    for (const Handle<Hazard>& handle : hazards) {
        Hazard* hz = handle.get();
        if (!hz || !hz->is_inside_tree() || touched(hz->get_instance_id())) continue;
        const glm::vec3 ha = hz->hit_a_world();
        const glm::vec3 hb = hz->hit_b_world();
        if (glm::length(origin - ha) > reach + glm::length(ha - hb) + hz->hit_radius + 0.5) continue;
        if (wedge_hit(o, e1, e2, near, reach, HALF_THICKNESS, dv(ha), dv(hb), hz->hit_radius) < 0.0) continue;
        touched_.insert(hz->get_instance_id());
        // Read before strike(), after which the hazard may be gone.
        const int layer = hz->layer();
        hz->strike();
        if (!self) return results;
        if (Hazard* still = handle.get()) hazard_hit.emit(still, layer);
        if (!self) return results;
    }

    // Pickups: each taken once.
    std::vector<Handle<Pickup>> pickups;
    for (Node* node : tree->get_nodes_in_group(Pickup::GROUP))
        if (auto* p = dynamic_cast<Pickup*>(node)) pickups.emplace_back(p);
    for (const Handle<Pickup>& handle : pickups) {
        Pickup* p = handle.get();
        if (!p || p->is_taken() || !p->is_inside_tree()) continue;
        const glm::vec3 pa = p->hit_a_world();
        const glm::vec3 pb = p->hit_b_world();
        if (glm::length(origin - pa) > reach + glm::length(pa - pb) + p->hit_radius + 0.5) continue;
        if (wedge_hit(o, e1, e2, near, reach, HALF_THICKNESS, dv(pa), dv(pb), p->hit_radius) < 0.0) continue;
        // A pickup that refuses to be taken sends no signal and is not marked, so a later step may
        // try again.
        if (!p->take()) continue;
        if (!self) return results;
        if (Pickup* still = handle.get()) pickup_hit.emit(still);
        if (!self) return results;
    }

    // Any other collider on the hazard layers, found by the physics query.
    const glm::vec3 off = n * static_cast<float>(HALF_THICKNESS);
    std::vector<glm::vec3>& pts = query_shape_.points;
    pts.resize(8);
    const float fn = static_cast<float>(near);
    const float fr = static_cast<float>(reach);
    pts[0] = origin + d1 * fn + off;
    pts[1] = origin + d1 * fr + off;
    pts[2] = origin + d2 * fr + off;
    pts[3] = origin + d2 * fn + off;
    // The second four are the same corners moved by the full thickness, which gives the hull its
    // other face.
    for (int i = 0; i < 4; ++i) pts[static_cast<size_t>(4 + i)] = pts[static_cast<size_t>(i)] - off * 2.0f;
    PhysicsQueryFilter filter;
    filter.mask = HAZARD_LAYER_BITS | FORBIDDEN_LAYER_BITS;
    std::vector<Handle<CollisionObject3D>> colliders;
    // Hazard nodes were settled above; letting them through here would report a second kind of
    // hit.
    for (const ShapeQueryHit& q : query_shape(query_shape_, Transform3D(), filter, 8))
        if (q.collider && !dynamic_cast<Hazard*>(q.collider)) colliders.emplace_back(q.collider);
    for (const Handle<CollisionObject3D>& handle : colliders) {
        CollisionObject3D* c = handle.get();
        if (!c || touched(c->get_instance_id())) continue;
        touched_.insert(c->get_instance_id());
        // A collider with bits in both masks counts as 3.
        hazard_hit.emit(c, (c->get_collision_layer() & HAZARD_LAYER_BITS) != 0u ? 3 : 4);
        if (!self) return results;
    }
    return results;
}

void Slicer::on_enter_tree() {
    set_process(true);
    // The handle check keeps a slicer that leaves the tree and comes back from making a second
    // effect while the first still exists.
    if (fx_enabled && !strike_fx) make_strike_fx();
}

void Slicer::make_strike_fx() {
    StrikeFx* made = add_child(std::make_unique<StrikeFx>());
    strike_fx = Handle<StrikeFx>(made);
    made->bind(this);
}

void Slicer::on_process(double delta) {
    update_reach(delta);
    // Runs last, because a weed_passed listener may free this node.
    check_passed();
}

bool Slicer::worth_lighting(const WeedStalk& stalk, const glm::vec3& eye, const glm::vec3& forward, double near,
                            double reach) const {
    if (stalk.is_felled()) return false;
    if (stalk.is_harmless()) return false;  // a cut stump low enough to walk over
    const glm::vec3 base = stalk.base_point();
    const glm::vec3 top = stalk.top_point();
    for (int i = 0; i < ZONE_SAMPLES; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(ZONE_SAMPLES - 1);
        const glm::vec3 p = base + (top - base) * s;
        // One and the same sample must be in reach and on screen; a stalk within reach off screen
        // and visible only beyond reach stays unlit.
        if (zone_point(eye, forward, p, stalk.hit_radius, near, reach) && on_screen(p)) return true;
    }
    return false;
}

void Slicer::update_reach(double delta) {
    Camera3D* cam = get_camera();
    SceneTree* tree = get_tree();
    // When inactive the second loop still runs, so stalks already lit fade out instead of staying
    // bright.
    const bool active = show_reach && cam && tree && !stick.is_empty();
    glm::vec3 eye(0.0f);
    glm::vec3 forward(0.0f, 0.0f, -1.0f);
    const double near = is_finite(stick.near) && stick.near >= 0.0 ? stick.near : DEFAULT_NEAR;
    const double reach = is_finite(stick.reach) && stick.reach > 0.0 ? stick.reach : DEFAULT_REACH;
    const double step = REACH_GLOW_RATE * std::max(delta, 0.0);
    if (active) {
        eye = cam->get_global_position();
        forward = -cam->get_global_transform().basis.orthonormalized().get_column(2);
        for (Node* node : tree->get_nodes_in_group(WeedStalk::GROUP)) {
            auto* stalk = dynamic_cast<WeedStalk*>(node);
            if (!stalk || lit_.count(stalk->get_instance_id()) != 0) continue;
            if (!worth_lighting(*stalk, eye, forward, near, reach)) continue;
            lit_.emplace(stalk->get_instance_id(), Handle<WeedStalk>(stalk));
            glm::vec3 dir = stalk->base_point() - eye;
            // Nods as it joins lit_; a stalk that comes back while still fading is already there
            // and does not nod again.
            stalk->nod(glm::length(dir) > 1e-6f ? glm::normalize(dir) : forward);
        }
    }
    for (auto it = lit_.begin(); it != lit_.end();) {
        WeedStalk* stalk = it->second.get();
        if (!stalk) {
            it = lit_.erase(it);
            continue;
        }
        const bool keep = active && stalk->is_inside_tree() && worth_lighting(*stalk, eye, forward, near, reach);
        const double g = stalk->get_reach_glow();
        const double target = keep ? 1.0 : 0.0;
        // Moves by at most step and stops at the target: 0.95 with a step of 0.1 becomes 1, not
        // 1.05.
        const double next = g < target ? std::min(target, g + step) : std::max(target, g - step);
        stalk->set_reach_glow(next);
        // Dropped once its glow has been set to 0, so no stalk is left half lit.
        if (!keep && next <= 0.0)
            it = lit_.erase(it);
        else
            ++it;
    }
}

// Keeps a set of blocking stalks seen ahead and reports one when it is no longer in front of the
// camera, provided it is close enough to the side and not harmless.
void Slicer::check_passed() {
    Camera3D* cam = get_camera();
    SceneTree* tree = get_tree();
    if (!watch_passing || !cam || !tree) {
        // Emptied so that stalks from before the pause are not reported when watching resumes.
        ahead_.clear();
        return;
    }
    // Flattened so that looking up or down does not change what counts as ahead. A view straight
    // down has no heading, so that frame is skipped and the set is kept.
    glm::vec3 forward = flat(-cam->get_global_transform().basis.orthonormalized().get_column(2));
    if (glm::length(forward) < 1e-4f) return;
    forward = glm::normalize(forward);
    const glm::vec3 eye = cam->get_global_position();
    std::vector<Handle<WeedStalk>> passed;
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        WeedStalk* stalk = it->second.get();
        if (!stalk || !stalk->is_inside_tree()) {
            it = ahead_.erase(it);
            continue;
        }
        const glm::vec3 rel = flat(stalk->base_point() - eye);
        const float along = glm::dot(rel, forward);
        if (along > 0.0f) {
            if (stalk->is_harmless())
                it = ahead_.erase(it);
            else
                ++it;
            continue;
        }
        it = ahead_.erase(it);
        // Taking the forward part out of rel leaves the sideways distance: for rel (0.3, 0, 0.1)
        // and forward (0, 0, -1), along is -0.1 and the side distance 0.3.
        if (!stalk->is_harmless() && glm::length(rel - forward * along) <= static_cast<float>(PASS_SIDE_M))
            passed.emplace_back(stalk);
    }
    // Told after the walk over the set, so a listener may free anything.
    const Handle<Slicer> self(this);
    for (const Handle<WeedStalk>& h : passed) {
        if (WeedStalk* stalk = h.get()) weed_passed.emit(stalk);
        if (!self) return;
    }
    for (Node* node : tree->get_nodes_in_group(WeedStalk::GROUP)) {
        auto* stalk = dynamic_cast<WeedStalk*>(node);
        if (!stalk || !stalk->blocks_view || stalk->is_harmless() || ahead_.count(stalk->get_instance_id()) != 0)
            continue;
        const float along = glm::dot(flat(stalk->base_point() - eye), forward);
        // Only stalks strictly in front join, and after the reports, so none is added and reported
        // in the same call.
        if (along > 0.0f && along < static_cast<float>(PASS_WATCH_M)) ahead_.emplace(stalk->get_instance_id(), Handle<WeedStalk>(stalk));
    }
}
