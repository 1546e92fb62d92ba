// 3D text from signed-distance glyphs: `threshold` 0.5 draws the glyphs themselves, a lower
// one takes in the outline around them. `color` is sRGB with straight alpha.
uniform sampler2D glyphs;
uniform vec4 color = vec4(1.0);
uniform float threshold = 0.5;
uniform float billboard = 0.0;

#ifdef VERTEX
out vec2 v_uv;
out vec3 v_world;
void main() {
    mat4 m = bury_model_matrix();
    vec3 world = billboard > 0.5 ? bury_billboard(m, a_position) : (m * vec4(a_position, 1.0)).xyz;
    v_uv = a_uv0;
    v_world = world;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec3 v_world;
void main() {
    float d = texture(glyphs, v_uv).r;
    float w = clamp(fwidth(d) * 0.7, 0.004, 0.25);
    float a = smoothstep(threshold - w, threshold + w, d);
    vec4 c = bury_srgb_to_linear(color);
    float alpha = c.a * a * u_instance_alpha;
    if (alpha <= 0.003) discard;
    frag_color = vec4(bury_apply_fog(c.rgb, v_world), alpha);
}
#endif
