// The main screen's states, its step, the back chain, the title view and the slow-browser
// watch (see main_screen.h).
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/platform/late_packages.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/audio/audio_buses.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/stick_rig.h"
#include "game/main/main_screen.h"
#include "game/meta/hitch.h"
#include "game/meta/prewarm.h"
#include "game/run/day_director.h"
#include "game/strike/swipe_tracker.h"
#include "game/ui/daily_panel.h"
#include "game/ui/hud.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/evening_scene.h"
#include "game/ui/settings_page.h"
#include "game/ui/pause_panel.h"
#include "game/ui/shed_panel.h"
#include "game/ui/title_screen.h"
#include "game/ui/day_map_source.h"
#include "game/ui/village_map_page.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/walk_rig.h"

namespace {

void hide_page(Control* page) {
    if (page) page->hide();
}

// A null page counts as hidden, so go_back and step simply fall through to their next branch.
bool shown(const Control* page) { return page && page->is_visible(); }

}  // namespace

// ---- Operations ---------------------------------------------------------------------------

void MainScreen::start_day(int index, bool preview) {
    // Only a fresh start drops the stored day; resume_day skips this because it still has to hand
    // day_resume to the director.
    if (RunState* r = run.get()) r->forget_day();
    to_street_("day");
    director->start_day(index);
    hud_mode_("day");
    // A village day shows its route first; not on a retry, nor when a day is resumed.
    if (preview && day_preview && DirectorMapSource(director).route()) {
        // The map reads its route from the director, so the preview can open only after
        // director->start_day. While it is up, step ticks the page instead of the director. Touch
        // and HUD news stay held until on_map_closed_ releases them.
        map_page->open_preview(director);
        set_touch_(false);
        hud_hold_("map", true);
    }
}

void MainScreen::resume_day() {
    RunState* r = run.get();
    // The state test must come before to_street_, which sets State::Day itself.
    if (!r || !r->can_resume() || state != State::Title) return;
    to_street_("day");
    director->resume_day(r->day_resume);
    hud_mode_("day");
}

void MainScreen::start_zen() {
    if (run && !run->modes_open()) return;
    to_street_("zen");
    // The lower voice level lasts for the whole zen run; show_title_ sets the bus back to 0 dB.
    AudioBuses::set_db("Voice", static_cast<float>(ZEN_VOICE_DB));
    director->start_zen();
    hud_mode_("zen");
}

void MainScreen::start_daily() {
    if (run && !run->modes_open()) return;
    to_street_("day");
    director->start_daily();
    // The flag is read after start_daily, so the HUD gets it as the start left it. Without a run
    // state the daily shows as uncounted.
    hud_mode_("daily", run ? run->daily_counted : false);
}

void MainScreen::open_daily() {
    if (state != State::Title || (run && !run->modes_open())) return;
    // An empty result opens the page with no finished run to report; leave_run_ does the same for
    // an uncounted daily.
    show_daily_(DailyResult{});
}

void MainScreen::open_shed() {
    // The shed lies over the title or the evening and leaves the state as it is. Later handlers
    // rely on that: on_shed_start_ acts only in Title, on_shed_closed_ only in Evening.
    if (state != State::Title && state != State::Evening) return;
    shed->open_view(run.get());
    if (state == State::Evening) shed->show_tab(ShedPanel::TAB_SHOP);
}

void MainScreen::open_day_map() {
    if (state != State::Day || !map_page || map_page->is_visible()) return;
    if (director->mode != DayDirector::Mode::Walk && director->mode != DayDirector::Mode::Fork) return;
    if (!DirectorMapSource(director).route()) return;
    map_page->open_day(director);
    director->say("map_open");
    set_touch_(false);
    hud_hold_("map", true);
}

