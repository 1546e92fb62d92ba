// Pointer and key routing through controls: filters, layers, captures, buttons, hover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Events with different finger numbers are separate presses, which may overlap. The emulated flag
// marks a touch that stands for a mouse event.
InputEvent touch(glm::vec2 p, bool pressed, int finger = 0, bool emulated = false) {
    InputEvent e = InputEvent::touch(finger, p, pressed);
    e.emulated = emulated;
    return e;
}

InputEvent mouse(glm::vec2 p, bool pressed) {
    return InputEvent::mouse_button(MouseButton::Left, p, pressed, pressed ? 1 : 0);
}

// Adds a control over the whole view that logs its name when a touch press reaches it; mouse
// events leave no entry. Of the sheets under one parent, the one added last lies on top. The
// handler holds log by reference, so log must exist for as long as events are sent, while the name
// is copied.
Control* sheet(Node* parent, std::vector<std::string>& log, const std::string& name, MouseFilter f) {
    auto* c = parent->make_child<Control>(name);
    c->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    c->set_mouse_filter(f);
    c->gui_input.connect(nullptr, [&log, name](const InputEvent& e) {
        if (e.type == InputEventType::ScreenTouch && e.pressed) log.push_back(name);
    });
    return c;
}

// Counts what a button's input hook and click path see.
class ProbeButton : public Button {
public:
    using Button::Button;
    // Counted apart, since a touch can reach the button without becoming a click.
    int touches = 0, clicks = 0;

protected:
    // The base call keeps the button's own handling running after the count.
    void on_gui_input(const InputEvent& e) override {
        if (e.type == InputEventType::ScreenTouch) ++touches;
        Button::on_gui_input(e);
    }
    void on_pressed() override { ++clicks; }
};

}  // namespace

// One touch goes down through three sibling sheets. Stop hears it and ends its way, Pass hears it
// and lets it go on, and Ignore is skipped.
TEST(Routing, FilterStacksStopPassAndIgnore) {
    using F = MouseFilter;
    struct Case {
        F top, middle, bottom;
        std::vector<std::string> reached;
        // True once a control stops the event. Being heard is not enough: three Pass sheets all
        // log the touch, yet it still comes out once through unhandled_input.
        bool consumed;
    };
    const Case cases[] = {
        {F::Stop, F::Stop, F::Stop, {"top"}, true},
        {F::Ignore, F::Stop, F::Stop, {"middle"}, true},
        {F::Pass, F::Stop, F::Stop, {"top", "middle"}, true},
        {F::Pass, F::Ignore, F::Stop, {"top", "bottom"}, true},
        {F::Pass, F::Pass, F::Pass, {"top", "middle", "bottom"}, false},
        {F::Ignore, F::Ignore, F::Ignore, {}, false},
    };
    for (const Case& c : cases) {
        UiFixture f;
        std::vector<std::string> log;
        sheet(f.tree.get_root(), log, "bottom", c.bottom);
        sheet(f.tree.get_root(), log, "middle", c.middle);
        sheet(f.tree.get_root(), log, "top", c.top);
        int unhandled = 0;
        f.ui->unhandled_input.connect(nullptr, [&](const InputEvent&) { ++unhandled; });
        EXPECT_EQ(f.ui->handle_event(touch({500, 500}, true)), c.consumed);
        EXPECT_EQ(log, c.reached);
        EXPECT_EQ(unhandled, c.consumed ? 0 : 1);
    }
}

