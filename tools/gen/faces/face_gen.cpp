// face_gen.cpp: paints the hero's faces (art/face/<picture>.jpg) and the neighbours'
// portraits (who_<speaker>.jpg) procedurally, in one warm cartoon style: filled shapes
// with a dark brown ink rim, a little cel shading, and each expression pushed hard enough
// to read at HUD size. Shapes are signed distance fields (exact antialiased edges and
// outlines at any size), composited back to front.
// Built for the build host (not the target), so every preset, the web one included, runs
// it. Usage: face_gen <out_dir> [size] [--sheet sheet.png]. Fixed recipe, no randomness
// beyond a fixed seed: the same bytes every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "../sdf_paint.h"

namespace {

// --- the palette ---
const C INK{0.2f, 0.1f, 0.07f};
const C SKIN{0.99f, 0.8f, 0.63f};
const C SKIN_SHADE{0.93f, 0.64f, 0.48f};
// The fourth number is opacity. At 0.42 the skin's light and shade still show through the blush,
// so it must be painted after the skin.
const C BLUSH{0.98f, 0.5f, 0.45f, 0.42f};
const C HAIR{0.5f, 0.29f, 0.13f};
const C HAIR_LIGHT{0.68f, 0.44f, 0.22f};
const C HAIR_DARK{0.36f, 0.19f, 0.08f};
const C IRIS{0.32f, 0.52f, 0.72f};
const C WHITE{1.0f, 1.0f, 1.0f};
const C MOUTH{0.52f, 0.1f, 0.12f};
const C TONGUE{0.95f, 0.45f, 0.5f};
const C TEAR{0.45f, 0.75f, 1.0f};
const C SHIRT{0.96f, 0.97f, 1.0f};
const C STRIPE{0.17f, 0.3f, 0.72f};
const C FRECKLE{0.8f, 0.5f, 0.32f, 0.75f};
// Lengths here are fractions of the picture, with x and y running from 0 to 1 and y growing
// downward. This rim is therefore about 4.9 px wide at 512 px and scales with the size asked for.
const float RIM = 0.0095f;

// Happy and Squeeze replace the eyeball with ink strokes. The others share one eyeball, and eye()
// varies its size, its iris or the lid laid over it.
enum class Eyes { Open, Wide, Happy, Squeeze, Half, Narrow, Sad, Wince, Smile };
enum class Mouth { Smile, Grin, Grimace, Chew, Rage, Frown, Laugh, O, Wavy, Side };

// One face as data. The defaults describe the calm face, so expressions() sets just what differs,
// and face() reads the result without changing it.
struct Expr {
    std::string name;
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    // Runs from -1 to 1 on each axis, with +x to the picture's right and +y down. eye() scales it
    // by the eye's radii, so it is a share of the eye and not a distance. Happy and Squeeze eyes
    // ignore it.
    V look{0, 0};         // pupils' offset
    // From -1 (picture left) to 1 (right). The head moves by 0.035 of this and the features by a
    // further 0.07, while the shirt stays put.
    float turn = 0.0f;    // features shifted across (a glance)
    // In steps of 0.04 of the picture: 1.0 lifts the inner end by 0.04, and -1.3 drops it by
    // 0.052.
    float brow_in = 0.0f;   // inner brow ends: + raised, - lowered
    float brow_out = 0.0f;  // outer ends
    // Works in opposite directions on the two brows, 0.02 per unit: 0.8 lifts the left brow by
    // 0.016 and lowers the right one by as much.
    float brow_tilt = 0.0f; // one brow higher than the other (+ left up)
    bool tear = false, joy = false, sweat = false, flush = false, vein = false, rash = false, puff = false,
         scratch = false;
};

// The point given is the centre of the round part, not the tip. With r = 0.02 the drop reaches
// 0.052 above it and 0.02 below. The triangle's base corners lie about 0.99 r from the centre,
// just inside the circle, so the two shapes join without a notch.
void drop(Canvas& cv, V at, float r) {
    Shape d = unite(circle(at, r), polygon({{at.x - r * 0.85f, at.y - r * 0.5f}, {at.x, at.y - r * 2.6f},
                                            {at.x + r * 0.85f, at.y - r * 0.5f}}));
    cv.inked(d, TEAR, alpha(INK, 0.9f), RIM * 0.6f);
    cv.fill(circle({at.x - r * 0.35f, at.y - r * 0.2f}, r * 0.28f), WHITE);
}

// Paints the whole canvas, so it has to come first in face(); whatever was there before is
// covered.
void sky(Canvas& cv) {
    cv.fill(everywhere(), [](V p) {
        // The 1.1 makes the gradient reach its pale end at y = 0.91, a little above the bottom
        // edge. The clamp holds it there.
        return mix(C{0.5f, 0.76f, 0.95f}, C{0.78f, 0.9f, 0.98f}, clamp01(p.y * 1.1f));
    });
    // A soft sun-glow in the upper left, and a far green line of trees low behind.
    cv.fill(circle({0.1f, 0.08f}, 0.22f), C{1.0f, 0.98f, 0.85f, 0.35f}, nullptr, 60.0f);
    // The side and bottom points lie outside the picture (-0.1 and 1.1), so the rounding of the
    // blob's corners happens out of sight and the treeline runs off both edges.
    cv.fill(blob({{-0.1f, 0.84f}, {0.1f, 0.76f}, {0.25f, 0.8f}, {0.45f, 0.75f}, {0.62f, 0.79f}, {0.8f, 0.74f},
                  {1.1f, 0.8f}, {1.1f, 1.1f}, {-0.1f, 1.1f}}),
            C{0.45f, 0.7f, 0.38f});
}

// The neck and collar follow the head's centre hx, while the shoulders are fixed, so a glance
// turns the head on a still body. The neck is painted first and the shirt covers its lower end.
void body(Canvas& cv, float hx) {
    Shape neck = blob({{hx - 0.085f, 0.78f}, {hx + 0.085f, 0.78f}, {hx + 0.09f, 0.97f}, {hx - 0.09f, 0.97f}});
    cv.inked(neck, SKIN_SHADE, INK, RIM);
    Shape shirt = blob({{0.02f, 1.12f}, {0.06f, 0.96f}, {0.22f, 0.885f}, {0.5f, 0.9f}, {0.78f, 0.885f}, {0.94f, 0.96f},
                        {0.98f, 1.12f}});
    cv.inked(shirt, SHIRT, INK, RIM);
    // Gives bands at y = 0.905, 0.955 and 1.005. The last starts below the picture, so two can be
    // seen.
    for (float y = 0.905f; y < 1.05f; y += 0.05f) {
        // The band spans the full width and relies on the shirt as a clip in the fill below.
        // Without it the stripe would run across the background at the shoulders.
        Shape band = polygon({{0.0f, y}, {1.0f, y}, {1.0f, y + 0.024f}, {0.0f, y + 0.024f}});
        cv.fill(band, STRIPE, &shirt);
    }
    // The collar's round neckline.
    Shape collar = stroke({{hx - 0.12f, 0.9f}, {hx, 0.955f}, {hx + 0.12f, 0.9f}}, 0.02f, 0.02f);
    cv.fill(collar, STRIPE, &shirt);
    cv.fill(stroke({{hx - 0.11f, 0.895f}, {hx, 0.945f}, {hx + 0.11f, 0.895f}}, RIM, RIM), INK, &shirt);
}

// Returns the bare outline without painting, because face() needs it several times: for the ink
// rim, the skin, the shading, and as the clip for what lies on the skin.
Shape head_shape(float hx, bool puff) {
    Shape skull = ellipse({hx, 0.5f}, {0.295f, 0.3f});
    Shape jaw = ellipse({hx, 0.655f}, {0.25f, 0.22f});
    // The third argument blends the join, so the skull runs into the jaw without a crease at the
    // temples.
    Shape h = unite(skull, jaw, 0.06f);
    // The bulge is on the picture's right and reaches hx + 0.36, past the skull's 0.295. The gum
    // shine in face() and the Chew mouth lean to the same side, so move them together.
    if (puff) h = unite(h, circle({hx + 0.21f, 0.64f}, 0.15f), 0.04f);
    return h;
}

// Must run before the head is painted: the head's rim and skin then hide the inner half of each
// ear and leave no ink line across the cheek.
void ears(Canvas& cv, float hx) {
    // The mirroring used throughout: s is -1 for the picture's left and +1 for its right, and
    // multiplying x offsets by it lets one set of numbers serve both sides.
    for (float s : {-1.0f, 1.0f}) {
        const V c{hx + s * 0.288f, 0.56f};
        Shape ear = ellipse(c, {0.052f, 0.074f});
        cv.inked(ear, SKIN, INK, RIM);
        cv.fill(stroke({{c.x + s * 0.012f, c.y - 0.04f}, {c.x + s * 0.024f, c.y}, {c.x + s * 0.008f, c.y + 0.035f}},
                       0.012f, 0.006f),
                SKIN_SHADE);
    }
}

// Follows the head's centre hx rather than the features' centre, so the hair stays on the skull
// during a glance. The head is passed in to keep the fringe's shadow on the skin.
void hair(Canvas& cv, float hx, const Shape& head) {
    // The cap of hair over the skull, with a tufty fringe across the forehead.
    auto X = [hx](float x) { return hx + (x - 0.5f); };
    // Points are written for a head centred at 0.5, and X shifts them: with hx = 0.535, X(0.2f)
    // gives 0.235. They go from the left temple over the crown to the right, then back along the
    // fringe, where y alternates to make the tufts. Keep them in order round the outline, or it
    // will cross itself.
    std::vector<V> pts = {{X(0.2f), 0.5f},   {X(0.19f), 0.37f},  {X(0.24f), 0.24f},  {X(0.35f), 0.16f},
                          {X(0.5f), 0.135f}, {X(0.66f), 0.155f}, {X(0.77f), 0.225f}, {X(0.815f), 0.36f},
                          {X(0.8f), 0.5f},   {X(0.772f), 0.42f}, {X(0.75f), 0.32f},  {X(0.7f), 0.285f},
                          {X(0.66f), 0.235f}, {X(0.61f), 0.28f}, {X(0.55f), 0.225f}, {X(0.5f), 0.272f},
                          {X(0.44f), 0.22f}, {X(0.39f), 0.27f},  {X(0.33f), 0.23f},  {X(0.28f), 0.3f},
                          {X(0.245f), 0.34f}, {X(0.228f), 0.42f}};
    Shape cap = blob(pts);
    // A cowlick standing up on the crown.
    Shape lick = stroke({{X(0.5f), 0.16f}, {X(0.53f), 0.1f}, {X(0.6f), 0.085f}}, 0.04f, 0.008f);
    // Joined before inking, so the rim runs round both and no line separates the cowlick from the
    // cap.
    Shape all = unite(cap, lick);
    cv.inked(all, HAIR, INK, RIM);
    // Shade under the crown on the right, a shine on the left.
    Shape shade = cut(all, moved(all, {-0.035f, -0.03f}));
    // The shade is the hair minus a copy of itself moved up and left, which leaves a crescent
    // along the lower right edges. The same trick shades the heads further down.
    cv.fill(shade, alpha(HAIR_DARK, 0.8f), &all);
    cv.fill(stroke({{X(0.28f), 0.3f}, {X(0.31f), 0.22f}, {X(0.4f), 0.175f}}, 0.012f, 0.02f), alpha(HAIR_LIGHT, 0.9f),
            &all);
    cv.fill(stroke({{X(0.46f), 0.19f}, {X(0.53f), 0.175f}}, 0.012f, 0.006f), alpha(HAIR_LIGHT, 0.8f), &all);
    // The fringe throws a shadow on the forehead.
    Shape shadow = cut(moved(cap, {0.0f, 0.022f}), cap);
    // Here the cap is moved down and the cap itself cut away, leaving a thin strip just below the
    // tufts. The head clip keeps it off the background.
    cv.fill(shadow, alpha(SKIN_SHADE, 0.75f), &head, 2.0f);
}

// The brows take the features' centre, so they travel with the eyes. They are painted after the
// hair and stay visible where they meet the fringe.
void brows(Canvas& cv, float hx, const Expr& e) {
    for (float s : {-1.0f, 1.0f}) {
        // The sign flips for the right brow, which is what makes a tilt raise one side and lower
        // the other.
        const float tilt = s < 0 ? e.brow_tilt : -e.brow_tilt;
        const V inner{hx + s * 0.055f, 0.405f - e.brow_in * 0.04f - tilt * 0.02f};
        const V outer{hx + s * 0.175f, 0.4f - e.brow_out * 0.04f - tilt * 0.02f};
        // The arch sits 0.018 above the higher of the two ends, so the brow bends upward at any
        // slant. For rage the ends are at 0.457 and 0.376, and the middle lands at 0.358: a steep
        // slope down to the nose.
        const V mid{(inner.x + outer.x) * 0.5f, std::min(inner.y, outer.y) - 0.018f};
        cv.fill(stroke({inner, mid, outer}, 0.03f, 0.016f), HAIR_DARK);
    }
}

// Paints back to front: white, iris, pupil, glints, then a lid on top. s tells which side of the
// nose the eye is on, and the slanted lids and the chevron use it to point the right way.
void eye(Canvas& cv, V c, float s, const Expr& e, const Shape& head) {
    (void)head;
    const V look = e.look;
    // The closed eyes are finished here and return early, so no eyeball is painted under them.
    switch (e.eyes) {
        case Eyes::Happy: {
            cv.fill(stroke({{c.x - 0.052f, c.y + 0.016f}, {c.x, c.y - 0.026f}, {c.x + 0.052f, c.y + 0.016f}}, 0.018f,
                           0.018f),
                    INK);
            return;
        }
        case Eyes::Squeeze: {
            // Screwed shut: a chevron pointing at the nose.
            const float d = -s;  // toward the middle
            cv.fill(stroke({{c.x - d * 0.045f, c.y - 0.04f}, {c.x + d * 0.04f, c.y}, {c.x - d * 0.045f, c.y + 0.036f}},
                           0.019f, 0.019f),
                    INK);
            cv.fill(stroke({{c.x - d * 0.055f, c.y + 0.062f}, {c.x, c.y + 0.052f}}, 0.008f, 0.004f), alpha(INK, 0.6f));
            return;
        }
        default: break;
    }
    // The size for Open, Half, Sad and Smile, and the start for the others. The white must be
    // final before the lids, which take their reach from r.
    V r{0.056f, 0.068f};
    float iris = 0.037f;
    // Surprise comes from both changes together: a taller white and a smaller iris leave white
    // showing all round the iris.
    if (e.eyes == Eyes::Wide) {
        r = {0.064f, 0.082f};
        iris = 0.028f;
    } else if (e.eyes == Eyes::Narrow) {
        r = {0.058f, 0.05f};
        iris = 0.03f;
    } else if (e.eyes == Eyes::Wince) {
        r = {0.056f, 0.06f};
    }
    Shape white = ellipse(c, r);
    cv.inked(white, WHITE, INK, RIM * 0.9f);
    // A full sideways look moves the iris by 0.056 * 0.68 = 0.038. With its radius of 0.037 it
    // then reaches past the white's edge at 0.056, so the fills below are clipped to the white.
    const V ic = c + V{look.x * r.x * 0.68f, look.y * r.y * 0.55f};
    cv.fill(circle(ic, iris), IRIS, &white);
    cv.fill(circle(ic, iris * 0.55f), INK, &white);
    cv.fill(circle(ic + V{-iris * 0.38f, -iris * 0.42f}, iris * 0.3f), WHITE, &white);
    cv.fill(circle(ic + V{iris * 0.35f, iris * 0.35f}, iris * 0.13f), alpha(WHITE, 0.8f), &white);
    // Lids: skin over the top of the eye, cut by the lid's line.
    auto lid = [&](std::vector<V> line) {
        // The line given is the lid's edge, from one side of the eye to the other. Two more points
        // above the eye close it into an area of skin. Both intersections with the slightly grown
        // white keep that skin and the ink line from spreading over the brow and cheek, while
        // still hiding the eye's own rim at the top.
        std::vector<V> poly = line;
        poly.push_back({line.back().x, c.y - r.y - 0.03f});
        poly.push_back({line.front().x, c.y - r.y - 0.03f});
        Shape cover = polygon(spline(poly, true, 6));
        Shape over = inter(cover, expand(white, RIM * 1.4f));
        cv.fill(over, SKIN);
        cv.fill(inter(stroke(line, 0.016f, 0.016f), expand(white, RIM * 1.6f)), INK);
    };
    // Smiling: the cheek pushes up over the bottom of the eye.
    auto lower = [&](std::vector<V> line) {
        // The mirror image of lid: the area is closed below the eye, so what lies under the line
        // is covered.
        std::vector<V> poly = line;
        poly.push_back({line.back().x, c.y + r.y + 0.03f});
        poly.push_back({line.front().x, c.y + r.y + 0.03f});
        Shape cover = polygon(spline(poly, true, 6));
        cv.fill(inter(cover, expand(white, RIM * 1.4f)), SKIN);
        cv.fill(inter(stroke(line, 0.014f, 0.014f), expand(white, RIM * 1.6f)), INK);
    };
    // For the left eye s is -1, so d is +1 and adding d moves right, toward the nose; for the
    // right eye it is the reverse.
    const float d = -s;  // toward the nose
    // Open and Wide match no branch and keep the whole eye bare. For Narrow, with r.y = 0.05, the
    // lid sits 0.0375 above the centre at the outer end and 0.0025 at the nose. For Sad the steep
    // end is swapped: 0.051 above at the nose and 0.0068 at the outer corner.
    if (e.eyes == Eyes::Half) {
        lid({{c.x - r.x - 0.01f, c.y - 0.004f}, {c.x, c.y - 0.014f}, {c.x + r.x + 0.01f, c.y - 0.004f}});
    } else if (e.eyes == Eyes::Narrow) {
        // Angry: the lid slants down toward the nose.
        lid({{c.x - d * (r.x + 0.01f), c.y - r.y * 0.75f}, {c.x + d * (r.x + 0.01f), c.y - r.y * 0.05f}});
    } else if (e.eyes == Eyes::Sad) {
        // Sorry: the lid droops toward the outer corner.
        lid({{c.x + d * (r.x + 0.01f), c.y - r.y * 0.75f}, {c.x - d * (r.x + 0.01f), c.y - r.y * 0.1f}});
    } else if (e.eyes == Eyes::Wince) {
        lid({{c.x - r.x - 0.01f, c.y - r.y * 0.35f}, {c.x + r.x + 0.01f, c.y - r.y * 0.35f}});
    } else if (e.eyes == Eyes::Smile) {
        // The middle of the line is higher than its ends, just 0.0034 below the eye's centre, so
        // the cheek hides nearly the whole lower half in an arch.
        lower({{c.x - r.x - 0.012f, c.y + r.y * 0.55f}, {c.x, c.y + r.y * 0.05f}, {c.x + r.x + 0.012f, c.y + r.y * 0.55f}});
    }
}

// m is the mouth's centre and P turns offsets from it into picture points. With y growing
// downward, a smile has its ends at a smaller y than its middle, and a frown the opposite. The
// switch has a case for each Mouth and no default, so a new value needs its own case or nothing is
// painted.
void mouth(Canvas& cv, V m, const Expr& e) {
    auto P = [m](float x, float y) { return V{m.x + x, m.y + y}; };
    switch (e.mouth) {
        case Mouth::Side: {
            // A glance: "hm?", the mouth small and pulled toward the look.
            const float k = e.turn;
            // With k = -1 the ends lie at -0.06 and 0.025 from the centre, with k = 1 at -0.02 and
            // 0.065. The end on the side of the glance also sits lower than the other.
            cv.fill(stroke({P(-0.04f + k * 0.02f, 0.006f - k * 0.004f), P(k * 0.02f, 0.014f),
                            P(0.045f + k * 0.02f, 0.002f + k * 0.01f)},
                           0.013f, 0.013f),
                    INK);
            break;
        }
        case Mouth::Smile:
            cv.fill(stroke({P(-0.075f, -0.012f), P(0, 0.018f), P(0.075f, -0.012f)}, 0.014f, 0.014f, 0.004f), INK);
            cv.fill(stroke({P(-0.085f, -0.02f), P(-0.07f, -0.008f)}, 0.006f, 0.01f), INK);
            cv.fill(stroke({P(0.085f, -0.02f), P(0.07f, -0.008f)}, 0.006f, 0.01f), INK);
            break;
        case Mouth::Grin: {
            // Cheeky: wide, lopsided, one row of teeth between pressed lips.
            Shape mo = blob({P(-0.11f, -0.03f), P(0, -0.004f), P(0.13f, -0.05f), P(0.09f, 0.03f), P(0, 0.045f),
                             P(-0.08f, 0.018f)});
            // The right corner is further out and higher than the left (0.13, -0.05 against -0.11,
            // -0.03), which gives the crooked look.
            cv.inked(mo, WHITE, INK, RIM * 1.3f);
            cv.fill(stroke({P(-0.1f, -0.018f), P(0, 0.016f), P(0.12f, -0.036f)}, 0.007f, 0.007f), alpha(INK, 0.7f),
                    &mo);
            cv.fill(stroke({P(0.125f, -0.06f), P(0.145f, -0.04f)}, 0.01f, 0.006f), INK);  // the dimple
            break;
        }
        case Mouth::Laugh: {
            // Thrown wide open: the tongue and the top teeth show.
            const float w = 0.13f, depth = 0.16f;
            Shape mo = blob({P(-w, -0.028f), P(0, -0.012f), P(w, -0.028f), P(w * 0.7f, depth * 0.55f), P(0, depth),
                             P(-w * 0.7f, depth * 0.55f)});
            cv.inked(mo, MOUTH, INK, RIM);
            // The tongue's ellipse extends below the lip, and the clip to the mouth trims it to a
            // rounded mound on the floor of the mouth.
            cv.fill(ellipse(P(0, depth * 0.95f), {w * 0.55f, depth * 0.42f}), TONGUE, &mo);
            Shape teeth = polygon({P(-w, -0.05f), P(w, -0.05f), P(w, depth * 0.2f), P(-w, depth * 0.2f)});
            // A plain rectangle from above the lip down to 0.032. The clip gives it the curve of
            // the upper lip, and it comes after the tongue so that teeth win where they meet.
            cv.fill(teeth, WHITE, &mo);
            cv.fill(line2(P(0, -0.02f), P(0, depth * 0.25f), 0.006f), alpha(INK, 0.35f), &mo);
            break;
        }
        case Mouth::Grimace: {
            Shape mo = blob({P(-0.1f, 0.012f), P(-0.05f, -0.022f), P(0.05f, -0.022f), P(0.1f, 0.012f), P(0.06f, 0.04f),
                             P(-0.06f, 0.04f)});
            cv.inked(mo, WHITE, INK, RIM);
            cv.fill(stroke({P(-0.1f, 0.012f), P(0, 0.004f), P(0.1f, 0.012f)}, 0.01f, 0.01f), INK, &mo);
            // The lines between the teeth are longer than the mouth is high and are cut to its
            // outline, so they meet the lips at any x.
            for (float x : {-0.06f, -0.02f, 0.02f, 0.06f}) cv.fill(line2(P(x, -0.03f), P(x, 0.05f), 0.007f), INK, &mo);
            break;
        }
        case Mouth::Rage: {
            Shape mo = blob({P(-0.11f, 0.0f), P(0, -0.03f), P(0.11f, 0.0f), P(0.085f, 0.05f), P(0, 0.062f),
                             P(-0.085f, 0.05f)});
            cv.inked(mo, WHITE, INK, RIM);
            cv.fill(stroke({P(-0.11f, 0.012f), P(0, 0.016f), P(0.11f, 0.012f)}, 0.012f, 0.012f), INK, &mo);
            // The factor 1.05 spreads the lower ends slightly outward, so the teeth fan a little
            // instead of standing parallel.
            for (float x : {-0.065f, -0.022f, 0.022f, 0.065f})
                cv.fill(line2(P(x, -0.04f), P(x * 1.05f, 0.07f), 0.007f), INK, &mo);
            break;
        }
        case Mouth::Frown:
            cv.fill(stroke({P(-0.07f, 0.026f), P(-0.02f, 0.002f), P(0.03f, 0.004f), P(0.07f, 0.03f)}, 0.014f, 0.012f),
                    INK);
            break;
        case Mouth::O: {
            Shape mo = ellipse(P(0, 0.02f), {0.04f, 0.052f});
            cv.inked(mo, MOUTH, INK, RIM);
            cv.fill(ellipse(P(0, 0.055f), {0.028f, 0.025f}), TONGUE, &mo);
            break;
        }
        case Mouth::Chew: {
            // Mid-bite: the jaw dropped to the full cheek's side, lips pouting round the food.
            Shape mo = blob({P(-0.02f, 0.004f), P(0.04f, -0.012f), P(0.1f, -0.004f), P(0.09f, 0.026f), P(0.04f, 0.032f),
                             P(-0.015f, 0.022f)});
            // The shape runs from -0.02 to 0.1, off centre toward the picture's right, to agree
            // with the bulge that head_shape adds for puff.
            cv.inked(mo, MOUTH, INK, RIM * 1.2f);
            cv.fill(ellipse(P(0.05f, 0.018f), {0.035f, 0.012f}), C{0.95f, 0.62f, 0.7f}, &mo);  // the gum
            cv.fill(stroke({P(-0.01f, 0.085f), P(0.04f, 0.095f), P(0.08f, 0.08f)}, 0.008f, 0.005f), alpha(INK, 0.6f));
            break;
        }
        case Mouth::Wavy:
            cv.fill(stroke({P(-0.075f, 0.01f), P(-0.04f, -0.008f), P(-0.005f, 0.014f), P(0.03f, -0.006f),
                            P(0.07f, 0.006f)},
                           0.013f, 0.013f),
                    INK);
            break;
    }
}

// The order of calls is the layering: sky, shirt and ears lie behind the head, marks on the skin
// go under the hair, and nose, eyes, brows, mouth and drops go on top. Moving a step changes what
// it hides. Most marks on the skin are clipped to the head's outline.
void face(Canvas& cv, const Expr& e) {
    sky(cv);
    const float hx = 0.5f + e.turn * 0.035f;
    body(cv, hx);
    ears(cv, hx);
    const Shape head = head_shape(hx, e.puff);
    // The rim is a head grown by RIM in solid ink. The skin that follows covers all but its outer
    // band, so this has to be painted first.
    cv.fill(expand(head, RIM), INK);
    C skin = SKIN;
    // t is 0.2 at the middle of the face and falls to 0 toward the upper left. Even at t = 1 the
    // colour is just 35% of the way to the shade, so the light stays gentle.
    cv.fill(head, [&](V p) {
        // Warm light from the upper left.
        const float t = clamp01((p.x - hx) * 1.2f + (p.y - 0.5f) * 0.8f + 0.2f);
        return mix(skin, mix(SKIN, SKIN_SHADE, 0.35f), t);
    });
    Shape rim_shade = cut(head, moved(head, {-0.04f, -0.035f}));
    cv.fill(rim_shade, alpha(SKIN_SHADE, 0.8f), &head, 1.5f);
    // The redness goes on before the cheeks, hair and eyes, so it tints the skin and leaves those
    // in their own colours.
    if (e.flush) {
        cv.fill(head, C{0.95f, 0.2f, 0.15f, 0.28f});
        cv.fill(ellipse({hx, 0.6f}, {0.26f, 0.16f}), C{0.95f, 0.15f, 0.12f, 0.3f}, &head, 25.0f);
    }
    // With turn = -1, hx is 0.465 and fx is 0.395. Use hx for what belongs to the skull and fx for
    // what lies on the face.
    const float fx = hx + e.turn * 0.07f;  // the features follow a glance further, so it reads small
    // Cheeks and freckles.
    for (float s : {-1.0f, 1.0f}) {
        const float cheek = e.puff && s > 0 ? 0.09f : 0.065f;
        cv.fill(ellipse({fx + s * 0.175f, 0.63f}, {cheek, cheek * 0.62f}), BLUSH, &head, 12.0f);
        const V f0{fx + s * 0.105f, 0.585f};
        const V dots[5] = {{0, 0}, {0.025f, 0.012f}, {0.05f, -0.004f}, {0.014f, 0.03f}, {0.04f, 0.026f}};
        // The pattern of five is mirrored by s, so the freckles spread outward from the nose on
        // both cheeks.
        for (V d : dots) cv.fill(circle({f0.x + s * d.x, f0.y + d.y}, 0.0062f), FRECKLE, &head);
    }
    if (e.rash) {
        // Placed for a face looking straight ahead; the loop moves them with the features' shift.
        // They are fixed so that the picture comes out the same each time.
        const V spots[] = {{0.31f, 0.62f}, {0.27f, 0.58f}, {0.34f, 0.67f}, {0.25f, 0.66f}, {0.69f, 0.6f},
                           {0.73f, 0.64f}, {0.66f, 0.66f}, {0.72f, 0.55f}, {0.44f, 0.33f}, {0.58f, 0.32f},
                           {0.52f, 0.35f}, {0.36f, 0.75f}, {0.62f, 0.77f}, {0.47f, 0.82f}};
        int i = 0;
        for (V sp : spots) {
            const V c{sp.x + (fx - 0.5f), sp.y};
            // The radius cycles through 0.011, 0.017 and 0.023, so neighbouring spots differ in
            // size without any random numbers.
            const float r = 0.011f + 0.006f * static_cast<float>(i++ % 3);
            cv.fill(circle(c, r * 1.9f), C{0.95f, 0.35f, 0.3f, 0.35f}, &head, 6.0f);
            cv.fill(circle(c, r), C{0.86f, 0.2f, 0.16f, 0.85f}, &head);
            cv.fill(circle({c.x - r * 0.3f, c.y - r * 0.3f}, r * 0.35f), C{1.0f, 0.7f, 0.65f, 0.8f}, &head);
        }
    }
    if (e.puff) {
        // The full cheek shines where the gum pushes it out.
        cv.fill(ellipse({hx + 0.22f, 0.64f}, {0.1f, 0.075f}), C{0.98f, 0.5f, 0.45f, 0.5f}, &head, 10.0f);
        cv.fill(stroke({{hx + 0.21f, 0.56f}, {hx + 0.28f, 0.59f}, {hx + 0.3f, 0.65f}}, 0.014f, 0.024f),
                C{1.0f, 0.95f, 0.88f, 0.9f}, &head);
    }
    // Comes after the skin marks, so the hair covers those near the hairline, and before the brows
    // and eyes, which must not be hidden by the fringe.
    hair(cv, hx, head);
    // Nose: a button with a shine.
    const V nose{fx + e.turn * 0.01f, 0.6f};
    cv.fill(ellipse({nose.x + 0.004f, nose.y + 0.006f}, {0.036f, 0.028f}), alpha(SKIN_SHADE, 0.9f), &head);
    cv.fill(stroke({{nose.x - 0.03f, nose.y + 0.012f}, {nose.x, nose.y + 0.03f}, {nose.x + 0.03f, nose.y + 0.012f}},
                   0.008f, 0.008f),
            INK);
    cv.fill(circle({nose.x - 0.012f, nose.y - 0.008f}, 0.009f), C{1.0f, 0.95f, 0.88f, 0.85f});
    for (float s : {-1.0f, 1.0f}) eye(cv, {fx + s * 0.115f, 0.5f}, s, e, head);
    brows(cv, fx, e);
    mouth(cv, {fx + e.turn * 0.01f, 0.705f}, e);
    // Hangs just outside and below the left eye: the tip is at 0.593, and the eye's lower edge at
    // about 0.568.
    if (e.tear) drop(cv, {fx - 0.16f, 0.645f}, 0.02f);
    if (e.joy) {
        drop(cv, {fx - 0.2f, 0.54f}, 0.024f);
        drop(cv, {fx + 0.2f, 0.54f}, 0.024f);
    }
    if (e.sweat) drop(cv, {fx + 0.25f, 0.35f}, 0.022f);
    if (e.vein) {
        const V v{fx + 0.17f, 0.3f};
        for (int k = 0; k < 4; ++k) {
            // Angles in radians: 45 degrees plus a quarter turn for each stroke, giving four arms
            // on the diagonals. They start 0.012 from the centre, which leaves the middle of the
            // mark open.
            const float a = 0.785f + 1.5708f * static_cast<float>(k);
            const V dir{std::cos(a), std::sin(a)};
            // The arm's direction turned by a right angle; it pushes the middle point aside so
            // that the arm bends.
            const V side{-dir.y, dir.x};
            cv.fill(stroke({v + dir * 0.012f, v + dir * 0.03f + side * 0.01f, v + dir * 0.045f}, 0.012f, 0.004f),
                    C{0.85f, 0.08f, 0.08f});
        }
    }
    if (e.scratch) {
        // Scratching marks by the cheek: the itch does not stop.
        for (int k = 0; k < 3; ++k) {
            const float o = static_cast<float>(k) * 0.028f;
            // Fixed picture positions, beside the head and not clipped to it. The expressions that
            // set scratch keep turn at 0; one with a glance would need these to move with fx.
            cv.fill(stroke({{0.83f + o, 0.58f + o}, {0.88f + o, 0.545f + o}}, 0.01f, 0.004f), INK);
        }
    }
}

// A fixed portrait that takes no Expr or Look. The scarf is painted twice: whole behind the face,
// then its front edge over the face and hair, so the face appears to sit inside it.
void babka(Canvas& cv) {
    cv.fill(everywhere(), [](V p) {
        return mix(C{0.92f, 0.78f, 0.9f}, C{0.99f, 0.92f, 0.96f}, clamp01(p.y));
    });
    const C scarf{0.8f, 0.42f, 0.68f};
    const C scarf_dark{0.62f, 0.28f, 0.52f};
    const C old_skin{0.97f, 0.8f, 0.68f};
    // Shoulders in a dark cardigan.
    Shape coat = blob({{0.0f, 1.12f}, {0.06f, 0.95f}, {0.25f, 0.86f}, {0.5f, 0.88f}, {0.75f, 0.86f}, {0.94f, 0.95f},
                       {1.0f, 1.12f}});
    cv.inked(coat, C{0.42f, 0.36f, 0.5f}, INK, RIM);
    // The headscarf behind the face, tied under the chin.
    Shape back = blob({{0.5f, 0.1f}, {0.76f, 0.17f}, {0.88f, 0.42f}, {0.86f, 0.7f}, {0.7f, 0.9f}, {0.5f, 0.95f},
                       {0.3f, 0.9f}, {0.14f, 0.7f}, {0.12f, 0.42f}, {0.24f, 0.17f}});
    cv.inked(back, scarf, INK, RIM);
    Shape face_s = unite(ellipse({0.5f, 0.56f}, {0.215f, 0.23f}), ellipse({0.5f, 0.66f}, {0.18f, 0.17f}), 0.05f);
    cv.fill(expand(face_s, RIM), INK);
    cv.fill(face_s, old_skin);
    // Without the clip the crescent's soft edge would spill onto the ink rim.
    cv.fill(cut(face_s, moved(face_s, {-0.035f, -0.03f})), alpha(SKIN_SHADE, 0.7f), &face_s, 1.5f);
    // Grey hair peeping out under the scarf's edge.
    Shape grey = blob({{0.3f, 0.42f}, {0.34f, 0.33f}, {0.5f, 0.3f}, {0.66f, 0.33f}, {0.7f, 0.42f}, {0.6f, 0.38f},
                       {0.5f, 0.4f}, {0.4f, 0.38f}});
    // Clipped to the face, so the hair cannot show outside it; the scarf's front edge then covers
    // its upper part.
    cv.inked(grey, C{0.82f, 0.82f, 0.86f}, INK, RIM * 0.8f, &face_s);
    // The scarf's front edge over the forehead, with its print.
    Shape brim = cut(back, ellipse({0.5f, 0.6f}, {0.205f, 0.26f}));
    // The brim is the scarf minus an oval opening slightly narrower than the face (0.205 against
    // 0.215), so it overlaps the face's sides. It is repainted down to y = 0.62; below that the
    // first scarf shows.
    cv.inked(inter(brim, polygon({{0, 0}, {1, 0}, {1, 0.62f}, {0, 0.62f}})), scarf, INK, RIM);
    // The grid covers the whole scarf area, and the clip to the brim drops the parts of dots that
    // would land on the face.
    for (float y = 0.16f; y < 0.9f; y += 0.09f)
        for (float x = 0.16f + std::fmod(y * 3.0f, 0.09f); x < 0.86f; x += 0.09f) {
            cv.fill(circle({x, y}, 0.016f), C{1.0f, 0.88f, 0.95f, 0.95f}, &brim);
            cv.fill(circle({x, y}, 0.006f), C{0.98f, 0.8f, 0.3f}, &brim);
        }
    cv.fill(stroke({{0.3f, 0.3f}, {0.5f, 0.22f}, {0.7f, 0.3f}}, 0.01f, 0.01f), alpha(scarf_dark, 0.6f), &brim);
    // The knot under the chin.
    cv.inked(blob({{0.44f, 0.86f}, {0.5f, 0.84f}, {0.56f, 0.86f}, {0.55f, 0.92f}, {0.45f, 0.92f}}), scarf, INK, RIM);
    cv.inked(polygon({{0.47f, 0.9f}, {0.42f, 0.99f}, {0.36f, 0.97f}}), scarf_dark, INK, RIM * 0.8f);
    cv.inked(polygon({{0.53f, 0.9f}, {0.6f, 0.99f}, {0.65f, 0.96f}}), scarf_dark, INK, RIM * 0.8f);
    // Cheeks, a round nose, smiling eyes behind round spectacles, wrinkles.
    for (float s : {-1.0f, 1.0f}) cv.fill(ellipse({0.5f + s * 0.13f, 0.64f}, {0.055f, 0.035f}), BLUSH, &face_s, 12.0f);
    cv.inked(ellipse({0.5f, 0.61f}, {0.042f, 0.036f}), mix(old_skin, SKIN_SHADE, 0.5f), alpha(INK, 0.8f), RIM * 0.7f);
    cv.fill(circle({0.488f, 0.6f}, 0.01f), C{1.0f, 0.95f, 0.9f, 0.8f});
    for (float s : {-1.0f, 1.0f}) {
        const V c{0.5f + s * 0.088f, 0.52f};
        cv.fill(stroke({{c.x - 0.03f, c.y + 0.008f}, {c.x, c.y - 0.014f}, {c.x + 0.03f, c.y + 0.008f}}, 0.012f, 0.012f),
                INK);
        // The lens is laid over the finished eye at a quarter opacity, so the eye shows through
        // with a pale tint. The ring, 0.008 wide, goes on last.
        cv.fill(circle(c, 0.058f), C{0.85f, 0.95f, 1.0f, 0.25f});
        Shape ring = cut(circle(c, 0.058f), circle(c, 0.05f));
        cv.fill(ring, C{0.3f, 0.25f, 0.25f});
        for (int k = 0; k < 3; ++k) {
            // Gives heights of 0.02, 0.032 and 0.044 below the eye's centre. The outer ends shift
            // by -0.012, 0 and 0.012, so the three wrinkles fan out. They start at 0.062, just
            // beyond the lens's radius of 0.058.
            const float y = c.y + 0.03f + 0.012f * static_cast<float>(k) - 0.01f;
            cv.fill(stroke({{c.x + s * 0.062f, y}, {c.x + s * 0.09f, y + 0.012f * static_cast<float>(k - 1)}}, 0.005f,
                           0.003f),
                    alpha(INK, 0.5f), &face_s);
        }
        cv.fill(stroke({{c.x - 0.035f, c.y - 0.075f}, {c.x, c.y - 0.088f}, {c.x + 0.035f, c.y - 0.078f}}, 0.012f,
                       0.008f),
                C{0.72f, 0.72f, 0.76f});
    }
    cv.fill(line2({0.557f, 0.52f}, {0.443f, 0.52f}, 0.008f), C{0.3f, 0.25f, 0.25f});
    cv.fill(stroke({{0.42f, 0.72f}, {0.5f, 0.755f}, {0.58f, 0.72f}}, 0.013f, 0.013f), INK);
    cv.fill(stroke({{0.45f, 0.79f}, {0.5f, 0.8f}, {0.55f, 0.79f}}, 0.005f, 0.005f), alpha(INK, 0.45f), &face_s);
    for (float s : {-1.0f, 1.0f})
        cv.fill(stroke({{0.5f + s * 0.1f, 0.66f}, {0.5f + s * 0.12f, 0.71f}, {0.5f + s * 0.1f, 0.75f}}, 0.005f, 0.003f),
                alpha(INK, 0.45f), &face_s);
}

// The other neighbours who talk, in babka's manner: one painter with a look per speaker, so
// each reads at the bubble's 50 px by its hair, headwear and face hair alone.
enum class Hair { Short, Bald, Curly, Bun, Boy };
// neighbour_looks() fills the first six fields by position and sets the rest by name. A field
// added or moved before style would shift those values into the wrong places.
struct Look {
    const char* name;
    C bg_top, bg_bottom, coat, skin, hair;
    Hair style = Hair::Short;
    // peak is read just when cap is set; on its own it has no effect.
    bool cap = false, peak = false;  // a flat cap; a watchman's peaked cap with its badge
    C cap_color{0.3f, 0.32f, 0.36f};
    bool moustache = false, stubble = false, lipstick = false, freckles = false, earrings = false;
    C moustache_color{0.3f, 0.2f, 0.12f};
    // Brow width grows steadily with it, while two features switch on past a limit: wrinkles by
    // the eyes above 0.3 and lighter brows above 0.5. At exactly 0.3 there are no wrinkles.
    float age = 0.0f;  // 0 young .. 1 old: wrinkles and heavier brows
    bool glad = true;  // a smile, else a straight mouth
};

// Paints one portrait from back to front, as face() does. Hair comes in two parts: a bun or curls
// before the face, and the front hair after it, with the cap over both.
void neighbour(Canvas& cv, const Look& k) {
    cv.fill(everywhere(), [&](V p) { return mix(k.bg_top, k.bg_bottom, clamp01(p.y)); });
    Shape coat = blob({{0.0f, 1.12f}, {0.06f, 0.95f}, {0.25f, 0.86f}, {0.5f, 0.88f}, {0.75f, 0.86f}, {0.94f, 0.95f},
                       {1.0f, 1.12f}});
    cv.inked(coat, k.coat, INK, RIM);
    cv.inked(polygon({{0.4f, 0.86f}, {0.5f, 0.97f}, {0.6f, 0.86f}}), mix(k.coat, WHITE, 0.55f), INK, RIM * 0.8f);
    // Half the width of the upper face. Ears and earrings are placed from it too, so they stay
    // attached to the boy's narrower head.
    const float wide = k.style == Hair::Boy ? 0.2f : 0.215f;
    Shape neck = ellipse({0.5f, 0.84f}, {0.08f, 0.06f});
    cv.inked(neck, mix(k.skin, SKIN_SHADE, 0.4f), INK, RIM);
    // Hair behind the face: a bun, curls or a bowl of hair.
    if (k.style == Hair::Bun) cv.inked(circle({0.5f, 0.17f}, 0.1f), k.hair, INK, RIM);
    if (k.style == Hair::Curly)
        for (int i = 0; i < 9; ++i) {
            // Nine curls from 0.95 to 2.05 times pi. As y grows downward, this arc passes over the
            // top: it starts near (0.26, 0.51), has its fifth curl at (0.5, 0.23) and ends near
            // (0.74, 0.51).
            const float a = 3.14159f * (0.95f + 1.1f * static_cast<float>(i) / 8.0f);
            cv.inked(circle({0.5f + 0.24f * std::cos(a), 0.47f + 0.24f * std::sin(a)}, 0.075f), k.hair, INK, RIM);
        }
    Shape face_s = unite(ellipse({0.5f, 0.52f}, {wide, 0.24f}), ellipse({0.5f, 0.64f}, {0.18f, 0.17f}), 0.05f);
    // Painted before the face, which then covers their inner edges.
    for (float s : {-1.0f, 1.0f}) cv.inked(ellipse({0.5f + s * (wide + 0.01f), 0.55f}, {0.035f, 0.05f}), k.skin, INK, RIM);
    cv.fill(expand(face_s, RIM), INK);
    cv.fill(face_s, k.skin);
    cv.fill(cut(face_s, moved(face_s, {-0.035f, -0.03f})), alpha(SKIN_SHADE, 0.7f), &face_s, 1.5f);
    if (k.stubble)
        cv.fill(inter(face_s, ellipse({0.5f, 0.72f}, {0.2f, 0.13f})), alpha(C{0.35f, 0.3f, 0.3f}, 0.28f), &face_s, 3.0f);
    // Hair over the forehead.
    switch (k.style) {
        case Hair::Short:
            // The head's outline grown by 0.02 gives the hair some thickness, and the ellipse cuts
            // it off at y = 0.46 at the lowest. The brows fall inside that area and have to be
            // painted later.
            cv.inked(inter(expand(face_s, 0.02f), ellipse({0.5f, 0.3f}, {0.26f, 0.16f})), k.hair, INK, RIM);
            break;
        case Hair::Bald:
            for (float s : {-1.0f, 1.0f})
                cv.inked(ellipse({0.5f + s * 0.19f, 0.44f}, {0.045f, 0.08f}), k.hair, INK, RIM * 0.8f);
            cv.fill(ellipse({0.43f, 0.33f}, {0.05f, 0.025f}), C{1.0f, 1.0f, 1.0f, 0.45f});
            break;
        // These two share the front hair; what tells them apart was painted behind the face.
        case Hair::Curly:
        case Hair::Bun:
            cv.inked(blob({{0.28f, 0.42f}, {0.3f, 0.3f}, {0.5f, 0.25f}, {0.7f, 0.3f}, {0.72f, 0.42f}, {0.62f, 0.35f},
                           {0.5f, 0.37f}, {0.38f, 0.35f}}),
                     k.hair, INK, RIM);
            break;
        case Hair::Boy:
            cv.inked(blob({{0.26f, 0.45f}, {0.27f, 0.3f}, {0.4f, 0.22f}, {0.6f, 0.22f}, {0.73f, 0.3f}, {0.74f, 0.45f},
                           {0.66f, 0.36f}, {0.58f, 0.4f}, {0.5f, 0.34f}, {0.42f, 0.4f}, {0.34f, 0.36f}}),
                     k.hair, INK, RIM);
            break;
    }
    // After the hair, so the crown covers the top of it, including the bald head's shine.
    if (k.cap) {
        Shape crown = blob({{0.26f, 0.36f}, {0.3f, 0.24f}, {0.5f, 0.19f}, {0.7f, 0.24f}, {0.74f, 0.36f}});
        cv.inked(crown, k.cap_color, INK, RIM);
        // The flat cap's brim is wider and set off to the left at 0.46; the watchman's is
        // narrower, centred and darker.
        cv.inked(ellipse({k.peak ? 0.5f : 0.46f, 0.365f}, {k.peak ? 0.2f : 0.24f, 0.035f}),
                 mix(k.cap_color, INK, k.peak ? 0.55f : 0.25f), INK, RIM);
        if (k.peak) {
            cv.fill(line2({0.29f, 0.33f}, {0.71f, 0.33f}, 0.018f), C{0.85f, 0.15f, 0.12f});
            cv.inked(circle({0.5f, 0.27f}, 0.03f), C{0.98f, 0.8f, 0.3f}, INK, RIM * 0.7f);
        }
    }
    // Brows, eyes, nose, cheeks.
    const float brow_w = 0.012f + 0.01f * k.age;
    const C brow = k.age > 0.5f ? mix(k.hair, INK, 0.3f) : mix(k.hair, INK, 0.5f);
    for (float s : {-1.0f, 1.0f}) {
        const V c{0.5f + s * 0.085f, 0.5f};
        cv.fill(stroke({{c.x - 0.04f, c.y - 0.055f}, {c.x, c.y - 0.07f}, {c.x + 0.04f, c.y - 0.058f}}, brow_w, brow_w * 0.7f),
                brow);
        cv.inked(ellipse(c, {0.03f, 0.034f}), WHITE, INK, RIM * 0.8f);
        cv.fill(circle({c.x + 0.004f, c.y + 0.004f}, 0.018f), C{0.28f, 0.22f, 0.18f});
        cv.fill(circle({c.x + 0.01f, c.y - 0.006f}, 0.006f), WHITE);
        if (k.age > 0.3f)
            for (int w = 0; w < 2; ++w) {
                // The two lines start 0.01 apart, and their outer ends go 0.01 up and 0.01 down,
                // making a small fan.
                const float y = c.y + 0.01f * static_cast<float>(w);
                cv.fill(stroke({{c.x + s * 0.045f, y}, {c.x + s * 0.07f, y + 0.01f * static_cast<float>(w * 2 - 1)}}, 0.005f,
                               0.003f),
                        alpha(INK, 0.45f), &face_s);
            }
        cv.fill(ellipse({0.5f + s * 0.13f, 0.63f}, {0.05f, 0.032f}), BLUSH, &face_s, 12.0f);
    }
    // i % 3 picks the column and i / 3 the row, so seven freckles a side fall into rows of three,
    // three and one, mirrored by s.
    if (k.freckles)
        for (int i = 0; i < 7; ++i)
            for (float s : {-1.0f, 1.0f})
                cv.fill(circle({0.5f + s * (0.1f + 0.012f * static_cast<float>(i % 3)), 0.6f + 0.012f * static_cast<float>(i / 3)},
                               0.006f),
                        FRECKLE, &face_s);
    cv.inked(ellipse({0.5f, 0.6f}, {0.04f, 0.034f}), mix(k.skin, SKIN_SHADE, 0.5f), alpha(INK, 0.8f), RIM * 0.7f);
    if (k.moustache)
        cv.inked(blob({{0.39f, 0.69f}, {0.44f, 0.655f}, {0.5f, 0.665f}, {0.56f, 0.655f}, {0.61f, 0.69f}, {0.5f, 0.69f}}),
                 k.moustache_color, INK, RIM * 0.7f);
    const C mouth = k.lipstick ? C{0.8f, 0.15f, 0.2f} : INK;
    if (k.glad)
        cv.fill(stroke({{0.43f, 0.72f}, {0.5f, 0.75f}, {0.57f, 0.72f}}, 0.012f, 0.012f), mouth);
    else
        cv.fill(line2({0.45f, 0.73f}, {0.55f, 0.73f}, 0.011f), mouth);
    if (k.earrings)
        for (float s : {-1.0f, 1.0f}) cv.inked(circle({0.5f + s * (wide + 0.012f), 0.62f}, 0.016f), C{0.98f, 0.8f, 0.3f}, INK, RIM * 0.6f);
}

// Each name becomes a file name, who_<name>.jpg, so changing one renames a picture. The order here
// is the order on the sheet.
std::vector<Look> neighbour_looks() {
    const C grey{0.82f, 0.82f, 0.85f};
    Look grandpa{"grandpa", {0.78f, 0.88f, 0.72f}, {0.92f, 0.96f, 0.88f}, {0.36f, 0.38f, 0.36f}, {0.96f, 0.78f, 0.66f}, grey};
    grandpa.style = Hair::Bald;
    grandpa.cap = true;
    grandpa.cap_color = {0.34f, 0.36f, 0.44f};
    grandpa.moustache = true;
    grandpa.moustache_color = grey;
    grandpa.age = 1.0f;
    Look tolya{"tolya", {0.7f, 0.82f, 0.95f}, {0.9f, 0.95f, 1.0f}, {0.3f, 0.42f, 0.62f}, {0.98f, 0.72f, 0.58f},
               {0.22f, 0.16f, 0.12f}};
    tolya.moustache = true;
    tolya.moustache_color = {0.18f, 0.12f, 0.1f};
    tolya.stubble = true;
    tolya.age = 0.4f;
    Look kiosk{"kiosk", {0.98f, 0.9f, 0.62f}, {1.0f, 0.97f, 0.86f}, {0.95f, 0.95f, 0.97f}, {0.99f, 0.8f, 0.66f},
               {0.66f, 0.28f, 0.14f}};
    kiosk.style = Hair::Curly;
    kiosk.lipstick = true;
    kiosk.earrings = true;
    kiosk.age = 0.3f;
    Look vitka{"vitka", {0.99f, 0.8f, 0.6f}, {1.0f, 0.93f, 0.84f}, {0.2f, 0.55f, 0.3f}, SKIN, {0.92f, 0.78f, 0.38f}};
    vitka.style = Hair::Boy;
    vitka.freckles = true;
    Look owner{"owner", {0.84f, 0.8f, 0.66f}, {0.95f, 0.93f, 0.85f}, {0.62f, 0.3f, 0.22f}, {0.97f, 0.74f, 0.6f},
               {0.3f, 0.24f, 0.2f}};
    owner.style = Hair::Bald;
    owner.moustache = true;
    owner.moustache_color = {0.28f, 0.2f, 0.16f};
    owner.age = 0.6f;
    owner.glad = false;
    Look watchman{"watchman", {0.72f, 0.76f, 0.86f}, {0.9f, 0.92f, 0.97f}, {0.2f, 0.24f, 0.36f}, {0.96f, 0.76f, 0.64f},
                  {0.55f, 0.55f, 0.58f}};
    watchman.cap = true;
    watchman.peak = true;
    watchman.cap_color = {0.16f, 0.2f, 0.34f};
    watchman.stubble = true;
    watchman.age = 0.8f;
    watchman.glad = false;
    Look mama{"mama", {0.99f, 0.84f, 0.78f}, {1.0f, 0.95f, 0.92f}, {0.86f, 0.45f, 0.5f}, {0.99f, 0.82f, 0.68f},
              {0.45f, 0.26f, 0.14f}};
    mama.style = Hair::Bun;
    mama.earrings = true;
    return {grandpa, tolya, kiosk, vitka, owner, watchman, mama};
}

// As with the neighbours, the name becomes the file name and the order is kept on the sheet. Names
// must stay distinct, or a later picture would overwrite an earlier one.
std::vector<Expr> expressions() {
    std::vector<Expr> v;
    // Takes its argument by value, so an Expr can go on being copied and altered without touching
    // the entry already in the list.
    auto add = [&](Expr e) { v.push_back(e); };
    Expr idle;
    idle.name = "idle";
    add(idle);
    Expr l = idle;
    l.name = "look_left";
    l.look = {-1.0f, 0.0f};
    l.turn = -1.0f;
    l.brow_tilt = 0.8f;
    l.mouth = Mouth::Side;
    add(l);
    // Starts from look_left and so keeps its Side mouth; the look, turn and tilt are reversed to
    // mirror it.
    Expr r = l;
    r.name = "look_right";
    r.look = {1.0f, 0.0f};
    r.turn = 1.0f;
    r.brow_tilt = -0.8f;
    add(r);
    Expr grin;
    grin.name = "grin";
    grin.mouth = Mouth::Grin;
    grin.eyes = Eyes::Smile;
    grin.brow_in = 0.4f;
    grin.brow_out = 0.5f;
    grin.brow_tilt = -0.6f;
    add(grin);
    Expr pain;
    pain.name = "pain";
    pain.eyes = Eyes::Squeeze;
    pain.mouth = Mouth::Grimace;
    pain.brow_in = -0.9f;
    pain.brow_out = 0.5f;
    pain.sweat = true;
    add(pain);
    Expr chew;
    chew.name = "chew";
    chew.eyes = Eyes::Open;
    chew.mouth = Mouth::Chew;
    // Up and to the left, away from the full cheek on the right.
    chew.look = {-0.3f, -0.5f};
    chew.brow_in = 0.5f;
    chew.brow_out = -0.2f;
    chew.puff = true;
    add(chew);
    Expr rage;
    rage.name = "rage";
    rage.eyes = Eyes::Narrow;
    rage.mouth = Mouth::Rage;
    rage.brow_in = -1.3f;
    rage.brow_out = 0.6f;
    rage.flush = true;
    rage.vein = true;
    add(rage);
    Expr sad;
    sad.name = "sad";
    sad.eyes = Eyes::Sad;
    sad.mouth = Mouth::Frown;
    sad.look = {0.0f, 0.7f};
    sad.brow_in = 1.0f;
    sad.brow_out = -0.5f;
    sad.tear = true;
    add(sad);
    Expr laugh;
    laugh.name = "laugh";
    laugh.eyes = Eyes::Happy;
    laugh.mouth = Mouth::Laugh;
    laugh.brow_in = 0.7f;
    laugh.brow_out = 0.6f;
    laugh.joy = true;
    add(laugh);
    Expr wow;
    wow.name = "wow";
    wow.eyes = Eyes::Wide;
    wow.mouth = Mouth::O;
    wow.brow_in = 1.1f;
    wow.brow_out = 1.0f;
    add(wow);
    Expr itchy;
    itchy.name = "itchy";
    itchy.eyes = Eyes::Wince;
    itchy.mouth = Mouth::Wavy;
    itchy.look = {0.6f, -0.2f};
    itchy.brow_in = -0.3f;
    itchy.brow_tilt = 0.6f;
    itchy.rash = true;
    itchy.scratch = true;
    add(itchy);
    // A copy of the finished pain face, so it inherits the shut eyes, grimace and sweat. Later
    // changes to pain carry over here.
    Expr itchy_pain = pain;
    itchy_pain.name = "itchy_pain";
    itchy_pain.rash = true;
    itchy_pain.scratch = true;
    add(itchy_pain);
    return v;
}

}  // namespace

