/*
 * Draws a stick between two points in one of several shapes, and as a control sets it on a plate
 * that shows its wear. show_run copies what it needs from the run, so drawing does not go back to
 * it; jolt starts a short shake. Frame updates run while something moves and switch themselves off
 * afterwards. on_draw maps the design space to the control's size and leaves the shape to the
 * static paint, which also serves callers with their own end points.
 */
#include "game/ui/stick_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/ui/canvas.h"
#include "game/meta/run_state.h"
#include "game/ui/ui_kit.h"

namespace {

glm::vec4 mixed(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }
// Scales the colour channels and keeps the alpha: 0.8 darkened by 0.35 becomes 0.52.
glm::vec4 darker(glm::vec4 c, float by) { return {c.r * (1.0f - by), c.g * (1.0f - by), c.b * (1.0f - by), c.a}; }
// Moves each colour channel part of the way to white: 0.6 lightened by 0.35 becomes 0.74.
glm::vec4 lighter(glm::vec4 c, float by) {
    return {c.r + (1.0f - c.r) * by, c.g + (1.0f - c.g) * by, c.b + (1.0f - c.b) * by, c.a};
}

// Points along the stick: t along from the grip, `side` units across (scaled).
struct Axis {
    // `a` is the grip, `u` the unit direction to the tip and `n` its perpendicular. `k` is canvas
    // units per design unit, so widths and offsets scale with the stick's length.
    glm::vec2 a, u, n;
    float len, k;
    // `t` is not limited to 0..1: the gun's stock uses -0.06 to reach behind the grip.
    glm::vec2 at(float t, float side = 0.0f) const { return a + u * (len * t) + n * (side * k); }
    float w(float width) const { return width * k; }
};

// A stroke with round ends, in `color` inside an ink rim of `rim`.
void rod(Canvas& cv, glm::vec2 p, glm::vec2 q, float w, float rim, glm::vec4 color) {
    // All the ink goes down before any colour, so the line and its end circles share one unbroken
    // outline. With w 10 and rim 3 the ink line is 16 wide and its circles have a radius of 8.
    cv.draw_line(p, q, UiKit::INK, w + 2.0f * rim, true);
    cv.draw_circle(p, 0.5f * w + rim, UiKit::INK);
    cv.draw_circle(q, 0.5f * w + rim, UiKit::INK);
    cv.draw_line(p, q, color, w, true);
    cv.draw_circle(p, 0.5f * w, color);
    cv.draw_circle(q, 0.5f * w, color);
}

// Three spikes grow from the break toward the missing tip, the middle one shorter. Their length is
// in design units, so it is turned into a fraction of the stick before being added to `t`; the
// factor 1.15 splays the outer ones from 9 to 10.35.
void splinters(Canvas& cv, const Axis& ax, float t, glm::vec4 color) {
    const float rim = ax.w(2.0f);
    const std::array<std::pair<float, float>, 3> spikes{{{-9.0f, 23.0f}, {0.0f, 14.0f}, {9.0f, 23.0f}}};
    for (const auto& [across, length] : spikes) {
        const std::array<glm::vec2, 3> tri{ax.at(t, across - 3.5f), ax.at(t, across + 3.5f),
                                           ax.at(t + length / ax.len * ax.k, across * 1.15f)};
        cv.draw_polygon_outlined(tri, color, UiKit::INK, rim);
    }
}

void paint_switch(Canvas& cv, const Axis& ax, glm::vec4 color, glm::vec4 shade, float end, bool broken) {
    const float w = ax.w(13.0f), rim = ax.w(3.0f);
    // The twig first, so the rod covers its root.
    const glm::vec2 root = ax.at(0.42f);
    const float tw = 0.6f;  // slant toward the tip
    // `u` and `n` are perpendicular, so this turns the stick's direction by 0.6 radians, about 34
    // degrees, toward the negative side.
    const glm::vec2 dir = glm::normalize(ax.u * std::cos(tw) - ax.n * std::sin(tw));
    const glm::vec2 twig_end = root + dir * ax.w(36.0f);
    rod(cv, root, twig_end, ax.w(5.0f), rim, shade);
    const glm::vec2 lf = dir;
    const glm::vec2 ln(-lf.y, lf.x);
    const glm::vec2 leaf_base = twig_end;
    // A kite 20 units long that is widest, 12 units, at 9 units from its base.
    const std::array<glm::vec2, 4> leaf{leaf_base, leaf_base + lf * ax.w(9.0f) + ln * ax.w(6.0f),
                                        leaf_base + lf * ax.w(20.0f), leaf_base + lf * ax.w(9.0f) - ln * ax.w(6.0f)};
    cv.draw_polygon_outlined(leaf, {0.36f, 0.68f, 0.26f, 1.0f}, UiKit::INK, ax.w(2.0f));
    // The rod, bent a little at its middle when whole.
    const glm::vec2 tip = ax.at(end);
    if (broken) {
        rod(cv, ax.a, tip, w, rim, color);
    } else {
        // The middle is pushed 5 units sideways. Both halves and all three joints are inked before
        // they are coloured, or ink would show across the bend. The outer half is 0.8 as wide,
        // hence its end circle of 0.4 w instead of 0.5 w.
        const glm::vec2 mid = ax.at(0.5f, 5.0f);
        cv.draw_line(ax.a, mid, UiKit::INK, w + 2.0f * rim, true);
        cv.draw_line(mid, tip, UiKit::INK, w * 0.8f + 2.0f * rim, true);
        cv.draw_circle(ax.a, 0.5f * w + rim, UiKit::INK);
        cv.draw_circle(mid, 0.5f * w + rim, UiKit::INK);
        cv.draw_circle(tip, 0.4f * w + rim, UiKit::INK);
        cv.draw_line(ax.a, mid, color, w, true);
        cv.draw_line(mid, tip, color, w * 0.8f, true);
        cv.draw_circle(ax.a, 0.5f * w, color);
        cv.draw_circle(mid, 0.5f * w, color);
        cv.draw_circle(tip, 0.4f * w, color);
    }
    // A darker knot, so the rod reads as wood.
    cv.draw_circle(ax.at(0.22f, 1.5f), ax.w(2.5f), shade);
}

void paint_sword(Canvas& cv, const Axis& ax, glm::vec4 color, glm::vec4 shade, float end, bool broken) {
    const float rim = ax.w(3.0f);
    rod(cv, ax.a, ax.at(0.24f), ax.w(14.0f), rim, shade);
    // The blade, a little narrower toward the point.
    const float g = 0.26f;
    // The points run once round the outline: across the base, up the positive side and back down
    // the negative one. Points added below must keep that order, or the edges would cross.
    std::vector<glm::vec2> blade{ax.at(g, -10.0f), ax.at(g, 10.0f)};
    if (broken) {
        // The broken edge is jagged: with `end` at 0.5 its points lie at 0.5, 0.5, 0.47, 0.52 and
        // 0.49.
        blade.push_back(ax.at(end, 8.0f));
        blade.push_back(ax.at(end, 3.0f));
        blade.push_back(ax.at(end - 0.03f, 0.0f));
        blade.push_back(ax.at(end + 0.02f, -4.0f));
        blade.push_back(ax.at(end - 0.01f, -8.0f));
    } else {
        blade.push_back(ax.at(0.9f, 7.0f));
        blade.push_back(ax.at(1.0f, 0.0f));
        blade.push_back(ax.at(0.9f, -7.0f));
    }
    cv.draw_polygon_outlined(blade, color, UiKit::INK, rim);
    cv.draw_line(ax.at(g + 0.02f), ax.at(broken ? end - 0.04f : 0.9f), lighter(color, 0.35f), ax.w(3.0f), true);
    // The crossguard across the grip's end.
    const std::array<glm::vec2, 4> guard{ax.at(0.22f, -30.0f), ax.at(0.22f, 30.0f), ax.at(0.27f, 30.0f),
                                         ax.at(0.27f, -30.0f)};
    // Drawn last, as it spans 0.22 to 0.27 and so covers the joint between the grip, ending at
    // 0.24, and the blade, starting at 0.26.
    cv.draw_polygon_outlined(guard, shade, UiKit::INK, rim);
}

void paint_pole(Canvas& cv, const Axis& ax, glm::vec4 color, float end, bool broken) {
    const float rim = ax.w(2.5f);
    const glm::vec4 rubber{0.14f, 0.14f, 0.16f, 1.0f};
    // The wrist loop hangs by the grip.
    cv.draw_arc(ax.at(0.02f, 11.0f), ax.w(11.0f), 0.0f, 6.2832f, 20, UiKit::INK, ax.w(5.5f), true);
    // The same ring again, narrower: 5.5 of ink under 3 of colour leaves a rim of 1.25 on each
    // side.
    cv.draw_arc(ax.at(0.02f, 11.0f), ax.w(11.0f), 0.0f, 6.2832f, 20, {0.86f, 0.16f, 0.14f, 1.0f}, ax.w(3.0f), true);
    if (!broken) {
        // A short steel spike at the end, and the basket ring across the shaft.
        rod(cv, ax.at(0.94f), ax.at(1.0f), ax.w(3.5f), rim, {0.7f, 0.7f, 0.74f, 1.0f});
    }
    // Drawn after the spike so that it covers the spike's root at 0.94; the grip in turn goes over
    // the shaft and part of the loop.
    rod(cv, ax.a, ax.at(broken ? end : 0.94f), ax.w(7.0f), rim, color);
    cv.draw_line(ax.at(0.25f, -1.5f), ax.at(broken ? end - 0.03f : 0.9f, -1.5f), lighter(color, 0.55f), ax.w(2.0f),
                 true);
    rod(cv, ax.a, ax.at(0.22f), ax.w(11.0f), rim, rubber);
    // The ring sits at 0.86, past the break at 0.5, so a broken pole has none.
    if (!broken) {
        cv.draw_line(ax.at(0.86f, -15.0f), ax.at(0.86f, 15.0f), UiKit::INK, ax.w(9.0f), true);
        cv.draw_line(ax.at(0.86f, -13.0f), ax.at(0.86f, 13.0f), {1.0f, 0.84f, 0.16f, 1.0f}, ax.w(4.5f), true);
    }
}

void paint_gun(Canvas& cv, const Axis& ax, glm::vec4 color, glm::vec4 shade, float end, bool broken) {
    const float rim = ax.w(3.0f);
    // The stock: a tapering dark piece from 30% back past the grip.
    const std::array<glm::vec2, 4> stock{ax.at(0.3f, -6.0f), ax.at(0.3f, 8.0f), ax.at(-0.06f, 17.0f),
                                         ax.at(-0.06f, -9.0f)};
    cv.draw_polygon_outlined(stock, shade, UiKit::INK, rim);
    // The trigger sticks out below at 36%.
    rod(cv, ax.at(0.36f, 8.0f), ax.at(0.34f, 19.0f), ax.w(3.5f), ax.w(2.0f), shade);
    // Starts at 0.2, so the barrel overlaps the front of the stock, which ends at 0.3.
    rod(cv, ax.at(0.2f), ax.at(end), ax.w(15.0f), rim, color);
    if (!broken) {
        const float m = 8.0f;
        // A square 16 design units a side, centred on the tip; `m` is divided by the length to
        // become a fraction along the stick.
        const std::array<glm::vec2, 4> muzzle{ax.at(1.0f - m / ax.len * ax.k, -m), ax.at(1.0f - m / ax.len * ax.k, m),
                                              ax.at(1.0f + m / ax.len * ax.k, m), ax.at(1.0f + m / ax.len * ax.k, -m)};
        cv.draw_polygon(muzzle, UiKit::INK);
    }
}

}  // namespace

