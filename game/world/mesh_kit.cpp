/*
 * Turns simple shapes into triangles appended to one growing MeshData. Shapes such as boxes,
 * cylinders, roofs and letters break down into tri() or tri_smooth(), which place the corners with
 * xf, fix the winding and hand them to emit(). The current xf, flag and smooth act as drawing
 * state: they affect what is emitted afterwards, so set them before the shape. commit() then
 * copies the collected arrays into a render mesh.
 */
#include "game/world/mesh_kit.h"

#include <cmath>

#include "engine/core/utf8.h"
#include "engine/render/render_server.h"

namespace {

constexpr float two_pi = 6.28318530717958647692f;
constexpr float pi = 3.14159265358979323846f;

// Zero yaw takes the exact identity, so unturned shapes pick up no rounding from a rotation.
Basis yaw_basis(float yaw) { return yaw == 0.0f ? Basis() : Basis(glm::vec3(0, 1, 0), yaw); }

// The frame of a frustum, ring or disc around `axis`: (x, y = unit axis, z).
void axis_frame(const glm::vec3& axis, glm::vec3& x, glm::vec3& y, glm::vec3& z) {
    y = glm::normalize(axis);
    // The helper direction must not be parallel to the axis, or the cross product would vanish and
    // normalising it would give NaN. An axis of (0, 1, 0) takes (1, 0, 0) and yields z = (0, 0,
    // 1), x = (1, 0, 0); an axis along x switches to the z helper.
    const glm::vec3 r = std::fabs(y.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    z = glm::normalize(glm::cross(r, y));
    x = glm::cross(y, z);
}

bool near_equal(const glm::vec3& p, const glm::vec3& q) {
    for (int i = 0; i < 3; ++i) {
        // The tolerance grows with the coordinate, as float rounding does: 0.00001 up to a size of
        // 1, but 0.001 at 100.
        const float tol = std::fmax(1e-5f, 1e-5f * std::fabs(q[i]));
        if (std::fabs(p[i] - q[i]) > tol) return false;
    }
    return true;
}

}  // namespace

// Built once on first use and constant afterwards, so pointers from glyph() stay valid. Only
// capitals, digits and three marks are listed; a space or a lower-case letter finds nothing and
// becomes a gap in text().
const std::vector<MeshKit::Glyph>& MeshKit::glyphs() {
    static const std::vector<Glyph> table = {
        {U'А', {14, 17, 17, 31, 17, 17, 17}}, {U'Б', {31, 16, 16, 30, 17, 17, 30}},
        {U'В', {30, 17, 17, 30, 17, 17, 30}}, {U'Г', {31, 16, 16, 16, 16, 16, 16}},
        {U'Д', {6, 10, 10, 10, 10, 31, 17}},  {U'Е', {31, 16, 16, 30, 16, 16, 31}},
        {U'Ё', {10, 0, 31, 16, 30, 16, 31}},  {U'Ж', {21, 21, 14, 4, 14, 21, 21}},
        {U'З', {14, 17, 1, 6, 1, 17, 14}},    {U'И', {17, 17, 19, 21, 25, 17, 17}},
        {U'Й', {10, 17, 19, 21, 25, 17, 17}}, {U'К', {17, 18, 20, 24, 20, 18, 17}},
        {U'Л', {7, 9, 9, 9, 9, 9, 17}},       {U'М', {17, 27, 21, 21, 17, 17, 17}},
        {U'Н', {17, 17, 17, 31, 17, 17, 17}}, {U'О', {14, 17, 17, 17, 17, 17, 14}},
        {U'П', {31, 17, 17, 17, 17, 17, 17}}, {U'Р', {30, 17, 17, 30, 16, 16, 16}},
        {U'С', {14, 17, 16, 16, 16, 17, 14}}, {U'Т', {31, 4, 4, 4, 4, 4, 4}},
        {U'У', {17, 17, 17, 15, 1, 17, 14}},  {U'Ф', {4, 14, 21, 21, 21, 14, 4}},
        {U'Х', {17, 17, 10, 4, 10, 17, 17}},  {U'Ц', {18, 18, 18, 18, 18, 31, 1}},
        {U'Ч', {17, 17, 17, 15, 1, 1, 1}},    {U'Ш', {21, 21, 21, 21, 21, 21, 31}},
        {U'Ы', {17, 17, 17, 25, 21, 21, 25}}, {U'Ь', {16, 16, 16, 30, 17, 17, 30}},
        {U'Э', {14, 17, 1, 15, 1, 17, 14}},   {U'Ю', {18, 21, 21, 29, 21, 21, 18}},
        {U'Я', {15, 17, 17, 15, 5, 9, 17}},
        {U'0', {14, 17, 19, 21, 25, 17, 14}}, {U'1', {4, 12, 4, 4, 4, 4, 14}},
        {U'2', {14, 17, 1, 2, 4, 8, 31}},     {U'3', {14, 17, 1, 6, 1, 17, 14}},
        {U'4', {2, 6, 10, 18, 31, 2, 2}},     {U'5', {31, 16, 30, 1, 1, 17, 14}},
        {U'6', {14, 16, 16, 30, 17, 17, 14}}, {U'7', {31, 1, 2, 4, 4, 4, 4}},
        {U'8', {14, 17, 17, 14, 17, 17, 14}}, {U'9', {14, 17, 17, 15, 1, 1, 14}},
        {U'!', {4, 4, 4, 4, 4, 0, 4}},        {U'-', {0, 0, 0, 31, 0, 0, 0}},
        {U'.', {0, 0, 0, 0, 0, 12, 12}},
    };
    return table;
}

const MeshKit::Glyph* MeshKit::glyph(char32_t cp) {
    for (const Glyph& g : glyphs())
        if (g.cp == cp) return &g;
    return nullptr;
}

// Appends three entries to all four arrays together. They must stay equally long, since a vertex
// is found by the same index in each, and triangle_count() divides the positions by three.
void MeshKit::emit(const glm::vec3& pa, const glm::vec3& pb, const glm::vec3& pc, const glm::vec3& na,
                   const glm::vec3& nb, const glm::vec3& nc, const Color& col) {
    data_.positions.insert(data_.positions.end(), {pa, pb, pc});
    data_.normals.insert(data_.normals.end(), {na, nb, nc});
    data_.colors.insert(data_.colors.end(), {col, col, col});
    data_.uv0.insert(data_.uv0.end(), {flag, flag, flag});
}

void MeshKit::tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& col,
                  const glm::vec3& out) {
    const glm::vec3 pa = xf.xform(a);
    glm::vec3 pb = xf.xform(b);
    glm::vec3 pc = xf.xform(c);
    // The operands are in this order so that n points to the side from which a, b, c run
    // clockwise.
    glm::vec3 n = glm::cross(pc - pa, pb - pa);
    // The squared length of the cross product is four times the squared area, so this drops areas
    // below about 0.0000005. It must come before normalize, which would divide by zero on a
    // collapsed triangle.
    if (glm::dot(n, n) < 1e-12f) return;
    n = glm::normalize(n);
    // Only the sign matters, so `out` may have any length and be merely roughly right. Testing
    // after the transform keeps the winding correct even when xf mirrors.
    if (glm::dot(n, xf.basis.xform(out)) < 0.0f) {
        std::swap(pb, pc);
        n = -n;
    }
    emit(pa, pb, pc, n, n, n, col);
}

