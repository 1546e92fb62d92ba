/*
 * Decides what a stick hit does to a stalk and keeps the count of segments still standing. A hit
 * is measured in the stalk's own frame, then passes the felled, along-the-stem and light-stick
 * checks, then the notching stage if sides remain, and last the comparison of force with the
 * current need. Cuts and topples both end in _sever(), which shortens the stalk and hands the
 * falling piece to the look. Cracks, notches and the paid flag carry over from one hit to the
 * next.
 */
#include "game/strike/weed_stalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/physics_shape.h"

namespace {

constexpr double tau = 2.0 * std::numbers::pi;

double rad_to_deg(double r) { return r * 180.0 / std::numbers::pi; }

}  // namespace

StalkSegment::StalkSegment(int index) : Area3D("Segment" + std::to_string(index)), segment(index) {
    set_collision_layer(WeedStalk::WEED_LAYER_BITS);
    set_collision_mask(0);
}

// Each crack multiplies the need: toughness 2.5 with factor 0.6 and two cracks needs 2.5 * 0.36 =
// 0.9.
double WeedStalk::current_need() const { return toughness * std::pow(crack_factor, cracks_); }

bool WeedStalk::is_harmless() const {
    // The small margin keeps a stalk standing at exactly the limit from counting as harmless
    // through rounding.
    return is_felled() || standing_height() < HARMLESS_SHARE * height - 0.0001;
}

int WeedStalk::head_segment() const {
    const int n = segment_count_clamped();
    // One past the last segment, so no segment can count as head.
    if (head_from <= 0.0) return n;
    // Rounds up to the first segment wholly inside the head: 0.65 of four segments is 2.6, giving
    // 3. The 0.001 stops a product that should be exactly 4 from rounding up to 5.
    return std::clamp(static_cast<int>(std::ceil(head_from * n - 0.001)), 0, n);
}

glm::vec3 WeedStalk::up_dir() const {
    const glm::vec3 up = get_global_transform().basis.get_column(1);
    const float len = glm::length(up);
    return len > 1e-9f ? up / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

double WeedStalk::height_of(const glm::vec3& point) const {
    const glm::vec3 axis = get_global_transform().basis.get_column(1);
    const double len = glm::length(axis);
    // A zero-scaled stalk has no height to speak of: read every point as its base.
    if (len < 1e-9) return 0.0;
    // One division by the length makes the axis a unit, the second undoes the scale: at scale 2, a
    // point 1 m up in the world reads 2 / 4 = 0.5.
    return static_cast<double>(glm::dot(point - base_point(), axis)) / (len * len);
}

glm::vec3 WeedStalk::head_low_point() const {
    double lo = head_from * height + head_radius;
    double hi = height - head_radius;
    // A head too short for its radius shrinks to one point: the dandelion's 0.50 and 0.49 both
    // become 0.495.
    if (lo > hi) lo = hi = (lo + hi) * 0.5;
    return to_global(glm::vec3(0.0f, static_cast<float>(lo), 0.0f)) + hang_offset_at(lo);
}

glm::vec3 WeedStalk::head_high_point() const {
    double lo = head_from * height + head_radius;
    double hi = height - head_radius;
    if (lo > hi) lo = hi = (lo + hi) * 0.5;
    return to_global(glm::vec3(0.0f, static_cast<float>(hi), 0.0f)) + hang_offset_at(hi);
}

glm::vec3 WeedStalk::top_point() const {
    const double h = standing_height();
    return base_point() + up_dir() * static_cast<float>(h * glm::length(get_global_transform().basis.get_column(1))) +
           hang_offset_at(h);
}

int WeedStalk::sides_left() const {
    if (sides <= 0) return 0;
    int left = 0;
    for (int i = 0; i < sides; ++i)
        if (!is_side_notched(i)) ++left;
    return left;
}

// The list stays empty until the first notch, so the size check makes untouched sides read as not
// notched.
bool WeedStalk::is_side_notched(int i) const { return i >= 0 && i < static_cast<int>(notched_.size()) && notched_[static_cast<size_t>(i)]; }

int WeedStalk::side_of(const glm::vec3& eye) const {
    if (sides <= 0) return 0;
    const glm::vec3 local = get_global_transform().affine_inverse().xform(eye);
    // The half side added centres side 0 on local +z. With four sides an eye on +x gives 90 + 45 =
    // 135 degrees, which is side 1.
    double bearing = std::atan2(static_cast<double>(local.x), static_cast<double>(local.z)) + std::numbers::pi / sides;
    bearing = std::fmod(bearing, tau);
    if (bearing < 0.0) bearing += tau;
    return std::clamp(static_cast<int>(std::floor(bearing / (tau / sides))), 0, sides - 1);
}

StalkSegment* WeedStalk::segment_node(int index) const {
    if (segments_.empty()) return nullptr;
    return segments_[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(segments_.size()) - 1))];
}

