#include "game/world/street_preview.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/day_sky.h"
#include "game/world/street.h"

StreetPreview::StreetPreview(double progress) {
    set_name("StreetPreview");
    // The sky finds the sun and the environment as its siblings, as in the day world.
    auto sun = std::make_unique<DirectionalLight3D>();
    sun->set_name("Sun");
    add_child(std::move(sun));
    auto env = std::make_unique<WorldEnvironment>();
    env->set_name("WorldEnvironment");
    add_child(std::move(env));
    street_ = add_child(std::make_unique<Street>());
    auto sky = std::make_unique<DaySky>();
    sky->set_progress(progress);
    sky_ = add_child(std::move(sky));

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

double StreetPreview::progress_from_args(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--progress") continue;
        const char* text = i + 1 < args.size() ? args[i + 1].c_str() : "";
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(value)) {
            log_warning(str_printf("StreetPreview: --progress wants a number, not '%s'; using 0", text));
            return 0.0;
        }
        return value;
    }
    return 0.0;
}
