// The in-day HUD: its gauges and texts, the play modes and exit arming, the layout with
// left-handed mirroring and the wide-screen fit, the news queue and holds, the stretch strip,
// stamps, face reactions and the flavour of hero lines, and the burn flash from the director.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/run/street_events.h"
#include "game/strike/strike_player.h"
#include "game/ui/hero_face.h"
#include "game/ui/hud.h"
#include "game/ui/village_minimap.h"
#include "game/ui/skill_button.h"
#include "game/ui/speech_bubble.h"
#include "game/ui/star_row.h"
#include "game/ui/stick_icon.h"
#include "game/ui/ui_kit.h"
#include "game/ui/ui_scenes.h"
#include "game/voice/voice_director.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/fake_encounter_page.h"
#include "tests/game/ui/fake_map_source.h"
#include "tests/game/ui/screen_fit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// One frame of the fixture's clock. HudFixture::seconds divides by it to turn a time into a number
// of frames.
constexpr double DT = 1.0 / 60.0;

// Every test hit is a nettle; only the outcome and the points vary. The outcome decides whether a
// cut is plain or clean, which matters for the rage meter.
HitResult hit(HitOutcome outcome, int points = 5) {
    HitResult r;
    r.outcome = outcome;
    r.points = points;
    r.kind = "nettle";
    return r;
}

// A HUD made from its scene on an interface layer, over a run state in a story day.
struct HudFixture {
    // Owns the tree through ui, while run and hud are plain pointers to objects the tree owns, so
    // neither may be used after ui is gone or deleted by a test.
    UiFixture ui;
    RunState* run = nullptr;
    Hud* hud = nullptr;
    explicit HudFixture(glm::ivec2 window = {1080, 1920}, bool with_run = true) : ui(window) {
        // The run state has to be in the tree before the HUD is made, since the HUD picks it up
        // while it is being built. Without it the HUD must still build, which one test below
        // relies on.
        if (with_run) {
            run = ui.tree.add_app_object(std::make_unique<RunState>());
            run->start_day(1);
        }
        register_ui_scenes(ui.tree.get_scenes());
        auto* layer = ui.add<CanvasLayer>("Interface", 1);
        std::unique_ptr<Node> made = ui.tree.get_scenes().instantiate("scenes/ui/hud");
        // If the scene gave another type, hud stays null and the node is dropped with its
        // unique_ptr. Tests that assert on hud then stop before using it.
        hud = dynamic_cast<Hud*>(made.get());
        if (hud) layer->add_child(std::move(made));
        ui.frames(1);  // the deferred wide-screen fit
    }
    // Goes through add_cut, so the HUD hears of each cut by the run's own signals. A count of zero
    // or less does nothing, which suits callers that pass the difference to a wanted combo.
    void cuts(int n, HitOutcome o = HitOutcome::Cut) {
        for (int i = 0; i < n; ++i) run->add_cut(hit(o));
    }
    // Rounds to the nearest frame and does not truncate: 0.5 s is 30 frames, and 1.13 s, which is
    // 67.8, becomes 68.
    void seconds(double s) { ui.frames(static_cast<int>(std::lround(s / DT))); }
};

