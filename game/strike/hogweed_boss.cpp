/*
 * Assembles the plant from weed stalks and runs it frame by frame. make() fills parts_ with the
 * trunk first, and the rest relies on that order. A cut that leaves the trunk harmless topples the
 * ring through on_trunk_cut; on_process then notices each harmless part, reports it once and, when
 * none is left, reports the whole.
 */
#include "game/strike/hogweed_boss.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/strike/weed_factory.h"

namespace {

constexpr double PI = 3.14159265358979;
constexpr double DEG = PI / 180.0;
constexpr double MIN_FLAT = 0.3;

glm::vec3 flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

}  // namespace

HogweedBoss::HogweedBoss() : Node3D("BossHogweed") {}

std::unique_ptr<HogweedBoss> HogweedBoss::make() {
    auto boss = std::make_unique<HogweedBoss>();
    HogweedBoss* b = boss.get();

    auto trunk = WeedFactory::make_hogweed(TRUNK_HEIGHT, TRUNK_TOUGHNESS, TRUNK_RADIUS, TRUNK_POINTS);
    trunk->set_name("Trunk");
    trunk->sides = TRUNK_SIDES;
    trunk->heavy_top = true;  // its cut top falls away from the eye
    trunk->stem_points = TRUNK_POINTS;
    trunk->show_side_marks(MARK_HEIGHT);
    // Capturing b is fine past the return: moving the unique_ptr hands over ownership, and the
    // boss keeps its address.
    trunk->cut.connect(b, [b](const HitResult& r) { b->on_trunk_cut(r); });
    b->parts_.emplace_back(b->add_child(std::move(trunk)));

    for (int i = 0; i < RING_COUNT; ++i) {
        // Heights run 1.6, 1.8, 2.0 and repeat, so stalks facing each other across the ring are
        // equally tall.
        const double height = 1.6 + 0.2 * (i % 3);
        auto stalk = WeedFactory::make_hogweed(height, RING_TOUGHNESS, RING_RADIUS_STEM, RING_POINTS);
        stalk->set_name("Stalk" + std::to_string(i));
        const double a = 2.0 * PI * i / RING_COUNT + 0.4;
        stalk->set_position(glm::vec3(static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(std::sin(a))) *
                            static_cast<float>(RING_RADIUS));
        stalk->set_rotation(glm::vec3(0.0f, static_cast<float>(a), 0.0f));
        b->parts_.emplace_back(b->add_child(std::move(stalk)));
    }
    // Runs parallel to parts_, so it is sized only after the last part is in.
    b->reported_.assign(b->parts_.size(), false);
    return boss;
}

int HogweedBoss::parts_left() const {
    int left = 0;
    // A part freed by others counts as gone, so it cannot hold back the felled signal.
    for (const Handle<WeedStalk>& h : parts_)
        if (WeedStalk* p = h.get(); p && !p->is_harmless()) ++left;
    return left;
}

int HogweedBoss::sides_left() const {
    const WeedStalk* t = trunk();
    return t ? t->sides_left() : 0;
}

double HogweedBoss::look_pitch(double eye_h, double flat_m, double fov_deg) {
    if (!std::isfinite(eye_h) || !std::isfinite(flat_m) || !std::isfinite(fov_deg)) return 0.0;
    flat_m = std::max(flat_m, MIN_FLAT);
    const double half = fov_deg * 0.5 * DEG;
    const double margin = EDGE_MARGIN_DEG * DEG;
    const double top = std::atan2(CROWN_TOP - eye_h, flat_m);
    const double low = std::atan2(LOW_SEE - eye_h, flat_m);
    // Tilt until the crown sits a margin under the top edge, unless the low mark would then
    // come closer than a margin to the bottom edge.
    const double pitch = std::min(top - half + margin, low + half - margin);
    return std::clamp(pitch, -12.0 * DEG, 40.0 * DEG);
}

glm::vec3 HogweedBoss::look_point(const glm::vec3& eye, double fov_deg) const {
    const glm::vec3 c = get_global_position();
    // Uses the same lower limit as look_pitch, so the tangent below is taken over the distance the
    // pitch was worked out for.
    const double flat_m = std::max(static_cast<double>(glm::length(flat(eye - c))), MIN_FLAT);
    const double pitch = look_pitch(static_cast<double>(eye.y - c.y), flat_m, fov_deg);
    return {c.x, eye.y + static_cast<float>(flat_m * std::tan(pitch)), c.z};
}

glm::vec3 HogweedBoss::position_of(const WeedStalk& part) const {
    // Outside the tree the local position serves: all parts are children of the boss, and only
    // differences between them are used.
    return is_inside_tree() ? part.get_global_position() : part.get_position();
}

void HogweedBoss::on_trunk_cut(const HitResult& result) {
    (void)result;
    WeedStalk* t = trunk();
    if (!t || !t->is_harmless()) return;
    // The ring falls outward, as heavy tops, without scoring.
    const glm::vec3 from = position_of(*t);
    // Starts at 1 to skip the trunk.
    for (size_t i = 1; i < parts_.size(); ++i) {
        WeedStalk* p = parts_[i].get();
        if (!p || p->is_harmless()) continue;
        p->topple(flat(position_of(*p) - from));
    }
}

void HogweedBoss::on_enter_tree() { set_process(true); }

void HogweedBoss::on_process(double delta) {
    Camera3D* camera = eye_camera.get();
    // The fallback is not stored, so an eye_camera set later takes over on the next frame.
    if (!camera) camera = Camera3D::get_current(get_tree());
    nod_wait_ -= delta;
    const bool nod = nod_wait_ <= 0.0;
    // Restarts the full wait rather than adding to it, so a long frame gives one nod, not several.
    if (nod) nod_wait_ = NOD_EVERY_SEC;

    for (size_t i = 0; i < parts_.size(); ++i) {
        WeedStalk* p = parts_[i].get();
        if (!p) continue;
        // Handled before the camera check, so felled parts are reported even without a camera.
        if (p->is_harmless()) {
            if (!reported_[i]) {
                // Marked before the signal goes out, so a listener that leads back here cannot
                // cause a second report.
                reported_[i] = true;
                p->set_loom(glm::vec3(0.0f));
                part_felled.emit(p);
            }
            continue;
        }
        if (!camera) continue;
        const glm::vec3 to_eye = flat(camera->get_global_position() - p->get_global_position());
        const float length = glm::length(to_eye);
        // Almost straight above or below the camera there is no direction to divide out; the part
        // keeps its last loom.
        if (length < 0.01f) continue;
        const glm::vec3 dir = to_eye / length;
        const double share = std::clamp(p->standing_height() / std::max(p->height, 0.01), 0.0, 1.0);
        // The taller and the less cut, the more a part bends over toward the player.
        const double loom = LOOM_M * share * share * (p->height / TRUNK_HEIGHT);
        p->set_loom(dir * static_cast<float>(loom));
        if (nod && !p->is_shaking()) p->shake(0.35, dir);
    }

    // Checked after the loop, so the last part_felled goes out before felled.
    if (!felled_sent_ && parts_left() == 0) {
        felled_sent_ = true;
        felled.emit();
    }
}
