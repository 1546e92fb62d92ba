// Every plant look, hazard and pickup: the plant vertex format (position, normal, colour with
// thin in alpha, uv0 = flutter weight, custom = clip point and glow). The foot stays put; the top
// moves by lean + shake with the square of the height share (as the hit geometry hangs a cracked
// top), wind sways it, flutter shakes the free ends, tint and under_tint colour it, glow and
// in_reach brighten it. Cut plants use shaders/weed_cut: this program with WEED_CLIP defined.
uniform vec3 tint = vec3(1.0);
uniform float plant_height = 1.0;
uniform vec2 lean = vec2(0.0);
uniform vec2 shake = vec2(0.0);
uniform float wind_strength = 0.03;
uniform float wind_phase = 0.0;
uniform float flutter = 0.01;
uniform float push = 0.06;
uniform vec3 under_tint = vec3(0.82, 0.92, 0.86);
uniform float in_reach = 0.0;
uniform float strokes = 0.0;

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_clip;
out float v_glow;
out float v_height;
void main() {
    mat4 m = bury_model_matrix();
    vec3 p = a_position;
    float k = clamp(p.y / max(plant_height, 0.05), 0.0, 1.0);
    float bend = k * k;
    vec2 off = (lean + shake) * bend;
    float sway = sin(u_time * 1.3 + wind_phase) + 0.4 * sin(u_time * 2.9 + wind_phase * 1.7);
    off += vec2(sway, 0.55 * cos(u_time * 1.1 + wind_phase)) * wind_strength * bend;
    float fl = a_uv0.x * flutter;
    off += vec2(sin(u_time * 9.0 + p.x * 23.0 + p.z * 7.0), cos(u_time * 8.3 + p.z * 19.0)) * fl;
    // Sideways only, so the drawn top sits where the hit geometry puts a hanging one.
    p += vec3(off.x, 0.0, off.y);
    vec3 world = (m * vec4(p, 1.0)).xyz;
    v_world = world;
    v_normal = bury_normal_matrix(m) * a_normal;
    v_color = a_color;
    v_clip = a_custom.xyz;
    v_glow = a_custom.w;
    v_height = k;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec3 v_clip;
in float v_glow;
in float v_height;
void main() {
#ifdef WEED_CLIP
    if (dot(clip_hi.xyz, clip_hi.xyz) > 0.25 && dot(clip_hi.xyz, v_clip) > clip_hi.w) discard;
    if (dot(clip_lo.xyz, clip_lo.xyz) > 0.25 && dot(clip_lo.xyz, v_clip) < clip_lo.w) discard;
#endif
    vec3 n = normalize(v_normal);
    vec3 albedo = bury_srgb_to_linear(v_color.rgb) * tint;
    if (!gl_FrontFacing) {
        n = -n;
        albedo *= bury_srgb_to_linear(under_tint);
    }
    // Sheets let some light through: their dark side never goes black.
    vec3 lit = bury_light(albedo, n, v_world, 0.85, 0.3);
    vec3 back = albedo * u_sun_color * max(dot(-n, u_sun_direction), 0.0) * 0.35 * v_color.a;
    vec3 c = lit + back;
    c += albedo * v_glow * 0.6;
    c = mix(c, c * 1.35 + vec3(0.05, 0.06, 0.02), clamp(in_reach, 0.0, 1.0) * (0.4 + 0.6 * v_height));
    // An instance's transparency (a stick's ring) blends it; every other instance stays opaque.
    frag_color = vec4(bury_apply_fog(c, v_world), u_instance_alpha);
}
#endif
