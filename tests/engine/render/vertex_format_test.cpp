// Packed vertices read back as the shader sees them: each channel within its format's
// precision, the edges exact, missing channels taking no bytes and reading their defaults.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/render/vertex_format.h"

using namespace vertex_format;

TEST(VertexFormat, HalfFloatsRoundToNearestEvenAndClampAtTheirRange) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {-1.0f, -1.0f},
        {-100.0f, -100.0f},                                   // the plant builder's unpinned clip point
        {0.5f + 1.0f / 1024.0f, 0.5f + 1.0f / 1024.0f},       // atlas corners k / 1024 are exact
        {1.0f + 1.0f / 2048.0f, 1.0f},                        // a tie goes to the even neighbour
        {1.0f + 3.0f / 2048.0f, 1.0f + 2.0f / 1024.0f},
        {65504.0f, 65504.0f},
        {70000.0f, 65504.0f},                                 // no infinity from a big value
        {-1.0e9f, -65504.0f},
        {std::ldexp(1.0f, -24), std::ldexp(1.0f, -24)},       // the smallest subnormal
        {std::ldexp(3.0f, -20), std::ldexp(3.0f, -20)},       // a subnormal
        {std::ldexp(1.0f, -14), std::ldexp(1.0f, -14)},       // the smallest normal
    };
    for (const Case& c : cases) EXPECT_EQ(from_half(to_half(c.in)), c.out) << c.in;
    EXPECT_TRUE(std::isnan(from_half(to_half(std::numeric_limits<float>::quiet_NaN()))));
    EXPECT_EQ(to_half(-0.0f), 0x8000);
    // Tiling coordinates and mesh-space points keep 11 significant bits.
    for (float v : {0.3f, 2.71828f, -3.14159f, 12.34f, 5.0f + 0.37f, 0.001f})
        EXPECT_NEAR(from_half(to_half(v)), v, std::fabs(v) * std::ldexp(1.0f, -11)) << v;
}

TEST(VertexFormat, NormalsAndColoursWithinOneStep) {
    const glm::vec3 normals[] = {{1, 0, 0},        {-1, 0, 0},         {0, 1, 0},      {0, 0, -1},
                                 {0.577f, -0.577f, 0.577f}, {0.3f, 0.9f, -0.316f}, {0, 0, 0}};
    for (const glm::vec3& n : normals) {
        const glm::vec3 back = unpack_normal(pack_normal(n));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], n[k], 0.5f / 511.0f + 1e-6f) << k;
    }
    // The ends are exact, out-of-range and broken values stay inside.
    EXPECT_EQ(unpack_normal(pack_normal({-1, 1, 0})), glm::vec3(-1, 1, 0));
    EXPECT_EQ(unpack_normal(pack_normal({-2, 3, NAN})), glm::vec3(-1, 1, 0));
    for (float c : {0.0f, 1.0f, 0.5f, 0.2f, 0.999f, 0.0021f})
        EXPECT_NEAR(static_cast<float>(to_unorm8(c)) / 255.0f, c, 0.5f / 255.0f + 1e-6f) << c;
    EXPECT_EQ(to_unorm8(-0.5f), 0);
    EXPECT_EQ(to_unorm8(1.5f), 255);
}

TEST(VertexFormat, LayoutKeepsOnlyTheChannelsAMeshHas) {
    MeshData bare;
    bare.positions = {{1, 2, 3}, {-4, 5.5f, 600.25f}};
    const Layout l = layout_for(bare);
    EXPECT_EQ(l.stride, 12u);
    const std::vector<uint8_t> bytes = pack(bare, l);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(glm::vec3(read(bytes, l, 1, Position)), glm::vec3(-4, 5.5f, 600.25f));  // positions stay floats
    for (Channel c : {Normal, Color, Uv0, Uv1, Custom}) EXPECT_EQ(read(bytes, l, 0, c), default_value(c)) << c;
    EXPECT_EQ(default_value(Normal), glm::vec4(0, 1, 0, 0));
    EXPECT_EQ(default_value(Color), glm::vec4(1));

    // Every channel: 12 + 4 + 4 + 4 + 4 + 8 bytes; a short array pads with the defaults.
    MeshData full = bare;
    full.normals = {{0, 0, 1}, {1, 0, 0}};
    full.colors = {{0.2f, 0.4f, 0.6f, 1.0f}};
    full.uv0 = {{0.25f, 0.75f}, {3.5f, -1.25f}};  // tiling past 0..1
    full.uv1 = {{2, 7}, {1, 0.5f}};               // kinds and weights as small integers and shares
    full.custom = {{0.1f, 1.2f, -0.3f, 0.5f}, {0, -100, 0, 1}};
    const Layout f = layout_for(full);
    EXPECT_EQ(f.stride, 36u);
    EXPECT_EQ(f.kind[Color], Kind::Unorm8x4);
    const std::vector<uint8_t> fb = pack(full, f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(read(fb, f, 0, Normal)[k], glm::vec3(0, 0, 1)[k], 1e-6f);
    EXPECT_NEAR(read(fb, f, 0, Color).g, 0.4f, 0.5f / 255.0f);
    EXPECT_EQ(read(fb, f, 1, Color), glm::vec4(1));
    EXPECT_EQ(glm::vec2(read(fb, f, 1, Uv0)), glm::vec2(3.5f, -1.25f));
    EXPECT_EQ(glm::vec2(read(fb, f, 0, Uv1)), glm::vec2(2, 7));
    EXPECT_EQ(read(fb, f, 1, Custom), glm::vec4(0, -100, 0, 1));
    EXPECT_NEAR(read(fb, f, 0, Custom).y, 1.2f, 1.2f / 2048.0f);

    // A colour past white keeps its value as halves rather than clamping.
    MeshData bright = bare;
    bright.colors = {{1.5f, 0.5f, 0.0f, 1.0f}, {0, 0, 0, 1}};
    const Layout b = layout_for(bright);
    EXPECT_EQ(b.kind[Color], Kind::Half4);
    EXPECT_EQ(b.stride, 20u);
    EXPECT_EQ(read(pack(bright, b), b, 0, Color), glm::vec4(1.5f, 0.5f, 0.0f, 1.0f));
}
