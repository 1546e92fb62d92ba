/*
 * Turns a TrueType font's bytes into measured and drawn text on top of stb_truetype and
 * stb_rect_pack. Both load and from_memory end in from_shared, which checks the bytes and reads
 * the line metrics. Measuring goes through glyph() and get_kerning(), which cache values in font
 * units and multiply by scale(size), so one entry serves every size. Drawing runs from draw_line
 * through shape_line to rasterise, which makes a code point's distance field at its first use and
 * packs it into an atlas page. These const lookups fill mutable caches without locking, so calls
 * must stay on one thread.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/core/utf8.h"

// The implementations stay private to this file, so no other module's copy can clash.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace {

// The field is rasterised at this size with this much room around each glyph: enough for an
// outline of 0.35 of the size plus the smoothing edge.
constexpr float base_px = 48.0f;
constexpr int pad_px = 19;
// Field value on the glyph's edge; larger values lie inside. With the scale below, a texel 19
// pixels outside gets 128 - 127 = 1, so the range runs out just as the padding ends. A change to
// these numbers also moves the limit in outline_to_field.
constexpr int on_edge = 128;
constexpr float dist_scale = 127.0f / static_cast<float>(pad_px);  // field steps per base pixel
constexpr int page_size = 1024;

}  // namespace

struct Font::Impl {
    stbtt_fontinfo info{};
    float base_scale = 1.0f;
    float em_scale = 1.0f;  // font units to pixels for a size of 1
    struct Page {
        stbrp_context ctx{};
        std::vector<stbrp_node> nodes;
    };
    // Runs parallel to pages_: packer i tracks the free room of texture i, so both must grow
    // together. Held by pointer because a stbrp_context points into itself and into nodes, and
    // moving it would leave those pointers stale.
    std::vector<std::unique_ptr<Page>> packers;
};

std::shared_ptr<Font> Font::load(const std::string& path) {
    std::shared_ptr<const std::vector<uint8_t>> data = Resources::read_file_shared(path);
    if (!data) {
        log_warning(str_printf("Font: cannot read %s", path.c_str()));
        return nullptr;
    }
    return from_shared(std::move(data), path);
}

std::shared_ptr<Font> Font::from_memory(std::vector<uint8_t> data, std::string name) {
    return from_shared(std::make_shared<const std::vector<uint8_t>>(std::move(data)), std::move(name));
}

std::shared_ptr<Font> Font::from_shared(std::shared_ptr<const std::vector<uint8_t>> data, std::string name) {
    // Null becomes an empty buffer, which fails the size test below and so takes the ordinary
    // warning path.
    if (!data) data = std::make_shared<const std::vector<uint8_t>>();
    std::shared_ptr<Font> font(new Font());
    font->name_ = std::move(name);
    font->data_ = std::move(data);
    font->impl_ = std::make_unique<Impl>();
    Impl& impl = *font->impl_;
    // impl.info keeps pointing into these bytes, so data_ has to live as long as impl_. The size
    // test comes first because counting the fonts of a collection reads its first 12 bytes.
    const auto* bytes = font->data_->data();
    // stbtt trusts its offsets; check the header and the tables it walks before handing it over.
    if (font->data_->size() < 12 || stbtt_GetNumberOfFonts(bytes) < 1) {
        log_warning(str_printf("Font: %s is not a TrueType font", font->name_.c_str()));
        return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || static_cast<size_t>(offset) >= font->data_->size() ||
        !stbtt_InitFont(&impl.info, bytes, offset)) {
        log_warning(str_printf("Font: %s is not a TrueType font", font->name_.c_str()));
        return nullptr;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.info, &asc, &desc, &gap);
    font->ascent_ = static_cast<float>(asc);
    // stb_truetype reports the descent as negative below the baseline; the sign is flipped so that
    // get_height can add the two.
    font->descent_ = static_cast<float>(-desc);
    impl.base_scale = stbtt_ScaleForMappingEmToPixels(&impl.info, base_px);
    impl.em_scale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    return font;
}

Font::~Font() = default;

// Font units to canvas units: with 2048 units per em, an advance of 1024 at size 24 gives 1024 *
// 24 / 2048 = 12. A negative size measures as zero.
float Font::scale(float size) const { return impl_->em_scale * std::max(size, 0.0f); }
float Font::get_ascent(float size) const { return ascent_ * scale(size); }
float Font::get_descent(float size) const { return descent_ * scale(size); }

// The returned reference survives later insertions, since unordered_map does not move its elements
// when it rehashes. A code point the font lacks is cached too, with index 0, the font's
// missing-glyph shape.
Font::Glyph& Font::glyph(char32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    g.index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, g.index, &adv, &lsb);
    g.advance = static_cast<float>(adv);
    return glyphs_.emplace(cp, g).first->second;
}

bool Font::has_glyph(char32_t cp) const { return glyph(cp).index != 0; }

float Font::get_advance(char32_t cp, float size) const { return glyph(cp).advance * scale(size); }

float Font::get_kerning(char32_t left, char32_t right, float size) const {
    // The kerning tables are walked per pair; measuring and wrapping ask for the same pairs
    // over and over, so each pair is looked up once.
    const uint64_t key = static_cast<uint64_t>(left) << 32 | static_cast<uint64_t>(right);
    auto it = kerning_.find(key);
    if (it == kerning_.end()) {
        const int a = glyph(left).index, b = glyph(right).index;
        it = kerning_.emplace(key, static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, a, b))).first;
    }
    return it->second * scale(size);
}

float Font::measure(std::string_view text, float size) const {
    float w = 0.0f;
    size_t pos = 0;
    char32_t prev = 0;
    while (pos < text.size()) {
        const char32_t cp = utf8::next(text, pos);
        if (prev) w += get_kerning(prev, cp, size);
        w += get_advance(cp, size);
        prev = cp;
    }
    return w;
}

void Font::rasterise(Glyph& g) const {
    // Set before any early return, so a blank or oversized glyph keeps page -1 and is not tried
    // again on every draw.
    g.rasterised = true;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->base_scale, g.index, pad_px, on_edge, dist_scale, &w,
                                           &h, &xoff, &yoff);
    if (!sdf || w <= 0 || h <= 0) {
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        return;  // blank glyph (space)
    }
    // One texel of gap keeps neighbours from bleeding into each other under filtering.
    stbrp_rect r{};
    r.w = w + 1;
    r.h = h + 1;
    int page = -1;
    // Older pages are tried first, so small glyphs can still fill gaps left there.
    for (size_t i = 0; i < impl_->packers.size(); ++i) {
        if (stbrp_pack_rects(&impl_->packers[i]->ctx, &r, 1) && r.was_packed) {
            page = static_cast<int>(i);
            break;
        }
    }
    if (page < 0) {
        auto p = std::make_unique<Impl::Page>();
        // One node per pixel of page width lets the packer work without rounding widths up. The
        // nodes must be sized before the init call, which keeps a pointer to them.
        p->nodes.resize(page_size);
        stbrp_init_target(&p->ctx, page_size, page_size, p->nodes.data(), page_size);
        impl_->packers.push_back(std::move(p));
        pages_.push_back(std::make_unique<CanvasTexture>(page_size, page_size, CanvasTextureFormat::R8,
                                                         std::vector<uint8_t>(page_size * page_size, 0)));
        page = static_cast<int>(pages_.size() - 1);
        if (!stbrp_pack_rects(&impl_->packers.back()->ctx, &r, 1) || !r.was_packed) {
            stbtt_FreeSDF(sdf, nullptr);
            return;  // larger than a page: drawn as nothing
        }
    }
    CanvasTexture& tex = *pages_[static_cast<size_t>(page)];
    std::vector<uint8_t>& px = tex.edit_pixels();
    // The bitmap's rows are w bytes apart, the page's 1024: a glyph packed at x 10, y 2 starts at
    // byte 2 * 1024 + 10 = 2058.
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(r.y + y) * page_size + static_cast<size_t>(r.x)], sdf + y * w,
                    static_cast<size_t>(w));
    tex.mark_changed(r.x, r.y, w, h);
    stbtt_FreeSDF(sdf, nullptr);
    g.page = page;
    g.x = r.x;
    g.y = r.y;
    g.w = w;
    g.h = h;
    g.xoff = static_cast<float>(xoff);
    g.yoff = static_cast<float>(yoff);
}

float Font::shape_line(std::string_view text, float size, glm::vec2 pen,
                       const std::function<void(const GlyphQuad&)>& fn) {
    // Bitmap sizes and offsets are in pixels at size 48, so at size 24 they are halved. Advances
    // are in font units and go through scale() instead.
    const float k = size / base_px;
    size_t pos = 0;
    char32_t prev = 0;
    while (pos < text.size()) {
        const char32_t cp = utf8::next(text, pos);
        // Same kerning and advance steps as measure(), so a change to one must be made in the
        // other or measured widths stop matching drawn text.
        if (prev) pen.x += get_kerning(prev, cp, size);
        Glyph& g = glyph(cp);
        if (!g.rasterised && cp != ' ') rasterise(g);
        if (g.page >= 0) {
            GlyphQuad q;
            q.rect.position = pen + glm::vec2(g.xoff, g.yoff) * k;
            q.rect.size = glm::vec2(static_cast<float>(g.w), static_cast<float>(g.h)) * k;
            q.uv0 = glm::vec2(static_cast<float>(g.x), static_cast<float>(g.y)) / static_cast<float>(page_size);
            q.uv1 = glm::vec2(static_cast<float>(g.x + g.w), static_cast<float>(g.y + g.h)) /
                    static_cast<float>(page_size);
            // Stays valid while further pages are added, as pages_ holds pointers, but not beyond
            // the font's own life.
            q.page = pages_[static_cast<size_t>(g.page)].get();
            fn(q);
        }
        pen.x += g.advance * scale(size);
        prev = cp;
    }
    return pen.x;
}

float Font::outline_to_field(float outline, float size) const {
    if (!(outline > 0.0f) || !(size > 0.0f)) return 0.0f;
    // Units at this size -> base pixels -> field steps (0..255) -> 0..1.
    const float field = outline * base_px / size * dist_scale / 255.0f;
    // An outline of 2 at size 24 is 4 base pixels, or about 0.105. The edge sits at 128 / 255,
    // about 0.502, so the cap of 0.47 keeps the widest outline inside the stored range; it is
    // reached at about 0.37 of the size.
    return std::min(field, 0.47f);
}

void Font::draw_line(CanvasDrawList& list, std::string_view text, float size, glm::vec2 baseline, glm::vec4 color,
                     float outline, glm::vec4 outline_color) {
    if (!(size > 0.0f) || text.empty()) return;
    const float field = outline_to_field(outline, size);
    static const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
    // Shapes the whole line once in a single colour; sdf is how far the edge is pushed outwards, 0
    // for the plain fill.
    auto pass = [&](uint32_t c, float sdf) {
        CanvasVertex v[4];
        for (CanvasVertex& q : v) {
            q.color = c;
            q.outline = c;
            q.sdf = sdf;
        }
        shape_line(text, size, baseline, [&](const GlyphQuad& q) {
            const glm::vec2 a = q.rect.position, b = q.rect.end();
            v[0].pos = a;
            v[0].uv = q.uv0;
            v[1].pos = {b.x, a.y};
            v[1].uv = {q.uv1.x, q.uv0.y};
            v[2].pos = b;
            v[2].uv = q.uv1;
            v[3].pos = {a.x, b.y};
            v[3].uv = {q.uv0.x, q.uv1.y};
            list.add_mesh(q.page, v, idx);
        });
    };
    // Every outline first, then every fill: a glyph's outline never covers its neighbour.
    if (field > 0.0f && outline_color.a > 0.0f) pass(pack_color(outline_color), field);
    pass(pack_color(color), 0.0f);
}
