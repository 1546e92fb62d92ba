/*
 * Packs a mesh's separate arrays into one interleaved byte buffer with compact encodings, and
 * reads single values back out. layout_for() picks an encoding for each channel from the data and
 * works out offsets and stride; pack() writes by that layout, and read() needs the same one to
 * find the values. A channel with an empty array takes no bytes and reads back as default_value().
 * Apart from positions, the encodings lose precision.
 */
#include "engine/render/vertex_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vertex_format {

namespace {

// Has to agree with the bytes pack() writes for each kind. All sizes are multiples of 4, which
// keeps the channels 4-byte aligned.
uint32_t kind_bytes(Kind k) {
    switch (k) {
        case Kind::None: return 0;
        case Kind::Float3: return 12;
        case Kind::Int2101010: return 4;
        case Kind::Unorm8x4: return 4;
        case Kind::Half2: return 4;
        case Kind::Half4: return 8;
    }
    return 0;
}

// Covers arrays that are empty or shorter than the positions: vertices past the end get the
// fallback.
template <class V>
V at_or(const std::vector<V>& values, size_t i, const V& fallback) {
    return i < values.size() ? values[i] : fallback;
}

// Positions are indexed unchecked, so `i` must be below positions.size(), as it is in pack()'s
// loop.
glm::vec4 value_of(const MeshData& d, size_t i, Channel c) {
    const glm::vec4 def = default_value(c);
    switch (c) {
        case Position: return glm::vec4(d.positions[i], 1.0f);
        case Normal: return glm::vec4(at_or(d.normals, i, glm::vec3(def)), 0.0f);
        case Color: return at_or(d.colors, i, def);
        case Uv0: return glm::vec4(at_or(d.uv0, i, glm::vec2(def)), 0.0f, 1.0f);
        case Uv1: return glm::vec4(at_or(d.uv1, i, glm::vec2(def)), 0.0f, 1.0f);
        case Custom: return at_or(d.custom, i, def);
        case ChannelCount: break;
    }
    return def;
}

}  // namespace

glm::vec4 default_value(Channel c) {
    switch (c) {
        case Normal: return {0.0f, 1.0f, 0.0f, 0.0f};
        case Color: return glm::vec4(1.0f);
        case Uv0:
        // z = 0 and w = 1 are what GL itself fills in for a two-component attribute.
        case Uv1: return {0.0f, 0.0f, 0.0f, 1.0f};
        default: return glm::vec4(0.0f);
    }
}

// Rounds to the nearest half, ties to even. For example 1.0f has exponent 127, which becomes 15,
// giving 0x3c00.
uint16_t to_half(float f) {
    uint32_t x;
    std::memcpy(&x, &f, sizeof(x));
    const uint32_t sign = (x >> 16) & 0x8000u;
    x &= 0x7fffffffu;
    if (x > 0x7f800000u) return static_cast<uint16_t>(sign | 0x7e00u);  // NaN stays NaN
    // This bound is 65520, halfway between the largest half, 65504, and the next step. Infinity
    // lands here too and becomes 65504 with its sign.
    if (x >= 0x477ff000u) return static_cast<uint16_t>(sign | 0x7bffu);  // would round to infinity
    if (x < 0x38800000u) {  // below the smallest normal half: a multiple of 2^-24
        float a;
        std::memcpy(&a, &x, sizeof(a));
        // 16777216 is 2^24, so the scaled value is the mantissa itself. Rounding up to 1024 gives
        // 0x0400, which is correctly the smallest normal half.
        return static_cast<uint16_t>(sign | static_cast<uint32_t>(std::lrint(a * 16777216.0f)));
    }
    const uint32_t exponent = (x >> 23) - 127u + 15u;
    const uint32_t mantissa = x & 0x7fffffu;
    uint32_t h = (exponent << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1fffu;
    // `rest` holds the 13 dropped bits and 0x1000 is exactly half a step. Just under 2.0, 0x3fff
    // rounds up to 0x4000, which is 2.0.
    if (rest > 0x1000u || (rest == 0x1000u && (h & 1u))) ++h;  // a carry moves into the exponent
    return static_cast<uint16_t>(sign | h);
}

// Exact, as a float can hold any half value.
float from_half(uint16_t h) {
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1fu;
    const uint32_t mantissa = h & 0x3ffu;
    if (exponent == 0) {
        // Zero and subnormals: the mantissa counts steps of 2^-24. Negating below keeps the sign
        // of -0.
        const float v = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -v : v;
    }
    uint32_t x;
    // Infinity and NaN keep an all-ones exponent instead of being rebiased.
    if (exponent == 31) x = sign | 0x7f800000u | (mantissa << 13);
    else x = sign | ((exponent - 15u + 127u) << 23) | (mantissa << 13);
    float f;
    std::memcpy(&f, &x, sizeof(f));
    return f;
}

// Three signed 10-bit fields with x lowest and the top two bits zero. (0, 1, 0) gives 511 << 10 =
// 0x7fc00; a component of -1 becomes -511, stored as 0x201.
uint32_t pack_normal(const glm::vec3& n) {
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        // clamp() lets NaN through and lround() has no defined result for it, so non-finite
        // components become 0.
        const float v = std::isfinite(n[k]) ? std::clamp(n[k], -1.0f, 1.0f) : 0.0f;
        const int32_t q = static_cast<int32_t>(std::lround(v * 511.0f));
        out |= (static_cast<uint32_t>(q) & 0x3ffu) << (10 * k);
    }
    return out;
}

