// The village map page: its three kinds with their texts, the preview's 4 s, closing and
// `closed`, the known places line, the fitted north-up transform and what each kind paints.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/ui/containers.h"
#include "game/run/day_route.h"
#include "game/ui/tap_button.h"
#include "game/ui/village_map_page.h"
#include "game/ui/village_minimap.h"
#include "tests/game/ui/fake_map_source.h"
#include "tests/game/ui/page_fixture.h"

namespace {

// Opens the village map page in one kind after another and checks the state, geometry and drawing
// that follow. The fixture owns a small crossroads village, a route over it and a fake source
// pointing at that route and the run, so a test changes what the page sees by altering the source
// or the run and opening the page again. Its `closed` counter is fed by the page's signal, which
// tells a real close from a plain hide. Early tests compare exact numbers on the small village;
// later ones lay out the shipped village in several window sizes and compare label boxes with what
// else is drawn. There the layout must run before the map's size is read, because the fitted
// transform is derived from it.
struct MapPageFixture : PageFixture {
    VillageMap map = VillageMap::from_json(cross_village_json());
    // Members are initialised in the order they are declared, so `map` has to stay above `route`,
    // which is built from it.
    DayRoute route = cross_route(map);
    std::shared_ptr<FakeMapSource> src = std::make_shared<FakeMapSource>();
    VillageMapPage* page = nullptr;
    int closed = 0;
    MapPageFixture() {
        page = add<VillageMapPage>();
        page->village = &map;
        page->run = run;
        page->closed.connect(page, [this] { ++closed; });
        src->the_route = &route;
        src->the_run = run;
        // 30 m is short of the crossing's choice at 60 m on this 84 m route, so the day map and
        // the preview end their dashes at different points.
        src->d = 30.0;
    }
};

}  // namespace

TEST(VillageMapPage, KindsAndTheirTexts) {
    MapPageFixture f;
    EXPECT_FALSE(f.page->is_visible()) << "hidden at first";
    struct Case {
        VillageMapPage::Kind kind;
        const char* head;
        const char* legend_start;
        const char* button;
    };
    const Case cases[] = {
        {VillageMapPage::Kind::Preview, "Сегодня идём так", "Пунктир — дорога на сегодня.", "Идём"},
        {VillageMapPage::Kind::Day, "Карта посёлка", "Красная линия — где Серёга прошёл сегодня", "Назад"},
        {VillageMapPage::Kind::Profile, "Карта посёлка", "Здесь улицы, которые Серёга уже прошёл", "Назад"},
    };
    // The kinds are opened one over another with no close between them, so each opening has to
    // replace the head, legend, button and source left by the one before.
    for (const Case& c : cases) {
        if (c.kind == VillageMapPage::Kind::Preview) f.page->open_preview(f.src);
        if (c.kind == VillageMapPage::Kind::Day) f.page->open_day(f.src);
        if (c.kind == VillageMapPage::Kind::Profile) f.page->open_profile(f.run);
        EXPECT_TRUE(f.page->is_visible());
        EXPECT_EQ(f.page->kind(), c.kind);
        EXPECT_EQ(f.page->is_preview(), c.kind == VillageMapPage::Kind::Preview);
        EXPECT_EQ(f.page->head_text(), c.head);
        // `rfind` with position 0 can match only at the very start, so this is a prefix test; the
        // rest of the legend may change without breaking it.
        EXPECT_EQ(f.page->legend_text().rfind(c.legend_start, 0), 0u) << f.page->legend_text();
        EXPECT_EQ(f.page->get_button()->get_text(), c.button);
        // Profile comes last on purpose of this check: the day map has just set a source, and
        // opening the profile must drop it rather than keep drawing from it.
        EXPECT_EQ(f.page->get_source() != nullptr, c.kind != VillageMapPage::Kind::Profile);
    }
}

