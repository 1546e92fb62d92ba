/*
 * Builds the look and page structure that game pages share: measurements of the view, colours and
 * styles, ready-made controls and short tweens. The screen functions build on one another:
 * `wide_share` feeds `wide_scale`, which feeds `wide_scale_max`, while `is_handheld` decides
 * whether phone rules apply. `column` wraps a page in a PageHolder, and `split` and
 * `move_when_wide` connect to that holder's `wide_changed` signal, so layouts follow it without
 * the page polling. `button`, `tabs` and `pick_tab` get their looks from `paint_button`, which
 * builds them with `box`. Apart from the two override variables below, nothing is remembered
 * between calls.
 */
#include "game/ui/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/resources/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "game/meta/run_state.h"
#include "game/ui/page_holder.h"
#include "game/ui/tap_button.h"
#include "game/voice/voice_director.h"

namespace {

// Negative means no override. `set_handheld_override` stores only -1, 0 or 1, and `is_handheld`
// looks here before it asks for the feature tag.
int handheld_override = -1;
// Only the first value tells whether the override is active, so a forced left inset of 0 still
// counts as one.
std::array<float, 4> insets_override{-1.0f, 0.0f, 0.0f, 0.0f};

// Gives null for a null node or one outside the tree, so callers test the result before they read
// a size from it.
const UiRoot* ui_root_of(const Node* from) {
    if (!from || !from->is_inside_tree()) return nullptr;
    return from->get_tree()->get_app_object<UiRoot>(UiRoot::app_name);
}

// Blends only the colour and keeps the alpha of `a`, so a tinted button look stays as opaque as
// its base. For example, a red of 0.93 mixed with white at 0.1 becomes 0.937.
glm::vec4 mix(glm::vec4 a, glm::vec4 b, float w) {
    glm::vec4 c = a + (b - a) * w;
    c.a = a.a;
    return c;
}

// One body for both dictionary types, so the two `pick` overloads cannot drift apart.
template <class J>
std::string pick_entry(const J& entry, bool bleep) {
    if (!entry.is_object()) {
        if (entry.is_string()) return entry.template get<std::string>();
        if (entry.is_null()) return "";
        return dict::dump_compact(entry);
    }
    if (bleep) {
        // A `bleep` variant is returned without passing through `film_text`; only the plain `text`
        // below goes through it.
        auto b = entry.find("bleep");
        if (b != entry.end()) return b->is_string() ? b->template get<std::string>() : dict::dump_compact(*b);
    }
    auto t = entry.find("text");
    if (t == entry.end() || t->is_null()) return "";
    return VoiceDirector::film_text(t->is_string() ? t->template get<std::string>() : dict::dump_compact(*t));
}

}  // namespace

// ---- Screen shape ---------------------------------------------------------------------------

float UiKit::wide_share(glm::vec2 view) {
    // The height is raised to at least 1, so an empty view cannot divide by zero. A view of 1880
    // by 1600 has ratio 1.175, and (1.175 - 1) / 0.35 gives a share of 0.5.
    const double ratio = static_cast<double>(view.x) / std::max(static_cast<double>(view.y), 1.0);
    const double share = std::clamp((ratio - 1.0) / 0.35, 0.0, 1.0);
    // Rounded to a millionth, so a view of exactly 1.175 is wide (share 0.5) despite float crumbs.
    return static_cast<float>(std::round(share * 1e6) / 1e6);
}

float UiKit::wide_scale(glm::vec2 view) {
    const float share = wide_share(view);
    // The formula below also gives 1 at a share of exactly 0.5, so the scale does not jump where
    // the ramp begins. A share of 0.75 gives 1 + 0.5 * 0.25 * 2 = 1.25.
    if (share < 0.5f) return 1.0f;
    return 1.0f + 0.5f * (share - 0.5f) * 2.0f;
}

float UiKit::wide_scale_max(glm::vec2 view) {
    const float scale = wide_scale(view);
    // Views that are not scaled up leave here, so the height rule never enlarges a narrow page.
    // Past this point the height wins only when it exceeds HAND_VIEW_H times the scale: at 1.25
    // that is 1425, and a height of 1596 would give 1.4.
    if (!is_handheld() || scale <= 1.0f) return scale;
    return std::max(scale, view.y / HAND_VIEW_H);
}

bool UiKit::is_handheld() {
    if (handheld_override >= 0) return handheld_override > 0;
    return Features::has("mobile");
}

