/*
 * Turns a shape description into indexed vertex arrays, and hashes a description for caches.
 * build_primitive picks a generator by kind; the generator fills a local Builder, adding vertices
 * before it joins them by index, and returns the data. Triangles pass through one function that
 * drops degenerate ones and settles the winding from the normals, so a generator must supply
 * outward normals but may list corners in either direction. The small functions at the end fill in
 * descriptions and give fixed values to the fields their shape does not read, so equal shapes get
 * equal keys. Nothing is kept between calls.
 */
#include "engine/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/stable_hash.h"

namespace {

constexpr float pi = 3.14159265358979f;

// Builds indexed shapes; every triangle is turned to wind clockwise seen from the side its
// vertex normals point to, so the generators below need not get the order right by hand.
struct Builder {
    MeshData data;

    // The three arrays grow together, so the returned index serves position, normal and UV alike.
    uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        data.positions.push_back(p);
        data.normals.push_back(n);
        data.uv0.push_back(uv);
        return static_cast<uint32_t>(data.positions.size() - 1);
    }

    // The corners' normals must be set already, as their sum decides the side. Corners (0,0,0),
    // (1,0,0), (0,1,0) have the cross product (0,0,1); with normals of +z the dot product is 3, so
    // b and c are swapped and the order becomes clockwise.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const glm::vec3& pa = data.positions[a];
        const glm::vec3 face = glm::cross(data.positions[b] - pa, data.positions[c] - pa);
        // The limit is on the squared cross product and is absolute: legs of 0.0003 at a right
        // angle give 8.1e-15 and are dropped too. The vertices stay in the arrays, unused.
        if (glm::dot(face, face) < 1e-14f) return;  // degenerate (a pole)
        const glm::vec3 out = data.normals[a] + data.normals[b] + data.normals[c];
        // Counter-clockwise from the front has its cross product toward the viewer.
        if (glm::dot(face, out) > 0.0f) std::swap(b, c);
        data.indices.insert(data.indices.end(), {a, b, c});
    }

    // Split along a-c, so the corners must follow the rim or the halves would overlap. Each half
    // is tested by itself: where two corners meet at a pole, one half goes and the other stays.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a-b-c-d around the rim
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A flat rectangle: centre, two half-axes, outward normal.
    void face(const glm::vec3& c, const glm::vec3& u, const glm::vec3& v, const glm::vec3& n) {
        // Four vertices of its own per face keep edges hard. The picture's u runs along the first
        // half-axis and its v against the second, so the top row of the image lies at c + v.
        const uint32_t a = vertex(c - u - v, n, {0, 1});
        const uint32_t b = vertex(c + u - v, n, {1, 1});
        const uint32_t e = vertex(c + u + v, n, {1, 0});
        const uint32_t d = vertex(c - u + v, n, {0, 0});
        quad(a, b, e, d);
    }
};

MeshData build_sphere(const PrimitiveDesc& d) {
    Builder b;
    const int segments = std::max(3, d.radial_segments);
    const int rings = std::max(1, d.rings);
    const float r = d.radius;
    const float half_h = d.height * 0.5f;
    // Normals of an ellipsoid: gradient of x²/r² + y²/h² + z²/r².
    for (int j = 0; j <= rings + 1; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings + 1);
        const float theta = v * pi;
        const float y = std::cos(theta);
        const float ring_r = std::sin(theta);
        // The last column repeats the position of the first with u = 1 instead of 0; sharing it
        // would squeeze the whole texture backwards into the last segment.
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float phi = u * 2.0f * pi;
            const glm::vec3 unit(ring_r * std::sin(phi), y, ring_r * std::cos(phi));
            const glm::vec3 p(unit.x * r, unit.y * half_h, unit.z * r);
            // With x = unit.x * r, the gradient term x / r² shortens to unit.x / r. The lower
            // limits avoid dividing by zero for a flattened shape.
            glm::vec3 n(unit.x / std::max(r, 1e-6f), unit.y / std::max(half_h, 1e-6f), unit.z / std::max(r, 1e-6f));
            n = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
            b.vertex(p, n, {u, v});
        }
    }
    const int row = segments + 1;
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i < segments; ++i) {
            // Vertices lie row by row, so adding row to an index steps to the same column one ring
            // lower.
            const uint32_t a = static_cast<uint32_t>(j * row + i);
            b.quad(a, a + 1, a + 1 + row, a + row);
        }
    return b.data;
}