TEST(VillageMapPage, PreviewClosesAfterFourSecondsOrOnItsButton) {
    MapPageFixture f;
    f.page->open_preview(f.src);
    f.page->tick(3.9);
    EXPECT_TRUE(f.page->is_visible());
    EXPECT_EQ(f.closed, 0);
    // 3.9 s and 0.1 s add up to the limit, so the page has to close on reaching 4.0 s and not only
    // on passing it.
    f.page->tick(0.1);
    EXPECT_FALSE(f.page->is_visible()) << "closed at 4.0 s";
    EXPECT_EQ(f.closed, 1);
    // Neither more time nor an explicit `close()` may emit again on a hidden page; otherwise
    // whoever waits for the signal would go on twice.
    f.page->tick(1.0);
    f.page->close();
    EXPECT_EQ(f.closed, 1) << "nothing more once hidden";

    f.page->open_day(f.src);
    // 10 s is well past the preview's limit. The same page object was a preview a moment ago, so
    // this also shows that its countdown does not carry over into the day map.
    f.page->tick(10.0);
    EXPECT_TRUE(f.page->is_visible()) << "the day map waits for its button";
    f.tap(f.page->get_button());
    EXPECT_FALSE(f.page->is_visible());
    EXPECT_EQ(f.closed, 2);

    f.page->open_preview(f.src);
    f.tap(f.page->get_button());
    EXPECT_EQ(f.closed, 3) << "\"Идём\" ends the preview at once";
    f.page->open_profile(f.run);
    // `hide()` changes visibility alone, so the counter stays at 3; a caller that needs the signal
    // has to go through `close()` or the button.
    f.page->hide();
    EXPECT_EQ(f.closed, 3) << "hiding directly emits nothing";
}

TEST(VillageMapPage, KnownPlacesCountOnlyTheMapsPlaces) {
    const VillageMap map = VillageMap::from_json(cross_village_json());
    RunState run;
    EXPECT_EQ(VillageMapPage::places_line(map, &run), "Знакомых мест пока нет: всё впереди.");
    // The second id is not a place of this map, so it must not raise the count to 3. The ids are
    // also given with the kiosk first, while the expected line names the home first: the order is
    // the map's, not the run's.
    run.map_places = {"kiosk", "j_somewhere_else", "home"};
    EXPECT_EQ(VillageMapPage::places_line(map, &run), "Знакомые места (2 из 3): Дом, Киоск.");
    // A null run means no filter at all, so all three places count as known. It is not the same as
    // a run with an empty list, which gives the "none yet" sentence above.
    EXPECT_EQ(VillageMapPage::places_line(map, nullptr), "Знакомые места (3 из 3): Дом, Киоск, Перекрёсток.");
    // A map without places falls back to the same sentence even with no filter, instead of
    // printing "0 из 0" with an empty list.
    EXPECT_EQ(VillageMapPage::places_line(VillageMap{}, nullptr), "Знакомых мест пока нет: всё впереди.");

    MapPageFixture f;
    f.run->map_places = {"kiosk"};
    f.page->open_profile(f.run);
    EXPECT_EQ(f.page->places_text(), "Знакомые места (1 из 3): Киоск.");
}

TEST(VillageMapPage, TheMapIsFittedCentredAndNorthUp) {
    // The growth is 34 m on every side plus 18 m more at the top: 300 + 68 = 368 wide and 200 + 68
    // + 18 = 286 high, starting at -200 - 34 = -234 and -100 - 34 - 18 = -152.
    const VillageMap map = VillageMap::from_json(cross_village_json());
    // Nodes span x -200..100 and y -100..100; grown: 368 × 286 m from (-234, -152).
    const Transform2D xf = VillageMapPage::page_xform(map, {1000.0f, 1000.0f});
    // Width is the tighter side here: 1000 / 368 is about 2.72 px per metre, against 1000 / 286,
    // about 3.50, for the height. The smaller scale wins, so the whole map fits.
    const float k = 1000.0f / 368.0f;
    EXPECT_NEAR(MapArt::scale_of(xf), k, 1e-4f);
    EXPECT_TRUE(xf.is_axis_aligned());
    // These are opposite corners of the grown map. Across they must touch both edges of the
    // canvas; down, 286 m take about 777 px, which leaves some 111 px above and the same below.
    const glm::vec2 top_left = xf.xform({-234.0f, -152.0f});
    const glm::vec2 bottom_right = xf.xform({134.0f, 134.0f});
    EXPECT_NEAR(top_left.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bottom_right.x, 1000.0f, 1e-2f);
    EXPECT_NEAR(top_left.y, 1000.0f - bottom_right.y, 1e-2f) << "centred";
    // With no nodes there are no bounds to fit, yet the transform still has to be usable: the
    // origin lands in the middle of the 1000 px width rather than at infinity or NaN.
    const Transform2D empty = VillageMapPage::page_xform(VillageMap{}, {1000.0f, 500.0f});
    EXPECT_NEAR(empty.xform({0.0f, 0.0f}).x, 500.0f, 1e-3f) << "an empty map stays finite";
}

