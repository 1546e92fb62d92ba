// The hogweed boss fight of DayDirector: the boss made for its item, the sighting, the walk-up,
// the slow circle round it facing it, the win words and the hold before the day is won.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/camera_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/strike_fx.h"
#include "game/run/day_director.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_stalk.h"
#include "game/world/walk_rig.h"

namespace {
// One full turn in radians; the circling angle is wrapped by it.
constexpr double TWO_PI = 6.283185307179586;
}  // namespace

HogweedBoss* DayDirector::get_boss() const { return boss_.get(); }

// A part counts while its handle still resolves and it can do harm, so a freed part is as good as
// felled. An empty list also gives 0, which is why step_boss_ checks for the boss as well.
int DayDirector::boss_parts_left() const {
    int left = 0;
    for (const Handle<WeedStalk>& h : boss_parts_)
        if (WeedStalk* p = h.get(); p && !p->is_harmless()) ++left;
    return left;
}

// Stands the walker 0.2 inside the blade's reach, within limits: a reach of 1.5 gives 1.3, while
// 1.0 is raised to 0.95 and 2.0 is cut to 1.6.
double DayDirector::boss_radius() const {
    const double reach = slicer ? slicer->get_reach() : Slicer::DEFAULT_REACH;
    return std::clamp(reach - 0.2, 0.95, 1.6);
}

// Angle 0 is the +z side, where the walker arrives, since the walk runs towards -z. A quarter turn
// lies on the +x side.
glm::vec3 DayDirector::boss_circle_point(double angle) const {
    const double r = boss_radius();
    return boss_centre_ + glm::vec3(static_cast<float>(std::sin(angle) * r), 0.0f, static_cast<float>(std::cos(angle) * r));
}

// A null result is allowed: step_boss_ then counts the fight as won. The part handles are kept
// here for boss_parts_left.
std::unique_ptr<HogweedBoss> DayDirector::make_boss_() {
    auto boss = HogweedBoss::make();
    if (!boss) return nullptr;
    if (rig && rig->get_camera()) boss->eye_camera = Handle<Camera3D>(rig->get_camera());
    boss_parts_ = boss->parts();
    return boss;
}

void DayDirector::start_boss_() {
    mode = Mode::Boss;
    if (slicer)
        if (StrikeFx* sfx = slicer->strike_fx.get()) {
            sfx->lens_jokes = false;
            sfx->clear_lens();
        }
    boss_circling_ = false;
    boss_angle_ = 0.0;
    // The boss may already stand there from the stretch's own queue. If not, it is spawned now,
    // and the first queued boss item is erased so that it does not come up a second time.
    if (!boss_spawned_) {
        StretchItem item;
        item.type = "boss";
        item.kind = "hogweed";
        item.x = 0.0;
        item.d = stretch_end_ + BOSS_AHEAD;
        item.cluster = -1;
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->type == "boss") {
                queue_.erase(it);
                break;
            }
        spawn_item(item);
    }
    if (!boss_seen_) {
        boss_seen_ = true;
        say("boss_seen", true);
    }
    boss_started.emit();
}

void DayDirector::boss_sighting_() {
    if (boss_seen_ || mode == Mode::Boss || !get_boss()) return;
    // The boss's distance along the walk is its negated z: at z -30 with 20 walked, 10 remain.
    if (-boss_centre_.z - distance >= BOSS_SEEN_AT) return;
    boss_seen_ = true;
    say("boss_seen", true);
}

void DayDirector::step_boss_(double delta) {
    // A negative boss_won_left_ means the fight is still on; from zero up it is the hold after the
    // win, which stops the rig and skips all the fight logic below.
    if (boss_won_left_ >= 0.0) {
        rig->speed = 0.0;
        boss_won_left_ -= delta;
        if (boss_won_left_ < 0.0) {
            boss_circling_ = false;
            rig->look_toward(rig->get_global_position(), 0.0);
            score_stretch_();
            finish_day_();
        }
        return;
    }
    const double radius = boss_radius();
    const double turn = cfg.get_real("boss_turn_speed", 0.14);
    if (!boss_circling_) {
        rig->speed = 0.8 * cfg.get_real("walk_speed", 1.0);
        // An ease that does not depend on frame rate: about 5% of the gap closes in a 1/60 s step
        // and 95% in a second.
        rig->lane_x += (boss_centre_.x - rig->lane_x) * (1.0 - std::exp(-3.0 * delta));
        if (rig->get_position().z - boss_centre_.z <= radius) {
            rig->reset_lean();
            boss_circling_ = true;
        }
    }
    // Not an else: the step that reaches the radius also starts the circle. Speed is the arc
    // speed, so a turn of 0.14 at radius 1.3 gives 0.182.
    if (boss_circling_) {
        rig->speed = turn * radius;
        boss_angle_ = std::fmod(boss_angle_ + turn * delta, TWO_PI);
    }
    HogweedBoss* boss = get_boss();
    WeedStalk* trunk = boss ? boss->trunk() : nullptr;
    // The view is held on the boss only while its trunk stands. Once the trunk is down and other
    // parts remain, the look is let go with a 0.0.
    if (boss_circling_ && trunk && !trunk->is_harmless()) {
        Camera3D* cam = rig->get_camera();
        const glm::vec3 eye = cam ? cam->get_global_position() : rig->get_global_position();
        rig->look_toward(boss->look_point(eye, rig->get_fov()), 1.0);
    } else if (boss_parts_left() > 0) {
        rig->look_toward(rig->get_global_position(), 0.0);
    }
    if (boss && boss_parts_left() == 0) {
        boss_won_();
    } else if (!boss) {
        // A boss that could not be made, or was freed by others, would leave the fight
        // without an end: it counts as felled.
        if (!boss_missing_warned_) log_warning("DayDirector: the boss is missing; the fight counts as won");
        boss_missing_warned_ = true;
        boss_won_();
    }
}

void DayDirector::boss_won_() {
    if (FxBank* bank = fx.get(); bank && !is_zen())
        bank->popup("Борщевик повержен!", boss_centre_ + glm::vec3(0.0f, 1.4f, 0.0f), glm::vec4(POPUP_CLEAN, 1.0f),
                    BOSS_WIN_SIZE);
    say("day_end_ok", true);
    // Starting the hold also keeps step_boss_ from declaring the win again on the next step.
    boss_won_left_ = BOSS_FALL_HOLD;
    rig->speed = 0.0;
}

void DayDirector::place_on_circle_(double delta) {
    const glm::vec3 at = boss_circle_point(boss_angle_);
    // Yaw equal to the circle angle turns the rig's forward -z towards the centre at every point
    // of the circle.
    rig->set_rotation(glm::vec3(0.0f, static_cast<float>(boss_angle_), 0.0f));
    rig->lane_x = at.x - rig->get_lean();
    // The rig starts one step back along +z, so that advance can run its usual forward step; the
    // last set_position then pins it exactly to the circle.
    rig->set_position(at + glm::vec3(0.0f, 0.0f, static_cast<float>(rig->speed * delta)));
    rig->advance(delta);
    rig->set_position(at);
}

void DayDirector::clear_boss_() {
    boss_.reset();
    boss_parts_.clear();
    boss_spawned_ = false;
    boss_centre_ = glm::vec3(0.0f);
    boss_angle_ = 0.0;
    boss_circling_ = false;
    boss_seen_ = false;
    // Back to the negative "not won" value; 0.0 would read as a running hold.
    boss_won_left_ = -1.0;
    boss_missing_warned_ = false;
    // Undoes the yaw that place_on_circle_ left on the rig.
    if (rig) rig->set_rotation(glm::vec3(0.0f));
}
