/*
 * Keeps theme items in one map per kind of value, keyed by control type and name joined into a
 * single string, and fills the default theme with its built-in look on first use. Setters add or
 * replace an entry. Getters report a missing one as nullopt or null, so a caller can go on to its
 * next source. Setters and getters share one static key buffer, which ties them all to one thread.
 */
#include "engine/ui/theme.h"

namespace {

// Returns a pointer into the map, or null when the key is absent, so a lookup does not insert an
// entry as operator[] would.
template <class M>
auto find_in(const M& m, const std::string& k) -> const typename M::mapped_type* {
    auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
}

// Makes a new style box per call, so changing one state's style later leaves the others as they
// are.
std::shared_ptr<StyleBoxFlat> flat(glm::vec4 bg, float radius, float border, glm::vec4 border_color, float pad) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_border_width_all(border);
    s->border_color = border_color;
    s->set_content_margin_all(pad);
    return s;
}

void build_default(Theme& t) {
    const glm::vec4 white(1.0f), ink(0.07f, 0.07f, 0.1f, 1.0f);
    t.set_color("Label", "font_color", white);
    t.set_color("Label", "font_outline_color", ink);
    t.set_constant("Label", "outline_size", 0.0f);
    t.set_constant("Label", "line_spacing", 0.0f);

    const glm::vec4 grey(0.35f, 0.35f, 0.4f, 1.0f);
    t.set_stylebox("Button", "normal", flat(grey, 16, 4, ink, 16));
    t.set_stylebox("Button", "hover", flat(glm::vec4(0.45f, 0.45f, 0.5f, 1.0f), 16, 4, ink, 16));
    t.set_stylebox("Button", "pressed", flat(glm::vec4(0.25f, 0.25f, 0.3f, 1.0f), 16, 4, ink, 16));
    t.set_stylebox("Button", "disabled", flat(glm::vec4(0.4f, 0.4f, 0.4f, 0.6f), 16, 4, ink, 16));
    // An empty style object rather than a missing entry, so a lookup finds something here.
    t.set_stylebox("Button", "focus", std::make_shared<StyleBoxEmpty>());
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
        t.set_color("Button", name, white);
    t.set_color("Button", "font_disabled_color", glm::vec4(1.0f, 1.0f, 1.0f, 0.45f));
    t.set_color("Button", "font_outline_color", ink);
    t.set_constant("Button", "outline_size", 0.0f);

    t.set_stylebox("Panel", "panel", flat(glm::vec4(0.12f, 0.12f, 0.16f, 0.9f), 0, 0, ink, 0));
    t.set_stylebox("PanelContainer", "panel", flat(glm::vec4(0.12f, 0.12f, 0.16f, 0.9f), 0, 0, ink, 0));
    t.set_constant("BoxContainer", "separation", 4.0f);
    t.set_constant("GridContainer", "h_separation", 4.0f);
    t.set_constant("GridContainer", "v_separation", 4.0f);
    t.set_constant("FlowContainer", "h_separation", 4.0f);
    t.set_constant("FlowContainer", "v_separation", 4.0f);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t.set_constant("MarginContainer", side, 0.0f);
    t.set_color("TooltipLabel", "font_color", white);
    // UiRoot::draw_tooltip reads the 12 units of content margin as the space between box and text.
    t.set_stylebox("TooltipPanel", "panel", flat(glm::vec4(0.1f, 0.1f, 0.12f, 0.92f), 10, 2, white, 12));
}

}  // namespace

// "Label" and "font_color" give "Label/font_color"; an empty type gives "/font_color". Use the
// result before the next call overwrites it.
const std::string& Theme::key(std::string_view type, std::string_view name) {
    // Lookups run for every control in every layout pass: one reused buffer, no allocation.
    static std::string k;
    k.assign(type);
    k += '/';
    k += name;
    return k;
}

// operator[] copies the key into the map for a new entry, so reusing the buffer later leaves
// stored keys alone.
void Theme::set_color(std::string_view type, std::string_view name, glm::vec4 c) { colors_[key(type, name)] = c; }
void Theme::set_constant(std::string_view type, std::string_view name, float v) { constants_[key(type, name)] = v; }
void Theme::set_font_size(std::string_view type, std::string_view name, float px) { font_sizes_[key(type, name)] = px; }
void Theme::set_font(std::string_view type, std::string_view name, std::shared_ptr<Font> font) {
    fonts_[key(type, name)] = std::move(font);
}
void Theme::set_stylebox(std::string_view type, std::string_view name, std::shared_ptr<StyleBox> style) {
    styles_[key(type, name)] = std::move(style);
}

std::optional<glm::vec4> Theme::get_color(std::string_view type, std::string_view name) const {
    if (auto* v = find_in(colors_, key(type, name))) return *v;
    return std::nullopt;
}
std::optional<float> Theme::get_constant(std::string_view type, std::string_view name) const {
    if (auto* v = find_in(constants_, key(type, name))) return *v;
    return std::nullopt;
}
std::optional<float> Theme::get_font_size(std::string_view type, std::string_view name) const {
    if (auto* v = find_in(font_sizes_, key(type, name))) return *v;
    return std::nullopt;
}
// A font stored as null looks the same to the caller as one that was not set.
std::shared_ptr<Font> Theme::get_font(std::string_view type, std::string_view name) const {
    if (auto* v = find_in(fonts_, key(type, name))) return *v;
    return nullptr;
}
std::optional<std::shared_ptr<StyleBox>> Theme::get_stylebox(std::string_view type, std::string_view name) const {
    // v points at the map entry, so this tests whether the entry exists, not whether its style is
    // null.
    if (auto* v = find_in(styles_, key(type, name))) return *v;
    return std::nullopt;
}

Theme& Theme::get_default() {
    static Theme* t = [] {
        // Allocated once and not deleted, so the reference stays valid even while other static
        // objects are destroyed at exit.
        auto* theme = new Theme();
        build_default(*theme);
        return theme;
    }();
    return *t;
}