TEST(VillageMapPage, WhatEachKindPaints) {
    MapPageFixture f;
    f.run->map_streets = {"west"};
    f.run->map_places = {"home"};

    f.page->open_profile(f.run);
    // The argument is the scale in pixels per metre. Text and icons grow with it but are held
    // between limits, which the values 1, 3 and 9 probe from below, within and above.
    TownDrawOptions opt = f.page->map_options(3.0f);
    EXPECT_EQ(opt.known, std::optional<std::vector<std::string>>(std::vector<std::string>{"west"}));
    EXPECT_EQ(opt.places, std::optional<std::vector<std::string>>(std::vector<std::string>{"home"}));
    EXPECT_TRUE(opt.names);
    EXPECT_EQ(opt.px, 39) << "13 k cut to a whole number";
    EXPECT_FLOAT_EQ(opt.icon_px, 27.0f);
    EXPECT_TRUE(opt.done.empty());
    // At a scale of 1 the name size would be 13 px and is raised to 28; at 9 it would be 117 and
    // is held at 44. Icons follow 9 px per metre in the same way: 9 becomes 16 and 81 becomes 30.
    EXPECT_EQ(f.page->map_options(1.0f).px, 28);
    EXPECT_EQ(f.page->map_options(9.0f).px, 44);
    EXPECT_FLOAT_EQ(f.page->map_options(1.0f).icon_px, 16.0f);
    EXPECT_FLOAT_EQ(f.page->map_options(9.0f).icon_px, 30.0f);

    f.page->open_day(f.src);
    opt = f.page->map_options(3.0f);
    // The run's own streets come first and the route's follow, so the comparison fixes the order
    // as well as the contents.
    EXPECT_EQ(*opt.known, (std::vector<std::string>{"west", "home", "east"})) << "walked plus today's";
    EXPECT_EQ(opt.plan.back(), (MapPoint{0.0, 0.0})) << "the day map's dashes stop at the choice";
    EXPECT_EQ(opt.choices.size(), 1u);
    EXPECT_TRUE(opt.options.empty());
    EXPECT_FALSE(opt.bold_plan);

    f.page->open_preview(f.src);
    opt = f.page->map_options(3.0f);
    // The route is 84 m long and turns at 60 m, so its end lies 24 m east of the crossing at the
    // origin. The preview shows it whole, although the choice at the crossing is still open.
    EXPECT_EQ(opt.plan.back(), (MapPoint{24.0, 0.0})) << "the preview's run to the route's end";

    // The fixture's run still lists "west" as walked, so its absence from the expected streets
    // shows that a page opened from a source takes the run from that source.
    f.src->the_run = nullptr;
    f.page->open_preview(f.src);
    opt = f.page->map_options(3.0f);
    EXPECT_EQ(*opt.known, (std::vector<std::string>{"home", "east"})) << "only the route's streets";
    EXPECT_FALSE(opt.places);

    // Now the source has neither run nor route. `known` must then be unset, which leaves the
    // streets unfiltered; an empty list would instead mean that no street is known.
    f.src->the_route = nullptr;
    f.page->open_day(f.src);
    opt = f.page->map_options(3.0f);
    EXPECT_TRUE(opt.plan.empty()) << "a route gone draws no route";
    EXPECT_FALSE(opt.known);

    // Sizes come from the layout and the draw count from building the draw list, so both have to
    // run before the two checks below. The page is also painted here without a route, which must
    // not fail.
    f.ui->layout();
    f.ui->build_draw_list();
    EXPECT_GE(f.page->get_map()->get_size().y, VillageMapPage::MAP_MIN_H);
    EXPECT_GE(f.page->get_map()->get_draw_count(), 1);
}

