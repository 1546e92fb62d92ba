/*
 * Shows the village map as a full page with a heading, a legend, a list of places and a button,
 * for three kinds of opening. The controls are built once; each opening goes through `open_`,
 * which stores the kind, source and run before it fills the texts, fits the card and asks for a
 * redraw. The route and the walker's position are read from the source while painting, not copied
 * at opening. Fitting and painting share `page_xform`, `map_options` and `mark_boxes`, so the
 * width reserved for the card matches what is drawn. The page ends through `close`, from the
 * button or the preview countdown, which hides it and emits `closed`.
 */
#include "game/ui/village_map_page.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "game/meta/run_state.h"
#include "game/run/day_route.h"
#include "game/ui/day_map_source.h"
#include "game/ui/page_holder.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "game/ui/village_minimap.h"

namespace {

constexpr glm::vec4 BACKDROP{0.2f, 0.15f, 0.12f, 1.0f};
constexpr glm::vec4 PLACES_COLOR{0.86f, 0.84f, 0.78f, 1.0f};
constexpr float TAU = 6.2831853f;
constexpr float WALKER_R = 30.0f;     // the walker's white disc
constexpr float WALKER_RING = 4.0f;   // and its ink ring
constexpr float HOME_PX = 36.0f;      // the word "Дом"
constexpr float HOME_BELOW = 54.0f;   // its centre under the home point
constexpr float HOME_OUTLINE = 10.0f;

struct KindTexts {
    const char* head;
    const char* legend;
    const char* button;
};

KindTexts texts_of(VillageMapPage::Kind kind) {
    switch (kind) {
        case VillageMapPage::Kind::Preview:
            return {"Сегодня идём так",
                    "Пунктир — дорога на сегодня. Где знак вопроса, дорогу выбираешь сам: срежь куст под нужной "
                    "табличкой.",
                    "Идём"};
        case VillageMapPage::Kind::Day:
            return {"Карта посёлка",
                    "Красная линия — где Серёга прошёл сегодня, стрелка — где он сейчас. Пунктир — дорога дальше, до "
                    "знака вопроса: там он выберет сам. Бледные улицы он ещё не ходил.",
                    "Назад"};
        case VillageMapPage::Kind::Profile:
            // Profile uses the return after the switch, which also gives the function a result for
            // a value outside the enum.
            break;
    }
    return {"Карта посёлка",
            "Здесь улицы, которые Серёга уже прошёл, и места, где он бывал. Бледное — там он ещё не был.", "Назад"};
}

bool listed(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

glm::vec2 to_f(MapPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

VillageMapPage::VillageMapPage() : Control("VillageMapPage") {
    set_process_mode(ProcessMode::Always);
    // The root lets the pointer through; the backdrop added in `build_` is what blocks it while
    // the page is visible.
    set_mouse_filter(MouseFilter::Ignore);
}

void VillageMapPage::on_enter_tree() {
    // The page can enter the tree more than once, and `open_` may have built it before the first
    // time; the flag prevents a second set of controls.
    if (!built_) build_();
}

void VillageMapPage::build_() {
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    UiKit::backdrop(this, BACKDROP);
    VBoxContainer* col = UiKit::column(this, 40, 18);
    head_ = col->add_child(UiKit::label("", UiKit::HEAD_PX, UiKit::ON_DARK));
    head_->set_horizontal_alignment(HAlign::Center);
    const auto [map_side, other] = UiKit::split(col, SPLIT_GAP, SPLIT_RATIO);
    map_side->set_v_size_flags(size_flags::expand_fill);

    card_ = map_side->make_child<PanelContainer>();
    card_->set_name("Card");
    card_->add_theme_stylebox_override("panel", UiKit::box(MapArt::PAPER, 26.0f, 6.0f, 14.0f));
    card_->set_v_size_flags(size_flags::expand_fill);
    card_->set_mouse_filter(MouseFilter::Ignore);
    map_ = card_->make_child<MapCanvas>("Map");
    map_->set_custom_minimum_size({0.0f, MAP_MIN_H});
    map_->set_clip_contents(true);
    map_->set_v_size_flags(size_flags::expand_fill);
    map_->paint = [this](Canvas& c, glm::vec2 s) { paint_(c, s); };
    map_side_ = map_side;
    // Fitting changes the card's width, which resizes the canvas and calls this again; the stored
    // key in `fit_card_` ends that loop.
    map_->resized.connect(map_, [this] { fit_card_(); });

    legend_ = other->add_child(UiKit::label("", 44.0f, UiKit::ON_DARK));
    places_ = other->add_child(UiKit::label("", UiKit::MIN_PX, PLACES_COLOR));
    // The spacer takes the free height and so pushes the button to the bottom of its side.
    other->add_child(UiKit::spacer());
    button_ = other->add_child(UiKit::button("Назад", UiKit::ACCENT));
    button_->tapped.connect(this, [this] { close(); });
    // The page starts hidden, so `tick` and `close` do nothing until an opening shows it.
    hide();
}

// ---- Opening and closing ------------------------------------------------------------------

void VillageMapPage::open_preview(DayDirector* director) { open_preview(DirectorMapSource::of(director)); }

void VillageMapPage::open_preview(std::shared_ptr<DayMapSource> source) {
    // The run is read before `source` is moved: arguments are evaluated in no fixed order, so
    // reading it inside the call could meet an emptied pointer.
    RunState* r = source ? source->run() : nullptr;
    open_(Kind::Preview, std::move(source), r);
    // Must follow `open_`, which sets the countdown to 0; set earlier, it would be lost and the
    // preview would close on its first tick.
    preview_left_ = PREVIEW_SEC;
}

void VillageMapPage::open_day(DayDirector* director) { open_day(DirectorMapSource::of(director)); }

void VillageMapPage::open_day(std::shared_ptr<DayMapSource> source) {
    RunState* r = source ? source->run() : nullptr;
    open_(Kind::Day, std::move(source), r);
}

// Without a source there is no route, so the map shows no lines, choices or walker, only what the
// run has recorded.
void VillageMapPage::open_profile(RunState* with_run) { open_(Kind::Profile, nullptr, with_run); }

void VillageMapPage::open_(Kind kind, std::shared_ptr<DayMapSource> source, RunState* with_run) {
    if (!built_) build_();
    kind_ = kind;
    source_ = std::move(source);
    // Set before the texts and the fit below, since both read the run's streets or places.
    run = with_run;
    preview_left_ = 0.0;
    show();
    UiKit::fade_in(this, 0.2f);
    const KindTexts t = texts_of(kind);
    head_->set_text(t.head);
    legend_->set_text(t.legend);
    places_->set_text(places_line(drawn_map(), run));
    button_->set_text(t.button);
    // The same button serves every opening, so its debounce state is cleared instead of carried
    // over from the last one.
    button_->reset_debounce();
    fit_card_();  // the walker and the names differ by kind and by day
    // Asked for explicitly, because `fit_card_` may return early or leave the width alone, and
    // then no resize would bring a repaint.
    map_->queue_redraw();
}

void VillageMapPage::tick(double delta) {
    // Only a visible preview counts down; the day and profile pages stay open until `close` is
    // called.
    if (!is_visible() || kind_ != Kind::Preview) return;
    preview_left_ -= delta;
    // Frame times summed to 4 s leave a rounding crumb; it must not cost a frame.
    if (preview_left_ <= 1e-9) {
        preview_left_ = 0.0;
        close();
    }
}

void VillageMapPage::close() {
    // Both the button and the countdown can call this, so the test keeps `closed` to one signal
    // per opening.
    if (!is_visible()) return;
    // Hidden before the signal, so a handler that opens the page again does not have it hidden
    // afterwards.
    hide();
    closed.emit();
}

// ---- Queries ------------------------------------------------------------------------------

DayDirector* VillageMapPage::get_director() const { return source_ ? source_->director() : nullptr; }

// These three getters give an empty string until the controls have been built.
std::string VillageMapPage::head_text() const { return head_ ? head_->get_text() : std::string(); }
std::string VillageMapPage::legend_text() const { return legend_ ? legend_->get_text() : std::string(); }
std::string VillageMapPage::places_text() const { return places_ ? places_->get_text() : std::string(); }

// A map set in `village` takes precedence over the shared one, and fitting, drawing and the places
// line all follow that choice.
const VillageMap& VillageMapPage::drawn_map() const { return village ? *village : VillageMap::shared(); }

std::string VillageMapPage::places_line(const VillageMap& map, const RunState* run) {
    std::string names;
    int seen = 0, total = 0;
    for (const std::string& id : map.place_ids) {
        const auto it = map.places.find(id);
        // An id without a record is left out of the total too. With five ids, one lacking a
        // record, and a run that knows two of the rest, the line says 2 of 4.
        if (it == map.places.end()) continue;
        ++total;
        // Without a run nothing is filtered, so every place counts as known.
        if (run && !listed(run->map_places, id)) continue;
        ++seen;
        if (!names.empty()) names += ", ";
        names += it->second.name;
    }
    if (seen == 0) return "Знакомых мест пока нет: всё впереди.";
    return str_printf("Знакомые места (%d из %d): %s.", seen, total, names.c_str());
}

Transform2D VillageMapPage::page_xform(const VillageMap& map, glm::vec2 canvas) {
    const MapBounds b = map.bounds();
    // The extra space goes only to the top: the origin moves up by TOP_EXTRA_M and the height
    // grows by the same amount, so the bottom margin stays MARGIN_M.
    const glm::vec2 pos{static_cast<float>(b.position.x - MARGIN_M),
                        static_cast<float>(b.position.y - MARGIN_M - TOP_EXTRA_M)};
    const glm::vec2 size{static_cast<float>(b.size.x + 2.0 * MARGIN_M),
                         static_cast<float>(b.size.y + 2.0 * MARGIN_M + TOP_EXTRA_M)};
    // One scale for both axes keeps the map's proportions. A padded area of 200 by 400 on a canvas
    // of 600 by 800 gives min(3, 2) = 2, and the 200 units left over in width become 100 on each
    // side.
    const float k = std::min(canvas.x / size.x, canvas.y / size.y);
    // Subtracting `pos * k` brings the padded corner to the start of the centred area, since
    // points are scaled before they are shifted.
    const glm::vec2 offset = (canvas - size * k) * 0.5f - pos * k;
    return Transform2D::translation(offset) * Transform2D::scaling({k, k});
}

TownDrawOptions VillageMapPage::map_options(float k) const {
    TownDrawOptions opt;
    if (run) {
        opt.known = run->map_streets;
        opt.places = run->map_places;
    }
    opt.faint_places = true;
    opt.names = true;
    opt.font = get_theme_font();
    // Text grows with the map only within bounds: a scale of 2 gives 26, raised to 28; 3 gives 39;
    // and 4 gives 52, cut to 44.
    opt.px = static_cast<int>(std::clamp(13.0f * k, 28.0f, 44.0f));
    opt.icon_px = std::clamp(9.0f * k, 16.0f, 30.0f);
    const DayRoute* route = source_ ? source_->route() : nullptr;
    if (!route) return opt;
    const double d = source_->distance();
    // The walked line ends at the distance where the planned one begins, so the two meet at the
    // walker. A preview plans to the end of the route, while the day view stops where `plan_end`
    // says.
    opt.done = route->polyline(0.0, d);
    opt.plan = route->polyline(d, kind_ == Kind::Preview ? route->length : VillageMinimap::plan_end(*route, d));
    opt.choices = VillageMinimap::choices(*route, d);
    opt.met = VillageMinimap::met_marks(*source_);
    // Today's streets are drawn full before they are walked.
    std::vector<std::string> known = run ? run->map_streets : std::vector<std::string>{};
    // Appending only unlisted names avoids duplicates, including a street the route itself lists
    // twice. Without a run, only the route's streets are known.
    for (const std::string& s : route->street_list())
        if (!listed(known, s)) known.push_back(s);
    opt.known = known;
    return opt;
}

TownDrawOptions VillageMapPage::map_options(const Transform2D& xf) const {
    TownDrawOptions opt = map_options(MapArt::scale_of(xf));
    // The walker and the home word are passed as occupied boxes, so that the label layout knows
    // where they will be drawn.
    opt.marks = mark_boxes(xf);
    if (map_) opt.room = std::array<glm::vec2, 2>{glm::vec2(0.0f), map_->get_size()};
    return opt;
}

std::vector<std::array<glm::vec2, 4>> VillageMapPage::mark_boxes(const Transform2D& xf) const {
    std::vector<std::array<glm::vec2, 4>> boxes;
    // Corners run from the top left through top right and bottom right to bottom left, the
    // four-point form that `fit_card_` also reads.
    auto add = [&](glm::vec2 lo, glm::vec2 hi) { boxes.push_back({lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}); };
    if (const DayRoute* route = source_ ? source_->route() : nullptr) {
        const glm::vec2 at = xf.xform(to_f(route->map_point(source_->distance())));
        // Half of the ring's stroke lies outside the disc, so the reach is 30 + 2 = 32 and the box
        // is 64 on each side.
        const float r = WALKER_R + 0.5f * WALKER_RING;
        add(at - glm::vec2(r), at + glm::vec2(r));
    }
    if (const Font* font = get_theme_font()) {
        // `base` is the left end of the baseline, so the box goes up by the ascent and down by the
        // descent, with half the outline width, 5, added on each side.
        const glm::vec2 base = home_word_at_(*font, xf);
        const float w = font->measure("Дом", HOME_PX), pad = 0.5f * HOME_OUTLINE;
        add(base + glm::vec2(-pad, -font->get_ascent(HOME_PX) - pad),
            base + glm::vec2(w + pad, font->get_descent(HOME_PX) + pad));
    }
    return boxes;
}

// ---- Drawing ------------------------------------------------------------------------------

// Side by side the map is as tall as the page lets it be, and the village is taller than
// wide: a card at its full share of the width would hold the fitted map with bare paper on
// both sides. The card takes the width of what it shows at that share (the map fitted as
// ever, centred, and the names and marks around it), up to the share; the legend gets the rest.
void VillageMapPage::fit_card_() {
    auto* row = map_side_ ? dynamic_cast<BoxContainer*>(map_side_->get_parent()) : nullptr;
    if (!row || !card_ || !map_) return;
    float ratio = SPLIT_RATIO;
    const glm::vec2 canvas = map_->get_size();
    // The width the two sides share once the gap is taken off.
    const float free = row->get_size().x - SPLIT_GAP;
    // Its own narrowing resizes the canvas again: the same page and height need no new plan.
    const std::array<double, 7> key{free,
                                    canvas.y,
                                    static_cast<double>(kind_),
                                    source_ ? source_->distance() : -1.0,
                                    row->is_vertical() ? 1.0 : 0.0,
                                    run ? static_cast<double>(run->map_streets.size()) : -1.0,
                                    run ? static_cast<double>(run->map_places.size()) : -1.0};
    // The source pointer is compared as well, since two sources can report the same distance. In
    // the key, -1 stands for a missing source or run, which keeps it apart from a real distance or
    // count of 0.
    if (key == fit_key_ && fit_source_ == source_.get()) return;
    fit_key_ = key;
    fit_source_ = source_.get();
    // Stacked sides each have the full width, so there the ratio stays at SPLIT_RATIO.
    if (!row->is_vertical() && canvas.y > 0.0f && free > 0.0f) {
        // What the card adds around the canvas, measured from the current layout instead of being
        // repeated from the style's margins.
        const float chrome = card_->get_size().x - canvas.x;
        const float share = free * SPLIT_RATIO / (SPLIT_RATIO + 1.0f);
        const glm::vec2 full{share - chrome, canvas.y};
        const VillageMap& map = drawn_map();
        // Computed for the full share, not for the current canvas, so an earlier narrowing does
        // not feed into the next result.
        const Transform2D xf = page_xform(map, full);
        const MapBounds b = map.bounds();
        // Half the width needed, measured from the centre. The card shrinks evenly on both sides,
        // so the item reaching furthest to either side decides.
        float half = 0.5f * static_cast<float>(b.size.x + 2.0 * MARGIN_M) * MapArt::scale_of(xf);
        TownDrawOptions opt = map_options(xf);
        // Replaces the room taken from the present canvas, so that labels are laid out for the
        // width being tried.
        opt.room = std::array<glm::vec2, 2>{glm::vec2(0.0f), full};
        auto reach = [&](const std::array<glm::vec2, 4>& box) {
            for (glm::vec2 p : box) half = std::max(half, std::fabs(p.x - 0.5f * full.x));
        };
        for (const StreetLabel& l : MapArt::street_labels(map, xf, opt)) reach(l.box);
        for (const auto& m : opt.marks) reach(m);
        const float wanted = 2.0f * std::ceil(half) + chrome;
        // Turns a width into a stretch ratio against the right side's 1. With 1000 free, a reach
        // of 210.3 and 40 around the canvas, 2 * 211 + 40 = 462 is wanted, and 462 / 538 is about
        // 0.86. Being below the share, `wanted` is also below `free`, so the divisor stays
        // positive.
        if (wanted < share) ratio = wanted / (free - wanted);
    }
    // Differences within half a percent are ignored, so rounding does not set off another layout
    // pass.
    if (std::fabs(map_side_->get_stretch_ratio() - ratio) > 0.005f * ratio) map_side_->set_stretch_ratio(ratio);
}

glm::vec2 VillageMapPage::home_word_at_(const Font& font, const Transform2D& xf) const {
    const glm::vec2 home = xf.xform(to_f(drawn_map().home_pos())) + glm::vec2(0.0f, HOME_BELOW);
    // Turns the word's centre into the start of its baseline: left by half the width and down by
    // 0.32 of the font height, or 16 for a height of 50. `mark_boxes` and `paint_` both use it, so
    // the reserved box sits where the word is drawn.
    return {home.x - 0.5f * font.measure("Дом", HOME_PX), home.y + 0.32f * font.get_height(HOME_PX)};
}

void VillageMapPage::paint_(Canvas& canvas, glm::vec2 size) const {
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const VillageMap& map = drawn_map();
    const Transform2D xf = page_xform(map, size);
    // The town goes first because the walker and the home word are painted over it.
    MapArt::draw_town(canvas, map, xf, map_options(xf));
    CanvasMapPen pen(canvas);
    if (const DayRoute* route = source_ ? source_->route() : nullptr) {
        const glm::vec2 at = xf.xform(to_f(route->map_point(source_->distance())));
        // Slightly transparent, so the streets beneath the walker still show faintly.
        canvas.draw_circle(at, WALKER_R, {1.0f, 1.0f, 1.0f, 0.85f}, true);
        canvas.draw_arc(at, WALKER_R, 0.0f, TAU, 56, MapArt::INK, WALKER_RING, true);
        MapArt::draw_walker(pen, at, static_cast<float>(-source_->view_heading()), 22.0f);
    }
    if (Font* font = get_theme_font())
        canvas.draw_string(font, home_word_at_(*font, xf), "Дом", HOME_PX, MapArt::INK, HOME_OUTLINE, MapArt::PAPER);
}