std::array<float, 4> UiKit::safe_insets(const Node* from) {
    const std::array<float, 4> none{0.0f, 0.0f, 0.0f, 0.0f};
    if (!from || !from->is_inside_tree()) return none;
    App* app = engine_services().app;
    const bool display = app && app->has_display();
    // An active override skips the phone and display checks below. That is why the window size
    // further down needs fallbacks that do not rely on a display.
    std::array<float, 4> px = insets_override;
    if (px[0] < 0.0f) {
        if (!is_handheld() || !display) return none;
        const glm::ivec2 win = app->get_window_size();
        const WindowRect safe = app->get_safe_area();
        if (win.x <= 0 || win.y <= 0 || safe.size.x <= 0 || safe.size.y <= 0) return none;
        // The platform gives a rectangle, while callers want distances from the edges. In a window
        // 2400 wide with a safe area starting at 100 and 2200 wide, the left inset is 100 and the
        // right one 2400 - 2300 = 100.
        px = {static_cast<float>(safe.position.x), static_cast<float>(safe.position.y),
              static_cast<float>(win.x - (safe.position.x + safe.size.x)),
              static_cast<float>(win.y - (safe.position.y + safe.size.y))};
    }
    const UiRoot* ui = ui_root_of(from);
    const glm::vec2 view = ui ? ui->get_view_size() : glm::vec2(0.0f);
    glm::vec2 window = display ? glm::vec2(app->get_window_size()) : glm::vec2(0.0f);
    // The window size comes from the display, then from the UiRoot, and last from the view itself,
    // which makes the conversion factor 1.
    if (window.x <= 0.0f || window.y <= 0.0f) window = ui ? glm::vec2(ui->get_window_size()) : glm::vec2(0.0f);
    if (window.x <= 0.0f || window.y <= 0.0f) window = view;
    if (window.x <= 0.0f || window.y <= 0.0f) return none;
    // Converts window pixels to view units on each axis. With a view 2400 wide in a window 1600
    // wide the factor is 1.5, so 60 pixels become 90 units. Without a UiRoot the view is zero, and
    // so is every inset.
    const float sx = view.x / window.x, sy = view.y / window.y;
    // Non-finite values become 0, and negative ones, as from a safe area reaching past the window,
    // are raised to 0. The upper bound keeps a bad reading from squeezing the page away: a view
    // 2400 wide allows at most 480 per side.
    auto clamp = [](float v, float hi) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, hi); };
    return {clamp(px[0] * sx, 0.2f * view.x), clamp(px[1] * sy, 0.2f * view.y), clamp(px[2] * sx, 0.2f * view.x),
            clamp(px[3] * sy, 0.2f * view.y)};
}

void UiKit::set_handheld_override(int value) { handheld_override = value < 0 ? -1 : (value > 0 ? 1 : 0); }

void UiKit::set_safe_insets_override(std::array<float, 4> insets_px) { insets_override = insets_px; }

// ---- App-wide objects -----------------------------------------------------------------------

RunState* UiKit::find_run(const Node* from) {
    if (!from || !from->is_inside_tree()) return nullptr;
    return from->get_tree()->get_app_object<RunState>("Run");
}

VoiceDirector* UiKit::find_voice(const Node* from) {
    if (!from || !from->is_inside_tree()) return nullptr;
    return from->get_tree()->get_app_object<VoiceDirector>("Voice");
}

// ---- Text and data --------------------------------------------------------------------------

std::string UiKit::pick(const Dict& entry, bool bleep) { return pick_entry(entry, bleep); }

std::string UiKit::pick(const OrderedDict& entry, bool bleep) { return pick_entry(entry, bleep); }

// The result refers to one of the three arguments. If they are temporaries, copy it before the
// full expression ends.
const std::string& UiKit::plural(long long n, const std::string& one, const std::string& few,
                                 const std::string& many) {
    // The remainder is taken before the sign is flipped, so even the smallest `long long` does not
    // overflow. -21 becomes 21 and takes `one`.
    const long long a = n < 0 ? -(n % 100) : n % 100;
    // Must come before the last-digit tests: 112 leaves 12, which ends in 2 and would otherwise
    // take `few`.
    if (a >= 11 && a <= 14) return many;
    if (a % 10 == 1) return one;
    if (a % 10 >= 2 && a % 10 <= 4) return few;
    return many;
}