void MainScreen::open_pause() {
    if (state != State::Day || shown(pause) || director->mode == DayDirector::Mode::Idle) return;
    // If closing the map runs on_map_closed_, touch comes back on, so set_touch_(false) has to
    // stay after this call.
    map_page->close();
    pause->open(director->play_mode);
    hud_hold_("pause", true);
    if (director->tracker) director->tracker->finish();
    set_touch_(false);
}

void MainScreen::open_settings() {
    if (state == State::Title) title->open_settings();
}

void MainScreen::close_pause() { pause->resume(); }

bool MainScreen::is_paused() const { return shown(pause); }

// ---- Screens ------------------------------------------------------------------------------

void MainScreen::to_street_(const std::string& scene) {
    // Shared entry of every run. Village day, zen and daily all use State::Day and are told apart
    // by asking the director; the argument only picks the sound scene. Callers start the director
    // and set the HUD mode afterwards. Switching the title view off gives the screen back to the
    // walker's camera and shows the hands again.
    title_view_(false);
    hide_page(shed);
    hide_page(title);
    hide_page(evening);
    hide_page(day_over);
    hide_page(daily_panel);
    hud_show_(true);
    SfxBank::enter(scene);
    state = State::Day;
    LatePackages::fetch();  // a run that skipped the title
    fade_in_();
}

void MainScreen::show_title_() {
    // The state changes before the director stops and the pages go, so a handler that runs on the
    // way, such as on_day_finished_, finds a state it ignores.
    state = State::Title;
    hide_page(map_page);
    hide_page(pause);
    director->stop();
    hud_show_(false);
    hud_mode_("day");
    AudioBuses::set_db("Voice", 0.0f);
    hide_page(evening);
    hide_page(day_over);
    hide_page(daily_panel);
    hide_page(shed);
    title->set_day(next_day());
    title->show();
    title_view_(true);
    SfxBank::enter("title");
    // The rest of the resources (browser): from now on, while the title is up.
    LatePackages::fetch();
    fade_in_();
}

void MainScreen::show_daily_(const DailyResult& result) {
    daily_summary = result;
    state = State::Daily;
    // Restarts the clock that step uses in the Daily state: a director still running keeps moving
    // behind the panel for HOME_SEC, then is stopped.
    home_ = 0.0;
    hud_show_(false);
    hide_page(day_over);
    hide_page(title);
    daily_panel->present(run.get(), result);
}

void MainScreen::open_evening_() {
    hide_page(shed);
    hide_page(map_page);
    // Set before the page plays, because on_evening_finished_ does nothing in another state. The
    // summary shown was filled earlier by on_day_finished_.
    state = State::Evening;
    director->stop();
    title_view_(false);
    hud_show_(false);
    SfxBank::enter("evening");
    if (evening) evening->play(summary);
    fade_in_();
    // With no evening page nothing would ever report its end, so the game goes straight on to the
    // title.
    if (!evening) on_evening_finished_();
}

void MainScreen::fade_in_() {
    // Only the numbers change here; step draws them. The screen starts black and clears linearly:
    // 0.15 s into the 0.45 s fade, 0.30 s is left and alpha is about 0.67.
    fade_alpha_ = 1.0;
    fade_left_ = FADE_IN_SEC;
}

// ---- Handlers -----------------------------------------------------------------------------

void MainScreen::on_title_start_() {
    if (state != State::Title) return;
    // With one entry or none in the shed there is no morning page and the day starts at once.
    // Otherwise the state stays Title and on_shed_start_ begins the day.
    if (run && run->shed.size() > 1) {
        shed->open_morning(run.get());
        return;
    }
    start_day(next_day());
}

void MainScreen::on_title_zen_() {
    if (state == State::Title) start_zen();
}

void MainScreen::on_shed_start_() {
    if (state == State::Title) start_day(next_day());
}

// The evening stayed on its pockets page under the shed; what was bought there shows now.
void MainScreen::on_shed_closed_() {
    if (state == State::Evening && evening) evening->refresh_pockets();
}

