// vertex_format.h: how a surface's vertices sit in GPU memory. Position stays three floats;
// the normal is signed 10:10:10:2, the colour four normalised bytes (half floats when a mesh
// carries colours outside 0..1), uv0, uv1 and the custom channel half floats. A channel the
// mesh does not have takes no bytes: the shader reads its default (normal up, white, zeros)
// from the generic attribute values. Plain CPU code, no GL, so the packing is testable alone.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_types.h"

namespace vertex_format {

// Attribute locations, shared with the shader prelude.
enum Channel { Position = 0, Normal, Color, Uv0, Uv1, Custom, ChannelCount };

enum class Kind : uint8_t {
    None,      // absent: the generic default is read
    Float3,    // 3 × f32
    Int2101010,  // signed normalised 10:10:10:2
    Unorm8x4,  // 4 × u8 normalised
    Half2,     // 2 × f16
    Half4,     // 4 × f16
};

struct Layout {
    std::array<Kind, ChannelCount> kind{};
    std::array<uint32_t, ChannelCount> offset{};
    uint32_t stride = 0;
    bool has(Channel c) const { return kind[c] != Kind::None; }
};

// The values a shader reads for a channel the mesh left out.
glm::vec4 default_value(Channel c);

uint16_t to_half(float f);  // round to nearest even; beyond the range clamps to ±65504
float from_half(uint16_t h);
uint32_t pack_normal(const glm::vec3& n);  // clamped to -1..1, w = 0
glm::vec3 unpack_normal(uint32_t packed);   // as GL reads it normalised
uint8_t to_unorm8(float f);                 // clamped to 0..1

// The layout for `d`: a channel is present when its array is not empty.
Layout layout_for(const MeshData& d);
// The interleaved bytes of every vertex of `d` in `layout` (entries past a short array take
// the channel's default).
std::vector<uint8_t> pack(const MeshData& d, const Layout& layout);
// One channel of vertex `i` read back as the shader sees it (tests and checks).
glm::vec4 read(const std::vector<uint8_t>& bytes, const Layout& layout, size_t i, Channel c);

}  // namespace vertex_format
