// The 3D nodes over the server: the current camera and its screen helpers, labels laid out
// from the game font, models drawn through the model cache.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/render/sdf_font.h"
#include "engine/resources/resources.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/model_instance.h"
#include "tests/support/glb_writer.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Nodes = RenderFixture;

TEST_F(Nodes, CurrentCameraHandsOverAndProjectsPoints) {
    SceneTree tree;
    auto* a = tree.get_root()->make_child<Camera3D>();
    auto* b = tree.get_root()->make_child<Camera3D>();
    EXPECT_TRUE(a->is_current());  // the first one in takes the view
    EXPECT_FALSE(b->is_current());
    b->set_position({0, 2, 10});
    b->make_current();
    EXPECT_EQ(Camera3D::get_current(&tree), b);
    EXPECT_EQ(server().get_camera().transform[3], glm::vec4(0, 2, 10, 1));
    b->set_position({0, 0, 5});  // a move reaches the server
    EXPECT_EQ(server().get_camera().transform[3], glm::vec4(0, 0, 5, 1));

    render(200, 100);
    EXPECT_EQ(server().get_window_size(), glm::ivec2(200, 100));
    const glm::vec2 centre = b->unproject_position({0, 0, 0});
    EXPECT_NEAR(centre.x, 100.0f, 0.01f);
    EXPECT_NEAR(centre.y, 50.0f, 0.01f);
    const glm::vec2 up = b->unproject_position({0, 1, 0});
    EXPECT_LT(up.y, 50.0f);  // y runs down the window
    EXPECT_FALSE(b->is_position_behind({0, 0, 0}));
    EXPECT_TRUE(b->is_position_behind({0, 0, 6}));
    // The shake offset moves the view, not the node.
    b->set_view_offset({1, 0, 0});
    EXPECT_LT(server().unproject_position({0, 0, 0}, {200, 100}).x, 100.0f);
    EXPECT_EQ(b->get_position(), glm::vec3(0, 0, 5));
    // Keep-width: the horizontal fov holds, so a wider window shows the same width.
    b->set_keep_aspect(Camera3D::KeepAspect::KeepWidth);
    b->set_view_offset({0, 0, 0});
    const glm::vec2 edge = b->unproject_position({std::tan(glm::radians(37.5f)) * 5.0f, 0, 0});
    EXPECT_NEAR(edge.x, 200.0f, 0.5f);
    // The current one leaving hands the view to the other.
    b->queue_free();
    tree.process_frame(0.016);
    EXPECT_TRUE(a->is_current());
}

TEST_F(Nodes, LabelsLayOutCyrillicWithBreaksAndWrapping) {
    SceneTree tree;
    auto* label = tree.get_root()->make_child<Label3D>();
    label->set_font_size(32);
    label->set_text("Чистый срез!");
    ASSERT_GT(label->get_line_height(), 30.0f);
    EXPECT_EQ(label->get_line_count(), 1);
    const glm::vec2 one = label->get_text_size();
    EXPECT_GT(one.x, 100.0f);
    label->set_text("Чистый\nсрез!");
    EXPECT_EQ(label->get_line_count(), 2);
    EXPECT_LT(label->get_text_size().x, one.x);
    label->set_line_spacing(10.0f);
    EXPECT_NEAR(label->get_text_size().y, 2.0f * label->get_line_height() + 10.0f, 0.5f);
    label->set_line_spacing(0.0f);
    label->set_text("Хрусь хрусь хрусь хрусь хрусь");
    label->set_width(150.0f);
    label->set_autowrap(true);
    EXPECT_GE(label->get_line_count(), 3);
    EXPECT_LE(label->get_text_size().x, 150.0f);
    // An empty text or a missing glyph never breaks the label.
    label->set_text("");
    EXPECT_EQ(label->get_line_count(), 1);
    label->set_text("\xF0\x9F\x98\x80 ok");
    render();
}

TEST_F(Nodes, LabelGlyphsGoUpOnceAndLeaveNoCopyBehind) {
    RenderServer& rs = server();
    SdfFont* font = rs.get_font("fonts/game.ttf");
    ASSERT_NE(font, nullptr);
    layout_text(*font, "Чистый срез", {});
    EXPECT_GT(font->get_pending_bytes(), 0u);
    const TextureHandle atlas = font->flush(rs);
    EXPECT_EQ(rs.texture_get_size(atlas), glm::ivec2(SdfFont::atlas_size));
    EXPECT_EQ(font->get_pending_bytes(), 0u) << "the fields live on the GPU alone once sent";
    layout_text(*font, "срез Чистый", {});
    EXPECT_EQ(font->get_pending_bytes(), 0u) << "known glyphs are not made again";
    // One new letter waits as its own cell, not as a page.
    layout_text(*font, "Ж", {});
    const size_t one = font->get_pending_bytes();
    EXPECT_GT(one, 0u);
    EXPECT_LT(one, 80u * 80u);
    EXPECT_EQ(font->flush(rs), atlas);
    EXPECT_EQ(font->get_pending_bytes(), 0u);

    // A font flushed on a second server draws every glyph it knows there, made anew.
    SdfFont own;
    ASSERT_TRUE(own.load_shared(Resources::read_file_shared(test_res_dir() + "/fonts/game.ttf")));
    layout_text(own, "Хрусь", {});
    ASSERT_TRUE(rs.texture_get_size(own.flush(rs)).x > 0);
    RenderServer other;
    ASSERT_TRUE(other.init(test_res_dir()));
    const TextureHandle there = own.flush(other);
    EXPECT_EQ(other.texture_get_size(there), glm::ivec2(SdfFont::atlas_size));
    EXPECT_EQ(other.take_gl_error_count(), 0u);
    other.shutdown();
}

TEST_F(Nodes, ModelsLoadOnceAndDrawTheirMeshes) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "models");
    ASSERT_TRUE(write_test_glb((dir.path() / "models/crate.glb").string(),
                               {{"Crate", -1, {0, 0, 0}, true, {1, 1, 1}, {0.8f, 0.1f, 0.1f, 1}}}));
    RenderServer rs;
    ASSERT_TRUE(rs.init(dir.str()));
    RenderServer::set_active(&rs);
    EnvironmentData env;
    env.ambient_color = {1, 1, 1};
    rs.set_environment(env);
    {
        SceneTree tree;
        auto* cam = tree.get_root()->make_child<Camera3D>();
        cam->set_position({0, 0, 4});
        auto* first = tree.get_root()->add_child(instantiate_model("models/crate.glb"));
        tree.get_root()->add_child(instantiate_model("models/crate.glb"))->set_position({3, 0, 0});
        EXPECT_NE(first->find_child("Crate"), nullptr);
        LogCapture log;
        EXPECT_EQ(tree.get_root()->add_child(instantiate_model("models/none.glb"))->get_child_count(), 0);
        EXPECT_EQ(tree.get_root()->add_child(instantiate_model("models/none.glb"))->get_child_count(), 0);
        EXPECT_EQ(log.count_containing("none.glb"), 1);  // one warning: the miss is cached
        rs.render_frame(160, 120);
        EXPECT_EQ(rs.get_stats().draw_calls, 2);
        GrabbedFrame f;
        f.width = 160;
        f.height = 120;
        f.rgba = rs.read_window_pixels(160, 120);
        const glm::vec4 c = f.mean_around(rs.unproject_position({0, 0, 0}, {160, 120}), 2);
        EXPECT_GT(c.r, c.g + 20);  // the red crate's front, right side out
    }
    RenderServer::set_active(&server());
    rs.shutdown();
}

}  // namespace