void MeshKit::tri_smooth(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& na,
                         const glm::vec3& nb, const glm::vec3& nc, const Color& col) {
    const glm::vec3 pa = xf.xform(a);
    glm::vec3 pb = xf.xform(b);
    glm::vec3 pc = xf.xform(c);
    const glm::vec3 wa = glm::normalize(xf.basis.xform(na));
    glm::vec3 wb = glm::normalize(xf.basis.xform(nb));
    glm::vec3 wc = glm::normalize(xf.basis.xform(nc));
    const glm::vec3 n = glm::cross(pc - pa, pb - pa);
    if (glm::dot(n, n) < 1e-12f) return;
    // The three normals together tell which side is outside. When the corners swap, their normals
    // swap too, so each vertex keeps its own; the normals themselves are never negated.
    if (glm::dot(n, wa + wb + wc) < 0.0f) {
        std::swap(pb, pc);
        std::swap(wb, wc);
    }
    emit(pa, pb, pc, wa, wb, wc, col);
}

// Corners go around the edge in order, either way round, and are split along a to c. Each half
// finds its own winding, and a half that collapses is dropped without losing the other.
void MeshKit::quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                   const Color& col, const glm::vec3& out) {
    tri(a, b, c, col, out);
    tri(a, c, d, col, out);
}

