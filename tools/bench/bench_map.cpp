// The village map painter on the shipped village map: the whole map as the map page paints
// it, fitted to a 1080 × 1920 canvas (street names, every place, then also today's route with
// its marks), and
// the minimap's 96 m view for comparison. Reported as CPU time per paint (paint_ms) with the
// vertices the paint records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/canvas_draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "game/run/day_route.h"
#include "game/ui/map_art.h"
#include "game/ui/village_map_page.h"
#include "game/ui/village_minimap.h"

namespace {

// Looks for res beside the executable, wherever the benchmark is started from. If the link can't
// be read, the path comes back empty and the result is the relative "res".
std::string res_root() {
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "res").string();
}

// Loaded on the first call and kept by the static pointer, so the raw pointer stays valid for
// later paints.
Font* font() {
    static std::shared_ptr<Font> f = Font::load(res_root() + "/fonts/game.ttf");
    return f.get();
}

const DayRoute& route() {
    // Built once, on the first call. The benchmarks call this while preparing their options,
    // before paint starts its loop, so the building isn't timed.
    static DayRoute r = [] {
        DayRoute made = DayRoute::make(VillageMap::shared(), 4, 72.0 + 6 * 48.0 + 24.0, 1985);
        made.prepare_all();
        return made;
    }();
    return r;
}

// The whole portrait view as the canvas.
constexpr glm::vec2 VIEW{1080.0f, 1920.0f};

// The caller works out the transform and options beforehand, leaving only the clearing, the canvas
// and the drawing in the timed loop.
void paint(benchmark::State& state, const Transform2D& xf, const TownDrawOptions& opt) {
    const VillageMap& map = VillageMap::shared();
    CanvasDrawList list;
    size_t vertices = 0;
    for (auto _ : state) {
        // One list serves all iterations; without this, vertices would add up over the paints
        // instead of counting one.
        list.clear();
        Canvas canvas(list, Transform2D{});
        MapArt::draw_town(canvas, map, xf, opt);
        vertices = list.vertices().size();
        benchmark::DoNotOptimize(list.indices().data());
    }
    // The rate is thousandths of iterations per CPU second, and inverting it gives milliseconds
    // per paint: 200 paints in 0.5 s make 0.2 / 0.5 = 0.4, inverted 2.5 ms.
    state.counters["paint_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["vertices"] = static_cast<double>(vertices);
}

TownDrawOptions page_options(float k, bool with_route) {
    TownDrawOptions opt;
    opt.names = true;
    opt.font = font();
    // Sizes follow the map scale within limits: k = 2 gives 26, raised to 28; k = 3 gives 39; k =
    // 4 gives 52, cut to 44.
    opt.px = static_cast<int>(std::clamp(13.0f * k, 28.0f, 44.0f));
    opt.icon_px = std::clamp(9.0f * k, 16.0f, 30.0f);
    opt.known = std::vector<std::string>{"sadovaya", "tsentralnaya", "lenina"};
    if (!with_route) return opt;
    const DayRoute& r = route();
    // Splits the route into the walked part and the part ahead; both met marks, at 60 and 120,
    // fall in the walked part.
    const double d = 130.0;
    opt.done = r.polyline(0.0, d);
    opt.plan = r.polyline(d, r.length);
    opt.choices = VillageMinimap::choices(r, d);
    opt.met = {{"grandpa", r.map_point(60.0, 2.4)}, {"kiosk", r.map_point(120.0, 2.4)}};
    // Needs the list assigned to known above; street names already in it are added again.
    for (const std::string& s : r.street_list()) opt.known->push_back(s);
    return opt;
}

void BM_map_full_village(benchmark::State& state) {
    const Transform2D xf = VillageMapPage::page_xform(VillageMap::shared(), VIEW);
    paint(state, xf, page_options(MapArt::scale_of(xf), false));
}

void BM_map_full_village_with_route(benchmark::State& state) {
    const Transform2D xf = VillageMapPage::page_xform(VillageMap::shared(), VIEW);
    paint(state, xf, page_options(MapArt::scale_of(xf), true));
}

void BM_map_minimap_view(benchmark::State& state) {
    const DayRoute& r = route();
    const double d = 130.0;
    const Transform2D xf = VillageMinimap::view_xform({208.0f, 192.0f}, r.map_point(d), 0.0);
    TownDrawOptions opt;
    opt.font = font();
    opt.icon_px = 15.0f;
    opt.bold_plan = true;
    opt.done = r.polyline(0.0, d);
    // Unlike the page, which plans to the route's full length, this stops at plan_end.
    opt.plan = r.polyline(d, VillageMinimap::plan_end(r, d));
    opt.choices = VillageMinimap::choices(r, d);
    paint(state, xf, opt);
}

}  // namespace

BENCHMARK(BM_map_full_village);
BENCHMARK(BM_map_full_village_with_route);
BENCHMARK(BM_map_minimap_view);
