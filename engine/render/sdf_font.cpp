/*
 * Turns code points into signed-distance cells packed in rows of one atlas, and lays UTF-8 text
 * out as quads over those cells. After a successful load, glyph() makes a glyph on first request,
 * caches its metrics and queues its texels; flush() sends the queue to the render server.
 * layout_text() goes through glyph(), so text has to be laid out before the flush that should put
 * its glyphs into the texture. The cache, cell list, queue and pen in Impl belong together, and a
 * successful load restarts them all from empty.
 */
#include "engine/render/sdf_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/core/utf8.h"
#include "engine/render/render_server.h"

struct SdfFont::Impl {
    // `info` keeps raw pointers into these bytes, so they have to stay alive for as long as it is
    // used.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    stbtt_fontinfo info{};
    bool loaded = false;
    float scale = 1.0f;
    float ascent = 0.0f, descent = 0.0f, gap = 0.0f;
    std::unordered_map<char32_t, Glyph> glyphs;
    // Where each drawn glyph sits in the atlas, so a new server's atlas can be drawn again.
    struct Cell {
        char32_t cp;
        int x, y, w, h;
    };
    // Grows only at the back until the next load: Pending::cell is an index into it.
    std::vector<Cell> cells;
    // Glyphs made since the last flush: their fields wait here until they go up, then go.
    struct Pending {
        size_t cell;
        std::vector<uint8_t> texels;  // w × h, one byte each
    };
    std::vector<Pending> pending;
    // Top left of the next cell, and the tallest cell so far in the current row. Starting at 1 and
    // stepping one extra texel keeps a gap around cells, so filtering at one glyph's border does
    // not pick up its neighbour.
    int pen_x = 1, pen_y = 1, row_h = 0;
    // Once set it stays set until the next load; smaller glyphs that might still fit are not
    // tried.
    bool full = false;
    TextureHandle texture;
    uint64_t texture_serial = 0;  // the server that holds it (0: none)
    bool reload = false;          // the texture holds another load's glyphs: free it

    // The field of `cp` at the base size (w × h bytes), empty when it draws nothing.
    std::vector<uint8_t> field(char32_t cp, int* w, int* h, int* xo, int* yo) const {
        *w = *h = *xo = *yo = 0;
        // The edge is stored as 128 and the value falls by 128 / 12 ≈ 10.67 per pixel going out,
        // so it reaches 0 just at the cell's padding of `spread` pixels.
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), spread, 128,
                                                   128.0f / static_cast<float>(spread), w, h, xo, yo);
        std::vector<uint8_t> out;
        // stb returns null for a glyph without an outline, such as a space; the sizes then stay at
        // the zeros set above.
        if (sdf && *w > 0 && *h > 0) out.assign(sdf, sdf + static_cast<size_t>(*w) * static_cast<size_t>(*h));
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        return out;
    }
};

SdfFont::SdfFont() : impl_(std::make_unique<Impl>()) {}
SdfFont::~SdfFont() = default;

bool SdfFont::load(std::vector<uint8_t> ttf_bytes) {
    return load_shared(std::make_shared<const std::vector<uint8_t>>(std::move(ttf_bytes)));
}

bool SdfFont::load_shared(std::shared_ptr<const std::vector<uint8_t>> ttf_bytes) {
    Impl& d = *impl_;
    // A null pointer becomes an empty buffer, so the size test below can read it and fail the
    // load.
    d.bytes = ttf_bytes ? std::move(ttf_bytes) : std::make_shared<const std::vector<uint8_t>>();
    // Cleared before the checks: the old bytes may be gone by now, so `info` must not be used if
    // this load fails.
    d.loaded = false;
    // 12 bytes is the fixed header of a TrueType file; anything shorter cannot be looked into.
    if (d.bytes->size() < 12) return false;
    const int offset = stbtt_GetFontOffsetForIndex(d.bytes->data(), 0);
    if (offset < 0 || !stbtt_InitFont(&d.info, d.bytes->data(), offset)) return false;
    // Makes ascent minus descent equal base_size. With 1900 and -500 font units the scale is 32 /
    // 2400 ≈ 0.0133, so the ascent is about 25.3 pixels and the descent about -6.7.
    d.scale = stbtt_ScaleForPixelHeight(&d.info, static_cast<float>(base_size));
    int a = 0, de = 0, g = 0;
    stbtt_GetFontVMetrics(&d.info, &a, &de, &g);
    d.ascent = static_cast<float>(a) * d.scale;
    d.descent = static_cast<float>(de) * d.scale;
    d.gap = static_cast<float>(g) * d.scale;
    // This also drops blank glyphs cached while no font was loaded.
    d.glyphs.clear();
    d.cells.clear();
    d.pending.clear();
    d.pen_x = d.pen_y = 1;
    d.row_h = 0;
    d.full = false;
    // Freeing the old texture needs its server, so that waits for flush(). A serial of 0 means no
    // texture was ever made.
    d.reload = d.texture_serial != 0;
    d.loaded = true;
    return true;
}

