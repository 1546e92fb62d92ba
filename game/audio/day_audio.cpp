/*
 * Turns signals from the strike player, slicer, director, skills and run state into one-shot
 * sounds and spoken remarks. Entering the tree under a day director makes the child nodes and
 * connects the signals; after that the handlers react to events while on_process runs the timers:
 * delayed sounds, district choice, chatter and the look ahead for weeds. Sounds leave through
 * play_(), remarks through voice_say_() or the director's own say(). The swipe handlers share
 * touched_ and peak_ with the hit handlers, which is how a swing that met nothing is told from one
 * that landed.
 */
#include "game/audio/day_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/platform/engine_services.h"
#include "engine/testing/state_dump.h"
#include "game/audio/district_bed.h"
#include "game/audio/radio_map.h"
#include "game/audio/sfx_bank.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/shared/stick_stats.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/weed_stalk.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Places a swing speed between WHOOSH_FROM and WHOOSH_TOP as 0 to 1, clamped at both ends. A speed
// of 2.7 gives (2.7 - 0.9) / 3.6 = 0.5.
double whoosh_t(double speed) {
    return std::clamp((speed - DayAudio::WHOOSH_FROM) / (DayAudio::WHOOSH_TOP - DayAudio::WHOOSH_FROM), 0.0, 1.0);
}

}  // namespace

// ---- tables ------------------------------------------------------------------------------

std::string DayAudio::cut_sound(const std::string& kind) {
    if (kind == "grass_tuft" || kind == "dandelion" || kind == "fork_bush") return "cut_grass";
    if (kind == "burdock" || kind == "thistle" || kind == "hogweed") return "cut_thick";
    return "cut_stem";
}

double DayAudio::sap_db(const std::string& kind) {
    if (kind == "grass_tuft") return -9.0;
    if (kind == "fork_bush") return -12.0;
    if (kind == "dandelion") return -3.0;
    return 0.0;
}

std::string DayAudio::hazard_sound(const std::string& kind) {
    if (kind == "stone" || kind == "rebar" || kind == "flowers" || kind == "gnome") return kind;
    return "stone";
}

// The match is exact, so a combo that went from 24 straight to 26 would pass without a sound.
std::string DayAudio::combo_sound(int combo) {
    switch (combo) {
        case 10: return "combo_1";
        case 25: return "combo_2";
        case 50: return "combo_3";
        default: return {};
    }
}

std::string DayAudio::skill_sound(const std::string& id) {
    if (id == "spin") return "whoosh_spin";
    if (id == "tape") return "tape_rip";
    if (id == "stare") return "stare";
    return {};
}

bool DayAudio::is_big_kind(const std::string& kind) { return kind == "burdock" || kind == "thistle" || kind == "reed"; }

// More flexible sticks sound higher. A flex of 0.6 is half of FLEX_FULL and gives 1.0, midway
// between 0.85 and 1.15; a stub multiplies that by 1.08. Flex is clamped, so values beyond
// FLEX_FULL raise the pitch no further.
double DayAudio::stick_pitch(const StickStats& stick) {
    // A record without a stick counts as fully flexible.
    const double flex = stick.is_empty() ? FLEX_FULL : stick.flex;
    double p = lerp(STICK_PITCH_MIN, STICK_PITCH_MAX, std::clamp(flex / FLEX_FULL, 0.0, 1.0));
    if (stick.is_stub) p *= 1.08;
    return p;
}

// Speed and stick multiply: speed 2.7 gives 1.1, and a whole stick of flex 0.6 leaves it there,
// while a stub of the same flex brings it to about 1.19.
double DayAudio::whoosh_pitch(double speed, const StickStats& stick) {
    return lerp(WHOOSH_PITCH_MIN, WHOOSH_PITCH_MAX, whoosh_t(speed)) * stick_pitch(stick);
}

// ---- set-up ------------------------------------------------------------------------------

DayAudio::DayAudio() : Node("DayAudio") {}

DayAudio::~DayAudio() = default;