// Paints all the pictures in memory, then writes them, then builds the sheet if one was asked for.
// Returns 2 for a missing folder argument, 1 when a picture can't be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: face_gen <out_dir> [size] [--sheet sheet.png]\n");
        return 2;
    }
    const std::string dir = argv[1];
    int size = 512;
    std::string sheet;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sheet" && i + 1 < argc) {
            sheet = argv[++i];
        } else {
            // An argument not taken as --sheet with its file name is read as the size, and the
            // last one wins. Text that isn't a number gives 0 from atoi, which the clamp raises to
            // 64.
            size = std::clamp(std::atoi(argv[i]), 64, 2048);
        }
    }
    // Kept until the end because the sheet needs every picture again. With 12 faces, babka and 7
    // neighbours it holds 20.
    std::vector<std::pair<std::string, Canvas>> made;
    for (const Expr& e : expressions()) {
        Canvas cv(size);
        face(cv, e);
        // Moving hands the pixels over instead of copying them; cv must not be used after this.
        made.emplace_back(e.name, std::move(cv));
    }
    Canvas who(size);
    babka(who);
    made.emplace_back("who_babka", std::move(who));
    for (const Look& look : neighbour_looks()) {
        Canvas cv(size);
        neighbour(cv, look);
        // The prefix has to be a std::string, since look.name is a plain pointer and two of those
        // cannot be joined with +.
        made.emplace_back(std::string("who_") + look.name, std::move(cv));
    }
    for (const auto& [name, cv] : made) {
        const std::string path = dir + "/" + name + ".jpg";
        if (!write_jpg(path, cv)) {
            std::fprintf(stderr, "face_gen: cannot write %s\n", path.c_str());
            // Stops at the first failure. Pictures already written stay in the folder, and the
            // sheet is not made.
            return 1;
        }
    }
    if (!sheet.empty()) {
        // All pictures in a grid of 5, for looking at them together.
        const int cols = 5, rows = (static_cast<int>(made.size()) + cols - 1) / cols;
        // Three bytes a pixel, filled with dark grey that shows in cells left empty when the count
        // isn't a multiple of 5. The rows were rounded up: 20 pictures give 4, and 21 would give
        // 5. The product is computed as int; at the largest size, 2048, 4 rows need about 252
        // million bytes, which fits.
        std::vector<unsigned char> out(static_cast<size_t>(cols * size * rows * size * 3), 40);
        for (size_t k = 0; k < made.size(); ++k) {
            const std::vector<unsigned char> b = made[k].second.bytes();
            // Picture 7 goes to column 2, row 1; at 512 px its top left corner is at (1024, 512).
            const int ox = static_cast<int>(k % cols) * size, oy = static_cast<int>(k / cols) * size;
            // Copied row by row because a sheet row is five pictures wide. The start is (sheet row
            // * sheet width + ox) * 3 bytes, so bytes() has to return tightly packed rows of three
            // bytes a pixel.
            for (int y = 0; y < size; ++y)
                std::copy_n(&b[static_cast<size_t>(y * size * 3)], size * 3,
                            &out[(static_cast<size_t>(oy + y) * cols * size + ox) * 3]);
        }
        // The last argument is the length of one row in bytes: 2560 * 3 = 7680 at 512 px.
        stbi_write_png(sheet.c_str(), cols * size, rows * size, 3, out.data(), cols * size * 3);
    }
    return 0;
}
