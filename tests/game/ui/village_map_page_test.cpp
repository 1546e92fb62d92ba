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

struct MapPageFixture : PageFixture {
    VillageMap map = VillageMap::from_json(cross_village_json());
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
    for (const Case& c : cases) {
        if (c.kind == VillageMapPage::Kind::Preview) f.page->open_preview(f.src);
        if (c.kind == VillageMapPage::Kind::Day) f.page->open_day(f.src);
        if (c.kind == VillageMapPage::Kind::Profile) f.page->open_profile(f.run);
        EXPECT_TRUE(f.page->is_visible());
        EXPECT_EQ(f.page->kind(), c.kind);
        EXPECT_EQ(f.page->is_preview(), c.kind == VillageMapPage::Kind::Preview);
        EXPECT_EQ(f.page->head_text(), c.head);
        EXPECT_EQ(f.page->legend_text().rfind(c.legend_start, 0), 0u) << f.page->legend_text();
        EXPECT_EQ(f.page->get_button()->get_text(), c.button);
        EXPECT_EQ(f.page->get_source() != nullptr, c.kind != VillageMapPage::Kind::Profile);
    }
}

TEST(VillageMapPage, PreviewClosesAfterFourSecondsOrOnItsButton) {
    MapPageFixture f;
    f.page->open_preview(f.src);
    f.page->tick(3.9);
    EXPECT_TRUE(f.page->is_visible());
    EXPECT_EQ(f.closed, 0);
    f.page->tick(0.1);
    EXPECT_FALSE(f.page->is_visible()) << "closed at 4.0 s";
    EXPECT_EQ(f.closed, 1);
    f.page->tick(1.0);
    f.page->close();
    EXPECT_EQ(f.closed, 1) << "nothing more once hidden";

    f.page->open_day(f.src);
    f.page->tick(10.0);
    EXPECT_TRUE(f.page->is_visible()) << "the day map waits for its button";
    f.tap(f.page->get_button());
    EXPECT_FALSE(f.page->is_visible());
    EXPECT_EQ(f.closed, 2);

    f.page->open_preview(f.src);
    f.tap(f.page->get_button());
    EXPECT_EQ(f.closed, 3) << "\"Идём\" ends the preview at once";
    f.page->open_profile(f.run);
    f.page->hide();
    EXPECT_EQ(f.closed, 3) << "hiding directly emits nothing";
}

TEST(VillageMapPage, KnownPlacesCountOnlyTheMapsPlaces) {
    const VillageMap map = VillageMap::from_json(cross_village_json());
    RunState run;
    EXPECT_EQ(VillageMapPage::places_line(map, &run), "Знакомых мест пока нет: всё впереди.");
    run.map_places = {"kiosk", "j_somewhere_else", "home"};
    EXPECT_EQ(VillageMapPage::places_line(map, &run), "Знакомые места (2 из 3): Дом, Киоск.");
    EXPECT_EQ(VillageMapPage::places_line(map, nullptr), "Знакомые места (3 из 3): Дом, Киоск, Перекрёсток.");
    EXPECT_EQ(VillageMapPage::places_line(VillageMap{}, nullptr), "Знакомых мест пока нет: всё впереди.");

    MapPageFixture f;
    f.run->map_places = {"kiosk"};
    f.page->open_profile(f.run);
    EXPECT_EQ(f.page->places_text(), "Знакомые места (1 из 3): Киоск.");
}

TEST(VillageMapPage, TheMapIsFittedCentredAndNorthUp) {
    const VillageMap map = VillageMap::from_json(cross_village_json());
    // Nodes span x -200..100 and y -100..100; grown: 368 × 286 m from (-234, -152).
    const Transform2D xf = VillageMapPage::page_xform(map, {1000.0f, 1000.0f});
    const float k = 1000.0f / 368.0f;
    EXPECT_NEAR(MapArt::scale_of(xf), k, 1e-4f);
    EXPECT_TRUE(xf.is_axis_aligned());
    const glm::vec2 top_left = xf.xform({-234.0f, -152.0f});
    const glm::vec2 bottom_right = xf.xform({134.0f, 134.0f});
    EXPECT_NEAR(top_left.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bottom_right.x, 1000.0f, 1e-2f);
    EXPECT_NEAR(top_left.y, 1000.0f - bottom_right.y, 1e-2f) << "centred";
    const Transform2D empty = VillageMapPage::page_xform(VillageMap{}, {1000.0f, 500.0f});
    EXPECT_NEAR(empty.xform({0.0f, 0.0f}).x, 500.0f, 1e-3f) << "an empty map stays finite";
}