// The layer number decides first, then z inside a layer, then tree order. High is added before
// Low, so tree order alone would put Low on top.
TEST(Routing, LayersAndZOrderDecideWhoIsOnTop) {
    UiFixture f;
    std::vector<std::string> log;
    auto* high = f.add<CanvasLayer>("High", 5);
    auto* low = f.add<CanvasLayer>("Low", 1);
    sheet(high, log, "high", MouseFilter::Stop);
    Control* low_sheet = sheet(low, log, "low", MouseFilter::Stop);
    f.ui->handle_event(touch({10, 10}, true));
    EXPECT_EQ(log, std::vector<std::string>{"high"});
    high->hide();
    // Each further press uses a new finger, because the earlier ones were not lifted.
    f.ui->handle_event(touch({10, 10}, true, 1));
    EXPECT_EQ(log.back(), "low");
    // Inside a layer a higher z wins over tree order.
    Control* under = sheet(low, log, "later", MouseFilter::Stop);
    low_sheet->set_z_index(3);
    f.ui->handle_event(touch({10, 10}, true, 2));
    EXPECT_EQ(log.back(), "low");
    under->set_z_index(4);
    f.ui->handle_event(touch({10, 10}, true, 3));
    EXPECT_EQ(log.back(), "later");
}

// The overlay is added after the button and covers it. With Pass or Ignore the mouse press and
// release get through to the button; Stop keeps them from it, and no click follows.
TEST(Routing, AButtonUnderAPassingOverlayStillClicks) {
    for (MouseFilter overlay_filter : {MouseFilter::Pass, MouseFilter::Ignore, MouseFilter::Stop}) {
        UiFixture f;
        auto* button = f.add<ProbeButton>("Да");
        button->set_position({100, 100});
        button->set_size({200, 100});
        std::vector<std::string> log;
        sheet(f.tree.get_root(), log, "overlay", overlay_filter);
        f.ui->handle_event(mouse({150, 150}, true));
        f.ui->handle_event(mouse({150, 150}, false));
        EXPECT_EQ(button->clicks, overlay_filter == MouseFilter::Stop ? 0 : 1) << static_cast<int>(overlay_filter);
    }
}

// When no control takes the press, the drag and the release go to unhandled_input too. The button
// is the opposite case: neither its press nor its release gets out.
TEST(Routing, TouchesNoControlTakesReachTheGame) {
    UiFixture f;
    // A HUD-like root that lets everything through, with a label and one button.
    auto* hud = f.add<Control>();
    hud->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    hud->set_mouse_filter(MouseFilter::Ignore);
    hud->make_child<Label>("Счёт 120")->set_position({0, 0});
    auto* pause = hud->make_child<ProbeButton>("II");
    pause->set_position({900, 40});
    pause->set_size({104, 104});
    std::vector<InputEvent> game;
    f.ui->unhandled_input.connect(nullptr, [&](const InputEvent& e) { game.push_back(e); });

    EXPECT_FALSE(f.ui->handle_event(touch({500, 900}, true)));
    EXPECT_FALSE(f.ui->handle_event(InputEvent::drag(0, {600, 950}, {100, 50})));
    EXPECT_FALSE(f.ui->handle_event(touch({600, 950}, false)));
    ASSERT_EQ(game.size(), 3u);
    EXPECT_EQ(game[1].position, glm::vec2(600, 950)) << "the game hears window pixels";
    EXPECT_FALSE(f.ui->handle_event(touch({20, 20}, true, 1))) << "labels let touches through";

    game.clear();
    EXPECT_TRUE(f.ui->handle_event(touch({950, 90}, true, 2)));
    EXPECT_TRUE(f.ui->handle_event(touch({950, 90}, false, 2)));
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(pause->clicks, 1);
}

