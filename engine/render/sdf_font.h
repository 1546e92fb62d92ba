// sdf_font.h: a TrueType font as signed-distance glyphs in one atlas texture (stb_truetype),
// and the layout of UTF-8 text into glyph quads for 3D labels.
// Main thread. Glyphs are made on first use and go up at the next flush(), each its own
// rectangle; the atlas (one channel) lives on the GPU alone, and the CPU keeps only the fields
// of glyphs made since the last flush. Sizes are font pixels (the layout's unit); the atlas holds glyphs at
// `base_size` with `spread` pixels of distance around them (0.5 in the texture = the edge).
// Code points the font lacks draw as its missing glyph; a full atlas draws nothing more.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/render_types.h"

class RenderServer;

class SdfFont {
public:
    static constexpr int base_size = 32;
    static constexpr int spread = 12;
    static constexpr int atlas_size = 1024;

    struct Glyph {
        glm::vec2 uv0{0.0f}, uv1{0.0f};  // atlas corners (top left, bottom right)
        glm::vec2 size{0.0f};            // cell size in base pixels, spread included
        glm::vec2 offset{0.0f};          // cell's top left from the pen, base pixels, y down
        float advance = 0.0f;            // base pixels
    };

    SdfFont();
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    // False (no warning; the caller warns) when the bytes are not a font.
    bool load(std::vector<uint8_t> ttf_bytes);
    // The same over bytes others hold too (Resources::read_file_shared).
    bool load_shared(std::shared_ptr<const std::vector<uint8_t>> ttf_bytes);
    bool is_loaded() const;
    const Glyph& glyph(char32_t cp);
    float kerning(char32_t a, char32_t b) const;  // base pixels
    float ascent() const;       // base pixels above the baseline
    float line_height() const;  // base pixels, the font's own
    // Distance in the texture's 0..1 units per base pixel.
    static float distance_per_pixel() { return 0.5f / static_cast<float>(spread); }

    // The atlas texture (R8, distance in .r), made on a server's first flush with every glyph
    // known so far; later flushes send the new glyphs' rectangles. Needs the server ready.
    TextureHandle flush(RenderServer& server);
    // Bytes of glyph fields made and not yet flushed.
    size_t get_pending_bytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Text laid out for a label: quads in font pixels, x right and y up, centred on the origin.
struct TextLayoutOptions {
    float font_size = 32.0f;
    float line_spacing = 0.0f;   // extra font pixels between lines
    float width = 0.0f;          // wrap words within this many font pixels; 0 = no wrapping
    bool autowrap = false;
};

struct TextQuad {
    glm::vec2 lo, hi;    // corners in font pixels
    glm::vec2 uv_lo, uv_hi;  // uv of the lo and hi corners
};

struct TextLayout {
    std::vector<TextQuad> quads;
    glm::vec2 size{0.0f};  // the block's extent in font pixels
    int line_count = 0;
};

TextLayout layout_text(SdfFont& font, std::string_view utf8_text, const TextLayoutOptions& options);
