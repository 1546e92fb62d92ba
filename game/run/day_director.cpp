// The set-up half of DayDirector: children, starts, stop, the resume record and the queries.
#include "game/run/day_director.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/stable_hash.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/node_3d.h"
#include "engine/testing/state_dump.h"
#include "engine/ui/canvas_layer.h"
#include "game/audio/day_audio.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/strike_fx.h"
#include "game/meta/run_state.h"
#include "game/run/day_route.h"
#include "game/run/day_skills.h"
#include "game/run/day_turns.h"
#include "game/run/encounter_panel_page.h"
#include "game/run/head_turn.h"
#include "game/run/street_events.h"
#include "game/run/stretch_builder.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/hud.h"
#include "game/ui/swipe_line.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {

// Readers of the resume record: a wrong-typed value warns once and takes the default.
void warn_key(const char* key, const char* what) {
    log_warning(str_printf("DayDirector: resume key '%s' is not %s; using the default", key, what));
}

// present is true only when a number was really read, so a caller can tell a stored value from the
// default. A missing key is quiet, a wrong type warns.
int read_int(const Dict& d, const char* key, int def, bool* present = nullptr) {
    const Dict* v = dict::find(d, key);
    if (present) *present = false;
    if (!v) return def;
    if (!v->is_number()) {
        warn_key(key, "a number");
        return def;
    }
    const int64_t x = dict::get_int(d, key, def);
    if (present) *present = true;
    // Clamped before narrowing to int: a stored 5000000000 becomes 1000000000 instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(x, -1000000000, 1000000000));
}

std::string read_text(const Dict& d, const char* key) {
    const Dict* v = dict::find(d, key);
    if (!v) return {};
    if (!v->is_string()) {
        warn_key(key, "text");
        return {};
    }
    return v->get<std::string>();
}

}  // namespace

// ---- DirectorState -------------------------------------------------------------------

Dict DirectorState::to_dict() const {
    // Optional fields are written only when set, so from_dict can tell "not recorded" from zero or
    // empty text. Keys and shapes here must stay in step with from_dict.
    Dict d = Dict::object();
    d["seed"] = seed;
    d["stretch"] = stretch;
    Dict list = Dict::array();
    // Each choice is a two-element list [index, street], the only shape from_dict accepts.
    for (const auto& [index, street] : choices) list.push_back(Dict::array({index, street}));
    d["choices"] = list;
    d["path"] = path;
    d["path_left"] = path_left;
    Dict m = Dict::object();
    for (const auto& [id, at] : met) m[id] = at;
    d["met"] = m;
    d["last_encounter"] = last_encounter;
    if (planned) d["planned"] = *planned;
    // As text: the whole 64 bits survive every JSON reader.
    if (rng_state) d["rng_state"] = str_printf("%" PRIu64, *rng_state);
    if (encounter_turn) d["encounter_turn"] = *encounter_turn;
    if (lane_x) d["lane_x"] = *lane_x;
    return d;
}

