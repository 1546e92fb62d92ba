// The day's light: the table values at the keys and between them, what an application reaches
// (sun, environment, the scenery of its own world only), when a progress is applied at all,
// the sun's bearing with the route heading and its drift back, and what the sky makes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/day_sky.h"
#include "game/world/street_preview.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Scenery that records what the sky told it.
class FakeScenery : public Node, public DayLit {
public:
    explicit FakeScenery(std::string name) : Node(std::move(name)) {}
    void set_day_tint(const glm::vec4& tint) override {
        tint_ = tint;
        calls.push_back("tint");
    }
    void set_night(float amount) override {
        night = amount;
        calls.push_back("night");
    }
    void set_water_color(const glm::vec4& color) override {
        water = color;
        calls.push_back("water");
    }
    glm::vec4 tint_{0.0f};
    float night = -1.0f;
    glm::vec4 water{0.0f};
    std::vector<std::string> calls;

protected:
    void on_enter_tree() override {
        add_to_group("day_tint");
        add_to_group("day_night");
    }
};

// A day world as the sky expects it: the sun and the environment beside it, and one street.
struct World {
    Node* root = nullptr;
    DirectionalLight3D* sun = nullptr;
    WorldEnvironment* env = nullptr;
    FakeScenery* street = nullptr;
    DaySky* sky = nullptr;
};

World make_world(Node* parent, const std::string& name, double progress) {
    World w;
    w.root = parent->add_child(std::make_unique<Node>(name));
    w.sun = w.root->add_child(std::make_unique<DirectionalLight3D>());
    w.sun->set_name("Sun");
    w.env = w.root->add_child(std::make_unique<WorldEnvironment>());
    w.env->set_name("WorldEnvironment");
    w.street = w.root->add_child(std::make_unique<FakeScenery>("Street"));
    auto sky = std::make_unique<DaySky>();
    sky->set_progress(progress);
    w.sky = w.root->add_child(std::move(sky));
    return w;
}

void expect_near(const glm::vec3& got, const glm::vec3& want, const std::string& what, float eps = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, eps) << what;
    EXPECT_NEAR(got.g, want.g, eps) << what;
    EXPECT_NEAR(got.b, want.b, eps) << what;
}

