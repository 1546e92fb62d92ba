/*
 * Sends the light's whole state to the RenderServer on each change, move or visibility switch
 * while in the tree. A hidden light is sent as disabled rather than skipped, so hiding it takes
 * effect.
 */
#include "engine/scene/directional_light_3d.h"

#include "engine/render/render_server.h"

void DirectionalLight3D::set_color(const glm::vec3& color) {
    color_ = color;
    push();
}

void DirectionalLight3D::set_energy(float energy) {
    energy_ = energy;
    push();
}

glm::vec3 DirectionalLight3D::get_direction() const {
    const glm::vec3 z = get_global_transform().basis.get_column(2);
    const float len = glm::length(z);
    // Dividing by the length removes scale: a z column of (0, 0, 2) gives (0, 0, -1). A zero
    // column falls back to straight down.
    return len > 0.0f ? -z / len : glm::vec3(0, -1, 0);
}

void DirectionalLight3D::enter_tree_internal() {
    Node3D::enter_tree_internal();
    push();
}

void DirectionalLight3D::exit_tree_internal() {
    if (RenderServer* rs = RenderServer::get_active()) rs->set_light(DirectionalLightData{});
    Node3D::exit_tree_internal();
}

void DirectionalLight3D::on_transform_changed() { push(); }
void DirectionalLight3D::on_visibility_changed() { push(); }

void DirectionalLight3D::push() {
    if (!is_inside_tree()) return;
    DirectionalLightData d;
    d.enabled = is_visible_in_tree();
    d.direction = get_direction();
    d.color = color_;
    d.energy = energy_;
    if (RenderServer* rs = RenderServer::get_active()) rs->set_light(d);
}