// Never fails as a whole: a bad field warns and keeps its default while the others are still read.
// A null record gives the defaults quietly, since a resume point may have no director part.
// has_seed tells the caller whether a seed was stored or must be drawn.
DirectorState DirectorState::from_dict(const Dict& d, bool* has_seed) {
    DirectorState s;
    if (has_seed) *has_seed = false;
    if (!d.is_object()) {
        if (!d.is_null()) log_warning("DayDirector: resume record is not an object; using the defaults");
        return s;
    }
    if (const Dict* v = dict::find(d, "seed")) {
        if (v->is_number()) {
            // A negative number becomes seed 0 and still counts as a stored seed.
            s.seed = std::max<int64_t>(0, dict::get_int(d, "seed", 0));
            if (has_seed) *has_seed = true;
        } else {
            warn_key("seed", "a number");
        }
    }
    s.stretch = std::max(0, read_int(d, "stretch", 0));
    if (const Dict* v = dict::find(d, "choices")) {
        if (!v->is_array()) {
            warn_key("choices", "a list");
        } else {
            for (const Dict& c : *v) {
                // A bad entry is skipped with a warning and the good ones around it are kept. The
                // index must be a whole number; 2.5 is refused.
                if (c.is_array() && c.size() == 2 && c[0].is_number_integer() && c[1].is_string())
                    s.choices.emplace_back(static_cast<int>(c[0].get<int64_t>()), c[1].get<std::string>());
                else
                    warn_key("choices", "a list of [int, text] pairs");
            }
        }
    }
    s.path = read_text(d, "path");
    s.path_left = std::max(0, read_int(d, "path_left", 0));
    if (const Dict* v = dict::find(d, "met")) {
        if (!v->is_object()) {
            warn_key("met", "a record");
        } else {
            for (auto it = v->begin(); it != v->end(); ++it) {
                if (it.value().is_number())
                    s.met[it.key()] = static_cast<int>(std::clamp<int64_t>(dict::get_int(*v, it.key(), 0), -1000, 1000000));
                else
                    warn_key("met", "a record of numbers");
            }
        }
    }
    // -100 stands for no encounter yet, the same value common_start_ sets.
    s.last_encounter = read_int(d, "last_encounter", -100);
    if (const Dict* v = dict::find(d, "planned")) {
        if (v->is_string())
            s.planned = v->get<std::string>();
        else
            warn_key("planned", "text");
    }
    if (const Dict* v = dict::find(d, "rng_state")) {
        const std::string text = v->is_string() ? v->get<std::string>() : std::string();
        char* end = nullptr;
        // Base 10 only, and the parse must end at the end of the text, so "12x" is refused. A
        // leading minus is tested separately because strtoull accepts it and wraps: "-1" would
        // become 18446744073709551615.
        const unsigned long long x = text.empty() ? 0 : std::strtoull(text.c_str(), &end, 10);
        if (!text.empty() && end && *end == '\0' && text[0] != '-')
            s.rng_state = static_cast<uint64_t>(x);
        else
            warn_key("rng_state", "a decimal text");
    }
    // The flag keeps a missing key unset, so resume_at_ leaves the turn that common_start_ has
    // set.
    bool turn_present = false;
    const int turn = read_int(d, "encounter_turn", 0, &turn_present);
    if (turn_present) s.encounter_turn = std::max(0, turn);
    // Held within the lane limits, so an out-of-range record cannot plan a stretch from beside the
    // path.
    if (const Dict* v = dict::find(d, "lane_x")) {
        if (v->is_number())
            s.lane_x = std::clamp(dict::get_real(d, "lane_x", 0.0), -StretchBuilder::LANE_LIMIT, StretchBuilder::LANE_LIMIT);
        else
            warn_key("lane_x", "a number");
    }
    return s;
}

// ---- DayDirector: names and tables ------------------------------------------------------

const char* DayDirector::mode_name(Mode m) {
    // There is no default case, so a compiler that checks enum switches can point out a mode
    // without a name. The return after the switch serves values outside the enum.
    switch (m) {
        case Mode::Idle: return "IDLE";
        case Mode::Walk: return "WALK";
        case Mode::Fork: return "FORK";
        case Mode::Encounter: return "ENCOUNTER";
        case Mode::Bet: return "BET";
        case Mode::Boss: return "BOSS";
        case Mode::Done: return "DONE";
        case Mode::Lost: return "LOST";
        case Mode::Garden: return "GARDEN";
    }
    return "IDLE";
}

// A kind missing from the table is worth 5 points, less than every listed kind but the grass tuft.
int DayDirector::weed_points(const std::string& kind) {
    static const std::pair<const char*, int> table[] = {{"grass_tuft", 1}, {"nettle", 10}, {"dandelion", 15},
                                                        {"burdock", 15},   {"thistle", 25}, {"reed", 30}};
    for (const auto& [k, v] : table)
        if (kind == k) return v;
    return 5;
}