// One physical click arrives as two pairs of events, mouse and emulated touch. Only one pair may
// click the button, although its input hook hears both touches.
TEST(Routing, OneMouseClickWithEmulatedTouchesClicksOnce) {
    UiFixture f({540, 960});  // view scale 0.5: window pixels are converted
    auto* b = f.add<ProbeButton>("Пуск");
    b->set_position({100, 100});
    b->set_size({300, 150});
    int signal_clicks = 0;
    b->pressed.connect(nullptr, [&] { ++signal_clicks; });
    // In the view, 100 / 0.5 = 200 and 80 / 0.5 = 160 lie on the button. Taken as view
    // coordinates, a y of 80 would miss its top edge at 100.
    const glm::vec2 at(100, 80);  // view (200, 160)
    f.ui->handle_event(mouse(at, true));
    f.ui->handle_event(touch(at, true, 0, true));
    f.ui->handle_event(mouse(at, false));
    f.ui->handle_event(touch(at, false, 0, true));
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(signal_clicks, 1);
    EXPECT_EQ(b->touches, 2) << "the raw touches reach the input hook";
    // A real finger clicks by itself.
    f.ui->handle_event(touch(at, true, 3));
    f.ui->handle_event(touch(at, false, 3));
    EXPECT_EQ(signal_clicks, 2);
}

// A press ties its finger or the mouse to the button, and the place of the release decides whether
// it was a click. The click count runs on through all the steps, so each check builds on the one
// before.
TEST(Routing, PressesKeepTheirControlUntilRelease) {
    UiFixture f;
    auto* b = f.add<ProbeButton>("Ок");
    b->set_position({100, 100});
    b->set_size({200, 100});
    int ups = 0;
    b->button_up.connect(nullptr, [&] { ++ups; });
    // Off the button before lifting: released, no click.
    f.ui->handle_event(touch({150, 150}, true));
    f.ui->handle_event(InputEvent::drag(0, {600, 600}, {450, 450}));
    EXPECT_TRUE(f.ui->handle_event(touch({600, 600}, false))) << "the release still belongs to the button";
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(b->clicks, 0);
    // Off and back on: a click.
    f.ui->handle_event(mouse({150, 150}, true));
    f.ui->handle_event(InputEvent::mouse_motion({600, 600}, {450, 450}, 1));
    // The mouse button is still held, but off the button it is drawn as not pressed until the
    // pointer comes back.
    EXPECT_EQ(b->get_draw_mode(), BaseButton::DrawMode::Normal);
    f.ui->handle_event(InputEvent::mouse_motion({160, 160}, {-440, -440}, 1));
    EXPECT_EQ(b->get_draw_mode(), BaseButton::DrawMode::HoverPressed);
    f.ui->handle_event(mouse({160, 160}, false));
    EXPECT_EQ(b->clicks, 1);
    // Disabled: nothing; hidden between press and release: nothing.
    b->set_disabled(true);
    f.ui->handle_event(mouse({150, 150}, true));
    f.ui->handle_event(mouse({150, 150}, false));
    EXPECT_EQ(b->clicks, 1);
    b->set_disabled(false);
    f.ui->handle_event(mouse({150, 150}, true));
    b->hide();
    f.ui->handle_event(mouse({150, 150}, false));
    b->show();
    EXPECT_EQ(b->clicks, 1);
    // Two fingers on two buttons at once each click their own.
    auto* other = f.add<ProbeButton>("Нет");
    other->set_position({400, 100});
    other->set_size({200, 100});
    f.ui->handle_event(touch({150, 150}, true, 0));
    f.ui->handle_event(touch({450, 150}, true, 1));
    // The second finger lifts first, so releases have to be matched by finger and not by order.
    f.ui->handle_event(touch({450, 150}, false, 1));
    f.ui->handle_event(touch({150, 150}, false, 0));
    EXPECT_EQ(b->clicks, 2);
    EXPECT_EQ(other->clicks, 1);
}

