/*
 * Breaks text into measured lines. wrap_text splits it at newlines, wraps each paragraph into one
 * shared list, applies the line limit to the whole list, and only then takes the total width and
 * height, so these describe the lines that are kept. Widths are measured on the finished strings,
 * because callers align lines by them.
 */
#include "engine/ui/text_wrap.h"

#include <algorithm>

#include "engine/core/utf8.h"
#include "engine/ui/font.h"

namespace {

constexpr std::string_view ellipsis_text = "…";

// Empty pieces are kept, so there is always one more piece than separators, and empty text gives
// one empty piece. That is how blank lines survive. The views point into the given text and must
// not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(sep, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Wraps one paragraph (no newlines) greedily into `out`.
void wrap_paragraph(const Font& font, std::string_view para, float size, float max_width, std::vector<TextLine>& out) {
    if (max_width <= 0.0f) {
        // Without a width the paragraph keeps its spaces as they are, whereas the wrapping path
        // below joins words with single spaces.
        out.push_back({std::string(para), font.measure(para, size)});
        return;
    }
    std::string line;
    float line_w = 0.0f;
    auto flush = [&]() {
        out.push_back({line, line_w});
        line.clear();
        line_w = 0.0f;
    };
    // Stays false for a paragraph without words, so that the end of the function still emits one
    // blank line for it.
    bool any = false;
    for (std::string_view word : split(para, ' ')) {
        if (word.empty()) continue;
        any = true;
        if (!line.empty()) {
            std::string candidate = line + " ";
            candidate += word;
            const float w = font.measure(candidate, size);
            if (w <= max_width) {
                line = std::move(candidate);
                line_w = w;
                continue;
            }
            flush();
        }
        float w = font.measure(word, size);
        // A word wider than the line is broken between letters, at least one per line.
        while (w > max_width) {
            // Tries ever longer prefixes, moving by whole UTF-8 characters so that none is split;
            // fit is the byte length of the longest prefix that is not too wide.
            size_t pos = 0, fit = 0;
            while (pos < word.size()) {
                size_t next = pos;
                utf8::next(word, next);
                if (font.measure(word.substr(0, next), size) > max_width) break;
                pos = next;
                fit = pos;
            }
            // Takes one character even if it is too wide by itself; otherwise the word would never
            // get shorter and the loop would not end.
            if (fit == 0) utf8::next(word, fit);
            line = std::string(word.substr(0, fit));
            line_w = font.measure(line, size);
            word = word.substr(fit);
            // When the word is used up its last piece stays in the open line, so the next word may
            // still join it.
            if (word.empty()) break;
            flush();
            w = font.measure(word, size);
        }
        if (!word.empty()) {
            line = std::string(word);
            line_w = w;
        }
    }
    if (!line.empty() || !any) flush();
}

// The last kept line with its tail cut at a word so that it and the ellipsis fit.
TextLine cut_line(const Font& font, std::string text, float size, float max_width) {
    auto fits = [&](const std::string& t) {
        return max_width <= 0.0f || font.measure(t + std::string(ellipsis_text), size) <= max_width;
    };
    while (!fits(text)) {
        const size_t space = text.find_last_of(' ');
        // A space at index 0 does not count as a cut point, since cutting there would leave
        // nothing.
        if (space != std::string::npos && space > 0) {
            text.resize(space);
        } else {
            // One word left that is still too long: drop letters.
            const size_t n = utf8::length(text);
            // The last letter stays even when it and the ellipsis are too wide, which also ends
            // the loop.
            if (n <= 1) break;
            text = utf8::left(text, n - 1);
        }
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == '.')) text.pop_back();
    // Trailing spaces, commas and full stops are gone by now: "Hello, world" cut back to "Hello,"
    // becomes "Hello…".
    text += ellipsis_text;
    return {text, font.measure(text, size)};
}

}  // namespace

WrappedText wrap_text(const Font* font, std::string_view text, const TextWrapOptions& o) {
    WrappedText out;
    if (!font || !(o.size > 0.0f)) return out;
    for (std::string_view para : split(text, '\n')) wrap_paragraph(*font, para, o.size, o.max_width, out.lines);
    if (o.max_lines > 0 && out.lines.size() > static_cast<size_t>(o.max_lines)) {
        out.cut = true;
        const size_t keep = static_cast<size_t>(o.max_lines);
        // The last kept line ends in the ellipsis, losing whole words from its end until both fit.
        std::string last = out.lines[keep - 1].text;
        out.lines.resize(keep);
        if (o.ellipsis) out.lines.back() = cut_line(*font, last, o.size, o.max_width);
    }
    for (const TextLine& l : out.lines) out.width = std::max(out.width, l.width);
    const size_t n = out.lines.size();
    // Spacing goes only between lines: three lines of 20 with spacing 4 make 60 + 8 = 68.
    out.height = static_cast<float>(n) * font->get_height(o.size) +
                 (n > 1 ? static_cast<float>(n - 1) * o.line_spacing : 0.0f);
    return out;
}
