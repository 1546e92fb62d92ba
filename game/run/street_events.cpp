// StreetEvents, the common machinery (the step, the banner, the parting shout, the stare,
// sounds, clearing) and the geese chase. The garden raid and the quiet walk are in
// street_events_garden.cpp.
#include "game/run/street_events.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/fx_bank.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/encounter_page.h"
#include "game/run/encounter_stage.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/hud.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/npc.h"
#include "game/world/walk_rig.h"

namespace {

constexpr double PI = 3.14159265358979323846;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

void free_node(Node* n) {
    if (n && !n->is_queued_for_deletion()) n->queue_free();
}

}  // namespace

StreetEvents::~StreetEvents() = default;

bool StreetEvents::is_untalked(const std::string& id) { return id == GEESE; }

void StreetEvents::setup(DayDirector* director, EncounterStage* stage) {
    director_ = director;
    stage_ = stage;
    if (stage) stage->placed.connect(this, [this](std::string id, Npc* npc) { on_placed_(id, npc); });
    Node* layer = add_child(std::make_unique<CanvasLayer>("EventLayer", 3));
    auto banner = UiKit::outlined("", BANNER_SIZE, glm::vec4(BANNER_COLOR, 1.0f));
    banner->set_name("Banner");
    banner->set_anchor(Side::Left, 0.0f);
    banner->set_anchor(Side::Right, 1.0f);
    banner->set_anchor(Side::Top, static_cast<float>(BANNER_Y));
    banner->set_anchor(Side::Bottom, static_cast<float>(BANNER_Y));
    banner->set_offset(Side::Left, 0.0f);
    banner->set_offset(Side::Right, 0.0f);
    banner->set_offset(Side::Top, -1.5f * BANNER_SIZE);  // room for two lines
    banner->set_offset(Side::Bottom, 1.5f * BANNER_SIZE);
    banner->set_horizontal_alignment(HAlign::Center);
    banner->set_vertical_alignment(VAlign::Center);
    banner->set_mouse_filter(MouseFilter::Ignore);
    banner->hide();
    banner_ = layer->add_child(std::move(banner));
}

void StreetEvents::step(double delta) {
    // 0 means no countdown is running: a text shown with sec 0 stays until show_banner_ is called
    // again.
    if (banner_left_ > 0.0) {
        banner_left_ -= delta;
        if (banner_left_ <= 0.0 && banner_) banner_->hide();
    }
    step_shout_(delta);
    step_dog_(delta);
    step_quiet_();
    step_geese_(delta);
}

// A silent abort: no finished or encounter_done signal goes out, a waiting shout is dropped, and
// fleeing going off puts walk_mult() back to 1. The geese are freed here because place_geese adds
// them to the world itself.
void StreetEvents::clear() {
    raid = Raid::None;
    wrap_ = -1.0;
    dog_cowed = false;
    quiet = false;
    fleeing = false;
    seen_ = done_ = false;
    // The garden's things belong to the owner's neighbour, which the staging frees.
    owner_.reset();
    dog_.reset();
    chain_.reset();
    nettles_.clear();
    charging_ = false;
    free_geese_();
    shout_pending_ = false;
    shout_ = Shout();
    show_banner_("", 0.0);
}

double StreetEvents::walk_mult() const {
    return fleeing && director_ ? director_->cfg.get_real("geese_speed", 1.7) : 1.0;
}

std::string StreetEvents::banner_text() const {
    return banner_ && banner_->is_visible() ? banner_->get_text() : std::string();
}

std::vector<Npc*> StreetEvents::get_geese() const {
    std::vector<Npc*> out;
    for (const Handle<Npc>& h : geese_)
        if (Npc* g = h.get()) out.push_back(g);
    return out;
}

// ---- Common machinery ----------------------------------------------------------------------

void StreetEvents::show_banner_(const std::string& text, double sec) {
    if (!banner_) return;
    banner_->set_text(text);
    if (text.empty())
        banner_->hide();
    else
        banner_->show();
    banner_left_ = sec;
}

// Only queues the line for step_shout_. There is a single slot, so a second call before delivery
// replaces the first; the neighbour held by the stage is remembered now, as it may be gone by
// then.
void StreetEvents::npc_says_(const std::string& id, const std::string& key) {
    shout_pending_ = true;
    shout_.id = id;
    shout_.key = key;
    shout_.left = NPC_LINE_WAIT;
    shout_.npc = Handle<Npc>(stage_ ? stage_->held() : nullptr);
}

