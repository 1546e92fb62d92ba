// village_minimap.h: VillageMinimap, the HUD's small village map on a village day: 96 m of
// the map around the walker, turned so that his view points up, with the route walked, the
// route ahead up to the next choice, the streets on offer at a junction, the people met and a
// caption strip naming the next thing on the route with its distance. It is a tap button; a
// tap asks for the full map (the HUD turns it into Hud::map_pressed). Its class-level route
// functions (next_on, plan_end, choices, met_marks) serve the map page too. MapCanvas, the
// drawn control of both maps, lives here as well.
// Contract: made hidden by the HUD, which sizes, places and shows it; its source is set once
// (set_source from Hud::bind_director) and everything is read from it at each update, so a
// new day needs no reset. Without a source, with a freed director or on a day without a route
// it draws nothing. It repaints its map only when the walker (his map point or day distance)
// has moved a view pixel, the view has turned a degree, or a mark changes (the fork offer, the
// people met, the plan's end, the turn ahead), so the map shown is never more than a pixel or
// a degree behind; its caption only when the next thing's kind or whole metres change. Sizes are pixels of the HUD (view units); metres
// on the map; radians. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/canvas_transform.h"
#include "engine/ui/control.h"
#include "game/ui/map_art.h"
#include "game/ui/tap_button.h"

class DayDirector;
class DayMapSource;
class DayRoute;
class Panel;

// A control that draws through a function (canvas, own size), clipped to its own rectangle,
// and counts its draws.
class MapCanvas : public Control {
public:
    explicit MapCanvas(std::string name);
    const char* get_class_name() const override { return "MapCanvas"; }
    std::function<void(Canvas&, glm::vec2)> paint;
    int get_draw_count() const { return draws_; }

protected:
    void on_draw(Canvas& canvas) override;
    void on_resized() override { queue_redraw(); }

private:
    int draws_ = 0;
};

// The next thing on the route ahead of the walker. Decided by VillageMinimap::next_on.
struct RouteAhead {
    std::string kind;  // "choice", "turn" or "end"
    int side = 0;      // a turn's side: -1 left, 1 right; 0 otherwise
    double m = 0.0;    // metres from the walker
    bool operator==(const RouteAhead&) const = default;
};

class VillageMinimap : public TapButton {
public:
    static constexpr double SPAN_M = 96.0;     // map metres across the view's width
    static constexpr float WALKER_AT = 0.66f;  // the walker's place down the view
    static constexpr float RIM = 6.0f;
    static constexpr float CAPTION_H = 66.0f;
    static constexpr float CAPTION_PX = 44.0f;
    static constexpr double REPAINT_PX = 1.0;            // the walker's least move that repaints
    static constexpr double REPAINT_RAD = 0.0174532925;  // and the view's least turn (a degree)

    // ---- Route functions (d: metres walked along the day) ------------------------------
    // Junctions up to d + 0.5 m are passed; the first open choice, or a turn before it, or
    // else the end at max(0, length − d).
    static RouteAhead next_on(const DayRoute& route, double d);
    // The day distance of the first open choice strictly beyond d; the route's length if none.
    static double plan_end(const DayRoute& route, double d);
    // The node positions of the open choices lying beyond d − 1 m.
    static std::vector<MapPoint> choices(const DayRoute& route, double d);
    // The meetings of the log up to the walker's distance + 1 m, each 2.4 m right of the route.
    static std::vector<MetMark> met_marks(const DayMapSource& source);
    // Map metres to view pixels: the walker at (width / 2, height × WALKER_AT), the view
    // heading up, view width / SPAN_M pixels per metre.
    static Transform2D view_xform(glm::vec2 view_size, MapPoint walker, double heading);

    VillageMinimap();
    const char* get_class_name() const override { return "VillageMinimap"; }

    // The director whose route is drawn (none clears it).
    void set_source(DayDirector* director);
    // Any other source (tests, previews).
    void set_map_source(std::shared_ptr<DayMapSource> source);
    const std::shared_ptr<DayMapSource>& get_map_source() const { return source_; }
    DayDirector* get_source_director() const;

    // A source is set, still valid, and gives a route.
    bool has_route() const;
    // The next thing on the route; none without a route.
    std::optional<RouteAhead> next_thing() const;
    // "Выбор дороги, %d м", "Налево, %d м", "Направо, %d м", "До конца, %d м"; "" without a route.
    std::string next_text() const;

    // ---- For inspection ------------------------------------------------------------------
    MapCanvas* get_view() const { return view_; }
    MapCanvas* get_caption() const { return caption_; }
    Panel* get_paper() const { return paper_; }
    const std::optional<RouteAhead>& caption_shown() const { return shown_; }
    // The options the map view is painted with now (empty options without a route).
    TownDrawOptions view_options() const;

protected:
    void on_process(double delta) override;
    void on_resized() override;
    void on_visibility_changed() override;

private:
    void place_children_();
    void paint_view_(Canvas& canvas, glm::vec2 size) const;
    void paint_caption_(Canvas& canvas, glm::vec2 size) const;

    // What the map view was last painted from. Decided by on_process.
    struct ViewKey {
        MapPoint walker{0.0, 0.0};
        double d = 0.0;
        double heading = 0.0;
        // The marks, compared exactly.
        int fork = 0;
        size_t met = 0;
        double plan_end = 0.0;
        RouteAhead next;
    };
    std::shared_ptr<DayMapSource> source_;
    std::optional<ViewKey> key_;  // none: paint at the next update
    std::optional<RouteAhead> shown_;
    Panel* paper_ = nullptr;
    MapCanvas* view_ = nullptr;
    MapCanvas* caption_ = nullptr;
};
