/*
 * Owns the game's top-level flow: it builds the day director and the interface once, then turns
 * button presses, run events and the back action into changes of `state`. Start-up order matters:
 * the profile is loaded before the pages are made, the pages exist before the director gets
 * handles to them, and signals are connected after both. Leaving the tree drops just the dump
 * sections, and entering again restores them without a rebuild. Each frame watches the speed,
 * moves the title view, steps the flow unless the clock is manual, and refreshes the debug
 * counters.
 */
#include "game/main/main_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/state_dump.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "game/meta/hitch.h"
#include "game/run/day_director.h"
#include "game/run/stretch_builder.h"
#include "game/run/swipe_hint.h"
#include "game/ui/daily_panel.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/evening_scene.h"
#include "game/ui/game_settings.h"
#include "game/ui/hud.h"
#include "game/ui/pause_panel.h"
#include "game/ui/shed_panel.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_kit.h"
#include "game/ui/village_map_page.h"
#include "game/voice/voice_director.h"

namespace {

// The interface layer sits above the director's aim line (layer 2).
constexpr int UI_LAYER = 5;

// Makes a registered page and hands it over as a raw owning pointer, so the caller must wrap it in
// a `unique_ptr` at once. Null means the path is not registered or gave something other than a
// `T`; callers then make a plain page or go without.
template <class T>
T* instance_page(SceneRegistry& scenes, const char* path) {
    if (!scenes.has(path)) return nullptr;
    std::unique_ptr<Node> made = scenes.instantiate(path);
    // Checked while `made` still owns the node, so a page of the wrong type is destroyed on
    // return. A null result fails the cast too and gives the same warning.
    if (!dynamic_cast<T*>(made.get())) {
        log_warning(std::string("MainScreen: ") + path + " is not the expected page");
        return nullptr;
    }
    return static_cast<T*>(made.release());
}

// Collects depth first, a parent before its children and siblings in child order, hidden buttons
// included. `visible_buttons` relies on this order when it walks the list backwards.
void collect_buttons(Node* node, std::vector<BaseButton*>& out) {
    if (auto* b = dynamic_cast<BaseButton*>(node)) out.push_back(b);
    for (int i = 0; i < node->get_child_count(); ++i) collect_buttons(node->get_child(i), out);
}

// A node counts as inside itself, so a hit on the button proper and a hit on a label within it
// both pass.
bool is_inside(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->get_parent())
        if (n == ancestor) return true;
    return false;
}

}  // namespace

const char* MainScreen::state_name(State s) {
    switch (s) {
        case State::Title: return "TITLE";
        case State::Day: return "DAY";
        case State::ToEvening: return "TO_EVENING";
        case State::Evening: return "EVENING";
        case State::DayOver: return "DAY_OVER";
        case State::Daily: return "DAILY";
    }
    // Reached just for a value outside the enum; the switch has no default, which lets a compiler
    // warn when a new state lacks a name.
    return "TITLE";
}

MainScreen::MainScreen() : Node("Main") { set_process(true); }

MainScreen::~MainScreen() = default;

void MainScreen::register_scene(SceneRegistry& scenes) {
    scenes.register_scene(SCENE, [] { return std::make_unique<MainScreen>(); });
}

// ---- Start-up ---------------------------------------------------------------------------

void MainScreen::on_enter_tree() {
    // Stands before the early return because `on_exit_tree` removes the sections: a second entry
    // must add them again although the rest is already built.
    add_dump_sections_();
    if (director) return;  // built once, for the program's life
    SceneTree* tree = get_tree();
    // 1. The app-wide objects; the profile and every setting.
    run = Handle<RunState>(tree->get_app_object<RunState>("Run"));
    voice = Handle<VoiceDirector>(tree->get_app_object<VoiceDirector>("Voice"));
    // The profile is loaded before the settings are applied, and both happen before the pages and
    // the title's readers exist. With no `Run` object the screen still builds, and later code
    // tests `run` again.
    if (RunState* r = run.get()) {
        r->load_profile();
        GameSettings::apply_all(r, voice.get());
    }
    // 2. The browser picture, now and on every resize.
    if (App* app = engine_services().app) {
        if (Features::has("web")) {
            fit_web_resolution_();
            app->window_resized.connect(this, [this](glm::ivec2) { fit_web_resolution_(); });
        }
    }
    // 3. The director steps only when told.
    auto made = std::make_unique<DayDirector>();
    // Set before `add_child`, so the director is already on the manual clock when it enters the
    // tree.
    made->manual_clock = true;
    director = add_child(std::move(made));
    // 4. The interface layer, bottom to top.
    build_ui_();
    // 5. The title camera, in the director's world.
    if (director->world) {
        auto camera = std::make_unique<Camera3D>();
        camera->set_name("TitleCamera");
        camera->set_fov(TITLE_FOV);
        // Stays a child of the director's world, which owns it; `title_camera_` is just a pointer
        // to it.
        title_camera_ = director->world->add_child(std::move(camera));
    }
    // 6. The director's pages.
    director->hud = Handle<Hud>(hud);
    // The director gets handles to the pages while the interface layer owns them. This has to
    // follow `build_ui_`, which creates what they point to.
    director->hint = Handle<SwipeHint>(hint);
    director->blink_rect = Handle<ColorRect>(blink_rect_);
    // Before the connections, so the encounter staging and planning hear stretch_started
    // before the resume save.
    director->bind_encounter_panel(encounter);
    // 7. The connections.
    connect_signals_();
    // 8. Settings through the title's readers.
    apply_start_settings_();
    // 9. The title.
    show_title_();
}