void StreetEvents::step_shout_(double delta) {
    if (!shout_pending_) return;
    shout_.left -= delta;
    EncounterPage* page = director_ ? director_->encounter_page() : nullptr;
    VoiceDirector* voice = director_ ? director_->voice.get() : nullptr;
    const bool free = page && !page->is_open() && (!voice || !voice->is_speaking());
    if (free)
        if (Npc* npc = shout_.npc.get()) {
            page->set_npc(npc);
            page->shout(shout_.id, shout_.key);
        }
    // A line that finds no gap before its time runs out is dropped, but finish_held() is called
    // either way, so the stage hears that the wait is over.
    if (free || shout_.left <= 0.0) {
        shout_pending_ = false;
        if (stage_) stage_->finish_held();
    }
}

// Returns whether a stare was used, not whether it worked: worked is only passed on to the stared
// signal. When use_stare() refuses, nothing is said or shown, and the caller takes its ordinary
// path.
bool StreetEvents::stare_(const std::string& id, const std::string& line, double side, bool worked) {
    RunState* r = director_ ? director_->run.get() : nullptr;
    if (!r || !r->use_stare()) return false;
    if (Hud* h = director_->hud.get()) h->set_face(side >= 0.0 ? "look_right" : "look_left", 2.0);
    director_->say(line, true);
    stared.emit(id, worked);
    return true;
}

void StreetEvents::sound_(const std::string& sound, double db, double pitch) {
    if (SfxBank* bank = SfxBank::bank()) bank->play(sound, db, 0.06, pitch);
}

void StreetEvents::popup_(const std::string& text, const glm::vec3& at, const glm::vec3& color) {
    FxBank* bank = director_ ? director_->fx.get() : nullptr;
    if (bank && !director_->is_zen()) bank->popup(text, at, glm::vec4(color, 1.0f));
}

glm::vec3 StreetEvents::ahead_of_walker_(double ahead, double up) const {
    WalkRig* rig = director_ ? director_->rig : nullptr;
    if (!rig) return glm::vec3(0.0f);
    const Transform3D xf = rig->get_global_transform();
    // Height is dropped so that looking up or down does not shift the point; a near-vertical
    // direction has nothing left to normalize and falls back to -z. At the origin facing -z, ahead
    // 1.4 and up 0.9 give (0, 0.9, -1.4).
    glm::vec3 forward = -xf.basis.m[2];
    forward.y = 0.0f;
    if (glm::length(forward) < 1e-6f) forward = glm::vec3(0.0f, 0.0f, -1.0f);
    forward = glm::normalize(forward);
    return xf.origin + forward * static_cast<float>(ahead) + glm::vec3(0.0f, static_cast<float>(up), 0.0f);
}

// ---- The geese -----------------------------------------------------------------------------

void StreetEvents::free_geese_() {
    free_node(pond_.get());
    for (const Handle<Npc>& h : geese_) free_node(h.get());
    pond_.reset();
    geese_.clear();
}

