// The hero's flannel sleeves: a red check with navy bands and thin cream lines, laid along the
// sleeve's `axis` (metres along it) and around it (the angle in the `side_a`/`side_b` plane,
// a whole number of repeats so the seam never shows), soft as brushed cotton.
uniform vec3 axis = vec3(0.2799, -0.7497, 0.5997);
uniform vec3 side_a = vec3(0.96, 0.219, -0.175);
uniform vec3 side_b = vec3(0.0, -0.625, -0.781);
uniform vec3 cloth = vec3(0.72, 0.16, 0.13);
uniform vec3 band = vec3(0.12, 0.14, 0.3);
uniform vec3 line = vec3(0.9, 0.84, 0.68);

const float CHECK_M = 0.034;   // one repeat along the sleeve
const float REPEATS = 7.0;     // repeats around it

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
void main() {
    mat4 m = bury_model_matrix();
    vec3 world = (m * vec4(a_position, 1.0)).xyz;
    v_world = world;
    v_normal = bury_normal_matrix(m) * a_normal;
    v_local = a_position;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;

// 1 inside a band of `width` centred at `at` in a repeat 0..1, softened at its edges.
float stripe(float x, float at, float width) {
    float d = abs(fract(x - at + 0.5) - 0.5);
    return smoothstep(width * 0.5 + 0.02, width * 0.5 - 0.02, d);
}

void main() {
    float u = dot(v_local, normalize(axis)) / CHECK_M;
    float a = atan(dot(v_local, side_b), dot(v_local, side_a)) / 6.2831853 * REPEATS;
    float warp = stripe(u, 0.25, 0.42);
    float weft = stripe(a, 0.25, 0.42);
    vec3 red = bury_srgb_to_linear(cloth);
    vec3 navy = bury_srgb_to_linear(band);
    vec3 cream = bury_srgb_to_linear(line);
    // Where one band crosses the cloth it half covers it; where two cross, the navy is solid.
    vec3 c = mix(red, mix(red, navy, 0.6), max(warp, weft));
    c = mix(c, navy, warp * weft);
    c = mix(c, cream, 0.75 * max(stripe(u, 0.75, 0.06), stripe(a, 0.75, 0.06)));
    // Brushed cotton: a fine grain and no gloss.
    c *= 0.93 + 0.07 * fract(sin(dot(floor(vec2(u, a) * 24.0), vec2(12.9898, 78.233))) * 43758.5453);
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    float ndl = max((dot(n, u_sun_direction) + 0.3) / 1.3, 0.0);
    vec3 lit = c * (u_ambient + u_sun_color * ndl);
    frag_color = vec4(bury_apply_fog(lit, v_world), u_instance_alpha);
}
#endif
