// The neighbours: one merged figure per neighbour, moved without a skeleton. UV0 is the vertex
// kind (code, number): 0 cloth, 1 skin, 2 flat (eyes, mouth, irises), 3 glow, 4 prop,
// 5 stripes (number: the stripe width, m), 6 quilt, 7 lamp (number: how bright at night).
// UV1 is the part (code, weight): 0 body, 1 head, 2 lid, 3 iris, 4 arm. Head, lid and iris
// vertices turn about the neck by head_xf; in a head mesh the weight is how far the vertex
// drops with the jaw (jaw_drop × mouth), in a lid how far it folds away to lid_home while the
// eyes are open (the lids are modelled closed), in an iris how far it follows `eye`. Arm
// vertices (a critter's tail or wings) take arm_xf. Body and arm breathe by `breath` (a scale
// from the ground); everything above lean_from sways by `lean` per metre of height. Props and
// lamps never move. Colours are sRGB; `ambient` is linear (the world's, times its energy).
uniform vec3 lid_home = vec3(0.0, 1.5, 0.0);
uniform float lean_from = 0.0;
uniform float jaw_drop = 0.012;
uniform float fill = 0.9;
uniform mat4 head_xf = mat4(1.0);
uniform mat4 arm_xf = mat4(1.0);
uniform vec3 breath = vec3(1.0, 1.0, 1.0);
uniform float mouth = 0.0;
uniform float blink = 0.0;
uniform vec2 eye = vec2(0.0, 0.0);
uniform vec2 lean = vec2(0.0, 0.0);
uniform vec3 ambient = vec3(0.35, 0.35, 0.38);
uniform float night = 0.0;

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_kind;
out vec3 v_rest;
void main() {
    vec3 p = a_position;
    vec3 n = a_normal;
    float kind = floor(a_uv0.x + 0.5);
    float part = floor(a_uv1.x + 0.5);
    float weight = clamp(a_uv1.y, 0.0, 1.0);
    v_rest = p;
    if (kind != 4.0 && kind != 7.0) {
        if (part == 2.0) {
            p = mix(p, lid_home, weight * (1.0 - blink));
        } else if (part == 3.0) {
            p.xy += eye * weight;
        } else if (part == 1.0) {
            p.y -= jaw_drop * mouth * weight;
        }
        if (part >= 1.0 && part <= 3.0) {
            p = (head_xf * vec4(p, 1.0)).xyz;
            n = mat3(head_xf) * n;
        } else {
            if (part == 4.0) {
                p = (arm_xf * vec4(p, 1.0)).xyz;
                n = transpose(inverse(mat3(arm_xf))) * n;
            }
            p.yz *= breath.yz;
        }
        float above = max(a_position.y - lean_from, 0.0);
        p.xz += lean * above;
    }
    mat4 m = bury_model_matrix();
    vec3 world = (m * vec4(p, 1.0)).xyz;
    v_world = world;
    v_normal = bury_normal_matrix(m) * n;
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
in vec3 v_rest;
void main() {
    float kind = floor(v_kind.x + 0.5);
    float number = v_kind.y;
    vec3 albedo = v_color.rgb;
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    if (kind == 5.0) {
        // A sailor's vest: white bands between the coloured ones.
        float band = step(0.5, fract(v_rest.y / (2.0 * max(number, 0.005))));
        albedo = mix(albedo, vec3(0.8, 0.8, 0.78), band);
    } else if (kind == 6.0) {
        // A quilted jacket: dark stitched seams across it.
        float seam = abs(fract(v_rest.y / 0.075) - 0.5);
        albedo *= mix(0.55, 1.0, smoothstep(0.0, 0.14, seam));
    }
    float ndl = max(dot(n, u_sun_direction), 0.0);
    vec3 shade = mix(vec3(1.0), ground_shade.rgb, ground_shade.a * (1.0 - ndl));
    vec3 color;
    if (kind == 4.0 || kind == 7.0) {
        color = albedo * (ambient * shade + u_sun_color * ndl);
    } else {
        // People read from their shaded side too: a wrapped sun and a sky-lit fill.
        float wrap = kind == 1.0 ? 0.45 : 0.25;
        float lit = max((dot(n, u_sun_direction) + wrap) / (1.0 + wrap), 0.0);
        float sky = 0.75 + 0.35 * (0.5 + 0.5 * n.y);
        vec3 amb = ambient * fill * sky * shade;
        if (kind == 2.0) lit = 0.35 + 0.65 * lit;  // eyes and mouths stay legible in shade
        color = albedo * (amb + u_sun_color * lit * 0.9);
        if (kind == 3.0) color += albedo * 0.8;
    }
    if (kind == 7.0) color += albedo * number * smoothstep(0.2, 0.6, night) * 2.5;
    color = bury_apply_fog(color, v_world);
    frag_color = vec4(color, 1.0);
}
#endif