// Wider than is_lens_kind: a thistle is big but is no lens kind.
bool DayDirector::is_big_weed(const std::string& kind) {
    return kind == "burdock" || kind == "reed" || kind == "thistle";
}

bool DayDirector::is_lens_kind(const std::string& kind) { return kind == "burdock" || kind == "reed"; }

bool DayDirector::is_heal_find(const std::string& kind) {
    return kind == "apple" || kind == "plantain" || kind == "kvass" || kind == "water";
}

bool DayDirector::is_boost_find(const std::string& kind) { return kind == "tar" || kind == "soda"; }

// ---- Set-up ----------------------------------------------------------------------------

DayDirector::DayDirector() : Node("DayDirector") {
    set_process(true);
    // Seeded by chance, unlike rng_, which common_start_ seeds from the day's seed and the resume
    // record stores. A draw that must repeat on resume belongs to rng_.
    fun_rng_.randomize();
}

DayDirector::~DayDirector() = default;

// The children are built on the first entry only, but the dump section is added on every entry and
// removed on every exit.
void DayDirector::on_enter_tree() {
    if (!world) {  // the children are built once, for the director's life
        SceneTree* tree = get_tree();
        // Only empty handles are filled, so one set before entering the tree is kept. All are
        // resolved before build_children_, which connects to the run's signals.
        if (!run) run = Handle<RunState>(tree->get_app_object<RunState>("Run"));
        if (!voice) voice = Handle<VoiceDirector>(tree->get_app_object<VoiceDirector>("Voice"));
        if (!fx) fx = Handle<FxBank>(tree->get_app_object<FxBank>("Fx"));
        if (!juice) juice = Handle<JuiceFx>(tree->get_app_object<JuiceFx>("Juice"));
        table = StretchBuilder::load_table();
        build_children_();
    }
    if (StateDump* dump = engine_services().dump)
        dump_section_ = dump->add_section("director", [this](Dict& out) {
            out["mode"] = mode_name(mode);
            out["play_mode"] = play_mode;
            out["day"] = day;
            out["distance"] = distance;
            out["stretch"] = stretch;
            out["day_seed"] = day_seed;
            out["live_things"] = live_things();
            out["peak_weeds"] = peak_weeds;
            out["peak_things"] = peak_things;
        });
}

void DayDirector::on_exit_tree() {
    // The section's callback holds this director, so it must not stay registered after the
    // director leaves the tree.
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}

// With manual_clock set, time moves only when someone calls step directly.
void DayDirector::on_process(double delta) {
    if (!manual_clock) step(delta);
}