// Alpha is left out of the comparison, so callers that care about invisible vertices have to
// filter them first.
bool near_rgb(glm::vec4 a, glm::vec4 b, float eps = 0.01f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

// The x extent, in view units, of the vertices drawn in one colour inside a control's rows.
std::pair<float, float> x_extent(UiFixture& ui, glm::vec4 rgb, const Control* rows) {
    // Only the height of the control limits the search. A vertex of the same colour beside the
    // control, but within its band, would widen the result.
    const CanvasRect band = rows->get_global_rect();
    const CanvasDrawList& list = ui.ui->build_draw_list();
    float lo = 1e9f, hi = -1e9f;
    for (const CanvasVertex& v : list.vertices()) {
        const glm::vec4 c = unpack_color(v.color);
        if (c.a <= 0.01f || !near_rgb(c, rgb)) continue;
        // Vertices are in window pixels and the band is in view units, so each point is converted
        // before the two are compared.
        const glm::vec2 p = ui.ui->window_to_view(v.pos);
        if (p.y < band.position.y || p.y > band.position.y + band.size.y) continue;
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    // When nothing matches, the result is still {1e9, -1e9}, with first greater than second.
    // Callers check first < second to be sure that something was drawn.
    return {lo, hi};
}

// The two signpost boards a walker standing at a fork sees, as rectangles of the view: short
// ones over their bushes or long ones shifted toward the lane, each as wide as a long board
// and four lines tall, behind the bushes with their tops at the board line, shrunk on a
// portrait view, projected through the walker's camera.
std::vector<screen_fit::Named> fork_boards(glm::vec2 view, bool long_boards) {
    using D = DayDirector;
    constexpr double DEG = 3.14159265358979323846 / 180.0;
    const bool portrait = view.x < view.y;
    const double k = portrait ? D::SIGN_PORTRAIT_SCALE : 1.0;
    // On a portrait view the scale k shrinks the board's width and height and also how far it
    // stands behind the stopping point, so all three have to use the same k.
    const double w = D::SIGN_W * k, h = 0.45 * k, ahead = D::FORK_STOP + D::SIGN_BACK * k;
    // The focal length in view units: half the view height over the tangent of half the field of
    // view. Multiplying x / z by it gives an offset from the middle of the view.
    const double f = 0.5 * view.y / std::tan(0.5 * WalkRig::fov_for(view.x / view.y) * DEG);
    const double p = -WalkRig::PITCH_DEG * DEG;  // looking down by p
    auto at = [&](double x, double y) {
        const double dy = y - WalkRig::EYE_HEIGHT;
        // Turns the point into the camera's frame: zc is the depth and yc the height along the
        // camera's up direction. With p = 0 they are just ahead and dy. Looking down, a point at
        // eye height gets yc = ahead * sin(p), so it lands above the middle.
        const double zc = ahead * std::cos(p) - dy * std::sin(p), yc = dy * std::cos(p) + ahead * std::sin(p);
        return glm::vec2(static_cast<float>(0.5 * view.x + x / zc * f), static_cast<float>(0.5 * view.y - yc / zc * f));
    };
    std::vector<screen_fit::Named> boards;
    for (const int side : {-1, 1}) {
        // The feet stand at the bushes, one on either side of the lane. In portrait both move
        // left, and the right one moves further by SIGN_PORTRAIT_STICK.
        const double foot = side * D::BUSH_X - (portrait ? D::SIGN_PORTRAIT_LEFT + (side > 0 ? D::SIGN_PORTRAIT_STICK : 0.0) : 0.0);
        // Subtracting side times the shift moves both long boards inward: the left one to the
        // right and the right one to the left.
        const double cx = foot - (long_boards ? side * k * D::SIGN_IN : 0.0);
        const double top = D::sign_top(portrait);
        const glm::vec2 a = at(cx - 0.5 * w, top), b = at(cx + 0.5 * w, top - h);
        // Two opposite corners are projected. Taking the minimum and the absolute difference gives
        // a rectangle of positive size whichever corner comes out higher.
        boards.push_back({side < 0 ? "LeftBoard" : "RightBoard", {glm::min(a, b), glm::abs(b - a)}});
    }
    return boards;
}

}  // namespace

// Checks the built tree itself: who is linked to whom, the exact child order that decides what is
// drawn over what, and which places take the pointer.
TEST(HudScene, BuildsItsElementsAroundTheBubbleAndLetsTouchesThrough) {
    HudFixture f;
    ASSERT_NE(f.hud, nullptr);
    ASSERT_TRUE(f.hud->is_built());
    EXPECT_EQ(f.hud->get_run(), f.run);
    ASSERT_NE(f.hud->get_bubble(), nullptr);
    EXPECT_EQ(f.hud->get_bubble()->hero_face, f.hud->get_face());
    // Drawing order: the rims lowest, the bubble just above the group, the stamp on top.
    const std::vector<std::string> order{"Edges", "Top", "SpeechBubble", "Exit", "ModeTag", "Stamp"};
    // The count is asserted first, so an extra or missing child stops the test before the loop
    // asks for an index that is not there.
    ASSERT_EQ(f.hud->get_child_count(), static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(f.hud->get_child(static_cast<int>(i))->get_name(), order[i]);
    // Only the six buttons take the pointer: the street in the middle is free.
    const std::vector<Control*> under = f.ui.ui->controls_at({540.0f, 1300.0f});
    EXPECT_TRUE(under.empty());
    const CanvasRect pause = f.hud->get_pause_button()->get_global_rect();
    const std::vector<Control*> on_pause = f.ui.ui->controls_at(pause.position + pause.size * 0.5f);
    ASSERT_FALSE(on_pause.empty());
    // Other controls may lie under the same point; what matters is that the button is the first in
    // the list and so gets the touch.
    EXPECT_EQ(on_pause.front(), f.hud->get_pause_button());
}

// Walks one run up through the steps at 10, 25 and 50. The streak text appears from 3 and names
// the distance to the next step: at 10 it is 25 - 10 = 15. From 50 there is no further step, so
// only the count remains.
TEST(HudGauges, MultiplierAndStreakFollowTheCombo) {
    HudFixture f;
    struct Case {
        int combo;
        const char* mult;
        const char* streak;
    };
    const Case cases[] = {{2, "", ""},
                          {3, "", "серия 3 · до ×2 ещё 7"},
                          {9, "", "серия 9 · до ×2 ещё 1"},
                          {10, "x2", "серия 10 · до ×3 ещё 15"},
                          {25, "x3", "серия 25 · до ×4 ещё 25"},
                          {50, "x4", "серия 50"},
                          {61, "x4", "серия 61"}};
    Label* mult = dynamic_cast<Label*>(f.hud->find_child("Mult"));
    ASSERT_NE(mult, nullptr);
    for (const Case& c : cases) {
        // The multiplier is read before the cuts are made, because it has to be compared with the
        // new one to tell whether this row is a rise.
        const int before = RunState::mult_for(f.run->combo);
        f.cuts(c.combo - f.run->combo);
        EXPECT_EQ(f.hud->mult_text(), c.mult) << c.combo;
        EXPECT_EQ(f.hud->streak_text(), c.streak) << c.combo;
        // A rise pops the label at once; no rise leaves it at rest.
        const bool rose = RunState::mult_for(c.combo) > before;
        // The pop is the full 2.4 only where the strip has the room (a 434-unit strip here).
        if (rose)
            EXPECT_TRUE(mult->get_scale().x > 1.5f && mult->get_scale().x <= 2.4f) << c.combo;
        else
            EXPECT_FLOAT_EQ(mult->get_scale().x, 1.0f) << c.combo;
        // Half a second lets the pop settle. Without it the next row could still read a swollen
        // label and take it for a pop of its own.
        f.seconds(0.5);
    }
    EXPECT_EQ(f.hud->score_text(), std::to_string(f.run->score));
    // A break empties both, without a pop.
    f.run->break_combo();
    EXPECT_EQ(f.hud->mult_text(), "");
    EXPECT_EQ(f.hud->streak_text(), "");
    EXPECT_FLOAT_EQ(mult->get_scale().x, 1.0f);
}

// The combo earned in the day must stay frozen during zen: the 12 later cuts go into the zen
// counter, while the streak still reads 10.
TEST(HudGauges, ZenCountsCutsAndLeavesTheMultiplierAlone) {
    HudFixture f;
    f.cuts(10);
    ASSERT_EQ(f.hud->mult_text(), "x2");
    f.hud->set_mode("zen");
    f.run->start_zen();
    // The tenth cut started a timed grin. It has to run out first, or the check for no reaction in
    // zen would find the old one.
    f.seconds(2.0);  // the day's grin is over
    f.cuts(12);
    EXPECT_EQ(f.hud->mult_text(), "x2");
    EXPECT_EQ(f.hud->streak_text(), "серия 10 · до ×3 ещё 15");
    EXPECT_EQ(f.hud->zen_text(), "Срезано: 12\nЛучшая серия: 12");
    // No stamp and no grin on the milestone in zen.
    EXPECT_EQ(f.hud->stamp_text(), "");
    EXPECT_EQ(f.hud->get_face()->get_timed_left(), 0.0);
}

// The two daily rows differ only in the counted flag, and the only thing that changes between them
// is the text of the tag. The rows run on one HUD, so each mode must also hide what the one before
// it showed.
TEST(HudModes, EachModeShowsItsOwnParts) {
    HudFixture f;
    struct Case {
        const char* mode;
        bool counted;
        bool centre, stick, zen, exit, tag, xp;
        const char* exit_text;
        const char* tag_text;
    };
    const Case cases[] = {
        {"day", false, true, true, false, false, false, true, "Выйти", ""},
        {"zen", false, false, false, true, true, false, false, "Домой", ""},
        {"daily", true, true, true, false, true, true, false, "Выйти", "Участок дня. Попытка в зачёт."},
        {"daily", false, true, true, false, true, true, false, "Выйти", "Участок дня. Не в зачёт, для тренировки."},
    };
    for (const Case& c : cases) {
        f.hud->set_mode(c.mode, c.counted);
        EXPECT_EQ(f.hud->get_centre()->is_visible(), c.centre) << c.mode;
        EXPECT_EQ(f.hud->get_centre_back()->is_visible(), c.centre) << c.mode;
        EXPECT_EQ(f.hud->get_stick_plate()->is_visible(), c.stick) << c.mode;
        EXPECT_EQ(f.hud->get_burn_leaves()->is_visible(), c.stick) << c.mode;
        EXPECT_EQ(f.hud->find_child("ZenCounter")->is_inside_tree() &&
                      dynamic_cast<Control*>(f.hud->find_child("ZenCounter"))->is_visible(),
                  c.zen)
            << c.mode;
        EXPECT_EQ(f.hud->get_exit_button()->is_visible(), c.exit) << c.mode;
        EXPECT_EQ(f.hud->get_xp_bar()->is_visible(), c.xp) << c.mode;
        EXPECT_EQ(f.hud->get_purse()->is_visible(), c.xp) << c.mode;
        EXPECT_EQ(f.hud->exit_text(), c.exit_text) << c.mode;
        // The tag's text is compared only where the tag shows; for the other modes only its being
        // hidden matters.
        if (c.tag) {
            EXPECT_EQ(f.hud->mode_tag_text(), c.tag_text) << c.mode;
        }
        EXPECT_EQ(dynamic_cast<Control*>(f.hud->find_child("ModeTag"))->is_visible(), c.tag) << c.mode;
    }
}

TEST(HudModes, ACountedDailyExitNeedsASecondTapWithinThreeSeconds) {
    HudFixture f;
    int left = 0;
    // Counts real exits. A tap that merely arms the button must leave this number alone.
    f.hud->exit_pressed.connect(nullptr, [&left] { ++left; });
    TapButton* exit = f.hud->get_exit_button();
    f.hud->set_mode("daily", true);
    exit->tapped.emit();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(f.hud->exit_text(), "Точно уйти? Попытка засчитается.");
    // At least the armed width, wider where the question needs it for one line.
    EXPECT_GE(exit->get_size().x, Hud::EXIT_ARMED_W);
    EXPECT_FLOAT_EQ(exit->get_size().y, Hud::EXIT_H);
    // 2.5 s is still inside the three-second window, so the next tap confirms. Leaving also
    // disarms the button, and the text goes back to the plain one.
    f.seconds(2.5);
    exit->tapped.emit();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(f.hud->exit_text(), "Выйти");
    // Unconfirmed, it disarms after 3 s and the next tap arms again.
    exit->tapped.emit();
    // 3.1 s is just past the window, so the question is withdrawn and the button shrinks to its
    // usual width.
    f.seconds(3.1);
    EXPECT_EQ(f.hud->exit_text(), "Выйти");
    EXPECT_FLOAT_EQ(exit->get_size().x, Hud::EXIT_W);
    // This tap finds the button disarmed, so it asks again and the count stays at 1.
    exit->tapped.emit();
    EXPECT_EQ(left, 1);
    // A mode change disarms; zen and an uncounted daily leave on the first tap.
    f.hud->set_mode("daily", true);
    // The mode set is the same one as before, a counted daily, and yet the arming from the last
    // tap is gone: any call of set_mode starts afresh.
    EXPECT_EQ(f.hud->exit_armed_left(), 0.0);
    for (auto [mode, counted] : {std::pair{"zen", false}, std::pair{"daily", false}}) {
        f.hud->set_mode(mode, counted);
        const int before = left;
        exit->tapped.emit();
        EXPECT_EQ(left, before + 1) << mode;
    }
}

// Positions are compared as distances from the edges, so the mirrored layout is the same sum taken
// from the other side. For the stick plate, W - EDGE_X - STICK_W becomes EDGE_X.
TEST(HudLayout, LeftHandedMirrorsTheColumnsAndButtons) {
    HudFixture f;
    f.hud->set_mode("zen");  // the exit button shows
    const float W = f.hud->get_size().x;
    EXPECT_FLOAT_EQ(W, 1080.0f);
    EXPECT_FLOAT_EQ(f.hud->get_face()->get_position().x, Hud::EDGE_X);
    EXPECT_FLOAT_EQ(f.hud->get_stick_plate()->get_position().x, W - Hud::EDGE_X - Hud::STICK_W);
    EXPECT_FLOAT_EQ(f.hud->get_exit_button()->get_position().x, Hud::EDGE_X + 8.0f);
    EXPECT_FALSE(f.hud->get_bubble()->is_mirrored());

    // The setting takes effect at once: the checks below run without a frame in between.
    f.run->set_setting("lefty", true);
    EXPECT_TRUE(f.hud->is_lefty());
    EXPECT_TRUE(f.hud->get_bubble()->is_mirrored());
    EXPECT_FLOAT_EQ(f.hud->get_face()->get_position().x, W - Hud::EDGE_X - Hud::FACE_SIDE);
    EXPECT_FLOAT_EQ(f.hud->get_xp_bar()->get_position().x, W - Hud::EDGE_X - Hud::FACE_SIDE);
    EXPECT_FLOAT_EQ(f.hud->get_stick_plate()->get_position().x, Hud::EDGE_X);
    EXPECT_FLOAT_EQ(f.hud->get_purse()->get_position().x, Hud::EDGE_X);
    EXPECT_FLOAT_EQ(f.hud->get_spin_button()->get_position().x, Hud::EDGE_X);
    // The inner band mirrors with the columns: the pause button stands past the stick's column.
    EXPECT_FLOAT_EQ(f.hud->get_pause_button()->get_position().x, Hud::EDGE_X + Hud::STICK_W + Hud::GAP);
    const TapButton* exit = f.hud->get_exit_button();
    // For the mirrored exit button the right edge is what stays fixed, so the test adds the width
    // instead of comparing the left edge.
    EXPECT_FLOAT_EQ(exit->get_position().x + exit->get_size().x, W - Hud::EDGE_X - 8.0f);
    EXPECT_EQ(dynamic_cast<Label*>(f.hud->find_child("ModeTag"))->get_horizontal_alignment(), HAlign::Right);
}

TEST(HudLayout, SkillRowsAndTheNewsBand) {
    HudFixture f;
    // Story day 2 with both skills owned: spin in row 0, tape under it; tape alone moves up.
    f.run->skills = {"spin", "tape"};
    f.run->start_day(2);
    // The stick is damaged before the tape button is expected, so there is something for the tape
    // to mend.
    f.run->damage_stick(1);
    // The top of the first skill row: the stick plate and the purse under the top margin, then a
    // gap of 18. The second row is one button side and one GAP lower.
    const float row0 = Hud::EDGE_TOP + Hud::STICK_H + Hud::COINS_H + 18.0f;
    ASSERT_TRUE(f.hud->get_spin_button()->is_visible());
    ASSERT_TRUE(f.hud->get_tape_button()->is_visible());
    EXPECT_FLOAT_EQ(f.hud->get_spin_button()->get_position().y, row0);
    EXPECT_FLOAT_EQ(f.hud->get_tape_button()->get_position().y, row0 + SkillButton::SIDE + Hud::GAP);
    // The news band ends before the skill column.
    EXPECT_FLOAT_EQ(f.hud->news_right(), 1080.0f - (Hud::EDGE_X + SkillButton::SIDE + Hud::GAP));
    f.run->skills = {"tape"};
    // Assigning the list tells nobody, so the signal is sent by hand to make the HUD lay its
    // buttons out again.
    f.run->skills_changed.emit();
    EXPECT_FALSE(f.hud->get_spin_button()->is_visible());
    // Rows belong to the visible buttons, not to fixed skills: with spin gone the tape button
    // takes over its place.
    EXPECT_FLOAT_EQ(f.hud->get_tape_button()->get_position().y, row0);
    // With the minimap hidden the band of a right-handed player starts at the margin.
    EXPECT_FLOAT_EQ(f.hud->news_left(), Hud::EDGE_X);
    EXPECT_FLOAT_EQ(f.hud->news_top(), Hud::EDGE_TOP + Hud::STRIP_H + 8.0f);
}

// A square window still counts as narrow. 1458 by 1080, an aspect of 1.35, already gets the wide
// layout with scale 1.5 and margins of 2.2% and 3% of the view.
TEST(HudLayout, WideViewsScaleAndKeepMargins) {
    struct Case {
        glm::ivec2 window;
        float scale;
        glm::vec2 margin;  // shares of the view
    };
    const Case cases[] = {{{1080, 1920}, 1.0f, {0.0f, 0.0f}},
                          {{1080, 1080}, 1.0f, {0.0f, 0.0f}},
                          {{1458, 1080}, 1.5f, {0.022f, 0.03f}},
                          {{1920, 1080}, 1.5f, {0.022f, 0.03f}}};
    for (const Case& c : cases) {
        HudFixture f(c.window);
        const glm::vec2 view = f.ui.ui->get_view_size();
        SCOPED_TRACE(std::to_string(c.window.x) + "x" + std::to_string(c.window.y));
        EXPECT_FLOAT_EQ(f.hud->get_scale().x, c.scale);
        EXPECT_NEAR(f.hud->get_position().x, view.x * c.margin.x, 0.01f);
        EXPECT_NEAR(f.hud->get_position().y, view.y * c.margin.y, 0.01f);
        // The HUD's size is in its own unscaled units, so it is multiplied by the scale before it
        // is held against the view. With margins of 0.022 on both sides, 0.956 of the width is
        // left.
        EXPECT_NEAR(f.hud->get_size().x * c.scale, view.x * (1.0f - 2.0f * c.margin.x), 0.05f);
        EXPECT_NEAR(f.hud->get_size().y * c.scale, view.y * (1.0f - 2.0f * c.margin.y), 0.05f);
        // The stamp line and the bubble under a banner stay on the screen (a short wide HUD
        // would put them below it).
        f.hud->show_banner("Находка", "Газировка залпом: двадцать секунд бежит быстрее.");
        f.ui.frames(2);
        const float H = f.hud->get_size().y;
        // The 130 units are the room kept under the stamp line, so that the text itself, and not
        // just its line, stays on the screen.
        EXPECT_LE(f.hud->stamp_line() + 130.0f, H);
        const Control* bubble = f.hud->get_bubble();
        EXPECT_LE(bubble->get_position().y + bubble->get_size().y, H);
        // Nothing of the HUD's fixed parts leaves the view.
        for (Control* part : {static_cast<Control*>(f.hud->get_face()), static_cast<Control*>(f.hud->get_stick_plate()),
                              static_cast<Control*>(f.hud->get_purse()), f.hud->get_centre()}) {
            const CanvasRect r = part->get_global_rect();
            EXPECT_GE(r.position.x, 0.0f) << part->get_name();
            EXPECT_LE(r.position.x + r.size.x, view.x + 0.01f) << part->get_name();
        }
    }
}

// The margin is inclusive: 8 units beyond the edge still count as the button and 9 do not. This is
// how a touch close to a button is kept from being taken for a swing at the street.
TEST(HudControls, OverButtonCountsVisibleButtonsWithAnEightPixelMargin) {
    HudFixture f;
    const CanvasRect pause = f.hud->get_pause_button()->get_global_rect();
    const glm::vec2 right_edge(pause.position.x + pause.size.x, pause.position.y + pause.size.y * 0.5f);
    EXPECT_TRUE(f.hud->over_button(right_edge + glm::vec2(8.0f, 0.0f)));
    EXPECT_FALSE(f.hud->over_button(right_edge + glm::vec2(9.0f, 0.0f)));
    // The exit button is hidden in a story day.
    const CanvasRect exit = f.hud->get_exit_button()->get_global_rect();
    // The rectangle of a hidden button is still known, so the same point is asked twice: it is
    // street while the button is hidden and button once zen shows it.
    EXPECT_FALSE(f.hud->over_button(exit.position + exit.size * 0.5f));
    f.hud->set_mode("zen");
    EXPECT_TRUE(f.hud->over_button(exit.position + exit.size * 0.5f));
    EXPECT_FALSE(f.hud->over_button({540.0f, 1300.0f}));
}

TEST(HudGauges, RageBarPulsesNearFullAndCountsDownWhenOn) {
    HudFixture f;
    // Each clean cut adds an eighth to the meter, so seven stand at 0.875. The eighth starts the
    // rage. Eight cuts also stay under the combo of 10, so no multiplier stamp gets in the way.
    f.cuts(7, HitOutcome::Clean);
    EXPECT_EQ(f.hud->rage_text(), "Раж");
    const int drawn = f.hud->get_rage_bar()->get_draw_count();
    f.ui.ui->build_draw_list();
    f.ui.frames(1);
    f.ui.ui->build_draw_list();
    // Two draws with a frame between them must both repaint the bar, which means that it asks for
    // a redraw by itself while it pulses.
    EXPECT_GE(f.hud->get_rage_bar()->get_draw_count(), drawn + 2);  // redrawn every frame at 0.875
    f.cuts(1, HitOutcome::Clean);
    ASSERT_TRUE(f.run->rage_active);
    EXPECT_EQ(f.hud->rage_text(), "Раж! 5 с");
    EXPECT_EQ(f.hud->stamp_text(), "Грядобой!");
    EXPECT_EQ(f.hud->get_face()->base, "rage");
}

TEST(HudGauges, ChipsAndBurnLeavesAreDrawnInTheirOrder) {
    HudFixture f;
    // Soda is taken first and tar second, yet tar has to come out on the left: the chips stand in
    // a fixed order and not in the order of finding.
    f.run->apply_find("soda");
    f.run->apply_find("tar");
    f.ui.frames(1);
    const auto tar = x_extent(f.ui, {0.92f, 0.86f, 0.7f, 1.0f}, f.hud->get_chips());
    const auto soda = x_extent(f.ui, {0.35f, 0.72f, 0.95f, 1.0f}, f.hud->get_chips());
    // These two make sure that both colours were found. An empty extent would otherwise make the
    // comparison below meaningless.
    ASSERT_LT(tar.first, tar.second);
    ASSERT_LT(soda.first, soda.second);
    EXPECT_LT(tar.second, soda.first);  // tar stands left of soda

    f.run->max_burns = 7;
    f.run->burns = 3;
    // The burn fields are set directly, so the signal that makes the leaves repaint is sent by
    // hand.
    f.run->burns_changed.emit(3);
    f.seconds(0.5);  // after the leaves' pop
    const float x0 = f.hud->get_burn_leaves()->get_global_rect().position.x;
    // The row has a margin of 13 on either side and is split evenly into seven places. Three burns
    // fill the first three places in red, and the other four stay green.
    const float step = (Hud::FACE_SIDE - 26.0f) / 7.0f;
    const auto red = x_extent(f.ui, UiKit::RED, f.hud->get_burn_leaves());
    const auto green = x_extent(f.ui, {0.45f, 0.8f, 0.35f, 1.0f}, f.hud->get_burn_leaves());
    EXPECT_GT(red.first, x0 + 13.0f);
    EXPECT_LT(red.second, x0 + 13.0f + 3.0f * step);
    EXPECT_GT(green.first, x0 + 13.0f + 3.0f * step);
    EXPECT_LT(green.second, x0 + 13.0f + 7.0f * step);
    EXPECT_GT(green.second, x0 + 13.0f + 6.0f * step);  // seven leaves, not five
}

TEST(HudGauges, TwoLevelsAtOnceFillTheBarOnceThenTheNewProgress) {
    HudFixture f;
    f.seconds(0.5);
    // Level 1 takes 100 and level 2 takes 200, so 450 points leave 150 of the 300 that level 3
    // needs, which is half a bar.
    f.run->add_xp(100 + 200 + 150);  // level 1 -> 3, halfway to 4
    ASSERT_EQ(f.run->level, 3);
    EXPECT_EQ(f.hud->level_text(), "Уровень 1");
    // After 0.2 s the bar is still filling up the old level. Half a second later the level shown
    // is 3: it goes straight there, without a separate fill for level 2.
    f.seconds(0.2);
    EXPECT_EQ(f.hud->shown_level(), 1);
    EXPECT_GT(f.hud->shown_xp(), 0.3);
    f.seconds(0.5);
    EXPECT_EQ(f.hud->shown_level(), 3);
    f.seconds(1.0);
    EXPECT_NEAR(f.hud->shown_xp(), f.run->level_progress(), 1e-6);
    EXPECT_EQ(f.hud->level_text(), "Уровень 3");
}

// B1 is shown at once and B2 to B5 fill the four waiting places. B6 then pushes out B2, the one
// that has waited longest, and not itself or the banner on screen. The log still records all six.
TEST(HudNews, SixBannersInOneFrameShowOneAndQueueFour) {
    HudFixture f;
    for (int i = 1; i <= 6; ++i) f.hud->show_banner("B" + std::to_string(i), "");
    EXPECT_EQ(f.hud->banner_text(), "B1\n");
    ASSERT_EQ(f.hud->banner_queue().size(), 4u);
    EXPECT_EQ(f.hud->banner_queue().front().title, "B3");  // B2, the oldest waiting, dropped
    EXPECT_EQ(f.hud->banner_log().size(), 6u);
    for (const char* next : {"B3", "B4", "B5", "B6"}) {
        // 0.02 s is a little more than one frame, so each wait ends just after the banner's time
        // is up and the next one has taken its place.
        f.seconds(Hud::BANNER_SEC + 0.02);
        EXPECT_EQ(f.hud->banner_text(), std::string(next) + "\n");
    }
    f.seconds(Hud::BANNER_SEC + 0.02);
    EXPECT_EQ(f.hud->banner_text(), "");
    // The log keeps the last 32.
    for (int i = 0; i < 40; ++i) f.hud->show_banner("L" + std::to_string(i), "");
    // 46 banners were sent in all. The log drops from its front, so the newest is still at the
    // back.
    EXPECT_EQ(f.hud->banner_log().size(), 32u);
    EXPECT_EQ(f.hud->banner_log().back().title, "L39");
}

// News is held under named keys, and banners wait as long as one key is set. A plain banner that
// gets interrupted returns to the queue; a stretch strip does not.
TEST(HudNews, HoldsYieldAPlainBannerAndEndAStrip) {
    HudFixture f;
    f.hud->show_banner("Пауза", "текст");
    f.seconds(1.0);
    // The banner has been up for one second, so its going back to the queue and its later full
    // time can be told apart from simply running on.
    f.hud->hold_news("pause", true);
    EXPECT_TRUE(f.hud->is_news_held());
    EXPECT_EQ(f.hud->banner_text(), "");
    ASSERT_EQ(f.hud->banner_queue().size(), 1u);
    f.seconds(0.2);
    EXPECT_FALSE(f.hud->get_banner()->is_visible());  // faded out in 0.15 s
    f.hud->hold_news("pause", false);
    EXPECT_EQ(f.hud->banner_text(), "Пауза\nтекст");
    EXPECT_DOUBLE_EQ(f.hud->banner_time(), Hud::BANNER_SEC);  // again in full

    // A strip on screen when a fork is offered ends for good.
    f.seconds(Hud::BANNER_SEC + 0.1);
    StretchReport report;
    report.stars = 2;
    f.hud->show_stretch(report);
    EXPECT_DOUBLE_EQ(f.hud->banner_time(), Hud::STRETCH_SEC);
    f.hud->hold_news("fork", true);
    // The same key is held twice on purpose. Keys are a set and not a counter, so the single
    // release further down is enough to clear the fork.
    f.hud->hold_news("fork", true);
    EXPECT_TRUE(f.hud->banner_queue().empty());
    // Pause opened and closed at the fork: the news still waits; one release clears the fork.
    f.hud->show_banner("Ждёт", "");
    f.hud->hold_news("pause", true);
    f.hud->hold_news("pause", false);
    f.hud->hold_news("map", false);  // not held: nothing
    // Still silent: closing the pause removed only its own key, and releasing a key that was never
    // held changed nothing for the fork.
    EXPECT_EQ(f.hud->banner_text(), "");
    f.hud->hold_news("fork", false);
    EXPECT_FALSE(f.hud->is_news_held());
    EXPECT_EQ(f.hud->banner_text(), "Ждёт\n");
    // The encounter panel holds the news through minimap_hidden, from the HUD's own step.
    f.hud->minimap_hidden = true;
    f.ui.frames(1);
    // Nobody called hold_news here. The HUD turns the minimap_hidden flag into the key "panel" in
    // its own step, which is why a frame has to pass after each change of the flag.
    EXPECT_TRUE(f.hud->is_held("panel"));
    f.hud->minimap_hidden = false;
    f.ui.frames(1);
    EXPECT_FALSE(f.hud->is_news_held());
}

// Zen keeps its news out of sight but still logs it. A daily run ignores finds and belly aches,
// both as banners and on the face, and lets only the news of a new stick through.
TEST(HudNews, ZenOnlyLogsAndADailyShowsOnlyTheStick) {
    HudFixture f;
    f.hud->set_mode("zen");
    f.run->start_zen();
    f.hud->show_banner("Тихо", "");
    EXPECT_EQ(f.hud->banner_text(), "");
    EXPECT_EQ(f.hud->banner_log().back().title, "Тихо");

    f.hud->set_mode("daily", true);
    f.run->start_daily("1985-06-01");
    f.run->apply_find("soda");
    f.run->belly_ache.emit();
    EXPECT_EQ(f.hud->banner_text(), "");
    EXPECT_EQ(f.hud->get_face()->get_timed_left(), 0.0);
    f.run->give_stick("ski_pole", "bet");
    // rfind with position 0 can match only at the very start, so this checks how the text begins
    // and leaves the name of the stick free.
    EXPECT_EQ(f.hud->banner_text().rfind("Выиграл в споре: ", 0), 0u) << f.hud->banner_text();
    EXPECT_NE(f.hud->banner_text().find("Сила "), std::string::npos);
    EXPECT_NE(f.hud->banner_text().find(", прочность "), std::string::npos);
}

// The signals are sent directly, without real progress of the run, so each text is checked against
// just the level and the picks set here.
TEST(HudNews, LevelNotesAndPlasterAndBellyBanners) {
    HudFixture f;
    struct Case {
        int level;
        int picks;
        const char* text;
    };
    // The longer text needs both level 6 and a waiting pick in these rows: level 5 with a pick and
    // level 6 without one get the shorter sentence.
    const Case cases[] = {{5, 1, "Вечером выбери, в чём Серёга стал лучше."},
                          {6, 1, "Вечером выбери, в чём он стал лучше, и новый навык."},
                          {6, 0, "Вечером выбери, в чём Серёга стал лучше."}};
    for (const Case& c : cases) {
        // Setting the mode again clears the banner on screen. Without it the next banner would
        // wait in the queue, and banner_text would still give the old one.
        f.hud->set_mode("day");
        f.run->skill_picks = c.picks;
        f.run->level_up.emit(c.level);
        EXPECT_EQ(f.hud->banner_text(), str_printf("Новый уровень: %d!\n%s", c.level, c.text));
        EXPECT_EQ(f.hud->get_face()->picture(), "laugh");
    }
    f.hud->set_mode("day");
    f.run->plaster_used.emit(1);
    EXPECT_EQ(f.hud->banner_text(), "Пластырь спас\nЭтот ожог не в счёт. Пластырей ещё: 1.");
    f.hud->set_mode("day");
    f.run->plaster_used.emit(0);
    EXPECT_EQ(f.hud->banner_text(), "Пластырь спас\nЭтот ожог не в счёт.");
    f.hud->set_mode("day");
    f.run->belly_ache.emit();
    EXPECT_EQ(f.hud->banner_text(), "Живот крутит\nЯблоко было немытое. Ничего, пройдёт.");
    EXPECT_EQ(f.hud->get_face()->current(), "pain");
}

// A report becomes a title, five cells and a line of reasons. The strip shows only the reasons,
// since the coins already have a cell; the log puts the coins, and the praise for three stars,
// into its text.
TEST(HudNews, StretchStripCellsAndReasons) {
    HudFixture f;
    struct Case {
        int stars;
        StretchReport::Stick stick;
        std::vector<std::string> why;
        const char* stick_word;
        const char* shown;
        const char* logged;
    };
    const Case cases[] = {
        {3, {"hazel_switch", "", 2, 2, false}, {}, "цела", "", "+4 коп. Все три звезды."},
        {1, {"hazel_switch", "", 2, 3, false}, {"Очков 12 из 30 нужных.", "Обжёгся — без третьей звезды."},
         "в трещинах", "Очков 12 из 30 нужных. Обжёгся — без третьей звезды.",
         "+4 коп. Очков 12 из 30 нужных. Обжёгся — без третьей звезды."},
        {2, {"hazel_switch", "", 1, 2, true}, {"Обжёгся — без третьей звезды."}, "обломок",
         "Обжёгся — без третьей звезды.", "+4 коп. Обжёгся — без третьей звезды."},
        {2, {"", "", 0, 1, false}, {}, "нет", "", "+4 коп."},
    };
    for (const Case& c : cases) {
        f.hud->set_mode("day");
        StretchReport r;
        // The index counts from zero, so 2 is shown as the third stretch.
        r.index = 2;
        r.stars = c.stars;
        r.cut = 11;
        r.clean = 4;
        r.best_combo = 7;
        r.coins = 4;
        r.stick = c.stick;
        r.why = c.why;
        f.hud->show_stretch(r);
        const NewsBanner& b = f.hud->banner_log().back();
        EXPECT_EQ(b.title, "Участок 3 пройден");
        EXPECT_EQ(b.stars, c.stars);
        ASSERT_EQ(b.cells.size(), 5u);
        // The first four values are joined to compare them at one go: 11 cut, 4 clean, a best
        // streak of 7 and +4 coins make "1147+4".
        EXPECT_EQ(b.cells[0].value + b.cells[1].value + b.cells[2].value + b.cells[3].value, "1147+4");
        EXPECT_EQ(b.cells[4].value, c.stick_word);
        EXPECT_EQ(b.text, c.logged);
        EXPECT_EQ(f.hud->banner_text(), std::string("Участок 3 пройден\n") + c.shown);
        const Node* text = f.hud->get_banner()->find_child("Text");
        // With no reason to give, the label is hidden and not just left empty, so that it takes no
        // room in the strip.
        EXPECT_EQ(dynamic_cast<const Control*>(text)->is_visible(), std::string(c.shown) != "") << c.stars;
        EXPECT_EQ(dynamic_cast<StarRow*>(f.hud->get_banner()->find_child("StarRow"))->get_filled(), c.stars);
    }
    // Entry 1 is the second row of the table, the cracked stick. The index still holds because
    // set_mode clears the screen but not the log.
    EXPECT_EQ(f.hud->banner_log()[1].cells[4].color.value(), Hud::LEVEL_GOLD);

    // Without a director the run state's own signal gives the fallback strip.
    f.hud->set_mode("day");
    f.run->last_stretch = RunState::StretchRecord{10, 20, 1, 6, 2, 3, 0, "stub"};
    // With no director to send a full report, the HUD builds the strip from last_stretch, so the
    // record must be filled in before the signal goes out.
    f.run->stretch_scored.emit(0, 1, 0);
    EXPECT_EQ(f.hud->banner_log().back().text, "+0 коп. Очков 10 из 20 нужных. Обжёгся — без третьей звезды.");
    EXPECT_EQ(f.hud->banner_log().back().cells[4].value, "обломок");
}

// A bigger milestone gives a bigger stamp that starts larger and stays longer. The text and the
// scale are there at once, before a single frame has passed.
TEST(HudStamps, SizesScalesAndHolds) {
    HudFixture f;
    struct Case {
        int combo;
        const char* text;
        float px;
        float scale;
        double hold;
    };
    const Case cases[] = {{10, "Серия 10 — очки ×2!", 81.0f, 1.96f, 0.86},
                          {25, "Серия 25 — очки ×3!", 85.0f, 2.08f, 0.905},
                          {50, "Серия 50 — очки ×4!", 88.0f, 2.2f, 0.95}};
    Label* stamp = f.hud->get_stamp_label();
    for (const Case& c : cases) {
        f.cuts(c.combo - f.run->combo);
        EXPECT_EQ(f.hud->stamp_text(), c.text);
        EXPECT_FLOAT_EQ(stamp->get_theme_font_size(), c.px);
        EXPECT_NEAR(stamp->get_scale().x, c.scale, 1e-5f);
        EXPECT_EQ(f.hud->get_face()->current(), "grin");
        EXPECT_EQ(f.hud->get_face()->picture(), "laugh");
        // Stops 0.05 s before the end of the hold, counting 0.32 s for the landing: 1.13 s for the
        // first row, so the stamp is still solid. The next 0.15 s go 0.1 s past the end, where it
        // has to be fading.
        f.seconds(0.32 + c.hold - 0.05);
        EXPECT_NEAR(stamp->get_modulate().a, 1.0f, 1e-4f) << c.combo;
        f.seconds(0.15);
        EXPECT_LT(stamp->get_modulate().a, 1.0f) << c.combo;
        f.seconds(0.4);
        EXPECT_EQ(f.hud->stamp_text(), "") << c.combo;
    }
    // A strength of 2.0 goes beyond the biggest milestone: 100 px against 88 for the streak of 50,
    // and a scale of 2.6 against 2.2.
    f.hud->stamp("Грядобой!", Hud::RAGE_RED, 2.0);
    EXPECT_FLOAT_EQ(stamp->get_theme_font_size(), 100.0f);
    EXPECT_NEAR(stamp->get_scale().x, 2.6f, 1e-5f);
}

// Two plain and seven clean cuts bring the combo to 9 and the meter to seven eighths, one clean
// cut short of both. The tenth sets off the rage and the ×2 together, and the multiplier's stamp
// and grin win, with the rage face waiting underneath as the base.
TEST(HudFace, RageAndMultiplierFromOneCutAndTheBaseFace) {
    HudFixture f;
    f.cuts(2, HitOutcome::Cut);
    f.cuts(7, HitOutcome::Clean);
    ASSERT_EQ(f.run->combo, 9);
    f.cuts(1, HitOutcome::Clean);  // fills the meter and raises the multiplier
    ASSERT_TRUE(f.run->rage_active);
    EXPECT_EQ(f.hud->stamp_text(), "Серия 10 — очки ×2!");
    EXPECT_EQ(f.hud->get_face()->current(), "grin");
    EXPECT_EQ(f.hud->get_face()->base, "rage");
    // The base: rage, then tar, then one burn from losing, else idle.
    f.run->stop_rage();
    // The timed grin plays no part here: the base is chosen from the run's state alone and changes
    // as soon as that state does.
    EXPECT_EQ(f.hud->get_face()->base, "idle");
    f.run->apply_find("tar");
    EXPECT_EQ(f.hud->get_face()->base, "chew");
}

// The face's pictures are all decoded as the HUD opens, none on the frame a face first
// shows, and let go when it closes.
TEST(HudFace, OpeningDecodesEveryFacePictureAndClosingLetsThemGo) {
    // Held pictures are counted for the whole program, so the cache is emptied before the HUD
    // opens to make the sums below exact.
    HeroFace::clear_cache_for_testing();
    HudFixture f;
    f.hud->hide();
    EXPECT_EQ(HeroFace::held_picture_bytes(), 0u);
    f.hud->show();
    const size_t all = HeroFace::EXPRESSIONS.size() + HeroFace::EXTRA_PICTURES.size();
    // Four bytes per pixel of a square picture with side FACE_PX. The total is compared exactly,
    // so a picture kept at another size would show up too.
    const size_t one = static_cast<size_t>(HeroFace::FACE_PX) * HeroFace::FACE_PX * 4;
    EXPECT_EQ(HeroFace::held_picture_bytes(), all * one);
    f.run->apply_find("tar");
    f.seconds(0.5);
    // The tar brings up the chewing face. An unchanged total means that it was among the pictures
    // decoded at opening.
    EXPECT_EQ(HeroFace::held_picture_bytes(), all * one) << "nothing more decoded for a new face";
    f.hud->hide();
    EXPECT_EQ(HeroFace::held_picture_bytes(), 0u);
    HeroFace::clear_cache_for_testing();
}

TEST(HudFace, BurnsHurtsAndFindsReact) {
    HudFixture f;
    f.run->add_burn();
    EXPECT_EQ(f.hud->get_face()->current(), "pain");
    // Despite its name is_flashing gives a time, the seconds left of the flash, and zero when
    // there is none.
    EXPECT_DOUBLE_EQ(f.hud->is_flashing(), Hud::BURN_EDGE_SEC);
    f.ui.frames(1);
    EXPECT_TRUE(f.hud->get_edges()->is_visible());
    f.seconds(1.1);
    EXPECT_FALSE(f.hud->get_edges()->is_visible());
    // A stone takes a hit point: pain and a jolt; a found stick: grin with wow.
    f.run->stick_hp = 2;
    f.run->stick.durability = 3;
    // The stick's fields were set without a signal, so the run is bound again to let the HUD start
    // from 2 of 3 before the damage comes.
    f.hud->bind_run(f.run);
    f.run->damage_stick(1);
    EXPECT_EQ(f.hud->get_face()->current(), "pain");
    EXPECT_GT(f.hud->get_stick_plate()->get_jolt(), 0.0);
    // Lets the pain run out, so that the grin below can only come from the new stick.
    f.seconds(1.5);
    f.run->give_stick("wooden_sword", "found");
    EXPECT_EQ(f.hud->get_face()->current(), "grin");
    EXPECT_EQ(f.hud->get_face()->picture(), "wow");
    EXPECT_TRUE(f.hud->get_stick_tap()->is_visible());  // the old stick went to the belt
}

TEST(HudFace, VoiceLinesAndStreetEventsPickTheirFaces) {
    HudFixture f;
    auto* voice = f.ui.tree.add_app_object(std::make_unique<VoiceDirector>());
    f.hud->bind_voice(voice);
    struct Line {
        const char* event;
        double duration;
        const char* expr;
        double sec;
        const char* picture;
    };
    // A face lasts as long as its line within limits: the half-second line is raised to 0.8 s,
    // while longer ones are cut to a limit that depends on the event, 1.2 s for a burn of 3 s and
    // 2.5 s for the geese line of 4 s.
    const Line lines[] = {{"burn", 3.0, "pain", 1.2, "pain"},   {"find_stick", 0.5, "grin", 0.8, "grin"},
                          {"bet_start", 2.0, "rage", 2.0, "rage"}, {"geese_clean", 4.0, "grin", 2.5, "laugh"},
                          {"boss_seen", 2.0, "grin", 1.6, "wow"},  {"tape_fail", 1.0, "sad", 1.0, "sad"}};
    for (const Line& l : lines) {
        // The signal carries an id, a text and a duration but no event, so the event has to be in
        // place on the voice director before the signal is sent.
        voice->current.event = l.event;
        voice->line_started.emit("x_1", "Ого!", l.duration);
        EXPECT_EQ(f.hud->get_face()->current(), l.expr) << l.event;
        EXPECT_NEAR(f.hud->get_face()->get_timed_left(), l.sec, 1e-9) << l.event;
        EXPECT_EQ(f.hud->get_face()->picture(), l.picture) << l.event;
    }
    // 3 s is longer than the longest face here, so a time left after the next line could only come
    // from that line.
    f.seconds(3.0);
    voice->current.event = "walk";  // not a reaction
    voice->line_started.emit("x_2", "Иду.", 2.0);
    EXPECT_EQ(f.hud->get_face()->get_timed_left(), 0.0);

    struct Event {
        const char* id;
        const char* result;
        const char* expr;
        double sec;
        const char* picture;
    };
    // The result alone does not decide the face: losing in the garden is sad, while losing to the
    // watchman still gives a grin, with the wow picture.
    const Event events[] = {{"garden", "won", "grin", 2.0, "laugh"}, {"garden", "lost", "sad", 1.8, "sad"},
                            {"geese", "stung", "pain", 1.8, "pain"}, {"watchman", "won", "grin", 1.6, "grin"},
                            {"watchman", "lost", "grin", 1.4, "wow"}};
    for (const Event& e : events) {
        f.hud->street_event_finished(e.id, e.result);
        EXPECT_EQ(f.hud->get_face()->current(), e.expr) << e.id << " " << e.result;
        EXPECT_NEAR(f.hud->get_face()->get_timed_left(), e.sec, 1e-9) << e.id;
        EXPECT_EQ(f.hud->get_face()->picture(), e.picture) << e.id << " " << e.result;
    }
}

TEST(HudFace, FlavourColoursOnlyTheHerosLines) {
    HudFixture f;
    EXPECT_EQ(f.hud->flavour("hero", "Ну, пошли. Жарко."), "Ну, пошли. Жарко.");
    f.run->give_stick("stick_gun", "found");
    // The added words come on some lines only: the three-letter text gets them and the four-letter
    // one does not, with the same stick in hand.
    EXPECT_EQ(f.hud->flavour("hero", "абв"), "абв Пиу-пиу!");
    EXPECT_EQ(f.hud->flavour("hero", "абвг"), "абвг");
    f.run->apply_find("soda");
    // No speaker counts as the hero. The soda drops the comma and turns the first full stop into
    // an exclamation mark, but leaves the last one as it is.
    EXPECT_EQ(f.hud->flavour("", "Ну, пошли. Жарко."), "(тараторит) Ну пошли! Жарко.");
    f.run->apply_find("tar");
    // The soda is still working, since no time has passed, so this shows that tar takes precedence
    // when both are on.
    EXPECT_EQ(f.hud->flavour("hero", "Ого."), "(жуёт гудрон) Мфм… Ого.");
    EXPECT_EQ(f.hud->flavour("grandpa", "Ого."), "Ого.");
    f.hud->set_mode("zen");
    EXPECT_EQ(f.hud->flavour("hero", "Ого."), "Ого.");
}

TEST(HudContent, EveryFaceReactionEventHasLines) {
    // Reads the real line file from the source tree, so the test fails when the HUD's list of
    // events and the game's data drift apart.
    const std::optional<Dict> lines =
        dict::try_parse(read_text_file(std::filesystem::path(test_source_dir()) / "res/data/lines_1985.json"));
    ASSERT_TRUE(lines && lines->is_object());
    for (const std::string& event : Hud::reaction_events()) {
        const Dict* pool = dict::find(*lines, event);
        // Stops the test on a missing event before the next line uses the pointer.
        ASSERT_NE(pool, nullptr) << event;
        EXPECT_TRUE(pool->is_array() && !pool->empty()) << event;
    }
}

TEST(HudFailure, WithoutARunStateOnlyTheBurnFlashShows) {
    // Without a run state the gauges have nothing to read and fall back on starting values: level
    // 1 and no coins.
    HudFixture f({1080, 1920}, /*with_run=*/false);
    ASSERT_TRUE(f.hud->is_built());
    EXPECT_FALSE(f.hud->get_spin_button()->is_visible());
    EXPECT_FALSE(f.hud->get_stick_tap()->is_visible());
    EXPECT_EQ(f.hud->level_text(), "Уровень 1");
    EXPECT_EQ(f.hud->coins_text(), "0 коп.");
    EXPECT_EQ(f.hud->flavour("hero", "Ого."), "Ого.");
    f.ui.frames(2);
    EXPECT_FALSE(f.hud->get_edges()->is_visible());
    // The flash is called directly and needs no run, so the edges must light up here and go out
    // again on the HUD's own clock.
    f.hud->flash_burn();
    f.ui.frames(2);
    EXPECT_TRUE(f.hud->get_edges()->is_visible());
    f.seconds(1.1);
    EXPECT_FALSE(f.hud->get_edges()->is_visible());
}

// Drives a real director with the HUD bound to it. The flash has to come from the sting itself and
// not from the burn count, because the plaster keeps that count at 0.
TEST(HudDirector, ABurnFlashesTheHudAlsoWhenAPlasterTakesIt) {
    UiFixture ui;
    LogCapture quiet;  // no day table on the test's resource root
    RunState* run = ui.tree.add_app_object(std::make_unique<RunState>());
    run->plasters = 1;
    auto* layer = ui.add<CanvasLayer>("Interface", 1);
    Hud* hud = layer->make_child<Hud>();
    auto* dir = ui.add<DayDirector>();
    // The director moves only when the test calls step, so its clock and the tree's frames advance
    // together in the loop below.
    dir->manual_clock = true;
    // An empty day: no targets, hazards, pickups or encounters. The nettle placed further down is
    // then the only thing that can sting. The table must be in place before start_day reads it.
    OrderedDict empty = {{"stretches", 2}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                         {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true}, {"stretch_m", 8.0},
                         {"encounters", OrderedDict::array()}};
    dir->table = OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({empty})}};
    dir->seed_override = 5;
    dir->hud = Handle<Hud>(hud);
    hud->set_minimap_source(dir);
    hud->set_minimap_source(dir);  // a second time adds nothing
    EXPECT_EQ(hud->get_minimap()->get_source_director(), dir);
    dir->start_day(1);
    StretchItem nettle;
    nettle.type = "weed";
    nettle.kind = "nettle";
    nettle.d = 0.6;
    dir->spawn_item(nettle);
    int flashes = 0;
    // At most 3 s of walking. The loop ends at the first flash, so the count is either 0 or 1, and
    // 0 means that the nettle was never reached.
    for (int i = 0; i < 60 * 3 && flashes == 0; ++i) {
        dir->step(DT);
        ui.tree.process_frame(DT);
        if (hud->is_flashing() > 0.0) ++flashes;
    }
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(run->burns, 0);  // the plaster took it
    EXPECT_EQ(hud->banner_log().back().title, "Пластырь спас");
    // The director's strike player jolts the stick plate on a bounce.
    dir->strike->strike_bounced.emit();
    EXPECT_GT(hud->get_stick_plate()->get_jolt(), 0.0);
}

