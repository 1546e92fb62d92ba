/*
 * Runs one day by itself and logs what happens. on_ready builds the director, its light and
 * street, the HUD and the encounter panel, connects log lines to the director's signals and only
 * then starts the day. on_process then polls the director: it answers meetings left waiting, logs
 * forks and turns as they begin, and keeps the street under the walker. The raw pointers kept here
 * point to nodes that the tree owns.
 */
#include "game/run/director_day_preview.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"
#include "engine/ui/canvas_layer.h"
#include "game/audio/sfx_bank.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_route.h"
#include "game/run/day_turns.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/hud.h"
#include "game/ui/tap_button.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

// Days count from 1, so 0 or a negative number starts day 1.
DirectorDayPreview::DirectorDayPreview(int day) : Node("DirectorDayPreview"), day_(std::max(1, day)) {
    set_process(true);
}

void DirectorDayPreview::on_ready() {
    SceneTree* tree = get_tree();
    // The run state lives as the app-wide `Run`; the profile is never loaded here, so
    // nothing is written to the player's folder.
    if (!tree->get_app_object<RunState>("Run")) tree->add_app_object(std::make_unique<RunState>());
    auto director = std::make_unique<DayDirector>();
    // Set before the director joins the tree, so the override is already there when its own setup
    // runs.
    director->config_override["no_burns"] = true;
    director_ = add_child(std::move(director));
    // Both argument readers change the director's table or config, so they come after it exists
    // and before start_day. Without an app both are skipped.
    if (App* app = engine_services().app) {
        relabel_paths_(app->get_config().user_args);
        hurry_(app->get_config().user_args);
    }
    if (!director_->day_world()) add_bare_world_();
    director_->boss_started.connect(this, [this] {
        log_print(str_printf("DayDirector: the boss fight begins at %.1f m", director_->distance));
    });
    CanvasLayer* layer = nullptr;
    if (tree->get_scenes().has("scenes/ui/hud")) {
        layer = add_child(std::make_unique<CanvasLayer>("Interface", 1));
        std::unique_ptr<Node> made = tree->get_scenes().instantiate("scenes/ui/hud");
        // The pointer is released only once the cast has succeeded; a scene whose root is another
        // type stays with made and is destroyed with it.
        if (auto* hud = dynamic_cast<Hud*>(made.get())) {
            made.release();
            hud_ = layer->add_child(std::unique_ptr<Hud>(hud));
            director_->hud = Handle<Hud>(hud_);
            hud_->set_minimap_source(director_);
            hud_->set_mode("day");
        }
    }
    // The encounter dialogue over the HUD, so the day's meetings are met.
    if (tree->get_scenes().has("scenes/ui/encounter")) {
        // The HUD's layer is shared; one is made here only when there is none yet.
        if (!layer) layer = add_child(std::make_unique<CanvasLayer>("Interface", 1));
        std::unique_ptr<Node> made = tree->get_scenes().instantiate("scenes/ui/encounter");
        if (auto* panel = dynamic_cast<EncounterPanel*>(made.get())) {
            made.release();
            panel_ = Handle<EncounterPanel>(layer->add_child(std::unique_ptr<EncounterPanel>(panel)));
            director_->bind_encounter_panel(panel_.get());
        }
    }
    director_->fork_offered.connect(this, [](std::string left, std::string right) {
        log_print("DayDirector: fork offered: " + left + " | " + right);
    });
    director_->fork_taken.connect(this, [this](int side, std::string path) {
        log_print(str_printf("DayDirector: fork taken at %.1f m: side %d, %s", director_->distance, side, path.c_str()));
    });
    director_->day_finished.connect(this, [this] {
        if (director_->get_route())
            log_print(str_printf("DayDirector: village day, %d turns over %d junctions", director_->turns->turns_made,
                                 static_cast<int>(director_->get_route()->junctions.size())));
        log_print(str_printf("DayDirector: day %d done after %.1f m", director_->day, director_->distance));
    });
    // The main screen is not here to switch the sound scene: the day's own, for the beds.
    SfxBank::enter("day");
    // Comes last, so that signals emitted while the day starts already find the log handlers, the
    // HUD and the panel.
    director_->start_day(day_);
}