TEST(VillageMapPage, NamesOnTheShippedMapNeverOverlapAndStayOnTheCard) {
    const VillageMap& village = VillageMap::shared();
    ASSERT_FALSE(village.is_empty());
    // A label is identified by its name together with its street's direction. Streets that share a
    // name and run the same way need one label between them, while the same name on a crossing
    // direction is a separate entry.
    std::set<std::pair<std::string, std::pair<int, int>>> pairs;
    for (const std::string& id : village.street_ids)
        if (const VillageStreet* st = village.find_street(id); st && st->name)
            pairs.insert({*st->name, {st->dir.x, st->dir.y}});
    for (const glm::ivec2 window : {glm::ivec2{1080, 1920}, glm::ivec2{1920, 1080}}) {
        PageFixture f(window);
        auto* page = f.add<VillageMapPage>();
        page->open_profile(f.run);
        f.ui->layout();
        const glm::vec2 size = page->get_map()->get_size();
        const Transform2D xf = VillageMapPage::page_xform(village, size);
        // Labels are asked for with the same transform and scale that the page would use for this
        // canvas size, so the boxes are in the map's own pixels and can be compared with `size`.
        const auto labels = MapArt::street_labels(village, xf, page->map_options(MapArt::scale_of(xf)));
        // A north-up grid map: every label lies along an axis, so its box's bounds are the box.
        std::vector<CanvasRect> boxes;
        std::set<std::pair<std::string, std::pair<int, int>>> written;
        for (const StreetLabel& l : labels) {
            // The remainder after whole quarter turns must be about zero, so only 0 and ±90° pass.
            // The next check then rules out 180°, at which a name would stand on its head.
            EXPECT_NEAR(std::remainder(l.angle, 1.5707963f), 0.0f, 1e-4f) << l.text;
            EXPECT_LE(std::fabs(l.angle), 1.5708f) << l.text << ": never upside down";
            const VillageStreet* st = village.find_street(l.street);
            ASSERT_NE(st, nullptr);
            // `insert` reports false for an entry that is already there, so a second label for the
            // same name and direction fails.
            EXPECT_TRUE(written.insert({l.text, {st->dir.x, st->dir.y}}).second) << l.text << " twice";
            glm::vec2 lo = l.box[0], hi = l.box[0];
            for (glm::vec2 p : l.box) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            EXPECT_TRUE(lo.x >= 0.0f && lo.y >= 0.0f && hi.x <= size.x && hi.y <= size.y) << l.text << " off the map";
            boxes.push_back({lo, hi - lo});
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const CanvasRect o = boxes[i].intersection(boxes[j]);
                // Two boxes overlap only if their intersection has extent both ways. Boxes that
                // merely share an edge give a zero side and pass, and 0.01 px absorbs rounding.
                EXPECT_TRUE(o.size.x < 0.01f || o.size.y < 0.01f)
                    << labels[i].text << " overlaps " << labels[j].text << " at " << window.x << "x" << window.y;
            }
        // Overlap is not mended by dropping names: most streets keep theirs.
        EXPECT_GE(2 * labels.size(), pairs.size()) << labels.size() << " of " << pairs.size();
    }
}