TEST(HudDirector, StreetEventEndsReachTheFaceOnceTheEventsExist) {
    UiFixture ui;
    LogCapture quiet;
    ui.tree.add_app_object(std::make_unique<RunState>());
    auto* layer = ui.add<CanvasLayer>("Interface", 1);
    Hud* hud = layer->make_child<Hud>();
    auto* dir = ui.add<DayDirector>();
    dir->manual_clock = true;
    // The order is the point of this test: at this moment there are no street events to listen to,
    // so the HUD has to link to them later.
    hud->set_minimap_source(dir);  // bound before the encounter page brings the street events
    ASSERT_EQ(dir->get_events(), nullptr);
    auto* page = ui.add<FakeEncounterPage>();
    dir->bind_encounter_page(page);
    ASSERT_NE(dir->get_events(), nullptr);
    // Any finished encounter makes the HUD look for the street events again; the kiosk itself has
    // no meaning here. Without this signal the next one would not reach the face.
    dir->encounter_done.emit("kiosk", "leave");  // every encounter's end looks for them again
    dir->get_events()->finished.emit("garden", "won");
    EXPECT_EQ(hud->get_face()->current(), "grin");
    EXPECT_EQ(hud->get_face()->picture(), "laugh");
}

TEST(HudDirector, TheSkillButtonsReachTheDaysSkillsAndATouchOnThemChargesNoSpin) {
    UiFixture ui;
    LogCapture quiet;
    RunState* run = ui.tree.add_app_object(std::make_unique<RunState>());
    run->skills = {"spin", "tape"};
    auto* layer = ui.add<CanvasLayer>("Interface", 1);
    Hud* hud = layer->make_child<Hud>();
    auto* dir = ui.add<DayDirector>();
    dir->manual_clock = true;
    OrderedDict empty = {{"stretches", 2}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                         {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true}, {"stretch_m", 8.0},
                         {"encounters", OrderedDict::array()}};
    // The day is listed twice because the test starts day 2, and the table needs an entry for it.
    dir->table = OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({empty, empty})}};
    dir->hud = Handle<Hud>(hud);
    dir->start_day(2);
    dir->step(DT);  // the skills link the HUD they find
    hud->spin_pressed.emit();
    EXPECT_TRUE(dir->get_skills()->is_spinning());
    // One hit point left gives the tape something to mend, so that using it succeeds and marks it
    // as spent.
    run->stick_hp = 1;
    hud->tape_pressed.emit();
    EXPECT_TRUE(run->tape_used);

    // A finger down on the pause button: the hold the strike player began is dropped.
    int cancelled = 0;
    dir->strike->spin_charge_cancelled.connect(nullptr, [&] { ++cancelled; });
    // A frame passes before the rectangle is read, so that the layout has put the button in its
    // final place.
    ui.tree.process_frame(DT);
    const CanvasRect pause = hud->get_pause_button()->get_global_rect();
    // Touches arrive in window pixels while the rectangle is in view units, so the centre is
    // multiplied by the view scale.
    const glm::vec2 at = (pause.position + pause.size * 0.5f) * ui.ui->get_view_scale();
    // The strike player hears of the touch first and begins its hold; on_touch then finds the
    // finger on a button and cancels it. A hold ratio of 0 shows that no charge is left behind.
    dir->strike->aim_started(at);
    dir->get_skills()->on_touch(at);
    EXPECT_EQ(cancelled, 1);
    EXPECT_DOUBLE_EQ(dir->strike->hold_ratio(), 0.0);
}

