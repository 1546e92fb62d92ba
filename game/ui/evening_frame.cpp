/*
 * Chooses, prepares and paints the evening's background picture. show_kind resolves a file, takes
 * the picture and its blurred copy and restarts the fade; on_process moves the fade on and
 * switches itself off at the end. on_draw reads that state and paints in layers: night colour,
 * picture, shade. Blurred copies are shared between frames through a cache keyed by path.
 */
#include "game/ui/evening_frame.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/render/canvas_texture.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "game/ui/hero_face.h"

namespace {

// While the frame shows the picture; a page shown again after that blurs it again.
struct Cached {
    // Weak, so the cache never keeps a blur alive: when the last frame holding it lets go, lock()
    // fails and blur_for makes it again.
    std::weak_ptr<CanvasTexture> blur;
    bool none = false;  // the picture gave none
};

std::map<std::string, Cached, std::less<>>& blur_cache() {
    static std::map<std::string, Cached, std::less<>> cache;
    return cache;
}

// Returns the live blur, or null at once for a path marked `none`; otherwise computes it. Pictures
// in a format other than Rgba8 get no blur and are marked, so they are not tried again until the
// cache is cleared.
std::shared_ptr<CanvasTexture> blur_for(const std::string& path, const CanvasTexture& picture) {
    auto& cache = blur_cache();
    auto it = cache.find(path);
    if (it != cache.end()) {
        if (it->second.none) return nullptr;
        if (auto alive = it->second.blur.lock()) return alive;
    }
    std::shared_ptr<CanvasTexture> blur;
    if (picture.get_format() == CanvasTextureFormat::Rgba8) {
        const Image img = Image::from_rgba(picture.get_width(), picture.get_height(), picture.get_pixels());
        const Image small = EveningFrame::blur_of(img);
        if (!small.is_empty()) blur = small.to_texture();
    }
    // An expired pointer and a missing blur both look null, so the flag has to tell them apart:
    // expired is remade, missing is not.
    cache[path] = Cached{blur, blur == nullptr};
    return blur;
}

}  // namespace

EveningFrame::EveningFrame() {
    set_name("EveningFrame");
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
}

// Repeated halving averages the detail away cheaply before the last resize. A 640x1280 picture
// goes down to 40x80, where the width no longer exceeds 40, and is then resized to 20x40. The
// lower bound of 2 matters for very flat pictures: 1000x20 would otherwise round to a height of 0.
Image EveningFrame::blur_of(const Image& picture) {
    if (picture.is_empty()) return Image();
    Image img = picture;
    while (img.get_width() > 2 * BLUR_SIDE && img.get_height() > 2 * BLUR_SIDE) img = img.halved();
    const int h = std::max(2, static_cast<int>(std::lround(static_cast<double>(BLUR_SIDE) * img.get_height() /
                                                           img.get_width())));
    return img.resized(BLUR_SIDE, h);
}

void EveningFrame::clear_cache_for_testing() { blur_cache().clear(); }

void EveningFrame::show_kind(std::string_view k, int variant) {
    kind = "table";
    for (std::string_view known : KINDS)
        if (k == known) kind = std::string(known);
    Resources& res = Resources::get();
    std::string path;
    // File numbers start at 1, so variant 0 of "bed" looks for bed_1.jpg; the default of -1 goes
    // straight to bed.jpg.
    if (variant >= 0) {
        const std::string numbered = folder + kind + "_" + std::to_string(variant + 1) + ".jpg";
        if (res.exists(numbered)) path = numbered;
    }
    if (path.empty() && res.exists(folder + kind + ".jpg")) path = folder + kind + ".jpg";
    path_ = path;
    picture_ = path.empty() ? nullptr : HeroFace::cached_picture(path, true);
    // A file that exists but gives no picture counts as none, so picture_path() is non-empty only
    // while there was something to show.
    if (!picture_) path_.clear();
    blur_ = picture_ ? blur_for(path_, *picture_) : nullptr;
    shown_ = true;
    fade_ = 0.0;
    set_process(true);
    queue_redraw();
}

void EveningFrame::release() {
    picture_.reset();
    blur_.reset();
    queue_redraw();
}

// A 1080x1920 picture has aspect 0.5625, so the limit is 0.63: a 1200x1920 frame (0.625) is still
// cropped, a 1920x1080 one is wide. Always false without a picture, which lets picture_rect() use
// picture_ unchecked after asking.
bool EveningFrame::is_wide() const {
    const glm::vec2 size = get_size();
    if (!picture_ || size.y <= 0.0f || picture_->get_height() <= 0) return false;
    const float aspect = static_cast<float>(picture_->get_width()) / static_cast<float>(picture_->get_height());
    return size.x / size.y > aspect * WIDE_AT;
}

CanvasRect EveningFrame::picture_rect() const {
    const glm::vec2 size = get_size();
    if (!is_wide()) return {{0.0f, 0.0f}, size};
    // Full height, width by the picture's aspect: a 1080x1920 picture in a 1920x1080 frame is
    // 607.5 wide and starts at x = 656.25.
    const float w = size.y * static_cast<float>(picture_->get_width()) / static_cast<float>(picture_->get_height());
    return {{(size.x - w) * 0.5f, 0.0f}, {w, size.y}};
}

