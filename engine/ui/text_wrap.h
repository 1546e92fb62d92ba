// text_wrap.h: lines of text for a width: word wrap that also breaks words too long for a
// line, explicit line breaks, and a line limit whose last line is cut at a word and ends in
// an ellipsis. Sizes in the font's canvas units. Pure measuring: no GL, main thread (fonts
// rasterise nothing here).
#pragma once
#include <string>
#include <string_view>
#include <vector>

class Font;

struct TextLine {
    std::string text;
    float width = 0.0f;
};

struct WrappedText {
    std::vector<TextLine> lines;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // lines × line height + spacing between them
    bool cut = false;     // the line limit dropped text
};

struct TextWrapOptions {
    float size = 46.0f;
    float max_width = 0.0f;  // <= 0: no wrapping, only explicit breaks
    int max_lines = 0;       // <= 0: no limit
    bool ellipsis = true;    // end a cut last line in "…"
    float line_spacing = 0.0f;
};

// A missing font gives an empty layout.
WrappedText wrap_text(const Font* font, std::string_view text, const TextWrapOptions& options);
