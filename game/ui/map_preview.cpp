/*
 * Builds a scene that shows the village map page, or an enlarged minimap, over a fixed sample day.
 * make_map_preview picks the kind from the arguments, and MapPreview does the rest once it is in
 * the tree: it fills the run state, then hands a shared SampleSource to the widget, which reads
 * route, distance and meetings through DayMapSource.
 */
#include "game/ui/map_preview.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "game/meta/run_state.h"
#include "game/run/day_route.h"
#include "game/ui/day_map_source.h"
#include "game/ui/ui_kit.h"
#include "game/ui/village_map_page.h"
#include "game/ui/village_minimap.h"

namespace {

constexpr int SAMPLE_DAY = 4;
constexpr double SAMPLE_LENGTH = 72.0 + 6 * 48.0 + 24.0;
constexpr int64_t SAMPLE_SEED = 1985;

// A day walked part of the way: 130 m along the sample route, the choices still open.
class SampleSource : public DayMapSource {
public:
    SampleSource(RunState* run, double d)
        : route_(DayRoute::make(VillageMap::shared(), SAMPLE_DAY, SAMPLE_LENGTH, SAMPLE_SEED)), run_(run), d_(d) {
        route_.prepare_all();
        met_ = {{"grandpa", 60.0}, {"kiosk", 120.0}, {"geese", 300.0}};
    }
    // An empty route is reported as null, while map_point and view_heading below use the route
    // without that check.
    const DayRoute* route() const override { return route_.is_empty() ? nullptr : &route_; }
    double distance() const override { return d_; }
    MapPoint map_point() const override { return route_.map_point(d_, 0.4); }
    double view_heading() const override { return heading_of(route_.map_dir(d_)); }
    ForkOffer fork() const override { return {}; }
    std::vector<DayDirector::MetEntry> met_log() const override { return met_; }
    RunState* run() const override { return run_; }

private:
    DayRoute route_;
    RunState* run_;
    double d_;
    std::vector<DayDirector::MetEntry> met_;
};

class MapPreview : public Node {
public:
    explicit MapPreview(std::string kind) : Node("MapPreview"), kind_(std::move(kind)) {}

protected:
    void on_ready() override {
        // A RunState already registered as "Run" is reused, and its streets and places are
        // overwritten with the sample ones.
        RunState* run = get_tree()->get_app_object<RunState>("Run");
        if (!run) run = get_tree()->add_app_object(std::make_unique<RunState>());
        if (run) {
            run->map_streets = {"sadovaya", "tsentralnaya", "lenina", "pochtovy", "shkolnaya", "klubny"};
            run->map_places = {"home", "bench", "kiosk"};
        }
        auto* layer = make_child<CanvasLayer>("Pages", 1);
        // The preview stands at the start; the other kinds stand at 130 m of 384, past the
        // meetings at 60 and 120 but short of the one at 300.
        const double d = kind_ == "preview" ? 0.0 : 130.0;
        auto source = std::make_shared<SampleSource>(run, d);
        if (kind_ == "minimap") {
            UiKit::backdrop(layer, {0.35f, 0.45f, 0.3f, 1.0f});
            auto* mini = layer->make_child<VillageMinimap>();
            mini->set_map_source(source);
            mini->set_position({210.0f, 300.0f});
            mini->set_size({220.0f, 270.0f});
            mini->set_scale({3.0f, 3.0f});
            mini->show();
            return;
        }
        auto* page = layer->make_child<VillageMapPage>();
        page->run = run;
        if (kind_ == "preview") page->open_preview(source);
        else if (kind_ == "day") page->open_day(source);
        else page->open_profile(run);
    }

private:
    std::string kind_;
};

}  // namespace

std::unique_ptr<Node> make_map_preview(const std::vector<std::string>& args) {
    std::string kind = "profile";
    // Stopping one short of the end keeps args[i + 1] valid: a trailing flag without a value
    // leaves "profile". If the flag is repeated, the last one wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--map-preview") kind = args[i + 1];
    if (kind != "profile" && kind != "preview" && kind != "day" && kind != "minimap") {
        log_warning(str_printf("MapPreview: unknown kind %s, showing the profile map", kind.c_str()));
        kind = "profile";
    }
    return std::make_unique<MapPreview>(kind);
}