// Colours are matched by position because tri() may have swapped the last two corners. xf must be
// the same as when the triangle was emitted, or nothing matches.
void MeshKit::_recolor(size_t first, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& ca,
                       const Color& cb, const Color& cc) {
    const glm::vec3 pts[3] = {xf.xform(a), xf.xform(b), xf.xform(c)};
    const Color cols[3] = {ca, cb, cc};
    for (size_t v = first; v < first + 3; ++v)
        for (int k = 0; k < 3; ++k)
            if (near_equal(data_.positions[v], pts[k])) {
                data_.colors[v] = cols[k];
                break;
            }
}

void MeshKit::quad_colors(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const Color& ca, const Color& cb, const Color& cc, const Color& cd,
                          const glm::vec3& out) {
    size_t before = data_.positions.size();
    tri(a, b, c, ca, out);
    // tri() may have dropped the triangle; without this check _recolor would read past the end of
    // the arrays.
    if (data_.positions.size() > before) _recolor(before, a, b, c, ca, cb, cc);
    before = data_.positions.size();
    tri(a, c, d, ca, out);
    if (data_.positions.size() > before) _recolor(before, a, c, d, ca, cc, cd);
}

// `right` and `up` are half extents: lengths of 1 and 0.5 give a rectangle 2 by 1. It faces along
// right x up, so swapping the two turns it round.
void MeshKit::rect(const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, const Color& col) {
    quad(center - right - up, center + right - up, center + right + up, center - right + up, col,
         glm::cross(right, up));
}

void MeshKit::box(const glm::vec3& center, const glm::vec3& size, const Color& col, float yaw, bool bottom) {
    const Basis b = yaw_basis(yaw);
    const glm::vec3 h[3] = {b.get_column(0) * (size.x * 0.5f), b.get_column(1) * (size.y * 0.5f),
                            b.get_column(2) * (size.z * 0.5f)};
    // Takes the other two half axes in cyclic order; for axis 1 they are 2 and 0. The outward
    // offset d also serves as the facing direction. Without the bottom a box costs 10 triangles,
    // with it 12.
    auto face = [&](int axis, float sign) {
        const glm::vec3 d = h[axis] * sign;
        const glm::vec3& u = h[(axis + 1) % 3];
        const glm::vec3& w = h[(axis + 2) % 3];
        const glm::vec3 m = center + d;
        quad(m - u - w, m + u - w, m + u + w, m - u + w, col, d);
    };
    face(0, 1.0f);
    face(0, -1.0f);
    face(1, 1.0f);
    if (bottom) face(1, -1.0f);
    face(2, 1.0f);
    face(2, -1.0f);
}