glm::vec3 unpack_normal(uint32_t packed) {
    glm::vec3 n;
    for (int k = 0; k < 3; ++k) {
        int32_t q = static_cast<int32_t>((packed >> (10 * k)) & 0x3ffu);
        // Restores the sign of a 10-bit field: 0x201 is 513, and 513 - 1024 = -511, which gives
        // -1.
        if (q & 0x200) q -= 0x400;
        // The field can also hold -512, which would come out slightly below -1.
        n[k] = std::max(static_cast<float>(q) / 511.0f, -1.0f);
    }
    return n;
}

uint8_t to_unorm8(float f) {
    const float v = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    // Rounds to nearest, halves up: 0.5 gives 127.5 and so 128, which read() returns as about
    // 0.502.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

Layout layout_for(const MeshData& d) {
    Layout l;
    l.kind[Position] = Kind::Float3;
    if (!d.normals.empty()) l.kind[Normal] = Kind::Int2101010;
    if (!d.colors.empty()) {
        // Bytes hold 0..1; a mesh that brightens past white keeps its colours as halves.
        bool unit = true;
        // A single component outside 0..1 moves the whole channel to halves; NaN fails both
        // comparisons and does the same.
        for (const glm::vec4& c : d.colors)
            for (int k = 0; k < 4; ++k) unit = unit && c[k] >= 0.0f && c[k] <= 1.0f;
        l.kind[Color] = unit ? Kind::Unorm8x4 : Kind::Half4;
    }
    if (!d.uv0.empty()) l.kind[Uv0] = Kind::Half2;
    if (!d.uv1.empty()) l.kind[Uv1] = Kind::Half2;
    if (!d.custom.empty()) l.kind[Custom] = Kind::Half4;
    // A channel without data adds nothing to the stride. Positions, normals, byte colours and one
    // UV set make 12 + 4 + 4 + 4 = 24 bytes.
    for (int c = 0; c < ChannelCount; ++c) {
        l.offset[c] = l.stride;
        l.stride += kind_bytes(l.kind[c]);
    }
    return l;
}

// The positions set the vertex count, so a mesh without them packs to an empty buffer whatever
// else it holds.
std::vector<uint8_t> pack(const MeshData& d, const Layout& layout) {
    const size_t n = d.positions.size();
    std::vector<uint8_t> out(n * layout.stride);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* vertex = &out[i * layout.stride];
        for (int c = 0; c < ChannelCount; ++c) {
            const Channel ch = static_cast<Channel>(c);
            uint8_t* o = vertex + layout.offset[c];
            const glm::vec4 v = value_of(d, i, ch);
            switch (layout.kind[c]) {
                case Kind::None: break;
                // Copies x, y and z and leaves out w.
                case Kind::Float3: std::memcpy(o, &v[0], 12); break;
                case Kind::Int2101010: {
                    const uint32_t p = pack_normal(glm::vec3(v));
                    std::memcpy(o, &p, 4);
                    break;
                }
                case Kind::Unorm8x4:
                    for (int k = 0; k < 4; ++k) o[k] = to_unorm8(v[k]);
                    break;
                case Kind::Half2:
                case Kind::Half4: {
                    // Two halves take the first two components, the UV itself; z and w are not
                    // stored.
                    const int count = layout.kind[c] == Kind::Half2 ? 2 : 4;
                    for (int k = 0; k < count; ++k) {
                        const uint16_t h = to_half(v[k]);
                        std::memcpy(o + 2 * k, &h, 2);
                    }
                    break;
                }
            }
        }
    }
    return out;
}

glm::vec4 read(const std::vector<uint8_t>& bytes, const Layout& layout, size_t i, Channel c) {
    // Starting from the default fills the components a kind does not store, such as z and w of a
    // UV.
    glm::vec4 v = default_value(c);
    const size_t at = i * layout.stride + layout.offset[c];
    // A vertex past the end also reads as the default: three vertices of stride 24 fill 72 bytes,
    // so index 3 starts at 72 or later and fails this test.
    if (layout.kind[c] == Kind::None || at + kind_bytes(layout.kind[c]) > bytes.size()) return v;
    const uint8_t* p = &bytes[at];
    switch (layout.kind[c]) {
        case Kind::None: break;
        case Kind::Float3: std::memcpy(&v[0], p, 12); break;
        case Kind::Int2101010: {
            uint32_t packed;
            std::memcpy(&packed, p, 4);
            v = glm::vec4(unpack_normal(packed), v.w);
            break;
        }
        case Kind::Unorm8x4:
            for (int k = 0; k < 4; ++k) v[k] = static_cast<float>(p[k]) / 255.0f;
            break;
        case Kind::Half2:
        case Kind::Half4: {
            const int count = layout.kind[c] == Kind::Half2 ? 2 : 4;
            for (int k = 0; k < count; ++k) {
                uint16_t h;
                std::memcpy(&h, p + 2 * k, 2);
                v[k] = from_half(h);
            }
            break;
        }
    }
    return v;
}

}  // namespace vertex_format
