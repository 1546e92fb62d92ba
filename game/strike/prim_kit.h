// prim_kit.h: shared unit primitives (sphere, cylinder, cone, box, blade) and shared plain
// colour materials, with two helpers that turn a size or a segment into a transform, so a
// simple prop is a few scaled parts in a line each. Class-level only, never instanced.
// Both caches fill lazily from the active render server and live for the whole run; nobody
// changes what they hand out. Without a render server every mesh and material is empty
// (nodes still get made, they just draw nothing). Main thread only.
#pragma once
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/math/basis.h"
#include "engine/math/transform_3d.h"
#include "engine/render/render_types.h"

class MeshInstance3D;
class Node3D;

class PrimKit {
public:
    PrimKit() = delete;

    static MeshHandle sphere();    // radius 0.5, height 1
    static MeshHandle cylinder();  // radius 0.5, height 1 along y
    static MeshHandle cone();      // bottom radius 0.5, top 0, height 1 along y
    static MeshHandle box();       // 1 x 1 x 1
    static MeshHandle blade();     // a triangle 1 wide and 1 high in x-y, 0.012 deep

    // The shared material of a colour (by its 8-bit channels) and shading.
    static MaterialHandle material(const glm::vec4& color, bool unshaded = false);
    static MaterialHandle material(const glm::vec3& color, bool unshaded = false) {
        return material(glm::vec4(color, 1.0f), unshaded);
    }
    // The cache key of a colour: "rrggbbaa/0" or ".../1".
    static std::string material_key(const glm::vec4& color, bool unshaded);

    // A mesh child of parent showing mesh in the colour, placed by xform.
    static MeshInstance3D* add(Node3D* parent, MeshHandle mesh, const glm::vec4& color, const Transform3D& xform,
                               bool unshaded = false);
    static MeshInstance3D* add(Node3D* parent, MeshHandle mesh, const glm::vec3& color, const Transform3D& xform,
                               bool unshaded = false) {
        return add(parent, mesh, glm::vec4(color, 1.0f), xform, unshaded);
    }
    // Origin at centre, each axis of basis scaled by the matching part of size.
    static Transform3D place(const glm::vec3& centre, const glm::vec3& size, const Basis& basis = Basis());
    // Stretches a unit part whose length runs along local y from `from` to `to`.
    static Transform3D along(const glm::vec3& from, const glm::vec3& to, float width, float depth, float roll = 0.0f);

    // Cached materials so far (for tests and the warm-up).
    static int material_count();
};
