#include "engine/render/internal/builtin_shaders.h"

namespace builtin_shaders {

// Everything a material shader may read. Colours here are linear; the light and ambient come
// multiplied by their energies; u_fog_density is 0 while the fog is off.
const char* const prelude = R"GLSL(
precision highp float;
precision highp int;
precision mediump sampler2D;

// Set once a frame for every program (FrameUniforms in render_server_impl.h: same order).
layout(std140) uniform BuryFrame {
    mat4 u_view;
    mat4 u_projection;
    mat4 u_view_projection;
    mat4 u_inv_view_projection;
    mat3 u_sky_rotation;
    vec3 u_camera_position;
    float u_time;
    vec3 u_sun_direction;
    float u_fog_density;
    vec3 u_sun_color;
    vec3 u_ambient;
    vec3 u_fog_color;
};
uniform mat4 u_model;
uniform float u_fog_enabled;
uniform float u_instance_alpha;
uniform vec4 ground_shade;

float bury_srgb_to_linear(float c) {
    return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}
vec3 bury_srgb_to_linear(vec3 c) {
    return vec3(bury_srgb_to_linear(c.r), bury_srgb_to_linear(c.g), bury_srgb_to_linear(c.b));
}
vec4 bury_srgb_to_linear(vec4 c) { return vec4(bury_srgb_to_linear(c.rgb), c.a); }

vec3 bury_apply_fog(vec3 color, vec3 world_position) {
    if (u_fog_enabled < 0.5 || u_fog_density <= 0.0) return color;
    float d = length(world_position - u_camera_position);
    return mix(color, u_fog_color, 1.0 - exp(-u_fog_density * d));
}

// Lambert and a normalised Blinn-Phong highlight; roughness 1 has none.
vec3 bury_light(vec3 albedo, vec3 normal, vec3 world_position, float roughness, float specular) {
    vec3 n = normalize(normal);
    vec3 l = u_sun_direction;
    float ndl = max(dot(n, l), 0.0);
    vec3 color = albedo * (u_ambient + u_sun_color * ndl);
    if (specular > 0.0 && roughness < 1.0) {
        vec3 v = normalize(u_camera_position - world_position);
        vec3 h = normalize(l + v);
        float shininess = exp2(10.0 * (1.0 - roughness) + 1.0);
        float s = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.13;
        color += u_sun_color * (s * ndl * specular * 0.04 * (1.0 - roughness));
    }
    return color;
}

mat3 bury_normal_matrix(mat4 m) { return transpose(inverse(mat3(m))); }
vec3 bury_camera_right() { return vec3(u_view[0][0], u_view[1][0], u_view[2][0]); }
vec3 bury_camera_up() { return vec3(u_view[0][1], u_view[1][1], u_view[2][1]); }
vec3 bury_camera_back() { return vec3(u_view[0][2], u_view[1][2], u_view[2][2]); }
// Camera-facing placement of a local point: the model's origin and scale, the camera's axes.
vec3 bury_billboard(mat4 m, vec3 p) {
    vec3 s = vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz));
    return m[3].xyz + bury_camera_right() * p.x * s.x + bury_camera_up() * p.y * s.y + bury_camera_back() * p.z * s.z;
}
// World direction through a point of the screen (ndc -1..1).
vec3 bury_world_direction(vec2 ndc) {
    vec4 far_point = u_inv_view_projection * vec4(ndc, 1.0, 1.0);
    return normalize(far_point.xyz / far_point.w - u_camera_position);
}
// The same direction in the painted sky's own frame (the sky turned by its rotation).
vec3 bury_sky_direction(vec2 ndc) { return u_sky_rotation * bury_world_direction(ndc); }

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv0;
layout(location = 4) in vec2 a_uv1;
layout(location = 5) in vec4 a_custom;
#ifdef INSTANCED
layout(location = 6) in vec4 a_instance_row0;
layout(location = 7) in vec4 a_instance_row1;
layout(location = 8) in vec4 a_instance_row2;
layout(location = 9) in vec4 a_instance_color;
layout(location = 10) in vec4 a_instance_custom;
#endif

