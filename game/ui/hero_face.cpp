/*
 * Chooses which portrait to show, animates it and draws it with burn or antiseptic marks on top.
 * The lasting and the timed expression meet in current(), picture() may swap in another image, and
 * on_draw() looks that up and crops it through picture_window(). on_process() runs the clocks and
 * asks for redraws. Textures have three levels: a cache shared by all faces that owns nothing,
 * held_, which keeps this face's pictures alive, and uploaded_, raw pointers into held_ ordered by
 * last use. An entry in uploaded_ is therefore valid only while held_ keeps its texture.
 */
#include "game/ui/hero_face.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace {

// By path and kept size: the picture while someone holds it, or remembered as missing.
struct CachedPicture {
    // Weak, so the cache never keeps a picture in memory; once the last holder lets go, the next
    // request decodes it again.
    std::weak_ptr<CanvasTexture> tex;
    bool missing = false;
};

std::map<std::string, CachedPicture, std::less<>>& picture_cache() {
    static std::map<std::string, CachedPicture, std::less<>> cache;
    return cache;
}

glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

// The random seed is fixed, so each new face starts from the same sequence of glances.
HeroFace::HeroFace() : Control("Face"), rng_(0x5e7e6a) {
    set_mouse_filter(MouseFilter::Ignore);
    set_clip_contents(true);
    set_custom_minimum_size({200.0f, 200.0f});
    set_process(true);
}

bool HeroFace::is_expression(std::string_view name) {
    return std::find(EXPRESSIONS.begin(), EXPRESSIONS.end(), name) != EXPRESSIONS.end();
}

bool HeroFace::is_extra_picture(std::string_view name) {
    return std::find(EXTRA_PICTURES.begin(), EXTRA_PICTURES.end(), name) != EXTRA_PICTURES.end();
}

// Takes effect at once in base, but while a timed expression runs it shows only when that one
// ends.
void HeroFace::set_base(const std::string& expr) {
    if (!is_expression(expr) || expr == base) return;
    base = expr;
    queue_redraw();
}

void HeroFace::show_for(const std::string& expr, double sec, const std::string& picture_name) {
    if (!is_expression(expr)) return;
    timed_ = expr;
    timed_left_ = std::max(0.05, sec);
    // Replaces the extra picture of an earlier call too, so a plain timed expression never
    // inherits one.
    timed_picture_ = is_extra_picture(picture_name) ? picture_name : std::string();
    queue_redraw();
}

void HeroFace::set_burns(int n) {
    if (n == burns) return;
    burns = n;
    queue_redraw();
}

void HeroFace::set_zelenka(bool on) {
    if (on == zelenka) return;
    zelenka = on;
    queue_redraw();
}

const std::string& HeroFace::current() const { return timed_.empty() ? base : timed_; }

std::string HeroFace::picture() const {
    if (!timed_.empty() && !timed_picture_.empty()) return timed_picture_;
    const std::string& now = current();
    if (burns >= BLOTCH_FROM) {
        if (now == "idle" || now == "look_left" || now == "look_right") return "itchy";
        if (now == "pain") return "itchy_pain";
    }
    return now;
}

// With 3 burns an idle face already shows the itchy picture and gets no blotches; a grin at 3
// burns gets them.
int HeroFace::blotch_count() const {
    if (zelenka || burns < BLOTCH_FROM) return 0;
    const std::string p = picture();
    if (p == "itchy" || p == "itchy_pain" || p == "rage") return 0;
    // 3 burns give 3 marks, 4 give 5, 5 give 7, and 6 or more give 9. The cap equals the size of
    // BLOTCHES, which on_draw indexes without a check.
    return std::min(9, 3 + (burns - BLOTCH_FROM) * 2);
}

int HeroFace::dab_count() const {
    if (!zelenka) return 0;
    // At least 3 dabs, even with no burns; 5 burns give 7.
    return std::min(9, 3 + std::max(0, burns - BLOTCH_FROM) * 2);
}

// Returns the part of the picture to show, so a larger zoom means a smaller window. At 1.06 a 256
// pixel picture shows about 241.5, leaving some 7 pixels on each side for the shakes to move in.
CanvasRect HeroFace::picture_window(glm::vec2 size) const {
    const float t = static_cast<float>(clock_);
    float zx = static_cast<float>(ZOOM), zy = static_cast<float>(ZOOM);
    glm::vec2 shift(0.0f);
    const std::string& now = current();
    if (now == "pain") {
        shift.x = std::sin(60.0f * t) * 0.014f;
    } else if (now == "rage") {
        shift = glm::vec2(std::sin(47.0f * t), std::cos(53.0f * t)) * 0.008f;
    } else if (now == "chew") {
        const float bite = std::sin(9.0f * t);
        // Less vertical zoom makes the window taller, which squashes the face a little with each
        // bite.
        zy = static_cast<float>(ZOOM) - std::fabs(bite) * 0.025f;
        shift = {bite * 0.006f, -std::fabs(bite) * 0.012f};
    }
    if (pop_left_ > 0.0) {
        const float p = static_cast<float>(pop_left_ / POP_SEC);
        // The square makes the pop fade fast at first and gently at the end: 0.07 extra zoom at
        // the start, 0.0175 at half time.
        zx += 0.07f * p * p;
        zy += 0.07f * p * p;
    }
    const glm::vec2 win(size.x / zx, size.y / zy);
    glm::vec2 pos = (size - win) * 0.5f + shift * size;
    // Keeps the window inside the picture whatever zoom and shift add up to; the inner max keeps
    // the upper bound from going below 0.
    pos = glm::clamp(pos, glm::vec2(0.0f), glm::max(size - win, glm::vec2(0.0f)));
    return {pos, win};
}

