/*
 * Shows a block of text, laid out by wrap_text and kept in a cache that measuring and drawing
 * share. Setters that affect the layout mark the cache stale and update the minimum size;
 * get_layout rebuilds it on the next request, also when the font, size, width or line spacing has
 * changed. on_draw then only places the finished lines by alignment.
 */
#include "engine/ui/label.h"

#include <algorithm>

Label::Label() { set_mouse_filter(MouseFilter::Ignore); }

Label::Label(std::string text) : Label() { text_ = std::move(text); }

void Label::set_text(std::string text) {
    // Setting the same text again keeps the cached layout and starts no new size update.
    if (text == text_) return;
    text_ = std::move(text);
    cache_valid_ = false;
    update_minimum_size();
}

void Label::set_autowrap(bool on) {
    autowrap_ = on;
    cache_valid_ = false;
    update_minimum_size();
}

void Label::set_max_lines_visible(int lines) {
    max_lines_ = lines;
    cache_valid_ = false;
    update_minimum_size();
}

TextWrapOptions Label::options(float width) const {
    TextWrapOptions o;
    o.size = get_theme_font_size();
    o.max_width = width;
    o.max_lines = max_lines_;
    o.ellipsis = true;
    o.line_spacing = get_theme_constant("line_spacing");
    return o;
}

// The text and line limit are not compared here, so whatever changes them must clear cache_valid_.
// The returned reference points at the cache, and a later call can overwrite its contents.
const WrappedText& Label::get_layout() const {
    // Before it has a width a wrapping label measures as one line per paragraph, a better
    // first guess for its container than a letter per line.
    const TextWrapOptions o = options(autowrap_ && get_size().x > 0.0f ? get_size().x : 0.0f);
    const Font* font = get_theme_font();
    if (!cache_valid_ || font != cache_font_ || o.size != cache_options_.size || o.max_width != cache_options_.max_width ||
        o.line_spacing != cache_options_.line_spacing) {
        cache_ = wrap_text(font, text_, o);
        cache_options_ = o;
        cache_font_ = font;
        cache_valid_ = true;
    }
    return cache_;
}

float Label::get_text_height_at(float width) const {
    // Goes around the cache, so trying out other widths does not discard the layout on display.
    // The line limit still applies.
    return wrap_text(get_theme_font(), text_, options(width)).height;
}

glm::vec2 Label::get_minimum_size() const {
    const WrappedText& l = get_layout();
    // An empty label still holds one line, so rows do not collapse when the text is cleared.
    const Font* font = get_theme_font();
    const float one_line = font ? font->get_height(get_theme_font_size()) : 0.0f;
    const float h = std::max(l.height, one_line);
    // A wrapping label reports no width, so that it can be made narrower than its present text.
    return {autowrap_ ? 0.0f : l.width, h};
}

void Label::on_draw(Canvas& canvas) {
    Font* font = get_theme_font();
    if (!font || text_.empty()) return;
    const WrappedText& l = get_layout();
    const float size = get_theme_font_size();
    // This step must match the height formula in wrap_text, or centred and bottom-aligned text
    // would sit off its place.
    const float line_h = font->get_height(size) + get_theme_constant("line_spacing");
    float y = 0.0f;
    // Two lines of 20 with spacing 4 are 44 high; in a label 100 high they start at 28 and 52.
    // Text taller than the label gives a negative start and sticks out at the top.
    if (valign_ == VAlign::Center) y = (get_size().y - l.height) * 0.5f;
    if (valign_ == VAlign::Bottom) y = get_size().y - l.height;
    const glm::vec4 color = get_theme_color("font_color");
    const glm::vec4 outline_color = get_theme_color("font_outline_color");
    const float outline = get_theme_constant("outline_size");
    for (const TextLine& line : l.lines) {
        float x = 0.0f;
        if (halign_ == HAlign::Center) x = (get_size().x - line.width) * 0.5f;
        if (halign_ == HAlign::Right) x = get_size().x - line.width;
        // The font's ascent moves the position from the top of the line down to its baseline.
        canvas.draw_string(font, {x, y + font->get_ascent(size)}, line.text, size, color, outline, outline_color);
        y += line_h;
    }
}