// Lays the scene out on a straight road running along -z, then moves it to the real place at
// distance at_d. Earlier geese are freed first. A side of 0 counts as +1, and side mirrors x and
// yaw. Without a director or world nothing is placed and step_geese_ stays idle.
void StreetEvents::place_geese(double at_d, double side) {
    free_geese_();
    pond_d_ = at_d;
    pond_side_ = side < 0.0 ? -1.0 : 1.0;
    seen_ = done_ = fleeing = false;
    sweep_ = honk_ = cry_timer_ = 0.0;
    Node3D* host = director_ ? director_->world : nullptr;
    if (!host) return;
    Handle<Node3D> viewer;
    if (director_->rig) viewer = Handle<Node3D>(static_cast<Node3D*>(director_->rig->get_camera()));
    const float s = static_cast<float>(pond_side_);

    auto pond = Npc::make("geese", pond_side_);
    if (!pond) return;
    pond->viewer = viewer;
    const glm::vec3 at(static_cast<float>(POND_X) * s, 0.0f, static_cast<float>(-at_d));
    pond->set_position(at);
    pond->set_rotation(glm::vec3(0.0f, -0.5f * s, 0.0f));
    Npc* p = host->add_child(std::move(pond));
    pond_ = Handle<Npc>(p);
    for (int i = 0; i < 2; ++i) {
        auto goose = Npc::make("goose", pond_side_);
        if (!goose) continue;
        goose->viewer = viewer;
        goose->set_position(at + glm::vec3(GOOSE_SPOTS[i].x * s, 0.0f, GOOSE_SPOTS[i].z));
        goose->set_rotation(glm::vec3(0.0f, (-0.9f + 0.5f * static_cast<float>(i)) * s, 0.0f));
        goose->set_scale(glm::vec3(1.0f - 0.08f * static_cast<float>(i)));
        geese_.emplace_back(host->add_child(std::move(goose)));
    }
    const Transform3D there = director_->place_xform(at_d);
    const glm::vec3 mid = at + glm::vec3(0.2f * s, 0.0f, -0.8f);
    if (DayWorld* dw = director_->day_world()) {
        // Grass is cut through transformed points, because the nodes still hold their layout
        // transforms at this stage.
        dw->cut_grass(there.xform(mid + glm::vec3(0.0f, 0.0f, 0.9f)), there.xform(mid + glm::vec3(0.0f, 0.0f, -0.9f)),
                      1.5f);
        dw->cut_grass(there.xform(at + glm::vec3(-0.7f * s, 0.0f, 0.8f)),
                      there.xform(at + glm::vec3(-0.4f * s, 0.0f, -0.9f)), 0.7f);
    }
    // Each transform is multiplied exactly once, after position, rotation and scale are set. The
    // geese are siblings of the pond, not its children, so they need their own move.
    p->set_transform(there * p->get_transform());
    for (const Handle<Npc>& h : geese_)
        if (Npc* g = h.get()) g->set_transform(there * g->get_transform());
}

void StreetEvents::step_geese_(double delta) {
    Npc* pond = pond_.get();
    if (!pond) {
        if (!geese_.empty() || fleeing) {
            // Freed from outside: forget the chase and what is left of it.
            for (const Handle<Npc>& h : geese_) free_node(h.get());
            geese_.clear();
            fleeing = false;
        }
        return;
    }
    // Positive before the pond, negative after it. place_geese makes a pond only when director_ is
    // set, which the lines below rely on.
    const double ahead = pond_d_ - director_->distance;
    const double run_m = director_->cfg.get_real("geese_run_m", 20.0);
    // With the default run of 20 m, the geese are kept until the walker is 20 m plus
    // GEESE_FREE_PAST beyond the pond, leaving room for the chase.
    if (ahead < -(run_m + GEESE_FREE_PAST)) {
        free_geese_();
        return;
    }
    // Outside Walk mode the approach and clock_ pause, but a chase already begun carries on.
    if (director_->mode != DayDirector::Mode::Walk && !fleeing) return;
    clock_ += delta;
    if (!fleeing && !done_) {
        if (ahead < GEESE_CLEAR_FROM) {
            sweep_ -= delta;
            if (sweep_ <= 0.0) {
                sweep_ = 0.5;
                director_->clear_strip(pond_d_ - 2.2, pond_d_ + 2.0, 0.55 * pond_side_);
            }
        }
        if (!seen_ && ahead <= GEESE_SEEN) {
            seen_ = true;
            director_->say("geese_seen", true);
            sound_("goose_honk", -6.0);
            pond->cry(0.5, 1);
        }
        if (ahead <= GEESE_HISS) {
            honk_ -= delta;
            if (honk_ <= 0.0) {
                honk_ = 1.5;
                // Louder as the walker nears: -8 dB at GEESE_HISS, -4 halfway, 0 at the pond.
                sound_("goose_hiss", lerp(0.0, -8.0, std::clamp(ahead / GEESE_HISS, 0.0, 1.0)));
                pond->cry(1.0, 1);
                for (Npc* g : get_geese()) {
                    g->excite = 0.7;
                    g->cry(1.0, 1);
                }
            }
        }
        // The first run_geese_ comes on the next step, because this branch returns; done_ keeps a
        // finished chase from starting again.
        if (ahead <= GEESE_GO) start_chase_();
        return;
    }
    if (fleeing) {
        run_geese_(delta);
        if (director_->distance >= chase_end_) end_chase_();
    }
}