// Builds the children in order of need: the rig stands in the world, the slicer takes the rig's
// camera, and the strike player takes the slicer and the tracker. The signals are connected once
// all of these exist.
void DayDirector::build_children_() {
    SceneRegistry& scenes = get_tree()->get_scenes();
    std::unique_ptr<Node3D> world_node;
    if (scenes.has(WORLD_SCENE)) {
        std::unique_ptr<Node> made = scenes.instantiate(WORLD_SCENE);
        if (auto* as3d = dynamic_cast<Node3D*>(made.get())) {
            // Ownership is released only after the cast has succeeded; a node of another type
            // stays with `made` and is destroyed with it.
            made.release();
            world_node.reset(as3d);
        } else if (made) {
            log_warning("DayDirector: the day world scene is not a 3D object; using a bare world");
        }
    }
    // Until the day world's prefab is registered, a bare 3D root holds the walker.
    if (!world_node) world_node = std::make_unique<Node3D>("DayWorld");
    // A set world also marks the children as built: on_enter_tree and common_start_ both test it.
    world = add_child(std::move(world_node));

    std::unique_ptr<WalkRig> rig_node;
    if (scenes.has(RIG_SCENE)) {
        std::unique_ptr<Node> made = scenes.instantiate(RIG_SCENE);
        if (auto* as_rig = dynamic_cast<WalkRig*>(made.get())) {
            made.release();
            rig_node.reset(as_rig);
        }
    }
    if (!rig_node) rig_node = std::make_unique<WalkRig>();
    rig_node->set_process(false);  // the director moves the walker
    rig = world->add_child(std::move(rig_node));
    // Repeated once the rig is in the tree, so processing is off even if entering it turned it on;
    // otherwise the walker could be moved twice.
    rig->set_process(false);

    // live_things counts the direct children of this node, so a helper node placed here would be
    // counted too.
    things_ = add_child(std::make_unique<Node3D>("Things"));

    tracker = add_child(std::make_unique<SwipeTracker>());
    // Touch stays off until common_start_ has a run to play; stop turns it off again.
    tracker->set_touch_enabled(false);

    auto slicer_node = std::make_unique<Slicer>();
    slicer_node->set_name("Slicer");
    slicer = add_child(std::move(slicer_node));
    slicer->set_camera(rig->get_camera());

    strike = add_child(std::make_unique<StrikePlayer>());
    strike->set_slicer(slicer);
    strike->bind_tracker(*tracker);

    aim_layer_ = add_child(std::make_unique<CanvasLayer>("AimLayer", 2));
    aim_line = aim_layer_->add_child(std::make_unique<SwipeLine>());

    tracker->swipe_started.connect(this, &DayDirector::on_aim_started_);
    tracker->swipe_step.connect(this, &DayDirector::on_aim_step_);
    // Tested when the signal arrives, since the line is a separate child in its own layer.
    tracker->swipe_ended.connect(this, [this] {
        if (aim_line) aim_line->release();
    });
    strike->aim_cancelled.connect(this, &DayDirector::on_aim_cancelled_);
    strike->swipe_started.connect(this, &DayDirector::on_swipe_started_);
    strike->swing_started.connect(this, [this](std::vector<glm::vec3> points, double lead, double pass) {
        on_swing_started_(points, lead, pass);
    });
    strike->swipe_ended.connect(this, &DayDirector::on_swipe_ended_);
    // events_ is not created here, so it is tested when the touch ends and not when connecting.
    strike->touch_ended.connect(this, [this](uint64_t) {
        if (events_) events_->on_swipe_ended();
    });
    slicer->stalk_hit.connect(this, [this](WeedStalk* stalk, HitResult result) { on_stalk_hit_(stalk, result); });
    slicer->hazard_hit.connect(this, &DayDirector::on_hazard_hit_);
    slicer->pickup_hit.connect(this, &DayDirector::on_pickup_hit_);
    slicer->air_cut.connect(this, &DayDirector::on_air_cut_);

    // The density before any scaling. apply_quality_ multiplies from this value each time, so
    // repeated changes do not build up.
    if (DayWorld* dw = day_world())
        if (GrassField* grass = dw->get_grass()) base_density_ = grass->get_density();

    // Without a RunState the director still builds its children but hears none of the run's
    // signals.
    if (RunState* r = run.get()) {
        r->stick_changed.connect(this, [this] { sync_stick_(); });
        r->day_lost.connect(this, [this](std::string reason) { on_day_lost_(reason); });
        r->rage_started.connect(this, [this] { say("rage", true); });
        r->skill_used.connect(this, [this](std::string id) { skill_used.emit(id); });
        r->level_up.connect(this, &DayDirector::on_level_up_);
        r->setting_changed.connect(this, [this](std::string key, Dict value) { on_setting_changed_(key, value); });
    }
    skills_ = add_child(std::make_unique<DaySkills>());
    skills_->setup(this);
    turns = add_child(std::make_unique<DayTurns>());
    auto head_node = std::make_unique<HeadTurn>();
    // The hud is looked up at each question, so it may be bound after this point or go away; with
    // no hud no point counts as over a button.
    head_node->over_ui = [this](glm::vec2 p) {
        const Hud* h = hud.get();
        return h && h->over_button(p);
    };
    head = add_child(std::move(head_node));
    // Runs after head is set, so the turns can reach it through the director during their setup.
    turns->setup(this);
    // The day's sound layer last: it hears the slicer after the director, and its radios and
    // itself hear stretch_started before the director's own planning below.
    add_child(std::make_unique<DayAudio>());
    // The director's own encounter planning is connected in bind_encounter_page, after the
    // encounter stage's own listener.
}