void HeroFace::on_process(double delta) {
    clock_ += delta;
    // A face on a hidden page lets its GL copies go; its pixels stay, so showing it again uploads
    // rather than decodes.
    if (!uploaded_.empty() && !is_visible_in_tree()) {
        for (CanvasTexture* tex : uploaded_) tex->release_gl();
        uploaded_.clear();
    }
    // While a timed expression runs, the glance countdown stands still. A glance is itself timed,
    // so the next wait starts only after it has ended.
    if (!timed_.empty()) {
        timed_left_ -= delta;
        if (timed_left_ <= 0.0) {
            timed_.clear();
            timed_picture_.clear();
            timed_left_ = 0.0;
            queue_redraw();
        }
    } else if (glances && base == "idle") {
        glance_left_ -= delta;
        if (glance_left_ <= 0.0) {
            glance_left_ = rng_.randf_range(2.5, 5.0);
            float side = glance_side ? glance_side() : 0.0f;
            // Reached with 0 when no callback is set or it has no preference; a coin toss then
            // picks the side.
            if (side == 0.0f) side = rng_.chance(0.5) ? -1.0f : 1.0f;
            show_for(side < 0.0f ? "look_left" : "look_right", GLANCE_SEC);
        }
    }
    if (pop_left_ > 0.0) {
        pop_left_ = std::max(0.0, pop_left_ - delta);
        // Also asked for on the frame where the pop reaches 0, so the last drawing has the plain
        // zoom.
        queue_redraw();
    }
    const std::string& now = current();
    // The shakes depend on the clock, so these three need a redraw every frame; the other
    // expressions are redrawn only when something changes.
    if (now == "chew" || now == "rage" || now == "pain") queue_redraw();
}

void HeroFace::on_draw(Canvas& cv) {
    const glm::vec2 size = get_size();
    const float side = std::min(size.x, size.y);
    if (side <= 0.0f) return;
    const std::string show = picture();
    // The pop starts here rather than in the setters, so it catches any cause of a change, such as
    // burns turning idle into itchy. Two changes between draws give one pop.
    if (!drawn_once_ || show != last_drawn_) {
        drawn_once_ = true;
        last_drawn_ = show;
        pop_left_ = POP_SEC;
    }
    // For a side of 200 the frame is 6.4 wide and the picture area is 193.6, set in by 3.2. The
    // minimum of 3 applies below a side of about 94.
    const glm::vec2 corner = (size - glm::vec2(side)) * 0.5f;
    const float frame = std::max(3.0f, 0.032f * side);
    const CanvasRect area{corner + glm::vec2(frame * 0.5f), glm::vec2(side - frame)};
    cv.draw_rect(area, SKY);

    // The names are tried in order, so a missing extra picture still shows the right expression.
    std::shared_ptr<CanvasTexture> tex = held(show);
    if (!tex) tex = held(current());
    if (!tex) tex = held("idle");
    if (tex) {
        cv.draw_texture_rect_region(tex.get(), area, picture_window(tex->get_size()));
        drawn(tex.get());
    }

    const float w = area.size.x;
    auto at = [&](const Mark& m) { return area.position + glm::vec2(m.x, m.y) * w; };
    // At most one of the two mark loops draws: zelenka sets the blotch count to 0, and without it
    // the dab count is 0.
    const int blotches = blotch_count();
    for (int i = 0; i < blotches; ++i) {
        const Mark& m = BLOTCHES[static_cast<size_t>(i)];
        const float r = m.r * w;
        const glm::vec2 c = at(m);
        // Three translucent discs, each smaller and more opaque than the one before, so a burn
        // deepens towards its middle.
        cv.draw_circle(c, r, with_alpha(BURN, BURN.a * 0.45f));
        cv.draw_circle(c + glm::vec2(0.12f * r, -0.1f * r), 0.72f * r, with_alpha(BURN, BURN.a * 0.6f));
        cv.draw_circle(c + glm::vec2(-0.1f * r, 0.08f * r), 0.42f * r, BURN);
    }
    const int dabs = dab_count();
    for (int i = 0; i < dabs; ++i) {
        // The same places as the burns, so the dabs sit where blotches would be.
        const Mark& m = BLOTCHES[static_cast<size_t>(i)];
        const float r = m.r * w * 0.85f;
        const glm::vec2 c = at(m);
        cv.draw_circle(c, 1.08f * r, {0.04f, 0.38f, 0.2f, 0.55f});
        cv.draw_circle(c, r, ZELENKA);
        cv.draw_circle(c + glm::vec2(-0.3f * r, -0.3f * r), 0.35f * r, {0.4f, 0.9f, 0.55f, 0.5f});
        if (i % 3 == 0) cv.draw_line(c, c + glm::vec2(1.6f * r, 0.9f * r), with_alpha(ZELENKA, 0.5f), 0.5f * r, true);
    }
    // Drawn last, so the frame covers the edges of the picture and any mark that reaches them.
    cv.draw_rect({corner + glm::vec2(frame * 0.5f), glm::vec2(side - frame)}, FRAME, false, frame);
}