MeshData build_box(const PrimitiveDesc& d) {
    Builder b;
    const glm::vec3 h = d.size * 0.5f;
    // In each call the two half-axes have a cross product along the normal, which keeps the
    // picture unmirrored from outside. A flipped half-axis would still wind correctly but mirror
    // the texture.
    b.face({h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0});
    b.face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
    b.face({0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0});
    b.face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
    b.face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
    b.face({0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
    return b.data;
}

MeshData build_cylinder(const PrimitiveDesc& d) {
    Builder b;
    const int segments = std::max(3, d.radial_segments);
    const int rings = std::max(0, d.rings);
    const float half_h = d.height * 0.5f;
    // The side's normal leans up by the change in radius over the height. A cone with radii 0 and
    // 0.5 and height 1 gives 0.5, so its normal is (1, 0.5) outwards and up, normalized.
    const float slope = (d.bottom_radius - d.radius) / std::max(d.height, 1e-6f);
    const int row = segments + 1;
    for (int j = 0; j <= rings + 1; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings + 1);
        const float y = half_h - v * d.height;
        const float rr = d.radius + (d.bottom_radius - d.radius) * v;
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float phi = u * 2.0f * pi;
            const glm::vec3 dir(std::sin(phi), 0, std::cos(phi));
            // At a cone's tip the positions coincide but the normals still differ by column, so
            // the shading keeps turning round the axis.
            b.vertex({dir.x * rr, y, dir.z * rr}, glm::normalize(glm::vec3(dir.x, slope, dir.z)), {u, v});
        }
    }
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = static_cast<uint32_t>(j * row + i);
            b.quad(a, a + 1, a + 1 + row, a + row);
        }
    // Caps get their own rim vertices, because the side's vertices carry slanted or horizontal
    // normals and would round off the edge.
    const auto cap = [&](float y, float rr, float ny) {
        if (rr <= 0.0f) return;
        const uint32_t centre = b.vertex({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
        uint32_t first = 0;
        for (int i = 0; i <= segments; ++i) {
            const float phi = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * pi;
            const uint32_t v = b.vertex({std::sin(phi) * rr, y, std::cos(phi) * rr}, {0, ny, 0},
                                        {0.5f + 0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi)});
            // The first pass only stores a rim vertex; later ones make a fan triangle with the one
            // before.
            if (i > 0) b.triangle(centre, first, v);
            first = v;
        }
    };
    cap(half_h, d.radius, 1.0f);
    cap(-half_h, d.bottom_radius, -1.0f);
    return b.data;
}

MeshData build_prism(const PrimitiveDesc& d) {
    Builder b;
    const glm::vec3 h = d.size * 0.5f;
    // A width of 2 and a share of 0.25 put the ridge at -1 + 0.5 = -0.5; a share of 0 or 1 makes
    // one slope vertical.
    const float ridge_x = -h.x + d.size.x * std::clamp(d.left_to_right, 0.0f, 1.0f);
    const glm::vec3 l0(-h.x, -h.y, h.z), r0(h.x, -h.y, h.z), t0(ridge_x, h.y, h.z);
    const glm::vec3 l1(-h.x, -h.y, -h.z), r1(h.x, -h.y, -h.z), t1(ridge_x, h.y, -h.z);
    const auto flat = [&](std::initializer_list<glm::vec3> pts) {
        std::vector<glm::vec3> p(pts);
        glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        glm::vec3 centre(0.0f);
        for (const auto& q : p) centre += q;
        centre /= static_cast<float>(p.size());
        // The prism is centred on the origin, so an outward normal agrees with the face's centre.
        // At a share of 0 or 1 one slope passes through the origin and the product is 0; the point
        // order below then decides, so keep the slopes' order, which already gives outward
        // normals.
        if (glm::dot(n, centre) < 0.0f) n = -n;
        n = glm::normalize(n);
        std::vector<uint32_t> ids;
        // UVs come from x and y only, so they do not change along z.
        for (const auto& q : p) ids.push_back(b.vertex(q, n, {(q.x + h.x) / std::max(d.size.x, 1e-6f), (h.y - q.y) / std::max(d.size.y, 1e-6f)}));
        if (ids.size() == 3) b.triangle(ids[0], ids[1], ids[2]);
        else b.quad(ids[0], ids[1], ids[2], ids[3]);
    };
    flat({l0, r0, t0});
    flat({l1, r1, t1});
    flat({l0, l1, r1, r0});  // bottom
    flat({l0, t0, t1, l1});  // left slope
    flat({r0, r1, t1, t0});  // right slope
    return b.data;
}

}  // namespace

