#include "game/world/street_preview.h"

#include <cmath>
#include <memory>

#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/street.h"

StreetPreview::StreetPreview() {
    set_name("StreetPreview");
    auto env = std::make_unique<WorldEnvironment>();
    const glm::vec3 fog(0.86f, 0.84f, 0.8f);
    env->set_background_color(fog);
    env->set_ambient_light({0.64f, 0.7f, 0.96f}, 0.7f);
    env->set_fog_enabled(true);
    env->set_fog_color(fog);
    env->set_fog_density(0.014f);
    add_child(std::move(env));

    // A low sun behind the walker on the left, as on a summer morning.
    auto sun = std::make_unique<DirectionalLight3D>();
    sun->set_name("Sun");
    sun->set_color({1.0f, 0.9f, 0.74f});
    sun->set_energy(1.1f);
    sun->set_position({0, 0, 0});
    sun->look_at({0.5f, -0.45f, -0.6f});
    add_child(std::move(sun));

    auto street = std::make_unique<Street>();
    street->set_day_tint({1.12f, 1.08f, 0.92f, 1.0f});
    street->set_water_color({0.38f, 0.58f, 0.8f, 1.0f});
    street_ = add_child(std::move(street));

    auto camera = std::make_unique<Camera3D>();
    camera->set_name("Camera");
    camera->set_fov(70.0f);
    camera->set_far(300.0f);
    camera_ = add_child(std::move(camera));
    place_camera();
    set_process(true);
}

void StreetPreview::place_camera() {
    const float z = -walked_;
    const float x = Street::path_x(z);
    camera_->set_position({x, eye_height, z});
    camera_->look_at({x * 0.5f, eye_height - 0.35f, z - 10.0f});
    street_->set_center(camera_->get_position());
}

void StreetPreview::on_process(double delta) {
    walked_ += walk_speed * static_cast<float>(delta);
    place_camera();
}
