/*
 * Stages a meeting from roadside placement to goodbye. place puts a neighbour ahead, tick has them
 * call out, begin takes them over or places them late, and step gives the walking speed until
 * release ends the meeting. The page is advanced by step while a meeting is active and by tick
 * otherwise, so the two do not both step it. Released neighbours move to gone_ and are freed once
 * far behind, or on clear.
 */
#include "game/run/encounter_stage.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/camera_3d.h"
#include "game/fx/stick_rig.h"
#include "game/run/day_director.h"
#include "game/run/encounter_page.h"
#include "game/strike/slicer.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"
#include "game/world/walk_rig.h"

namespace {
// Staging values of one kind: x is metres to the side of the road's middle, stop the metres along
// the road between hero and neighbour, look the weight of the view on the face.
struct SetPiece {
    const char* kind;
    double x, stop, look;
};
constexpr SetPiece SETS[] = {{"owner", 1.58, 3.1, 1.0}, {"watchman", 1.45, 2.9, 1.0}};

const SetPiece* set_of(const std::string& kind) {
    for (const SetPiece& s : SETS)
        if (kind == s.kind) return &s;
    return nullptr;
}

double smoothstep01(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
}  // namespace

// The table is asked first, then the kiosk, then the common value: owner 3.1, watchman 2.9, kiosk
// 2.5, others 2.2. The next two lookups work alike.
double EncounterStage::stop_before(const std::string& kind) {
    if (const SetPiece* s = set_of(kind)) return s->stop;
    return kind == "kiosk" ? STOP_BEFORE_KIOSK : STOP_BEFORE;
}

double EncounterStage::look_weight(const std::string& kind) {
    if (const SetPiece* s = set_of(kind)) return s->look;
    return kind == "kiosk" ? LOOK_WEIGHT_KIOSK : LOOK_WEIGHT;
}

double EncounterStage::npc_x(const std::string& kind) {
    if (const SetPiece* s = set_of(kind)) return s->x;
    return kind == "kiosk" ? NPC_X_KIOSK : NPC_X;
}

bool EncounterStage::is_set(const std::string& kind) { return set_of(kind) != nullptr; }

bool EncounterStage::is_hold_outcome(const std::string& outcome) {
    return outcome == "start_bet" || outcome == "raid_garden" || outcome == "go_quiet";
}

void EncounterStage::setup(DayDirector* director) {
    director_ = director;
    if (!director) return;
    director->stretch_started.connect(this, [this](int index) {
        if (index == 0) clear();
    });
    director->bet_finished.connect(this, [this](bool) { finish_held(); });
}

EncounterPage* EncounterStage::page() const { return page_.get(); }

void EncounterStage::bind_panel(EncounterPage* page) {
    page_ = Handle<EncounterPage>(page);
    if (page) page->set_driven(true);
}

std::string EncounterStage::kind_of_(const std::string& id) const {
    EncounterPage* p = page_.get();
    return p ? p->npc_kind(id) : std::string();
}

// Clears the page's neighbour only if it is still this one; a newer neighbour stays bound.
void EncounterStage::forget_from_page_(Npc* npc) {
    EncounterPage* p = page_.get();
    if (p && npc && p->get_npc() == npc) p->set_npc(nullptr);
}

void EncounterStage::drop_npc_() {
    if (Npc* old = npc_.get()) {
        forget_from_page_(old);
        old->queue_free();
    }
    npc_.reset();
    npc_id_.clear();
}

// The old neighbour goes first, even if nothing new can be placed. Returns null without a page, a
// director or a world, for an unknown id, and for a kind that is not a person.
Npc* EncounterStage::place(const std::string& id, double stop_at) {
    drop_npc_();
    EncounterPage* p = page_.get();
    if (!p || !director_ || !p->has_encounter(id)) return nullptr;
    const std::string kind = p->npc_kind(id);
    if (!NpcBuilder::is_person(kind)) return nullptr;
    const double side = p->side_of(id) < 0.0 ? -1.0 : 1.0;

    auto made = Npc::make(kind, side);
    if (!made) return nullptr;
    made->voice = director_->voice;
    if (director_->rig) made->viewer = Handle<Node3D>(static_cast<Node3D*>(director_->rig->get_camera()));
    npc_id_ = id;
    stop_d_ = stop_at;
    // The hero stops short of the neighbour: stop_at 100 puts a watchman at 102.9 and a common
    // kind at 102.2.
    npc_d_ = stop_at + stop_before(kind);
    hailed_ = false;
    arrived_ = false;

    const double x = side * npc_x(kind);
    made->set_position(glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(-npc_d_)));
    if (!is_set(kind)) {
        // Turned toward the spot where the hero will stop (the kiosk only partly); a
        // neighbour's front is +z.
        const double dx = side * WALKER_X - x;
        const double dz = -stop_d_ + npc_d_;
        // For a common kind on side 1, dx is -1.3 and dz 2.2, so the yaw is about -0.53 rad,
        // toward the road's middle. The kiosk's -0.55 shrinks to about -0.19.
        double yaw = std::atan2(dx, dz);
        if (kind == "kiosk") yaw *= KIOSK_TURN;
        made->set_rotation(glm::vec3(0.0f, static_cast<float>(yaw), 0.0f));
    }
    made->set_transform(director_->place_xform(npc_d_) * made->get_transform());
    Node3D* host = director_->world;
    if (!host) return nullptr;
    Npc* npc = host->add_child(std::move(made));
    npc_ = Handle<Npc>(npc);
    if (DayWorld* dw = director_->day_world())
        dw->cut_grass(npc->to_global(glm::vec3(-0.5f, 0.0f, 0.5f)), npc->to_global(glm::vec3(0.5f, 0.0f, 0.5f)), 0.6f);
    placed.emit(id, npc);
    return npc;
}