// Each field counts, even those the kind ignores. A field added to PrimitiveDesc must be added
// here, or shapes differing only in it would share a key.
uint64_t primitive_key(const PrimitiveDesc& d) {
    return stable_hash({static_cast<int64_t>(d.kind), static_cast<double>(d.size.x), static_cast<double>(d.size.y),
                        static_cast<double>(d.size.z), static_cast<double>(d.radius),
                        static_cast<double>(d.bottom_radius), static_cast<double>(d.height),
                        static_cast<int64_t>(d.radial_segments), static_cast<int64_t>(d.rings),
                        static_cast<double>(d.left_to_right)});
}

MeshData build_primitive(const PrimitiveDesc& desc) {
    switch (desc.kind) {
        case PrimitiveKind::Sphere: return build_sphere(desc);
        case PrimitiveKind::Box: return build_box(desc);
        case PrimitiveKind::Cylinder: return build_cylinder(desc);
        case PrimitiveKind::Prism: return build_prism(desc);
        case PrimitiveKind::Plane: {
            Builder b;
            // Faces up, with the top of the picture towards -z.
            b.face({0, 0, 0}, {desc.size.x * 0.5f, 0, 0}, {0, 0, -desc.size.z * 0.5f}, {0, 1, 0});
            return b.data;
        }
        case PrimitiveKind::Quad: {
            Builder b;
            b.face({0, 0, 0}, {desc.size.x * 0.5f, 0, 0}, {0, desc.size.y * 0.5f, 0}, {0, 0, 1});
            return b.data;
        }
    }
    // Reached only by a kind outside the enumerators; the mesh is then empty.
    return {};
}

PrimitiveDesc sphere_desc(float radius, float height, int segments, int rings) {
    PrimitiveDesc d;
    d.kind = PrimitiveKind::Sphere;
    d.radius = radius;
    d.height = height;
    d.radial_segments = segments;
    d.rings = rings;
    return d;
}

PrimitiveDesc box_desc(const glm::vec3& size) {
    PrimitiveDesc d;
    d.kind = PrimitiveKind::Box;
    d.size = size;
    return d;
}

PrimitiveDesc cylinder_desc(float top_radius, float bottom_radius, float height, int segments) {
    PrimitiveDesc d;
    d.kind = PrimitiveKind::Cylinder;
    d.radius = top_radius;
    d.bottom_radius = bottom_radius;
    d.height = height;
    d.radial_segments = segments;
    // Straight sides need just the top and bottom rows; the default of 8 would add rows without
    // changing the outline.
    d.rings = 0;
    return d;
}

PrimitiveDesc quad_desc(const glm::vec2& size) {
    PrimitiveDesc d;
    d.kind = PrimitiveKind::Quad;
    d.size = {size.x, size.y, 0.0f};
    return d;
}

PrimitiveDesc plane_desc(const glm::vec2& size) {
    PrimitiveDesc d;
    d.kind = PrimitiveKind::Plane;
    // The second component is the depth, so it goes to z.
    d.size = {size.x, 0.0f, size.y};
    return d;
}

PrimitiveDesc prism_desc(const glm::vec3& size, float left_to_right) {
    PrimitiveDesc d;
    d.kind = PrimitiveKind::Prism;
    d.size = size;
    // Stored as given; the clamp to 0..1 happens when the mesh is built.
    d.left_to_right = left_to_right;
    return d;
}
