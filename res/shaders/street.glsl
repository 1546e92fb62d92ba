// The street chunks: vertex colours (sRGB) lit by the sun and the ambient, the shaded side
// leaning toward ground_shade, tinted by the time of day and fogged. UV0 is the kind tag
// (code, number): 1 window panes light up at night by their phase, 2 lamps glow at night,
// 3 water takes the water colour (the number is its depth, 1 a glint), 4 ground stays flat,
// 5 leaves sway by their phase. to_map turns world points into village-map points, so the
// sway and the glints do not jump when the world is re-originated.
// Ground (the footpaths) is open to the whole sky: it takes the light as the ground plane
// does (no shade side), and where it is dirt, dust greys the light's colour and the trodden
// earth is darker than its bare colour and mottled, so the path reads as dry earth at every
// hour instead of taking the sky's peach or pink.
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
float hash21(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float value_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash21(i), b = hash21(i + vec2(1.0, 0.0));
    float c = hash21(i + vec2(0.0, 1.0)), d = hash21(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
// A footpath pixel: the vertex colour runs from the dirt (linear luma about 0.49) out to the
// ground's colour at the soft edges (about 0.04); the earth's treatment fades out with it,
// so the edge meets the ground plane as the ground shader lights it.
vec3 ground_color_lit(vec3 albedo) {
    float ndl = max(u_sun_direction.y, 0.0);
    vec3 light = u_ambient + u_sun_color * ndl;
    float dirt = clamp((luma(albedo) - 0.04) / 0.45, 0.0, 1.0);
    float far = clamp(length(v_world - u_camera_position) / 40.0, 0.0, 1.0);
    float grain = value_noise(v_map * 1.7) * 0.55 + value_noise(v_map * 9.0) * 0.45;
    float mottle = mix(0.8 + 0.34 * grain, 0.97, far);
    // The light greys early across the soft edge, so the rim never shows the sky's hue.
    vec3 dusty = mix(vec3(luma(light)), light, 0.35);
    vec3 seen = mix(light, dusty, smoothstep(0.0, 0.35, dirt));
    return albedo * mix(1.0, 0.46 * mottle, dirt) * seen;
}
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
    if (kind == 4.0) color = ground_color_lit(albedo) * tint;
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