bool SdfFont::is_loaded() const { return impl_->loaded; }

// The reference points into the map: later glyph() calls leave it valid, a successful load does
// not.
const SdfFont::Glyph& SdfFont::glyph(char32_t cp) {
    Impl& d = *impl_;
    auto it = d.glyphs.find(cp);
    if (it != d.glyphs.end()) return it->second;
    Glyph g;
    if (!d.loaded) return d.glyphs[cp] = g;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&d.info, static_cast<int>(cp), &adv, &lsb);
    // Set before any atlas work, so a glyph that finds no room still takes its space in a line.
    g.advance = static_cast<float>(adv) * d.scale;
    int w = 0, h = 0, xo = 0, yo = 0;
    std::vector<uint8_t> texels = d.full ? std::vector<uint8_t>() : d.field(cp, &w, &h, &xo, &yo);
    if (!texels.empty() && !d.full) {
        // Starts a new row when the cell and its gap would pass the right side: at pen_x 990 a 40
        // wide cell needs 990 + 40 + 1 = 1031 > 1024.
        if (d.pen_x + w + 1 > atlas_size) {
            d.pen_x = 1;
            d.pen_y += d.row_h + 1;
            d.row_h = 0;
        }
        if (d.pen_y + h + 1 > atlas_size) {
            d.full = true;
        } else {
            d.cells.push_back({cp, d.pen_x, d.pen_y, w, h});
            d.pending.push_back({d.cells.size() - 1, std::move(texels)});
            const float inv = 1.0f / static_cast<float>(atlas_size);
            // A 40 wide cell at pen_x 1 spans u from 1/1024 to 41/1024.
            g.uv0 = glm::vec2(static_cast<float>(d.pen_x), static_cast<float>(d.pen_y)) * inv;
            g.uv1 = glm::vec2(static_cast<float>(d.pen_x + w), static_cast<float>(d.pen_y + h)) * inv;
            g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
            g.offset = glm::vec2(static_cast<float>(xo), static_cast<float>(yo));
            d.pen_x += w + 1;
            d.row_h = std::max(d.row_h, h);
        }
    }
    // Glyphs without a cell are cached too, with size 0, which layout_text() takes as nothing to
    // draw.
    return d.glyphs[cp] = g;
}

float SdfFont::kerning(char32_t a, char32_t b) const {
    if (!impl_->loaded) return 0.0f;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b))) *
           impl_->scale;
}

float SdfFont::ascent() const { return impl_->ascent; }
// The descent is negative, below the baseline, so subtracting it adds to the height.
float SdfFont::line_height() const { return impl_->ascent - impl_->descent + impl_->gap; }

TextureHandle SdfFont::flush(RenderServer& server) {
    Impl& d = *impl_;
    // Queued texels stay queued here and go up with a later flush.
    if (!d.loaded || !server.is_ready()) return {};
    // A texture made on another server is not freed here; its handle means nothing to this one and
    // is just replaced.
    if (d.reload && d.texture_serial == server.get_serial()) server.texture_free(d.texture);
    // A size of 0 is the server's answer for a handle it no longer knows.
    if (d.reload || d.texture_serial != server.get_serial() || server.texture_get_size(d.texture).x == 0) {
        d.reload = false;
        // A new server (or its texture gone): every glyph drawn so far goes up again, its field
        // made anew from the font rather than kept on the CPU all the while.
        d.texture = server.texture_create_r8(atlas_size, atlas_size, nullptr);
        d.texture_serial = server.get_serial();
        // Cells still in the queue have their texels already; marking them avoids making and
        // sending those fields twice.
        std::vector<bool> waiting(d.cells.size(), false);
        for (const Impl::Pending& p : d.pending) waiting[p.cell] = true;
        for (size_t i = 0; i < d.cells.size(); ++i) {
            if (waiting[i]) continue;
            int w = 0, h = 0, xo = 0, yo = 0;
            std::vector<uint8_t> texels = d.field(d.cells[i].cp, &w, &h, &xo, &yo);
            // The rectangle was fixed when the glyph was first packed, so texels of another size
            // would not match what the upload reads.
            if (w == d.cells[i].w && h == d.cells[i].h) d.pending.push_back({i, std::move(texels)});
        }
    }
    for (const Impl::Pending& p : d.pending) {
        const Impl::Cell& c = d.cells[p.cell];
        server.texture_update_rect(d.texture, c.x, c.y, c.w, c.h, p.texels.data());
    }
    // Swapping with an empty vector gives back the queue's own storage as well, which clear()
    // would keep.
    std::vector<Impl::Pending>().swap(d.pending);
    return d.texture;
}