void DayAudio::on_enter_tree() {
    set_process_mode(ProcessMode::Always);
    set_process(true);
    rng_.randomize();
    bank_ = Handle<SfxBank>(SfxBank::bank());
    auto* director = dynamic_cast<DayDirector*>(get_parent());
    // Entering again under the same director stops here, so the children and the signal
    // connections below are not made twice.
    if (!director || director_.get() == director) return;
    director_ = Handle<DayDirector>(director);
    if (StateDump* dump = engine_services().dump)
        dump_section_ = dump->add_section("day_audio", [this](Dict& out) {
            out["district"] = bed_ ? bed_->district : std::string();
            Dict fired = Dict::array();
            if (bed_)
                for (const std::string& s : bed_->fired) fired.push_back(s);
            out["fired"] = fired;
            Dict heard = Dict::array();
            if (radios_)
                for (const RadioMap::Heard& h : radios_->heard())
                    heard.push_back({{"kind", h.kind}, {"db", std::round(h.db * 10.0) / 10.0}, {"d", h.d}, {"station", h.station}});
            out["radios"] = radios_ ? static_cast<int>(radios_->get_sources().size()) : 0;
            out["heard"] = heard;
            out["later"] = static_cast<int>(later_.size());
        });

    radios_ = add_child(std::make_unique<RadioMap>());
    auto bed = std::make_unique<DistrictBed>();
    // Set before add_child, because the bed looks up the global bank on entering the tree if it
    // has none by then.
    bed->sfx = bank_;
    bed_ = add_child(std::move(bed));

    if (StrikePlayer* strike = director->strike) {
        strike->swipe_started.connect(this, [this](glm::vec2) { on_swipe_started_(); });
        strike->swipe_step.connect(this, [this](glm::vec2, glm::vec2, double speed) { on_swipe_step_(speed); });
        strike->swipe_ended.connect(this, [this] { on_swipe_ended_(); });
    }
    if (Slicer* slicer = director->slicer) {
        slicer->stalk_hit.connect(this, [this](WeedStalk* stalk, HitResult result) { on_stalk_hit_(stalk, result); });
        slicer->hazard_hit.connect(this, [this](Node3D* node, int) { on_hazard_hit_(node); });
        slicer->pickup_hit.connect(this, [this](Pickup* pickup) { on_pickup_hit_(pickup); });
    }
    director->stick_result.connect(this, [this](std::string result) { on_stick_result_(result); });
    director->burned.connect(this, [this](WeedStalk*) { play_("burn"); });
    director->stretch_started.connect(this, &DayAudio::on_stretch_started_);
    director->fork_taken.connect(this, [this](int, std::string) { play_("page"); });
    director->encounter_shown.connect(this, [this](std::string) { play_("page"); });
    director->day_finished.connect(this, [this] { play_("day_won"); });
    director->boss_started.connect(this, [] {
        if (SfxBank* bank = SfxBank::bank()) bank->set_scene("boss");
    });
    director->skill_used.connect(this, [this](std::string id) { on_skill_used_(id); });
    if (DaySkills* skills = director->get_skills()) skills->spin_charged.connect(this, [this] { play_("spin_ready"); });
    if (RunState* run = director->run.get()) {
        run->combo_changed.connect(this, [this](int combo, int) { on_combo_changed_(combo); });
        run->coins_changed.connect(this, [this] { on_coins_changed_(); });
        run->rage_started.connect(this, [this] { play_("rage"); });
        run->rage_ended.connect(this, [this] {
            if (DayDirector* d = director_.get(); d && day_on_()) d->say("rage_end");
        });
        run->day_lost.connect(this, [this](std::string) {
            DayDirector* d = director_.get();
            // The test is on the mode instead of day_on_(), which would also demand that the
            // director is playing and the run still has day_running set.
            if (d && d->mode != DayDirector::Mode::Idle) play_("day_lost", 0.0, 0.0);
        });
        run->belly_ache.connect(this, [this] {
            if (DayDirector* d = director_.get(); d && day_on_()) d->say("belly_ache", true);
        });
    }
}

void DayAudio::on_exit_tree() {
    // The section's callback captures this, so it is taken out of the dump before the node can go
    // away.
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}

// ---- the frame ---------------------------------------------------------------------------

bool DayAudio::day_on_() const {
    DayDirector* d = director_.get();
    if (!d || !d->is_playing()) return false;
    RunState* run = d->run.get();
    return run && run->day_running;
}

// Wider than day_on_(): any mode but Idle and Lost counts, whether or not the run says the day is
// running. Footstep speed and district choice depend on this one.
bool DayAudio::walking_() const {
    DayDirector* d = director_.get();
    return d && d->mode != DayDirector::Mode::Idle && d->mode != DayDirector::Mode::Lost;
}

