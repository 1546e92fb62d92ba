// directional_light_3d.h: the one sun. It shines along its −z; its colour (sRGB) times its
// energy lights every shaded material. The last light to enter or change wins; one leaving the
// tree switches the light off. Shadows are not drawn (the flag is kept for callers).
// Main thread only.
#pragma once
#include "engine/scene/node_3d.h"

class DirectionalLight3D : public Node3D {
public:
    DirectionalLight3D() = default;
    const char* get_class_name() const override { return "DirectionalLight3D"; }

    void set_color(const glm::vec3& color);
    const glm::vec3& get_color() const { return color_; }
    void set_energy(float energy);
    float get_energy() const { return energy_; }
    void set_shadow_enabled(bool enabled) { shadow_ = enabled; }
    bool is_shadow_enabled() const { return shadow_; }
    glm::vec3 get_direction() const;  // world axes, unit

protected:
    void enter_tree_internal() override;
    void exit_tree_internal() override;
    void on_transform_changed() override;
    void on_visibility_changed() override;

private:
    void push();

    glm::vec3 color_{1.0f};
    float energy_ = 1.0f;
    bool shadow_ = false;
};