StickIcon::StickIcon() : Control("Stick") {
    set_mouse_filter(MouseFilter::Ignore);
    set_custom_minimum_size(DESIGN);
}

void StickIcon::show_run(const RunState& run) {
    present = run.has_stick();
    stub = run.is_stub();
    hp = run.stick_hp;
    durability = run.stick_durability();
    spares = static_cast<int>(run.spare_sticks.size());
    glow = run.rage_active;
    // Without a stick the former colour stays, which does not show because on_draw leaves before
    // using it.
    if (present) {
        const glm::vec3 c = run.stick.color;
        stick_color = {c.r, c.g, c.b, 1.0f};
    }
    icon = run.stick.icon.empty() ? "switch" : run.stick.icon;
    taped = run.stick.taped;
    // Rage or wear may have changed, so the need for frame updates is decided anew.
    update_process();
    queue_redraw();
}

// A call during a shake starts it again at full length.
void StickIcon::jolt() {
    jolt_ = JOLT_SEC;
    set_process(true);
    queue_redraw();
}

// One crack for each point of durability lost: durability 3 with hp 1 gives 2. An hp above the
// durability gives none, and a stub shows none as its break already tells.
int StickIcon::cracks() const {
    if (!present || stub) return 0;
    const int d = std::max(1, durability);
    return std::clamp(d - hp, 0, d);
}