// The page is created once and then bound to whichever panel is current. With a null panel the
// stage is touched only if one already exists, and is then unbound.
void DayDirector::bind_encounter_panel(EncounterPanel* panel) {
    encounter_panel = Handle<EncounterPanel>(panel);
    if (!panel_page_) panel_page_ = add_child(std::make_unique<EncounterPanelPage>());
    panel_page_->bind(panel);
    // A missing panel makes no stage: nothing is planned that could not be met.
    if (panel || stage_) bind_encounter_page(panel ? panel_page_ : nullptr);
}

void DayDirector::set_quality(int level) {
    quality_ = level;
    apply_quality_();
}

// Density is the base times the quality factor times the player's setting. With a base of 40,
// level 0 and a setting of 0.5, it is 40 * 0.5 * 0.5 = 10. A missing setting counts as 1, and one
// outside 0.5..1 is clamped.
void DayDirector::apply_quality_() {
    double setting = 1.0;
    if (RunState* r = run.get()) {
        const Dict v = r->setting("grass");
        if (v.is_number()) setting = std::clamp(v.get<double>(), 0.5, 1.0);
    }
    grass_density_ = base_density_ * (quality_ <= 0 ? 0.5 : 1.0) * setting;
    world_set_grass_density_(grass_density_);
}

void DayDirector::on_setting_changed_(const std::string& key, const Dict&) {
    if (key == "grass") apply_quality_();
}

// ---- Starting ----------------------------------------------------------------------------

int64_t DayDirector::draw_seed_() const {
    // Dropping one bit keeps the seed in 0..2147483647. It must not be negative, because a
    // negative seed_override means that none is set.
    return static_cast<int64_t>(global_random().next_u32() >> 1);
}

// The seed comes from the resume record if it has one, then from seed_override, then from chance.
// An index below 1 starts day 1.
void DayDirector::start_day(int index) {
    play_mode = "day";
    daily_key.clear();
    day = std::max(1, index);
    DayConfig config = StretchBuilder::day_config(table, day);
    config.merge(config_override);
    int64_t seed = seed_override >= 0 ? seed_override : draw_seed_();
    if (resume_ && resume_has_seed_) seed = resume_dir_.seed;
    common_start_(std::move(config), seed);
}

void DayDirector::start_zen() {
    play_mode = "zen";
    daily_key.clear();
    day = 0;
    DayConfig config = StretchBuilder::mode_config(table, "zen");
    config.merge(config_override);
    // Set after the override is merged, so no override can bring burns into zen.
    config.set("no_burns", true);
    common_start_(std::move(config), seed_override >= 0 ? seed_override : draw_seed_());
}

// Neither config_override nor seed_override is applied, so the run depends on the date key and the
// table alone. An empty key means today, taken from the run state or, without one, from the clock.
void DayDirector::start_daily(const std::string& key) {
    play_mode = "daily";
    std::string k = key;
    if (k.empty()) k = run.get() ? run.get()->today_key() : RunState::day_key(static_cast<long long>(clocks::unix_time()));
    daily_key = k;
    day = 0;
    common_start_(StretchBuilder::daily_config(table, k), RunState::daily_seed(k));
}

// resume_ is set only while start_day runs: common_start_ sees it and restores the saved day
// instead of beginning at stretch 0. It is cleared afterwards so that the next start is a new one.
void DayDirector::resume_day(const Dict& resume) {
    if (!resume.is_object()) {
        log_warning("DayDirector: resume point is not an object; starting day 1 afresh");
        resume_.reset();
        start_day(1);
        return;
    }
    resume_ = resume;
    const Dict* director = dict::find(resume, "director");
    // A missing director part is passed on as null, which gives quiet defaults and no stored seed,
    // so a new one is drawn.
    resume_dir_ = DirectorState::from_dict(director ? *director : Dict(), &resume_has_seed_);
    bool present = false;
    const int index = read_int(resume, "day", 1, &present);
    start_day(present ? index : 1);
    resume_.reset();
}

