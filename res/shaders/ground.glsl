// The ground plane under the street: one colour (sRGB) with a faint mottling of greener and
// drier patches fixed to the village map (to_map), lit from above, tinted by the time of day
// and fogged. Far away the mottling fades so the horizon stays calm.
uniform vec4 color = vec4(0.2, 0.24, 0.09, 1.0);
uniform vec3 tint = vec3(1.0, 1.0, 1.0);
uniform mat4 to_map = mat4(1.0);

#ifdef VERTEX
out vec3 v_world;
out vec2 v_map;
void main() {
    vec3 world = (bury_model_matrix() * vec4(a_position, 1.0)).xyz;
    v_world = world;
    v_map = (to_map * vec4(world, 1.0)).xz;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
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
void main() {
    float far = clamp(length(v_world - u_camera_position) / 120.0, 0.0, 1.0);
    float patches = value_noise(v_map * 0.21) * 0.65 + value_noise(v_map * 0.9) * 0.35;
    vec3 base = bury_srgb_to_linear(color.rgb);
    vec3 dry = base * vec3(1.35, 1.25, 1.0);
    vec3 albedo = mix(base * 0.85, dry, mix(patches, 0.5, far));
    float ndl = max(u_sun_direction.y, 0.0);
    vec3 lit = albedo * (u_ambient + u_sun_color * ndl) * tint;
    frag_color = vec4(bury_apply_fog(lit, v_world), 1.0);
}
#endif
