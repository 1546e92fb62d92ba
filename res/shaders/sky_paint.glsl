// The painted sky: a gradient from the horizon to the top, a darker band below the horizon,
// the sun's glow and disc around the light's direction, and soft cumulus from cloud_tex
// (textures/clouds.png: red = cover, green = thickness of the core, kept as RG8) on a flat layer overhead.
// Colour parameters are sRGB. The gradient and the clouds turn with the sky yaw
// (u_sky_rotation); the glow follows the sun, which the day's light turns by the same yaw.
uniform vec3 sky_top_color = vec3(0.2, 0.42, 0.82);
uniform vec3 sky_horizon_color = vec3(0.78, 0.86, 0.92);
uniform vec3 ground_color = vec3(0.49, 0.55, 0.58);
uniform vec3 sun_glow = vec3(1.0, 0.92, 0.7);
uniform vec3 cloud_lit = vec3(1.0, 0.97, 0.9);
uniform vec3 cloud_dark = vec3(0.62, 0.7, 0.9);
uniform sampler2D cloud_tex = black;
uniform float cloud_scale = 0.3;
uniform float cloud_speed = 0.003;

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
        col = mix(sky_horizon_color, sky_top_color, pow(clamp(h, 0.0, 1.0), 0.5));
    } else {
        col = mix(sky_horizon_color, ground_color, smoothstep(0.0, 0.1, -h));
    }
    float facing = max(dot(world_dir, u_sun_direction), 0.0);
    // A wide haze that hugs the horizon under a low sun, a tighter halo and the disc itself.
    float low_sun = 1.0 - clamp(u_sun_direction.y * 2.5, 0.0, 1.0);
    float haze = pow(facing, 4.0) * (0.18 + 0.4 * low_sun) * (1.0 - smoothstep(0.0, 0.5, abs(h)));
    float halo = pow(facing, 24.0) * 0.35 + pow(facing, 160.0) * 0.45;
    float disc = smoothstep(0.9994, 0.9997, facing) * 1.6;
    if (h > -0.02) {
        // The layer's uv: where the direction meets a flat plane overhead, drifting slowly.
        vec2 uv = d.xz / (h + 0.16) * cloud_scale + vec2(u_time * cloud_speed, u_time * cloud_speed * 0.4);
        // Two linear channels holding the picture's sRGB-coded values: decoded to what the
        // shapes below were tuned on.
        vec2 raw = texture(cloud_tex, uv).rg;
        vec2 tex = vec2(bury_srgb_to_linear(raw.r), bury_srgb_to_linear(raw.g));
        // A firmer edge than the picture's own: heaps, not haze.
        float cover = smoothstep(0.03, 0.75, tex.r) * smoothstep(0.01, 0.24, h);
        float thick = tex.g;
        // Lit toward the sun and at thin fringes; dark in the thick, far-side cores.
        float light = clamp(0.62 + 0.38 * facing - 0.55 * thick + 0.25 * (1.0 - cover), 0.0, 1.0);
        vec3 cloud = mix(cloud_dark, cloud_lit, light);
        // A thin silver edge when the sun stands behind a cloud's fringe.
        cloud += sun_glow * pow(facing, 12.0) * (1.0 - thick) * 0.35;
        col = mix(col, cloud, cover);
        halo *= 1.0 - 0.85 * cover;
        disc *= 1.0 - smoothstep(0.1, 0.5, cover);
        haze *= 1.0 - 0.5 * cover;
    }
    col += sun_glow * (haze + halo + disc);
    frag_color = vec4(bury_srgb_to_linear(clamp(col, 0.0, 1.0)), 1.0);
}
#endif
