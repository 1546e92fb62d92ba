// StreetEvents, the garden raid past the chained dog (its set-up around the owner, the step-in,
// the countdown, the leaps, the raid's end) and the watchman's quiet walk.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/scene/camera_3d.h"
#include "game/fx/juice_fx.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/encounter_stage.h"
#include "game/run/street_events.h"
#include "game/strike/hazard.h"
#include "game/strike/prim_kit.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"
#include "game/world/day_world.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"
#include "game/world/walk_rig.h"

namespace {

// Runs the garden raid as a small state machine and the quiet walk as a single flag. on_placed_
// builds the nettles, dog and chain under the owner, start begins one of the events, and step_raid
// takes the raid from StepIn through On to Over while handing back the walker's speed. The strike
// callbacks count nettles per touch and finish through end_raid_, as the countdown does; the
// result is emitted there, before the wrap-up time runs. The dog's place is two fractions, u_ and
// v_, which step_dog_ turns into a position. The quiet walk ends by distance in step_quiet_ or by
// noise in on_noise, whichever clears quiet first.
constexpr glm::vec3 CHAIN_COLOR{0.2f, 0.2f, 0.23f};
constexpr float CHAIN_THICK = 0.022f;

double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Clamps t first, so the curve stays within 0..1 and is flat at both ends; lerp above does not
// clamp, and its callers pass fractions already in range.
double smooth01(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

struct QuietRow {
    const char* type;
    const char* kind;
    double x;
    double offset;
};
// x is metres across the road, offset metres past the stop point. The rows rise by offset, so the
// list comes out sorted by d, and all lie short of QUIET_END (11.0): the last nettle, at 9.9, is
// passed before the walk can be won.
constexpr QuietRow QUIET_ROWS[] = {{"hazard", "stone", 0.2, 4.9},  {"weed", "nettle", -0.1, 5.2},
                                   {"hazard", "rebar", -0.26, 7.35}, {"weed", "nettle", 0.14, 7.4},
                                   {"hazard", "stone", 0.0, 9.5},   {"weed", "nettle", -0.3, 9.7},
                                   {"weed", "nettle", 0.32, 9.9}};

}  // namespace

std::vector<StretchItem> StreetEvents::quiet_items(double from) {
    std::vector<StretchItem> out;
    int row = 0;
    for (const QuietRow& q : QUIET_ROWS) {
        StretchItem it;
        it.type = q.type;
        it.kind = q.kind;
        it.x = q.x;
        it.d = from + q.offset;
        // Groups the rows into 2.3 m bands with negative ids: 4.9 and 5.2 fall in band 2 and get
        // -22, 7.35 and 7.4 get -23, the last three -24. A hazard thus shares its id with the
        // nettles beside it.
        it.cluster = -20 - static_cast<int>(std::floor(q.offset / 2.3));
        it.variant = row % 2;
        it.scripted = true;
        out.push_back(it);
        ++row;
    }
    return out;
}

// The raid needs a living owner, since start_raid_ reads its position unchecked. The quiet walk
// starts here too but returns false, because it runs from step and not from a director mode.
bool StreetEvents::start(const std::string& id, const std::string& outcome) {
    if (id == GARDEN && outcome == "raid_garden" && owner_.get()) {
        start_raid_();
        return true;
    }
    if (id == WATCHMAN && outcome == "go_quiet") start_quiet_();
    return false;
}

// ---- The garden ------------------------------------------------------------------------------

void StreetEvents::on_placed_(const std::string&, Npc* npc) {
    // The npc's kind decides, not the id.
    if (npc && npc->kind == "owner") setup_garden_(npc);
}

// Everything built here is a child of the owner and placed in its frame, with x multiplied by s
// for a mirrored figure. The raid state is reset first, so a second owner starts from a clean
// count.
void StreetEvents::setup_garden_(Npc* owner) {
    owner_ = Handle<Npc>(owner);
    nettles_.clear();
    raid = Raid::None;
    wrap_ = -1.0;
    // The side its figure was built for: an owner placed past a village corner stands, until
    // the turn, at an x of the current frame that says nothing about its side of the street.
    side_ = owner->is_mirrored() ? -1.0 : 1.0;
    const float s = static_cast<float>(side_);
    const glm::vec3 hole(NpcBuilder::GARDEN_HOLE_X * s, 0.0f, NpcBuilder::GARDEN_FENCE_Z);

    // Three nettles in a row before the hole, at x -0.26, 0 and +0.26 from its middle; the middle
    // one stands 0.03 further out. on_swipe_ended wants all three, so a nettle the factory fails
    // to make puts the win out of reach.
    for (int i = 0; i < 3; ++i) {
        auto nettle = WeedFactory::make("nettle", i % 2);
        if (!nettle) continue;
        nettle->set_position(hole + glm::vec3(static_cast<float>(NETTLE_GAP * (i - 1)), 0.0f,
                                              static_cast<float>(NETTLE_FRONT + 0.03 * (i % 2))));
        nettle->set_rotation(glm::vec3(0.0f, 1.7f * static_cast<float>(i) + 0.4f, 0.0f));
        nettle->set_scale(glm::vec3(static_cast<float>(NETTLE_SCALE)));
        nettles_.emplace_back(owner->add_child(std::move(nettle)));
    }

    if (auto dog = Npc::make("dog", side_)) {
        if (director_ && director_->rig)
            dog->viewer = Handle<Node3D>(static_cast<Node3D*>(director_->rig->get_camera()));
        dog_ = Handle<Npc>(owner->add_child(std::move(dog)));
    }
    // The dog's path has two legs: home_ to end_ (just behind the hole) is walked by u_, and on to
    // out_ (0.4 + 0.16 = 0.56 m before the fence, past the nettles) by v_.
    home_ = glm::vec3(NpcBuilder::GARDEN_KENNEL.x * s, -0.05f, NpcBuilder::GARDEN_KENNEL.z + 0.02f);
    end_ = hole + glm::vec3(0.0f, 0.0f, static_cast<float>(DOG_REACH));
    out_ = hole + glm::vec3(0.0f, 0.0f, static_cast<float>(NETTLE_FRONT + DOG_OUT));
    u_ = v_ = leap_from_ = leap_to_ = 0.0;
    leaps_ = 0;
    leap_t_ = -1.0;
    charging_ = false;
    bark_ = 0.0;
    if (Npc* d = dog_.get()) d->set_position(home_);

    auto chain = std::make_unique<Node3D>("Chain");
    // The thickness sits in this inner transform, with z left at 1, so place_chain_ can stretch
    // the chain node along z without changing how thick it looks.
    PrimKit::add(chain.get(), PrimKit::box(), CHAIN_COLOR,
                 Transform3D(Basis(glm::vec3(CHAIN_THICK, 0, 0), glm::vec3(0, CHAIN_THICK, 0), glm::vec3(0, 0, 1)),
                             glm::vec3(0.0f)));
    chain_ = Handle<Node3D>(owner->add_child(std::move(chain)));
    place_chain_();

    if (DayWorld* dw = director_ ? director_->day_world() : nullptr) {
        // cut_grass gets global points, while the spots are written in the owner's frame.
        auto at = [owner](const glm::vec3& p) { return owner->to_global(p); };
        dw->cut_grass(at({-1.1f * s, 0.0f, 0.55f}), at({0.7f * s, 0.0f, 0.55f}), 0.5f);
        dw->cut_grass(at(home_), at(end_), 0.5f);
        dw->cut_grass(at({-1.0f * s, 0.0f, -0.4f}), at({0.8f * s, 0.0f, -0.4f}), 1.2f);
    }
}

void StreetEvents::start_raid_() {
    Npc* owner = owner_.get();
    raid = Raid::StepIn;
    raid_total = director_->cfg.get_real("garden_sec", 5.0);
    swipe_nettles_ = 0;
    touch_seen_ = false;
    wrap_ = -1.0;
    // The stare must be settled before raid_left is set, because a cowed dog changes raid_total.
    dog_cowed = stare_(GARDEN, "stare_dog", side_, true);
    if (dog_cowed) raid_total *= RunState::STARE_RAID_MULT;
    raid_left = raid_total;
    const glm::vec3 o = owner->get_position();
    // Kept now because event_over needs it after the wrap-up, when the owner may already be gone.
    fence_z_ = o.z + NpcBuilder::GARDEN_FENCE_Z;
    look_at_ = owner->get_global_position() + glm::vec3(-0.5f * static_cast<float>(side_), 0.55f, -0.28f);
    // The stop point is in the walk's frame, 0.4 + 1.25 = 1.65 m before the fence line. look_at_
    // is global, so the two must not be mixed.
    stand_ = glm::vec3(o.x + NpcBuilder::GARDEN_HOLE_X * static_cast<float>(side_), 0.0f,
                       o.z + NpcBuilder::GARDEN_FENCE_Z + static_cast<float>(NETTLE_FRONT + RAID_FROM));
    Npc* dog = dog_.get();
    if (dog_cowed) {
        show_banner_("Полкан сидит в будке.\nВсе три — одним махом!", 2.5);
        if (dog) dog->excite = 0.15;
        sound_("chain", -8.0);
    } else {
        show_banner_("Все три — одним махом!", 2.5);
        if (dog) {
            dog->excite = 0.4;
            dog->cry(0.7, 1);
        }
        sound_("dog_bark", -5.0, 0.9);
        sound_("chain", -4.0);
    }
}

double StreetEvents::step_raid(double delta) {
    WalkRig* rig = director_ ? director_->rig : nullptr;
    // An owner freed during the raid counts as a loss. end_raid_ ignores the call when no raid
    // runs or it is already over, so repeating it each frame does no harm.
    if (!owner_.get()) end_raid_(false, false);
    if (rig && raid != Raid::None) rig->look_toward(look_at_, 1.0);
    switch (raid) {
        case Raid::StepIn: {
            if (!rig) return 0.0;
            const double left = rig->get_position().z - stand_.z;
            // Exponential easing toward the hole's x, independent of the frame rate; the rest is
            // snapped on arrival.
            rig->lane_x += (stand_.x - rig->lane_x) * (1.0 - std::exp(-4.0 * delta));
            if (left <= 0.03) {
                rig->lane_x = stand_.x;
                raid = Raid::On;
                leaps_ = 0;
                bark_ = 0.0;
                return 0.0;
            }
            // Slows down on approach: 0.5 m left gives 1.1 m/s, and with walk_speed 1.0 the cap is
            // 1.2. The floor of 0.2 makes the walker reach the 0.03 m threshold instead of
            // creeping toward it.
            return std::clamp(left * 2.2, 0.2, director_->cfg.get_real("walk_speed", 1.0) * 1.2);
        }
        case Raid::On: {
            raid_left -= delta;
            show_banner_(str_printf("Все три — одним махом!  %d", std::max(1, static_cast<int>(std::ceil(raid_left)))),
                         0.5);
            const double share = raid_total / DOG_LEAPS;
            // Leaps are due at equal shares of the time: with 5 s, one each second. The 1e-9 keeps
            // a share that rounds to 0.9999... from being missed. After a long frame the dog jumps
            // straight to the latest leap due, skipping those between.
            const int due = std::min(DOG_LEAPS, static_cast<int>(std::floor((raid_total - raid_left) / share + 1e-9)));
            if (due > leaps_ && !dog_cowed) leap_(due);
            if (raid_left <= 0.0) end_raid_(false, true);
            return 0.0;
        }
        case Raid::Over:
            // finished has already been emitted; this only holds the scene for wrap_ seconds, then
            // releases the gaze and gives control back to the director.
            wrap_ -= delta;
            if (wrap_ <= 0.0) {
                raid = Raid::None;
                wrap_ = -1.0;
                if (rig) rig->look_toward(look_at_, 0.0);
                director_->event_over(fence_z_);
            }
            return 0.0;
        case Raid::None: break;
    }
    return 0.0;
}

void StreetEvents::end_raid_(bool won, bool late) {
    // Lets one raid end once, so a swipe and the timer cannot both pay out or fine.
    if (raid == Raid::None || raid == Raid::Over) return;
    raid = Raid::Over;
    wrap_ = 1.1;
    // Back from the stop point to the nettle row, at 0.9 m height, for the popups.
    const glm::vec3 at(stand_.x, 0.9f, stand_.z - static_cast<float>(RAID_FROM));
    if (won) {
        show_banner_("", 0.0);
        if (RunState* r = director_->run.get()) r->apply_find("apple");
        popup_("Яблоко!", at + glm::vec3(0.0f, 0.18f, -0.3f), DayDirector::POPUP_FIND);
        sound_("pickup");
        director_->say("garden_won", true);
        npc_says_(GARDEN, "wins");
        // The dog still leaps to the end of its chain path, but charging_ stays false, so it does
        // not come out through the hole.
        if (!dog_cowed) leap_(DOG_LEAPS);
    } else if (dog_cowed) {
        // A cowed dog makes the loss cheap: no fine, no stumble and no leap.
        wrap_ = 1.0;
        show_banner_(late ? "Не успел!" : "Не одним махом!", 1.6);
        npc_says_(GARDEN, "fails");
    } else {
        wrap_ = 1.5;
        director_->fine(static_cast<int>(director_->cfg.get_int("garden_penalty", 30)), at + glm::vec3(0.0f, 0.15f, 0.0f));
        show_banner_(late ? "Не успел!" : "Не одним махом!", 1.6);
        if (director_->rig) director_->rig->stumble();
        if (JuiceFx* j = director_->juice.get()) j->shake(8.0);
        director_->say("garden_lost", true);
        npc_says_(GARDEN, "fails");
        leap_(DOG_LEAPS);
        charging_ = true;
    }
    finished.emit(GARDEN, won ? "won" : "lost");
}

void StreetEvents::on_swipe_started(uint64_t touch) {
    // A slow swipe plays as several strikes of one touch: count from the touch's first.
    if (touch_seen_ && touch == touch_) return;
    // touch_seen_ is needed because touch numbers may start at 0, which is also the initial
    // touch_. start_raid_ clears it, so the first strike of a raid starts a new count.
    touch_seen_ = true;
    touch_ = touch;
    swipe_nettles_ = 0;
}

// Counts only the raid's own nettles, and already during StepIn, so the raid can be decided before
// the countdown begins.
void StreetEvents::on_cut(WeedStalk* stalk) {
    if (raid != Raid::StepIn && raid != Raid::On) return;
    for (const Handle<WeedStalk>& h : nettles_)
        if (h.get() == stalk) {
            swipe_nettles_ += 1;
            return;
        }
}

void StreetEvents::on_swipe_ended() {
    const int cut = swipe_nettles_;
    // Cleared before the checks, so no cut carries over to the next touch. A swipe that cut no
    // nettle leaves the raid running; one or two lose it at once, three win it.
    swipe_nettles_ = 0;
    if ((raid != Raid::StepIn && raid != Raid::On) || cut < 1) return;
    end_raid_(cut >= 3, false);
}

void StreetEvents::leap_(int n) {
    leaps_ = n;
    // Starts from where the dog is now, so a leap that interrupts another does not jerk. Leap 3 of
    // 5 aims at u_ = 0.6.
    leap_from_ = u_;
    leap_to_ = static_cast<double>(n) / DOG_LEAPS;
    leap_t_ = 0.0;
    if (Npc* dog = dog_.get()) {
        dog->excite = 1.0;
        dog->cry(0.45, 2);
    }
    sound_("dog_bark", lerp(-7.0, 0.0, static_cast<double>(n) / DOG_LEAPS));
    if (n == 1 || n == DOG_LEAPS) sound_("chain", -3.0);
}

void StreetEvents::step_dog_(double delta) {
    Npc* dog = dog_.get();
    if (!dog) return;
    if (leap_t_ >= 0.0) {
        leap_t_ += delta;
        const double p = std::clamp(leap_t_ / DOG_LEAP_SEC, 0.0, 1.0);
        u_ = lerp(leap_from_, leap_to_, smooth01(p));
        // Half a sine: the gait rises and falls back to zero within one leap.
        dog->gait = std::sin(3.14159265358979323846 * p);
        if (p >= 1.0) {
            leap_t_ = -1.0;
            dog->gait = 0.0;
        }
    }
    // The charge waits for the last leap to finish, then takes DOG_CHARGE_SEC.
    if (charging_ && u_ >= 0.999) v_ = std::min(1.0, v_ + delta / DOG_CHARGE_SEC);
    const glm::vec3 along = home_ + (end_ - home_) * static_cast<float>(u_);
    glm::vec3 pos = along + (out_ - along) * static_cast<float>(smooth01(v_));
    // The dog comes up from the kennel's -0.05 to the ground in the first sixth of its path, and
    // below turns to face along it in the first quarter.
    pos.y = static_cast<float>(lerp(-0.05, 0.0, std::clamp(6.0 * u_, 0.0, 1.0)));
    dog->set_position(pos);
    const glm::vec3 way = end_ - home_;
    dog->set_rotation(glm::vec3(0.0f, static_cast<float>(std::atan2(way.x, way.z) * std::clamp(4.0 * u_, 0.0, 1.0)), 0.0f));
    // Outside the countdown a dog that is out barks every 0.75 s; during it the leaps bark for
    // themselves. The sound fades with distance along the street, -9 dB at 4.5 m, and stops from 9
    // m on.
    if (u_ > 0.05 && raid != Raid::On) {
        bark_ -= delta;
        if (bark_ <= 0.0 && dog->excite > 0.5) {
            bark_ = 0.75;
            dog->cry(0.5, 2);
            if (WalkRig* rig = director_->rig) {
                const double dist = std::abs(static_cast<double>(rig->get_global_position().z - dog->get_global_position().z));
                if (dist < 9.0) sound_("dog_bark", lerp(-2.0, -16.0, std::clamp(dist / 9.0, 0.0, 1.0)));
            }
        }
    }
    place_chain_();
}

void StreetEvents::place_chain_() {
    Node3D* chain = chain_.get();
    Npc* dog = dog_.get();
    if (!chain || !dog) return;
    const glm::vec3 a(0.14f * static_cast<float>(side_), NpcBuilder::GARDEN_CHAIN.y, NpcBuilder::GARDEN_CHAIN.z);
    // The dog is the owner's child, so its local transform brings the chain point into the owner's
    // frame, where a is given.
    const glm::vec3 b = dog->get_transform().xform(dog->chain_point());
    const glm::vec3 ab = b - a;
    const float len = glm::length(ab);
    // Avoids dividing by a length near zero; below 0.25 m the chain is hidden instead.
    if (len < 0.01f) return;
    if (len < 0.25f) {
        chain->hide();
        return;
    }
    chain->show();
    const glm::vec3 along = ab / len;
    glm::vec3 across = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), along);
    // A vertical chain has no cross product with the up axis, so any sideways direction will do.
    if (glm::length(across) < 1e-5f) across = glm::vec3(1.0f, 0.0f, 0.0f);
    across = glm::normalize(across);
    const glm::vec3 up = glm::normalize(glm::cross(along, across));
    // Only the z axis carries the full length; the other two are unit vectors.
    chain->set_transform(Transform3D(Basis(across, up, ab), (a + b) * 0.5f));
}