OrderedDict UiKit::load_json(std::string_view path) {
    Resources& res = Resources::get();
    // A `string_view` need not end in a null character, so the `%s` in the log calls gets this
    // copy.
    const std::string p(path);
    if (!res.exists(path)) {
        log_warning(str_printf("UiKit: no file %s", p.c_str()));
        return OrderedDict::object();
    }
    const std::optional<std::string> text = res.read_text(path);
    // An unreadable file leaves `parsed` empty just as broken JSON does, so both end in the error
    // below. A missing file has already returned with only a warning.
    std::optional<OrderedDict> parsed = text ? dict::try_parse_ordered(*text) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
        log_error(str_printf("UiKit: %s is not a JSON object", p.c_str()));
        return OrderedDict::object();
    }
    // The value sits inside an optional, so it needs an explicit move to avoid copying the whole
    // document.
    return std::move(*parsed);
}

// ---- Styles and widgets ---------------------------------------------------------------------

std::shared_ptr<StyleBoxFlat> UiKit::box(glm::vec4 bg, float radius, float border, float pad) {
    // Each call makes a new style, so a caller may change its margins, as `paint_button` does,
    // without touching other controls.
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_border_width_all(border);
    s->border_color = INK;
    s->set_content_margin_all(pad);
    return s;
}

std::unique_ptr<Label> UiKit::label(std::string text, float px, glm::vec4 color) {
    auto l = std::make_unique<Label>(std::move(text));
    l->set_autowrap(true);
    l->add_theme_font_size_override("font_size", px);
    l->add_theme_color_override("font_color", color);
    l->set_mouse_filter(MouseFilter::Ignore);
    return l;
}

// The size is cut to a whole number before the division: 72 gives 14, and 44 gives 8. From 45 up
// the result exceeds the floor of 8.
int UiKit::outline_for(float px) { return std::max(8, static_cast<int>(px) / 5); }

std::unique_ptr<Label> UiKit::outlined(std::string text, float px, glm::vec4 color) {
    auto l = std::make_unique<Label>(std::move(text));
    l->set_autowrap(false);
    l->add_theme_font_size_override("font_size", px);
    l->add_theme_color_override("font_color", color);
    l->add_theme_color_override("font_outline_color", INK);
    l->add_theme_constant_override("outline_size", static_cast<float>(outline_for(px)));
    l->set_mouse_filter(MouseFilter::Ignore);
    return l;
}

std::unique_ptr<TapButton> UiKit::button(std::string text, glm::vec4 bg, float px, float min_h) {
    auto b = std::make_unique<TapButton>(std::move(text));
    b->set_autowrap(true);
    b->add_theme_font_size_override("font_size", px);
    b->set_custom_minimum_size({0.0f, std::max(min_h, TAP_MIN)});
    paint_button(*b, bg, 24.0f);
    b->set_default_cursor_shape(CursorShape::PointingHand);
    return b;
}

bool UiKit::is_light(glm::vec4 bg) { return 0.2126f * bg.r + 0.7152f * bg.g + 0.0722f * bg.b > 0.6f; }

void UiKit::paint_button(BaseButton& b, glm::vec4 bg, float pad, float pad_y) {
    // Chosen once from the base colour and shared by the normal, hover, pressed and focus states,
    // so the text does not flip colour when hovering or pressing shifts the background.
    const glm::vec4 text = is_light(bg) ? INK : WHITE;
    glm::vec4 faded = text;
    faded.a *= 0.45f;
    auto normal = box(bg, 30.0f, 6.0f, pad);
    // Hover is told apart by a thicker border, 8 against 6, as well as by the 10% lift towards
    // white, which hardly shows on a light background.
    auto hover = box(mix(bg, WHITE, 0.1f), 30.0f, 8.0f, pad);
    auto pressed = box(mix(bg, glm::vec4(0, 0, 0, 1), 0.18f), 30.0f, 6.0f, pad);
    auto disabled = box(mix(bg, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f), 0.6f), 30.0f, 6.0f, pad);
    // Runs after all four boxes exist, so every state gets the same vertical margins and the text
    // keeps its height between states.
    if (pad_y >= 0.0f) {
        for (const auto& s : {normal, hover, pressed, disabled}) {
            s->set_content_margin(Side::Top, pad_y);
            s->set_content_margin(Side::Bottom, pad_y);
        }
    }
    b.add_theme_stylebox_override("normal", normal);
    b.add_theme_stylebox_override("hover", hover);
    b.add_theme_stylebox_override("pressed", pressed);
    b.add_theme_stylebox_override("disabled", disabled);
    b.add_theme_stylebox_override("focus", std::make_shared<StyleBoxEmpty>());
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
        b.add_theme_color_override(name, text);
    b.add_theme_color_override("font_disabled_color", faded);
    // The button may already be on screen, as when `pick_tab` repaints a row, so its size and
    // picture are refreshed for the new margins and colours.
    b.update_minimum_size();
    b.queue_redraw();
}