// Object to world, the instance's own transform included.
mat4 bury_model_matrix() {
#ifdef INSTANCED
    mat4 inst = mat4(vec4(a_instance_row0.x, a_instance_row1.x, a_instance_row2.x, 0.0),
                     vec4(a_instance_row0.y, a_instance_row1.y, a_instance_row2.y, 0.0),
                     vec4(a_instance_row0.z, a_instance_row1.z, a_instance_row2.z, 0.0),
                     vec4(a_instance_row0.w, a_instance_row1.w, a_instance_row2.w, 1.0));
    return u_model * inst;
#else
    return u_model;
#endif
}
vec4 bury_instance_color() {
#ifdef INSTANCED
    return a_instance_color;
#else
    return vec4(1.0);
#endif
}
vec4 bury_instance_custom() {
#ifdef INSTANCED
    return a_instance_custom;
#else
    return vec4(0.0);
#endif
}
#endif

#ifdef FRAGMENT
layout(location = 0) out vec4 frag_color;
#endif
)GLSL";

// The standard material. Albedo, emission and vertex/instance colours are sRGB.
const char* const standard = R"GLSL(
uniform vec4 albedo = vec4(1.0);
uniform sampler2D albedo_texture;
uniform float roughness = 1.0;
uniform float specular = 0.5;
uniform vec3 emission = vec3(0.0);
uniform float emission_energy = 1.0;
uniform float use_vertex_color = 0.0;
uniform float unshaded = 0.0;
uniform float billboard = 0.0;

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
    mat4 m = bury_model_matrix();
    vec3 world;
    if (billboard > 0.5) {
        world = bury_billboard(m, a_position);
        v_normal = bury_camera_back();
    } else {
        world = (m * vec4(a_position, 1.0)).xyz;
        v_normal = bury_normal_matrix(m) * a_normal;
    }
    vec4 vc = use_vertex_color > 0.5 ? bury_srgb_to_linear(a_color) : vec4(1.0);
    v_color = vc * bury_srgb_to_linear(bury_instance_color());
    v_uv = a_uv0;
    v_world = world;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
void main() {
    vec4 base = bury_srgb_to_linear(albedo) * v_color * texture(albedo_texture, v_uv);
    vec3 n = gl_FrontFacing ? v_normal : -v_normal;
    vec3 color = unshaded > 0.5 ? base.rgb : bury_light(base.rgb, n, v_world, roughness, specular);
    color += bury_srgb_to_linear(emission) * emission_energy;
    color = bury_apply_fog(color, v_world);
    frag_color = vec4(color, base.a * u_instance_alpha);
}
#endif
)GLSL";

// Scene target (linear, sampled through its sRGB format) to the window: linear tone map,
// sRGB encoding, then contrast and saturation on the encoded colour.
const char* const final_pass = R"GLSL(
uniform sampler2D scene;
uniform float exposure = 1.0;
uniform float saturation = 1.0;
uniform float contrast = 1.0;

#ifdef VERTEX
out vec2 v_uv;
void main() {
    v_uv = a_position.xy * 0.5 + 0.5;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
float to_srgb(float c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * pow(c, 1.0 / 2.4) - 0.055; }
void main() {
    vec3 c = clamp(texture(scene, v_uv).rgb * exposure, 0.0, 1.0);
    c = vec3(to_srgb(c.r), to_srgb(c.g), to_srgb(c.b));
    c = mix(vec3(0.5), c, contrast);
    float grey = (c.r + c.g + c.b) / 3.0;
    c = clamp(mix(vec3(grey), c, saturation), 0.0, 1.0);
    frag_color = vec4(c, 1.0);
}
#endif
)GLSL";

// A two-colour gradient used when the environment has no sky material of its own.
const char* const plain_sky = R"GLSL(
uniform vec3 sky_top_color = vec3(0.3, 0.45, 0.75);
uniform vec3 sky_horizon_color = vec3(0.75, 0.82, 0.9);

#ifdef VERTEX
out vec2 v_ndc;
void main() {
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_ndc;
void main() {
    vec3 d = bury_sky_direction(v_ndc);
    float t = clamp(d.y, 0.0, 1.0);
    frag_color = vec4(bury_srgb_to_linear(mix(sky_horizon_color, sky_top_color, sqrt(t))), 1.0);
}
#endif
)GLSL";

}  // namespace builtin_shaders
