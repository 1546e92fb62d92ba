// entry.cpp: the game binary's entry point. Reads the command line, boots the App with the
// main scene ("scenes/main", the main screen), and runs it:
// in a window, headless (--headless, see engine/testing/headless_driver.h) or in the page.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/testing/headless_driver.h"
#include "engine/ui/ui_gallery.h"
#include "game/audio/sound_preview.h"
#include "game/fx/fx_preview.h"
#include "game/fx/stick_rig_preview.h"
#include "game/fx/strike_preview.h"
#include "game/main/app_objects.h"
#include "game/main/command_line.h"
#include "game/run/director_day_preview.h"
#include "game/strike/plant_gallery.h"
#include "game/ui/card_gallery.h"
#include "game/ui/encounter_preview.h"
#include "game/ui/evening_preview.h"
#include "game/ui/hud_preview.h"
#include "game/ui/map_preview.h"
#include "game/ui/page_preview.h"
#include "game/ui/settings_preview.h"
#include "game/ui/widget_gallery.h"
#include "game/world/grass_preview.h"
#include "game/world/npc_gallery.h"
#include "game/world/street_preview.h"
#include "game/scenes.h"

namespace {

std::unique_ptr<Node> make_main_scene() {
    App* app = engine_services().app;
    if (app) {
        make_app_objects(app->get_tree());
        SceneRegistry& scenes = app->get_tree().get_scenes();
        register_game_scenes(scenes);
#ifndef BURY_WEB
        // The page passes no arguments: the previews below are the desktop's tools for frame
        // grabs, and the browser's download goes without them.
        // The interface layer's example page instead of the game (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--ui-gallery") return make_ui_gallery(app->get_res_root());
        // The game's interface kit and drawn widgets on one page (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--widget-gallery") return make_widget_gallery();
        // The cards, plates, skill buttons, faces and speech bubbles on one page (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--card-gallery") return make_card_gallery();
        for (const std::string& a : app->get_config().user_args)
            if (a == "--face-gallery") return make_face_gallery();
        // The evening after a story day, turned to --evening-page N (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--evening-preview") return make_evening_preview(app->get_config().user_args);
        // One menu page over the street, filled from a sample profile (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--page-preview") return make_page_preview(app->get_config().user_args);
        // The village map page of one kind, or the minimap, over a sample route (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--map-preview") return make_map_preview(app->get_config().user_args);
        // The settings page open on one view: game, sound, screen, about or licence N (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--settings-preview") return make_settings_preview(app->get_config().user_args);
        // The street alone under the day's sky, at --progress (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--street-preview")
                return StreetPreview::from_args(app->get_config().user_args);
        // A walk whose swings mow the verge (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--grass-preview") return GrassPreview::from_args(app->get_config().user_args);
        // The hands and the stick in the street, with one scripted swing (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--stick-preview")
                return std::make_unique<StickRigPreview>(StickRigPreview::options_from_args(app->get_config().user_args));
        // A row of plain stalks, whole, cut, cracked, notched and shaking (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--plant-gallery") return make_plant_gallery();
        // Every burst kind and two floating words of the effects bank (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--fx-preview") return make_fx_preview();
        // A swing's flashes and the lens jokes from the walker's eye (for frame grabs).
        for (const std::string& a : app->get_config().user_args)
            if (a == "--strike-preview") return make_strike_preview();
        for (const std::string& a : app->get_config().user_args)
            if (a == "--cut-preview") return make_cut_preview();  // a cut nettle and dandelions
        // The neighbours with their settings (all, or one kind on both sides).
        for (size_t i = 0; i < app->get_config().user_args.size(); ++i)
            if (app->get_config().user_args[i] == "--npc-gallery") {
                const auto& args = app->get_config().user_args;
                const bool named = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
                return make_npc_gallery(named ? args[i + 1] : std::string(), StreetPreview::progress_from_args(args));
            }
        // One encounter's dialogue at its answers, before its neighbour (for frame grabs).
        for (size_t i = 0; i < app->get_config().user_args.size(); ++i)
            if (app->get_config().user_args[i] == "--encounter-preview") {
                const auto& args = app->get_config().user_args;
                return make_encounter_preview(i + 1 < args.size() ? args[i + 1] : std::string("kiosk"));
            }
        // A sound scene entered and one line said (for headless runs with --audio null).
        for (size_t i = 0; i < app->get_config().user_args.size(); ++i)
            if (app->get_config().user_args[i] == "--sound-preview")
                return SoundPreview::make_from_args(app->get_config().user_args, i);
        // A story day walked by the day director with no input (for headless runs).
        const std::vector<std::string>& user_args = app->get_config().user_args;
        for (size_t i = 0; i < user_args.size(); ++i)
            if (user_args[i] == "--director-day") {
                const int day = i + 1 < user_args.size() ? std::atoi(user_args[i + 1].c_str()) : 1;
                return std::make_unique<DirectorDayPreview>(day);
            }
        // The HUD over a walked day with scripted run-state events (for frame grabs).
        for (size_t i = 0; i < user_args.size(); ++i)
            if (user_args[i] == "--hud-preview")
                return std::make_unique<HudPreview>(i + 1 < user_args.size() ? user_args[i + 1] : "day");
#endif
        return make_main_screen(app->get_tree());
    }
    log_error("MainScreen: no app to start in");
    return std::make_unique<Node>("Main");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (CommandLine::wants_help(args)) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }
    const DriverArgs parsed = parse_driver_args(args);
    if (!parsed.error.empty()) {
        log_error("Driver: " + parsed.error);
        return 2;
    }
    const DriverOptions& options = parsed.options;
    if (const std::optional<std::string> flag = CommandLine::unknown_flag(options.user_args)) {
        log_error("buryanoboy: unknown flag " + *flag + " (see --help)");
        return 2;
    }
#ifndef BURY_WEB
    if (options.headless) return run_headless(options, make_main_scene);
#endif

    AppConfig config;
    config.user_dir = options.user_dir;
    config.res_root = options.res_dir;
    config.user_args = options.user_args;
    config.audio_null = options.audio_null;
#ifdef BURY_WEB
    // The page keeps the app alive after main returns; nothing here is ever destroyed.
    static App* app = new App(config);
#else
    auto owned = std::make_unique<App>(config);
    App* app = owned.get();
#endif
    if (!app->init()) return 1;
    app->set_main_scene(make_main_scene());
    return app->run();
}