TEST(VillageMapPage, WhatEachKindPaints) {
    MapPageFixture f;
    f.run->map_streets = {"west"};
    f.run->map_places = {"home"};

    f.page->open_profile(f.run);
    TownDrawOptions opt = f.page->map_options(3.0f);
    EXPECT_EQ(opt.known, std::optional<std::vector<std::string>>(std::vector<std::string>{"west"}));
    EXPECT_EQ(opt.places, std::optional<std::vector<std::string>>(std::vector<std::string>{"home"}));
    EXPECT_TRUE(opt.names);
    EXPECT_EQ(opt.px, 39) << "13 k cut to a whole number";
    EXPECT_FLOAT_EQ(opt.icon_px, 27.0f);
    EXPECT_TRUE(opt.done.empty());
    EXPECT_EQ(f.page->map_options(1.0f).px, 28);
    EXPECT_EQ(f.page->map_options(9.0f).px, 44);
    EXPECT_FLOAT_EQ(f.page->map_options(1.0f).icon_px, 16.0f);
    EXPECT_FLOAT_EQ(f.page->map_options(9.0f).icon_px, 30.0f);

    f.page->open_day(f.src);
    opt = f.page->map_options(3.0f);
    EXPECT_EQ(*opt.known, (std::vector<std::string>{"west", "home", "east"})) << "walked plus today's";
    EXPECT_EQ(opt.plan.back(), (MapPoint{0.0, 0.0})) << "the day map's dashes stop at the choice";
    EXPECT_EQ(opt.choices.size(), 1u);
    EXPECT_TRUE(opt.options.empty());
    EXPECT_FALSE(opt.bold_plan);

    f.page->open_preview(f.src);
    opt = f.page->map_options(3.0f);
    EXPECT_EQ(opt.plan.back(), (MapPoint{24.0, 0.0})) << "the preview's run to the route's end";

    f.src->the_run = nullptr;
    f.page->open_preview(f.src);
    opt = f.page->map_options(3.0f);
    EXPECT_EQ(*opt.known, (std::vector<std::string>{"home", "east"})) << "only the route's streets";
    EXPECT_FALSE(opt.places);

    f.src->the_route = nullptr;
    f.page->open_day(f.src);
    opt = f.page->map_options(3.0f);
    EXPECT_TRUE(opt.plan.empty()) << "a route gone draws no route";
    EXPECT_FALSE(opt.known);

    f.ui->layout();
    f.ui->build_draw_list();
    EXPECT_GE(f.page->get_map()->get_size().y, VillageMapPage::MAP_MIN_H);
    EXPECT_GE(f.page->get_map()->get_draw_count(), 1);
}

TEST(VillageMapPage, NamesOnTheShippedMapNeverOverlapAndStayOnTheCard) {
    const VillageMap& village = VillageMap::shared();
    ASSERT_FALSE(village.is_empty());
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
        const auto labels = MapArt::street_labels(village, xf, page->map_options(MapArt::scale_of(xf)));
        // A north-up grid map: every label lies along an axis, so its box's bounds are the box.
        std::vector<CanvasRect> boxes;
        std::set<std::pair<std::string, std::pair<int, int>>> written;
        for (const StreetLabel& l : labels) {
            EXPECT_NEAR(std::remainder(l.angle, 1.5707963f), 0.0f, 1e-4f) << l.text;
            EXPECT_LE(std::fabs(l.angle), 1.5708f) << l.text << ": never upside down";
            const VillageStreet* st = village.find_street(l.street);
            ASSERT_NE(st, nullptr);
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
    DayRoute route = DayRoute::make(village, 4, 72.0 + 6 * 48.0 + 24.0, 1985);
    ASSERT_FALSE(route.is_empty());
    route.prepare_all();
    auto src = std::make_shared<FakeMapSource>();
    src->the_route = &route;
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
        src->the_run = f.run;
        page->open_day(src);
        f.ui->layout();
        const Transform2D xf = VillageMapPage::page_xform(village, page->get_map()->get_size());
        for (double d = 0.0; d <= route.length; d += 12.0) {
            src->d = d;
            const std::vector<std::array<glm::vec2, 4>> marks = page->mark_boxes(xf);
            ASSERT_EQ(marks.size(), 2u) << "the walker and the word";
            for (const StreetLabel& l : MapArt::street_labels(village, xf, page->map_options(xf)))
                for (size_t m = 0; m < marks.size(); ++m) {
                    const CanvasRect o = bounds(l.box).intersection(bounds(marks[m]));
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
        for (uint32_t i = 0; i < b.index_count && !river; ++i) {
            const glm::vec4 c = unpack_color(list.vertices()[list.indices()[b.first_index + i]].color);
            river = glm::length(glm::vec3(c) - glm::vec3(MapArt::WATER)) < 0.01f;
        }
        if (!river) continue;
        ++water;
        ASSERT_TRUE(b.clip) << "an unclipped river";
        EXPECT_GE(b.clip->position.x, card.position.x);
        EXPECT_GE(b.clip->position.y, card.position.y);
        EXPECT_LE(b.clip->end().x, card.end().x);
        EXPECT_LE(b.clip->end().y, card.end().y);
    }
    EXPECT_GT(water, 0) << "the river is drawn";
}