TEST(Routing, ToggleFocusKeysHoverCursorAndTooltip) {
    UiFixture f;
    auto* b = f.add<Button>("Звук");
    b->set_position({100, 100});
    b->set_size({200, 100});
    b->set_toggle_mode(true);
    b->set_default_cursor_shape(CursorShape::PointingHand);
    b->set_tooltip_text("Пауза (Esc)");
    std::vector<bool> toggles;
    b->toggled.connect(nullptr, [&](bool on) { toggles.push_back(on); });
    std::vector<CursorShape> cursors;
    // Reports changes only: the clicks between the two motions add nothing to the list.
    f.ui->cursor_shape_changed.connect(nullptr, [&](CursorShape s) { cursors.push_back(s); });

    f.ui->handle_event(InputEvent::mouse_motion({150, 150}, {0, 0}, 0));
    EXPECT_TRUE(b->is_hovered());
    EXPECT_EQ(f.ui->get_cursor_shape(), CursorShape::PointingHand);
    // A rest of 0.3 is too short and 0.6 is enough, so the tooltip delay lies between the two.
    f.tree.process_frame(0.3);
    EXPECT_EQ(f.ui->get_tooltip_shown(), "");
    f.tree.process_frame(0.3);
    EXPECT_EQ(f.ui->get_tooltip_shown(), "Пауза (Esc)");

    f.ui->handle_event(mouse({150, 150}, true));
    f.ui->handle_event(mouse({150, 150}, false));
    f.ui->handle_event(mouse({150, 150}, true));
    f.ui->handle_event(mouse({150, 150}, false));
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.ui->get_tooltip_shown(), "") << "a press puts the tooltip away";
    EXPECT_TRUE(b->has_focus());

    bool heard = false;
    // Each event overwrites the flag, so true means that the latest one heard was a key.
    b->gui_input.connect(nullptr, [&](const InputEvent& e) { heard = e.type == InputEventType::Key; });
    f.ui->handle_event(InputEvent::key_event(Key::Enter, true));
    EXPECT_TRUE(heard) << "keys go to the focused control";

    f.ui->handle_event(InputEvent::mouse_motion({700, 700}, {0, 0}, 0));
    EXPECT_FALSE(b->is_hovered());
    EXPECT_EQ(cursors, (std::vector<CursorShape>{CursorShape::PointingHand, CursorShape::Arrow}));
}

TEST(Routing, HitTestsFollowScaleRotationAndClipping) {
    UiFixture f;
    std::vector<std::string> log;
    auto* box = f.add<Control>();
    box->set_position({100, 100});
    box->set_size({100, 100});
    box->set_pivot_offset({50, 50});
    box->set_scale({2, 2});  // covers 50..250 now
    box->gui_input.connect(nullptr, [&](const InputEvent& e) {
        if (e.pressed) log.push_back(std::to_string(static_cast<int>(e.position.x)));
    });
    // The pivot stays at (150, 150). The touch is 90 away from it on each axis, or 45 with the
    // scale undone, which gives 50 - 45 = 5 inside the box.
    f.ui->handle_event(touch({60, 60}, true));
    EXPECT_EQ(log, std::vector<std::string>{"5"}) << "local coordinates of the scaled box";
    box->set_rotation(0.785398f);
    log.clear();
    // After a turn of 45 degrees the touch lies straight out through a side, about 127 from the
    // centre, while that side is only 100 away.
    f.ui->handle_event(touch({60, 60}, true, 1));  // the corner turned away
    EXPECT_TRUE(log.empty());

    auto* clip = f.add<Control>();
    clip->set_position({500, 500});
    clip->set_size({100, 100});
    clip->set_clip_contents(true);
    // Ignore holds for this control alone; its child can still be hit.
    clip->set_mouse_filter(MouseFilter::Ignore);
    auto* inner = clip->make_child<Control>();
    inner->set_position({50, 50});
    inner->set_size({200, 200});
    int inner_hits = 0;
    inner->gui_input.connect(nullptr, [&](const InputEvent& e) { inner_hits += e.pressed; });
    f.ui->handle_event(touch({580, 580}, true, 2));
    // inner spans 550 to 750 and holds both touches, but only the one at 580 is within the clip's
    // 500 to 600.
    f.ui->handle_event(touch({680, 680}, true, 3));  // outside the clip
    EXPECT_EQ(inner_hits, 1);
}