// The walker's disc and the word "Дом" are drawn over the names: on the shipped map the names
// keep clear of them wherever the walker stands along a day's route, in either orientation.
TEST(VillageMapPage, NamesKeepClearOfTheWalkerAndTheHomeWord) {
    const VillageMap& village = VillageMap::shared();
    ASSERT_FALSE(village.is_empty());
    // The length asked for is 72 + 288 + 24 = 384 m. The last argument is fixed, so repeated runs
    // walk the same route and a failure can be reproduced.
    DayRoute route = DayRoute::make(village, 4, 72.0 + 6 * 48.0 + 24.0, 1985);
    ASSERT_FALSE(route.is_empty());
    route.prepare_all();
    auto src = std::make_shared<FakeMapSource>();
    src->the_route = &route;
    // Labels and marks come as four corners. Turning them into upright rectangles loses nothing
    // while they lie along the axes; for a slanted box the result would be larger than the box
    // itself.
    auto bounds = [](const std::array<glm::vec2, 4>& box) {
        glm::vec2 lo = box[0], hi = box[0];
        for (glm::vec2 p : box) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return CanvasRect{lo, hi - lo};
    };
    for (const glm::ivec2 window : {glm::ivec2{1080, 1920}, glm::ivec2{1920, 1080}}) {
        PageFixture f(window);
        auto* page = f.add<VillageMapPage>();
        // The source outlives the fixture built for each window, so it must be given the new
        // fixture's run before the page opens.
        src->the_run = f.run;
        page->open_day(src);
        f.ui->layout();
        const Transform2D xf = VillageMapPage::page_xform(village, page->get_map()->get_size());
        for (double d = 0.0; d <= route.length; d += 12.0) {
            // The page is opened once and only the distance moves. The marks and the options are
            // fetched again after each change, so the names are placed anew around the walker at
            // every 12 m.
            src->d = d;
            const std::vector<std::array<glm::vec2, 4>> marks = page->mark_boxes(xf);
            ASSERT_EQ(marks.size(), 2u) << "the walker and the word";
            for (const StreetLabel& l : MapArt::street_labels(village, xf, page->map_options(xf)))
                for (size_t m = 0; m < marks.size(); ++m) {
                    const CanvasRect o = bounds(l.box).intersection(bounds(marks[m]));
                    // Up to half a pixel of contact is let through here, and the overlap must
                    // exceed that in both directions to count.
                    EXPECT_TRUE(o.size.x < 0.5f || o.size.y < 0.5f)
                        << l.text << " under " << (m == 0 ? "the walker" : "\"Дом\"") << " at " << d << " m, "
                        << window.x << "x" << window.y;
                }
        }
    }
}

TEST(VillageMapPage, TheRiverStaysInsideTheCard) {
    // The river runs on 40 m past its open ends, further than the map's margin.
    PageFixture f;
    auto* page = f.add<VillageMapPage>();
    page->open_profile(f.run);
    f.frames(30);  // past the fade-in
    const CanvasDrawList& list = f.ui->build_draw_list();
    const CanvasRect card = page->get_card()->get_global_rect();
    int water = 0;  // batches holding river
    for (const CanvasBatch& b : list.batches()) {
        bool river = false;
        // A batch may mix shapes, so its vertices are searched through the index buffer until one
        // has the water colour. Only red, green and blue are compared, within 0.01; alpha is
        // ignored.
        for (uint32_t i = 0; i < b.index_count && !river; ++i) {
            const glm::vec4 c = unpack_color(list.vertices()[list.indices()[b.first_index + i]].color);
            river = glm::length(glm::vec3(c) - glm::vec3(MapArt::WATER)) < 0.01f;
        }
        if (!river) continue;
        ++water;
        // This has to be an ASSERT, since the lines below dereference the clip rectangle. The clip
        // is compared instead of the vertices, because the river's own shape may reach past the
        // card.
        ASSERT_TRUE(b.clip) << "an unclipped river";
        EXPECT_GE(b.clip->position.x, card.position.x);
        EXPECT_GE(b.clip->position.y, card.position.y);
        EXPECT_LE(b.clip->end().x, card.end().x);
        EXPECT_LE(b.clip->end().y, card.end().y);
    }
    // Without this the test would pass on a page with no river at all, as the checks above sit
    // inside a loop that skips batches without water.
    EXPECT_GT(water, 0) << "the river is drawn";
}