std::shared_ptr<CanvasTexture> HeroFace::held(const std::string& picture_name) {
    auto it = held_.find(picture_name);
    if (it != held_.end()) return it->second;
    std::shared_ptr<CanvasTexture> tex = texture_of(picture_name);
    held_.emplace(picture_name, tex);  // a miss too: it is not looked up again
    return tex;
}

// Moves the picture to the front of the list. With C, B, A listed, drawing B gives B, C, A;
// drawing D then gives D, B, C and A gives up its GL copy.
void HeroFace::drawn(CanvasTexture* tex) {
    if (!uploaded_.empty() && uploaded_.front() == tex) return;
    auto it = std::find(uploaded_.begin(), uploaded_.end(), tex);
    if (it != uploaded_.end()) uploaded_.erase(it);
    uploaded_.insert(uploaded_.begin(), tex);
    while (uploaded_.size() > GPU_PICTURES) {
        CanvasTexture* old = uploaded_.back();
        uploaded_.pop_back();
        // The bubble shows the face's current picture, so no one else draws this one now.
        old->release_gl();
    }
}

void HeroFace::hold_every_picture() {
    auto hold = [this](const char* name) {
        // An entry may hold null from an earlier miss in held(), so its presence alone is not
        // enough; such an entry is tried again and overwritten.
        if (held_.count(name) && held_.find(name)->second) return;
        // A miss is not kept: the draw asks again (in the browser the picture may come later).
        if (std::shared_ptr<CanvasTexture> tex = texture_of(name)) held_[name] = std::move(tex);
    };
    for (const char* name : EXPRESSIONS) hold(name);
    for (const char* name : EXTRA_PICTURES) hold(name);
}

void HeroFace::release_pictures() {
    // Cleared first, because these pointers would dangle once held_ frees the textures.
    uploaded_.clear();
    held_.clear();
}

std::shared_ptr<CanvasTexture> HeroFace::texture_of(const std::string& picture_name) {
    return cached_picture("art/face/" + picture_name + ".jpg", false, FACE_PX);
}

std::shared_ptr<CanvasTexture> HeroFace::cached_picture(const std::string& path, bool quiet, int max_px) {
    auto& cache = picture_cache();
    // The size is part of the key, so one file kept at two sizes has two entries and neither user
    // gets the other's resolution.
    const std::string key = path + "@" + std::to_string(max_px);
    CachedPicture& entry = cache[key];
    if (entry.missing) return nullptr;
    if (std::shared_ptr<CanvasTexture> alive = entry.tex.lock()) return alive;
    std::shared_ptr<CanvasTexture> tex;
    Resources& res = Resources::get();
    const bool there = res.exists(path);
    // A quiet request for an absent file stops here without a read; otherwise the read is tried
    // even when the file is not there.
    if (!quiet || there) {
        if (auto bytes = res.read_bytes(path)) {
            if (auto img = Image::load_from_memory(*bytes, path)) {
                Image kept = std::move(*img);
                // Both sides must be at least twice the limit, so neither drops below it: with
                // 256, a square of 1024 goes to 512 and then 256, while one of 600 stops at 300.
                while (max_px > 0 && kept.get_width() >= 2 * max_px && kept.get_height() >= 2 * max_px)
                    kept = kept.halved();
                tex = kept.to_texture();
            }
        }
    }
    entry.tex = tex;
    // A missing picture is not remembered: in the browser it may still come with its package
    // (Resources remembers a real miss, so asking again is cheap). A broken one is.
    entry.missing = there && tex == nullptr;
    return tex;
}

// Textures still held elsewhere live on, but the cache no longer knows them, so the next request
// decodes a second copy.
void HeroFace::clear_cache_for_testing() { picture_cache().clear(); }

size_t HeroFace::uploaded_picture_bytes() {
    size_t bytes = 0;
    for (const auto& [key, entry] : picture_cache())
        if (auto tex = entry.tex.lock(); tex && tex->gl_name != 0)
            bytes += tex->get_pixels().size() + tex->get_pixels().size() / 3;  // mip levels a third more
    return bytes;
}

size_t HeroFace::held_picture_bytes() {
    size_t bytes = 0;
    for (const auto& [key, entry] : picture_cache())
        if (auto tex = entry.tex.lock()) bytes += tex->get_pixels().capacity();
    return bytes;
}
