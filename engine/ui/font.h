// font.h: a TrueType font (the game's DejaVu Sans, with Cyrillic, «», the em dash) drawn at
// any size from signed-distance-field glyphs rasterised once at a base size into shared atlas
// pages (stb_truetype + stb_rect_pack). Measuring is exact and needs no GL: advances and
// kerning in floating point at the size asked for. Outlines up to about 0.35 of the size.
// Sizes and positions are in canvas units (view units for controls); y down, the baseline at
// the pen. Glyphs are rasterised on first use. Main thread only.
// Left out: shaping beyond pair kerning (no ligatures; Russian and Latin need none), bidi.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/canvas_draw_list.h"
#include "engine/render/canvas_texture.h"

class Font {
public:
    // Reads a .ttf file; nullptr and one warning "Font: ..." when it is missing or not a font.
    static std::shared_ptr<Font> load(const std::string& path);
    static std::shared_ptr<Font> from_memory(std::vector<uint8_t> data, std::string name);
    // The font over bytes others may hold too (Resources::read_file_shared); null is no font.
    static std::shared_ptr<Font> from_shared(std::shared_ptr<const std::vector<uint8_t>> data, std::string name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& get_name() const { return name_; }
    // Above and below the baseline (both positive), and the line height (their sum).
    float get_ascent(float size) const;
    float get_descent(float size) const;
    float get_height(float size) const { return get_ascent(size) + get_descent(size); }

    float get_advance(char32_t cp, float size) const;
    float get_kerning(char32_t left, char32_t right, float size) const;
    // Width of one line of UTF-8 text (newlines are not special here).
    float measure(std::string_view text, float size) const;
    bool has_glyph(char32_t cp) const;

    struct GlyphQuad {
        CanvasRect rect;  // where it lands, canvas units
        glm::vec2 uv0{0.0f}, uv1{0.0f};
        const CanvasTexture* page = nullptr;
    };
    // Walks the glyphs of one line whose baseline starts at `pen`; returns the end pen x.
    float shape_line(std::string_view text, float size, glm::vec2 pen,
                     const std::function<void(const GlyphQuad&)>& fn);
    // Adds one line of text as distance-field quads. `outline` extends past the glyph edge by
    // that many units; it is clamped to what the field holds.
    void draw_line(CanvasDrawList& list, std::string_view text, float size, glm::vec2 baseline, glm::vec4 color,
                   float outline = 0.0f, glm::vec4 outline_color = {0, 0, 0, 1});

    // The distance-field value range: outline widths in field units for a size.
    float outline_to_field(float outline, float size) const;
    size_t get_page_count() const { return pages_.size(); }

private:
    struct Glyph {
        int index = 0;
        float advance = 0.0f;  // font units
        bool rasterised = false;
        int page = -1;         // -1: nothing to draw (a space)
        int x = 0, y = 0, w = 0, h = 0;
        float xoff = 0.0f, yoff = 0.0f;  // base-size pixels, from the pen to the bitmap's corner
    };
    struct Impl;

    Font() = default;
    Glyph& glyph(char32_t cp) const;
    void rasterise(Glyph& g) const;
    float scale(float size) const;

    std::string name_;
    std::shared_ptr<const std::vector<uint8_t>> data_;
    std::unique_ptr<Impl> impl_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    mutable std::unordered_map<uint64_t, float> kerning_;  // font units by (left << 32 | right)
    mutable std::vector<std::unique_ptr<CanvasTexture>> pages_;
    float ascent_ = 0.0f, descent_ = 0.0f;  // font units, both positive
};