// What a player reads on the shipped map, in every kind of page, on a phone held either way
// and on a small one: no name runs end to end into the next one on its line (less than an em
// between them reads as one name), none lies under a place icon, a person met, a choice mark,
// the walker or the word "Дом", which would hide it, and no name is left out that has a free
// stretch of its street to be written beside.
TEST(VillageMapPage, NamesOnTheShippedMapReadApartInTheOpenAndNoneIsLeftOutWithRoom) {
    const VillageMap& village = VillageMap::shared();
    ASSERT_FALSE(village.is_empty());
    std::set<std::string> names;
    for (const std::string& id : village.street_ids)
        if (const VillageStreet* st = village.find_street(id); st && st->name) names.insert(*st->name);
    DayRoute route = DayRoute::make(village, 4, 72.0 + 6 * 48.0 + 24.0, 1985);
    ASSERT_FALSE(route.is_empty());
    route.prepare_all();
    auto src = std::make_shared<FakeMapSource>();
    src->the_route = &route;
    src->met = {{"grandpa", 60.0}, {"kiosk", 120.0}, {"geese", 300.0}};
    Font* font = game_font().get();
    ASSERT_NE(font, nullptr);

    struct Written {
        std::string text;
        float size;
        CanvasRect letters;
        bool across;  // runs up or down the screen
    };
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1280, 720}, glm::ivec2{360, 640}})
        for (const std::string kind : {"profile", "preview", "day"}) {
            PageFixture f(window);
            f.run->map_streets = {"sadovaya", "tsentralnaya", "lenina", "pochtovy", "shkolnaya", "klubny"};
            f.run->map_places = {"home", "bench", "kiosk"};
            src->the_run = f.run;
            // On the day map 130 m is past the meetings at 60 and 120 m but short of the geese at
            // 300 m, so it has both walked and unwalked stretches. The other kinds stand at 0.
            src->d = kind == "day" ? 130.0 : 0.0;
            auto* page = f.add<VillageMapPage>();
            if (kind == "profile") page->open_profile(f.run);
            else if (kind == "day") page->open_day(src);
            else page->open_preview(src);
            f.ui->layout();
            const glm::vec2 size = page->get_map()->get_size();
            const Transform2D xf = VillageMapPage::page_xform(village, size);
            const TownDrawOptions opt = page->map_options(xf);
            PenRecorder pen;
            // The town is drawn into a recorder instead of the canvas, so the test reads the very
            // texts, sizes and angles that would be painted, not a separate list of labels.
            MapArt::draw_town(pen, village, xf, opt);
            const std::string view = kind + " " + std::to_string(window.x) + "x" + std::to_string(window.y);

            // The street names are the outlined texts; on a north-up map each runs along an axis.
            std::vector<Written> written;
            for (const PenOp& op : pen.of("text")) {
                if (op.outline <= 0.0f) continue;
                const Transform2D at = Transform2D::translation(op.points[0]) * Transform2D::rotation(op.angle);
                // A text's local box runs from the ascent above its baseline to the descent below,
                // and from its start to its measured width. Rotation and then translation carry it
                // onto the map.
                const glm::vec2 lo = op.baseline - glm::vec2(0.0f, font->get_ascent(op.size));
                const glm::vec2 hi = op.baseline + glm::vec2(font->measure(op.text, op.size), font->get_descent(op.size));
                const glm::vec2 p = at.xform(lo), q = at.xform(hi);
                // A quarter turn swaps which corner is the lower one, so the minimum and maximum
                // are taken again after the transform.
                const glm::vec2 a = glm::min(p, q), b = glm::max(p, q);
                written.push_back({op.text, op.size, {a, b - a}, std::fabs(std::sin(op.angle)) > 0.5f});
                EXPECT_TRUE(a.x >= 0.0f && a.y >= 0.0f && b.x <= size.x && b.y <= size.y)
                    << op.text << " off the map, " << view;
                EXPECT_GE(op.size, static_cast<float>(MapArt::NAME_MIN_PX)) << op.text << ", " << view;
            }
            // Names are gathered as text, so a name that belongs to several streets counts as
            // shown once it is written beside one of them.
            std::set<std::string> shown;
            for (const Written& n : written) shown.insert(n.text);

            for (size_t i = 0; i < written.size(); ++i)
                for (size_t j = i + 1; j < written.size(); ++j) {
                    const Written &p = written[i], &q = written[j];
                    const CanvasRect o = p.letters.intersection(q.letters);
                    EXPECT_FALSE(o.size.x > 0.01f && o.size.y > 0.01f) << p.text << " over " << q.text << ", " << view;
                    if (p.across != q.across) continue;
                    const int along = p.across ? 1 : 0, side = 1 - along;
                    // Two names share a line when their extents across the reading direction
                    // overlap, even partly; parallel names on different streets are left out of
                    // the gap check.
                    const bool one_line = p.letters.position[side] < q.letters.end()[side] &&
                                          q.letters.position[side] < p.letters.end()[side];
                    if (!one_line) continue;
                    // One of the two differences is negative, so the larger is the true gap. For
                    // letters at 10..60 and 80..120 they are 80 - 60 = 20 and 10 - 120 = -110,
                    // giving 20.
                    const float gap = std::max(q.letters.position[along] - p.letters.end()[along],
                                               p.letters.position[along] - q.letters.end()[along]);
                    EXPECT_GE(gap, std::max(p.size, q.size)) << p.text << " runs into " << q.text << ", " << view;
                }

            // What lies over a name or would be hidden under it.
            struct Disc {
                glm::vec2 c;
                float r;
                std::string what;
            };
            std::vector<Disc> discs;
            // Pins of all the village's places are included, even where the run knows only three
            // of them, so names must leave room for places not yet discovered too.
            for (const std::string& id : village.place_ids)
                discs.push_back({xf.xform(glm::vec2(village.places.at(id).pos)), opt.icon_px + 2.0f, "the pin of " + id});
            for (const MetMark& m : opt.met)
                discs.push_back({xf.xform(glm::vec2(m.pos)), 0.8f * opt.icon_px + 2.5f, m.who});
            for (const MapPoint& c : opt.choices)
                discs.push_back({xf.xform(glm::vec2(c)), 0.95f * MapArt::street_width(MapArt::scale_of(xf)), "a choice mark"});
            const auto marks = page->mark_boxes(xf);
            for (const Written& n : written) {
                for (const Disc& d : discs) {
                    // Clamping the centre into the rectangle gives the rectangle's point nearest
                    // to the disc. If the centre lies inside, the distance is 0 and the check
                    // fails, as it should.
                    const glm::vec2 nearest = glm::clamp(d.c, n.letters.position, n.letters.end());
                    EXPECT_GE(glm::length(d.c - nearest), d.r) << n.text << " under " << d.what << ", " << view;
                }
                for (size_t m = 0; m < marks.size(); ++m) {
                    const CanvasRect box{glm::min(marks[m][0], marks[m][2]), glm::abs(marks[m][2] - marks[m][0])};
                    const CanvasRect o = n.letters.intersection(box);
                    // The word is taken to be the last mark and the walker any before it, so the
                    // message is right whether the page gives one mark or two.
                    EXPECT_FALSE(o.size.x > 0.01f && o.size.y > 0.01f)
                        << n.text << " under " << (m + 1 < marks.size() ? "the walker" : "\"Дом\"") << ", " << view;
                }
            }

            // A name left out: along each piece of it, beside the street on either side at its
            // usual distance, no stretch of half an em where its letters and their halo would be
            // clear of the names written (an em from those on its line), the discs, the marks
            // and the card's edge.
            const float w = MapArt::street_width(MapArt::scale_of(xf));
            auto free_at = [&](const std::string& text, float px, glm::vec2 at, bool across, float off) {
                // The halo is half the outline, and the outline is a third of the size but at
                // least 8 px. A 39 px name gives 13 and a halo of 6.5; a 20 px name gives 6,
                // raised to 8, and a halo of 4.
                const float tw = font->measure(text, px), halo = 0.5f * static_cast<float>(std::max(8, static_cast<int>(px) / 3));
                const float lo_y = off - font->get_ascent(px) - halo, hi_y = off + font->get_descent(px) + halo;
                const glm::vec2 lo = across ? at + glm::vec2(lo_y, -0.5f * tw - halo) : at + glm::vec2(-0.5f * tw - halo, lo_y);
                const glm::vec2 hi = across ? at + glm::vec2(hi_y, 0.5f * tw + halo) : at + glm::vec2(0.5f * tw + halo, hi_y);
                if (lo.x < 0.0f || lo.y < 0.0f || hi.x > size.x || hi.y > size.y) return false;
                const CanvasRect me{lo, hi - lo};
                for (const Written& n : written) {
                    CanvasRect other = n.letters;
                    if (n.across == across) {  // an em clear along a shared line
                        const int along = across ? 1 : 0;
                        // The neighbour is stretched by one em at both ends of its reading
                        // direction, so a plain overlap test also enforces the gap between names
                        // on one line.
                        other.position[along] -= px;
                        other.size[along] += 2.0f * px;
                    }
                    const CanvasRect o = me.intersection(other);
                    if (o.size.x > 0.01f && o.size.y > 0.01f) return false;
                }
                for (const Disc& d : discs)
                    if (glm::length(d.c - glm::clamp(d.c, lo, hi)) < d.r) return false;
                for (const auto& m : marks) {
                    const CanvasRect o = me.intersection({glm::min(m[0], m[2]), glm::abs(m[2] - m[0])});
                    if (o.size.x > 0.01f && o.size.y > 0.01f) return false;
                }
                return true;
            };
            for (const std::string& id : village.street_ids) {
                const VillageStreet* st = village.find_street(id);
                // Streets without a name and names already written somewhere are passed over; what
                // remains are the names that need an excuse for being absent.
                if (!st || !st->name || shown.count(*st->name)) continue;
                const glm::vec2 a = xf.xform(glm::vec2(village.node_pos(st->from))), b = xf.xform(glm::vec2(village.node_pos(st->to)));
                const bool across = std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
                const float len = glm::length(b - a);
                const float px = static_cast<float>(opt.px);
                // Above the street is its left as read, before a quarter turn; on the screen that
                // is up for a street across and left for one running up or down.
                for (const float off : {-(0.5f * w + 6.0f), 0.5f * w + 6.0f + font->get_ascent(px)}) {
                    // `run` counts neighbouring free positions in whole pixels. A blocked pixel
                    // sets it back to 0, so scattered gaps never add up to a stretch.
                    float run = 0.0f;
                    for (float t = -0.5f * len; t <= 0.5f * len; t += 1.0f) {
                        // `at` is the middle of the name, moved from one end of the street to the
                        // other, so the letters themselves may reach past the street's ends and
                        // still count as fitting.
                        const glm::vec2 at = 0.5f * (a + b) + glm::normalize(b - a) * t;
                        run = free_at(*st->name, px, at, across, off) ? run + 1.0f : 0.0f;
                        // At 39 px the limit is 19.5, so 20 free positions in a row fail. The
                        // break below then limits the report to one failure for each side of the
                        // street.
                        EXPECT_LT(run, 0.5f * px) << *st->name << " is left out with room beside " << id << ", " << view;
                        if (run >= 0.5f * px) break;
                    }
                }
            }
        }
}

