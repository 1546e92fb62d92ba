// The cuttable grass of a GrassField. Tufts come in clumps of clump_size, one instance with the
// identity transform each (the mesh holds the clump's tufts, 10 vertices apiece), so a software
// rasteriser pays its cost of an instance once a clump, not once a tuft. Tuft n (instance ×
// clump_size + vertex / 10) is drawn while n < tuft_limit and reads its four random numbers,
// exact, from texel n of tuft_randoms (rows of its width): x and y give its home in the strip (blade_area),
// repeating every strip length, so a tuft stays put in the world while the window (centre) moves
// and the tufts leaving behind come back ahead. The cut mask (repeating every field_size, linear
// bytes) says at the tuft's root whether the ground is mown (R > 0.5: the tuft lies cut on the ground) and
// which way the grass beside a cut leans (G, B). The strip's sides and the window's ends fade
// (edge_fade, metres), the footpath (path_half_width, path_period, as Street::path_x), a path
// across the field (cross_z) and a yield rectangle thin the grass, and none grows in the water
// rectangles (map space, a river's); to_map fixes greener and drier patches to the village map;
// tint is the sky's day tint.
uniform sampler2D cut_mask;
uniform highp sampler2D tuft_randoms;
uniform float clump_size = 1.0;
uniform float tuft_limit = 0.0;
uniform vec2 field_size = vec2(20.0, 20.0);
uniform vec2 edge_fade = vec2(0.6, 2.5);
uniform float path_half_width = 0.0;
uniform float path_period = 16.0;
uniform vec3 tint = vec3(1.0);
uniform vec2 blade_area = vec2(20.0, 20.0);
uniform vec2 center = vec2(0.0);
uniform vec2 center_uv = vec2(0.0);
uniform vec4 yield_rect = vec4(0.0);
uniform float yield_on = 0.0;
uniform float cross_z = 1000000000.0;
uniform mat4 to_map = mat4(1.0);
// Map rectangles (x0, y0, x1, y1) of water where nothing grows; an empty one is off.
uniform vec4 water_0 = vec4(0.0);
uniform vec4 water_1 = vec4(0.0);
uniform vec4 water_2 = vec4(0.0);
uniform vec4 water_3 = vec4(0.0);
uniform vec4 water_4 = vec4(0.0);
uniform vec4 water_5 = vec4(0.0);

#ifdef VERTEX
out vec3 v_world;
out vec3 v_color;
out float v_height;

const float TAU = 6.2831853;

float path_x(float z) {
    float a = TAU * z / max(path_period, 0.01);
    return 0.22 * sin(a) + 0.1 * sin(3.0 * a);
}

// 0 inside a water rectangle, rising to 1 at 0.3 m outside it.
float dry(vec2 m, vec4 r) {
    if (r.z <= r.x) return 1.0;
    vec2 inside = min(m - r.xy, r.zw - m);
    return smoothstep(0.0, 0.3, -min(inside.x, inside.y));
}

float patches(vec2 m) {
    return 0.5 + 0.5 * sin(m.x * 0.41 + sin(m.y * 0.23) * 2.0) * sin(m.y * 0.37 + 1.3);
}

const int TUFT_VERTICES = 10;