void MeshKit::cyl(const glm::vec3& a, const glm::vec3& b, float ra, float rb, const Color& col, int sides,
                  bool caps) {
    const glm::vec3 axis = b - a;
    // Coinciding ends give no axis to build a frame on, and zero sides would emit nothing.
    if (glm::dot(axis, axis) < 1e-10f || sides < 1) return;
    glm::vec3 x, y, z;
    axis_frame(axis, x, y, z);
    glm::vec3 prev = x;
    for (int i = 1; i <= sides; ++i) {
        const float angle = two_pi * static_cast<float>(i) / static_cast<float>(sides);
        const glm::vec3 cur = x * std::cos(angle) + z * std::sin(angle);
        // A radius of 0 makes a cone: both corners at that end coincide, and tri() or tri_smooth()
        // drops the collapsed half of each side.
        const glm::vec3 a0 = a + prev * ra, a1 = a + cur * ra, b0 = b + prev * rb, b1 = b + cur * rb;
        if (smooth) {
            tri_smooth(a0, a1, b1, prev, cur, cur, col);
            tri_smooth(a0, b1, b0, prev, cur, prev, col);
        } else {
            // The sum of the two edge directions points out through the middle of the flat side.
            tri(a0, a1, b1, col, prev + cur);
            tri(a0, b1, b0, col, prev + cur);
        }
        if (caps) {
            // Caps are fans around the end centres, flat even when smooth is set. An end that is
            // practically a point gets none.
            if (ra > 0.0001f) tri(a, a0, a1, col, -y);
            if (rb > 0.0001f) tri(b, b0, b1, col, y);
        }
        prev = cur;
    }
}

void MeshKit::rod(const glm::vec3& a, const glm::vec3& b, float r, const Color& col, int sides) {
    cyl(a, b, r, r, col, sides, false);
}

void MeshKit::ring(const glm::vec3& center, const glm::vec3& axis, float r_in, float r_out, const Color& col,
                   int sides) {
    if (glm::dot(axis, axis) < 1e-10f || sides < 1) return;
    glm::vec3 x, y, z;
    axis_frame(axis, x, y, z);
    glm::vec3 prev = x;
    for (int i = 1; i <= sides; ++i) {
        const float angle = two_pi * static_cast<float>(i) / static_cast<float>(sides);
        const glm::vec3 cur = x * std::cos(angle) + z * std::sin(angle);
        // With a hole each step is a quad between the two radii; without one, a single triangle
        // from the centre. Either way the surface faces only along `axis`.
        if (r_in > 0.0001f)
            quad(center + prev * r_in, center + cur * r_in, center + cur * r_out, center + prev * r_out, col, axis);
        else
            tri(center, center + prev * r_out, center + cur * r_out, col, axis);
        prev = cur;
    }
}

void MeshKit::disc(const glm::vec3& center, const glm::vec3& axis, float r, const Color& col, int sides) {
    ring(center, axis, 0.0f, r, col, sides);
}