// Side by side the village, taller than wide, fills the page's height: the card narrows to
// the map and its names (fitted as ever) and leaves the rest of the width to the legend.
TEST(VillageMapPage, SideBySideTheCardHoldsItsMapWithoutBarePaper) {
    const VillageMap& village = VillageMap::shared();
    ASSERT_FALSE(village.is_empty());
    const MapBounds b = village.bounds();
    // The expected extent is built from the page's own margins, so the test follows if they are
    // changed. The extra strip is added to the height alone.
    const float map_w = static_cast<float>(b.size.x + 2.0 * VillageMapPage::MARGIN_M);
    const float map_h = static_cast<float>(b.size.y + 2.0 * VillageMapPage::MARGIN_M + VillageMapPage::TOP_EXTRA_M);
    PageFixture f({1280, 720});
    auto* page = f.add<VillageMapPage>();
    page->open_profile(f.run);
    f.ui->layout();  // the card narrows in the first layout, the rest follows in the second
    f.ui->layout();
    const glm::vec2 canvas = page->get_map()->get_size();
    const float k = MapArt::scale_of(VillageMapPage::page_xform(village, canvas));
    // A scale equal to canvas height over map height means that narrowing the card has not made
    // width the limiting side; a card cut too narrow would shrink the map and fail here.
    EXPECT_NEAR(k, canvas.y / map_h, 1e-3f) << "the height still fits the map";
    EXPECT_GT(map_w * k, 0.85f * canvas.x) << "little bare paper beside it";
    const CanvasRect card = page->get_card()->get_global_rect();
    // The button's width stands for the width of the legend side.
    const CanvasRect legend = page->get_button()->get_global_rect();
    EXPECT_GT(legend.size.x, 0.8f * card.size.x) << "the legend side takes what the card leaves";
}
