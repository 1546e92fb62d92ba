/*
 * Holds one complete environment record. Each setter changes its part and calls push(), which
 * hands the whole record to the active RenderServer, so fields set earlier go along unchanged.
 * Outside the tree, edits gather in env_ until entry sends them together.
 */
#include "engine/scene/world_environment.h"

#include "engine/render/render_server.h"

void WorldEnvironment::set_environment(const EnvironmentData& environment) {
    env_ = environment;
    push();
}

void WorldEnvironment::set_background_color(const glm::vec3& color) {
    env_.background_color = color;
    push();
}

void WorldEnvironment::set_sky_material(MaterialHandle material) {
    env_.sky_material = material;
    push();
}

void WorldEnvironment::set_sky_rotation(float radians) {
    env_.sky_rotation = radians;
    push();
}

void WorldEnvironment::set_ambient_light(const glm::vec3& color, float energy) {
    // Both fields change before the single push, so the server never gets the new colour with the
    // old energy.
    env_.ambient_color = color;
    env_.ambient_energy = energy;
    push();
}

void WorldEnvironment::set_fog_enabled(bool enabled) {
    env_.fog_enabled = enabled;
    push();
}

void WorldEnvironment::set_fog_color(const glm::vec3& color) {
    env_.fog_color = color;
    push();
}

void WorldEnvironment::set_fog_density(float density) {
    env_.fog_density = density;
    push();
}

void WorldEnvironment::set_tonemap_exposure(float exposure) {
    env_.exposure = exposure;
    push();
}

void WorldEnvironment::set_adjustments(bool enabled, float saturation, float contrast) {
    env_.adjustments = enabled;
    env_.saturation = saturation;
    env_.contrast = contrast;
    push();
}

void WorldEnvironment::enter_tree_internal() {
    Node::enter_tree_internal();
    // Sends the record even if no setter was called, so a node with default values also replaces
    // the current environment.
    push();
}

void WorldEnvironment::push() {
    if (!is_inside_tree()) return;
    if (RenderServer* rs = RenderServer::get_active()) rs->set_environment(env_);
}
