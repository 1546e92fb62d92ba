// The warm-up in the booted game: skipped at once headless or outside the main screen; with a
// display its note, build, act and end come on their updates, the note swallows taps, the title
// camera waits for it, and the title's light afterwards is a fresh world's. The frame cap table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/prewarm.h"
#include "game/strike/plant_kit.h"
#include "game/strike/weed_stalk.h"
#include "tests/support/test_support.h"

namespace {

// The game booted with its warm-up; `displayed` makes it run as it would in a window.
struct WarmGame {
    explicit WarmGame(bool displayed, bool gl = false, glm::ivec2 size = HarnessOptions{}.size)
        : h(options(displayed, gl, size)) {
        main = h.find_as<MainScreen>("/root/Main");
        warm = h.tree().get_app_object<Prewarm>("Prewarm");
    }
    static HarnessOptions options(bool displayed, bool gl, glm::ivec2 size) {
        HarnessOptions o;
        o.gl = gl;
        o.size = size;
        o.res_root = test_res_dir();
        o.scene = [displayed] {
            SceneTree& tree = engine_services().app->get_tree();
            auto warm = std::make_unique<Prewarm>();
            warm->run_without_display = displayed;
            tree.add_app_object(std::move(warm));
            return make_main_screen(tree);
        };
        return o;
    }
    Harness h;
    MainScreen* main = nullptr;
    Prewarm* warm = nullptr;
};

struct LightSeen {
    DirectionalLightData light;
    EnvironmentData env;
    glm::vec4 ground_shade{0.0f};
};

LightSeen light_seen() {
    RenderServer* rs = engine_services().render;
    return {rs->get_light(), rs->get_environment(), rs->get_global_param("ground_shade")};
}

}  // namespace

