// label.h: Label, a block of text: font size, colour, outline size and colour, horizontal and
// vertical alignment, word wrap (long words broken) at the label's width, a line limit with
// an ellipsis cut at a word. Lets the pointer through by default.
// Theme (type "Label"): font, font_size, font_color, font_outline_color, outline_size,
// line_spacing. Minimum size: the text's size without wrapping; with wrapping no width and
// the wrapped height at the present width. Main thread only.
#pragma once
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/text_wrap.h"

class Label : public Control {
public:
    Label();
    explicit Label(std::string text);
    const char* get_class_name() const override { return "Label"; }
    const char* get_theme_type() const override { return "Label"; }

    void set_text(std::string text);
    const std::string& get_text() const { return text_; }
    void set_horizontal_alignment(HAlign a) { halign_ = a; queue_redraw(); }
    HAlign get_horizontal_alignment() const { return halign_; }
    void set_vertical_alignment(VAlign a) { valign_ = a; queue_redraw(); }
    VAlign get_vertical_alignment() const { return valign_; }
    void set_autowrap(bool on);
    bool has_autowrap() const { return autowrap_; }
    // <= 0: all lines. Past the limit the last line ends in "…".
    void set_max_lines_visible(int lines);
    int get_max_lines_visible() const { return max_lines_; }

    // The lines as shown at the present width.
    const WrappedText& get_layout() const;
    int get_line_count() const { return static_cast<int>(get_layout().lines.size()); }
    // The height the text would take wrapped at `width` (any label, wrapping or not).
    float get_text_height_at(float width) const;
    glm::vec2 get_minimum_size() const override;

protected:
    void on_draw(Canvas& canvas) override;
    void on_theme_changed() override { cache_valid_ = false; }

private:
    TextWrapOptions options(float width) const;

    std::string text_;
    HAlign halign_ = HAlign::Left;
    VAlign valign_ = VAlign::Top;
    bool autowrap_ = false;
    int max_lines_ = 0;
    mutable WrappedText cache_;
    mutable bool cache_valid_ = false;
    mutable TextWrapOptions cache_options_;
    mutable const Font* cache_font_ = nullptr;
};