// The shared path of every start. It clears the old run, resets the per-run fields, places the
// walker, dresses the world, starts the run state and only then begins a stretch, which may rely
// on all of that.
void DayDirector::common_start_(DayConfig config, int64_t seed) {
    if (!world) {
        log_warning("DayDirector: not in the tree yet; the run does not start");
        return;
    }
    clear_all_();
    cfg = std::move(config);
    day_seed = seed;
    // The day number is mixed in, so the same seed on another day gives other draws.
    rng_.set_seed(stable_hash({day_seed, day, "director"}));

    zen_clock = 0.0;
    // This takes the first draw from rng_. Adding, removing or moving a draw here shifts every
    // later one, and an old seed would then give a different day.
    zen_timer_ = rng_.randf_range(9.0, 14.0);
    if (VoiceDirector* v = voice.get()) v->hold = is_zen();

    distance = 0.0;
    stretch = 0;
    tolerance_bonus = 0.0;
    path_id.clear();
    path_ = PathConfig();
    has_path_ = false;
    path_left_ = 0;
    last_encounter_ = -100;
    encounter_turn_ = 0;
    encounter_next_.clear();
    met_today_.clear();
    resumed_plan_.reset();
    first_swipe_ = false;
    idle_time_ = 0.0;
    stick_budgets_.clear();
    pointed_stick_.reset();
    stick_lesson_.clear();
    forgive_burns_ = 0;
    burn_lesson_taught_ = false;
    burn_lesson_.reset();
    burn_lesson_out_ = false;
    burn_springs_ = 0;
    burn_again_ = -1.0;
    lesson_now_.clear();
    lesson_wait_ = 0.0;
    path_first_ = false;
    return_mode_ = Mode::Walk;
    progress_shown_ = -1.0;
    peak_weeds = 0;
    peak_things = 0;
    report_best_combo_ = 0;

    rig->set_position(glm::vec3(0.0f));
    rig->set_rotation(glm::vec3(0.0f));
    rig->lane_x = 0.0;
    rig->speed = 0.0;
    rig->reset_lean();
    if (head) head->reset();
    rig->head_yaw = 0.0;
    rig->head_roll = 0.0;
    rig->turn_roll = 0.0;
    if (turns) turns->end();

    // Needs the new cfg in place, since the themes to prepare are read from it.
    prewarm_();
    world_set_theme_(StretchBuilder::theme_for(cfg, 0), true);
    // The walker is back at the origin, so the world is centred there too.
    world_center_(glm::vec3(0.0f));
    if (DayWorld* dw = day_world())
        if (GrassField* grass = dw->get_grass()) grass->clear_cuts();
    start_village_();

    last_turn.clear();
    met_log.clear();

    world_set_progress_(is_zen() ? zen_light_() : 0.0);
    apply_quality_();
    if (FxBank* bank = fx.get()) bank->clear();  // bursts and words stand in the old world
    if (StrikeFx* lens = slicer->strike_fx.get()) lens->lens_jokes = true;

    if (RunState* r = run.get()) {
        if (is_zen()) {
            r->start_zen();
        } else if (is_daily()) {
            r->start_daily(daily_key);
        } else {
            r->start_day(day);
            // Must follow start_day: the saved values are laid over a freshly started day. Zen and
            // daily runs have no such step, because resume_day only goes through start_day.
            if (resume_) r->restore_day(*resume_);
        }
    }
    // Taken after the restore, so the report's baselines already include what the resumed day had.
    take_report_baselines_();
    sync_stick_();

    mode = Mode::Walk;
    tracker->set_touch_enabled(true);

    if (!resume_) {
        begin_stretch_(0);
        return;
    }
    // The record's own "stretch" wins and the director's is only its default. If they differ, say
    // 4 and 3, the walk resumes at 4 and resume_at_ drops the plan and lane saved for 3.
    resume_at_(resume_dir_, read_int(*resume_, "stretch", resume_dir_.stretch));
}