TEST(DaySky, LightAtTheKeysAndBetweenReachesSunEnvironmentAndScenery) {
    struct Case {
        double t;
        float energy, elevation, azimuth, fog_density, shade_amount, night;
        glm::vec3 sun_color, sky_top, tint, water, fog_color;
    };
    const Case cases[] = {
        {0.0, 1.75f, 38.0f, 104.0f, 0.004f, 0.62f, 0.0f, {1.0f, 0.92f, 0.74f}, {0.2f, 0.42f, 0.82f},
         {1.12f, 1.08f, 0.92f}, {0.38f, 0.58f, 0.8f}, {0.76f, 0.84f, 0.9f}},
        // Halfway between the morning and the evening key.
        {0.3, 1.675f, 26.0f, 116.0f, 0.006f, 0.66f, 0.0f, {1.0f, 0.79f, 0.54f}, {0.265f, 0.41f, 0.77f},
         {1.16f, 1.03f, 0.81f}, {0.62f, 0.6f, 0.62f}, {0.88f, 0.8f, 0.71f}},
        {0.6, 1.6f, 14.0f, 128.0f, 0.008f, 0.7f, 0.0f, {1.0f, 0.66f, 0.34f}, {0.33f, 0.4f, 0.72f},
         {1.2f, 0.98f, 0.7f}, {0.86f, 0.62f, 0.44f}, {1.0f, 0.76f, 0.52f}},
        // 0.525 of the way from the evening key to the late one; half night.
        {0.81, 0.99625f, 5.075f, 139.55f, 0.011675f, 0.46375f, 0.5f, {0.6955f, 0.5865f, 0.6130f},
         {0.19350f, 0.2425f, 0.4785f}, {0.9165f, 0.8435f, 0.8470f}, {0.5240f, 0.4205f, 0.4400f},
         {0.6010f, 0.4975f, 0.4780f}},
        {1.0, 0.45f, -3.0f, 150.0f, 0.015f, 0.25f, 1.0f, {0.42f, 0.52f, 0.86f}, {0.07f, 0.1f, 0.26f},
         {0.66f, 0.72f, 0.98f}, {0.22f, 0.24f, 0.44f}, {0.24f, 0.26f, 0.44f}},
    };
    for (const Case& c : cases) {
        const std::string at = "at " + std::to_string(c.t);
        SceneTree tree;
        World w = make_world(tree.get_root(), "DayWorld", c.t);
        const DayLight l = w.sky->light_at(c.t);
        EXPECT_NEAR(l.sun_energy, c.energy, 1e-5f) << at;
        EXPECT_NEAR(l.sun_elevation, c.elevation, 1e-4f) << at;
        EXPECT_NEAR(l.sun_azimuth, c.azimuth, 1e-4f) << at;
        EXPECT_NEAR(l.fog_density, c.fog_density, 1e-6f) << at;
        EXPECT_NEAR(l.shade_amount, c.shade_amount, 1e-5f) << at;
        EXPECT_NEAR(l.night, c.night, 1e-6f) << at;
        EXPECT_NEAR(w.sky->night_at(c.t), c.night, 1e-9) << at;
        expect_near(l.sun_color, c.sun_color, at + " sun colour", 1e-4f);
        expect_near(l.sky_top, c.sky_top, at + " sky top", 1e-4f);
        expect_near(w.sky->sun_color_at(c.t), c.sun_color, at + " sun_color_at", 1e-4f);

        // The application hands the same values on.
        EXPECT_EQ(w.sky->get_applied_progress(), c.t) << at;
        EXPECT_FLOAT_EQ(w.sun->get_energy(), l.sun_energy) << at;
        expect_near(w.sun->get_color(), l.sun_color, at + " sun");
        EXPECT_FALSE(w.sun->is_shadow_enabled());
        const EnvironmentData& env = w.env->get_environment();
        expect_near(env.fog_color, c.fog_color, at + " fog", 1e-4f);
        EXPECT_FLOAT_EQ(env.fog_density, l.fog_density) << at;
        expect_near(env.ambient_color, l.ambient_color, at + " ambient");
        EXPECT_FLOAT_EQ(env.ambient_energy, 1.2f) << at;
        EXPECT_TRUE(env.fog_enabled);
        EXPECT_TRUE(env.adjustments);
        EXPECT_FLOAT_EQ(env.saturation, 1.12f);
        EXPECT_FLOAT_EQ(env.contrast, 1.04f);
        expect_near(glm::vec3(w.street->tint_), c.tint, at + " tint", 1e-4f);
        EXPECT_EQ(w.street->tint_.a, 1.0f);
        expect_near(glm::vec3(w.street->water), c.water, at + " water", 1e-4f);
        EXPECT_FLOAT_EQ(w.street->night, l.night) << at;
        EXPECT_EQ(w.street->calls, (std::vector<std::string>{"tint", "night", "water"})) << at;
        // The sun shines from where the sky says it stands.
        const glm::vec3 to_sun = w.sky->sun_direction();
        const glm::vec3 light = w.sun->get_direction();
        expect_near(-light, to_sun, at + " sun direction", 1e-4f);
        const double e = c.elevation * pi / 180.0, a = c.azimuth * pi / 180.0;
        expect_near(to_sun, glm::vec3(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)),
                    at + " bearing", 1e-4f);
    }
    // The key columns come out exactly, not within rounding.
    const DaySky sky;
    EXPECT_EQ(sky.light_at(0.6).sun_energy, 1.6f);
    EXPECT_EQ(sky.light_at(0.6).tint, glm::vec4(1.2f, 0.98f, 0.7f, 1.0f));
    EXPECT_EQ(sky.light_at(1.0).sun_color, glm::vec3(0.42f, 0.52f, 0.86f));
    EXPECT_EQ(sky.light_at(0.0).shade_color, glm::vec3(0.62f, 0.64f, 1.0f));
    EXPECT_EQ(sky.night_at(0.62), 0.0);
    EXPECT_EQ(sky.night_at(0.3), 0.0);
}