void StreetEvents::start_chase_() {
    // fleeing switches on the faster walk and makes on_sting() count; clean_ holds until the first
    // sting.
    fleeing = true;
    clean_ = true;
    double run_m = director_->cfg.get_real("geese_run_m", 20.0);
    honk_ = 0.0;
    cry_timer_ = 0.0;
    sound_("goose_honk");
    // A stare scales the run by STARE_GEESE_MULT and speaks its own line, so geese_run is said
    // only without one.
    if (stare_(GEESE, "stare_geese", pond_side_, true)) {
        run_m *= RunState::STARE_GEESE_MULT;
        show_banner_("Гуси струхнули!\nРуби на бегу!", 2.4);
    } else {
        show_banner_("Гуси! Руби на бегу!", 2.4);
        director_->say("geese_run", true);
    }
    chase_end_ = director_->distance + run_m;
    director_->encounter_shown.emit(GEESE);
}

void StreetEvents::run_geese_(double delta) {
    WalkRig* rig = director_->rig;
    if (!rig) return;
    const std::vector<Npc*> geese = get_geese();
    for (size_t i = 0; i < geese.size(); ++i) {
        Npc* g = geese[i];
        Node3D* parent = dynamic_cast<Node3D*>(g->get_parent());
        // set_position works in the parent's space, so the walker is brought into it before the
        // goal is computed.
        const glm::vec3 walker = parent ? parent->to_local(rig->get_global_position()) : rig->get_global_position();
        const double s = i % 2 == 0 ? -1.0 : 1.0;
        // Two geese are half a cycle apart, so they swap places. At wave = 1 a goose is 0.36 to
        // the side and 1.9 ahead; at -1 it is 0.8 out and 0.1 behind, which keeps it wide of the
        // walker while passing.
        const double wave = std::sin(clock_ * 1.25 + PI * static_cast<double>(i));
        const glm::vec3 goal(static_cast<float>(walker.x + s * lerp(0.8, 0.36, wave * 0.5 + 0.5)), 0.0f,
                             static_cast<float>(walker.z - (0.9 + wave)));
        const glm::vec3 pos = g->get_position();
        g->set_position(pos + (goal - pos) * static_cast<float>(1.0 - std::exp(-6.0 * delta)));
        const glm::vec3 rot = g->get_rotation();
        const double want = PI + s * 0.45;
        // remainder takes the short way round: from -2.5 to 3.59 is 6.09, which becomes -0.19
        // instead of nearly a full turn.
        const double turn = std::remainder(want - static_cast<double>(rot.y), 2.0 * PI);
        g->set_rotation(glm::vec3(rot.x, static_cast<float>(rot.y + turn * (1.0 - std::exp(-8.0 * delta))), rot.z));
        g->excite = 1.0;
        g->gait = 1.0;
    }
    cry_timer_ -= delta;
    if (cry_timer_ <= 0.0 && !geese.empty()) {
        cry_timer_ = 0.9;
        // The beat picks both goose and sound: clock_ = 10 gives beat 13, so with two geese the
        // second one cries, to a honk. The modulo relies on the emptiness check above.
        const auto beat = static_cast<long long>(std::floor(clock_ * 1.3));
        geese[static_cast<size_t>(beat % static_cast<long long>(geese.size()))]->cry(0.5, 1);
        sound_(beat % 3 == 0 ? "goose_hiss" : "goose_honk", -3.0);
    }
}

// Spoils the clean result and answers whether this sting would use up the last burn, counting it
// before it is added: 2 burns of 3 gives true. Outside a chase it changes nothing and returns
// false.
bool StreetEvents::on_sting() {
    if (!fleeing) return false;
    clean_ = false;
    RunState* r = director_ ? director_->run.get() : nullptr;
    return r && r->burns + 1 >= r->max_burns;
}

void StreetEvents::end_chase_() {
    // The flags change before the signals go out, so listeners already see walk_mult() at 1 and a
    // finished chase. The geese calm down but stay until step_geese_ frees them further on.
    fleeing = false;
    done_ = true;
    for (Npc* g : get_geese()) {
        g->gait = 0.0;
        g->excite = 0.2;
    }
    const std::string result = clean_ ? "clean" : "stung";
    if (clean_) {
        const int reward = static_cast<int>(director_->cfg.get_int("geese_reward", 4));
        if (RunState* r = director_->run.get()) r->add_coins(reward);
        popup_(str_printf("Ушёл от гусей! +%d коп.", reward), ahead_of_walker_(1.4, 0.9), DayDirector::POPUP_CLEAN);
        director_->say("geese_clean", true);
    } else {
        director_->say("geese_stung", true);
    }
    director_->encounter_done.emit(GEESE, result);
    finished.emit(GEESE, result);
}