// Prepares each theme the day can show, from the day's list and from its fork paths. A fork path
// missing from the table counts as "dacha", and repeated or unknown themes are skipped.
void DayDirector::prewarm_() {
    Street* street = street_();
    if (!street || village_day_()) return;  // a village day builds what its route shows as it goes
    std::vector<std::string> themes = cfg.get_names("themes");
    const OrderedDict& paths = cfg.get_object("paths");
    for (const std::string& name : cfg.get_names("fork_paths")) {
        const OrderedDict* p = dict::find(paths, name);
        themes.push_back(p ? dict::get_string(*p, "theme", "dacha") : std::string("dacha"));
    }
    std::vector<std::string> done;
    for (const std::string& t : themes) {
        if (std::find(done.begin(), done.end(), t) != done.end() || !Street::is_theme(t)) continue;
        done.push_back(t);
        street->prewarm(t);
    }
}

// Puts the saved state back over the values common_start_ has just reset. begin_stretch_ comes
// last, because it plans from the generator, path and position restored here.
void DayDirector::resume_at_(const DirectorState& state, int index) {
    // With 5 stretches of 48 m, an index of 9 becomes 4, so d0 is 192 and the walker stands at z =
    // -192.
    index = std::clamp(index, 0, std::max(1, stretch_count()) - 1);
    const double d0 = index * stretch_m();
    met_today_ = state.met;
    last_encounter_ = state.last_encounter;
    if (state.encounter_turn) encounter_turn_ = *state.encounter_turn;
    // Replaces the state left by the draws in common_start_, so the day goes on with the numbers
    // it would have drawn next.
    if (state.rng_state) rng_.set_state(*state.rng_state);
    // Only a plan saved for this very stretch is kept: the boundary meeting it names is
    // already in `met`, so picking afresh would lose it. A record whose stretch was clamped
    // or disagrees names a boundary we do not resume at; the last stretch has none.
    if (state.planned && state.stretch == index && index + 1 < stretch_count())
        resumed_plan_ = std::make_pair(index, *state.planned);
    // The resumed stretch is planned from the lane it was first planned from, so its weeds
    // stand where they stood; without the key it begins from the middle.
    if (state.lane_x && state.stretch == index) resume_lane_x_ = *state.lane_x;
    if (route_) resume_village_(state, d0);
    // On a route the saved path is not used: the street is looked up from the distance once the
    // walker is placed.
    path_id = route_ ? std::string() : state.path;
    path_left_ = route_ ? 0 : state.path_left;
    has_path_ = false;
    path_ = PathConfig();
    if (!path_id.empty()) {
        // Only an object under `paths` makes a path record. Otherwise path_ stays empty and
        // has_path_ false, and readers get their defaults.
        if (const OrderedDict* p = dict::find(cfg.get_object("paths"), path_id); p && p->is_object()) {
            path_ = PathConfig(*p);
            has_path_ = true;
        }
    }
    // The walk runs towards negative z, while distance grows upwards from 0.
    rig->set_position(glm::vec3(0.0f, 0.0f, static_cast<float>(-d0)));
    distance = d0;
    world_center_(rig->get_position());
    if (route_) path_id = route_->street_at(d0);
    begin_stretch_(index);
}

// ---- Stopping and the resume record ------------------------------------------------------

void DayDirector::stop() {
    // Read before the mode is overwritten: run_left is sent only for a run that was neither
    // finished nor lost. It is sent last, when the director is already idle.
    const bool under_way = mode != Mode::Idle && mode != Mode::Done && mode != Mode::Lost;
    clear_all_();
    // The children are tested because stop may be called before the director has entered the tree.
    if (strike) strike->clear();
    if (aim_line) aim_line->clear();
    mode = Mode::Idle;
    if (rig) rig->speed = 0.0;
    if (tracker) tracker->set_touch_enabled(false);
    // play_mode is not reset by stop, so is_zen still answers for the run that is ending; the
    // signal below relies on it too.
    if (VoiceDirector* v = voice.get(); v && is_zen()) v->hold = false;
    if (under_way) run_left.emit(play_mode);
}

