// The stand-in scene's one program: a torus lit by one directional light and a sky ambient.
// Both stages live here; the loader defines VERTEX or FRAGMENT after the version line.
precision highp float;

#ifdef VERTEX
uniform mat4 u_mvp;
uniform mat4 u_model;
in vec3 a_position;
in vec3 a_normal;
out vec3 v_normal;
out float v_height;

void main() {
    v_normal = mat3(u_model) * a_normal;
    v_height = a_position.y;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec3 u_light_dir;
in vec3 v_normal;
in float v_height;
out vec4 frag_color;

void main() {
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, u_light_dir), 0.0);
    // Sky from above, warm ground bounce from below.
    vec3 ambient = mix(vec3(0.20, 0.16, 0.10), vec3(0.30, 0.38, 0.45), n.y * 0.5 + 0.5);
    vec3 albedo = mix(vec3(0.06, 0.22, 0.03), vec3(0.22, 0.42, 0.05), v_height * 2.0 + 0.5);
    vec3 color = albedo * (ambient + vec3(1.0, 0.95, 0.85) * diffuse);
    frag_color = vec4(pow(color, vec3(1.0 / 2.2)), 1.0);
}
#endif
