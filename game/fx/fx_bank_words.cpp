// fx_bank_words.cpp: FxBank's fit of the floating words to the window: the size cap, the
// safe edges and the step clear of the words already showing (see fx_bank.h).
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "game/fx/fx_bank.h"

namespace {

constexpr float clear_gap_px_share = 0.01f;  // of the window's height, between stacked words

// The share of the smaller box two boxes cover of each other.
float shared(const glm::vec2& ca, const glm::vec2& ha, const glm::vec2& cb, const glm::vec2& hb) {
    const float w = std::min(ca.x + ha.x, cb.x + hb.x) - std::max(ca.x - ha.x, cb.x - hb.x);
    const float h = std::min(ca.y + ha.y, cb.y + hb.y) - std::max(ca.y - ha.y, cb.y - hb.y);
    if (w <= 0.0f || h <= 0.0f) return 0.0f;
    const float smaller = std::min(4.0f * ha.x * ha.y, 4.0f * hb.x * hb.y);
    return smaller > 0.0f ? w * h / smaller : 0.0f;
}

}  // namespace

FxBank::ScreenBox FxBank::screen_box(const Word& w) const {
    ScreenBox box;
    App* app = engine_services().app;
    const Camera3D* cam = is_inside_tree() ? Camera3D::get_current(get_tree()) : nullptr;
    if (!app || !cam || !w.label) return box;
    const glm::vec2 win(app->get_window_size());
    if (win.x <= 0.0f || win.y <= 0.0f) return box;
    const Transform3D view = cam->get_global_transform();
    const Basis axes = view.basis.orthonormalized();
    const glm::vec3 rel = w.base - view.origin;
    const float depth = -glm::dot(rel, axes.m[2]);
    if (depth <= std::max(cam->get_near(), 1e-3f)) return box;
    float tan_half = std::tan(glm::radians(std::clamp(cam->get_fov(), 1.0f, 179.0f)) * 0.5f);
    if (cam->get_keep_aspect() == Camera3D::KeepAspect::KeepWidth) tan_half /= win.x / win.y;
    box.ppm = win.y / (2.0f * depth * tan_half);
    const glm::vec2 at(win.x * 0.5f + glm::dot(rel, axes.m[0]) * box.ppm, win.y * 0.5f - glm::dot(rel, axes.m[1]) * box.ppm);

    // The text's extent in font pixels; before a render server has laid it out, a fair guess.
    glm::vec2 text = w.label->get_text_size();
    if (text.x <= 0.0f) {
        const float px = static_cast<float>(w.label->get_font_size());
        text = {0.58f * px * static_cast<float>(utf8::length(w.label->get_text())), 1.2f * px};
    }
    const float c = std::fabs(std::cos(static_cast<float>(w.tilt))), s = std::fabs(std::sin(static_cast<float>(w.tilt)));
    auto turned = [&](glm::vec2 h) { return glm::vec2(h.x * c + h.y * s, h.x * s + h.y * c); };
    const float metres = w.label->get_pixel_size() * box.ppm;
    // The cap is taken at the word's full size, so a capped word still swells in.
    const glm::vec2 full = turned(text * 0.5f * metres * static_cast<float>(w.size));
    glm::vec2 lo = win * static_cast<float>(POPUP_EDGE_SHARE), hi = win - lo;
    const WindowRect safe = app->get_safe_area();
    if (safe.size.x > 0 && safe.size.y > 0) {
        lo = glm::max(lo, glm::vec2(safe.position) + lo);
        hi = glm::min(hi, glm::vec2(safe.position + safe.size) - win * static_cast<float>(POPUP_EDGE_SHARE));
    }
    float cap = 1.0f;
    const float max_h = static_cast<float>(POPUP_MAX_SHARE) * win.y;
    if (2.0f * full.y > max_h) cap = max_h / (2.0f * full.y);
    if (2.0f * full.x * cap > hi.x - lo.x) cap = std::max(0.0f, hi.x - lo.x) / (2.0f * full.x);
    box.scale_cap = cap;
    box.half = turned(text * 0.5f * metres * static_cast<float>(w.scale)) * cap;
    glm::vec2 centre = at + w.nudge;
    for (int k = 0; k < 2; ++k) {
        const float a = lo[k] + box.half[k], b = hi[k] - box.half[k];
        centre[k] = a <= b ? std::clamp(centre[k], a, b) : 0.5f * (lo[k] + hi[k]);
    }
    box.centre = centre;
    box.shift = centre - at;
    box.valid = true;
    return box;
}

// A new word steps up over each showing word it would cover, or, where the top edge stops
// it, down under them; of the two, the one that ends clear (or covers least) wins.
void FxBank::step_clear(Word& w) {
    if (!screen_box(w).valid) return;
    const App* app = engine_services().app;
    const float gap = clear_gap_px_share * static_cast<float>(app->get_window_size().y);
    // The full-size box decides the clearance: the word swells to it within a tenth of a second.
    auto full_half = [](const Word& o, const ScreenBox& b) {
        return b.half * static_cast<float>(o.size / std::max(o.scale, 1e-6));
    };
    auto worst = [&](const ScreenBox& mine, Word** over) {
        float most = 0.0f;
        for (Word& o : words_) {
            if (&o == &w || o.age < 0.0) continue;
            const ScreenBox ob = screen_box(o);
            if (!ob.valid) continue;
            const float sh = shared(mine.centre, full_half(w, mine), ob.centre, full_half(o, ob));
            if (sh > most) {
                most = sh;
                *over = &o;
            }
        }
        return most;
    };
    glm::vec2 best_nudge = w.nudge;
    float best = 2.0f;
    for (const float dir : {-1.0f, 1.0f}) {
        w.nudge = glm::vec2(0.0f);
        for (int round = 0; round <= MAX_POPUPS; ++round) {
            const ScreenBox mine = screen_box(w);
            Word* over = nullptr;
            const float sh = worst(mine, &over);
            if (sh < best) {
                best = sh;
                best_nudge = w.nudge;
            }
            if (sh <= POPUP_OVERLAP || !over) break;
            const ScreenBox ob = screen_box(*over);
            const glm::vec2 mh = full_half(w, mine), oh = full_half(*over, ob);
            // The distance that puts this word's edge a gap past the other's.
            const float need = dir < 0.0f ? (mine.centre.y + mh.y) - (ob.centre.y - oh.y) + gap
                                          : (ob.centre.y + oh.y) - (mine.centre.y - mh.y) + gap;
            const float before = mine.centre.y;
            w.nudge.y += dir * need;
            if (std::fabs(screen_box(w).centre.y - before) < 0.5f) break;  // held by the edge
        }
        if (best <= POPUP_OVERLAP) break;
    }
    w.nudge = best_nudge;
}