void WeedStalk::build() {
    if (built_) return;
    // A cylinder is centred on its area, hence the half segment added to each position below. The
    // list holds plain pointers, as the areas belong to the stalk as children.
    built_ = true;
    const int n = segment_count_clamped();
    segment_count = n;
    const double seg_h = segment_height();
    // Shapes are small values; each area keeps its own cylinder.
    const PhysicsShape shape = PhysicsShape::cylinder(static_cast<float>(hit_radius), static_cast<float>(seg_h));
    for (int i = 0; i < n; ++i) {
        auto area = std::make_unique<StalkSegment>(i);
        area->set_position(glm::vec3(0.0f, static_cast<float>(seg_h * (i + 0.5)), 0.0f));
        area->add_shape(shape);
        segments_.push_back(add_child(std::move(area)));
    }
    remaining_ = n;
    build_look();
}

void WeedStalk::on_enter_tree() {
    // An unbuilt stalk may join, since building gives at least one segment; a felled one that
    // enters again stays out of the group.
    if (!built_ || remaining_ > 0) add_to_group(GROUP);
    build();
    drop_hung_meshes();
}

HitResult WeedStalk::on_stick_hit(const Plane& plane, const glm::vec3& swing_dir, double force,
                                  const glm::vec3& hit_point, const HitOptions& opts) {
    build();
    HitResult r;
    r.point = hit_point;
    r.swing_dir = swing_dir;
    r.force = force;
    r.kind = kind;
    // Also protects the clamp below, whose upper bound would be -1 with nothing standing.
    if (is_felled()) return r;

    const bool cut_all = opts.cut_all;
    last_eye_ = opts.eye;
    const double tolerance = opts.tolerance_deg.value_or(CLEAN_TOLERANCE_DEG);

    const double h = height_of(hit_point);
    const double seg_h = segment_height();
    r.segment = std::clamp(static_cast<int>(std::floor(h / seg_h)), 0, remaining_ - 1);
    // In one precision: the hit point is a float, so a third of the height must be one too.
    r.low = static_cast<float>(h) <= static_cast<float>(height / 3.0);

    const glm::vec3 up = up_dir();
    // 1 means a level cut and 0 one along the stem; the limit of 0.3 turns away cuts tilted more
    // than about 72.5 degrees.
    const double a = std::abs(static_cast<double>(glm::dot(plane.normal, up)));
    if (a < ALONG_LIMIT && !any_angle && !cut_all) return r;
    const bool down = static_cast<double>(glm::dot(swing_dir, up)) <= -DOWN_LIMIT;

    if (light_bounces && !down && !cut_all && opts.light) {
        r.outcome = HitOutcome::Bounce;
        r.light = true;
        shake_look(0.55, swing_dir);
        return r;
    }
    // Only the comparison uses the halved force: a burdock of toughness 2.0 needs 4.0 from the
    // side. The severed piece still gets the full force.
    const double effective = from_above && !down ? force * WRONG_SIDE_FACTOR : force;
    const double need = current_need();

    // While a side is left, even cut_all can only notch; the stem can be severed once all sides
    // are done.
    if (sides > 0 && sides_left() > 0) return notch_hit(r, h, effective, cut_all, opts.eye, swing_dir);

    if (cut_all || effective >= need) {
        // An ideal of 0.7 is about 45.6 degrees from level, so a cut with a = 0.8, at 36.9
        // degrees, is 8.7 off and within 20.
        const double off = std::acos(std::clamp(a, 0.0, 1.0)) - std::acos(std::clamp(ideal_angle, 0.0, 1.0));
        bool angle_good = std::abs(rad_to_deg(off)) <= tolerance;
        if ((from_above || clean_from_above) && !down) angle_good = false;
        bool head_hit = false;
        if (has_head() && h >= head_from * height - 0.0001) {
            head_hit = cut_all || head_rule == "any" ||
                       (head_rule == "level" &&
                        rad_to_deg(std::acos(std::clamp(a, 0.0, 1.0))) <= LEVEL_TOLERANCE_DEG * tolerance / CLEAN_TOLERANCE_DEG);
        }
        if (head_hit) {
            // Moves the cut down to where the head begins, so the whole head comes off wherever it
            // was struck.
            r.segment = head_segment();
            r.bonus = "head";
            r.outcome = HitOutcome::Cut;
            r.points = points;
        } else {
            r.outcome = r.low && angle_good && (cut_all || effective >= 1.5 * need) ? HitOutcome::Clean : HitOutcome::Cut;
            // A head cut leaves the paid flag alone, so a dandelion can pay 15 for its head, then
            // 3 for the stem, then 1 for the stump.
            r.points = main_paid_ ? STUMP_POINTS : head_from > 0.0 ? stem_points : points;
            main_paid_ = true;
            r.curl = curl_on_cut && r.segment > 0;
        }
        // Severing comes before the signal, so listeners see the stalk already shortened.
        _sever(r.segment, swing_dir, force, plane);
        if (r.curl.value_or(false)) show_curls();
        if (remaining_ > 0) shake_look(0.5, swing_dir);
        cut.emit(r);
        return r;
    }
    // Measured against the lowered need, so cracking gets easier as well: a thistle cracks from
    // 0.875 at first and from 0.525 after one crack.
    if (effective >= crack_from * need) {
        r.outcome = HitOutcome::Crack;
        cracks_ = std::min(cracks_ + 1, max_cracks);
        hang_top(swing_dir);
        shake_look(1.0, swing_dir);
        return r;
    }
    r.outcome = HitOutcome::Bounce;
    shake_look(0.55, swing_dir);
    return r;
}

