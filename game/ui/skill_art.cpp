/*
 * Keeps a fixed table of the skills' texts and plate colours, and paints each icon from canvas
 * primitives. The text and colour lookups all go through find_info, while draw chooses a painter
 * by its own chain of id comparisons, so a new skill needs both a table row and a branch there.
 * The painters work back to front, so later shapes cover earlier ones. They take nearly all their
 * sizes as fractions of the radius and multiply each colour's opacity by `fade`. Nothing here
 * changes after the table is built.
 */
#include "game/ui/skill_art.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/ui/canvas.h"

namespace {

constexpr float PI = 3.14159265f;

struct Info {
    const char* id;
    std::string title;
    std::string about;
    glm::vec4 plate;
};

// The table is built on the first call and lives until the program ends, which is what lets title
// and about hand out references into it. The array size is part of the type: a fourth row won't
// compile until it is raised, and a row too few would leave a null `id` that find_info can't
// compare.
const std::array<Info, 3>& infos() {
    static const std::array<Info, 3> table = {{
        {"spin", "Вертуха с двух рук", "Подержи палец, махни дугой — косит всё впереди. Раз в 30 с.",
         {0.98f, 0.78f, 0.32f, 1.0f}},
        {"tape", "Синяя изолента", "Чинит палку на ходу, удар сильнее. Раз за участок.", {0.72f, 0.86f, 1.0f, 1.0f}},
        {"stare", "Косой взгляд", "Полкан мешкает, гуси отстают раньше. Сторожу всё равно.",
         {0.86f, 0.94f, 0.7f, 1.0f}},
    }};
    return table;
}

// Compares by content and case; an empty or unknown id gives nullptr, so callers must test the
// result. The pointer stays valid because the table is static.
const Info* find_info(std::string_view id) {
    for (const Info& i : infos())
        if (id == i.id) return &i;
    return nullptr;
}

glm::vec4 faded(glm::vec4 c, float fade) { return {c.r, c.g, c.b, c.a * fade}; }

// Y grows downwards on the canvas, so growing degrees turn clockwise: 0 is right, 90 is the
// bottom, -90 the top.
glm::vec2 polar(glm::vec2 c, float r, float deg) {
    const float a = deg * PI / 180.0f;
    return c + glm::vec2(std::cos(a), std::sin(a)) * r;
}

// A thick stroke with round ends, outlined in ink.
void inked_stroke(Canvas& cv, glm::vec2 a, glm::vec2 b, float w, float ink_w, glm::vec4 color, float fade) {
    const glm::vec4 ink = faded(SkillArt::INK, fade);
    // All the ink goes down before any colour, or the ink caps would cover the ends of the
    // coloured line. With w = 10 and ink_w = 2 the ink line is 14 wide with caps of radius 7, the
    // colour 10 wide with caps of radius 5, which leaves a rim of 2 all round.
    cv.draw_line(a, b, ink, w + 2.0f * ink_w, true);
    cv.draw_circle(a, 0.5f * w + ink_w, ink);
    cv.draw_circle(b, 0.5f * w + ink_w, ink);
    cv.draw_line(a, b, faded(color, fade), w, true);
    cv.draw_circle(a, 0.5f * w, faded(color, fade));
    cv.draw_circle(b, 0.5f * w, faded(color, fade));
}

// `r` is the coloured radius; the ink reaches ink_w beyond it, so the whole disc takes r + ink_w.
void inked_disc(Canvas& cv, glm::vec2 c, float r, float ink_w, glm::vec4 color, float fade) {
    cv.draw_circle(c, r + ink_w, faded(SkillArt::INK, fade));
    cv.draw_circle(c, r, faded(color, fade));
}

void draw_spin(Canvas& cv, glm::vec2 c, float r, float fade) {
    const glm::vec4 skin{0.98f, 0.78f, 0.62f, 1.0f};
    const glm::vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
    // The outline stops thinning at 1 unit, which happens here once r drops below about 22.
    const float ink_w = std::max(1.0f, 0.045f * r);
    // The arrow behind the stick: a white band swept clockwise from lower left over the top.
    const float ar = 0.74f * r;
    const float band = 0.11f * r;
    // The start is written as -215° and not as the equal 145° so that the angle grows all the way:
    // 285° through the top (-90°) to the lower right. From 145 to 70 it would run the short way
    // round, backwards.
    const float from = -215.0f, to = 70.0f;
    const int n = 40;
    cv.draw_arc(c, ar, from * PI / 180.0f, to * PI / 180.0f, n, faded(SkillArt::INK, fade), band + 2.0f * ink_w, true);
    cv.draw_arc(c, ar, from * PI / 180.0f, to * PI / 180.0f, n, faded(white, fade), band, true);
    // The head at the 70° end, pointing along the sweep.
    const glm::vec2 tip_base = polar(c, ar, to - 4.0f);
    const float a = to * PI / 180.0f;
    // The tangent of the circle in the direction of growing angle, here about (-0.94, 0.34) at
    // 70°. `out` is the matching radius direction and spreads the head's base. That base sits 4°
    // before the band's end, so the two overlap without a gap.
    const glm::vec2 along(-std::sin(a), std::cos(a));
    const glm::vec2 out(std::cos(a), std::sin(a));
    const std::array<glm::vec2, 3> head{tip_base + along * (0.3f * r), tip_base + out * (0.2f * r),
                                        tip_base - out * (0.2f * r)};
    cv.draw_polygon(head, faded(SkillArt::INK, fade));
    // The stick from lower left to upper right, two hands near its lower end.
    const glm::vec2 lo = c + glm::vec2(-0.62f, 0.62f) * r;
    const glm::vec2 hi = c + glm::vec2(0.62f, -0.62f) * r;
    inked_stroke(cv, lo, hi, 0.14f * r, ink_w, SkillArt::WOOD, fade);
    // `t` is the share of the way from lo to hi. The stick is about 1.75r long, so the hands lie
    // about 0.35r apart, just the width of one hand with its outline (2 × (0.13r + 0.045r));
    // closer values would make the second cover the first.
    for (float t : {0.1f, 0.3f}) inked_disc(cv, lo + (hi - lo) * t, 0.13f * r, ink_w, skin, fade);
}

void draw_tape(Canvas& cv, glm::vec2 c, float r, float fade) {
    const float ink_w = std::max(1.0f, 0.05f * r);
    const glm::vec2 roll = c + glm::vec2(-0.1f, -0.08f) * r;
    const float outer = 0.62f * r;
    // The loose end first, so the roll covers its root.
    const glm::vec2 root = roll + glm::vec2(0.1f, outer);
    const std::array<glm::vec2, 4> strip{root + glm::vec2(-0.05f, -0.1f) * r, root + glm::vec2(0.2f, -0.2f) * r,
                                         c + glm::vec2(0.86f, 0.5f) * r, c + glm::vec2(0.7f, 0.74f) * r};
    cv.draw_polygon_outlined(strip, faded(SkillArt::TAPE_BLUE, fade), faded(SkillArt::INK, fade), ink_w);
    inked_disc(cv, roll, outer, ink_w, SkillArt::TAPE_BLUE, fade);
    // A lighter shine on the upper left of the roll.
    cv.draw_arc(roll, outer * 0.72f, PI * 1.05f, PI * 1.45f, 12, faded({0.5f, 0.7f, 1.0f, 1.0f}, fade), 0.1f * r,
                true);
    inked_disc(cv, roll, 0.27f * r, ink_w, {0.98f, 0.92f, 0.76f, 1.0f}, fade);
}

void draw_stare(Canvas& cv, glm::vec2 c, float r, float fade) {
    const float ink_w = std::max(1.0f, 0.05f * r);
    // The eye sits a little below the centre to leave room for the brow.
    const glm::vec2 eye = c + glm::vec2(0.0f, 0.12f * r);
    const float half_w = 0.78f * r, half_h = 0.4f * r;
    // The almond: two flat arcs meeting at the corners.
    std::vector<glm::vec2> almond;
    const int n = 14;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        almond.push_back(eye + glm::vec2(-half_w + 2.0f * half_w * t, -half_h * std::sin(PI * t)));
    }
    // The lower arc runs back from right to left and skips both ends, because the upper arc
    // already holds the corners: 15 points and then 13 give one closed outline without doubled
    // points. The sine is 0 at t = 0 and t = 1, so both arcs end exactly at the corners.
    for (int i = n - 1; i > 0; --i) {
        const float t = static_cast<float>(i) / n;
        almond.push_back(eye + glm::vec2(-half_w + 2.0f * half_w * t, half_h * 0.8f * std::sin(PI * t)));
    }
    cv.draw_polygon_outlined(almond, faded({1, 1, 1, 1}, fade), faded(SkillArt::INK, fade), ink_w);
    // The iris glances to the right.
    const glm::vec2 iris = eye + glm::vec2(0.34f * r, 0.02f * r);
    cv.draw_circle(iris, 0.3f * r, faded({0.2f, 0.45f, 0.85f, 1.0f}, fade));
    cv.draw_circle(iris, 0.15f * r, faded(SkillArt::INK, fade));
    cv.draw_circle(iris + glm::vec2(-0.08f, -0.09f) * r, 0.06f * r, faded({1, 1, 1, 1}, fade));
    // A heavy lid over the top of the eye, and the brow slanting down to the right.
    std::vector<glm::vec2> lid;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        lid.push_back(eye + glm::vec2(-half_w + 2.0f * half_w * t, -half_h * 0.62f * std::sin(PI * t)));
    }
    // Must follow the iris: the lid's stroke crosses the iris's upper part, which gives the eye
    // its half-closed look.
    cv.draw_polyline(lid, faded(SkillArt::INK, fade), 0.13f * r, true);
    const std::array<glm::vec2, 4> brow{c + glm::vec2(-0.74f, -0.74f) * r, c + glm::vec2(0.72f, -0.48f) * r,
                                        c + glm::vec2(0.7f, -0.32f) * r, c + glm::vec2(-0.76f, -0.54f) * r};
    cv.draw_polygon(brow, faded(SkillArt::INK, fade));
}

}  // namespace

// The reference points into the static table or at a static empty string, so it stays valid for
// the caller in both cases.
const std::string& SkillArt::title(std::string_view id) {
    static const std::string none;
    const Info* i = find_info(id);
    return i ? i->title : none;
}

const std::string& SkillArt::about(std::string_view id) {
    static const std::string none;
    const Info* i = find_info(id);
    return i ? i->about : none;
}

glm::vec4 SkillArt::plate(std::string_view id) {
    const Info* i = find_info(id);
    return i ? i->plate : NO_PLATE;
}

bool SkillArt::is_skill(std::string_view id) { return find_info(id) != nullptr; }

void SkillArt::draw(Canvas& canvas, std::string_view id, glm::vec2 centre, float radius, float fade) {
    // Needed at radius 0 because the painters' least outline of 1 unit would still leave ink on
    // the canvas.
    if (radius <= 0.0f || fade <= 0.0f) return;
    if (id == "spin") {
        draw_spin(canvas, centre, radius, fade);
    } else if (id == "tape") {
        draw_tape(canvas, centre, radius, fade);
    } else if (id == "stare") {
        draw_stare(canvas, centre, radius, fade);
    }
}
