// day_sky.h: DaySky, the light of the day: one progress from 0 (morning) to 1 (late evening)
// turned into the sun (colour, energy, direction), the painted sky, the fog, the ambient light,
// a tint and a night amount for the scenery, a water colour and the project-wide shader
// parameter `ground_shade`. Every value is a three-key table over KEY_TIMES, blended linearly.
// The sky also turns with the route heading of village days and then drifts back into view.
//
// Contract: a plain node, the child "DaySky" of the day world. It drives the sun and the
// environment holder at sun_path / environment_path (its siblings) and makes either as its own
// child when missing. The scenery hears it through the groups `day_tint` and `day_night`, but
// only members under the same world (the sky's parent): a throw-away world built off screen
// never tints the day's street. Members take the calls through DayLit. Works without a render
// server (no sky material, no ground_shade; the nodes and the groups still get every value).
// Units: progress 0..1, radians for the heading, degrees in the sun tables, seconds.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/render/render_types.h"
#include "game/world/day_lit.h"

class DirectionalLight3D;
class WorldEnvironment;

// Every light value at one progress.
struct DayLight {
    glm::vec3 sun_color{1.0f};
    float sun_energy = 1.0f;
    float sun_elevation = 0.0f;  // degrees above the horizon
    float sun_azimuth = 0.0f;    // degrees about the vertical, before the sky yaw
    glm::vec3 sky_top{0.0f};
    glm::vec3 sky_horizon{0.0f};
    glm::vec3 fog_color{0.0f};
    float fog_density = 0.0f;
    glm::vec3 ambient_color{0.0f};
    float ambient_energy = 1.0f;
    glm::vec4 tint{1.0f};
    glm::vec4 water{1.0f};
    glm::vec3 cloud_lit{1.0f};
    glm::vec3 cloud_dark{1.0f};
    glm::vec3 sun_glow{1.0f};
    glm::vec3 shade_color{1.0f};
    float shade_amount = 0.0f;
    float night = 0.0f;
    // The sky's own ground below the horizon: the fog colour darkened to 0.65.
    glm::vec3 ground_color() const { return fog_color * 0.65f; }
    glm::vec4 ground_shade() const { return glm::vec4(shade_color, shade_amount); }
};

class DaySky : public Node {
public:
    static constexpr std::array<double, 3> KEY_TIMES{0.0, 0.6, 1.0};
    static const std::array<glm::vec3, 3> SUN_COLOR;
    static constexpr std::array<float, 3> SUN_ENERGY{1.75f, 1.6f, 0.45f};
    static constexpr std::array<float, 3> SUN_ELEVATION{38.0f, 14.0f, -3.0f};
    static constexpr std::array<float, 3> SUN_AZIMUTH{104.0f, 128.0f, 150.0f};
    static const std::array<glm::vec3, 3> SKY_TOP;
    static const std::array<glm::vec3, 3> SKY_HORIZON;
    static const std::array<glm::vec3, 3> FOG_COLOR;
    static constexpr std::array<float, 3> FOG_DENSITY{0.004f, 0.008f, 0.015f};
    static const std::array<glm::vec3, 3> AMBIENT_COLOR;
    static constexpr std::array<float, 3> AMBIENT_ENERGY{1.2f, 1.2f, 1.2f};
    static const std::array<glm::vec3, 3> TINT;
    static const std::array<glm::vec3, 3> WATER;
    static const std::array<glm::vec3, 3> CLOUD_LIT;
    static const std::array<glm::vec3, 3> CLOUD_DARK;
    static const std::array<glm::vec3, 3> SUN_GLOW;
    static const std::array<glm::vec3, 3> SHADE_COLOR;
    static constexpr std::array<float, 3> SHADE_AMOUNT{0.62f, 0.7f, 0.25f};
    static constexpr double DRIFT_SEC = 2.6;
    // Progress steps smaller than this are not applied (the ends always are).
    static constexpr double APPLY_STEP = 0.002;
    static constexpr const char* SKY_SHADER = "shaders/sky_paint";
    static constexpr const char* CLOUD_TEXTURE = "textures/clouds.png";

    DaySky();
    ~DaySky() override;
    const char* get_class_name() const override { return "DaySky"; }

    // Settings; set them before the sky enters the tree.
    std::string sun_path = "../Sun";
    std::string environment_path = "../WorldEnvironment";
    double night_start = 0.62;

    // Clamped to 0..1 and stored; applied in the tree unless within APPLY_STEP of the last
    // applied progress (exactly 0 or 1 is always reached).
    void set_progress(double t);
    double get_progress() const { return progress_; }
    double get_applied_progress() const { return applied_; }  // -1 before the first application
    // Applies the stored progress now, whatever was applied last (a world that lost the shared
    // light to another one takes it back). Nothing outside the tree.
    void apply_now();

    // The route heading (the route frame's yaw); without snap the sky then drifts back into view
    // over about DRIFT_SEC.
    void set_heading(double yaw, bool snap = false);
    double get_heading() const { return heading_; }
    double get_sky_yaw() const { return heading_ + drift_; }
    bool is_drifting() const { return drifting_; }

    DayLight light_at(double t) const;
    double night_at(double t) const;
    glm::vec3 sun_color_at(double t) const;
    double get_night() const { return night_at(progress_); }
    glm::vec3 get_sun_color() const { return sun_color_at(progress_); }
    double sun_azimuth_in_view() const;  // degrees: the sun's bearing plus the sky yaw
    // Where the sun stands seen from the walker (unit, world axes) for the stored progress.
    glm::vec3 sun_direction() const;

    DirectionalLight3D* get_sun();
    WorldEnvironment* get_environment();
    MaterialHandle get_sky_material() const { return sky_material_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void find_or_make();
    void apply(double t);
    void turn_sky();
    Node* world_root();
    void call_lit(const char* group, void (*fn)(DayLit&, const DayLight&), const DayLight& light);

    double progress_ = 0.0;
    double applied_ = -1.0;
    float night_applied_ = 0.0f;
    double heading_ = 0.0;
    double drift_ = 0.0;
    double drift_goal_ = 0.0;
    bool drifting_ = false;
    Handle<DirectionalLight3D> sun_;
    Handle<WorldEnvironment> environment_;
    MaterialHandle sky_material_;
    uint64_t sky_serial_ = 0;  // the server the sky material was made on
};