void MainScreen::on_ready() {
    ready_ = true;
    if (App* app = engine_services().app) {
        // The platform's back request and the `ui_cancel` action in `on_input` both end in
        // `go_back`, so the two ways back behave alike.
        app->back_requested.connect(this, [this] { go_back(); });
        app->focus_lost.connect(this, [this] { on_focus_lost_(); });
        app->app_paused.connect(this, [this] { on_focus_lost_(); });
    }
}

void MainScreen::on_exit_tree() {
    // The section callbacks capture `this`, so they must be gone before the screen can be
    // destroyed.
    if (StateDump* dump = engine_services().dump) {
        dump->remove_section(dump_screen_);
        dump->remove_section(dump_buttons_);
        dump->remove_section(dump_render_);
    }
    // Zero means "not added": `add_dump_sections_` returns early while `dump_screen_` is non-zero,
    // so without this reset a later entry would have no sections.
    dump_screen_ = dump_buttons_ = dump_render_ = 0;
}

// Adds the pages in stacking order, later children over earlier ones, so moving a block changes
// what covers what. Pages get `run` and `voice` before `add_child`, to have them when they enter
// the tree. `on_enter_tree` must therefore have looked both up already.
void MainScreen::build_ui_() {
    SceneRegistry& scenes = get_tree()->get_scenes();
    ui_ = add_child(std::make_unique<CanvasLayer>("Ui", UI_LAYER));
    // 1. The HUD.
    if (Hud* page = instance_page<Hud>(scenes, "scenes/ui/hud")) {
        // The HUD has no plain substitute: if its scene cannot be made, `hud` stays null, which is
        // why the connections below test it.
        hud = ui_->add_child(std::unique_ptr<Hud>(page));
        hud->hide();
    }
    // 2. The swipe hint.
    hint = ui_->add_child(std::make_unique<SwipeHint>());
    hint->set_name("SwipeHint");
    // 3. The debug counters.
    std::unique_ptr<Label> label = UiKit::outlined("", 30);
    label->set_name("Debug");
    label->set_position({20.0f, 430.0f});
    label->hide();
    debug_label = ui_->add_child(std::move(label));
    // 4. The blink rectangle.
    blink_rect_ = ui_->add_child(black_rect_("Blink"));
    // 5. The encounter page.
    EncounterPanel* made_page = instance_page<EncounterPanel>(scenes, "scenes/ui/encounter");
    // Falls back to a page built directly, so `encounter` is not null afterwards. The evening and
    // the title do the same, and `connect_signals_` uses those two without a test.
    std::unique_ptr<EncounterPanel> encounter_page(made_page ? made_page : new EncounterPanel());
    encounter_page->run = run;
    encounter_page->voice = voice;
    encounter = ui_->add_child(std::move(encounter_page));
    // 6. The day-over page.
    if (DayOverPanel* page = instance_page<DayOverPanel>(scenes, "scenes/ui/day_over")) {
        page->voice = voice.get();
        day_over = ui_->add_child(std::unique_ptr<DayOverPanel>(page));
    } else {
        day_over = ui_->add_child(std::make_unique<DayOverPanel>());
    }
    // 7. The evening.
    EveningScene* made_evening = instance_page<EveningScene>(scenes, "scenes/ui/evening");
    std::unique_ptr<EveningScene> evening_page(made_evening ? made_evening : new EveningScene());
    evening_page->set_run(run.get());
    evening_page->set_voice(voice.get());
    evening = ui_->add_child(std::move(evening_page));
    // 8. The title screen.
    TitleScreen* made_title = instance_page<TitleScreen>(scenes, "scenes/ui/title");
    std::unique_ptr<TitleScreen> title_page(made_title ? made_title : new TitleScreen());
    title_page->run = run.get();
    title_page->voice = voice.get();
    title = ui_->add_child(std::move(title_page));
    // 9. The daily page.
    auto daily = std::make_unique<DailyPanel>();
    daily->set_name("DailyPanel");
    daily->run = run.get();
    daily_panel = ui_->add_child(std::move(daily));
    daily_panel->hide();
    // 10. The shed.
    auto shed_page = std::make_unique<ShedPanel>();
    shed_page->run = run.get();
    shed = ui_->add_child(std::move(shed_page));
    shed->hide();
    // 11. The village map page.
    auto map = std::make_unique<VillageMapPage>();
    map->set_name("VillageMapPage");
    map->run = run.get();
    map_page = ui_->add_child(std::move(map));
    map_page->hide();
    // 12. The pause page.
    auto pause_page = std::make_unique<PausePanel>();
    pause_page->set_name("PausePanel");
    pause_page->run = run.get();
    pause_page->voice = voice.get();
    pause = ui_->add_child(std::move(pause_page));
    pause->hide();
    // 13. The fade over everything.
    fade_rect_ = ui_->add_child(black_rect_("Fade"));
}