TEST(DaySky, AppliesOnlyNoticeableStepsButAlwaysReachesTheEnds) {
    SceneTree tree;
    World w = make_world(tree.get_root(), "DayWorld", 0.0);
    tree.process_frame(1.0 / 60.0);  // the second application at the end of the first frame
    struct Step {
        double set;
        bool applied;
        double applied_progress;
    };
    const Step steps[] = {
        {0.001, false, 0.0},
        {0.0015, false, 0.0},  // stored, not applied
        {0.0, false, 0.0},     // 0 is what was applied
        {0.0025, true, 0.0025},
        {0.0035, false, 0.0025},
        {0.5, true, 0.5},
        {0.9985, true, 0.9985},
        {0.9995, false, 0.9985},
        {1.0, true, 1.0},  // exactly 1 though less than a step away
        {1.0, false, 1.0},
        {1.7, false, 1.0},  // clamped to the applied 1
        {0.5, true, 0.5},
        {1.7, true, 1.0},
        {-3.0, true, 0.0},
    };
    for (const Step& s : steps) {
        w.street->calls.clear();
        w.sky->set_progress(s.set);
        EXPECT_EQ(!w.street->calls.empty(), s.applied) << s.set;
        EXPECT_EQ(w.sky->get_applied_progress(), s.applied_progress) << s.set;
        EXPECT_EQ(w.sky->get_progress(), std::clamp(s.set, 0.0, 1.0)) << s.set;
    }
    // Outside the tree the progress is only stored; entering applies it.
    DaySky loose;
    loose.set_progress(0.4);
    EXPECT_EQ(loose.get_applied_progress(), -1.0);
    EXPECT_EQ(loose.get_progress(), 0.4);
}

TEST(DaySky, TintsAndNightReachOnlyTheSkysOwnWorld) {
    SceneTree tree;
    World day = make_world(tree.get_root(), "DayWorld", 0.0);
    FakeScenery* outside = tree.get_root()->add_child(std::make_unique<FakeScenery>("Elsewhere"));
    tree.process_frame(1.0 / 60.0);
    const glm::vec4 morning = day.street->tint_;
    EXPECT_EQ(morning, glm::vec4(1.12f, 1.08f, 0.92f, 1.0f));

    // The warm-up's throw-away world at 0.4 lights its own sample street, not the day's.
    World warm = make_world(tree.get_root(), "WarmUp", 0.4);
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(warm.street->tint_, warm.sky->light_at(0.4).tint);
    EXPECT_EQ(day.street->tint_, morning);
    EXPECT_EQ(day.street->night, 0.0f);
    EXPECT_TRUE(outside->calls.empty());

    // A member deep under the world hears it; one that entered after the sky heard it at the
    // end of the sky's first frame.
    auto* deep_parent = day.root->add_child(std::make_unique<Node>("Chunks"));
    FakeScenery* deep = deep_parent->add_child(std::make_unique<FakeScenery>("Field"));
    day.sky->set_progress(1.0);
    EXPECT_EQ(deep->night, 1.0f);
    EXPECT_EQ(day.street->night, 1.0f);
    EXPECT_EQ(warm.street->night, 0.0f);
    EXPECT_TRUE(outside->calls.empty());
}

TEST(DaySky, MemberEnteringAfterTheSkyIsLitAtTheEndOfTheFrame) {
    SceneTree tree;
    Node* root = tree.get_root()->add_child(std::make_unique<Node>("DayWorld"));
    auto* sky = root->add_child(std::make_unique<DaySky>());
    sky->set_progress(0.6);
    FakeScenery* late = root->add_child(std::make_unique<FakeScenery>("Street"));
    EXPECT_TRUE(late->calls.empty());
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(late->tint_, glm::vec4(1.2f, 0.98f, 0.7f, 1.0f));
    // A sky freed before its frame ends leaves nothing dangling behind.
    auto* gone = root->add_child(std::make_unique<DaySky>());
    gone->queue_free();
    tree.process_frame(1.0 / 60.0);
}

