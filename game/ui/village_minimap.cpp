/*
 * Finds the next choice, turn or end on a day's route and shows it on a walker-centred map with a
 * caption beneath. Each frame, on_process gathers the source's state into a key, compares it with
 * the key of the last repaint, and queues a redraw of the map and of the caption separately. The
 * paint callbacks run later: the map's reads the source again, while the caption's prefers the
 * value stored in shown_. Setting a source clears both remembered states, and becoming visible
 * clears the map's. The route scans stop at the first match, so they count on junctions being
 * ordered by distance.
 */
#include "game/ui/village_minimap.h"

#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"
#include "game/meta/run_state.h"
#include "game/run/day_route.h"
#include "game/ui/day_map_source.h"
#include "game/ui/ui_kit.h"

namespace {

constexpr float TAU = 6.2831853f;

// A junction whose options are still listed stops being an open choice once taken is nonzero;
// next_on may then report it as a turn.
bool open_choice(const RouteJunction& j) { return !j.options.empty() && j.taken == 0; }

// Shared by the texts and the caption's redraw test, so the caption is redrawn exactly when its
// printed number changes. Halves round away from zero: 12.5 gives 13.
long whole(double m) { return std::lround(m); }

glm::vec2 to_f(MapPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

// ---- MapCanvas ----------------------------------------------------------------------------

MapCanvas::MapCanvas(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Ignore); }

void MapCanvas::on_draw(Canvas& canvas) {
    ++draws_;
    // The map runs on past any rectangle it is fitted to (the river does, by 40 m): whatever
    // the control's parents clip, nothing leaves this one.
    canvas.draw_set_clip_rect(CanvasRect{{0.0f, 0.0f}, get_size()});
    // Calling an empty std::function would throw, so a canvas without a painter draws nothing.
    if (paint) paint(canvas, get_size());
}

// ---- Route functions ----------------------------------------------------------------------

RouteAhead VillageMinimap::next_on(const DayRoute& route, double d) {
    // With d = 100, a junction at 100.4 counts as passed, one at 130 with turn 0 and no open
    // choice is skipped, and a left turn at 150 gives {"turn", -1, 50}. The choice is tested
    // first, so a junction that is both is reported as a choice.
    for (const RouteJunction& j : route.junctions) {
        if (j.d <= d + 0.5) continue;
        if (open_choice(j)) return {"choice", 0, j.d - d};
        if (j.turn == -1 || j.turn == 1) return {"turn", j.turn, j.d - d};
    }
    return {"end", 0, std::max(0.0, route.length - d)};
}

double VillageMinimap::plan_end(const DayRoute& route, double d) {
    // There is no half-metre allowance here, unlike in next_on: at d = 199.7 with an open choice
    // at 200, the plan still ends at 200 although next_on already looks past it.
    for (const RouteJunction& j : route.junctions)
        if (j.d > d && open_choice(j)) return j.d;
    return route.length;
}

std::vector<MapPoint> VillageMinimap::choices(const DayRoute& route, double d) {
    std::vector<MapPoint> out;
    // The mark outlasts the walker's arrival by just under a metre: a choice at 200 is still
    // listed at d = 200.9 and gone at 201.
    for (const RouteJunction& j : route.junctions)
        if (open_choice(j) && j.d > d - 1.0 && route.map) out.push_back(route.map->node_pos(j.node));
    return out;
}

std::vector<MetMark> VillageMinimap::met_marks(const DayMapSource& source) {
    std::vector<MetMark> out;
    const DayRoute* route = source.route();
    if (!route) return out;
    const double d = source.distance();
    // on_process counts meetings with this same limit; the two must change together, or a new mark
    // could appear without a repaint.
    for (const DayDirector::MetEntry& e : source.met_log())
        if (e.d <= d + 1.0) out.push_back({e.who, route->map_point(e.d, 2.4)});
    return out;
}

Transform2D VillageMinimap::view_xform(glm::vec2 view_size, MapPoint walker, double heading) {
    const float k = view_size.x / static_cast<float>(SPAN_M);
    // Applied from right to left: the walker goes to the origin, the map turns about him, is
    // scaled, then moves to his place in the view. A view of 288 by 300 pixels has 3 pixels per
    // metre and puts him at (144, 198).
    return Transform2D::translation({view_size.x * 0.5f, view_size.y * WALKER_AT}) * Transform2D::scaling({k, k}) *
           Transform2D::rotation(static_cast<float>(heading)) * Transform2D::translation(-to_f(walker));
}

// ---- The minimap --------------------------------------------------------------------------

VillageMinimap::VillageMinimap() {
    set_name("Minimap");
    set_text("");
    for (const char* style : {"normal", "hover", "pressed", "disabled", "focus"})
        add_theme_stylebox_override(style, nullptr);
    set_default_cursor_shape(CursorShape::PointingHand);
    set_tooltip_text("Карта посёлка");

    paper_ = make_child<Panel>();
    paper_->set_name("Paper");
    paper_->add_theme_stylebox_override("panel", UiKit::box(MapArt::PAPER, 22.0f, RIM, 0.0f));
    // The canvases ignore the mouse too, so no child takes the tap meant for the button.
    paper_->set_mouse_filter(MouseFilter::Ignore);
    view_ = make_child<MapCanvas>("View");
    view_->set_clip_contents(true);
    view_->paint = [this](Canvas& c, glm::vec2 s) { paint_view_(c, s); };
    caption_ = make_child<MapCanvas>("Next");
    caption_->paint = [this](Canvas& c, glm::vec2 s) { paint_caption_(c, s); };
    set_process(true);
    hide();
}

void VillageMinimap::set_source(DayDirector* director) {
    set_map_source(director ? DirectorMapSource::of(director) : nullptr);
}

void VillageMinimap::set_map_source(std::shared_ptr<DayMapSource> source) {
    source_ = std::move(source);
    key_.reset();
    shown_.reset();
}

DayDirector* VillageMinimap::get_source_director() const { return source_ ? source_->director() : nullptr; }

bool VillageMinimap::has_route() const { return source_ && source_->route(); }

std::optional<RouteAhead> VillageMinimap::next_thing() const {
    const DayRoute* route = source_ ? source_->route() : nullptr;
    if (!route) return std::nullopt;
    return next_on(*route, source_->distance());
}

std::string VillageMinimap::next_text() const {
    const std::optional<RouteAhead> next = next_thing();
    if (!next) return "";
    const int m = static_cast<int>(whole(next->m));
    if (next->kind == "choice") return str_printf("Выбор дороги, %d м", m);
    if (next->kind == "turn") return str_printf(next->side < 0 ? "Налево, %d м" : "Направо, %d м", m);
    return str_printf("До конца, %d м", m);
}

TownDrawOptions VillageMinimap::view_options() const {
    TownDrawOptions opt;
    const DayRoute* route = source_ ? source_->route() : nullptr;
    if (!route) return opt;
    const double d = source_->distance();
    if (const RunState* run = source_->run()) opt.places = run->map_places;
    opt.faint_places = true;
    // The walked and planned lines share the point at d, so they meet under the walker.
    opt.done = route->polyline(0.0, d);
    opt.plan = route->polyline(d, plan_end(*route, d));
    opt.choices = choices(*route, d);
    const ForkOffer fork = source_->fork();
    if (fork.j) opt.options = {fork.left, fork.right};
    opt.icon_px = 15.0f;
    opt.font = get_theme_font();
    opt.px = 26;
    opt.met = met_marks(*source_);
    opt.bold_plan = true;
    return opt;
}

void VillageMinimap::on_process(double) {
    if (!is_visible_in_tree() || !has_route()) return;
    const DayRoute& route = *source_->route();
    // Always holds a value here, since has_route() has just passed on the same condition; the
    // dereference below relies on it.
    const std::optional<RouteAhead> next = next_thing();
    ViewKey key;
    key.walker = source_->map_point();
    key.d = source_->distance();
    key.heading = source_->view_heading();
    key.fork = fork_entry_count(source_->fork());
    for (const DayDirector::MetEntry& e : source_->met_log()) key.met += e.d <= key.d + 1.0 ? 1 : 0;
    key.plan_end = plan_end(route, key.d);
    // Only the kind and side are compared below. The metres change with every step and would
    // defeat the one-pixel threshold.
    key.next = *next;
    bool repaint = !key_;
    if (key_) {
        const double px_per_m = static_cast<double>(view_->get_size().x) / SPAN_M;
        const double moved = std::hypot(key.walker.x - key_->walker.x, key.walker.y - key_->walker.y);
        // Takes the shorter way round the circle: from 3.13 to -3.13 is a turn of about 0.023
        // radians, not 6.26.
        const double turned = std::remainder(key.heading - key_->heading, 2.0 * std::numbers::pi);
        // NaN (a broken source) fails every comparison: it repaints.
        repaint = !(moved * px_per_m < REPAINT_PX) || !(std::abs(key.d - key_->d) * px_per_m < REPAINT_PX) ||
                  !(std::abs(turned) < REPAINT_RAD) || key.fork != key_->fork || key.met != key_->met ||
                  key.plan_end != key_->plan_end || key.next.kind != key_->next.kind ||
                  key.next.side != key_->next.side;
    }
    // The key is replaced only on a repaint, so small moves add up: at 0.3 pixels a frame the
    // fourth frame repaints. Storing it every frame would let a slow walk never reach the
    // threshold.
    if (repaint) {
        key_ = key;
        view_->queue_redraw();
    }
    if (next && (!shown_ || shown_->kind != next->kind || whole(shown_->m) != whole(next->m))) {
        shown_ = next;
        caption_->queue_redraw();
    }
}

void VillageMinimap::on_resized() {
    TapButton::on_resized();
    place_children_();
}

void VillageMinimap::on_visibility_changed() {
    TapButton::on_visibility_changed();
    // The day may have changed while hidden: the first visible update repaints.
    if (is_visible()) key_.reset();
}

// At 300 by 378 the view is 288 by 300 at (6, 6) and the caption starts at y = 306, right below
// it. The clamps keep sizes from going negative when the button is smaller than its rims and
// caption.
void VillageMinimap::place_children_() {
    const glm::vec2 size = get_size();
    paper_->set_position({0.0f, 0.0f});
    paper_->set_size(size);
    view_->set_position({RIM, RIM});
    view_->set_size({std::max(0.0f, size.x - 2.0f * RIM), std::max(0.0f, size.y - 2.0f * RIM - CAPTION_H)});
    caption_->set_position({RIM, std::max(RIM, size.y - RIM - CAPTION_H)});
    caption_->set_size({std::max(0.0f, size.x - 2.0f * RIM), CAPTION_H});
}

void VillageMinimap::paint_view_(Canvas& canvas, glm::vec2 size) const {
    const DayRoute* route = source_ ? source_->route() : nullptr;
    if (!route || !route->map || size.x <= 0.0f || size.y <= 0.0f) return;
    const Transform2D xf = view_xform(size, source_->map_point(), source_->view_heading());
    MapArt::draw_town(canvas, *route->map, xf, view_options());
    const RouteAhead next = next_on(*route, source_->distance());
    if (next.kind == "turn") {
        // next.m is relative to the walker, so his distance is added back to find the corner on
        // the route.
        const glm::vec2 corner = xf.xform(to_f(route->map_point(source_->distance() + next.m)));
        // The wider dark ring goes first, leaving a 1.5 pixel edge on both sides of the coloured
        // one.
        canvas.draw_arc(corner, 15.0f, 0.0f, TAU, 40, MapArt::INK, 6.0f, true);
        canvas.draw_arc(corner, 15.0f, 0.0f, TAU, 40, MapArt::OPTION, 3.0f, true);
    }
    // Must match the anchor in view_xform, or the marker would leave the route. It is drawn last,
    // over the map and the corner ring.
    const glm::vec2 at{size.x * 0.5f, size.y * WALKER_AT};
    canvas.draw_circle(at, 23.0f, with_alpha(glm::vec4(1.0f), 0.85f), true);
    canvas.draw_arc(at, 23.0f, 0.0f, TAU, 48, MapArt::INK, 3.0f, true);
    CanvasMapPen pen(canvas);
    MapArt::draw_walker(pen, at, 0.0f, 17.0f);
}

void VillageMinimap::paint_caption_(Canvas& canvas, glm::vec2 size) const {
    // Before the first update has stored anything, the value is worked out on the spot.
    const std::optional<RouteAhead> thing = shown_ ? shown_ : next_thing();
    if (!thing) return;
    canvas.draw_line({0.0f, 1.5f}, {size.x, 1.5f}, with_alpha(MapArt::INK, 0.5f), 3.0f);
    const glm::vec2 c{36.0f, size.y * 0.5f + 1.0f};
    constexpr float R = 24.0f;
    CanvasMapPen pen(canvas);
    Font* font = get_theme_font();
    if (thing->kind == "choice") {
        canvas.draw_circle(c, R, MapArt::INK, true);
        canvas.draw_circle(c, R - 4.0f, MapArt::OPTION, true);
        MapArt::draw_centred(pen, font, c, "?", 38.0f, MapArt::INK);
    } else if (thing->kind == "turn") {
        // A stem rising from below that bends toward the turn's side into a triangular head.
        const float s = thing->side < 0 ? -1.0f : 1.0f;
        const glm::vec2 stem[3] = {c + glm::vec2(-9.0f * s, 21.0f), c + glm::vec2(-9.0f * s, -2.0f),
                                   c + glm::vec2(4.0f * s, -8.0f)};
        canvas.draw_polyline(stem, MapArt::ROUTE, 9.0f, true);
        const glm::vec2 head[3] = {c + glm::vec2(20.0f * s, -14.0f), c + glm::vec2(0.0f * s, -20.0f),
                                   c + glm::vec2(8.0f * s, 1.0f)};
        canvas.draw_polygon(head, MapArt::ROUTE);
    } else {
        canvas.draw_line(c + glm::vec2(-11.0f, 23.0f), c + glm::vec2(-11.0f, -22.0f), MapArt::INK, 4.0f, true);
        const glm::vec2 pennant[3] = {c + glm::vec2(-9.0f, -22.0f), c + glm::vec2(19.0f, -13.0f),
                                      c + glm::vec2(-9.0f, -4.0f)};
        canvas.draw_polygon(pennant, MapArt::ROUTE);
    }
    // The arrow and pennant need no font, so only the distance is dropped without one.
    if (!font) return;
    const std::string text = str_printf("%d м", static_cast<int>(whole(thing->m)));
    // The text starts at 72, clear of the choice disc that ends at 60. The baseline sits 0.36 of
    // the font size below the middle, which centres the digits by eye.
    canvas.draw_string(font, {72.0f, size.y * 0.5f + 0.36f * CAPTION_PX}, text, CAPTION_PX, MapArt::INK);
}