void MainScreen::on_day_finished_() {
    if (state != State::Day) return;
    RunState* r = run.get();
    // A daily has no walk home or evening: its result goes directly to the daily page.
    if (director->is_daily()) {
        const DailyResult result = r ? r->end_daily(true) : DailyResult{};
        if (VoiceDirector* v = voice.get()) v->say("daily_end_ok", true);
        show_daily_(result);
        return;
    }
    // The walk home is timed from zero; step opens the evening once home_ reaches HOME_SEC.
    // Leaving State::Day below also means a second finish signal cannot end the day twice.
    home_ = 0.0;
    summary = r ? r->end_day(true) : DaySummary{};
    if (VoiceDirector* v = voice.get()) v->say("evening", true);
    state = State::ToEvening;
}

void MainScreen::on_day_lost_(const std::string& reason) {
    if (state != State::Day) return;
    RunState* r = run.get();
    if (!r) return;
    if (director->is_daily()) {
        show_daily_(r->end_daily(false));
        return;
    }
    summary = r->end_day(false);
    hide_page(pause);
    hud_show_(false);
    day_over->present(reason, summary);
    // The director is not stopped here: step goes on moving it behind the panel, and on_retry_
    // reads the day number from it.
    state = State::DayOver;
}

void MainScreen::on_stretch_started_(int index) {
    // Progress is stored from the second stretch on (index 1 and up), and only for a village day,
    // so zen and daily runs never overwrite a stored day.
    if (state != State::Day || index <= 0 || director->play_mode != "day") return;
    if (RunState* r = run.get()) r->save_day_progress(director->resume_state().to_dict());
}

void MainScreen::on_hud_exit_() {
    // leave_run_ uses the run state without testing it, so both callers must check first. In a
    // village day it does nothing.
    if (state == State::Day && run) leave_run_();
}

void MainScreen::leave_run_() {
    RunState* r = run.get();
    if (director->is_zen()) {
        zen_summary = r->end_zen();
        show_title_();
    } else if (director->is_daily()) {
        // Copied before end_daily, so the choice below rests on the flag as it was during the run.
        // The director is stopped at once here, not after HOME_SEC as when a daily is finished or
        // lost.
        const bool counted = r->daily_counted;
        const DailyResult result = r->end_daily(false);
        director->stop();
        show_daily_(counted ? result : DailyResult{});
    }
}

void MainScreen::on_map_closed_() {
    // The hold is released in any state, so it cannot outlast the map; touch returns only if a run
    // is still playing.
    hud_hold_("map", false);
    if (state == State::Day && director->is_playing()) set_touch_(true);
}

void MainScreen::on_pause_resumed_() {
    hud_hold_("pause", false);
    // An open dialogue keeps the swipes off until its answer.
    if (state == State::Day && director->is_playing() && !encounter->is_open()) set_touch_(true);
}

void MainScreen::on_pause_home_() {
    RunState* r = run.get();
    if (state != State::Day || !r) return;
    if (director->is_zen() || director->is_daily()) {
        leave_run_();
        return;
    }
    encounter->abort();
    // A resumable day goes through leave_day, not end_day; any other is ended as not completed.
    if (r->can_resume()) {
        r->leave_day();
    } else {
        summary = r->end_day(false);
    }
    show_title_();
}

void MainScreen::on_evening_finished_() {
    if (state == State::Evening) show_title_();
}

void MainScreen::on_retry_() {
    // Retries the same day number and skips the route preview.
    if (state == State::DayOver) start_day(director->day, false);
}

void MainScreen::on_daily_back_() {
    if (state == State::Daily) show_title_();
}

void MainScreen::on_quit_() {
    if (state != State::Title) return;
    if (App* app = engine_services().app) app->quit(0);
}

void MainScreen::on_focus_lost_() {
    // Focus can be lost before start-up has finished, and open_pause needs the pages and the
    // director, hence the ready_ test.
    if (ready_ && !manual_clock) open_pause();
}

// ---- The back chain -----------------------------------------------------------------------