double EncounterStage::begin(const std::string& id) {
    const double at = director_ ? director_->distance : 0.0;
    Npc* npc = npc_.get();
    const double ahead = npc_d_ - at;
    // Keeps the neighbour already standing there if it is the right one and 1 to 12 m ahead;
    // otherwise a new placement is tried, with the stop MEET_AHEAD metres on for a known kind.
    if (!npc || npc_id_ != id || ahead < 1.0 || ahead > 12.0) {
        const std::string kind = kind_of_(id);
        npc = place(id, kind.empty() ? at : at + DayDirector::MEET_AHEAD);
    }
    active_ = true;
    stow_(true);
    arrived_ = false;
    // Marks the call-out as done, so tick does not hail once the dialogue has begun.
    hailed_ = true;
    from_d_ = at;
    bye_id_.clear();
    bye_left_ = -1.0;
    if (EncounterPage* p = page_.get()) p->set_npc(npc);
    // With no neighbour the hero stops where he is, so step reports the arrival on its first call
    // and the dialogue can still run.
    if (!npc) stop_d_ = at;
    return stop_d_;
}

double EncounterStage::step(double delta) {
    if (!active_ || !director_) return 0.0;
    WalkRig* rig = director_->rig;
    const double at = director_->distance;
    double speed = 0.0;
    Npc* npc = npc_.get();
    if (!arrived_) {
        const double left = stop_d_ - at;
        if (left <= ARRIVE_WITHIN) {
            arrived_ = true;
            if (EncounterPage* p = page_.get()) p->arrive();
        } else {
            // Slows in proportion to the way left: 0.5 m gives 0.8 m/s, if walk_speed allows it.
            // The MIN_SPEED floor keeps the last centimetres from dragging on.
            speed = std::clamp(left * 1.6, MIN_SPEED, std::max(MIN_SPEED, director_->cfg.get_real("walk_speed", 1.0)));
            if (rig) {
                const double target = npc ? WALKER_X : rig->lane_x;
                // The exponential makes the drift independent of frame length; about 80% of the
                // offset is gone after one second.
                rig->lane_x += (target - rig->lane_x) * (1.0 - std::exp(-1.6 * delta));
            }
        }
    }
    if (npc && rig) {
        // At least 0.5, so a meeting that starts at its stop does not divide by zero.
        const double span = std::max(0.5, stop_d_ - from_d_);
        const double close = arrived_ ? 1.0 : std::clamp((at - from_d_) / span, 0.0, 1.0);
        const glm::vec3 face = npc->face_point() - glm::vec3(0.0f, static_cast<float>(LOOK_BELOW_FACE), 0.0f);
        rig->look_toward(face, look_weight(npc->kind) * smoothstep01(close));
    }
    if (EncounterPage* p = page_.get()) p->advance(delta);
    return speed;
}

