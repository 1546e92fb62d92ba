// primitive_mesh.h: the built-in shapes (sphere/ellipsoid, box, cylinder/cone, prism, plane,
// quad) as vertex arrays, and their description used as the server's cache key.
// Pure CPU, any thread. Sizes in metres; triangles wind clockwise seen from outside, normals
// point outwards, UV0 spans 0..1. Every shape is centred on its origin.
#pragma once
#include "engine/render/render_types.h"

enum class PrimitiveKind { Sphere, Box, Cylinder, Prism, Plane, Quad };

struct PrimitiveDesc {
    PrimitiveKind kind = PrimitiveKind::Box;
    glm::vec3 size{1.0f};    // box and prism: full extents; plane: x and z; quad: x and y
    float radius = 0.5f;     // sphere: horizontal radius; cylinder: top radius
    float bottom_radius = 0.5f;  // cylinder only (0 makes a cone)
    float height = 1.0f;     // sphere and cylinder: full height (an ellipsoid when != 2 radius)
    int radial_segments = 16;
    int rings = 8;           // sphere: rings between the poles; cylinder: extra side rings
    float left_to_right = 0.5f;  // prism: where the ridge sits across x, 0..1
    bool operator==(const PrimitiveDesc&) const = default;
};

// Stable key of a description, for caches.
uint64_t primitive_key(const PrimitiveDesc& desc);

MeshData build_primitive(const PrimitiveDesc& desc);

// Shorthands for the common shapes.
PrimitiveDesc sphere_desc(float radius, float height, int segments, int rings);
PrimitiveDesc box_desc(const glm::vec3& size);
PrimitiveDesc cylinder_desc(float top_radius, float bottom_radius, float height, int segments);
PrimitiveDesc quad_desc(const glm::vec2& size);
PrimitiveDesc plane_desc(const glm::vec2& size);
PrimitiveDesc prism_desc(const glm::vec3& size, float left_to_right = 0.5f);
