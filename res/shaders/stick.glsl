// The stick in the hands and its broken-off piece: a mesh of unit length along y centred on its
// origin, scaled by the stick's length L on y. t runs 0 at the butt to 1 at the tip. The blade
// beyond the grip bends across the stick by `bend` (a share of the blade's length, in the
// grip's x and z), more for a flexible stick; bark darkens toward the butt, hazel's pale
// lenticels and nodes mark it, the cut butt shows pale wood, a stub ends in a fresh jagged
// break, the tape band wraps blue insulating tape, and `ghost` dithers it out while it swings.
#include "shaders/ghost.glsl"

uniform vec4 base_color = vec4(0.384, 0.272, 0.152, 1.0);
uniform vec4 tip_color = vec4(0.61, 0.505, 0.393, 1.0);
uniform float flex = 1.0;
uniform float stub = 0.0;
uniform float tape = 0.0;
uniform vec2 tape_span = vec2(0.193, 0.277);
uniform vec2 bend = vec2(0.0);
uniform float ghost = 0.0;

// The grip sits 0.055 m below the tape band's start (the rig lays the band out from it).
const float TAPE_ABOVE_GRIP = 0.055;

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out float v_length;
out float v_cap;
void main() {
    mat4 m = bury_model_matrix();
    float len = max(length(m[1].xyz), 0.01);
    vec3 p = a_position;
    float t = p.y + 0.5;
    float g = clamp(tape_span.x - TAPE_ABOVE_GRIP / len, 0.0, 0.9);
    float s = clamp((t - g) / (1.0 - g), 0.0, 1.0);
    float blade = len * (1.0 - g);
    vec2 off = bend * (0.15 + 0.4 * clamp(flex, 0.1, 1.2)) * s * s * blade;
    p.xz += off;
    // A bent blade is no longer: the tip comes down a little as it swings aside.
    p.y -= 0.5 * dot(off, off) / max(blade, 0.05) * s / len;
    vec3 world = (m * vec4(p, 1.0)).xyz;
    v_world = world;
    v_normal = bury_normal_matrix(m) * a_normal;
    v_local = a_position;
    v_length = len;
    v_cap = a_normal.y;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in float v_length;
in float v_cap;

float hash21(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

void main() {
    if (bury_ghosted(ghost)) discard;
    float t = v_local.y + 0.5;
    float ang = atan(v_local.z, v_local.x);      // around the stick
    float metres = t * v_length;                 // along it, from the butt
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);

    vec3 base = bury_srgb_to_linear(base_color.rgb);
    vec3 tip = bury_srgb_to_linear(tip_color.rgb);
    vec3 bark = mix(base, tip, smoothstep(0.0, 1.0, t) * 0.55);
    // Long streaks of the bark, a little twisted.
    float streak = sin(ang * 7.0 + metres * 2.3 + sin(metres * 5.1) * 0.8);
    bark *= 0.92 + 0.08 * streak;
    // Pale lenticels: short cross dashes scattered over the bark.
    vec2 cell = vec2(floor(ang * 3.0), floor(metres * 45.0));
    float h = hash21(cell);
    vec2 inside = vec2(fract(ang * 3.0), fract(metres * 45.0)) - 0.5;
    float dash = smoothstep(0.16, 0.08, abs(inside.y)) * smoothstep(0.3, 0.18, abs(inside.x));
    bark = mix(bark, tip * 1.15, 0.3 * dash * step(0.86, h));
    // Nodes: a darker ring now and then along the switch.
    float node = abs(fract(metres * 2.7 + 0.31) - 0.5);
    bark *= 1.0 - 0.28 * smoothstep(0.035, 0.0, node);

    vec3 albedo = bark;
    float rough = 0.85;
    float spec = 0.15;
    bool cap = abs(v_cap) > 0.9;  // the flat ends
    vec3 wood = bury_srgb_to_linear(vec3(0.86, 0.76, 0.55));
    if (cap && v_local.y < 0.0) {
        // The cut butt: pale wood with a dark rim of bark and faint rings.
        float r = length(v_local.xz) / 0.019;
        albedo = mix(wood * (0.9 + 0.1 * sin(r * 22.0)), base, smoothstep(0.78, 0.9, r));
    }
    if (stub > 0.5) {
        // A fresh break: splinters of pale wood ragged around the end.
        float jag = 0.992 - 0.05 * (0.5 + 0.5 * sin(ang * 5.0 + 1.3)) - 0.025 * hash21(vec2(floor(ang * 4.0), 3.0));
        if (t > jag || (cap && v_local.y > 0.0)) albedo = wood * (0.85 + 0.15 * hash21(vec2(floor(ang * 9.0), floor(t * 300.0))));
    } else if (cap && v_local.y > 0.0) {
        albedo = mix(wood, tip, 0.4);
    }
    if (tape > 0.5 && t >= tape_span.x && t <= tape_span.y) {
        // Blue insulating tape wound in overlapping turns.
        float wrap = fract(metres / 0.018 + ang / 6.2831853);
        albedo = bury_srgb_to_linear(vec3(0.16, 0.3, 0.58)) * (0.8 + 0.2 * smoothstep(0.0, 0.2, wrap));
        rough = 0.45;
        spec = 0.6;
    }
    vec3 c = bury_light(albedo, n, v_world, rough, spec);
    frag_color = vec4(bury_apply_fog(c, v_world), base_color.a * u_instance_alpha);
}
#endif
