// The HUD minimap: what lies next on the route, where the dashes stop, which choice and
// meeting marks show, the turned view, what it paints with, and that it repaints only on
// change.
#include <gtest/gtest.h>

#include <cmath>

#include "game/meta/run_state.h"
#include "game/ui/village_minimap.h"
#include "tests/game/ui/fake_map_source.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Checks the minimap in two layers. The first tests call its static functions on small routes and
// compare distances, points and transforms exactly, with no widget involved. The later ones hand a
// widget a fake source that points at a route and run owned by the test; since the widget reads
// through those pointers, changing the route, distance or offer is enough to change its answers.
// The last test counts repaints, so its steps build on one another and must stay in order.
RouteJunction junction(double d, int turn, bool choice = false, int taken = 0) {
    RouteJunction j;
    j.node = "mid";
    j.d = d;
    j.turn = turn;
    // Without options a junction is a plain turn or a straight crossing. With them it is an open
    // choice as long as `taken` is 0.
    if (choice) j.options = {"north", "east"};
    j.taken = taken;
    return j;
}

// Junctions at 30 (straight), 50 (left) and 80 (a choice while `taken` is 0, turning right).
DayRoute three_junctions(int taken = 0) {
    DayRoute r;
    r.length = 100.0;
    r.junctions = {junction(30, 0), junction(50, -1), junction(80, 1, true, taken)};
    return r;
}

}  // namespace

TEST(VillageMinimap, NextOnTheRoute) {
    struct Case {
        int taken;
        double d;
        RouteAhead want;
    };
    const Case cases[] = {
        {0, 0.0, {"turn", -1, 50.0}},      // the straight junction at 30 is passed over
        {0, 49.4, {"turn", -1, 0.6}},
        {0, 49.5, {"choice", 0, 30.5}},    // 0.5 m ahead no longer counts
        {-1, 60.0, {"turn", 1, 20.0}},     // a taken choice that turns shows as the turn
        {-1, 80.0, {"end", 0, 20.0}},
        {-1, 100.0, {"end", 0, 0.0}},
        {-1, 130.0, {"end", 0, 0.0}},      // beyond the length: 0, never negative
    };
    // Reported sides come from the junction's turn, not from the option taken: the choice at 80
    // has `taken` -1 but `turn` 1, and the expected side is 1. From 49.5 the turn at 50 is only
    // 0.5 m off, so the next candidate is the choice, 80 - 49.5 = 30.5 m ahead.
    for (const Case& c : cases) {
        const RouteAhead got = VillageMinimap::next_on(three_junctions(c.taken), c.d);
        EXPECT_EQ(got.kind, c.want.kind) << c.d;
        EXPECT_EQ(got.side, c.want.side) << c.d;
        EXPECT_NEAR(got.m, c.want.m, 1e-9) << c.d;
    }
    DayRoute straight = three_junctions();
    straight.junctions[2].turn = 0;
    straight.junctions[2].taken = 1;
    EXPECT_EQ(VillageMinimap::next_on(straight, 60.0).kind, "end") << "a straight taken choice is skipped";
}

TEST(VillageMinimap, DashesStopAtTheNextOpenChoiceAndMarksStayOneMetrePast) {
    const VillageMap map = VillageMap::from_json(cross_village_json());
    DayRoute r = cross_route(map);
    // The route has its one choice at 60 m and ends at 84 m. While the choice is open and still
    // ahead it cuts the dashes; standing on it, or having taken it, lets them run to the end.
    EXPECT_DOUBLE_EQ(VillageMinimap::plan_end(r, 10.0), 60.0);
    EXPECT_DOUBLE_EQ(VillageMinimap::plan_end(r, 60.0), 84.0) << "strictly beyond d";
    EXPECT_EQ(VillageMinimap::choices(r, 60.5).size(), 1u);
    EXPECT_EQ(VillageMinimap::choices(r, 60.9).size(), 1u);
    // The limit itself is excluded: at 60.9 the mark is 0.9 m behind and stays, at exactly 1 m
    // behind it goes.
    EXPECT_TRUE(VillageMinimap::choices(r, 61.0).empty());
    EXPECT_EQ(VillageMinimap::choices(r, 0.0)[0], (MapPoint{0.0, 0.0}));
    r.junctions[0].taken = 1;
    EXPECT_DOUBLE_EQ(VillageMinimap::plan_end(r, 10.0), 84.0);
    EXPECT_TRUE(VillageMinimap::choices(r, 10.0).empty());
}

