// The hogweed boss fight on a one-stretch boss day: the sighting, the walk-up and the circle
// facing the boss, the win words and the hold before the day is won, the circle's radius for
// the stick's reach, and a boss gone missing that still lets the day end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/label_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/strike_fx.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_stalk.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/director_fixture.h"

namespace {

constexpr double DT = 1.0 / 60.0;
using Events = std::vector<std::string>;

// One empty 8 m stretch ending at the boss (which stands 4 m past it).
OrderedDict boss_table() {
    OrderedDict day = {{"stretches", 1}, {"stretch_m", 8.0}, {"themes", OrderedDict::array({"dacha"})},
                       {"fork_every", 0}, {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                       {"no_burns", true}, {"gnome_chance", 0.0}, {"boss", true},
                       {"encounters", OrderedDict::array()}};
    OrderedDict far = day;  // the boss comes into sight while walking
    far["stretch_m"] = 24.0;
    far["walk_speed"] = 3.0;
    return OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day, far})}};
}

struct Fixture : DirectorFixture {
    std::vector<StretchReport> reports;
    int finished = 0;
    int started = 0;
    FxBank* fx = nullptr;

    explicit Fixture(int day = 1) {
        LogCapture quiet;
        run = tree.add_app_object(std::make_unique<RunState>());
        fx = tree.add_app_object(std::make_unique<FxBank>());
        add_director(boss_table(), 3);
        dir->stretch_report.connect(nullptr, [this](StretchReport r) { reports.push_back(r); });
        dir->day_finished.connect(nullptr, [this] { ++finished; });
        dir->boss_started.connect(nullptr, [this] { ++started; });
        dir->start_day(day);
    }
    void fell_all() {
        for (const Handle<WeedStalk>& h : dir->get_boss()->parts())
            if (WeedStalk* p = h.get()) p->topple(glm::vec3(1.0f, 0.0f, 0.0f));
    }
    Events words() const {
        Events out;
        for (int i = 0; i < fx->get_active_popups(); ++i) out.push_back(fx->get_popup_label(i)->get_text());
        return out;
    }
};

}  // namespace

TEST(DayDirectorBoss, TheFightCirclesTheBossAndTheDayEndsAfterTheHold) {
    Fixture f;
    f.frames(1);
    ASSERT_NE(f.dir->get_boss(), nullptr);  // spawned within reach of the start
    EXPECT_EQ(f.dir->boss_parts_left(), HogweedBoss::RING_COUNT + 1);
    EXPECT_FLOAT_EQ(f.dir->boss_centre().z, -12.0f);
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Boss; }));
    EXPECT_EQ(f.started, 1);
    EXPECT_TRUE(f.reports.empty());  // the last stretch waits for the boss
    EXPECT_EQ(f.finished, 0);
    EXPECT_FALSE(f.dir->slicer->strike_fx->lens_jokes);

    ASSERT_TRUE(f.until([&] { return f.dir->boss_circling(); }, 10.0));
    f.frames(60 * 5);
    const glm::vec3 at = f.dir->rig->get_position();
    const glm::vec3 c = f.dir->boss_centre();
    EXPECT_NEAR(std::hypot(at.x - c.x, at.z - c.z), 1.6, 1e-3);  // 1.8 m reach
    EXPECT_NEAR(f.dir->rig->speed, 0.14 * 1.6, 1e-9);
    EXPECT_NEAR(f.dir->boss_angle(), 5.0 * 0.14, 0.02);
    EXPECT_NEAR(f.dir->rig->get_rotation().y, f.dir->boss_angle(), 1e-5);  // facing the centre
    EXPECT_GT(f.dir->rig->look_weight(), 0.9);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Boss);

    f.fx->clear();
    f.said.clear();
    f.fell_all();
    f.frames(1);
    EXPECT_EQ(f.dir->boss_parts_left(), 0);
    EXPECT_EQ(f.words(), (Events{"Борщевик повержен!"}));
    EXPECT_NEAR(f.fx->get_popup_size(0), DayDirector::BOSS_WIN_SIZE, 1e-9);
    EXPECT_EQ(f.count("day_end_ok"), 1);
    const glm::vec3 stand = f.dir->rig->get_position();
    f.frames(static_cast<int>(1.55 / DT));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Boss);
    EXPECT_EQ(f.finished, 0);
    f.frames(static_cast<int>(0.1 / DT));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Done);
    EXPECT_EQ(f.finished, 1);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].index, 0);
    EXPECT_EQ(f.count("day_end_ok"), 1);  // the win comes once
    // No walk home after the boss.
    f.frames(60);
    const glm::vec3 after = f.dir->rig->get_position();
    EXPECT_NEAR(after.x, stand.x, 1e-4);
    EXPECT_NEAR(after.z, stand.z, 1e-4);

    // The next day's clear forgets the boss and gives the lens back.
    f.dir->start_day(2);
    EXPECT_TRUE(f.dir->slicer->strike_fx->lens_jokes);
    EXPECT_EQ(f.dir->boss_parts_left() > 0, f.dir->get_boss() != nullptr);
    EXPECT_FALSE(f.dir->boss_circling());
}

TEST(DayDirectorBoss, TheSightingIsSaidOnceWhereverItComes) {
    // Day 1: the boss already stands within 14 m at the start; day 2: seen while walking.
    for (int day : {1, 2}) {
        Fixture f(day);
        ASSERT_TRUE(f.until([&] { return f.count("boss_seen") > 0; })) << day;
        if (day == 2) {
            EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
            EXPECT_LT(-f.dir->boss_centre().z - f.dir->distance, DayDirector::BOSS_SEEN_AT);
            EXPECT_GT(-f.dir->boss_centre().z - f.dir->distance, DayDirector::BOSS_SEEN_AT - 0.1);
        }
        ASSERT_TRUE(f.until([&] { return f.dir->boss_circling(); }));
        EXPECT_EQ(f.count("boss_seen"), 1) << day;
    }
}

TEST(DayDirectorBoss, TheCircleFollowsTheStickReach) {
    struct Case { double reach, radius; };
    for (const Case& c : {Case{1.8, 1.6}, Case{1.4, 1.2}, Case{1.0, 0.95}, Case{2.5, 1.6}}) {
        Fixture f;
        f.dir->slicer->stick.reach = c.reach;
        EXPECT_NEAR(f.dir->boss_radius(), c.radius, 1e-9) << c.reach;
        const glm::vec3 p0 = f.dir->boss_circle_point(0.0) - f.dir->boss_centre();
        const glm::vec3 p1 = f.dir->boss_circle_point(1.5707963) - f.dir->boss_centre();
        EXPECT_NEAR(p0.z, c.radius, 1e-5);  // angle 0 on the hero's side
        EXPECT_NEAR(p1.x, c.radius, 1e-5);
    }
}

TEST(DayDirectorBoss, AMissingBossCountsAsFelled) {
    Fixture f;
    f.frames(1);
    ASSERT_NE(f.dir->get_boss(), nullptr);
    f.dir->get_boss()->queue_free();
    f.frames(1);
    ASSERT_EQ(f.dir->get_boss(), nullptr);
    LogCapture log;
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Boss; }));
    f.frames(1);
    EXPECT_EQ(f.count("day_end_ok"), 1);
    EXPECT_EQ(log.count_containing("DayDirector: the boss is missing"), 1);
    ASSERT_TRUE(f.until([&] { return f.finished > 0; }, 2.0));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Done);
    EXPECT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.count("day_end_ok"), 1);
}
