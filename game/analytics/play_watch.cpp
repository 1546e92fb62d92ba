/*
 * Turns signals from the run state and the day director into telemetry events, keeping just enough
 * of its own state to report differences and durations. Nodes are recognised as they enter the
 * tree, and bind connects the handlers to them. A stretch start opens a day or closes the stretch
 * before it, then marks the run's counters; the close sends what was gained since those marks. The
 * end signals of a day meet in one guarded closing, so the first of them reports and later ones
 * find the day closed. The same signals move where_, from which the quit point is told.
 */
#include "game/analytics/play_watch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"
#include "game/analytics/telemetry.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/strike_player.h"

namespace {

int64_t now_ms() { return static_cast<int64_t>(clocks::ticks_msec()); }

// Rounds to tenths before going to seconds: 12340 ms gives 123.4, rounds to 123 and becomes 12.3.
// A mark of 0 measures from the clock's own zero.
double tenths_since(int64_t mark) { return std::round(static_cast<double>(now_ms() - mark) / 100.0) / 10.0; }

// Connects obj->method to the signal unless it is connected already.
template <class... A, class T, class U>
void listen(Signal<A...>& signal, T* obj, void (U::*method)(A...)) {
    // A second connection would run the handler twice per signal, so one burn would count as two.
    if (!signal.is_connected(obj, method)) signal.connect(obj, method);
}

}  // namespace

PlayWatch::PlayWatch() : Node("PlayWatch") {}

void PlayWatch::on_enter_tree() {
    // With auto_find off nothing is bound here, and whoever made the node has to call bind and set
    // the page handles.
    if (!auto_find) return;
    SceneTree* tree = get_tree();
    bind(nullptr, tree->get_app_object<RunState>("Run"));
    // Connected before the deferred walk, so a node added between the two is still seen. Seeing
    // one twice does no harm: a page handle is just set again and bind skips the director it
    // already holds.
    listen(tree->node_added, this, &PlayWatch::on_node_added);
    // What stood in the tree before us is found once, one idle moment later.
    Handle<PlayWatch> self(this);
    // The closure holds a Handle instead of this, because the node may have left the tree or be
    // gone when the deferred call runs.
    tree->call_deferred([self] {
        PlayWatch* watch = self.get();
        if (!watch || !watch->get_tree()) return;
        // A std::function, since the lambda has to call itself by name; capturing by reference is
        // fine because the walk ends within this call.
        std::function<void(Node*)> walk = [&](Node* node) {
            watch->look_at_(node);
            for (int i = 0; i < node->get_child_count(); ++i) walk(node->get_child(i));
        };
        walk(watch->get_tree()->get_root());
    });
}

void PlayWatch::on_node_added(Node* node) { look_at_(node); }

// The exact class name picks the case and the dynamic_cast then confirms the type. A newer page of
// the same class replaces the handle to the earlier one.
void PlayWatch::look_at_(Node* node) {
    const char* cls = node->get_class_name();
    if (std::strcmp(cls, "DayDirector") == 0) {
        if (auto* found = dynamic_cast<DayDirector*>(node)) bind_director_later_(found);
    } else if (std::strcmp(cls, "TitleScreen") == 0) {
        if (auto* control = dynamic_cast<Control*>(node)) title = Handle<Control>(control);
    } else if (std::strcmp(cls, "DailyPanel") == 0) {
        if (auto* control = dynamic_cast<Control*>(node)) daily_page = Handle<Control>(control);
    }
}

// By then the director has built its parts, so its strike player exists.
void PlayWatch::bind_director_later_(DayDirector* found) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    Handle<PlayWatch> self(this);
    Handle<DayDirector> target(found);
    // Both ends are checked again when the call runs: a director that was removed in the meantime
    // is not bound.
    tree->call_deferred([self, target] {
        PlayWatch* watch = self.get();
        DayDirector* dir = target.get();
        if (watch && dir && dir->is_inside_tree()) watch->bind(dir, nullptr);
    });
}

// A null argument leaves that side as it is, so the run and the director can be bound in separate
// calls.
void PlayWatch::bind(DayDirector* new_director, RunState* new_run) {
    if (new_run && new_run != run.get()) {
        run = Handle<RunState>(new_run);
        listen(new_run->day_lost, this, &PlayWatch::on_day_lost);
    }
    if (new_director && new_director != director.get()) {
        director = Handle<DayDirector>(new_director);
        DayDirector* d = new_director;
        listen(d->stretch_started, this, &PlayWatch::on_stretch_started);
        listen(d->day_finished, this, &PlayWatch::on_day_finished);
        listen(d->fork_taken, this, &PlayWatch::on_fork_taken);
        listen(d->encounter_shown, this, &PlayWatch::on_encounter_shown);
        listen(d->encounter_done, this, &PlayWatch::on_encounter_done);
        listen(d->boss_started, this, &PlayWatch::on_boss_started);
        listen(d->burned, this, &PlayWatch::on_burned);
        listen(d->run_left, this, &PlayWatch::on_run_left);
        // This is why binding waits for the director's parts: with no strike player yet the swipe
        // would not be connected, and binding the same director again stops at the check above.
        if (d->strike) listen(d->strike->swipe_started, this, &PlayWatch::on_swipe_started);
    }
}