// The counterpart of resume_at_: what is stored here is what that method puts back. A new field
// that shapes planning has to be added to both, and to to_dict and from_dict.
DirectorState DayDirector::resume_state() const {
    DirectorState s;
    s.seed = day_seed;
    s.stretch = stretch;
    if (route_)
        for (size_t j = 0; j < route_->junctions.size(); ++j) {
            // Only junctions already taken that offered a choice are stored. Each keeps its place
            // in the route's list, so gaps in the indices are normal.
            const RouteJunction& jn = route_->junctions[j];
            if (jn.taken != 0 && !jn.options.empty()) s.choices.emplace_back(static_cast<int>(j), jn.out);
        }
    s.path = path_id;
    s.path_left = path_left_;
    s.met = met_today_;
    s.last_encounter = last_encounter_;
    // Set even when empty, so a resumed day can tell a boundary with no named encounter from a
    // record that says nothing.
    s.planned = encounter_next_;
    s.rng_state = rng_.get_state();
    s.encounter_turn = encounter_turn_;
    // The lane this stretch was planned from, not the walker's present one, so its weeds come back
    // in the same places.
    s.lane_x = plan_lane_x_;
    return s;
}

// ---- Queries -----------------------------------------------------------------------------

bool DayDirector::is_playing() const {
    // An encounter does not count as playing, although stop treats it as a run under way.
    return mode == Mode::Walk || mode == Mode::Fork || mode == Mode::Bet || mode == Mode::Boss ||
           mode == Mode::Garden;
}

// Counts the whole tree's weed group, not just the children of things_; outside a tree the answer
// is 0.
int DayDirector::live_weeds() const {
    const SceneTree* tree = get_tree();
    return tree ? tree->get_group_count(WeedStalk::GROUP) : 0;
}

int DayDirector::live_things() const { return things_ ? things_->get_child_count() : 0; }

// At least 1, so a first stretch exists even with an empty configuration.
int DayDirector::stretch_count() const { return static_cast<int>(std::max<int64_t>(1, cfg.get_int("stretches", 1))); }

// Zero or a negative length falls back to 48, since every resumed position is the stretch index
// times this value.
double DayDirector::stretch_m() const {
    const double m = cfg.get_real("stretch_m", 48.0);
    return m > 0.0 ? m : 48.0;
}

namespace {
// The visible area: the director's view_size, else the render window's; zero when unknown.
glm::vec2 visible_size(glm::vec2 size) {
    // view_size is used only when both sides are positive; a half-set size falls through to the
    // window.
    if (size.x > 0.0f && size.y > 0.0f) return size;
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return glm::vec2(0.0f);
    const glm::ivec2 w = rs->get_window_size();
    return glm::vec2(static_cast<float>(w.x), static_cast<float>(w.y));
}
}  // namespace

// Wide starts at 1.2 times the height: 1200 by 1000 is wide, while 1100 by 1000 is neither wide
// nor portrait. An unknown size is not wide.
bool DayDirector::wide_view() const {
    if (!is_inside_tree()) return false;
    const glm::vec2 size = visible_size(view_size);
    if (!(size.y > 0.0f)) return false;
    return size.x >= 1.2f * size.y;
}

// Strictly taller than wide, so a square view is not portrait, nor is an unknown size of zero.
bool DayDirector::view_is_portrait_() const {
    const glm::vec2 size = visible_size(view_size);
    return size.x > 0.0f && size.x < size.y;
}

// Looks up by instance id, not by address. Null means that no node was given or that the node is
// not registered as a live thing, so callers must test the result.
DayDirector::LiveThing* DayDirector::find_live(const Node* node) const {
    if (!node) return nullptr;
    auto it = by_node_.find(node->get_instance_id());
    return it == by_node_.end() ? nullptr : it->second;
}