// Starts fully transparent and hidden. Ignoring the mouse is needed because the rectangle covers
// the full screen above other pages; otherwise it would swallow their taps while shown.
std::unique_ptr<ColorRect> MainScreen::black_rect_(const char* name) const {
    auto rect = std::make_unique<ColorRect>(glm::vec4(0.0f, 0.0f, 0.0f, 0.0f));
    rect->set_name(name);
    rect->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    rect->set_mouse_filter(MouseFilter::Ignore);
    rect->hide();
    return rect;
}

// Call once, after `build_ui_` and after the director is made: apart from `hud` and `run`, the
// objects are used without a null test. A second call would connect the listeners again and run
// the handlers twice.
void MainScreen::connect_signals_() {
    // The order is the order listeners hear a signal in (see the class comment).
    director->day_finished.connect(this, [this] { on_day_finished_(); });                   // 1
    director->stretch_started.connect(this, [this](int index) { on_stretch_started_(index); });  // 2
    if (RunState* r = run.get())
        r->day_lost.connect(this, [this](std::string reason) { on_day_lost_(reason); });  // 3
    title->start_pressed.connect(this, [this] { on_title_start_(); });                     // 4
    title->resume_pressed.connect(this, [this] { resume_day(); });                         // 5
    title->zen_pressed.connect(this, [this] { on_title_zen_(); });                         // 6
    title->daily_pressed.connect(this, [this] { open_daily(); });                          // 7
    title->shed_pressed.connect(this, [this] { open_shed(); });                            // 8
    evening->shed_pressed.connect(this, [this] { open_shed(); });                          // 9
    shed->start_pressed.connect(this, [this] { on_shed_start_(); });                       // 10
    // Without a HUD these buttons and the minimap source are skipped, and the other pages work on.
    if (hud) {
        hud->stick_pressed.connect(this, [this] { director->swap_to_spare(); });  // 11
        hud->exit_pressed.connect(this, [this] { on_hud_exit_(); });              // 12
        hud->set_minimap_source(director);
        hud->map_pressed.connect(this, [this] { open_day_map(); });  // 13
    }
    // `map_page` is read when the button is pressed, and the run is looked up anew through its
    // handle.
    shed->map_pressed.connect(this, [this] { map_page->open_profile(run.get()); });    // 14
    map_page->closed.connect(this, [this] { on_map_closed_(); });  // 15
    daily_panel->start_pressed.connect(this, [this] { start_daily(); });                   // 16
    daily_panel->back_pressed.connect(this, [this] { on_daily_back_(); });                 // 17
    if (RunState* r = run.get())
        r->setting_changed.connect(this, [this](std::string key, Dict value) { on_setting_(key, value); });  // 18
    if (hud) hud->pause_pressed.connect(this, [this] { open_pause(); });  // 19
    pause->resumed.connect(this, [this] { on_pause_resumed_(); });                         // 20
    pause->home_pressed.connect(this, [this] { on_pause_home_(); });                       // 21
    evening->finished.connect(this, [this] { on_evening_finished_(); });                   // 22
    title->quit_confirmed.connect(this, [this] { on_quit_(); });                           // 23
    day_over->retry_pressed.connect(this, [this] { on_retry_(); });                        // 24
    shed->closed.connect(this, [this] { on_shed_closed_(); });                             // 25
}