size_t SdfFont::get_pending_bytes() const {
    size_t n = 0;
    // Capacity rather than size, so the count is the memory really held.
    for (const Impl::Pending& p : impl_->pending) n += p.texels.capacity();
    return n;
}

namespace {

struct Word {
    std::u32string cps;
    float width = 0.0f;  // font pixels
};

}  // namespace

TextLayout layout_text(SdfFont& font, std::string_view utf8_text, const TextLayoutOptions& options) {
    TextLayout out;
    // From base pixels to the requested size: font_size 48 gives 1.5.
    const float k = options.font_size / static_cast<float>(SdfFont::base_size);
    const std::u32string text = utf8::decode(utf8_text);
    // Break into lines: explicit breaks always, spaces when a wrap width is given.
    std::vector<std::u32string> lines;
    std::u32string current;
    float current_w = 0.0f;
    // Width with kerning between neighbours inside `s` only; a pair split over two strings is not
    // counted.
    const auto advance_of = [&](const std::u32string& s) {
        float w = 0.0f;
        for (size_t i = 0; i < s.size(); ++i) {
            w += font.glyph(s[i]).advance;
            if (i + 1 < s.size()) w += font.kerning(s[i], s[i + 1]);
        }
        return w * k;
    };
    const bool wrap = options.autowrap && options.width > 0.0f;
    size_t i = 0;
    // Runs one step past the end so the last line is pushed too: "a\n" gives the lines "a" and "".
    while (i <= text.size()) {
        if (i == text.size() || text[i] == U'\n') {
            lines.push_back(current);
            current.clear();
            current_w = 0.0f;
            ++i;
            continue;
        }
        // Next word with its leading spaces.
        size_t j = i;
        while (j < text.size() && text[j] == U' ') ++j;
        while (j < text.size() && text[j] != U' ' && text[j] != U'\n') ++j;
        std::u32string word = text.substr(i, j - i);
        const float w = advance_of(word);
        // A word too wide for the width still goes on an empty line whole, so it overflows rather
        // than being split. With width 100, a line at 70 and a word of 40 make 110, which breaks.
        if (wrap && !current.empty() && current_w + w > options.width) {
            lines.push_back(current);
            size_t s = 0;
            while (s < word.size() && word[s] == U' ') ++s;
            word = word.substr(s);
            current = word;
            // Measured again because the spaces at the break were dropped.
            current_w = advance_of(word);
        } else {
            current += word;
            current_w += w;
        }
        i = j;
    }
    if (text.empty()) lines.assign(1, {});
    const float line_h = font.line_height() * k + options.line_spacing;
    out.line_count = static_cast<int>(lines.size());
    float max_w = 0.0f;
    std::vector<float> widths;
    for (const auto& line : lines) {
        // Measured afresh, since the running width leaves out kerning where words join.
        widths.push_back(advance_of(line));
        max_w = std::max(max_w, widths.back());
    }
    // line_h includes the spacing, but n lines have n - 1 gaps: two lines of 40 with spacing 5
    // give 2 × 45 - 5 = 85.
    const float block_h = line_h * static_cast<float>(lines.size()) - options.line_spacing;
    out.size = {max_w, std::max(0.0f, block_h)};
    // Centred block: top at +block_h/2, each line centred on x = 0.
    for (size_t l = 0; l < lines.size(); ++l) {
        float pen = -widths[l] * 0.5f;
        // With block_h 85, line_h 45 and a scaled ascent of 30, the baselines fall at 12.5 and
        // -32.5.
        const float baseline = block_h * 0.5f - static_cast<float>(l) * line_h - font.ascent() * k;
        const std::u32string& line = lines[l];
        for (size_t c = 0; c < line.size(); ++c) {
            const SdfFont::Glyph& g = font.glyph(line[c]);
            if (g.size.x > 0.0f) {
                TextQuad q;
                // Glyph offsets run y down and the layout y up, hence the flipped signs: offset
                // -20 and height 30 at k = 1 span baseline - 10 to baseline + 20. The lower corner
                // therefore takes uv1.y.
                q.lo = {pen + g.offset.x * k, baseline - (g.offset.y + g.size.y) * k};
                q.hi = {pen + (g.offset.x + g.size.x) * k, baseline - g.offset.y * k};
                q.uv_lo = {g.uv0.x, g.uv1.y};
                q.uv_hi = {g.uv1.x, g.uv0.y};
                out.quads.push_back(q);
            }
            pen += g.advance * k;
            if (c + 1 < line.size()) pen += font.kerning(line[c], line[c + 1]) * k;
        }
    }
    return out;
}
