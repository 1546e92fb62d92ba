// The street chunks: vertex colours (sRGB) lit by the sun and the ambient, the shaded side
// leaning toward ground_shade, tinted by the time of day and fogged. UV0 is the kind tag
// (code, number): 1 window panes light up at night by their phase, 2 lamps glow at night,
// 3 water takes the water colour (the number is its depth, 1 a glint), 4 ground stays flat,
// 5 leaves sway by their phase. to_map turns world points into village-map points, so the
// sway and the glints do not jump when the world is re-originated.
uniform float night = 0.0;
uniform vec3 tint = vec3(1.0, 1.0, 1.0);
uniform vec3 water_color = vec3(0.36, 0.52, 0.66);
uniform mat4 to_map = mat4(1.0);

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_kind;
out vec2 v_map;
void main() {
    mat4 m = bury_model_matrix();
    vec3 world = (m * vec4(a_position, 1.0)).xyz;
    vec3 map = (to_map * vec4(world, 1.0)).xyz;
    if (abs(a_uv0.x - 5.0) < 0.5) {
        // Leaves: a slow sway growing with the height, out of step by the phase and the place.
        float t = u_time * 1.6 + a_uv0.y * 6.2832 + map.x * 0.31 + map.z * 0.23;
        float reach = 0.035 * clamp(a_position.y * 0.35, 0.2, 1.0);
        world.x += sin(t) * reach;
        world.z += cos(t * 0.77) * reach * 0.6;
    }
    v_world = world;
    v_map = map.xz;
    v_normal = bury_normal_matrix(m) * a_normal;
    v_color = bury_srgb_to_linear(a_color);
    v_kind = a_uv0;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_kind;
in vec2 v_map;
void main() {
    float kind = floor(v_kind.x + 0.5);
    float number = v_kind.y;
    vec3 albedo = v_color.rgb;
    vec3 glow = vec3(0.0);
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    if (kind == 3.0) {
        vec3 water = bury_srgb_to_linear(water_color);
        float ripple = 0.5 + 0.5 * sin(v_map.x * 2.3 + v_map.y * 1.7 + u_time * 1.3);
        albedo = mix(albedo, water * (0.8 + 0.25 * ripple), clamp(0.55 + 0.45 * number, 0.0, 1.0));
        glow += water * (number >= 0.99 ? 0.35 * ripple : 0.0);
        n = vec3(0.0, 1.0, 0.0);
    } else if (kind == 4.0) {
        n = vec3(0.0, 1.0, 0.0);
    }
    float ndl = max(dot(n, u_sun_direction), 0.0);
    // The side away from the sun takes the day's shade colour.
    vec3 shade = mix(vec3(1.0), ground_shade.rgb, ground_shade.a * (1.0 - ndl));
    vec3 color = albedo * (u_ambient * shade + u_sun_color * ndl) * tint;
    if (kind == 1.0) {
        // Most panes light up after dusk, each at its own moment.
        float lit = step(number * 0.8 + 0.15, night) * step(number, 0.78);
        glow += vec3(1.0, 0.72, 0.36) * lit * 1.4;
    } else if (kind == 2.0) {
        glow += vec3(1.0, 0.86, 0.55) * smoothstep(0.2, 0.6, night) * 3.0;
    }
    color += glow;
    color = bury_apply_fog(color, v_world);
    frag_color = vec4(color, 1.0);
}
#endif