void DirectorDayPreview::relabel_paths_(const std::vector<std::string>& args) {
    // Stops one short of the end, so a flag given last without a value is passed over silently.
    // The flag may be repeated, for one path each time.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--fork-label") continue;
        const std::string& spec = args[i + 1];
        const size_t eq = spec.find('=');
        // The first '=' splits the pair, so the text may hold more of them. An empty ID is
        // refused, an empty TEXT is not.
        if (eq == std::string::npos || eq == 0) {
            log_warning("DirectorDayPreview: --fork-label wants ID=TEXT; ignored");
            continue;
        }
        const std::string id = spec.substr(0, eq);
        std::string text;
        for (size_t k = eq + 1; k < spec.size(); ++k) {
            // Only backslash-n is translated; other backslashes are kept. `mill=To the\nmill`
            // gives the path mill a sign of two lines.
            if (spec[k] == '\\' && k + 1 < spec.size() && spec[k + 1] == 'n') {
                text += '\n';
                ++k;
            } else {
                text += spec[k];
            }
        }
        OrderedDict& table = director_->table;
        // Each level is checked before it is indexed, so a mistyped ID yields a warning and adds
        // no entry to the table.
        if (!table.is_object() || !table.contains("paths") || !table["paths"].is_object() ||
            !table["paths"].contains(id) || !table["paths"][id].is_object()) {
            log_warning("DirectorDayPreview: no path '" + id + "' in the day table; --fork-label ignored");
            continue;
        }
        table["paths"][id]["label"] = text;
    }
}

// `--walk-speed X` walks the day faster and without slow-downs, to reach its end sooner.
void DirectorDayPreview::hurry_(const std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--walk-speed") continue;
        const double speed = std::atof(args[i + 1].c_str());
        // atof gives 0 for text that is no number; the negated test refuses that, negatives and
        // NaN alike. With repeated flags the last accepted one wins.
        if (!(speed > 0.0)) {
            log_warning("DirectorDayPreview: --walk-speed wants a positive number; ignored");
            continue;
        }
        director_->config_override["walk_speed"] = speed;
        director_->config_override["slow_max_sec"] = 0.0;
    }
}

void DirectorDayPreview::add_bare_world_() {
    // Without the day world's prefab: a street, a morning sun and fog of our own.
    auto env = std::make_unique<WorldEnvironment>();
    const glm::vec3 fog(0.86f, 0.84f, 0.8f);
    // Background and fog share one colour, so distant things fade into the backdrop.
    env->set_background_color(fog);
    env->set_ambient_light({0.64f, 0.7f, 0.96f}, 0.7f);
    env->set_fog_enabled(true);
    env->set_fog_color(fog);
    env->set_fog_density(0.014f);
    add_child(std::move(env));
    auto sun = std::make_unique<DirectionalLight3D>();
    sun->set_name("Sun");
    sun->set_color({1.0f, 0.9f, 0.74f});
    sun->set_energy(1.1f);
    sun->look_at({0.5f, -0.45f, -0.6f});
    add_child(std::move(sun));
    // A world that already has a Street keeps it; street_ then stays null and on_process moves
    // nothing.
    if (director_->world && !director_->world->find_child("Street", false)) {
        auto street = std::make_unique<Street>();
        street->set_day_tint({1.12f, 1.08f, 0.92f, 1.0f});
        street->set_water_color({0.38f, 0.58f, 0.8f, 1.0f});
        street_ = director_->world->add_child(std::move(street));
    }
}

void DirectorDayPreview::on_process(double delta) {
    frame_ += 1;
    // No one answers here: a meeting's last answer (a goodbye) is taken after a while, so a
    // script's tap can come first and the day still ends.
    EncounterPanel* panel = panel_.get();
    // Counts only while answers are showing and drops to 0 otherwise, so each choice gets the full
    // wait. Reaching ANSWER_AFTER also implies a live panel, which is why the next test uses panel
    // without a null check.
    choosing_ = panel && panel->is_choosing() ? choosing_ + delta : 0.0;
    if (choosing_ >= ANSWER_AFTER && !panel->get_buttons().empty()) {
        choosing_ = 0.0;
        log_print("DayDirector: the preview answers " + panel->get_current_id());
        panel->get_buttons().back()->tapped.emit();
    }
    if (director_ && director_->mode == DayDirector::Mode::Fork && !at_fork_) {
        at_fork_ = true;
        log_print(str_printf("DayDirector: standing at the fork from frame %d", frame_));
    }
    if (director_ && director_->mode != DayDirector::Mode::Fork) at_fork_ = false;
    // True only when turns and its current turn both exist, so the log below can read the
    // junction. Comparing with the last frame's value logs a turn when it begins, not on every
    // frame; at_fork_ does the same for forks.
    const bool turning = director_ && director_->turns && director_->turns->get_turn();
    if (turning && !turning_)
        log_print(str_printf("DayDirector: turning at junction %d from frame %d (%.2f m)", director_->turns->get_turn()->j,
                             frame_, director_->distance));
    turning_ = turning;
    if (street_ && director_ && director_->rig) street_->set_center(director_->rig->get_position());
}
