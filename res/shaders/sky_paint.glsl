// The painted sky: a gradient from the horizon to the top, a darker band below the horizon,
// the sun's glow around the light's direction and clouds from cloud_tex (red = cover).
// Colour parameters are sRGB; the clouds and the gradient turn with the sky, the glow follows the sun.
uniform vec3 sky_top_color = vec3(0.2, 0.42, 0.82);
uniform vec3 sky_horizon_color = vec3(0.78, 0.86, 0.92);
uniform vec3 ground_color = vec3(0.49, 0.55, 0.58);
uniform vec3 sun_glow = vec3(1.0, 0.92, 0.7);
uniform vec3 cloud_lit = vec3(1.0, 0.97, 0.9);
uniform vec3 cloud_dark = vec3(0.62, 0.7, 0.9);
uniform sampler2D cloud_tex = black;
uniform float cloud_scale = 0.35;
uniform float cloud_speed = 0.004;

#ifdef VERTEX
out vec2 v_ndc;
void main() {
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_ndc;
void main() {
    vec3 world_dir = bury_world_direction(v_ndc);
    vec3 d = u_sky_rotation * world_dir;
    float h = d.y;
    vec3 col;
    if (h >= 0.0) {
        col = mix(sky_horizon_color, sky_top_color, pow(clamp(h, 0.0, 1.0), 0.55));
    } else {
        col = mix(sky_horizon_color, ground_color, smoothstep(0.0, 0.12, -h));
    }
    float facing = max(dot(world_dir, u_sun_direction), 0.0);
    float glow = pow(facing, 6.0) * 0.35 + pow(facing, 90.0) * 0.5 + pow(facing, 900.0) * 1.5;
    if (h > -0.02) {
        // Clouds on a flat layer overhead: uv from the direction's hit with the layer.
        vec2 uv = d.xz / (h + 0.18) * cloud_scale + vec2(u_time * cloud_speed, 0.0);
        float cover = texture(cloud_tex, uv).r * smoothstep(-0.02, 0.18, h);
        vec3 cloud = mix(cloud_dark, cloud_lit, clamp(0.55 + 0.45 * facing + 0.3 * h, 0.0, 1.0));
        col = mix(col, cloud, cover);
        glow *= 1.0 - 0.7 * cover;
    }
    col += sun_glow * glow;
    frag_color = vec4(bury_srgb_to_linear(clamp(col, 0.0, 1.0)), 1.0);
}
#endif