// Sets the starting values through the title's readers; later changes arrive one key at a time in
// `on_setting_`. A setting that must act at once needs a place in both.
void MainScreen::apply_start_settings_() {
    director->set_quality(title->quality());
    director->lean_enabled = title->lean();
    debug_label->set_visible(title->debug());
}

// The value's type is tested before it is read, so a badly typed entry gets a default: quality 1,
// lean on, debug off. A text such as "high" for `quality` thus sets 1. Other keys are ignored
// here.
void MainScreen::on_setting_(const std::string& key, const Dict& value) {
    if (key == "quality") {
        director->set_quality(value.is_number() ? value.get<int>() : 1);
    } else if (key == "lean") {
        director->lean_enabled = value.is_boolean() ? value.get<bool>() : true;
    } else if (key == "debug") {
        debug_label->set_visible(value.is_boolean() && value.get<bool>());
        // Clears the countdown so that a label just switched on is filled on the next frame and
        // does not show old numbers.
        debug_left_ = 0.0;
    }
}

void MainScreen::fit_web_resolution_() {
    RenderServer* rs = engine_services().render;
    if (!rs) return;
    // Reset first, so a resize without a page scale ends at 1 and does not keep an earlier
    // override.
    rs->set_render_scale(1.0f);
    if (!Hitch::on()) return;
    // An override applies just while `Hitch` is on. The log line below reads the scale back from
    // the server, so it reports what is in force.
    if (std::optional<double> scale = Hitch::page_scale()) rs->set_render_scale(static_cast<float>(*scale));
    glm::ivec2 size{0, 0};
    if (App* app = engine_services().app) size = app->get_window_size();
    log_print(str_printf("HITCHMARK 3d scale %g window (%d, %d)", static_cast<double>(rs->get_render_scale()), size.x,
                         size.y));
}

// ---- Queries ------------------------------------------------------------------------------

int MainScreen::next_day() const {
    const int done = run ? run->days_done : 0;
    // The lower bound of 1 keeps the clamp valid: `std::clamp` is undefined when its upper limit
    // is below its lower one, as an empty table would make it.
    const int count = director ? std::max(1, StretchBuilder::day_count(director->table)) : 1;
    // With 10 days in the table, 0 done gives day 1, 4 done gives day 5, and 10 done stays at day
    // 10.
    return std::clamp(done + 1, 1, count);
}

int MainScreen::draw_calls() const {
    const RenderServer* rs = engine_services().render;
    return rs ? rs->get_stats().draw_calls : 0;
}

// Lists the buttons a tap could reach now, with their rectangles in window pixels, for the state
// dump. Returns an empty array while there is no tree, interface root or layer.
Dict MainScreen::visible_buttons() const {
    Dict out = Dict::array();
    UiRoot* ui_root = get_tree() ? get_tree()->get_app_object<UiRoot>(UiRoot::app_name) : nullptr;
    if (!ui_root || !ui_) return out;
    ui_root->layout();  // as a tap would find them, drawn or not
    std::vector<BaseButton*> buttons;
    collect_buttons(ui_, buttons);
    const float scale = ui_root->get_view_scale();
    // Backwards through the tree order, so buttons of the upper pages come first in the list.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        BaseButton* b = *it;
        if (!b->is_visible_in_tree() || b->is_disabled() || b->get_mouse_filter() == MouseFilter::Ignore) continue;
        const CanvasRect r = b->get_global_rect();
        if (r.size.x <= 0.0f || r.size.y <= 0.0f) continue;
        // A button pushed out of the window shows nothing to tap.
        const glm::vec2 centre_px = (r.position + r.size * 0.5f) * scale;
        // Compared in window pixels, hence the scale: a button at (100, 50) sized (200, 80) has
        // its centre at (200, 90), which at scale 2 is pixel (400, 180). A centre exactly on the
        // right or bottom edge counts as outside.
        const glm::vec2 window(ui_root->get_window_size());
        if (centre_px.x < 0.0f || centre_px.y < 0.0f || centre_px.x >= window.x || centre_px.y >= window.y) continue;
        // It takes a tap only when nothing above it covers its centre; a control that lets
        // presses through (a page's press catcher) covers nothing, as in the routing.
        const std::vector<Control*> hit = ui_root->controls_at(r.position + r.size * 0.5f);
        bool takes = false;
        // Goes through the controls at that point from the front. One belonging to the button
        // settles it as reachable; a foreign one with the `Pass` filter is looked through; another
        // foreign one covers the button and ends the search.
        for (const Control* c : hit) {
            if (is_inside(c, b)) takes = true;
            if (takes || c->get_mouse_filter() != MouseFilter::Pass) break;
        }
        if (!takes) continue;
        std::string text;
        // Other kinds of `BaseButton` have no text to read here and are listed with an empty one;
        // `class` and `name` tell them apart.
        if (auto* button = dynamic_cast<Button*>(b)) text = button->get_text();
        out.push_back(Dict{{"text", text},
                           {"class", b->get_class_name()},
                           {"name", b->get_name()},
                           {"rect", Dict::array({std::lround(r.position.x * scale), std::lround(r.position.y * scale),
                                                 std::lround(r.size.x * scale), std::lround(r.size.y * scale)})}});
    }
    return out;
}