// ---- The quiet walk --------------------------------------------------------------------------

void StreetEvents::start_quiet_() {
    quiet = true;
    Npc* held = stage_ ? stage_->held() : nullptr;
    const double side = held && held->get_position().x < 0.0f ? -1.0 : 1.0;
    const bool stared_now = stare_(WATCHMAN, "stare_fail", side, false);
    const double from = stage_ ? stage_->stop_d() : director_->distance;
    quiet_end_ = from + QUIET_END;
    // Clear before adding, or the strip's clearing would take the scripted items too.
    director_->clear_strip(director_->distance, quiet_end_ + 0.8);
    director_->hold_lane(quiet_end_ - 1.0, 0.0);
    director_->add_items(quiet_items(from));
    show_banner_(stared_now ? "Сторожу хоть бы хны.\nТсс! Не греми." : "Тсс! Не греми.", 3.0);
}

void StreetEvents::step_quiet_() {
    if (!quiet || !director_ || director_->distance < quiet_end_) return;
    // Dropped before the reward and the signal, so the result is given once even if a handler
    // calls back in.
    quiet = false;
    const int bonus = static_cast<int>(director_->cfg.get_int("quiet_bonus", 30));
    // Straight onto the score: no multiplier, one score_changed.
    if (RunState* r = director_->run.get()) r->add_score(bonus);
    popup_(str_printf("Тихо прошёл! +%d", bonus), ahead_of_walker_(1.4, 0.9), DayDirector::POPUP_CLEAN);
    director_->say("quiet_won", true);
    npc_says_(WATCHMAN, "wins");
    finished.emit(WATCHMAN, "won");
}

// While quiet is set, any struck hazard loses the walk, not just those from quiet_items.
void StreetEvents::on_noise(Hazard* hazard) {
    if (!quiet || !hazard) return;
    quiet = false;
    sound_("gunshot");
    director_->fine(static_cast<int>(director_->cfg.get_int("quiet_penalty", 40)),
                    hazard->get_global_position() + glm::vec3(0.0f, 0.7f, 0.0f));
    if (director_->rig) director_->rig->stumble();
    if (JuiceFx* j = director_->juice.get()) j->shake(10.0);
    show_banner_("Бабах!", 1.2);
    director_->say("quiet_lost", true);
    npc_says_(WATCHMAN, "fails");
    finished.emit(WATCHMAN, "lost");
}