void DayAudio::on_process(double delta) {
    clock_ += delta;
    DayDirector* d = director_.get();
    if (!d) return;
    if (SfxBank* bank = bank_.get()) {
        // Speed 0 is sent outside a walk or without a rig, so the bank does not keep the last
        // walking speed.
        bank->set_walk_speed(walking_() && d->rig ? d->rig->speed : 0.0);
        district_in_ -= delta;
        // The countdown starts at 0, so the first frame with a director and a bank chooses a
        // district at once. It is then set to the full interval, and any overshoot is dropped.
        if (district_in_ <= 0.0) {
            district_in_ = DISTRICT_SEC;
            choose_district_();
        }
        if (bed_) bed_->tick(delta, d->is_playing(), d->rig ? d->rig->get_global_position() : glm::vec3(0.0f));
    }
    for (size_t i = 0; i < later_.size();) {
        if (clock_ >= later_[i].due) {
            // Copied out first, since erase destroys or overwrites this slot. The index stays put
            // because the next entry slides into it; advancing here would skip that entry for a
            // frame.
            const Later l = later_[i];
            later_.erase(later_.begin() + static_cast<std::ptrdiff_t>(i));
            play_(l.sound, l.db, l.jitter, l.pitch);
        } else {
            ++i;
        }
    }
    VoiceDirector* voice = d->voice.get();
    // Chatter and the look ahead need a voice and a running day; the delayed sounds above do not,
    // so a rustle already queued still plays after the day stops.
    if (!voice || !day_on_()) return;
    if (d->mode == DayDirector::Mode::Walk && voice->wants_chatter()) voice_say_("walk");
    scan_in_ -= delta;
    if (scan_in_ <= 0.0) {
        scan_in_ = SCAN_SEC;
        look_ahead_();
    }
}

// Picks zen for a zen day, otherwise the street's theme at the walker's z. Without a street, or
// with a theme that BEDS does not list, the choice falls back to dacha.
void DayAudio::choose_district_() {
    DayDirector* d = director_.get();
    if (!d || !bed_) return;
    if (!walking_()) {
        // Idle drops the bed's district so that the next walk starts it afresh. Lost returns
        // without forgetting, which leaves the current bed as it is.
        if (d->mode == DayDirector::Mode::Idle && !bed_->district.empty()) bed_->forget();
        return;
    }
    std::string district = "dacha";
    if (d->is_zen()) {
        district = "zen";
    } else if (Street* street = RadioMap::street_of(d)) {
        const float z = d->rig ? d->rig->get_global_position().z : 0.0f;
        const std::string theme = street->get_theme_at(z);
        if (DistrictBed::BEDS().count(theme)) district = theme;
    }
    bed_->set_district(district);
}

// Looks for weeds in front of the walker and remarks on them. looked_ holds single weeds already
// dealt with, seen_ holds kinds whose first-sight line was spoken; both last until the first
// stretch of a new day.
void DayAudio::look_ahead_() {
    DayDirector* d = director_.get();
    SceneTree* tree = get_tree();
    if (!d || !tree || !d->rig) return;
    const float walker_z = d->rig->get_global_position().z;
    for (Node* n : tree->get_nodes_in_group(WeedStalk::GROUP)) {
        auto* weed = dynamic_cast<WeedStalk*>(n);
        // A weed below 0.9 of its height scale is passed over without being marked, so a later
        // scan can still notice it if it is taller by then.
        if (!weed || looked_.count(weed->get_instance_id()) || weed->get_scale().y < 0.9f) continue;
        // The walk runs towards negative z. With the walker at -10 and a weed at -15, ahead is 5
        // and within the 7 m limit; a weed at -8 gives -2 and counts as passed.
        const double ahead = walker_z - weed->get_global_position().z;
        if (ahead <= 0.0 || ahead > SEE_AHEAD_M) continue;
        const std::string see = "see_" + weed->kind;
        VoiceDirector* voice = d->voice.get();
        if (!seen_.count(weed->kind) && voice && voice->has_event(see)) {
            // Both sets are filled only once the voice accepts the line. A refused line leaves the
            // weed and its kind open for the next scan, 0.3 s later.
            if (voice_say_(see)) {
                seen_.insert(weed->kind);
                looked_.insert(weed->get_instance_id());
            }
            // Returning even after a refusal limits a scan to one first-sight attempt; the
            // remaining weeds wait for the next scan.
            return;
        }
        // Marked before the roll, so a weed of a big kind gets a single chance at the remark
        // instead of a new one on each scan.
        looked_.insert(weed->get_instance_id());
        if (is_big_kind(weed->kind) && rng_.chance(SEE_BIG_CHANCE)) voice_say_("see_big");
    }
}