HitResult WeedStalk::notch_hit(HitResult r, double h, double effective, bool cut_all,
                               const std::optional<glm::vec3>& eye, const glm::vec3& swing_dir) {
    if (static_cast<int>(notched_.size()) != sides) notched_.assign(static_cast<size_t>(sides), false);
    int side = 0;
    if (eye) {
        side = side_of(*eye);
    } else {
        while (side < sides - 1 && notched_[static_cast<size_t>(side)]) ++side;
    }
    if (!cut_all && effective < crack_from * current_need()) {
        r.outcome = HitOutcome::Bounce;
        shake_look(0.55, swing_dir);
        return r;
    }
    if (notched_[static_cast<size_t>(side)]) {
        r.side_done = true;
        r.sides_left = sides_left();
        shake_look(0.4, swing_dir);
        return r;
    }
    notched_[static_cast<size_t>(side)] = true;
    r.outcome = HitOutcome::Crack;
    r.notch = true;
    r.side = side;
    r.sides_left = sides_left();
    // The last notch drops the need to its lowest, but this hit doesn't sever; that takes another
    // one.
    if (sides_left() == 0) cracks_ = max_cracks;
    add_notch(side, h, eye, swing_dir);
    shake_look(1.0, swing_dir);
    return r;
}

void WeedStalk::_sever(int seg, const glm::vec3& swing_dir, double force, const Plane& plane) {
    build();
    if (remaining_ <= 0) return;
    seg = std::clamp(seg, 0, remaining_ - 1);
    undo_hang();
    // Worked out before remaining_ changes, as both the length and the head test depend on the old
    // count.
    const double piece = segment_height() * (remaining_ - seg);
    const bool carries_head = head_from > 0.0 && remaining_ > head_segment() && seg >= head_segment();
    for (int i = seg; i < remaining_; ++i) {
        StalkSegment* s = segments_[static_cast<size_t>(i)];
        s->set_visible(false);
        s->set_collision_layer(0);
    }
    remaining_ = seg;
    // The stump starts uncracked, except that a fully notched stem stays weak.
    cracks_ = sides > 0 && sides_left() == 0 ? max_cracks : 0;
    if (remaining_ == 0) remove_from_group(GROUP);
    look_after_sever(seg, swing_dir, force, plane, piece, carries_head);
}

void WeedStalk::set_reach_glow(double glow) {
    // A NaN would pass through the clamp and never equal the stored glow, so non-finite values
    // become 0.
    glow = std::isfinite(glow) ? std::clamp(glow, 0.0, 1.0) : 0.0;
    if (glow == reach_glow_) return;
    reach_glow_ = glow;
    show_reach_glow(glow);
}

void WeedStalk::nod(const glm::vec3& dir) { nod_look(dir); }

void WeedStalk::topple(const glm::vec3& dir) {
    build();
    if (is_felled()) return;
    glm::vec3 fall(dir.x, 0.0f, dir.z);
    fall = glm::length(fall) < 1e-4f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::normalize(fall);
    const bool was_heavy = heavy_top;
    heavy_top = true;
    // An eye placed one metre behind the fall, with heavy_top on for the moment, makes the top go
    // along `fall`. The flag is restored afterwards, but the made-up eye stays in last_eye_.
    last_eye_ = base_point() - fall;
    _sever(0, fall, 1.0, Plane());
    heavy_top = was_heavy;
}