CanvasRect EveningFrame::cover_source() const {
    if (!picture_) return {};
    const glm::vec2 size = get_size();
    const glm::vec2 pic = picture_->get_size();
    if (size.x <= 0.0f || size.y <= 0.0f || pic.x <= 0.0f || pic.y <= 0.0f) return {};
    // The larger ratio makes the picture cover both sides. For a 1080x1920 picture in a 1080x1600
    // frame s is 1, the region is 1080x1600, and of the 320 spare rows 30 % (96) are cut from the
    // top.
    const float s = std::max(size.x / pic.x, size.y / pic.y);
    // Rounding could push the region a hair past the picture; the min keeps pic - region from
    // going negative, which the clamp below needs as its upper bound.
    const glm::vec2 region = glm::min(size / s, pic);
    const glm::vec2 corner = glm::clamp((pic - region) * FOCUS, glm::vec2(0.0f), pic - region);
    return {corner, region};
}

void EveningFrame::on_enter_tree() {
    set_mouse_filter(MouseFilter::Ignore);
    set_clip_contents(true);
    set_process(false);
    // The ramp is built once and kept over re-entries. Its 64 rows hold the same night colour and
    // only the alpha grows, from 0 to about 199 of 255, so stretching it never shifts the hue.
    if (!ramp_) {
        std::vector<uint8_t> px(4 * 64 * 4);
        for (int y = 0; y < 64; ++y) {
            const float a = SHADE_ALPHA * static_cast<float>(y) / 63.0f;
            for (int x = 0; x < 4; ++x) {
                uint8_t* p = &px[static_cast<size_t>((y * 4 + x) * 4)];
                p[0] = static_cast<uint8_t>(std::lround(NIGHT.r * 255.0f));
                p[1] = static_cast<uint8_t>(std::lround(NIGHT.g * 255.0f));
                p[2] = static_cast<uint8_t>(std::lround(NIGHT.b * 255.0f));
                p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
            }
        }
        ramp_ = std::make_shared<CanvasTexture>(4, 64, CanvasTextureFormat::Rgba8, std::move(px));
    }
    if (!shown_) show_kind(kind);
}

void EveningFrame::on_process(double delta) {
    fade_ = std::min(1.0, fade_ + delta / FADE_SEC);
    if (fade_ >= 1.0) set_process(false);
    // Also asked for on the last step, after updates stop, since that draw is the one at full
    // brightness.
    queue_redraw();
}

void EveningFrame::on_draw(Canvas& canvas) {
    const glm::vec2 size = get_size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    canvas.draw_rect({{0.0f, 0.0f}, size}, NIGHT);
    if (!picture_) return;
    const float g = brightness();
    if (!is_wide()) {
        canvas.draw_texture_rect_region(picture_.get(), {{0.0f, 0.0f}, size}, cover_source(), {g, g, g, 1.0f});
    } else {
        const float side = SIDE_GLOW * g;
        if (blur_) canvas.draw_texture_rect(blur_.get(), {{0.0f, 0.0f}, size}, {side, side, side, 1.0f});
        const CanvasRect r = picture_rect();
        // Four columns make three bands: the outer two run from alpha 0 to 1 so the blur below
        // shows through the picture's edges, the middle one is opaque. At a picture width of 607.5
        // each melting band is about 85 wide. Points go top, bottom, column by column, as the
        // strip expects.
        const float us[4] = {0.0f, MELT, 1.0f - MELT, 1.0f};
        const float alphas[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        std::array<glm::vec2, 8> points{};
        std::array<glm::vec2, 8> uvs{};
        std::array<glm::vec4, 8> colors{};
        for (int i = 0; i < 4; ++i) {
            const float x = r.position.x + r.size.x * us[i];
            points[static_cast<size_t>(2 * i)] = {x, r.position.y};
            points[static_cast<size_t>(2 * i + 1)] = {x, r.position.y + r.size.y};
            uvs[static_cast<size_t>(2 * i)] = {us[i], 0.0f};
            uvs[static_cast<size_t>(2 * i + 1)] = {us[i], 1.0f};
            colors[static_cast<size_t>(2 * i)] = colors[static_cast<size_t>(2 * i + 1)] = {g, g, g, alphas[i]};
        }
        canvas.draw_quad_strip(picture_.get(), points, uvs, colors);
    }
    // On a height of 1920 the ramp spans 960 to 1766.4 and the plain rectangle covers the rest.
    // Both meet at SHADE_ALPHA, so no seam shows; changing one alpha means changing the other.
    canvas.draw_texture_rect(ramp_.get(), {{0.0f, size.y * SHADE_FROM}, {size.x, size.y * (SHADE_FULL - SHADE_FROM)}});
    glm::vec4 full = NIGHT;
    full.a = SHADE_ALPHA;
    canvas.draw_rect({{0.0f, size.y * SHADE_FULL}, {size.x, size.y * (1.0f - SHADE_FULL)}}, full);
}