ColorRect* UiKit::backdrop(Node* parent, glm::vec4 color) {
    if (!parent) return nullptr;
    auto* r = parent->make_child<ColorRect>(color);
    r->set_name("Backdrop");
    r->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    r->set_mouse_filter(MouseFilter::Stop);
    return r;
}

std::unique_ptr<Control> UiKit::spacer(float min_h, bool expand) {
    auto c = std::make_unique<Control>("Spacer");
    c->set_custom_minimum_size({0.0f, min_h});
    c->set_mouse_filter(MouseFilter::Ignore);
    if (expand) c->set_v_size_flags(size_flags::expand_fill);
    return c;
}

void UiKit::clear(Node* node) {
    if (!node) return;
    SceneTree* tree = node->get_tree();
    while (node->get_child_count() > 0) {
        // Shared ownership keeps the lambda copyable, which capturing a `unique_ptr` would not.
        // Without a tree nothing is deferred, and the child is freed when this pass of the loop
        // ends.
        std::shared_ptr<Node> gone(node->remove_child(node->get_child(-1)));
        // Kept until the end of the frame: a caller may be inside one of these children's signals.
        if (tree) tree->call_deferred([gone] {});
    }
}

// ---- Page structure -------------------------------------------------------------------------

VBoxContainer* UiKit::column(Node* parent, float margin, float gap) {
    if (!parent) return nullptr;
    auto holder = std::make_unique<PageHolder>();
    holder->set_name("Column");
    holder->margin = static_cast<int>(margin);
    holder->set_margin_all(margin);
    holder->set_mouse_filter(MouseFilter::Ignore);
    auto box_node = std::make_unique<VBoxContainer>();
    box_node->add_theme_constant_override("separation", gap);
    box_node->set_mouse_filter(MouseFilter::Ignore);
    VBoxContainer* col = holder->add_child(std::move(box_node));
    // Attached last, so the holder enters the parent with its box already inside. `col` stays
    // valid because only ownership moves, not the object.
    parent->add_child(std::move(holder));
    return col;
}

// The search starts at the node itself, so a holder finds itself, and with nested holders the
// nearest one wins. The cast only removes the const that the walk added.
PageHolder* UiKit::holder_of(const Node* node) {
    for (const Node* n = node; n; n = n->get_parent())
        if (auto* h = dynamic_cast<const PageHolder*>(n)) return const_cast<PageHolder*>(h);
    return nullptr;
}

bool UiKit::is_wide_page(const Node* node) {
    const PageHolder* h = holder_of(node);
    return h && h->is_wide();
}

std::array<VBoxContainer*, 2> UiKit::split(VBoxContainer* col, float gap, float ratio) {
    if (!col) return {nullptr, nullptr};
    // The column's own spacing carries over to both sides, so their items keep its rhythm; `gap`
    // separates only the two sides.
    const float spacing = col->get_theme_constant("separation");
    auto* row = col->make_child<BoxContainer>(true);
    row->set_name("Split");
    row->set_v_size_flags(size_flags::expand_fill);
    row->add_theme_constant_override("separation", gap);
    row->set_mouse_filter(MouseFilter::Ignore);
    std::array<VBoxContainer*, 2> sides{};
    const char* names[2] = {"Left", "Right"};
    for (int i = 0; i < 2; ++i) {
        auto* side = row->make_child<VBoxContainer>();
        side->set_name(names[i]);
        side->set_h_size_flags(size_flags::expand_fill);
        // The ratio is relative to a right side of 1: 1.5 gives the left side 1.5 / 2.5, or 60% of
        // the stretched width.
        side->set_stretch_ratio(i == 0 ? ratio : 1.0f);
        side->add_theme_constant_override("separation", spacing);
        side->set_mouse_filter(MouseFilter::Ignore);
        sides[static_cast<size_t>(i)] = side;
    }
    PageHolder* holder = holder_of(col);
    // Sets the starting direction, because the connection below acts only when the holder emits.
    // Without a holder the sides stay stacked.
    row->set_vertical(!(holder && holder->is_wide()));
    if (holder) {
        // The callback checks a Handle on each call, so a row destroyed before its holder is
        // skipped rather than dereferenced.
        Handle<BoxContainer> h(row);
        holder->wide_changed.connect(row, [h](bool wide) {
            if (BoxContainer* r = h.get()) r->set_vertical(!wide);
        });
    }
    return sides;
}