void main() {
    int tuft = gl_InstanceID * int(clump_size) + gl_VertexID / TUFT_VERTICES;
    if (float(tuft) >= tuft_limit) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // past the tufts drawn: behind the far plane
        v_world = vec3(0.0);
        v_color = vec3(0.0);
        v_height = 0.0;
        return;
    }
    int row = textureSize(tuft_randoms, 0).x;
    vec4 r = texelFetch(tuft_randoms, ivec2(tuft % row, tuft / row), 0);
    vec2 area = max(blade_area, vec2(0.01));
    // Offset from the window's centre, wrapped into the strip.
    vec2 rel = mod(r.xy * area - center + 0.5 * area, area) - 0.5 * area;
    vec2 plane = center + rel;
    mat4 m = bury_model_matrix();
    vec3 root_world = (m * vec4(rel.x, 0.0, rel.y, 1.0)).xyz;
    vec2 map = (to_map * vec4(root_world, 1.0)).xz;

    vec4 mask = texture(cut_mask, center_uv + rel / field_size);
    float cut = step(0.5, mask.r);
    vec2 lean = (mask.gb * 255.0 - 128.0) / 127.0;

    // How much grass grows here: the fades, the water, the footpath, a crossing path and a yield.
    float side = clamp((0.5 * area.x - abs(rel.x)) / max(edge_fade.x, 0.001), 0.0, 1.0);
    float ends = clamp((0.5 * area.y - abs(rel.y)) / max(edge_fade.y, 0.001), 0.0, 1.0);
    float grow = side * ends * dry(map, water_0) * dry(map, water_1) * dry(map, water_2) * dry(map, water_3) *
                 dry(map, water_4) * dry(map, water_5);
    if (path_half_width > 0.0) {
        float d = abs(plane.x - path_x(plane.y));
        grow *= smoothstep(path_half_width * 0.7, path_half_width + 0.3, d);
    }
    if (cross_z < 1.0e8) {
        float half_w = max(path_half_width, 0.5);
        grow *= smoothstep(half_w * 0.7, half_w + 0.4, abs(plane.y - cross_z));
    }
    if (yield_on > 0.5) {
        vec2 lo = yield_rect.xy, hi = yield_rect.zw;
        vec2 inside = min(plane - lo, hi - plane);
        grow *= 1.0 - 0.85 * smoothstep(-0.2, 0.3, min(inside.x, inside.y));
    }
    // Thin rather than shrink: each tuft has its own threshold.
    float pick = fract(r.z * 7.31 + r.w * 3.17);
    float keep = smoothstep(pick * 0.8, pick * 0.8 + 0.2, grow);
    if (keep < 0.01) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // behind the far plane: nothing drawn
        v_world = root_world;
        v_color = vec3(0.0);
        v_height = 0.0;
        return;
    }

    float lush = patches(map);
    float tall = (0.6 + 0.75 * r.w) * mix(0.8, 1.15, lush) * mix(0.45, 1.0, keep);
    float yaw = r.z * TAU;
    float c = cos(yaw), s = sin(yaw);
    vec3 p = a_position;
    p.y *= tall;
    p.z *= tall;
    // Mown: the blade lies cut on the ground, a pale mat the stick leaves behind.
    p = mix(p, vec3(p.x, 0.015 + p.y * 0.06, p.z + p.y * 0.8), cut);
    p = vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);

    float h = a_uv0.y;  // 0 at the root, 1 at the tip
    float bend = h * h;
    float push = length(lean);
    float sway = sin(u_time * 1.6 + map.x * 0.55 + map.y * 0.35) + 0.5 * sin(u_time * 2.7 + r.z * 9.0);
    vec2 off = lean * (0.75 * p.y + 0.1 * h) + vec2(sway, 0.4 * sway) * 0.025 * tall * (1.0 - cut);
    p.xz += off * bend;
    p.y *= 1.0 - 0.45 * push * bend;
    p += vec3(rel.x, 0.0, rel.y);

    vec3 world = (m * vec4(p, 1.0)).xyz;
    v_world = world;
    v_height = h;
    // Summer verge: dark at the foot, lighter toward the tips, some tufts drier, patches lusher.
    vec3 foot = vec3(0.11, 0.2, 0.05);
    vec3 green = mix(vec3(0.42, 0.56, 0.16), vec3(0.33, 0.52, 0.14), lush);
    vec3 dry = vec3(0.6, 0.6, 0.34);
    float dryness = smoothstep(0.72, 1.0, fract(r.w * 13.7)) * (1.0 - 0.6 * lush);
    vec3 tip = mix(green, dry, dryness);
    tip = mix(tip, vec3(0.7, 0.72, 0.38), cut);  // cut grass pales in the sun
    foot = mix(foot, vec3(0.4, 0.46, 0.18), cut);
    v_color = mix(bury_srgb_to_linear(foot), bury_srgb_to_linear(tip), smoothstep(0.0, 0.85, h));
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_color;
in float v_height;
void main() {
    // Lit as the ground under it is, from above, with the light through the tips.
    float ndl = max(u_sun_direction.y, 0.0);
    vec3 c = v_color * (u_ambient + u_sun_color * (0.55 * ndl + 0.25 * v_height)) * tint;
    frag_color = vec4(bury_apply_fog(c, v_world), 1.0);
}
#endif