void MainScreen::add_dump_sections_() {
    StateDump* dump = engine_services().dump;
    // A non-zero id means the sections are in place, so a repeated call cannot add them twice.
    if (!dump || dump_screen_) return;
    dump_screen_ = dump->add_section("screen", [this](Dict& out) { out = state_name(state); });
    dump_buttons_ = dump->add_section("buttons", [this](Dict& out) { out = visible_buttons(); });
    dump_render_ = dump->add_section("render", [](Dict& out) {
        const RenderServer* rs = engine_services().render;
        out["draw_calls"] = rs ? rs->get_stats().draw_calls : 0;
        out["triangles"] = rs ? rs->get_stats().triangles : 0;
        out["scale"] = rs ? static_cast<double>(rs->get_render_scale()) : 1.0;
    });
}

// Hidden counters cost nothing: the countdown does not even run. It restarts from the full
// interval instead of adding to the remainder, so one long frame causes a single refresh, not a
// burst.
void MainScreen::refresh_debug_(double delta) {
    if (!debug_label || !debug_label->is_visible()) return;
    debug_left_ -= delta;
    if (debug_left_ > 0.0) return;
    debug_left_ = DEBUG_EVERY_SEC;
    const double fps = engine_services().app ? engine_services().app->get_fps() : 0.0;
    const long long rate = std::lround(fps);
    debug_label->set_text(str_printf("%lld %s в секунду\nсорняков: %d\nотрисовок: %d", rate,
                                     UiKit::plural(rate, "кадр", "кадра", "кадров").c_str(),
                                     director ? director->live_weeds() : 0, draw_calls()));
    // Follows the new text because the label's size, and so its corner position, depends on it.
    place_debug_();
}

void MainScreen::place_debug_() {
    // Sized as the pages' small print and kept in the bottom corner away from the stick, clear
    // of the HUD's top strip and of the title's words in either orientation.
    const UiRoot* root = get_tree() ? get_tree()->get_app_object<UiRoot>(UiRoot::app_name) : nullptr;
    if (!root) return;
    const glm::vec2 view = root->get_view_size();
    // The factor is held at 1 or more, so a narrow view cannot shrink the print below `SMALL_PX`.
    const float px = UiKit::SMALL_PX * std::max(1.0f, UiKit::wide_scale_max(view));
    debug_label->add_theme_font_size_override("font_size", px);
    debug_label->add_theme_constant_override("outline_size", static_cast<float>(UiKit::outline_for(px)));
    // Measured after both overrides, since the font size and outline decide how much room the text
    // takes.
    const glm::vec2 size = debug_label->get_minimum_size();
    debug_label->set_size(size);
    const std::array<float, 4> safe = UiKit::safe_insets(this);
    const bool lefty = run.get() && run.get()->setting_on("lefty");
    const float margin = 20.0f;
    // The label goes to the right corner for a left-handed player, else to the left. With a view
    // 1000 wide, no insets and text 200 wide, x is 780 or 20.
    const float x = lefty ? view.x - safe[2] - margin - size.x : safe[0] + margin;
    debug_label->set_position({x, view.y - safe[3] - margin - size.y});
}

// ---- The frame ----------------------------------------------------------------------------

void MainScreen::on_process(double delta) {
    const double fps = engine_services().app ? engine_services().app->get_fps() : 0.0;
    // Gets the real frame time even under a manual clock, which holds back `step` alone.
    watch_speed(delta, fps);
    if (state == State::Title) drift_title_(delta);
    // With `manual_clock` set, whoever set it must call `step` itself, or the flow stands still
    // while frames go on. The counters are refreshed last, so they show the weeds left after the
    // step.
    if (!manual_clock) step(delta);
    refresh_debug_(delta);
}

void MainScreen::on_input(const InputEvent& event) {
    if (!event.is_action_pressed("ui_cancel")) return;
    // Marked as handled before `go_back`, so this same press is not also taken further by others.
    set_input_handled();
    go_back();
}
