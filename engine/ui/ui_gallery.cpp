/*
 * Builds a demonstration page as one node tree and hands it to the caller through the returned
 * layer. Two helpers make the styles: flat() gives an ink-bordered box, and paint_button() derives
 * a button's state styles from one base colour. The page is a full-size backdrop with a margin
 * over it, holding a column of title, card, button row, grid and a control that draws with raw
 * canvas calls. The font is loaded before any control is made; after that the code only creates
 * nodes and sets their properties.
 */
#include "engine/ui/ui_gallery.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/polygon_2d.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"

namespace {

constexpr float pi = std::numbers::pi_v<float>;
const glm::vec4 ink(0.07f, 0.07f, 0.1f, 1), paper(0.98f, 0.94f, 0.84f, 1), accent(0.93f, 0.36f, 0.16f, 1);
const glm::vec4 green(0.22f, 0.62f, 0.3f, 1), gold(1, 0.8f, 0.12f, 1);

// The border is ink in all cases; callers that want a shadow set it on the returned box
// afterwards.
std::shared_ptr<StyleBoxFlat> flat(glm::vec4 bg, float radius, float border, float pad) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_border_width_all(border);
    s->border_color = ink;
    s->set_content_margin_all(pad);
    return s;
}

// State colours are blends of bg, so one colour restyles the whole button. For accent, whose green
// is 0.36, hover gives 0.36 + 0.1 * 0.64 = 0.424, pressed 0.36 * 0.82 = 0.295 and disabled 0.36 *
// 0.4 + 0.5 * 0.6 = 0.444. Hover also thickens the border from 6 to 8.
void paint_button(Button* b, glm::vec4 bg) {
    b->add_theme_stylebox_override("normal", flat(bg, 30, 6, 24));
    b->add_theme_stylebox_override("hover", flat(glm::mix(bg, glm::vec4(1), 0.1f), 30, 8, 24));
    b->add_theme_stylebox_override("pressed", flat(glm::mix(bg, glm::vec4(0, 0, 0, 1), 0.18f), 30, 6, 24));
    b->add_theme_stylebox_override("disabled", flat(glm::mix(bg, glm::vec4(0.5f, 0.5f, 0.5f, 1), 0.6f), 30, 6, 24));
    b->add_theme_stylebox_override("focus", std::make_shared<StyleBoxEmpty>());
    b->add_theme_font_size_override("font_size", 52);
    b->set_default_cursor_shape(CursorShape::PointingHand);
}

// Every canvas primitive once.
class PrimitiveSheet : public Control {
protected:
    // Coordinates are fixed in the control's own units and reach x = 1000, so the drawing does not
    // follow the control's size.
    void on_draw(Canvas& c) override {
        const glm::vec2 s = get_size();
        for (int i = 0; i < 4; ++i) {
            const float y = 20.0f + 22.0f * static_cast<float>(i);
            // Widths run 2, 6, 10, 14 while the lines start at y 20, 42, 64 and 86.
            c.draw_line({20, y}, {300, y + 10}, ink, 2.0f + 4.0f * static_cast<float>(i), true);
        }
        c.draw_dashed_line({20, 130}, {300, 130}, accent, 6, 16, true);
        const std::vector<glm::vec2> zig{{20, 180}, {80, 150}, {140, 200}, {200, 150}, {260, 200}, {300, 160}};
        c.draw_polyline(zig, green, 10, true);
        // The charge ring: track, then the charged half from the top, clockwise.
        c.draw_arc({420, 120}, 80, 0, 2 * pi, 64, glm::vec4(ink.r, ink.g, ink.b, 0.4f), 14, true);
        c.draw_arc({420, 120}, 80, -pi / 2, pi / 2, 48, glm::vec4(1, 1, 1, 0.9f), 14, true);
        // Painted from the largest down: the paper disc of radius 44 leaves a ring of ink 6 wide
        // around it.
        c.draw_circle({600, 80}, 50, ink);
        c.draw_circle({600, 80}, 44, paper);
        c.draw_circle({600, 80}, 20, accent);
        std::vector<glm::vec2> star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up, alternate between radius 70 and
            // 32. Point 0 is (760, 40), an outer tip; point 1 is about (779, 84), an inner corner.
            const float a = -pi / 2 + static_cast<float>(i) * pi / 5;
            star.push_back(glm::vec2(760, 110) + (i % 2 ? 32.0f : 70.0f) * glm::vec2(std::cos(a), std::sin(a)));
        }
        c.draw_polygon_outlined(star, gold, ink, 6);
        const std::vector<glm::vec2> leaf{{880, 180}, {930, 60}, {960, 120}, {1000, 40}, {980, 190}};
        c.draw_polygon_outlined(leaf, glm::vec4(0.45f, 0.8f, 0.35f, 0.9f), ink, 3);
        // A fading strip, like a swipe trail: alpha falls along it.
        std::vector<glm::vec2> pts, uvs;
        std::vector<glm::vec4> cols;
        // Eleven steps add an upper and a lower point each, 22 in all. Points, uvs and colours are
        // matched by index, so the three lists must grow together. Alpha equals t: 0 at x = 20 and
        // 1 at x = 300.
        for (int i = 0; i <= 10; ++i) {
            const float t = static_cast<float>(i) / 10.0f;
            const glm::vec2 p(20 + 280 * t, 260 + 30 * std::sin(t * 6));
            pts.push_back(p + glm::vec2(0, -14));
            pts.push_back(p + glm::vec2(0, 14));
            uvs.push_back({t, 0});
            uvs.push_back({t, 1});
            cols.push_back(glm::vec4(1, 0.97f, 0.82f, t));
            cols.push_back(glm::vec4(1, 0.97f, 0.82f, t));
        }
        c.draw_quad_strip(nullptr, pts, uvs, cols);
        c.draw_rect({{340, 220}, {140, 80}}, ink, false, 4);
        // Moves the origin to (600, 280) and turns it by a quarter radian, about 14 degrees, so
        // the text is drawn at {0, 0}.
        c.draw_set_transform({600, 280}, -0.25f);
        c.draw_string(get_theme_font(), {0, 0}, "Раж! 7 с", 40, glm::vec4(1), 9, ink);
        // Puts the origin back, so a call added below would use the control's own coordinates
        // again.
        c.draw_set_transform({0, 0});
        (void)s;
    }
};

}  // namespace