void EncounterStage::release(const std::string& outcome) {
    if (!active_) return;
    active_ = false;
    if (director_ && director_->rig) director_->rig->look_toward(director_->rig->get_global_position(), 0.0);
    stow_(false);
    if (Npc* npc = npc_.get()) {
        if (is_hold_outcome(outcome)) {
            held_ = npc_;
            held_id_ = npc_id_;
        } else {
            npc->farewell();
            bye_id_ = npc_id_;
            bye_left_ = BYE_WAIT;
        }
        // Held or not, they join gone_, which sees to their freeing. npc_ is then reset so that
        // the next place does not remove a neighbour still waving.
        gone_.push_back(npc_);
    }
    npc_.reset();
    npc_id_.clear();
}

void EncounterStage::finish_held() {
    if (Npc* npc = held_.get()) npc->farewell();
    held_.reset();
    held_id_.clear();
}

void EncounterStage::clear() {
    drop_npc_();
    for (const Handle<Npc>& h : gone_)
        if (Npc* n = h.get()) {
            forget_from_page_(n);
            n->queue_free();
        }
    gone_.clear();
    active_ = false;
    hailed_ = arrived_ = false;
    bye_id_.clear();
    bye_left_ = -1.0;
    held_.reset();
    held_id_.clear();
    if (EncounterPage* p = page_.get()) p->set_npc(nullptr);
}

void EncounterStage::stow_(bool on) {
    if (!director_) return;
    if (director_->rig)
        if (StickRig* hands = director_->rig->get_stick_rig()) hands->stowed = on;
    if (director_->slicer) director_->slicer->show_reach = !on;
}

void EncounterStage::tick(double delta) {
    if (!director_ || !(delta > 0.0)) return;
    using Mode = DayDirector::Mode;
    if (director_->mode == Mode::Idle) {
        clear();
        return;
    }
    EncounterPage* p = page_.get();
    if (!active_) {
        // Boss and Garden are left out, so a view held in those modes is not let go here.
        if (director_->mode != Mode::Boss && director_->mode != Mode::Garden && director_->rig)
            director_->rig->look_toward(director_->rig->get_global_position(), 0.0);
        stow_(false);
        if (p) p->advance(delta);
    }
    // The call-out as the hero comes near.
    if (Npc* npc = npc_.get(); npc && !hailed_ && !active_ && director_->mode == Mode::Walk &&
                               npc_d_ - director_->distance <= HAIL_AT) {
        hailed_ = true;
        if (p) {
            p->set_npc(npc);
            p->hail(npc_id_);
        }
    }
    // The goodbye, once the line and the dialogue are over.
    if (bye_left_ >= 0.0) {
        bye_left_ -= delta;
        if (bye_left_ <= 0.0) {
            bye_left_ = -1.0;
            bye_id_.clear();
        } else if (bye_left_ < BYE_WAIT - BYE_AFTER) {
            // From 0.5 s after the release the goodbye is said as soon as no voice is speaking and
            // the page is closed. If that has not happened within 4 s, it is dropped.
            VoiceDirector* v = director_->voice.get();
            if ((!v || !v->is_speaking()) && p && !p->is_open()) {
                p->bye(bye_id_);
                bye_left_ = -1.0;
                bye_id_.clear();
            }
        }
    }
    // The index moves on only when nothing was erased, since erase pulls the next entry into its
    // place. A neighbour whose z is -102.2 is freed once the distance passes 116.2.
    for (size_t i = 0; i < gone_.size();) {
        Npc* n = gone_[i].get();
        if (!n || n->is_queued_for_deletion()) {
            gone_.erase(gone_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (-n->get_position().z < director_->distance - FREE_BEHIND) {
            forget_from_page_(n);
            n->queue_free();
            gone_.erase(gone_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}