void MainScreen::go_back() {
    // One press closes one layer, topmost first. Overlays must be tested before the states: with
    // State::Day first, back would try to pause instead of closing the map, and with Evening first
    // the shed above it would stay open. ToEvening has no branch, so with no overlay open the
    // press is ignored during the walk home.
    if (title->is_asking_quit()) {
        title->close_quit();
    } else if (shown(pause)) {
        pause->back();
    } else if (shown(map_page)) {
        map_page->close();
    } else if (shown(shed)) {
        shed->back();
    } else if (shown(title) && title->get_settings() && title->get_settings()->is_visible()) {
        title->get_settings()->back();
    } else if (state == State::Day) {
        open_pause();
    } else if (state == State::Daily && shown(daily_panel)) {
        show_title_();
    } else if (state == State::Evening) {
        if (evening) evening->back();
    } else if (state == State::DayOver) {
        show_title_();
    } else if (state == State::Title && shown(title) && !Features::has("web")) {
        title->ask_quit();
    }
}

// ---- The step -----------------------------------------------------------------------------

void MainScreen::step(double delta) {
    if (delta <= 0.0) return;
    // A map opened without a director does not hold the day; such a page falls through to the
    // branches below.
    if (state == State::Day && shown(map_page) && map_page->get_director()) {
        map_page->tick(delta);  // the day stands still under the preview and the day map
    } else if (state == State::Day && shown(pause)) {
        // Paused: the director stands still.
    } else if (state == State::Day || state == State::ToEvening || state == State::DayOver ||
               state == State::Daily) {
        // Stepping goes on after the run has ended, so the street stays alive behind the walk home
        // and the result panels. Title and Evening do not step it.
        director->step(delta);
    }
    if (hud) hud->minimap_hidden = shown(encounter);
    if (fade_left_ > 0.0) {
        fade_left_ = std::max(0.0, fade_left_ - delta);
        fade_alpha_ = fade_left_ / FADE_IN_SEC;
    }
    if (state == State::Daily && director->mode != DayDirector::Mode::Idle) {
        home_ += delta;
        if (home_ >= HOME_SEC) director->stop();
    }
    if (state == State::ToEvening) {
        home_ += delta;
        // Replaces any fade-in value while walking home. The picture stays clear for the first 1.7
        // s, is half black at 2.15 s and fully black at 2.6 s, when open_evening_ starts its fade
        // from black.
        fade_alpha_ = std::clamp((home_ - (HOME_SEC - HOME_FADE_SEC)) / HOME_FADE_SEC, 0.0, 1.0);
        if (home_ >= HOME_SEC) open_evening_();
    }
    if (fade_rect_) {
        fade_rect_->set_color({0.0f, 0.0f, 0.0f, static_cast<float>(fade_alpha_)});
        fade_rect_->set_visible(fade_alpha_ > 0.001);
    }
}

void MainScreen::set_touch_(bool on) {
    if (director && director->tracker) director->tracker->set_touch_enabled(on);
}

// ---- The title view -----------------------------------------------------------------------

void MainScreen::title_view_(bool on) {
    if (!director || !director->rig || !title_camera_) return;
    title_on_ = on;
    WalkRig* rig = director->rig;
    if (StickRig* hands = rig->get_stick_rig()) hands->set_visible(!on);
    Camera3D* eye = rig->get_camera();
    if (!on) {
        // The screen is handed back only if the title camera holds it, so a camera made current
        // elsewhere is left alone.
        if (title_camera_->is_current() && eye) eye->make_current();
        return;
    }
    const Transform3D from = eye ? eye->get_global_transform() : rig->get_global_transform();
    // A camera looks along its negative Z axis. The direction is flattened to keep the title view
    // level; when looking almost straight up or down too little remains to normalize, so a fixed
    // direction is used.
    glm::vec3 forward = -from.basis.get_column(2);
    forward.y = 0.0f;
    forward = glm::length(forward) < 0.01f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::normalize(forward);
    // Stands 1.6 behind the eye and 0.4 higher: an eye at (0, 1.7, 0) looking along -Z gives (0,
    // 2.1, 1.6).
    const glm::vec3 at = from.origin - forward * 1.6f + glm::vec3(0.0f, 0.4f, 0.0f);
    title_base_ = Transform3D(Basis::looking_at(forward), at);
    drift_time_ = 0.0;
    if (DayWorld* world = director->day_world()) world->set_progress(TITLE_LIGHT);
    place_title_camera_();
    title_camera_->make_current();
}

