// The hero's hands: the hand model's vertex colours (the boy's summer skin, paler palms, pink
// nails) times `skin_tint`, lit softly as skin is (the light wraps past the terminator and a
// warm glow stays in the shade), dithered out by `ghost` while the stick swings. The colour's
// alpha marks how much of the hand stays when ghosted: the wrist toward the sleeve (alpha 0)
// goes altogether, as the sleeves do.
#include "shaders/ghost.glsl"

uniform vec3 skin_tint = vec3(1.0);
uniform float ghost = 0.0;

#ifdef VERTEX
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
void main() {
    mat4 m = bury_model_matrix();
    vec3 world = (m * vec4(a_position, 1.0)).xyz;
    v_world = world;
    v_normal = bury_normal_matrix(m) * a_normal;
    v_color = a_color;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
void main() {
    float keep = clamp(v_color.a, 0.0, 1.0);
    if (ghost > 0.0 && bury_dither4(gl_FragCoord.xy) < clamp(ghost, 0.0, 1.0) * mix(1.0, BURY_GHOST_COVER, keep)) discard;
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    vec3 albedo = bury_srgb_to_linear(v_color.rgb) * skin_tint;
    float ndl = dot(n, u_sun_direction);
    float wrap = max((ndl + 0.4) / 1.4, 0.0);
    vec3 c = albedo * (u_ambient * 0.75 + u_sun_color * wrap * 0.7);
    // Blood under the skin: a warm tone where the light turns away.
    c += albedo * vec3(0.22, 0.05, 0.02) * u_sun_color * (1.0 - abs(ndl)) * 0.4;
    // A faint sheen on the knuckles and nails.
    vec3 v = normalize(u_camera_position - v_world);
    vec3 hv = normalize(u_sun_direction + v);
    c += u_sun_color * pow(max(dot(n, hv), 0.0), 24.0) * 0.05 * max(ndl, 0.0);
    frag_color = vec4(bury_apply_fog(c, v_world), u_instance_alpha);
}
#endif