// ---- values read with fallbacks --------------------------------------------------------

int PlayWatch::run_int_(int RunState::*field) const {
    // The member pointer lets one null check serve each counter: run_int_(&RunState::score) reads
    // r->score, or gives 0 without a run.
    const RunState* r = run.get();
    return r ? r->*field : 0;
}

// Accepts a setting held as a boolean or as a number, where non-zero means true; a missing key or
// another type gives the fallback.
bool PlayWatch::setting_(const char* key, bool fallback) const {
    const RunState* r = run.get();
    if (!r) return fallback;
    const Dict* v = dict::find(r->settings, key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    return fallback;
}

int PlayWatch::stars_() const {
    const RunState* r = run.get();
    if (!r) return 0;
    int sum = 0;
    for (int s : r->stretch_stars) sum += s;
    return sum;
}

std::string PlayWatch::stick_state_() const {
    const RunState* r = run.get();
    if (!r || r->stick.is_empty()) return "none";
    if (r->stick.is_stub) return "stub";
    // A durability below 1 counts as 1, so with durability 0 a stick at 1 hp is "whole" and one at
    // 0 hp is "hurt".
    return r->stick_hp < std::max(1, r->stick.durability) ? "hurt" : "whole";
}

std::string PlayWatch::stick_id_() const {
    const RunState* r = run.get();
    if (!r || r->stick.is_empty()) return "none";
    return r->stick.id;
}

// Just the two named modes pass through; another value, or no director, is reported as "day".
std::string PlayWatch::mode_() const {
    const DayDirector* d = director.get();
    if (d && (d->play_mode == "zen" || d->play_mode == "daily")) return d->play_mode;
    return "day";
}

std::string PlayWatch::path_() const {
    const DayDirector* d = director.get();
    return d && !d->path_id.empty() ? d->path_id : "main";
}

// ---- days and stretches ----------------------------------------------------------------

void PlayWatch::on_stretch_started(int index) {
    // A start at 0 always begins a new day; the open one then gets no end events.
    if (index <= 0 || !day_open_) begin_day_();
    else close_stretch_("passed");
    // The marks are replaced only after the close above, which still needs the old ones. If the
    // score is 500 here and 730 at the close, stretch_end carries score 230 and total 730.
    stretch_ = index;
    stretch_start_ = now_ms();
    score0_ = run_int_(&RunState::score);
    cuts0_ = run_int_(&RunState::cuts);
    clean0_ = run_int_(&RunState::clean_cuts);
    stretch_burns_ = 0;
    where_ = "day";
}

void PlayWatch::begin_day_() {
    day_open_ = true;
    day_ = run_int_(&RunState::day_index);
    // An index of 0 or less from the run, or no run at all, falls back to the director's own day
    // number.
    if (day_ <= 0) {
        const DayDirector* d = director.get();
        day_ = d ? d->day : 0;
    }
    day_start_ = now_ms();
    boss_ = false;
    const std::string mode = mode_();
    try_key_ = mode + ":" + std::to_string(day_);
    // A new key starts at 0, so the first try is sent as 1. The key, such as "zen:3", is kept so
    // that close_day_ looks up the same count even if the mode has changed by then.
    const int try_n = ++tries_[try_key_];
    Telemetry::event("day_start", OrderedDict{{"mode", mode},
                                              {"day", day_},
                                              {"try_n", try_n},
                                              {"days_done", run_int_(&RunState::days_done)},
                                              {"bleep", setting_("bleep", false)}});
}

void PlayWatch::close_stretch_(const std::string& how) {
    // -1 means that no stretch is open; close_day_ sets it back to that.
    if (stretch_ < 0) return;
    const int score = run_int_(&RunState::score);
    Telemetry::event("stretch_end", OrderedDict{{"mode", mode_()},
                                                {"day", day_},
                                                {"stretch", stretch_},
                                                {"how", how},
                                                {"path", path_()},
                                                {"score", score - score0_},
                                                {"total", score},
                                                {"cuts", run_int_(&RunState::cuts) - cuts0_},
                                                {"clean_cuts", run_int_(&RunState::clean_cuts) - clean0_},
                                                {"burns", stretch_burns_},
                                                {"stick", stick_state_()},
                                                {"stick_id", stick_id_()},
                                                {"seconds", tenths_since(stretch_start_)}});
}

void PlayWatch::close_day_(bool ok, const std::string& why) {
    if (!day_open_) return;
    // Runs first, while stretch_ and its marks are still valid. A failed day gives "left" when the
    // player walked out and "lost" for other reasons.
    close_stretch_(ok ? "passed" : why == "left" ? "left" : "lost");
    // Uses find so that the lookup adds no entry to the map; a missing key is sent as try 1.
    const auto tries = tries_.find(try_key_);
    Telemetry::event("day_end", OrderedDict{{"mode", mode_()},
                                            {"day", day_},
                                            {"ok", ok},
                                            {"why", why},
                                            {"stretch", stretch_},
                                            {"boss", boss_},
                                            {"seconds", tenths_since(day_start_)},
                                            {"score", run_int_(&RunState::score)},
                                            {"cuts", run_int_(&RunState::cuts)},
                                            {"clean_cuts", run_int_(&RunState::clean_cuts)},
                                            {"best_combo", run_int_(&RunState::best_combo)},
                                            {"burns", run_int_(&RunState::burns)},
                                            {"sticks_broken", run_int_(&RunState::sticks_broken)},
                                            {"level", run_int_(&RunState::level)},
                                            {"stars", stars_()},
                                            {"try_n", tries == tries_.end() ? 1 : tries->second}});
    // Reset only after day_end was sent, since the event carries stretch_. Clearing day_open_ is
    // what makes a later end signal, such as leaving the run after a loss, send nothing.
    day_open_ = false;
    stretch_ = -1;
    where_ = ok ? "evening" : "day_over";
}

// ---- the other signals -----------------------------------------------------------------

void PlayWatch::on_day_finished() { close_day_(true, "done"); }

void PlayWatch::on_day_lost(std::string reason) { close_day_(false, reason); }

// The place becomes "title" even if the day was closed before, when close_day_ returns at once and
// where_ would otherwise stay "evening" or "day_over".
void PlayWatch::on_run_left(std::string) {
    close_day_(false, "left");
    where_ = "title";
}

// Sent at most once until new_session clears the flag; a swipe outside an open day does not use it
// up.
void PlayWatch::on_swipe_started(glm::vec2) {
    if (!day_open_ || first_swipe_told_) return;
    first_swipe_told_ = true;
    Telemetry::event("first_swipe", OrderedDict{{"seconds", tenths_since(0)},
                                                {"day_seconds", tenths_since(day_start_)},
                                                {"day", day_}});
}

void PlayWatch::on_fork_taken(int side, std::string path) {
    OrderedDict params{{"day", day_}, {"stretch", stretch_}, {"side", side < 0 ? "left" : "right"}, {"path", path}};
    const DayDirector* d = director.get();
    // The key is left out when there is no turn, so an event without "turn" differs from one with
    // an empty value.
    if (d && !d->last_turn.empty()) params["turn"] = d->last_turn;
    Telemetry::event("fork_choice", params);
}

void PlayWatch::on_encounter_shown(std::string) { where_ = "encounter"; }

void PlayWatch::on_encounter_done(std::string id, std::string outcome) {
    // If the day ended during the encounter, where_ keeps what the closing set.
    if (day_open_) where_ = boss_ ? "boss" : "day";
    Telemetry::event("encounter_choice",
                     OrderedDict{{"day", day_}, {"stretch", stretch_}, {"id", id}, {"outcome", outcome}});
}

// boss_ is held apart from where_ so that an encounter can go back to "boss" afterwards and
// day_end can tell whether the boss was reached. begin_day_ clears it.
void PlayWatch::on_boss_started() {
    boss_ = true;
    where_ = "boss";
}

// Only counts; the total goes out with stretch_end and starts from 0 at the next stretch.
void PlayWatch::on_burned(WeedStalk*) { ++stretch_burns_; }

// ---- sessions and the place ------------------------------------------------------------

void PlayWatch::tell_session() {
    // The number is marked as told only while telemetry is on, so a session skipped here can still
    // be announced later.
    if (!Telemetry::is_on() || Telemetry::session_number() == session_told_) return;
    session_told_ = Telemetry::session_number();
    Telemetry::event("play_session_start", OrderedDict{{"session_n", session_told_},
                                                       {"bleep", setting_("bleep", false)},
                                                       {"sound", setting_("sound", true)},
                                                       {"days_done", run_int_(&RunState::days_done)}});
}

void PlayWatch::new_session() {
    first_swipe_told_ = false;
    tell_session();
}

std::string PlayWatch::where() const {
    // Page visibility matters only while no day is open, and the title is asked before the daily
    // page. With neither on show the last place set by a signal stands.
    if (!day_open_) {
        if (const Control* t = title.get(); t && t->is_inside_tree() && t->is_visible_in_tree()) return "title";
        if (const Control* p = daily_page.get(); p && p->is_inside_tree() && p->is_visible_in_tree())
            return "daily_page";
    }
    return where_;
}

void PlayWatch::tell_quit_point() {
    OrderedDict params{{"where", where()}, {"seconds", static_cast<int64_t>(Telemetry::session_seconds())}};
    // day_ outlives the closing of its day, so quitting in the evening still names the day just
    // ended. stretch_ is -1 by then, which is why it is sent only for an open day.
    if (day_ > 0) params["day"] = day_;
    if (day_open_) {
        params["stretch"] = stretch_;
        params["mode"] = mode_();
    }
    Telemetry::event("quit_point", params);
}