void UiKit::move_when_wide(const std::vector<Control*>& parts, PageHolder* holder, BoxContainer* wide_to,
                           BoxContainer* narrow_to) {
    if (!holder) return;
    std::vector<Handle<Control>> kept(parts.begin(), parts.end());
    Handle<BoxContainer> wide_box(wide_to), narrow_box(narrow_to);
    auto place = [kept, wide_box, narrow_box](bool wide) {
        BoxContainer* to = wide ? wide_box.get() : narrow_box.get();
        // With no box for the current state, the parts stay where they are.
        if (!to) return;
        for (const Handle<Control>& h : kept) {
            Control* part = h.get();
            // Parts already in place are not moved, so a repeated call with the same state keeps
            // their order. The rest are appended in list order.
            if (!part || part->get_parent() == to) continue;
            // Moving needs ownership, which comes from the old parent. A part without a parent
            // gives none and is left alone.
            std::unique_ptr<Node> owned = part->get_parent() ? part->get_parent()->remove_child(part) : nullptr;
            if (owned) to->add_child(std::move(owned));
        }
    };
    // Placed once now for the current state, then again whenever the holder reports a change.
    place(holder->is_wide());
    holder->wide_changed.connect(holder, place);
}

std::unique_ptr<HBoxContainer> UiKit::tabs(const std::vector<std::string>& names, std::function<void(int)> on_pick,
                                           float px) {
    auto row = std::make_unique<HBoxContainer>();
    row->set_name("Tabs");
    row->add_theme_constant_override("separation", 14.0f);
    // The buttons share one copy of the callback, which lives as long as any of their lambdas. An
    // empty callback is allowed: the test at the tap makes it do nothing.
    auto pick_fn = std::make_shared<std::function<void(int)>>(std::move(on_pick));
    for (size_t i = 0; i < names.size(); ++i) {
        // All tabs start in PAPER; none looks selected until `pick_tab` is called.
        TapButton* b = row->add_child(button(names[i], PAPER, px, 112.0f));
        b->set_h_size_flags(size_flags::expand_fill);
        const int index = static_cast<int>(i);
        b->tapped.connect(b, [pick_fn, index] {
            if (*pick_fn) (*pick_fn)(index);
        });
    }
    return row;
}

void UiKit::pick_tab(Control* row, int index) {
    if (!row) return;
    int i = 0;
    for (int c = 0; c < row->get_child_count(); ++c) {
        auto* b = dynamic_cast<BaseButton*>(row->get_child(c));
        // Only buttons count towards the index, so another control in the row does not shift the
        // selection: in button, spacer, button, index 1 is the second button.
        if (!b) continue;
        paint_button(*b, i == index ? ACCENT : PAPER, 18.0f);
        ++i;
    }
}

// ---- Animation ------------------------------------------------------------------------------

Tween* UiKit::pop(Control* c, float big, float sec) {
    if (!c || !c->is_inside_tree()) return nullptr;
    // The pivot comes from the size at this moment, so call this after layout; a later resize
    // would leave the scaling off centre.
    c->set_pivot_offset(c->get_size() * 0.5f);
    c->set_scale({big, big});
    Tween* t = c->create_tween();
    if (!t) return nullptr;
    t->tween_property(
         c, [c] { return c->get_scale(); }, [c](glm::vec2 s) { c->set_scale(s); }, glm::vec2(1.0f), sec)
        ->set_trans(Trans::Back)
        ->set_ease(Ease::Out);
    return t;
}

Tween* UiKit::fade_in(Control* c, float sec) {
    if (!c || !c->is_inside_tree()) return nullptr;
    glm::vec4 m = c->get_modulate();
    m.a = 0.0f;
    c->set_modulate(m);
    Tween* t = c->create_tween();
    if (!t) return nullptr;
    t->tween_property(
         c, [c] { return c->get_modulate().a; },
         [c](float a) {
             // The colour is read afresh at each step and only its alpha replaced, so a tint set
             // during the fade survives.
             glm::vec4 v = c->get_modulate();
             v.a = a;
             c->set_modulate(v);
         },
         1.0f, sec)
        ->set_trans(Trans::Sine)
        ->set_ease(Ease::Out);
    return t;
}
