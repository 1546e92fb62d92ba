// world_environment.h: the environment of the 3D world (background or painted sky, ambient
// light, fog, tone mapping and colour adjustment), handed to the RenderServer while this node
// is in the tree. Colours are sRGB. The last one to enter or change wins. Main thread only.
#pragma once
#include "engine/core/node.h"
#include "engine/render/render_types.h"

class WorldEnvironment : public Node {
public:
    WorldEnvironment() = default;
    const char* get_class_name() const override { return "WorldEnvironment"; }

    void set_environment(const EnvironmentData& environment);
    const EnvironmentData& get_environment() const { return env_; }

    void set_background_color(const glm::vec3& color);
    void set_sky_material(MaterialHandle material);
    void set_sky_rotation(float radians);
    void set_ambient_light(const glm::vec3& color, float energy);
    void set_fog_enabled(bool enabled);
    void set_fog_color(const glm::vec3& color);
    void set_fog_density(float density);
    void set_tonemap_exposure(float exposure);
    void set_adjustments(bool enabled, float saturation, float contrast);

protected:
    void enter_tree_internal() override;

private:
    void push();
    EnvironmentData env_;
};