TEST(PrewarmScenario, FrameCapTable) {
    struct Case { bool web, hitch, nocap; int cap; };
    const Case cases[] = {
        {false, false, false, 0}, {false, true, true, 0},  // the desktop is never capped here
        {true, false, false, 60}, {true, false, true, 60},  // "nocap" alone is ignored
        {true, true, false, 60},  {true, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Prewarm::frame_cap(c.web, c.hitch, c.nocap), c.cap) << c.web << c.hitch << c.nocap;
}

TEST(PrewarmScenario, DoneAtOnceHeadlessOrOutsideTheMainScreen) {
    {
        WarmGame g(false);
        ASSERT_TRUE(g.h.ok() && g.warm && g.main);
        g.h.step(1);
        EXPECT_TRUE(g.warm->done);
        EXPECT_FALSE(g.warm->is_note_shown());
        g.h.step(5);
        EXPECT_FALSE(g.warm->is_built());
        EXPECT_EQ(g.h.find("/root/PrewarmSet"), nullptr);
        EXPECT_EQ(g.main->state, MainScreen::State::Title);
    }
    {
        // A display, but the main scene is a bare node.
        HarnessOptions o;
        o.res_root = test_res_dir();
        o.scene = [] {
            SceneTree& tree = engine_services().app->get_tree();
            auto warm = std::make_unique<Prewarm>();
            warm->run_without_display = true;
            tree.add_app_object(std::move(warm));
            make_app_objects(tree);
            return std::make_unique<Node>("Preview");
        };
        Harness h(o);
        ASSERT_TRUE(h.ok());
        auto* warm = h.tree().get_app_object<Prewarm>("Prewarm");
        ASSERT_NE(warm, nullptr);
        h.step(1);
        EXPECT_TRUE(warm->done);
        EXPECT_FALSE(warm->is_note_shown());
        h.step(5);
        EXPECT_FALSE(warm->is_built());
    }
}

TEST(PrewarmScenario, NoteBuildActAndEndComeOnTheirUpdates) {
    // Where the title's Play stands, from a game that skips the warm-up.
    glm::vec2 play_at(-1.0f);
    {
        WarmGame plain(false);
        ASSERT_TRUE(plain.h.ok());
        plain.h.step(60);
        const Dict dump = plain.h.dump();
        for (const Dict& b : dump["buttons"])
            if (b["text"].get<std::string>().rfind("Играть", 0) == 0)
                play_at = glm::vec2(b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2,
                                    b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2) /
                          glm::vec2(plain.h.app().get_window_size());
    }
    ASSERT_GE(play_at.x, 0.0f) << "the title lists no Play";
    WarmGame g(true);
    ASSERT_TRUE(g.h.ok() && g.warm && g.main);
    // The begin step runs at the end of the first frame: the note from then on.
    EXPECT_FALSE(g.warm->is_note_shown());
    g.h.step(1);
    EXPECT_TRUE(g.warm->has_begun());
    EXPECT_TRUE(g.warm->is_note_shown());
    EXPECT_NE(g.h.find("/root/Prewarm/PrewarmNote"), nullptr);
    g.h.step(2);
    EXPECT_FALSE(g.warm->is_built()) << "built before the third update";
    g.h.step(1);  // the third update from the begin step: the build
    EXPECT_TRUE(g.warm->is_built());
    EXPECT_EQ(g.warm->get_life(), Prewarm::FRAMES);
    Node* set = g.h.find("/root/PrewarmSet");
    ASSERT_NE(set, nullptr);
    EXPECT_FLOAT_EQ(g.warm->get_set()->get_global_position().y, Prewarm::SET_DEPTH);
    EXPECT_GE(PlantKit::build_count(), 35) << "the plant kit's looks are not warmed";
    // The sample walker's camera holds the view; the title camera waits.
    Camera3D* title_camera = g.main->get_title_camera();
    ASSERT_NE(title_camera, nullptr);
    EXPECT_FALSE(title_camera->is_current());
    const int standing = [&] {
        int whole = 0;
        for (Node* n : g.h.tree().get_nodes_in_group(WeedStalk::GROUP))
            if (auto* s = dynamic_cast<WeedStalk*>(n); s && s->remaining_segments() == s->segment_count) ++whole;
        return whole;
    }();
    EXPECT_GE(standing, 14) << "the twelve weeds, the hogweed and the fork bush";

    // The note covers every button: the dump lists none that would take a tap, and a tap on
    // Play starts nothing.
    EXPECT_TRUE(g.h.dump()["buttons"].empty()) << g.h.dump()["buttons"].dump();
    g.h.tap(play_at);
    g.h.step(2);
    EXPECT_FALSE(g.warm->has_acted()) << "acted on before the third update after the build";
    g.h.step(1);
    EXPECT_TRUE(g.warm->has_acted());
    int severed = 0;
    for (Node* n : g.h.tree().get_nodes_in_group(WeedStalk::GROUP))
        if (auto* s = dynamic_cast<WeedStalk*>(n); s && s->remaining_segments() == 1) ++severed;
    EXPECT_GE(severed, 12) << "the samples were not cut";

    g.h.step(6);
    EXPECT_FALSE(g.warm->done) << "done before the tenth update after the build";
    EXPECT_FALSE(title_camera->is_current());
    g.h.step(1);
    EXPECT_TRUE(g.warm->done);
    EXPECT_EQ(g.h.find("/root/PrewarmSet"), nullptr);
    g.h.step(1);
    EXPECT_EQ(g.h.find("/root/Prewarm/PrewarmNote"), nullptr);
    EXPECT_TRUE(title_camera->is_current());
    EXPECT_EQ(g.main->state, MainScreen::State::Title) << "a tap under the note started the day";
    g.h.step(40);
    bool play = false;
    const Dict after = g.h.dump();
    for (const Dict& b : after["buttons"]) play |= b["text"].get<std::string>().rfind("Играть", 0) == 0;
    EXPECT_TRUE(play) << "the title's Play is not free once the note is gone: " << g.h.dump()["buttons"].dump();
}

TEST(PrewarmScenario, TheShaded3DIsDrawnSmallAndTheTitleAtItsOwnScale) {
    for (const bool resized : {false, true}) {
        WarmGame g(true, true);
        ASSERT_TRUE(g.h.ok() && g.warm);
        RenderServer* rs = engine_services().render;
        ASSERT_NE(rs, nullptr);
        const float scale = rs->get_render_scale();
        g.h.step(2);
        ASSERT_TRUE(g.warm->is_note_shown());
        EXPECT_FLOAT_EQ(rs->get_render_scale(), Prewarm::DRAW_SCALE) << "the shaded 3D is drawn at full size";
        EXPECT_EQ(rs->get_stats().width, std::lround(g.h.app().get_window_size().x * Prewarm::DRAW_SCALE));
        // A resize under the note picks the scale again: that one stays.
        if (resized) rs->set_render_scale(0.5f);
        g.h.step(Prewarm::WAIT + Prewarm::FRAMES);
        ASSERT_TRUE(g.warm->done);
        EXPECT_FLOAT_EQ(rs->get_render_scale(), resized ? 0.5f : scale) << resized;
    }
}

TEST(PrewarmScenario, TheNoteReadsAsLargeAsThePagesTextsInBothOrientations) {
    // In window pixels. Upright, the view is 1080 × 1920 (2/3 px a unit) and the note 64 units;
    // on a 16:9 window the view is 1920 units tall (0.375 px a unit) and the pages, the note
    // with them, grow by 1.5, so it does not shrink to 24 px.
    struct Case { glm::ivec2 window; float font_px, outline_px; };
    const Case cases[] = {{{1280, 720}, 36.0f, 6.75f}, {{720, 1280}, 64.0f * 2.0f / 3.0f, 8.0f}};
    for (const Case& c : cases) {
        WarmGame g(true, false, c.window);
        ASSERT_TRUE(g.h.ok() && g.warm);
        g.h.step(1);
        const auto* note = dynamic_cast<Label*>(g.h.find("/root/Prewarm/PrewarmNote/Shade/Note"));
        ASSERT_NE(note, nullptr);
        const UiRoot* ui = g.h.tree().get_app_object<UiRoot>(UiRoot::app_name);
        ASSERT_NE(ui, nullptr);
        const float k = ui->get_view_scale();
        EXPECT_NEAR(note->get_theme_font_size("font_size") * k, c.font_px, 0.5f) << c.window.x;
        EXPECT_NEAR(note->get_theme_constant("outline_size") * k, c.outline_px, 0.5f) << c.window.x;
    }
}

TEST(PrewarmScenario, TheTitlesLightAfterTheWarmUpIsAFreshWorlds) {
    LightSeen fresh;
    {
        WarmGame g(false, true);
        ASSERT_TRUE(g.h.ok());
        g.h.step(20);
        fresh = light_seen();
    }
    WarmGame g(true, true);
    ASSERT_TRUE(g.h.ok());
    g.h.step(20);
    ASSERT_TRUE(g.warm->done);
    const LightSeen seen = light_seen();
    EXPECT_TRUE(fresh.light.enabled);
    EXPECT_EQ(seen.light.enabled, fresh.light.enabled) << "the sample sun took the light with it";
    const auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(seen.light.direction, fresh.light.direction));
    EXPECT_TRUE(near(seen.light.color, fresh.light.color));
    EXPECT_FLOAT_EQ(seen.light.energy, fresh.light.energy);
    EXPECT_TRUE(near(seen.env.ambient_color, fresh.env.ambient_color));
    EXPECT_TRUE(near(seen.env.fog_color, fresh.env.fog_color));
    EXPECT_FLOAT_EQ(seen.env.fog_density, fresh.env.fog_density);
    EXPECT_EQ(seen.env.sky_material.is_valid(), fresh.env.sky_material.is_valid());
    EXPECT_LT(glm::length(seen.ground_shade - fresh.ground_shade), 1e-4f) << "ground_shade is the sample sky's";
}
