// evening_gen.cpp: paints the evening's pictures (art/evening/<kind>.jpg and <kind>_1..5.jpg
// for the kinds table, kitchen and bed) in the faces' warm cartoon style: filled shapes with a
// dark brown ink rim, lamp light pooling warm on a dusky room, the night outside the window.
// Each kind's room is painted once; its common picture and its five evenings add their own
// things on the table, the stove or by the bed. 4:3 pictures whose subject sits about 30 %
// from the top, where the evening page's crop keeps its focus.
// Built for the build host (not the target), so every preset runs it. Usage:
// evening_gen <out_dir> [width]. Fixed recipe, no randomness: the same bytes every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "../sdf_paint.h"

namespace {

// Coordinates are fractions of the width: x runs 0 to 1 from left to right, y runs 0 to H
// downward, so a smaller y is higher up. Shapes may run past these edges, as the table and the
// worktop do.
constexpr float H = 0.75f;  // picture height in picture units (4:3)

const C INK{0.2f, 0.1f, 0.07f};
const C WHITE{1.0f, 1.0f, 1.0f};
const C LAMP{1.0f, 0.86f, 0.52f};
const C SKIN{0.99f, 0.8f, 0.63f};
const C HAIR{0.5f, 0.29f, 0.13f};
// Rim width in the same units, so outlines scale with the picture: about 3.2 pixels at width 800.
// Smaller details pass a fraction of it, so that their outline does not swallow them.
const float RIM = 0.004f;
// Applied as a negative y origin in table_room and again in table_things, so the cloth and what
// stands on it move together. The table's back edge, written as y 0.46, lands at 0.34 on the
// picture.
const float TABLE_LIFT = 0.12f;  // the table stands higher than the room's floor line, above the page's card
// Applied as an x origin in bed_room and by the cases of bed_things that draw beside the bed. The
// blanket, written from x 0.02 to 0.55, lands at 0.32 to 0.85.
const float BED_SHIFT = 0.3f;    // the bed stands nearer the middle, which a tall screen keeps

Shape rect(float x0, float y0, float x1, float y1) { return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// A box with rounded corners of radius r.
Shape rbox(float x0, float y0, float x1, float y1, float r) {
    // The box is described by its centre and half sides, so that the distance below can fold all
    // four corners onto one with fabs.
    const V c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    const V half{(x1 - x0) * 0.5f, (y1 - y0) * 0.5f};
    // Captures by value, because the returned shape is used after c and half have gone out of
    // scope.
    return {[=](V p) {
                // q is measured from the corner of an inner core, the box shrunk by r on each
                // side. The radius must not exceed half the shorter side, or that core turns
                // inside out; the cucumbers come close, with 0.007 against 0.0075.
                const V q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
                const V m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
                // Signed distance: negative inside, zero on the outline. For half sides 0.1 and
                // 0.05 with r 0.02, the centre has q (-0.08, -0.03) and gives -0.03 - 0.02 =
                // -0.05, the way to the nearest edge. The square corner has q (0.02, 0.02) and
                // gives 0.028 - 0.02 = 0.008, so it falls outside and is rounded off.
                return len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
            },
            {x0, y0, x1, y1}};
}

// Blends by height alone: top at y0 and above, bottom at y1 and below, an even mix halfway. y0 and
// y1 must differ, since their difference is the divisor. They need not be the shape's own edges:
// window passes its frame's, so the glass, which starts 0.012 lower, begins slightly into the
// blend.
void gradient(Canvas& cv, const Shape& s, C top, C bottom, float y0, float y1, const Shape* clip = nullptr) {
    cv.fill(s, [=](V p) { return mix(top, bottom, clamp01((p.y - y0) / (y1 - y0))); }, clip);
}

// A soft pool of light.
void glow(Canvas& cv, V at, float r, C c, float a) { cv.fill(circle(at, r), alpha(c, a), nullptr, r * 900.0f); }

// Dusk behind glass, with a few stars and, at night, the moon.
void window(Canvas& cv, float x0, float y0, float x1, float y1, bool night) {
    Shape frame = rect(x0, y0, x1, y1);
    cv.inked(frame, C{0.95f, 0.93f, 0.88f}, INK, RIM);
    // The pane is also the clip for the stars, the moon and the tree line, which keeps them off
    // the frame.
    Shape glass = rect(x0 + 0.012f, y0 + 0.012f, x1 - 0.012f, y1 - 0.012f);
    if (night)
        gradient(cv, glass, C{0.08f, 0.1f, 0.28f}, C{0.2f, 0.18f, 0.4f}, y0, y1);
    else
        gradient(cv, glass, C{0.32f, 0.25f, 0.55f}, C{0.98f, 0.6f, 0.35f}, y0, y1);
    const float w = x1 - x0, h = y1 - y0;
    for (int k = 0; k < 6; ++k) {
        // Places stars by formula, so every run paints the same sky. They step evenly across from
        // 15 % to 80 % of the width, while (k * 5) % 4 gives 0, 1, 2, 3, 0, 1 and so drops them to
        // 12, 19, 26 and 33 % of the height before starting again.
        const V s{x0 + w * (0.15f + 0.13f * static_cast<float>(k)), y0 + h * (0.12f + 0.07f * static_cast<float>((k * 5) % 4))};
        cv.fill(circle(s, 0.0032f), alpha(WHITE, night ? 0.95f : 0.6f), &glass);
    }
    if (night) {
        const V m{x0 + w * 0.7f, y0 + h * 0.3f};
        glow(cv, m, 0.06f, C{0.8f, 0.85f, 1.0f}, 0.25f);
        // A crescent, made by cutting a slightly smaller disc out of the moon. The cutter's centre
        // sits about 0.016 to the upper right, so it reaches past the rim there and leaves the
        // lower left lit, 0.02 across at its widest.
        cv.fill(cut(circle(m, 0.03f), circle({m.x + 0.014f, m.y - 0.008f}, 0.026f)), C{1.0f, 0.96f, 0.8f}, &glass);
    }
    // Far trees and a roof line under the sky.
    cv.fill(blob({{x0 - 0.02f, y1 - h * 0.18f}, {x0 + w * 0.2f, y1 - h * 0.3f}, {x0 + w * 0.45f, y1 - h * 0.22f},
                  {x0 + w * 0.7f, y1 - h * 0.34f}, {x1 + 0.02f, y1 - h * 0.2f}, {x1 + 0.02f, y1 + 0.02f},
                  {x0 - 0.02f, y1 + 0.02f}}),
            night ? C{0.05f, 0.07f, 0.12f} : C{0.2f, 0.2f, 0.3f}, &glass);
    // The cross bars.
    const float mx = (x0 + x1) * 0.5f, my = y0 + h * 0.4f;
    // The bars come last, so that they cross in front of the sky and the trees. The upright is
    // centred, but the crosspiece sits 40 % down: at y 0.208 for a window from 0.08 to 0.4.
    cv.inked(rect(mx - 0.006f, y0 + 0.01f, mx + 0.006f, y1 - 0.01f), C{0.95f, 0.93f, 0.88f}, INK, RIM * 0.6f);
    cv.inked(rect(x0 + 0.01f, my - 0.006f, x1 - 0.01f, my + 0.006f), C{0.95f, 0.93f, 0.88f}, INK, RIM * 0.6f);
}

// Draws one curtain, straight on its outer side and gathered on the side facing the window. With
// left set, the outer edge is x0; otherwise the outline is mirrored. For x 0.02 to 0.1 on the
// left, the inner edge runs from 0.1 at the top to 0.064 at the waist and back out to 0.084 at the
// hem.
void curtain(Canvas& cv, float x0, float x1, float y0, float y1, C c, bool left) {
    const float w = x1 - x0;
    std::vector<V> pts = left ? std::vector<V>{{x0, y0}, {x1, y0}, {x0 + w * 0.55f, (y0 + y1) * 0.5f}, {x1 - w * 0.2f, y1},
                                               {x0, y1}}
                              : std::vector<V>{{x0, y0}, {x1, y0}, {x1, y1}, {x0 + w * 0.2f, y1},
                                               {x1 - w * 0.55f, (y0 + y1) * 0.5f}};
    Shape s = polygon(pts);
    cv.inked(s, c, INK, RIM);
    // Folds at a quarter, half and three quarters of the width. The one nearest the window leaves
    // the cloth at the gathered waist, so the clip to the curtain's own shape is what keeps it off
    // the glass.
    for (int k = 1; k < 4; ++k) {
        const float x = x0 + w * 0.25f * static_cast<float>(k);
        cv.fill(line2({x, y0 + 0.01f}, {x + (left ? -0.01f : 0.01f), y1 - 0.02f}, 0.004f), alpha(INK, 0.25f), &s);
    }
}

// Wallpaper: stripes with little flowers.
void wallpaper(Canvas& cv, C base, C stripe, C flower, float y1) {
    Shape wall = rect(0, 0, 1, y1);
    cv.fill(wall, base);
    // Stripes are 0.022 wide and repeat every 0.08. The flower columns below use the same pitch
    // but start at 0.07, which puts them in the middle of the gaps, such as the one from 0.042 to
    // 0.1.
    for (float x = 0.02f; x < 1.0f; x += 0.08f) cv.fill(rect(x, 0, x + 0.022f, y1), stripe);
    for (float x = 0.07f; x < 1.0f; x += 0.08f)
        for (float y = 0.04f; y < y1; y += 0.07f) {
            // Shifts every second column down by half a row. The column pitch of 0.08 times 12.5
            // is 1, so x 0.07, 0.15 and 0.23 give 0.875, 1.875 and 2.875, cut to 0, 1 and 2. The
            // values stay well away from whole numbers, so rounding in the accumulated x does not
            // upset the pattern.
            const float yy = y + (static_cast<int>(x * 12.5f) % 2 ? 0.035f : 0.0f);
            cv.fill(circle({x, yy}, 0.006f), flower);
        }
}

// Covers the whole width from y0 to the bottom edge, so it has to follow the wallpaper and come
// before anything that stands on the floor. The seams are see-through ink, which lets the
// darkening of the wood show in them.
void floor_boards(Canvas& cv, float y0) {
    gradient(cv, rect(0, y0, 1, H), C{0.58f, 0.36f, 0.2f}, C{0.42f, 0.24f, 0.13f}, y0, H);
    for (float y = y0 + 0.03f; y < H; y += 0.04f) cv.fill(line2({0, y}, {1, y}, 0.003f), alpha(INK, 0.3f));
}

// The hanging fabric lampshade over the table.
void lampshade(Canvas& cv, float x) {
    cv.fill(line2({x, 0.0f}, {x, 0.06f}, 0.004f), INK);
    // The pool of light goes down before the shade, so the shade keeps its full colour and a sharp
    // rim in front of it.
    glow(cv, {x, 0.17f}, 0.36f, LAMP, 0.32f);
    Shape shade = polygon({{x - 0.05f, 0.06f}, {x + 0.05f, 0.06f}, {x + 0.12f, 0.15f}, {x - 0.12f, 0.15f}});
    cv.inked(shade, C{0.96f, 0.55f, 0.2f}, INK, RIM);
    // The fringe hangs from the shade's lower edge and fans out slightly: a thread starting 0.1
    // from the middle ends 0.105 from it. The outermost threads stay inside the shade's half width
    // of 0.12.
    for (float t = -0.1f; t <= 0.1f; t += 0.025f)
        cv.fill(line2({x + t, 0.15f}, {x + t * 1.05f, 0.175f}, 0.004f), C{0.9f, 0.4f, 0.15f});
    cv.fill(ellipse({x, 0.152f}, {0.05f, 0.012f}), C{1.0f, 0.95f, 0.75f});
}

// A Soviet wall carpet with its red and gold medallion.
void carpet(Canvas& cv, float x0, float y0, float x1, float y1) {
    Shape c = rect(x0, y0, x1, y1);
    cv.inked(c, C{0.6f, 0.12f, 0.14f}, INK, RIM);
    Shape inner = rect(x0 + 0.015f, y0 + 0.015f, x1 - 0.015f, y1 - 0.015f);
    // Cutting a rectangle 0.01 smaller on each side out of the inner one leaves a gold band of
    // that width, with the red ground showing again inside it.
    cv.fill(cut(inner, rect(x0 + 0.025f, y0 + 0.025f, x1 - 0.025f, y1 - 0.025f)), C{0.9f, 0.7f, 0.3f});
    const V m{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    // Sized by the shorter side, so the diamond fits whatever the carpet's proportions. The table
    // room's carpet is 0.36 by 0.37, which gives r 0.115; the gold diamond and the centre dot are
    // fractions of it.
    const float r = std::min(x1 - x0, y1 - y0) * 0.32f;
    cv.fill(polygon({{m.x, m.y - r}, {m.x + r, m.y}, {m.x, m.y + r}, {m.x - r, m.y}}), C{0.18f, 0.2f, 0.42f});
    cv.fill(polygon({{m.x, m.y - r * 0.6f}, {m.x + r * 0.6f, m.y}, {m.x, m.y + r * 0.6f}, {m.x - r * 0.6f, m.y}}),
            C{0.92f, 0.72f, 0.32f});
    cv.fill(circle(m, r * 0.22f), C{0.6f, 0.12f, 0.14f});
    // Four dots along the top and four along the bottom, at t 0.2, 0.4, 0.6 and 0.8. The limit of
    // 0.9 lies midway between the last step and the next, so float drift cannot add or drop one.
    for (float t = 0.2f; t < 0.9f; t += 0.2f) {
        cv.fill(circle({x0 + (x1 - x0) * t, y0 + 0.04f}, 0.008f), C{0.92f, 0.72f, 0.32f});
        cv.fill(circle({x0 + (x1 - x0) * t, y1 - 0.04f}, 0.008f), C{0.92f, 0.72f, 0.32f});
    }
}

// The table under checked oilcloth.
void table_top(Canvas& cv) {
    // The far edge is narrower than the near one, which gives the table its depth. The figures
    // 0.46, 0.1 and 0.9, and the near edge at H + 0.02, are repeated in the check pattern below
    // and must change with it.
    Shape top = polygon({{0.1f, 0.46f}, {0.9f, 0.46f}, {0.98f, H + 0.02f}, {0.02f, H + 0.02f}});
    // The cloth hanging down in front. The caller raises the whole table by TABLE_LIFT, so the top
    // ends at y 0.65 on the picture; this panel runs from 0.63 to 0.77 and closes the gap to the
    // bottom edge. It is painted first so that the top overlaps it.
    cv.inked(rect(0.02f, H, 0.98f, H + TABLE_LIFT + 0.02f), C{0.97f, 0.95f, 0.9f}, INK, RIM);
    cv.inked(top, C{0.97f, 0.95f, 0.9f}, INK, RIM);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 6; ++j) {
            if ((i + j) % 2) continue;
            const float v0 = static_cast<float>(j) / 6.0f, v1 = static_cast<float>(j + 1) / 6.0f;
            const float y0 = 0.46f + (H + 0.02f - 0.46f) * v0, y1 = 0.46f + (H + 0.02f - 0.46f) * v1;
            // Turns a position u across the cloth (0 left, 1 right) into x at height y. k is 0 at
            // the far edge and 1 at the near one, where the cloth spans 0.1 to 0.9 and 0.02 to
            // 0.98. So u 0 gives 0.1 far and 0.02 near, while u 0.5 stays at 0.5 and the check
            // lines fan out from the middle.
            auto xat = [](float u, float y) {
                const float k = (y - 0.46f) / (H + 0.02f - 0.46f);
                return (0.1f - 0.08f * k) + u * (0.8f + 0.16f * k);
            };
            const float u0 = static_cast<float>(i) / 10.0f, u1 = static_cast<float>(i + 1) / 10.0f;
            cv.fill(polygon({{xat(u0, y0), y0}, {xat(u1, y0), y0}, {xat(u1, y1), y1}, {xat(u0, y1), y1}}),
                    C{0.85f, 0.25f, 0.22f, 0.8f}, &top);
        }
    glow(cv, {0.5f, 0.52f}, 0.3f, LAMP, 0.22f);
}

// Built from the outside in, each ellipse covering the middle of the last: shadow, rim, blue band,
// white centre. The food colour is used only when heap is set; the soup therefore asks for an
// empty plate and paints its own surface.
void plate(Canvas& cv, V c, float r, C food, bool heap) {
    cv.fill(ellipse({c.x + 0.006f, c.y + 0.01f}, {r * 1.05f, r * 0.4f}), alpha(INK, 0.25f), nullptr, 4.0f);
    cv.inked(ellipse(c, {r, r * 0.38f}), WHITE, INK, RIM);
    cv.fill(ellipse(c, {r * 0.9f, r * 0.32f}), C{0.72f, 0.8f, 0.9f});
    cv.fill(ellipse(c, {r * 0.82f, r * 0.28f}), WHITE);
    if (heap) cv.inked(ellipse({c.x, c.y - r * 0.1f}, {r * 0.62f, r * 0.25f}), food, INK, RIM * 0.8f);
}

void fries(Canvas& cv, V c, float r) {
    // A black frying pan of fried potatoes and onion.
    cv.fill(line2({c.x + r * 0.9f, c.y}, {c.x + r * 1.9f, c.y + r * 0.15f}, r * 0.16f), INK);
    cv.inked(ellipse(c, {r, r * 0.4f}), C{0.2f, 0.2f, 0.22f}, INK, RIM);
    Shape in = ellipse({c.x, c.y - r * 0.04f}, {r * 0.86f, r * 0.32f});
    cv.fill(in, C{0.85f, 0.6f, 0.22f});
    for (int k = 0; k < 16; ++k) {
        // Scatters the chips without a random source. The angle turns 2.4 radians each time, which
        // avoids visible spokes, and (k * 7) % 10 runs through all ten digits before repeating,
        // giving distances from 0.25 to 0.79. For k 1 that is 0.25 + 0.6 * 0.7 = 0.67.
        const float a = static_cast<float>(k) * 2.4f, d = 0.25f + 0.6f * static_cast<float>((k * 7) % 10) / 10.0f;
        const V p{c.x + std::cos(a) * r * 0.8f * d, c.y - r * 0.04f + std::sin(a) * r * 0.28f * d};
        cv.inked(rbox(p.x - r * 0.13f, p.y - r * 0.05f, p.x + r * 0.13f, p.y + r * 0.05f, r * 0.04f),
                 C{0.98f, 0.78f, 0.3f}, C{0.7f, 0.42f, 0.12f}, RIM * 0.5f, &in);
    }
    for (int k = 0; k < 5; ++k)
        cv.fill(circle({c.x - r * 0.4f + r * 0.2f * static_cast<float>(k), c.y - r * 0.08f * static_cast<float>(k % 2)},
                       r * 0.05f),
                C{1.0f, 0.96f, 0.85f}, &in);
}

// c is the middle of the base and the rim lies h above it, so a glass is placed by the spot it
// stands on. The drink fills the lower 60 %; its top half width, 0.28 h, is the glass's own at
// that level, 0.25 + 0.05 * 0.6.
void glass_of(Canvas& cv, V c, float h, C drink) {
    Shape g = polygon({{c.x - h * 0.3f, c.y - h}, {c.x + h * 0.3f, c.y - h}, {c.x + h * 0.25f, c.y}, {c.x - h * 0.25f, c.y}});
    cv.inked(g, C{0.85f, 0.92f, 0.96f, 0.85f}, INK, RIM * 0.8f);
    cv.fill(polygon({{c.x - h * 0.28f, c.y - h * 0.6f}, {c.x + h * 0.28f, c.y - h * 0.6f}, {c.x + h * 0.25f, c.y},
                     {c.x - h * 0.25f, c.y}}),
            drink, &g);
    cv.fill(line2({c.x - h * 0.18f, c.y - h * 0.9f}, {c.x - h * 0.15f, c.y - h * 0.1f}, h * 0.06f), alpha(WHITE, 0.6f), &g);
}

// c lies near the bottom of the loaf: the crust rises 0.6 r above it and bulges 0.15 r below. The
// five slanting cuts have no clip, so they rely on their offsets to stay on the crust.
void bread(Canvas& cv, V c, float r) {
    cv.inked(blob({{c.x - r, c.y}, {c.x - r * 0.8f, c.y - r * 0.45f}, {c.x, c.y - r * 0.6f}, {c.x + r * 0.8f, c.y - r * 0.45f},
                   {c.x + r, c.y}, {c.x, c.y + r * 0.15f}}),
             C{0.85f, 0.58f, 0.28f}, INK, RIM);
    for (int k = -2; k <= 2; ++k)
        cv.fill(line2({c.x + r * 0.3f * static_cast<float>(k) - r * 0.1f, c.y - r * 0.45f},
                      {c.x + r * 0.3f * static_cast<float>(k) + r * 0.1f, c.y - r * 0.2f}, r * 0.06f),
                C{0.6f, 0.35f, 0.15f});
}

// c is the middle of the base, and h leaves out the lid, which adds 0.16 w on top. The lid also
// reaches 0.04 w down over the body so that no gap shows. The cherry jar, 0.09 by 0.11, stands
// about 0.124 high in all.
void jar(Canvas& cv, V c, float w, float h, C inside, C lid) {
    Shape body = rbox(c.x - w * 0.5f, c.y - h, c.x + w * 0.5f, c.y, w * 0.18f);
    cv.inked(body, C{0.85f, 0.93f, 0.95f, 0.7f}, INK, RIM);
    cv.fill(rbox(c.x - w * 0.45f, c.y - h * 0.8f, c.x + w * 0.45f, c.y - w * 0.05f, w * 0.15f), inside, &body);
    cv.inked(rbox(c.x - w * 0.4f, c.y - h - w * 0.16f, c.x + w * 0.4f, c.y - h + w * 0.04f, w * 0.05f), lid, INK, RIM);
    cv.fill(line2({c.x - w * 0.3f, c.y - h * 0.85f}, {c.x - w * 0.3f, c.y - h * 0.2f}, w * 0.08f), alpha(WHITE, 0.55f), &body);
}

// The spout is stroked twice, a wide one in ink and a narrower one in the pot's colour, which
// leaves a rim along the tapering curve. Spout and handle come before the body so that it hides
// their roots. The body reaches 0.15 r below c, and the lid's knob sits 1.2 r above it.
void teapot(Canvas& cv, V c, float r, C body_c) {
    cv.fill(stroke({{c.x + r * 0.8f, c.y - r * 0.2f}, {c.x + r * 1.3f, c.y - r * 0.6f}, {c.x + r * 1.45f, c.y - r * 0.9f}},
                   r * 0.25f, r * 0.12f),
            INK);
    cv.fill(stroke({{c.x + r * 0.82f, c.y - r * 0.2f}, {c.x + r * 1.28f, c.y - r * 0.6f}, {c.x + r * 1.4f, c.y - r * 0.88f}},
                   r * 0.16f, r * 0.06f),
            body_c);
    cv.fill(stroke({{c.x - r * 0.85f, c.y - r * 0.6f}, {c.x - r * 1.25f, c.y - r * 0.4f}, {c.x - r * 0.85f, c.y - r * 0.05f}},
                   r * 0.14f, r * 0.14f),
            INK);
    cv.inked(ellipse({c.x, c.y - r * 0.45f}, {r * 0.95f, r * 0.6f}), body_c, INK, RIM);
    cv.inked(ellipse({c.x, c.y - r * 1.05f}, {r * 0.45f, r * 0.12f}), body_c, INK, RIM);
    cv.inked(circle({c.x, c.y - r * 1.2f}, r * 0.1f), body_c, INK, RIM);
    cv.fill(circle({c.x - r * 0.35f, c.y - r * 0.55f}, r * 0.16f), C{0.9f, 0.2f, 0.2f});
    cv.fill(circle({c.x - r * 0.35f, c.y - r * 0.55f}, r * 0.07f), C{1.0f, 0.9f, 0.3f});
    cv.fill(ellipse({c.x - r * 0.5f, c.y - r * 0.75f}, {r * 0.2f, r * 0.08f}), alpha(WHITE, 0.6f));
}

// Three wavering wisps, half of s apart, rising 2.4 s from the starting point and thinning as they
// go. At s 0.04 over the kettle they climb from y 0.36 to about 0.264.
void steam(Canvas& cv, V from, float s) {
    for (int k = -1; k <= 1; ++k) {
        const float x = from.x + s * 0.5f * static_cast<float>(k);
        cv.fill(stroke({{x, from.y}, {x + s * 0.3f, from.y - s * 0.8f}, {x - s * 0.2f, from.y - s * 1.6f},
                        {x + s * 0.2f, from.y - s * 2.4f}},
                       s * 0.18f, s * 0.05f),
                alpha(WHITE, 0.55f), nullptr, 2.0f);
    }
}

// The hero from behind at the table: his head and striped shoulders at the lower edge.
void hero_back(Canvas& cv, V c, float r) {
    Shape shirt = blob({{c.x - r * 1.9f, H + 0.05f}, {c.x - r * 1.7f, c.y + r * 0.9f}, {c.x, c.y + r * 0.7f},
                        {c.x + r * 1.7f, c.y + r * 0.9f}, {c.x + r * 1.9f, H + 0.05f}});
    cv.inked(shirt, C{0.96f, 0.97f, 1.0f}, INK, RIM);
    // Stripes repeat every 0.35 r and are drawn wider than the shoulders; the clip gives them the
    // shirt's outline.
    for (float y = c.y + r * 0.95f; y < H; y += r * 0.35f)
        cv.fill(rect(c.x - r * 2.0f, y, c.x + r * 2.0f, y + r * 0.14f), C{0.17f, 0.3f, 0.72f}, &shirt);
    // The ears go in before the head, which then covers their inner halves.
    cv.inked(ellipse({c.x - r * 0.98f, c.y + r * 0.05f}, {r * 0.14f, r * 0.22f}), SKIN, INK, RIM);
    cv.inked(ellipse({c.x + r * 0.98f, c.y + r * 0.05f}, {r * 0.14f, r * 0.22f}), SKIN, INK, RIM);
    Shape head = ellipse(c, {r, r * 1.02f});
    cv.inked(head, HAIR, INK, RIM);
    // Takes the head minus a copy of itself moved up and to the left, which leaves a thin crescent
    // on the lower right: shade away from the light.
    cv.fill(cut(head, moved(head, {-r * 0.12f, -r * 0.1f})), alpha(C{0.36f, 0.19f, 0.08f}, 0.8f), &head);
    cv.fill(stroke({{c.x - r * 0.1f, c.y - r * 0.95f}, {c.x + r * 0.1f, c.y - r * 1.3f}, {c.x + r * 0.35f, c.y - r * 1.3f}},
                   r * 0.22f, r * 0.05f),
            HAIR);
    cv.fill(stroke({{c.x - r * 0.6f, c.y - r * 0.5f}, {c.x - r * 0.4f, c.y - r * 0.75f}}, r * 0.1f, r * 0.05f),
            alpha(C{0.68f, 0.44f, 0.22f}, 0.9f));
}

// An old television on a stand, its screen glowing.
void television(Canvas& cv, float x0, float y0, float w, bool on) {
    // Everything follows from the width. For x0 0.39, y0 0.1 and w 0.24 the case is 0.192 high and
    // ends at y 0.292, and the longer aerial's tip reaches y 0.014, just inside the picture. A
    // higher or larger set would lose its aerial at the top.
    const float h = w * 0.8f;
    cv.inked(rect(x0 + w * 0.15f, y0 + h, x0 + w * 0.85f, y0 + h * 1.5f), C{0.45f, 0.28f, 0.16f}, INK, RIM);
    cv.inked(rbox(x0, y0, x0 + w, y0 + h, w * 0.06f), C{0.52f, 0.32f, 0.18f}, INK, RIM);
    Shape screen = rbox(x0 + w * 0.07f, y0 + h * 0.1f, x0 + w * 0.72f, y0 + h * 0.88f, w * 0.1f);
    cv.inked(screen, on ? C{0.55f, 0.7f, 0.85f} : C{0.25f, 0.3f, 0.3f}, INK, RIM);
    if (on) {
        // The globe of the evening news.
        const V g{x0 + w * 0.4f, y0 + h * 0.48f};
        cv.fill(circle(g, w * 0.18f), C{0.25f, 0.45f, 0.8f}, &screen);
        cv.fill(blob({{g.x - w * 0.1f, g.y - w * 0.08f}, {g.x + w * 0.02f, g.y - w * 0.12f}, {g.x + w * 0.08f, g.y},
                      {g.x - w * 0.04f, g.y + w * 0.1f}}),
                C{0.4f, 0.7f, 0.4f}, &screen);
        // The screen's light has no clip, so it spreads over the case and the wall; the knobs are
        // painted afterwards and stay clear of it.
        glow(cv, {x0 + w * 0.4f, y0 + h * 0.5f}, w * 0.9f, C{0.6f, 0.8f, 1.0f}, 0.2f);
    }
    for (int k = 0; k < 3; ++k)
        cv.inked(circle({x0 + w * 0.85f, y0 + h * (0.25f + 0.22f * static_cast<float>(k))}, w * 0.04f),
                 C{0.85f, 0.8f, 0.7f}, INK, RIM * 0.6f);
    cv.fill(line2({x0 + w * 0.5f, y0}, {x0 + w * 0.3f, y0 - h * 0.4f}, 0.003f), INK);
    cv.fill(line2({x0 + w * 0.5f, y0}, {x0 + w * 0.75f, y0 - h * 0.45f}, 0.003f), INK);
}

// Warm light in the middle, the room's corners sinking into the evening.
void vignette(Canvas& cv, V focus, C dark, float strength) {
    // Lays one see-through dark layer over everything painted so far. Height counts 1.3 times, so
    // the clear area is wider than tall. Nothing darkens within 0.28 of the focus, and full
    // strength is reached at 0.905. For the table, the top left corner is 0.676 away: (0.676 -
    // 0.28) * 1.6 * 0.6 gives an opacity of about 0.38.
    cv.fill(everywhere(), [=](V p) {
        const float d = len({(p.x - focus.x) * 1.0f, (p.y - focus.y) * 1.3f});
        return alpha(dark, clamp01((d - 0.28f) * 1.6f) * strength);
    });
}

// ---- the rooms ----

// The room's paint a little different on each of its five evenings (0 is the common picture).
C tint(C c, int n, float amount) {
    // One colour shift for each n; the first is zero, so the common picture keeps the plain
    // colours. Callers scale the shift by amount, which lets a small patch change more than a
    // whole wall.
    const C shifts[6] = {{0, 0, 0}, {0.04f, -0.02f, -0.04f}, {-0.05f, 0.02f, 0.03f}, {0.02f, 0.04f, -0.03f},
                         {-0.03f, -0.03f, 0.05f}, {0.05f, 0.0f, 0.02f}};
    // An n outside 0 to 5 takes the nearest entry instead of reading past the table. Each channel
    // is clamped as well: the curtain's red of 0.95 with n 1 and amount 3 would be 1.07 and
    // becomes 1, while its green goes from 0.85 to 0.79.
    const C d = shifts[std::clamp(n, 0, 5)];
    return C{clamp01(c.r + d.r * amount), clamp01(c.g + d.g * amount), clamp01(c.b + d.b * amount), c.a};
}

// Paints from back to front, since later paint covers earlier: wall, window, curtains over its
// sides, the rail over their tops, carpet, lamp, and the table in front of them all. n changes the
// tints and the lamp's place.
Canvas table_room(int w, int n) {
    // Adding 0.5 before the cast rounds the height to the nearest pixel: width 800 gives 600 rows,
    // and width 65 gives 48.75, so 49.
    Canvas cv(w, static_cast<int>(static_cast<float>(w) * H + 0.5f));
    wallpaper(cv, tint(C{0.93f, 0.8f, 0.6f}, n, 1.5f), tint(C{0.88f, 0.72f, 0.52f}, n, 1.5f),
              tint(C{0.75f, 0.45f, 0.35f}, n, 2.0f), H);
    window(cv, 0.06f, 0.08f, 0.3f, 0.4f, false);
    curtain(cv, 0.02f, 0.1f, 0.05f, 0.45f, tint(C{0.95f, 0.85f, 0.5f}, n, 3.0f), true);
    curtain(cv, 0.26f, 0.34f, 0.05f, 0.45f, tint(C{0.95f, 0.85f, 0.5f}, n, 3.0f), false);
    cv.fill(rect(0.0f, 0.03f, 0.38f, 0.05f), C{0.45f, 0.28f, 0.16f});
    carpet(cv, 0.6f, 0.05f, 0.96f, 0.42f);
    // The lamp hangs over the middle, but where the television stands it hangs aside.
    lampshade(cv, n == 5 ? 0.2f : 0.5f);
    cv.origin = {0.0f, -TABLE_LIFT};
    table_top(cv);
    // The origin stays on the canvas until it is set again, so it is put back before the canvas
    // goes to the next painter.
    cv.origin = {0.0f, 0.0f};
    return cv;
}

// The rows here are what kitchen_things builds on: the hob's top at y 0.44, where the kettle
// stands, and the worktop's at 0.46, where the evening's things rest. Moving either means moving
// those things too.
Canvas kitchen_room(int w, int n) {
    Canvas cv(w, static_cast<int>(static_cast<float>(w) * H + 0.5f));
    // Upper wall painted, lower wall tiled.
    cv.fill(rect(0, 0, 1, 0.4f), tint(C{0.86f, 0.9f, 0.78f}, n, 1.5f));
    Shape tiles = rect(0, 0.4f, 1, H);
    cv.fill(tiles, C{0.93f, 0.95f, 0.97f});
    for (float x = 0.0f; x < 1.0f; x += 0.05f) cv.fill(line2({x, 0.4f}, {x, H}, 0.002f), C{0.7f, 0.78f, 0.85f});
    for (float y = 0.4f; y < H; y += 0.05f) cv.fill(line2({0, y}, {1, y}, 0.002f), C{0.7f, 0.78f, 0.85f});
    // Blue squares in the middle of some tiles. The joints run every 0.05, so 0.025 and 0.425 are
    // tile centres; steps of 0.2 and 0.1 pick every fourth column and every second row.
    for (float x = 0.025f; x < 1.0f; x += 0.2f)
        for (float y = 0.425f; y < H; y += 0.1f)
            cv.fill(rect(x - 0.015f, y - 0.015f, x + 0.015f, y + 0.015f), tint(C{0.45f, 0.6f, 0.85f}, n, 4.0f));
    window(cv, 0.4f, 0.06f, 0.64f, 0.36f, false);
    // A short lace valance over the window.
    Shape valance = rect(0.38f, 0.04f, 0.66f, 0.1f);
    cv.inked(valance, C{0.97f, 0.97f, 0.97f}, INK, RIM);
    for (float x = 0.395f; x < 0.66f; x += 0.03f) {
        cv.inked(circle({x, 0.1f}, 0.012f), C{0.97f, 0.97f, 0.97f}, INK, RIM * 0.6f);
        cv.fill(circle({x, 0.07f}, 0.005f), C{0.8f, 0.82f, 0.9f});
    }
    cv.fill(valance, C{0.97f, 0.97f, 0.97f});
    // A wall cupboard on the right and a shelf with a bread box.
    cv.inked(rect(0.72f, 0.05f, 0.98f, 0.3f), C{0.98f, 0.96f, 0.9f}, INK, RIM);
    cv.fill(line2({0.85f, 0.06f}, {0.85f, 0.29f}, 0.003f), INK);
    cv.inked(circle({0.83f, 0.2f}, 0.008f), C{0.7f, 0.6f, 0.4f}, INK, RIM * 0.5f);
    cv.inked(circle({0.87f, 0.2f}, 0.008f), C{0.7f, 0.6f, 0.4f}, INK, RIM * 0.5f);
    // The gas stove on the left.
    cv.inked(rect(0.04f, 0.46f, 0.32f, H + 0.02f), C{0.95f, 0.95f, 0.93f}, INK, RIM);
    cv.inked(rect(0.07f, 0.56f, 0.29f, 0.7f), C{0.2f, 0.2f, 0.22f}, INK, RIM);
    // The hob plate is painted after the stove's body and straddles its top edge at 0.46, hiding
    // the rim there.
    cv.fill(rect(0.04f, 0.44f, 0.32f, 0.47f), C{0.75f, 0.75f, 0.78f});
    for (int k = 0; k < 4; ++k) cv.inked(circle({0.09f + 0.06f * static_cast<float>(k), 0.51f}, 0.012f), WHITE, INK, RIM * 0.6f);
    // The worktop on the right.
    cv.inked(rect(0.36f, 0.48f, 1.02f, H + 0.02f), C{0.7f, 0.5f, 0.32f}, INK, RIM);
    cv.inked(rect(0.36f, 0.46f, 1.02f, 0.5f), C{0.9f, 0.88f, 0.82f}, INK, RIM);
    // A bare bulb under the ceiling.
    glow(cv, {0.3f, 0.1f}, 0.4f, LAMP, 0.28f);
    cv.fill(line2({0.3f, 0.0f}, {0.3f, 0.07f}, 0.003f), INK);
    cv.inked(circle({0.3f, 0.085f}, 0.02f), C{1.0f, 0.95f, 0.7f}, INK, RIM);
    return cv;
}

// Its evenings differ in more than tint: n decides whether the boy's face shows or he is a hump
// under the quilt. bed_things has to be called with the same n, since its torch and mosquito
// belong to the covered bed.
Canvas bed_room(int w, int n) {
    Canvas cv(w, static_cast<int>(static_cast<float>(w) * H + 0.5f));
    wallpaper(cv, tint(C{0.32f, 0.34f, 0.55f}, n, 1.2f), tint(C{0.29f, 0.3f, 0.5f}, n, 1.2f),
              tint(C{0.45f, 0.45f, 0.65f}, n, 2.0f), H);
    window(cv, 0.6f, 0.07f, 0.9f, 0.42f, true);
    curtain(cv, 0.56f, 0.64f, 0.04f, 0.46f, C{0.55f, 0.5f, 0.75f}, true);
    curtain(cv, 0.86f, 0.94f, 0.04f, 0.46f, C{0.55f, 0.5f, 0.75f}, false);
    // Moonlight falls across the floor.
    floor_boards(cv, 0.56f);
    // The patch starts at the window's lower edge, y 0.42, and slants left to the bottom. It comes
    // after the boards and before the bed, so the light lies on the floor and the bed stands in
    // front of it.
    cv.fill(polygon({{0.62f, 0.42f}, {0.88f, 0.42f}, {0.74f, H}, {0.34f, H}}), C{0.75f, 0.8f, 1.0f, 0.15f}, nullptr, 8.0f);
    // The folding bed: its frame, a checked blanket and the pillow.
    cv.origin = {BED_SHIFT, 0.0f};
    cv.fill(line2({0.05f, 0.66f}, {0.12f, H}, 0.008f), C{0.6f, 0.62f, 0.66f});
    cv.fill(line2({0.5f, 0.66f}, {0.43f, H}, 0.008f), C{0.6f, 0.62f, 0.66f});
    // Reading by torchlight and hiding from the mosquito he is under the quilt, head and all.
    const bool under = n == 2 || n == 4;
    Shape pillow = blob({{0.04f, 0.42f}, {0.18f, 0.38f}, {0.22f, 0.44f}, {0.2f, 0.52f}, {0.05f, 0.53f}});
    // The pillow's turn depends on the pose. Under the quilt it goes first, so the blanket's hump
    // covers it; otherwise it waits until after the blanket, so that it and the head lie on top.
    if (under) cv.inked(pillow, C{0.95f, 0.95f, 1.0f}, INK, RIM);
    Shape blanket = under ? blob({{0.02f, 0.47f}, {0.06f, 0.38f}, {0.16f, 0.35f}, {0.25f, 0.4f}, {0.4f, 0.46f},
                                  {0.55f, 0.52f}, {0.54f, 0.67f}, {0.02f, 0.68f}})
                          : blob({{0.02f, 0.5f}, {0.2f, 0.45f}, {0.4f, 0.47f}, {0.55f, 0.52f}, {0.54f, 0.67f},
                                  {0.02f, 0.68f}});
    cv.inked(blanket, tint(C{0.45f, 0.62f, 0.4f}, n, 2.0f), INK, RIM);
    // The pattern is drawn larger than the bed and cut to the blanket's outline, so the same lines
    // serve both shapes. They lean a little, which keeps the checks from looking printed flat.
    for (float x = 0.0f; x < 0.6f; x += 0.05f) cv.fill(line2({x, 0.44f}, {x - 0.02f, 0.7f}, 0.006f), C{0.3f, 0.45f, 0.28f}, &blanket);
    for (float y = 0.48f; y < 0.7f; y += 0.05f) cv.fill(line2({0.0f, y}, {0.6f, y + 0.02f}, 0.006f), C{0.3f, 0.45f, 0.28f}, &blanket);
    if (under) {
        // Only a tuft of hair sticks out by the pillow.
        cv.inked(blob({{0.05f, 0.43f}, {0.08f, 0.405f}, {0.11f, 0.42f}, {0.09f, 0.44f}}), HAIR, INK, RIM);
        // This early way out has to clear the bed's shift just as the normal one does, or the
        // canvas would leave here still displaced.
        cv.origin = {0.0f, 0.0f};
        return cv;
    }
    cv.inked(pillow, C{0.95f, 0.95f, 1.0f}, INK, RIM);
    // His head on the pillow, eyes shut.
    const V h{0.15f, 0.43f};
    cv.inked(circle(h, 0.055f), SKIN, INK, RIM);
    cv.inked(blob({{h.x - 0.06f, h.y - 0.005f}, {h.x - 0.03f, h.y - 0.06f}, {h.x + 0.04f, h.y - 0.06f},
                   {h.x + 0.062f, h.y - 0.01f}, {h.x + 0.02f, h.y - 0.035f}, {h.x - 0.03f, h.y - 0.03f}}),
             HAIR, INK, RIM);
    // Mirrors one eye to both sides of the face. The middle point lies 0.007 lower than the ends,
    // so each stroke sags like a closed lid.
    for (float s : {-1.0f, 1.0f})
        cv.fill(stroke({{h.x + s * 0.022f - 0.01f, h.y + 0.005f}, {h.x + s * 0.022f, h.y + 0.012f}, {h.x + s * 0.022f + 0.01f, h.y + 0.005f}},
                       0.004f, 0.004f),
                INK);
    cv.fill(ellipse({h.x - 0.03f, h.y + 0.025f}, {0.012f, 0.007f}), C{0.98f, 0.5f, 0.45f, 0.5f});
    cv.fill(stroke({{h.x - 0.008f, h.y + 0.033f}, {h.x + 0.004f, h.y + 0.037f}}, 0.003f, 0.003f), INK);
    // bed_things paints the clock without setting an origin of its own, so a shift left behind
    // here would move it 0.3 to the right.
    cv.origin = {0.0f, 0.0f};
    return cv;
}

// ---- the things of each evening ----

void table_things(Canvas& cv, int n) {
    // Positions below are in the table's own coordinates, as in table_top, and the lift is applied
    // to all of them at once. A dish written at y 0.6 appears at 0.48.
    cv.origin = {0.0f, -TABLE_LIFT};
    switch (n) {
        case 1:  // fried potatoes
            fries(cv, {0.46f, 0.56f}, 0.11f);
            plate(cv, {0.25f, 0.62f}, 0.07f, C{0.98f, 0.8f, 0.35f}, true);
            bread(cv, {0.73f, 0.6f}, 0.05f);
            break;
        case 2:  // papa home from the shift: bread, sour cream, his cap
            plate(cv, {0.52f, 0.57f}, 0.08f, C{0.95f, 0.85f, 0.6f}, true);
            jar(cv, {0.36f, 0.6f}, 0.06f, 0.07f, C{0.98f, 0.97f, 0.92f}, C{0.8f, 0.15f, 0.15f});  // the sour cream
            bread(cv, {0.65f, 0.6f}, 0.06f);
            cv.inked(blob({{0.78f, 0.5f}, {0.84f, 0.46f}, {0.9f, 0.48f}, {0.92f, 0.52f}, {0.78f, 0.53f}}), C{0.3f, 0.32f, 0.4f}, INK, RIM);
            break;
        case 3:  // navy pasta and a jug of compote
            plate(cv, {0.45f, 0.58f}, 0.1f, C{0.95f, 0.82f, 0.5f}, true);
            for (int k = 0; k < 5; ++k)
                cv.fill(circle({0.4f + 0.025f * static_cast<float>(k), 0.565f + 0.006f * static_cast<float>(k % 2)}, 0.008f),
                        C{0.55f, 0.3f, 0.2f});
            glass_of(cv, {0.68f, 0.62f}, 0.1f, C{0.75f, 0.25f, 0.35f, 0.85f});
            glass_of(cv, {0.25f, 0.62f}, 0.08f, C{0.75f, 0.25f, 0.35f, 0.85f});
            break;
        case 4:  // cherry jam on a loaf
            jar(cv, {0.5f, 0.6f}, 0.09f, 0.11f, C{0.55f, 0.05f, 0.12f}, C{0.85f, 0.75f, 0.3f});
            bread(cv, {0.3f, 0.6f}, 0.08f);
            plate(cv, {0.7f, 0.62f}, 0.07f, C{0.55f, 0.05f, 0.12f}, false);
            break;
        case 5:  // cabbage soup while the news begins
            plate(cv, {0.35f, 0.6f}, 0.09f, C{0.9f, 0.6f, 0.3f}, false);
            cv.fill(ellipse({0.35f, 0.595f}, {0.06f, 0.02f}), C{0.88f, 0.62f, 0.3f});
            cv.fill(ellipse({0.36f, 0.593f}, {0.015f, 0.006f}), WHITE);
            steam(cv, {0.35f, 0.56f}, 0.03f);
            // The television belongs to the room, not the table, so the lift is taken off while it
            // is drawn and put back for the boy, who is painted after the switch.
            cv.origin = {0.0f, 0.0f};
            television(cv, 0.39f, 0.1f, 0.24f, true);
            cv.origin = {0.0f, -TABLE_LIFT};
            break;
        // Also the common picture, n 0, so table.jpg shows the tea.
        default:  // tea
            teapot(cv, {0.45f, 0.6f}, 0.07f, WHITE);
            glass_of(cv, {0.65f, 0.62f}, 0.08f, C{0.7f, 0.35f, 0.1f, 0.85f});
            bread(cv, {0.28f, 0.62f}, 0.05f);
            break;
    }
    // Comes after the dishes, so that he sits in front of whatever is on the table.
    hero_back(cv, {0.5f, 0.68f}, 0.07f);
    // finish works on this same canvas next, and its focus is given in plain picture coordinates.
    cv.origin = {0.0f, 0.0f};
}

// n 0 adds nothing in the switch, so the common picture has just the kettle. Each case paints
// straight onto the worktop in picture coordinates; no origin is used here.
void kitchen_things(Canvas& cv, int n) {
    switch (n) {
        case 1:  // drying the plates with the rooster towel
            // Stacks from the bottom up, each plate 0.02 higher and painted over the one below, so
            // the rims overlap the right way.
            for (int k = 0; k < 4; ++k)
                cv.inked(ellipse({0.66f, 0.46f - 0.02f * static_cast<float>(k)}, {0.09f, 0.022f}), WHITE, INK, RIM);
            cv.inked(rect(0.42f, 0.33f, 0.57f, 0.6f), C{0.98f, 0.97f, 0.93f}, INK, RIM);
            // The rooster: body, tail, comb, beak.
            cv.inked(ellipse({0.495f, 0.47f}, {0.04f, 0.032f}), C{0.85f, 0.2f, 0.15f}, INK, RIM * 0.6f);
            cv.inked(polygon({{0.46f, 0.46f}, {0.435f, 0.42f}, {0.47f, 0.44f}}), C{0.95f, 0.6f, 0.15f}, INK, RIM * 0.5f);
            cv.inked(circle({0.525f, 0.43f}, 0.018f), C{0.85f, 0.2f, 0.15f}, INK, RIM * 0.6f);
            cv.fill(polygon({{0.515f, 0.41f}, {0.53f, 0.395f}, {0.54f, 0.415f}}), C{0.95f, 0.15f, 0.1f});
            cv.fill(polygon({{0.54f, 0.43f}, {0.555f, 0.435f}, {0.54f, 0.44f}}), C{0.95f, 0.7f, 0.1f});
            for (float y : {0.355f, 0.57f}) cv.fill(rect(0.42f, y, 0.57f, y + 0.01f), C{0.85f, 0.2f, 0.15f});
            break;
        case 2:  // cucumbers into jars
            // Jars stand 0.12 apart and are 0.1 wide, which leaves gaps of 0.02. The last ends at
            // x 0.79, clear of the cucumbers, which start at 0.84.
            for (int k = 0; k < 3; ++k) jar(cv, {0.5f + 0.12f * static_cast<float>(k), 0.47f}, 0.1f, 0.14f, C{0.5f, 0.7f, 0.4f, 0.8f}, C{0.75f, 0.75f, 0.78f});
            for (int k = 0; k < 5; ++k)
                cv.inked(rbox(0.84f + 0.0f, 0.44f - 0.02f * static_cast<float>(k), 0.95f, 0.455f - 0.02f * static_cast<float>(k), 0.007f),
                         C{0.3f, 0.55f, 0.25f}, INK, RIM * 0.6f);
            break;
        case 3: {  // papa mends the iron
            cv.inked(polygon({{0.52f, 0.46f}, {0.66f, 0.46f}, {0.7f, 0.42f}, {0.6f, 0.4f}, {0.52f, 0.42f}}), C{0.7f, 0.72f, 0.78f}, INK, RIM);
            cv.inked(stroke({{0.55f, 0.4f}, {0.6f, 0.36f}, {0.65f, 0.4f}}, 0.014f, 0.014f), C{0.3f, 0.3f, 0.3f}, INK, RIM * 0.6f);
            cv.fill(stroke({{0.66f, 0.44f}, {0.75f, 0.47f}, {0.8f, 0.43f}, {0.9f, 0.46f}}, 0.005f, 0.005f), C{0.15f, 0.15f, 0.15f});
            cv.fill(stroke({{0.66f, 0.45f}, {0.72f, 0.44f}, {0.85f, 0.47f}}, 0.004f, 0.004f), C{0.85f, 0.2f, 0.15f});
            cv.inked(rbox(0.42f, 0.44f, 0.5f, 0.455f, 0.004f), C{0.85f, 0.2f, 0.15f}, INK, RIM * 0.6f);
            cv.fill(polygon({{0.9f, 0.44f}, {0.95f, 0.43f}, {0.95f, 0.46f}}), C{0.3f, 0.3f, 0.3f});
            cv.fill(polygon({{0.62f, 0.4f}, {0.9f, 0.2f}, {0.95f, 0.3f}}), alpha(LAMP, 0.25f), nullptr, 6.0f);
            break;
        }
        case 4:  // brilliant green and cotton wool
            cv.inked(rbox(0.55f, 0.38f, 0.58f, 0.46f, 0.006f), C{0.1f, 0.55f, 0.3f, 0.9f}, INK, RIM);
            cv.inked(rect(0.548f, 0.36f, 0.582f, 0.385f), C{0.95f, 0.95f, 0.95f}, INK, RIM * 0.7f);
            cv.inked(blob({{0.62f, 0.46f}, {0.64f, 0.43f}, {0.68f, 0.43f}, {0.7f, 0.46f}}), WHITE, INK, RIM);
            cv.fill(circle({0.66f, 0.45f}, 0.008f), C{0.1f, 0.6f, 0.3f});
            cv.inked(rect(0.75f, 0.42f, 0.82f, 0.46f), C{0.95f, 0.85f, 0.75f}, INK, RIM);
            break;
        case 5:  // the kettle whistles, tea in a glass holder, the radio on the wall
            // Starts just above the kettle's knob, whose top is at 0.44 - 1.2 * 0.06 - 0.006 =
            // 0.362. Changing the kettle's place or size below means moving this as well.
            steam(cv, {0.17f, 0.36f}, 0.04f);
            glass_of(cv, {0.66f, 0.46f}, 0.08f, C{0.7f, 0.35f, 0.1f, 0.9f});
            // The holder covers the lower half of the glass, y 0.42 to 0.46, so it must be painted
            // after it; the tea shows above.
            cv.inked(rect(0.62f, 0.42f, 0.7f, 0.46f), C{0.75f, 0.7f, 0.6f}, INK, RIM);
            // The wired radio speaker: a brown box, its cloth front, a knob, the cord up the wall.
            cv.fill(line2({0.5f, 0.2f}, {0.5f, 0.33f}, 0.004f), INK);
            cv.inked(rbox(0.41f, 0.3f, 0.59f, 0.455f, 0.014f), C{0.62f, 0.3f, 0.18f}, INK, RIM);
            cv.fill(rbox(0.425f, 0.315f, 0.54f, 0.44f, 0.01f), C{0.9f, 0.85f, 0.7f});
            for (float x = 0.435f; x < 0.535f; x += 0.014f) cv.fill(line2({x, 0.322f}, {x, 0.433f}, 0.004f), C{0.5f, 0.4f, 0.3f});
            cv.inked(circle({0.565f, 0.35f}, 0.014f), C{0.85f, 0.8f, 0.7f}, INK, RIM * 0.6f);
            for (int k = 0; k < 3; ++k)  // the concert coming out of it
                cv.fill(stroke({{0.6f + 0.025f * static_cast<float>(k), 0.33f}, {0.61f + 0.025f * static_cast<float>(k), 0.37f},
                                {0.6f + 0.025f * static_cast<float>(k), 0.41f}},
                               0.005f, 0.005f),
                        alpha(INK, 0.5f));
            break;
        default:
            break;
    }
    // The kettle on the stove, always.
    teapot(cv, {0.17f, 0.44f}, 0.06f, C{0.9f, 0.25f, 0.2f});
}

// Shares its n with bed_room and adds to that pose. Cases that set by_bed are written in the bed's
// coordinates, the clock in the room's. The origin is cleared once after the switch, so a case may
// leave it set, and n 0 adds nothing.
void bed_things(Canvas& cv, int n) {
    // Things by the bed move with it; the clock and what is outside stay on the wall.
    const V by_bed{BED_SHIFT, 0.0f};
    switch (n) {
        case 1: {  // the ticking clock
            cv.inked(rbox(0.3f, 0.06f, 0.42f, 0.3f, 0.02f), C{0.55f, 0.35f, 0.2f}, INK, RIM);
            cv.inked(circle({0.36f, 0.12f}, 0.04f), C{0.98f, 0.95f, 0.85f}, INK, RIM);
            cv.fill(line2({0.36f, 0.12f}, {0.36f, 0.09f}, 0.004f), INK);
            cv.fill(line2({0.36f, 0.12f}, {0.385f, 0.125f}, 0.004f), INK);
            cv.fill(line2({0.36f, 0.17f}, {0.375f, 0.26f}, 0.003f), C{0.9f, 0.75f, 0.3f});
            cv.inked(circle({0.375f, 0.26f}, 0.014f), C{0.9f, 0.75f, 0.3f}, INK, RIM * 0.6f);
            break;
        }
        case 2:  // reading under the blanket with a torch
            cv.origin = by_bed;
            // Two pools over the hump of the quilt, a wide one and a small brighter one, make the
            // light seem to come through the cloth. They are painted on top because the blanket is
            // already there.
            glow(cv, {0.15f, 0.43f}, 0.16f, C{1.0f, 0.95f, 0.6f}, 0.6f);
            glow(cv, {0.15f, 0.43f}, 0.07f, C{1.0f, 0.98f, 0.8f}, 0.7f);
            // The beam slips out at the quilt's edge.
            cv.fill(polygon({{0.22f, 0.44f}, {0.36f, 0.36f}, {0.38f, 0.46f}}), C{1.0f, 0.95f, 0.6f, 0.35f}, nullptr, 6.0f);
            break;
        case 3:  // his stick by the bed, the weeds outside
            cv.origin = by_bed;
            cv.inked(stroke({{0.29f, 0.74f}, {0.31f, 0.5f}, {0.34f, 0.24f}}, 0.024f, 0.016f), C{0.62f, 0.45f, 0.25f}, INK, RIM);
            cv.fill(stroke({{0.31f, 0.47f}, {0.355f, 0.43f}}, 0.01f, 0.006f), C{0.62f, 0.45f, 0.25f});  // a knot
            cv.fill(line2({0.305f, 0.36f}, {0.322f, 0.6f}, 0.004f), alpha(C{0.85f, 0.7f, 0.45f}, 0.8f));
            // The weeds stand outside the window, so they leave the bed's shift and take a small
            // one of their own. The first blade lands at x 0.64, the left curtain's edge; further
            // left it would be painted over the curtain. Their feet are at y 0.42, the window's
            // lower edge.
            cv.origin = {0.04f, 0.0f};
            for (float x = 0.6f; x < 0.84f; x += 0.04f)
                cv.fill(stroke({{x, 0.42f}, {x + 0.01f, 0.36f}, {x - 0.005f, 0.33f}}, 0.008f, 0.003f), C{0.05f, 0.07f, 0.12f});
            break;
        case 4:  // the mosquito
            cv.origin = by_bed;
            cv.fill(line2({0.22f, 0.36f}, {0.25f, 0.34f}, 0.004f), INK);
            cv.fill(ellipse({0.235f, 0.35f}, {0.012f, 0.005f}), INK);
            cv.fill(ellipse({0.23f, 0.34f}, {0.01f, 0.004f}), alpha(WHITE, 0.7f));
            for (int k = 0; k < 3; ++k)
                cv.fill(stroke({{0.27f + 0.02f * static_cast<float>(k), 0.33f - 0.02f * static_cast<float>(k)},
                                {0.28f + 0.02f * static_cast<float>(k), 0.32f - 0.02f * static_cast<float>(k)},
                                {0.29f + 0.02f * static_cast<float>(k), 0.33f - 0.02f * static_cast<float>(k)}},
                               0.003f, 0.003f),
                        alpha(WHITE, 0.8f));
            break;
        case 5:  // dreaming of the ski pole
            cv.origin = by_bed;
            cv.inked(line2({0.29f, 0.74f}, {0.33f, 0.16f}, 0.014f), C{0.75f, 0.75f, 0.8f}, INK, RIM);
            // The basket sits on the shaft: at y 0.68 the leaning line has come to x 0.294. If the
            // pole's ends move, this centre and the one below must follow.
            cv.inked(circle({0.294f, 0.68f}, 0.038f), C{0.2f, 0.2f, 0.25f, 0.9f}, INK, RIM * 0.7f);
            cv.fill(circle({0.294f, 0.68f}, 0.022f), C{0.45f, 0.5f, 0.75f});
            cv.inked(rect(0.32f, 0.13f, 0.34f, 0.23f), C{0.15f, 0.15f, 0.15f}, INK, RIM * 0.6f);
            cv.fill(stroke({{0.34f, 0.14f}, {0.36f, 0.19f}, {0.338f, 0.22f}}, 0.004f, 0.004f), C{0.85f, 0.2f, 0.15f});
            break;
        default:
            break;
    }
    cv.origin = {0.0f, 0.0f};
}

// Takes the canvas by value so the caller can move it in and get the same picture back. The
// darkening has to be the last layer: anything painted after it would stand out at full brightness
// in the dim corners.
Canvas finish(Canvas cv, V focus, C dark, float strength) {
    vignette(cv, focus, dark, strength);
    return cv;
}

}  // namespace

// Returns 2 for a missing argument, 1 when a picture cannot be written and 0 when all eighteen are
// done, so a build step can tell that it failed.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: evening_gen <out_dir> [width]\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Without a second argument the width is 800. Text that is not a number reads as 0 and is
    // raised to 64, and 5000 is cut to 2048, so the canvas has a usable size in either case.
    const int width = argc > 2 ? std::clamp(std::atoi(argv[2]), 64, 2048) : 800;
    // Ties each room to the things that fit it, along with the focus and darkness of its vignette.
    // A new kind needs one more row in the table below, and its name becomes the start of the file
    // names.
    struct Kind {
        const char* name;
        Canvas (*room)(int, int);
        void (*things)(Canvas&, int);
        V focus;
        C dark;
        float strength;
    };
    const Kind kinds[] = {
        {"table", table_room, table_things, {0.5f, 0.35f}, C{0.2f, 0.08f, 0.1f}, 0.6f},
        {"kitchen", kitchen_room, kitchen_things, {0.5f, 0.35f}, C{0.16f, 0.1f, 0.16f}, 0.55f},
        {"bed", bed_room, bed_things, {0.4f, 0.4f}, C{0.04f, 0.04f, 0.12f}, 0.7f},
    };
    for (const Kind& k : kinds) {
        for (int n = 0; n <= 5; ++n) {
            // The room is painted afresh for each n, since its tints, the lamp and the sleeper's
            // pose depend on it. The same n must go to both calls.
            Canvas cv = k.room(width, n);
            k.things(cv, n);
            cv = finish(std::move(cv), k.focus, k.dark, k.strength);
            // n 0 gets no suffix: for the directory "out" the table's files are out/table.jpg and
            // then out/table_1.jpg to out/table_5.jpg. check_evenings looks for these same names
            // under art/evening.
            const std::string path =
                dir + "/" + k.name + (n == 0 ? std::string() : "_" + std::to_string(n)) + ".jpg";
            // Stops at the first failure; pictures written before it stay on disk.
            if (!write_jpg(path, cv, 85)) {
                std::fprintf(stderr, "evening_gen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