TEST(HudMinimap, ShowsWithARouteInAStoryDayAndItsTapAsksForTheMap) {
    HudFixture f;
    ASSERT_NE(f.hud, nullptr);
    VillageMinimap* mini = f.hud->get_minimap();
    ASSERT_NE(mini, nullptr);
    const VillageMap map = VillageMap::from_json(cross_village_json());
    // The route keeps a pointer to the map, so the map has to be declared first and outlive it.
    const DayRoute route = cross_route(map);
    // Shared with the minimap, so the test can change the route later and the minimap sees it on
    // its next frame.
    auto src = std::make_shared<FakeMapSource>();
    mini->set_map_source(src);
    f.ui.frames(2);
    EXPECT_FALSE(mini->is_visible()) << "no route";
    src->the_route = &route;
    f.ui.frames(2);
    EXPECT_TRUE(mini->is_visible());
    EXPECT_FLOAT_EQ(mini->get_size().x, Hud::MAP_W);
    // The drawing inside is lower than the minimap by the rim at top and bottom and by the
    // caption.
    EXPECT_FLOAT_EQ(mini->get_view()->get_size().y, Hud::MAP_H - 2 * VillageMinimap::RIM - VillageMinimap::CAPTION_H);
    EXPECT_GT(f.hud->news_left(), Hud::EDGE_X) << "the news band makes room";
    f.hud->minimap_hidden = true;  // the encounter panel is open
    f.ui.frames(2);
    // The route is still set, so it is the mode alone that hides the minimap in zen, and going
    // back to the day brings it back.
    EXPECT_FALSE(mini->is_visible());
    f.hud->minimap_hidden = false;
    f.hud->set_mode("zen");
    f.ui.frames(2);
    EXPECT_FALSE(mini->is_visible());
    f.hud->set_mode("day");
    f.ui.frames(2);
    ASSERT_TRUE(mini->is_visible());
    int asked = 0;
    f.hud->map_pressed.connect(f.hud, [&asked] { ++asked; });
    mini->tapped.emit();
    EXPECT_EQ(asked, 1);
}