// A whole stick with durability 1 does not count, or it would raise the alarm from its first
// moment.
bool StickIcon::is_last_legs() const { return present && (stub || (durability > 1 && hp <= 1)); }

glm::vec4 StickIcon::plate_color() const {
    if (!is_last_legs()) return CREAM;
    // The sine is mapped to 0..1, so the plate swings fully between CREAM and ALARM about once a
    // second.
    return mixed(CREAM, ALARM, 0.5f + 0.5f * std::sin(6.0f * static_cast<float>(clock_)));
}

bool StickIcon::is_moving() const { return jolt_ > 0.0 || (present && (glow || is_last_legs())); }

void StickIcon::update_process() { set_process(is_moving()); }

void StickIcon::on_process(double delta) {
    clock_ += delta;
    if (jolt_ > 0.0) jolt_ = std::max(0.0, jolt_ - delta);
    // Stops the updates but still redraws below, so the last frame shows the stick at rest.
    if (!is_moving()) set_process(false);
    queue_redraw();
}

void StickIcon::on_draw(Canvas& cv) {
    const glm::vec2 size = get_size();
    const float s = std::min(size.x / DESIGN.x, size.y / DESIGN.y);
    if (s <= 0.0f) return;
    const float j = static_cast<float>(jolt_);
    // jolt_ counts down, so the swing fades from at most 9 design units to 0 as the time runs out.
    const float shake = std::sin(j * 70.0f) * 9.0f * (j / static_cast<float>(JOLT_SEC));
    const glm::vec2 centre = DESIGN * 0.5f;
    // Applied from right to left: the centre moves to the origin, the picture turns and returns
    // with the sideways shake, then it is scaled and centred across the width. It stays at the top
    // of a box that is too tall. The turn is at most 9 × 0.004 = 0.036 radians, about 2 degrees.
    const Transform2D xf = Transform2D::translation({(size.x - DESIGN.x * s) * 0.5f, 0.0f}) *
                           Transform2D::scaling({s, s}) * Transform2D::translation(centre + glm::vec2(shake, 0.0f)) *
                           Transform2D::rotation(shake * 0.004f) * Transform2D::translation(-centre);
    cv.draw_set_transform_matrix(xf);

    const CanvasRect plate{{4.0f, 4.0f}, {176.0f, 192.0f}};
    cv.draw_rect(plate, plate_color());
    cv.draw_rect(plate, UiKit::INK, false, 7.0f);

    if (!present) {
        cv.draw_dashed_line(GRIP, TIP, {UiKit::INK.r, UiKit::INK.g, UiKit::INK.b, 0.5f}, 8.0f, 16.0f, true);
        // The early return has to reset the transform too, just as the end of the method does.
        cv.draw_set_transform_matrix(Transform2D());
        return;
    }
    if (glow) {
        // A stub glows only over its first half, matching the 0.5 at which paint ends a broken
        // stick.
        const glm::vec2 end = stub ? (GRIP + TIP) * 0.5f : TIP;
        glm::vec4 g = GLOW;
        g.a = 0.45f + 0.25f * std::sin(14.0f * static_cast<float>(clock_));
        cv.draw_line(GRIP, end, g, 40.0f, true);
        cv.draw_circle(GRIP, 20.0f, g);
        cv.draw_circle(end, 20.0f, g);
    }
    paint(cv, icon, stick_color, GRIP, TIP, stub);
    if (!stub) {
        const glm::vec2 u = glm::normalize(TIP - GRIP);
        const glm::vec2 n(-u.y, u.x);
        const int count = cracks();
        for (int i = 1; i <= count; ++i) {
            // Dividing by count + 1 spaces the cracks evenly and keeps them off both ends: two
            // cracks fall at 1/3 and 2/3.
            const glm::vec2 at = GRIP + (TIP - GRIP) * (static_cast<float>(i) / static_cast<float>(count + 1));
            const std::array<glm::vec2, 4> zig{at - n * 15.0f + u * 3.0f, at - n * 5.0f - u * 4.0f,
                                               at + n * 5.0f + u * 4.0f, at + n * 15.0f - u * 3.0f};
            cv.draw_polyline(zig, UiKit::INK, 6.0f, true);
        }
        // The tape comes after the cracks, so it covers any that lie beneath it.
        if (taped) {
            for (float t : {0.42f, 0.58f}) {
                const glm::vec2 at = GRIP + (TIP - GRIP) * t;
                cv.draw_line(at - n * 17.0f, at + n * 17.0f, UiKit::INK, 22.0f, true);
                cv.draw_line(at - n * 14.0f, at + n * 14.0f, TAPE, 16.0f, true);
                cv.draw_line(at - n * 12.0f - u * 4.0f, at + n * 12.0f - u * 4.0f, {0.6f, 0.78f, 1.0f, 1.0f}, 2.5f,
                             true);
            }
        }
    }
    if (spares > 0) {
        if (Font* font = get_theme_font())
            cv.draw_string(font, {104.0f, 184.0f}, "+" + std::to_string(spares), 48.0f, UiKit::INK, 10.0f,
                           {1.0f, 1.0f, 1.0f, 1.0f});
    }
    cv.draw_set_transform_matrix(Transform2D());
}

void StickIcon::paint(Canvas& canvas, std::string_view kind, glm::vec4 color, glm::vec2 a, glm::vec2 b,
                      bool broken) {
    const float len = glm::length(b - a);
    // Leaves out sticks too short to see and keeps the division below from meeting a zero length.
    if (len <= 1.0f) return;
    Axis ax;
    ax.a = a;
    ax.u = (b - a) / len;
    ax.n = {-ax.u.y, ax.u.x};
    ax.len = len;
    ax.k = len / LENGTH;
    const float end = broken ? 0.5f : 1.0f;
    const glm::vec4 shade = darker(color, 0.35f);
    if (kind == "sword") {
        paint_sword(canvas, ax, color, shade, end, broken);
    } else if (kind == "pole") {
        paint_pole(canvas, ax, color, end, broken);
    } else if (kind == "gun") {
        paint_gun(canvas, ax, color, shade, end, broken);
    } else {
        // Any other kind, an empty one included, is drawn as a switch.
        paint_switch(canvas, ax, color, shade, end, broken);
    }
    // The splinters come last, so their bases lie over the rim at the break.
    if (broken) splinters(canvas, ax, end, color);
}