TEST(VillageMinimap, MeetingsShowWithinOneMetreRightOfTheRoute) {
    const VillageMap map = VillageMap::from_json(cross_village_json());
    const DayRoute r = cross_route(map);
    FakeMapSource src;
    src.the_route = &r;
    src.met = {{"kiosk", 70.0}, {"grandpa", 20.0}};
    // One metre of reach ends at 69.9, just short of the kiosk at 70. At 69.0 below, the reach is
    // exactly 70 and the kiosk shows, so this limit is included.
    src.d = 68.9;
    std::vector<MetMark> marks = VillageMinimap::met_marks(src);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].who, "grandpa");
    // The route starts 60 m south of the crossing, so 20 m along it is at y = 40. The 2.4 is the
    // sideways shift off the route; y grows southwards, which is why the same shift is added to y
    // on the eastward leg.
    EXPECT_NEAR(marks[0].pos.x, 2.4, 1e-9) << "walking north the right is east";
    EXPECT_NEAR(marks[0].pos.y, 40.0, 1e-9);
    src.d = 69.0;
    marks = VillageMinimap::met_marks(src);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].who, "kiosk") << "in the log's order";
    EXPECT_NEAR(marks[0].pos.x, 10.0, 1e-9);
    EXPECT_NEAR(marks[0].pos.y, 2.4, 1e-9) << "walking east the right is south";
    src.the_route = nullptr;
    EXPECT_TRUE(VillageMinimap::met_marks(src).empty());
}

TEST(VillageMinimap, ViewPutsTheWalkerLowAndHisViewUp) {
    const glm::vec2 view{208.0f, 192.0f};
    // The view's width always spans 96 m, about 2.17 px per metre. The walker stands at 66 % of
    // the height, 126.7 px down, so the point 10 m ahead lies at about 105 px.
    const float k = 208.0f / 96.0f;
    const MapPoint walker{10.0, 20.0};
    // Looking west (heading +π/2): the map point 10 m west lies straight above him.
    const Transform2D xf = VillageMinimap::view_xform(view, walker, 1.5707963);
    const glm::vec2 at = xf.xform({10.0f, 20.0f});
    EXPECT_NEAR(at.x, 104.0f, 1e-3f);
    EXPECT_NEAR(at.y, 192.0f * 0.66f, 1e-3f);
    const glm::vec2 ahead = xf.xform({0.0f, 20.0f});
    EXPECT_NEAR(ahead.x, 104.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 192.0f * 0.66f - 10.0f * k, 1e-3f);
    EXPECT_NEAR(MapArt::scale_of(xf), k, 1e-5f);
}

TEST(VillageMinimap, WithoutARouteItHasNothingToSay) {
    UiFixture ui;
    auto* mini = ui.add<VillageMinimap>();
    EXPECT_FALSE(mini->is_visible()) << "made hidden";
    EXPECT_EQ(mini->get_tooltip_text(), "Карта посёлка");
    EXPECT_EQ(mini->get_default_cursor_shape(), CursorShape::PointingHand);
    EXPECT_FALSE(mini->has_route());
    EXPECT_FALSE(mini->next_thing());
    EXPECT_EQ(mini->next_text(), "");
    auto src = std::make_shared<FakeMapSource>();
    // A source may be present and still have no route; the widget must treat that like having no
    // source at all and give empty options.
    mini->set_map_source(src);
    EXPECT_FALSE(mini->has_route()) << "a straight day";
    EXPECT_TRUE(mini->view_options().done.empty());
    mini->set_source(nullptr);
    EXPECT_EQ(mini->get_map_source(), nullptr);
}

TEST(VillageMinimap, NextTextInWords) {
    UiFixture ui;
    auto* mini = ui.add<VillageMinimap>();
    const VillageMap map = VillageMap::from_json(cross_village_json());
    DayRoute r = cross_route(map);
    auto src = std::make_shared<FakeMapSource>();
    src->the_route = &r;
    mini->set_map_source(src);
    struct Case {
        int taken;
        double d;
        const char* text;
    };
    // Distances are rounded to whole metres: 60 - 10.4 = 49.6 reads 50 and 60 - 10.6 = 49.4 reads
    // 49. Past the turn the 84 m length counts, so at 70 there are 14 left.
    const Case cases[] = {{0, 10.4, "Выбор дороги, 50 м"}, {1, 10.6, "Направо, 49 м"}, {1, 70.0, "До конца, 14 м"}};
    for (const Case& c : cases) {
        r.junctions[0].taken = c.taken;
        src->d = c.d;
        EXPECT_EQ(mini->next_text(), c.text);
    }
    // `taken` is still 1 from the last case, so the junction reads as a turn, and its new
    // direction alone changes the word to left.
    r.junctions[0].turn = -1;
    src->d = 0.0;
    EXPECT_EQ(mini->next_text(), "Налево, 60 м");
}