// The readable-screen check: the HUD walked through a streak with a big score, both buffs,
// both skill buttons, the minimap, a banner and a long spoken line, then the popping
// multiplier, zen and a counted daily run, in both hands, at two phone and two desktop sizes.
// Every text stays inside the view and its panel, the centre's inside its backing, and the
// named panels keep clear of one another.
TEST(HudFit, EveryModeReadsInsideTheViewAtEverySize) {
    using namespace screen_fit;
    // Map and route are made once, outside the loops, and outlive every HUD whose minimap points
    // at them.
    const VillageMap map = VillageMap::from_json(cross_village_json());
    const DayRoute route = cross_route(map);
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1080, 1920}, glm::ivec2{1280, 720},
                                    glm::ivec2{1920, 1080}}) {
        for (const bool lefty : {false, true}) {
            SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y) + (lefty ? " lefty" : ""));
            // A new HUD for each size and hand, so no banner, combo or mode from the combination
            // before can reach this one.
            HudFixture f(window);
            ASSERT_NE(f.hud, nullptr);
            const glm::vec2 view = f.ui.ui->get_view_size();
            f.run->set_setting("lefty", lefty);
            f.run->skills = {"spin", "tape"};
            // The first day on which skills count, so that both skill buttons can show and take up
            // their room.
            f.run->start_day(RunState::SKILL_FROM_DAY);
            f.run->stick_hp = 1;
            f.run->skills_changed.emit();
            auto src = std::make_shared<FakeMapSource>();
            src->the_route = &route;
            f.hud->get_minimap()->set_map_source(src);
            // A long line starts before the minimap shows and narrows the band under it.
            f.hud->get_bubble()->show_line("day_start", "Утро доброе, крапива. Щас познакомимся, кто тут хозяин.", 6.0);
            // 12 clean hits of 900 points make a wide score and a streak text near its longest.
            // The distance to ×3 is 25 - 12 = 13. They also fill the rage meter.
            for (int i = 0; i < 12; ++i) f.run->add_cut(hit(HitOutcome::Clean, 900));
            f.run->apply_find("soda");
            f.run->apply_find("tar");
            f.hud->show_banner("Находка", "Газировка залпом: двадцать секунд бежит быстрее.");
            f.seconds(1.0);
            // These assertions prove that the crowded screen is really there. Hidden parts are
            // skipped by the check, so without them it could pass with little to compare.
            ASSERT_EQ(f.hud->streak_text(), "серия 12 · до ×3 ещё 13");
            ASSERT_TRUE(f.hud->get_minimap()->is_visible());
            ASSERT_TRUE(f.hud->get_bubble()->is_visible());
            ASSERT_TRUE(f.hud->get_tape_button()->is_visible());

            // While it pops, the multiplier may swell over the strip's other lines, never over
            // the pause button or off the view.
            auto check = [&](const std::string& stage, bool popping = false, const std::vector<Named>& extra = {}) {
                SCOPED_TRACE(stage);
                // The layout is brought up to date first, because rectangles read after a change
                // of text could still be the old ones.
                f.ui.ui->layout();
                std::vector<std::string> faults = text_faults(*f.hud, view);
                const CanvasRect back = f.hud->get_centre_back()->get_global_rect();
                for (const char* name : {"Score", "Mult", "Streak"}) {
                    if (popping && std::string(name) == "Mult") continue;
                    const auto* l = dynamic_cast<const Label*>(f.hud->get_centre()->find_child(name, true));
                    // A hidden or empty label has nothing to read, so only labels with text must
                    // lie inside the backing.
                    if (l && l->is_visible_in_tree() && !l->get_text().empty() && !inside(text_rect(*l), back))
                        faults.push_back(std::string(name) + " " + describe(text_rect(*l)) + " leaves the backing " +
                                         describe(back));
                }
                std::vector<Named> panels;
                auto add = [&](const std::string& name, const Control* c) {
                    // Hidden parts are left out. This lets the same list serve the day, zen and
                    // the daily run.
                    if (c && c->is_visible_in_tree()) panels.push_back({name, c->get_global_rect()});
                };
                add("Face", f.hud->get_face());
                add("XpBar", f.hud->get_xp_bar());
                add("Minimap", f.hud->get_minimap());
                add("Stick", f.hud->get_stick_plate());
                add("Coins", f.hud->get_purse());
                add("Spin", f.hud->get_spin_button());
                add("Tape", f.hud->get_tape_button());
                add("Pause", f.hud->get_pause_button());
                add("Banner", f.hud->get_banner());
                add("Exit", f.hud->get_exit_button());
                if (const auto* tag = dynamic_cast<const Label*>(f.hud->find_child("ModeTag", false));
                    tag && tag->is_visible_in_tree())
                    panels.push_back({"ModeTag", text_rect(*tag)});
                if (f.hud->get_centre()->is_visible_in_tree()) {
                    add("CentreBack", f.hud->get_centre_back());
                    add("Chips", f.hud->get_chips());
                    for (const char* name : {"Mult", "Streak"})
                        if (const auto* l = dynamic_cast<const Label*>(f.hud->get_centre()->find_child(name, true));
                            l && !l->get_text().empty())
                            panels.push_back({name, text_rect(*l)});
                }
                if (const SpeechBubble* b = f.hud->get_bubble(); b && b->is_visible_in_tree())
                    add("Bubble", dynamic_cast<const Control*>(b->find_child("Row", false)));
                panels.insert(panels.end(), extra.begin(), extra.end());
                for (const Named& p : panels)
                    if (!inside(p.rect, {{0.0f, 0.0f}, view})) faults.push_back(p.name + " " + describe(p.rect) + " leaves the view");
                // The streak and multiplier lie on their own backing; a popping multiplier may
                // swell over the strip's other lines.
                const auto own = [popping](const std::string& a, const std::string& b) {
                    const bool centre = b == "CentreBack" || b == "Streak" || (popping && b == "Chips");
                    // Only pairs that start from the multiplier or the streak are excused. The
                    // buff row is excused just while the multiplier pops, so at rest it must be
                    // clear of both.
                    return (a == "Mult" || a == "Streak") && centre;
                };
                const std::vector<std::string> covered = overlap_faults(panels, 0.0f, own);
                faults.insert(faults.end(), covered.begin(), covered.end());
                // Faults are collected and reported together, so one run names all the overlaps of
                // a stage and not just the first.
                EXPECT_TRUE(faults.empty()) << joined(faults);
            };
            check("a streak, buffs, a banner and a line with the minimap");
            f.hud->get_bubble()->hide_line("day_start");
            f.seconds(3.5);
            check("after the banner");
            // The multiplier pops at its largest right after a rise.
            for (int i = 0; i < 13; ++i) f.run->add_cut(hit(HitOutcome::Clean, 900));
            // 12 + 13 = 25 cuts have just raised the multiplier to ×3. A single frame leaves it
            // near its largest, which is the moment to measure.
            f.ui.frames(1);
            check("the multiplier popping", true);
            // Tells the HUD that the streak is over without breaking the run's own combo, and then
            // waits for the pop and the change of text to settle.
            f.run->combo_changed.emit(0, 1);
            f.seconds(0.6);
            check("the streak ended");
            // Standing at a fork, buffs running, the hero asks which way: both boards stay clear
            // of each other, of the buff row's seconds and of the rest.
            f.hud->get_bubble()->show_line("fork", "Развилка. Руби куст с той стороны, куда идти.", 6.0);
            f.hud->hold_news("fork", true);
            f.seconds(0.3);
            // The fork stages are about the seconds in the buff row, so both buffs must still be
            // running; about 5.4 s have passed, well within the soda's twenty.
            ASSERT_TRUE(f.run->has_buff("soda") && f.run->has_buff("tar"));
            // The boards belong to the street and not to the HUD, so their projected rectangles
            // are added by hand and compared like any other panel.
            check("at a fork, short boards", false, fork_boards(view, false));
            check("at a fork, long boards", false, fork_boards(view, true));
            f.hud->hold_news("fork", false);
            f.hud->get_bubble()->hide_line("fork");
            f.hud->set_mode("zen");
            f.seconds(0.3);
            check("zen");
            f.hud->set_mode("daily", true);
            // The first tap only arms the button, which brings up its long question. Checking 0.3
            // s later is well inside the three seconds, so the button is at its widest.
            f.hud->get_exit_button()->tapped.emit();
            f.seconds(0.3);
            check("a counted daily run, exit armed");
        }
    }
}
