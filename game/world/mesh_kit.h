// mesh_kit.h: MeshKit, a builder of flat-shaded triangle lists from code (street chunks,
// props, sleeves). Every vertex gets a position, a normal, a colour and a kind tag (UV0) that
// the consumer's shader reads. No index list: three consecutive vertices are one triangle.
// Faces look toward the `out` direction given: the stored normal points there and, seen from
// that side, the corners run clockwise (this game's front face). Degenerate triangles are
// dropped silently. Also holds the 5 by 7 letter grid used for every sign text.
// Plain object, one user, main thread (the glyph table is constant).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/transform_3d.h"
#include "engine/render/render_types.h"

class RenderServer;

class MeshKit {
public:
    using Color = glm::vec4;

    // One letter: 7 rows top first, bit 16 the leftmost cell.
    struct Glyph {
        char32_t cp;
        uint8_t rows[7];
    };
    static const std::vector<Glyph>& glyphs();  // GLYPHS: 44 entries
    static const Glyph* glyph(char32_t cp);     // nullptr when the table lacks it

    Transform3D xf;           // placement of everything emitted from now on
    glm::vec2 flag{0.0f};     // vertex kind tag (code, number), written to UV0
    bool smooth = false;      // per-vertex normals on cyl/rod sides and balls

    void tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& col, const glm::vec3& out);
    void tri_smooth(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& na,
                    const glm::vec3& nb, const glm::vec3& nc, const Color& col);
    void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const Color& col,
              const glm::vec3& out);
    void quad_colors(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                     const Color& ca, const Color& cb, const Color& cc, const Color& cd, const glm::vec3& out);
    void rect(const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, const Color& col);
    void box(const glm::vec3& center, const glm::vec3& size, const Color& col, float yaw = 0.0f,
             bool bottom = false);
    void cyl(const glm::vec3& a, const glm::vec3& b, float ra, float rb, const Color& col, int sides = 6,
             bool caps = true);
    void rod(const glm::vec3& a, const glm::vec3& b, float r, const Color& col, int sides = 3);
    void disc(const glm::vec3& center, const glm::vec3& axis, float r, const Color& col, int sides = 8);
    void ring(const glm::vec3& center, const glm::vec3& axis, float r_in, float r_out, const Color& col,
              int sides = 8);
    void ball(const glm::vec3& center, const glm::vec3& radii, const Color& col, int seg = 6, int rings = 4);
    void roof(const glm::vec3& center, const glm::vec3& size, const Color& col, const Color& gable_col,
              float yaw = 0.0f);
    // Letters of `s` (UTF-8, by code point); returns the advance in metres.
    float text(std::string_view s, const glm::vec3& origin, const glm::vec3& right, const glm::vec3& up, float px,
               const Color& col);
    static float text_width(std::string_view s, float px);

    // The single triangle-list surface (empty arrays when nothing was emitted).
    const MeshData& data() const { return data_; }
    // A new render mesh: no surface when empty. Invalid without a ready server.
    MeshHandle commit(RenderServer* server) const;
    MeshHandle commit() const;  // on the active server
    int triangle_count() const { return static_cast<int>(data_.positions.size() / 3); }

    // The unit direction on the sphere, theta from +y down, phi about y.
    static glm::vec3 _sph(float theta, float phi);

private:
    void emit(const glm::vec3& pa, const glm::vec3& pb, const glm::vec3& pc, const glm::vec3& na,
              const glm::vec3& nb, const glm::vec3& nc, const Color& col);
    void _recolor(size_t first, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& ca,
                  const Color& cb, const Color& cc);

    MeshData data_;
};