TEST(VillageMinimap, PaintsEveryStreetFullWithTheDaysRouteAndOffer) {
    UiFixture ui;
    auto* mini = ui.add<VillageMinimap>();
    const VillageMap map = VillageMap::from_json(cross_village_json());
    const DayRoute r = cross_route(map);
    RunState run;
    run.map_places = {"home"};
    auto src = std::make_shared<FakeMapSource>();
    src->the_route = &r;
    src->d = 30.0;
    src->the_run = &run;
    src->met = {{"grandpa", 20.0}, {"kiosk", 70.0}};
    mini->set_map_source(src);

    TownDrawOptions opt = mini->view_options();
    EXPECT_FALSE(opt.known) << "every street full";
    ASSERT_TRUE(opt.places);
    EXPECT_EQ(*opt.places, std::vector<std::string>{"home"});
    EXPECT_TRUE(opt.options.empty());
    ASSERT_EQ(opt.done.size(), 2u);
    EXPECT_EQ(opt.plan.back(), (MapPoint{0.0, 0.0})) << "the dashes stop at the choice";
    EXPECT_EQ(opt.choices.size(), 1u);
    // At 30 m the meeting at 20 is behind the walker and shows, while the one at 70 is still ahead
    // and must not be given away.
    EXPECT_EQ(opt.met.size(), 1u);
    EXPECT_TRUE(opt.bold_plan);
    EXPECT_FALSE(opt.names);
    EXPECT_EQ(opt.icon_px, 15.0f);
    EXPECT_NE(opt.font, nullptr);

    src->offer = {.d = 58.0, .left = "north", .right = "east"};
    EXPECT_TRUE(mini->view_options().options.empty()) << "a plain fork offer names no streets";
    // The offer has to point at a junction of the route before its two streets are passed on as
    // options; the names alone, as above, are not enough.
    src->offer.j = 0;
    EXPECT_EQ(mini->view_options().options, (std::vector<std::string>{"north", "east"}));
    src->the_run = nullptr;
    EXPECT_FALSE(mini->view_options().places) << "without a run state every place is seen";
}

TEST(VillageMinimap, RepaintsOnlyWhenItsKeyOrCaptionChanges) {
    UiFixture ui;
    auto* mini = ui.add<VillageMinimap>();
    mini->set_size({220.0f, 270.0f});
    const VillageMap map = VillageMap::from_json(cross_village_json());
    const DayRoute r = cross_route(map);
    auto src = std::make_shared<FakeMapSource>();
    src->the_route = &r;
    src->d = 10.0;
    src->point = {0.0, 50.0};
    mini->set_map_source(src);
    mini->show();
    // A frame lets the widget notice the change and ask for a repaint; the draw counters move only
    // when the draw list is built, so both calls are needed.
    auto step = [&] {
        ui.frames(1);
        ui.ui->build_draw_list();
    };
    step();
    const int views = mini->get_view()->get_draw_count();
    const int captions = mini->get_caption()->get_draw_count();
    EXPECT_GE(views, 1);
    ASSERT_TRUE(mini->caption_shown());
    EXPECT_EQ(mini->caption_shown()->kind, "choice");

    // The view is 208 px across 96 m: a pixel is 0.46 m.
    struct Move {
        // `dy` is added to the walker's position, while `heading` and `d` are set outright. `view`
        // and `caption` tell which of the two parts must repaint.
        double dy, heading, d;
        bool fork, met;
        bool view, caption;
    };
    // Changes are measured from the last painted state, not the last frame: 0.2 m and then 0.3 m
    // make 0.5 m, about 1.08 px, and only then the view repaints. Likewise 6.29 is 0.007 past a
    // full turn, under a degree from the painted 0.02. The caption waits too, since 49.5 m still
    // rounds to 50.
    const Move moves[] = {
        {-0.2, 0.0, 10.2, false, false, false, false},   // 0.43 px: the map stays
        {-0.3, 0.0, 10.5, false, false, true, false},    // 1.08 px from the last painted place
        {0.0, 0.01, 10.5, false, false, false, false},   // a turn of the head under a degree
        {0.0, 0.02, 10.5, false, false, true, false},    // past a degree
        {0.0, 6.29, 10.5, false, false, false, false},   // the same heading a turn later
        {0.0, 6.29, 10.5, true, false, true, false},     // an offer appears
        {0.0, 6.29, 10.6, true, false, false, true},     // 49.4 m rounds to 49
        {0.0, 6.29, 10.6, true, true, true, false},      // someone met, however close
    };
    int want_views = views, want_captions = captions;
    for (const Move& m : moves) {
        src->point.y += m.dy;
        src->heading = m.heading;
        src->d = m.d;
        src->offer = m.fork ? ForkOffer{.d = 58.0, .left = "north", .right = "east", .j = 0} : ForkOffer{};
        if (m.met) src->met.push_back({"grandpa", 10.55});
        step();
        // The flags add 0 or 1 to running totals, so a repaint too many or too few also shows in
        // the rows after it.
        want_views += m.view;
        want_captions += m.caption;
        EXPECT_EQ(mini->get_view()->get_draw_count(), want_views) << m.d;
        EXPECT_EQ(mini->get_caption()->get_draw_count(), want_captions) << m.d;
    }
    // Hidden, it does nothing; shown again it repaints once.
    mini->hide();
    // 5 m is nearly 11 px, far beyond the one pixel that would repaint a visible map, so the
    // unchanged count is due to the widget being hidden.
    src->point.y -= 5.0;
    step();
    EXPECT_EQ(mini->get_view()->get_draw_count(), want_views);
    mini->show();
    step();
    EXPECT_GT(mini->get_view()->get_draw_count(), want_views);
}