// ---- sounds and remarks ------------------------------------------------------------------

void DayAudio::play_(const std::string& sound, double db, double jitter, double pitch) {
    if (SfxBank* bank = bank_.get()) bank->play(sound, db, jitter, pitch);
}

// The director's said signal goes out only when the voice took the line, so listeners hear of no
// refused remarks. The result lets callers try another line.
bool DayAudio::voice_say_(const std::string& event) {
    DayDirector* d = director_.get();
    VoiceDirector* voice = d ? d->voice.get() : nullptr;
    if (!voice || !voice->say(event)) return false;
    d->said.emit(event);
    return true;
}

// A clean burdock cut plays cut_thick at +1.5 dB, the sap layer at 0 dB and the ring, then queues
// the rustle at +2 dB and pitch 0.9.
void DayAudio::play_cut(const std::string& kind, bool clean) {
    const std::string cut = cut_sound(kind);
    play_(cut, clean ? 1.5 : 0.0, LAYER_JITTER);
    play_("sap_slap", sap_db(kind), LAYER_JITTER);
    if (clean) play_("clean_ring", 0.0, LAYER_JITTER);
    // With LATER_MAX rustles already waiting, this cut goes without one; its immediate layers have
    // played by now.
    if (later_.size() >= LATER_MAX) return;
    const bool thick = cut == "cut_thick";
    later_.push_back({clock_ + rng_.randf_range(FALL_DELAY_MIN, FALL_DELAY_MAX), "fall_rustle", thick ? 2.0 : 0.0,
                      LAYER_JITTER, thick ? 0.9 : 1.0});
}

// Tries lines from the most specific to the most general and stops at the first one the voice
// accepts. Each chance is rolled before the voice is asked, so a failed roll or a refusal falls
// through to the next line. A clean cut skips "cut" and ends at "hit".
void DayAudio::cut_remark_(const std::string& kind, bool clean) {
    DayDirector* d = director_.get();
    VoiceDirector* voice = d ? d->voice.get() : nullptr;
    if (!voice || voice->is_speaking()) return;
    RunState* run = d->run.get();
    if (run && run->stick.id == "stick_gun" && !run->stick.is_stub && rng_.chance(GUN_LINE_CHANCE) &&
        voice_say_("gun_piu"))
        return;
    const std::string kill = "kill_" + kind;
    if (voice->has_event(kill) && rng_.chance(KILL_LINE_CHANCE) && voice_say_(kill)) return;
    if (!clean && voice_say_("cut")) return;
    voice_say_("hit");
}

void DayAudio::on_swipe_started_() {
    // Both are reset per swipe: they gather what this swing touched and its top speed for
    // on_swipe_ended_().
    touched_ = false;
    peak_ = 0.0;
}

void DayAudio::on_swipe_step_(double speed) {
    DayDirector* d = director_.get();
    if (!d || !d->is_playing()) return;
    // Recorded before the whoosh limits below, so steps that make no sound still count towards the
    // peak used for a miss.
    peak_ = std::max(peak_, speed);
    // last_whoosh_ starts at minus infinity, so the first fast step is not held back by the repeat
    // interval.
    if (speed < WHOOSH_FROM || clock_ - last_whoosh_ < WHOOSH_AGAIN_SEC) return;
    last_whoosh_ = clock_;
    const double t = whoosh_t(speed);
    const char* sound = speed >= WHOOSH_HEAVY ? "whoosh_heavy" : speed >= WHOOSH_MEDIUM ? "whoosh_medium" : "whoosh_light";
    const StickStats stick = d->slicer ? d->slicer->stick : StickStats{};
    // Volume rises with speed as well as pitch: speed 2.7 plays whoosh_medium at -6 dB.
    play_(sound, lerp(-12.0, 0.0, t), 0.03, whoosh_pitch(speed, stick));
}

void DayAudio::on_swipe_ended_() {
    DayDirector* d = director_.get();
    // A miss needs a peak of at least 1.0, a little above the 0.9 where whooshes begin, so a swing
    // at 0.95 can be heard without earning the remark.
    if (d && !touched_ && peak_ >= MISS_FROM && day_on_()) d->say("miss");
}