TEST(DaySky, HeadingTurnsTheSunAtOnceThenDriftsBackIntoView) {
    SceneTree tree;
    World w = make_world(tree.get_root(), "DayWorld", 0.0);
    tree.process_frame(1.0 / 60.0);
    EXPECT_NEAR(w.sky->sun_azimuth_in_view(), 104.0, 1e-6);

    w.sky->set_heading(pi / 2.0);
    EXPECT_NEAR(w.sky->sun_azimuth_in_view(), 194.0, 1e-4);
    EXPECT_NEAR(w.env->get_environment().sky_rotation, pi / 2.0, 1e-5);
    EXPECT_NEAR(-w.sun->get_direction().x, std::sin((194.0) * pi / 180.0) * std::cos(38.0 * pi / 180.0), 1e-4);
    EXPECT_TRUE(w.sky->is_drifting());
    // About 95 % of the way back after 2.6 s, all of it within a few seconds.
    for (int i = 0; i < 156; ++i) tree.process_frame(1.0 / 60.0);
    const double left = w.sky->sun_azimuth_in_view() - 104.0;
    EXPECT_GT(left, 90.0 * 0.03);
    EXPECT_LT(left, 90.0 * 0.07);
    for (int i = 0; i < 600; ++i) tree.process_frame(1.0 / 60.0);
    EXPECT_FALSE(w.sky->is_drifting());
    EXPECT_FALSE(w.sky->is_processing());
    EXPECT_NEAR(w.sky->sun_azimuth_in_view(), 104.0, 1e-9);
    EXPECT_NEAR(w.sky->get_sky_yaw(), 0.0, 1e-9);
    EXPECT_NEAR(-w.sun->get_direction().x, w.sky->sun_direction().x, 1e-5);
    EXPECT_NEAR(w.sky->sun_direction().x, std::sin(104.0 * pi / 180.0) * std::cos(38.0 * pi / 180.0), 1e-5);

    // Snapped, nothing visible moves; a full turn later the drift takes the short way.
    w.sky->set_heading(pi, true);
    EXPECT_FALSE(w.sky->is_drifting());
    EXPECT_NEAR(w.sky->sun_azimuth_in_view(), 104.0, 1e-9);
    EXPECT_NEAR(w.sky->get_heading(), pi, 1e-12);
    w.sky->set_heading(pi + pi / 2.0 + 2.0 * pi);
    EXPECT_NEAR(std::remainder(w.sky->sun_azimuth_in_view() - 194.0, 360.0), 0.0, 1e-3);
    const double start = w.sky->get_sky_yaw();
    for (int i = 0; i < 60; ++i) tree.process_frame(1.0 / 60.0);
    EXPECT_LT(w.sky->get_sky_yaw(), start);
    EXPECT_GT(w.sky->get_sky_yaw(), start - pi / 2.0);
    for (int i = 0; i < 900; ++i) tree.process_frame(1.0 / 60.0);
    EXPECT_NEAR(w.sky->get_sky_yaw(), start - pi / 2.0, 1e-9);
    EXPECT_NEAR(std::remainder(w.sky->get_sky_yaw(), 2.0 * pi), 0.0, 1e-9);
}

TEST(DaySky, MakesTheSunAndEnvironmentItLacks) {
    SceneTree tree;
    Node* root = tree.get_root()->add_child(std::make_unique<Node>("Bare"));
    auto* sky = root->add_child(std::make_unique<DaySky>());
    DirectionalLight3D* sun = sky->get_sun();
    WorldEnvironment* env = sky->get_environment();
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(sun->get_parent(), sky);
    EXPECT_EQ(sun->get_name(), "Sun");
    EXPECT_EQ(env->get_parent(), sky);
    EXPECT_EQ(env->get_name(), "WorldEnvironment");
    EXPECT_FLOAT_EQ(sun->get_energy(), 1.75f);
    EXPECT_TRUE(env->get_environment().fog_enabled);
    EXPECT_FLOAT_EQ(env->get_environment().fog_density, 0.004f);
    EXPECT_EQ(sky->get_child_count(), 2);
    // Found again, not made twice.
    sky->set_progress(0.5);
    EXPECT_EQ(sky->get_child_count(), 2);

    // With them beside it, it takes those and makes nothing.
    World w = make_world(tree.get_root(), "DayWorld", 0.0);
    EXPECT_EQ(w.sky->get_sun(), w.sun);
    EXPECT_EQ(w.sky->get_environment(), w.env);
    EXPECT_EQ(w.sky->get_child_count(), 0);
}

TEST(DaySky, PreviewReadsItsProgressOrFallsBackToMorning) {
    struct Case {
        std::vector<std::string> args;
        double progress;
        int warnings;
    };
    const Case cases[] = {
        {{"--street-preview", "--progress", "0.6"}, 0.6, 0},
        {{"--progress", "1"}, 1.0, 0},
        {{"--street-preview"}, 0.0, 0},
        {{"--progress", "evening"}, 0.0, 1},
        {{"--progress", "0.6x"}, 0.0, 1},
        {{"--progress", "nan"}, 0.0, 1},
        {{"--street-preview", "--progress"}, 0.0, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(StreetPreview::progress_from_args(c.args), c.progress) << c.args.back();
        EXPECT_EQ(log.count_containing("StreetPreview: "), c.warnings) << c.args.back();
    }
}

}  // namespace