glm::vec3 MeshKit::_sph(float theta, float phi) {
    return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// Walks bands from the top pole to the bottom one. In the first and last band one edge shrinks to
// the pole, so only one triangle per segment is emitted there: the default 6 by 4 gives 2 * 6 * 3
// = 36 triangles.
void MeshKit::ball(const glm::vec3& center, const glm::vec3& radii, const Color& col, int seg, int rings) {
    for (int j = 0; j < rings; ++j) {
        const float t0 = pi * static_cast<float>(j) / static_cast<float>(rings);
        const float t1 = pi * static_cast<float>(j + 1) / static_cast<float>(rings);
        for (int i = 0; i < seg; ++i) {
            const float p0 = two_pi * static_cast<float>(i) / static_cast<float>(seg);
            const float p1 = two_pi * static_cast<float>(i + 1) / static_cast<float>(seg);
            const glm::vec3 d00 = _sph(t0, p0), d01 = _sph(t0, p1), d10 = _sph(t1, p0), d11 = _sph(t1, p1);
            const glm::vec3 q00 = center + d00 * radii, q01 = center + d01 * radii;
            const glm::vec3 q10 = center + d10 * radii, q11 = center + d11 * radii;
            if (smooth) {
                // On a stretched ball the normal is the direction divided by the radii, not the
                // direction itself. With radii (2, 1, 1) the direction (0.7, 0.7, 0) gives (0.35,
                // 0.7, 0), tilted toward the short axis. No radius may be zero.
                if (j != 0) tri_smooth(q00, q01, q11, d00 / radii, d01 / radii, d11 / radii, col);
                if (j != rings - 1) tri_smooth(q00, q11, q10, d00 / radii, d11 / radii, d10 / radii, col);
            } else {
                const glm::vec3 out = (d00 + d01 + d10 + d11) / radii;
                if (j != 0) tri(q00, q01, q11, col, out);
                if (j != rings - 1) tri(q00, q11, q10, col, out);
            }
        }
    }
}

// `center` is the middle of the base, not of the volume. The ridge runs along the local x axis at
// height size.y, with a slope on each z side and a gable at each x end.
void MeshKit::roof(const glm::vec3& center, const glm::vec3& size, const Color& col, const Color& gable_col,
                   float yaw) {
    const Basis b = yaw_basis(yaw);
    const glm::vec3 bx = b.get_column(0), bz = b.get_column(2);
    const glm::vec3 hx = bx * (size.x * 0.5f), hz = bz * (size.z * 0.5f);
    const glm::vec3 top(0.0f, size.y, 0.0f);
    const glm::vec3 r0 = center - hx + top, r1 = center + hx + top;
    const glm::vec3 up(0, 1, 0);
    quad(center - hx + hz, center + hx + hz, r1, r0, col, bz + up);
    quad(center - hx - hz, center + hx - hz, r1, r0, col, -bz + up);
    tri(center - hx - hz, center - hx + hz, r0, gable_col, -bx);
    tri(center + hx - hz, center + hx + hz, r1, gable_col, bx);
    // The underside closes the shape in a darker gable colour, 0.8 becoming 0.52; alpha is kept.
    const Color under(gable_col.r * 0.65f, gable_col.g * 0.65f, gable_col.b * 0.65f, gable_col.a);
    quad(center - hx - hz, center + hx - hz, center + hx + hz, center - hx + hz, under, -up);
}

// `origin` is the top left corner of the first letter and rows go down from it. `right` and `up`
// should be unit vectors for `px` to be the cell size.
float MeshKit::text(std::string_view s, const glm::vec3& origin, const glm::vec3& right, const glm::vec3& up,
                    float px, const Color& col) {
    const glm::vec3 out = glm::cross(right, up);
    float pen = 0.0f;
    size_t pos = 0;
    while (pos < s.size()) {
        const char32_t cp = utf8::next(s, pos);
        const Glyph* g = glyph(cp);
        if (!g) {
            pen += 4.0f * px;
            continue;
        }
        for (int r = 0; r < 7; ++r) {
            const int row = g->rows[r];
            int x = 0;
            while (x < 5) {
                // Neighbouring lit cells merge into one quad to save triangles: row 17 (10001)
                // makes two quads one cell wide, row 31 a single quad of five.
                if (!(row & (16 >> x))) {
                    ++x;
                    continue;
                }
                const int x0 = x;
                while (x < 5 && (row & (16 >> x))) ++x;
                const glm::vec3 tl = origin + right * (pen + x0 * px) - up * (r * px);
                const glm::vec3 tr = origin + right * (pen + x * px) - up * (r * px);
                quad(tl - up * px, tr - up * px, tr, tl, col, out);
            }
        }
        // Five cells of letter and one of space. The returned advance keeps that last space, so
        // another text can follow on directly.
        pen += 6.0f * px;
    }
    return pen;
}

// Uses the same advances as text() but takes off the gap after the last letter, which suits
// centring: two known letters measure 6 + 6 - 1 = 11 cells. Change both together.
float MeshKit::text_width(std::string_view s, float px) {
    float w = 0.0f;
    size_t pos = 0;
    while (pos < s.size()) w += glyph(utf8::next(s, pos)) ? 6.0f * px : 4.0f * px;
    return w - px;
}

// The builder keeps its data, so each further call makes another mesh with everything collected so
// far.
MeshHandle MeshKit::commit(RenderServer* server) const {
    if (!server || !server->is_ready()) return {};
    const MeshHandle mesh = server->mesh_create();
    if (!data_.positions.empty()) server->mesh_add_surface(mesh, data_);
    return mesh;
}

MeshHandle MeshKit::commit() const { return commit(RenderServer::get_active()); }