void DayAudio::on_stalk_hit_(WeedStalk* stalk, const HitResult& result) {
    if (result.outcome == HitOutcome::None || !day_on_()) return;
    touched_ = true;
    // The kind carried by the result comes first; the stalk is read only when that is empty, and
    // it may be null.
    const std::string kind = !result.kind.empty() ? result.kind : stalk ? stalk->kind : std::string();
    DayDirector* d = director_.get();
    switch (result.outcome) {
        case HitOutcome::Clean:
        case HitOutcome::Cut: {
            const bool clean = result.outcome == HitOutcome::Clean;
            play_cut(kind, clean);
            if (result.bonus == "head") play_("fluff");
            if (kind != "fork_bush") cut_remark_(kind, clean);
            break;
        }
        case HitOutcome::Crack:
            play_("stem_creak", 0.0, LAYER_JITTER);
            play_("thud", -8.0, LAYER_JITTER, 1.1);
            break;
        case HitOutcome::Bounce:
            play_("bounce", 0.0, LAYER_JITTER, stick_pitch(d && d->slicer ? d->slicer->stick : StickStats{}));
            break;
        case HitOutcome::None: break;
    }
}

void DayAudio::on_hazard_hit_(Node3D* node) {
    DayDirector* d = director_.get();
    if (!d) return;
    const bool on = day_on_();
    // Lost is let through as well as a running day, so a hit reported after the mode has changed
    // to Lost is still heard. The gnome remark further down does require the running day.
    if (!on && d->mode != DayDirector::Mode::Lost) return;
    touched_ = true;
    auto* hazard = dynamic_cast<Hazard*>(node);
    // A node that is not a Hazard leaves the kind empty: it sounds like stone but gets no bounce
    // layer, since those compare the kind itself.
    const std::string kind = hazard ? hazard->kind : std::string();
    play_(hazard_sound(kind), 0.0, LAYER_JITTER);
    const double pitch = 0.9 * stick_pitch(d->slicer ? d->slicer->stick : StickStats{});
    if (kind == "stone") play_("bounce", -5.0, LAYER_JITTER, pitch);
    if (kind == "rebar") play_("bounce", -9.0, LAYER_JITTER, pitch);
    if (kind == "gnome" && on) d->say("gnome_whisper", true);
}

void DayAudio::on_pickup_hit_(Pickup* pickup) {
    // Set before the checks below, so a pickup without a remark, such as a stick, still keeps the
    // swing from counting as a miss.
    touched_ = true;
    play_("pickup");
    DayDirector* d = director_.get();
    RunState* run = d ? d->run.get() : nullptr;
    if (!pickup || pickup->is_stick() || !run || !run->day_running) return;
    const std::string event = "pickup_" + pickup->kind;
    d->say(event, true);
}

void DayAudio::on_stick_result_(const std::string& result) {
    DayDirector* d = director_.get();
    if (!d) return;
    if (result == "ok") {
        play_("stick_crack", -3.0);
        RunState* run = d->run.get();
        // Unlike its neighbours this remark needs no running day: a stick about to break says so.
        if (run && run->stick_hp <= 1 && !run->stick.is_stub) d->say("stick_crack", true);
    } else if (result == "stub" || result == "spare" || result == "gone") {
        play_("stick_snap");
        if (result == "spare" && day_on_()) d->say("spare_out", true);
    }
}

void DayAudio::on_stretch_started_(int index) {
    DayDirector* d = director_.get();
    // Index 0 is the start of a day; later stretches keep what was seen and looked at.
    if (!d || index != 0) return;
    seen_.clear();
    looked_.clear();
    RunState* run = d->run.get();
    // Takes the coins already held as the baseline, so they do not ring as newly earned.
    known_coins_ = run ? run->coins : 0;
    d->say(d->is_daily() ? "daily_start" : "day_start", true);
}

void DayAudio::on_skill_used_(const std::string& id) {
    // A spin counts as contact, so the swipe it belongs to brings no miss remark.
    if (id == "spin") touched_ = true;
    const std::string sound = skill_sound(id);
    if (!sound.empty()) play_(sound, 0.0, 0.04);
}

void DayAudio::on_combo_changed_(int combo) {
    DayDirector* d = director_.get();
    const std::string sound = combo_sound(combo);
    if (d && !sound.empty() && !d->is_zen()) play_(sound, 0.0, 0.0);
}

void DayAudio::on_coins_changed_() {
    DayDirector* d = director_.get();
    RunState* run = d ? d->run.get() : nullptr;
    if (!run) return;
    if (run->coins > known_coins_ && d->mode != DayDirector::Mode::Idle) play_("coin");
    // Updated on a fall too, and while Idle. Going from 5 to 3 is silent, and then 3 to 4 rings
    // because it is compared with 3.
    known_coins_ = run->coins;
}