std::unique_ptr<Node> make_ui_gallery(const std::string& res_root) {
    // Does nothing if the default theme already has a font.
    UiRoot::load_default_font(res_root);

    auto layer = std::make_unique<CanvasLayer>("Gallery", 1);
    auto* backdrop = layer->make_child<ColorRect>(glm::vec4(0.32f, 0.52f, 0.36f, 1));
    backdrop->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // UiRoot::deliver treats an event that reaches a Stop control as consumed, so pointer events
    // over the page do not go on to unhandled_input.
    backdrop->set_mouse_filter(MouseFilter::Stop);

    auto* margin = layer->make_child<MarginContainer>();
    margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    margin->set_margin_all(40);
    auto* col = margin->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 24);

    auto* title = col->make_child<Label>("Бурьянобой — «галерея»");
    title->add_theme_font_size_override("font_size", 64);
    title->add_theme_constant_override("outline_size", 12);
    title->add_theme_color_override("font_color", glm::vec4(1));
    title->add_theme_color_override("font_outline_color", ink);
    title->set_horizontal_alignment(HAlign::Center);

    auto* card = col->make_child<PanelContainer>();
    auto card_style = flat(paper, 28, 6, 28);
    // The card holds this same style object, so the shadow is set on it here rather than through
    // another flat() parameter.
    card_style->shadow_size = 12;
    card_style->shadow_offset = {6, 8};
    card_style->shadow_color = glm::vec4(0, 0, 0, 0.45f);
    card->add_theme_stylebox_override("panel", card_style);
    auto* card_col = card->make_child<VBoxContainer>();
    card_col->add_theme_constant_override("separation", 16);
    // A speech tail out of the card's top edge: a polygon takes its parent's coordinates.
    auto* tail = card->make_child<Polygon2D>("Tail");
    tail->set_color(paper);
    // The base lies 2 units inside the card and the tip 44 above its top edge, since y grows
    // downwards.
    tail->set_polygon({{70, 2}, {130, 2}, {84, -44}});
    auto* body = card_col->make_child<Label>(
        "Газировка залпом: двадцать секунд бежит быстрее, и палку не отбрасывает. Жуёт гудрон: минуту "
        "чистый срез выходит легче.");
    body->set_autowrap(true);
    body->add_theme_color_override("font_color", ink);
    auto* cut = card_col->make_child<Label>(
        "Подорожник приложил: один ожог прошёл. Вода без сиропа: один ожог прошёл. Чужое яблоко: все ожоги прошли.");
    cut->set_autowrap(true);
    // With wrapping on and one visible line, the rest of this long text is cut.
    cut->set_max_lines_visible(1);
    cut->add_theme_color_override("font_color", glm::vec4(0.36f, 0.34f, 0.36f, 1));

    auto* row = col->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 20);
    const char* names[] = {"Пуск", "Выбран", "Нельзя"};
    std::vector<Button*> buttons;
    for (const char* name : names) {
        auto* b = row->make_child<Button>(name);
        b->set_h_size_flags(size_flags::expand_fill);
        // The width comes from the row, which the three buttons expand to fill; just the height is
        // fixed from below.
        b->set_custom_minimum_size({0, 150});
        paint_button(b, accent);
        buttons.push_back(b);
    }
    // The indexes follow the order of names above: 1 is shown switched on, 2 disabled, 0 carries
    // the tooltip. Reordering names means changing them too.
    buttons[1]->set_toggle_mode(true);
    buttons[1]->set_pressed(true);
    buttons[2]->set_disabled(true);
    buttons[0]->set_tooltip_text("Пауза (Esc)");

    auto* grid = col->make_child<GridContainer>();
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 20);
    grid->add_theme_constant_override("v_separation", 20);
    Image pic(64, 64, green);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x / 16 + y / 16) % 2) pic.set_pixel(x, y, gold);
    auto* picture = grid->make_child<TextureRect>();
    picture->set_texture(pic.resized(128, 128).to_texture());
    // Takes the 128-pixel picture out of the minimum size, so the 200 by 200 set below decides it.
    picture->set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
    picture->set_stretch_mode(TextureRect::StretchMode::KeepAspectCentered);
    picture->set_custom_minimum_size({200, 200});
    auto* light = grid->make_child<Button>("Светлая кнопка с длинным текстом");
    light->set_autowrap(true);
    light->set_h_size_flags(size_flags::expand_fill);
    paint_button(light, paper);
    // The default theme's button text is white, which would hardly show on paper.
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color"})
        light->add_theme_color_override(name, ink);

    auto* sheet = col->make_child<PrimitiveSheet>();
    // Leaves room for the lowest drawing, the strip, which stays above y = 260 + 30 + 14 = 304.
    sheet->set_custom_minimum_size({0, 330});
    // UiRoot::controls_at skips Ignore controls, so the pointer reaches whatever lies beneath the
    // sheet.
    sheet->set_mouse_filter(MouseFilter::Ignore);
    return layer;
}