void MainScreen::drift_title_(double delta) {
    if (!title_on_ || !title_camera_ || !shown(title)) return;
    // Time runs on even while another camera has the screen, so the title camera takes over
    // mid-drift.
    drift_time_ += delta;
    place_title_camera_();
    if (!title_camera_->is_current()) {
        // The warm-up's own camera keeps the screen while it builds.
        const Prewarm* warm_up = get_tree()->get_app_object<Prewarm>("Prewarm");
        if (warm_up && !warm_up->done) return;
        title_camera_->make_current();
    }
}

void MainScreen::place_title_camera_() {
    // The pose is computed from the base and the time alone, never from the last pose, so rounding
    // errors cannot pile up.
    const double t = drift_time_;
    const float yaw = static_cast<float>(0.07 * std::sin(0.11 * t));
    const float pitch = static_cast<float>(-0.05 + 0.015 * std::sin(0.07 * t + 1.0));
    // Sideways sway is at most 0.25 and vertical 0.04. The third part glides forward from 0 to 0.8
    // and back in about 140 s; it starts at 0, so the view opens at its base position.
    const glm::vec3 offset(static_cast<float>(0.25 * std::sin(0.05 * t)), static_cast<float>(0.04 * std::sin(0.13 * t)),
                           static_cast<float>(-0.8 * (0.5 - 0.5 * std::cos(0.045 * t))));
    // Yaw is applied before pitch, about the camera's own axes; with a level base this adds no
    // roll.
    const Basis turned = title_base_.basis.rotated_local({0.0f, 1.0f, 0.0f}, yaw).rotated_local({1.0f, 0.0f, 0.0f}, pitch);
    title_camera_->set_global_transform(Transform3D(turned, title_base_.origin + title_base_.basis.xform(offset)));
}

// ---- The slow-browser watch ---------------------------------------------------------------

void MainScreen::watch_speed(double delta, double fps) {
    // Once the lighter picture is on, the watch ends for good and never raises the quality again.
    // Frames outside play are not counted.
    if (light_done_ || !Features::has("web") || !director || !director->is_playing()) return;
    if (Hitch::on() && Hitch::page_light()) {
        director->set_quality(0);
        light_done_ = true;
        return;
    }
    // A rate this low is taken as no usable reading and leaves the count unchanged.
    if (fps <= 1.0) return;
    if (fps < SLOW_FPS) {
        slow_ += delta;
    } else {
        // Good frames pay back double, so short hitches fade out while a lasting slowdown adds up:
        // 2 s slow followed by 0.5 s fast leaves 1 s of the 3 s needed.
        slow_ = std::max(0.0, slow_ - 2.0 * delta);
    }
    if (slow_ >= SLOW_SEC) {
        director->set_quality(0);
        light_done_ = true;
        if (Hitch::on()) log_print("HITCHMARK slow browser: lighter picture on");
    }
}

// ---- The HUD ------------------------------------------------------------------------------

void MainScreen::hud_show_(bool on) {
    if (hud) hud->set_visible(on);
}

void MainScreen::hud_mode_(const std::string& mode, bool counted) {
    if (hud) hud->set_mode(mode, counted);
}

void MainScreen::hud_hold_(const std::string& reason, bool on) {
    // A hold has to be released with the same reason text it was set with; "map" and "pause" are
    // used here.
    if (hud) hud->hold_news(reason, on);
}
