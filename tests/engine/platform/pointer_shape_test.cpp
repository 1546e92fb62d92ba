// The pointer over the window: the App hands the interface's cursor to the backend, and the
// pointer leaving the window drops the hover, its tooltip and the hand.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"
#include "engine/platform/app.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_support.h"

TEST(PointerShape, TheBackendShowsTheCursorOfTheControlUnderThePointer) {
    Harness h({.scene = [] {
                   auto b = std::make_unique<Button>("Карта");
                   b->set_position({0, 0});
                   b->set_size({400, 300});
                   b->set_default_cursor_shape(CursorShape::PointingHand);
                   b->set_tooltip_text("Карта посёлка");
                   return b;
               },
               .res_root = test_res_dir()});
    ASSERT_TRUE(h.ok());
    const UiRoot* ui = h.tree().get_app_object<UiRoot>(UiRoot::app_name);
    ASSERT_NE(ui, nullptr);
    Backend& backend = h.app().get_backend();
    EXPECT_EQ(backend.get_pointer_shape(), PointerShape::Arrow);

    h.app().backend_mouse_inside(true);
    h.app().backend_input(InputEvent::mouse_motion(ui->view_to_window({100, 100}), {0, 0}, 0));
    h.step(2);
    EXPECT_EQ(backend.get_pointer_shape(), PointerShape::PointingHand);
    h.step_seconds(0.7);
    EXPECT_EQ(ui->get_tooltip_shown(), "Карта посёлка");

    h.app().backend_mouse_inside(false);
    EXPECT_EQ(backend.get_pointer_shape(), PointerShape::Arrow);
    EXPECT_EQ(ui->get_tooltip_shown(), "") << "no tooltip lingers off the window";
    h.step_seconds(0.7);
    EXPECT_EQ(ui->get_tooltip_shown(), "");

    h.app().backend_mouse_inside(true);
    h.app().backend_input(InputEvent::mouse_motion(ui->view_to_window({800, 100}), {0, 0}, 0));
    h.step(2);
    EXPECT_EQ(backend.get_pointer_shape(), PointerShape::Arrow);
}
