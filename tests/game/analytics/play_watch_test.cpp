// PlayWatch against the real run state and day director used as signal sources (their
// signals emitted by hand, in the order a day emits them) and stand-ins for the title and
// daily pages; the telemetry client in capture mode keeps what the watcher sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"
#include "game/analytics/play_watch.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/strike_player.h"
#include "tests/game/analytics/telemetry_support.h"

namespace {

// The pages are found by class name only.
class FakeTitle : public Control {
public:
    FakeTitle() : Control("TitleScreen") {}
    const char* get_class_name() const override { return "TitleScreen"; }
};
class FakeDaily : public Control {
public:
    FakeDaily() : Control("DailyPanel") {}
    const char* get_class_name() const override { return "DailyPanel"; }
};

// A scene with the watcher and its signal sources, ready for tests to emit into. Members are
// destroyed in reverse order, so the tree and its nodes go first while the log capture and
// telemetry rig still exist. The tree owns the nodes; the pointers only borrow them.
struct Watched {
    LogCapture quiet;  // no day table on the test's resource root
    TelemetryRig rig;
    SceneTree tree;
    // Stays null when the scene is built without a run.
    RunState* run = nullptr;
    PlayWatch* watch = nullptr;
    DayDirector* dir = nullptr;

    explicit Watched(bool with_run = true) {
        // Capture starts before the watcher exists, so nothing it sends can be missed.
        Telemetry::start_capture();
        if (with_run) {
            run = tree.add_app_object(std::make_unique<RunState>());
            run->set_name("Run");
        }
        watch = tree.get_root()->add_child(std::make_unique<PlayWatch>());
        // The director comes later, as the main screen makes it.
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
        dir->manual_clock = true;
        // Tests emit signals right after construction, so the watcher has to be connected to the
        // director by the end of this frame.
        frame();
    }
    void frame() { tree.process_frame(1.0 / 60.0); }
    std::vector<Telemetry::Captured> events() const { return Telemetry::captured(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : Telemetry::captured()) out.push_back(e.name);
        return out;
    }
    // Searches from the newest event backwards; an empty dictionary means that no such event was
    // captured.
    OrderedDict last(const std::string& name) const {
        const auto all = Telemetry::captured();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->name == name) return it->params;
        return OrderedDict();
    }
    // Keeps the order of sending, so index i is the i-th such event.
    std::vector<OrderedDict> all(const std::string& name) const {
        std::vector<OrderedDict> out;
        for (const auto& e : Telemetry::captured())
            if (e.name == name) out.push_back(e.params);
        return out;
    }
};

// Leaves out the five parameters that are not particular to one event, so the expected lists name
// only an event's own. The order is kept, which makes the comparisons check it too.
std::vector<std::string> keys_of(const OrderedDict& params) {
    std::vector<std::string> out;
    for (auto it = params.begin(); it != params.end(); ++it)
        if (it.key() != "session_id" && it.key() != "engagement_time_msec" && it.key() != "build" &&
            it.key() != "platform" && it.key() != "lang")
            out.push_back(it.key());
    return out;
}

}  // namespace

TEST(PlayWatch, FinishedLostAndLeftDaysGiveTheirEventSequences) {
    struct Case {
        const char* what;
        int stretches;  // stretches begun before the end
        int end;        // 0 finished, 1 lost to burns, 2 left from the pause page
        std::vector<std::string> hows;
        const char* why;
        const char* where;
    };
    const Case cases[] = {
        {"finished", 3, 0, {"passed", "passed", "passed"}, "done", "evening"},
        {"lost", 2, 1, {"passed", "lost"}, "burns", "day_over"},
        {"left", 3, 2, {"passed", "passed", "left"}, "left", "title"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, so scores, burns and the place do not carry over.
        Watched w;
        w.run->day_index = 2;
        for (int i = 0; i < c.stretches; ++i) {
            // Starting a stretch closes the one before it as passed, and the start of stretch 0
            // opens the day. With three stretches, two ends are sent by the starts of 1 and 2 and
            // the third by the day's end.
            w.dir->stretch_started.emit(i);
            // The run's totals keep growing: the score goes 10, 30, 60 and the cuts 3, 6, 9. The
            // events must carry each stretch's share, 10, 20, 30 and 3 each time, so the watcher
            // has to subtract what stood at the stretch's start.
            w.run->add_score(10 * (i + 1));
            w.run->cuts += 3;
            // Both burns fall in stretch 1, so its neighbours must report none. In the lost case
            // this is also the stretch that ends the day.
            if (i == 1) w.dir->burned.emit(nullptr), w.dir->burned.emit(nullptr);
        }
        if (c.end == 0) w.dir->day_finished.emit();
        // A loss is announced by the run state, the other two endings by the director. Its
        // argument becomes the day's reason, while leaving is reported as "left" whatever place
        // the signal names.
        if (c.end == 1) w.run->day_lost.emit("burns");
        if (c.end == 2) w.dir->run_left.emit("day");

        std::vector<std::string> want{"day_start"};
        for (size_t i = 0; i < c.hows.size(); ++i) want.push_back("stretch_end");
        want.push_back("day_end");
        EXPECT_EQ(w.names(), want) << c.what;
        const auto ends = w.all("stretch_end");
        for (size_t i = 0; i < ends.size() && i < c.hows.size(); ++i) {
            EXPECT_EQ(ends[i]["how"], c.hows[i]) << c.what << i;
            EXPECT_EQ(ends[i]["stretch"], static_cast<int>(i));
            EXPECT_EQ(ends[i]["score"], 10 * static_cast<int>(i + 1)) << "the stretch's own points";
            EXPECT_EQ(ends[i]["cuts"], 3);
            EXPECT_EQ(ends[i]["burns"], i == 1 ? 2 : 0);
            // No fork was taken, so the path keeps its starting name.
            EXPECT_EQ(ends[i]["path"], "main");
        }
        const OrderedDict day_end = w.last("day_end");
        EXPECT_EQ(day_end["ok"], c.end == 0 ? 1 : 0) << c.what;
        EXPECT_EQ(day_end["why"], c.why);
        // Stretches count from 0, so a day of three ends in stretch 2.
        EXPECT_EQ(day_end["stretch"], c.stretches - 1);
        EXPECT_EQ(day_end["day"], 2);
        EXPECT_EQ(w.watch->where(), c.where) << c.what;
        EXPECT_FALSE(w.watch->is_day_open());
    }
    // The parameters go out in their documented order.
    Watched w;
    w.dir->stretch_started.emit(0);
    w.dir->stretch_started.emit(1);
    w.dir->day_finished.emit();
    EXPECT_EQ(keys_of(w.last("day_start")), (std::vector<std::string>{"mode", "day", "try_n", "days_done", "bleep"}));
    EXPECT_EQ(keys_of(w.last("stretch_end")),
              (std::vector<std::string>{"mode", "day", "stretch", "how", "path", "score", "total", "cuts", "clean_cuts",
                                        "burns", "stick", "stick_id", "seconds"}));
    EXPECT_EQ(keys_of(w.last("day_end")),
              (std::vector<std::string>{"mode", "day", "ok", "why", "stretch", "boss", "seconds", "score", "cuts",
                                        "clean_cuts", "best_combo", "burns", "sticks_broken", "level", "stars",
                                        "try_n"}));
}

TEST(PlayWatch, TriesCountPerModeAndDayAndAStartAtZeroBeginsANewDay) {
    Watched w;
    w.run->day_index = 3;
    w.dir->stretch_started.emit(0);
    w.dir->stretch_started.emit(1);
    w.dir->stretch_started.emit(0);  // restarted: the open day gets no end events
    w.dir->day_finished.emit();
    w.run->day_index = 0;
    // Another mode and day has its own counter: the third start is try 1, although day 3 has
    // already reached try 2.
    w.dir->play_mode = "zen";
    w.dir->day = 0;
    w.dir->stretch_started.emit(0);
    const auto starts = w.all("day_start");
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0]["try_n"], 1);
    EXPECT_EQ(starts[1]["try_n"], 2);
    EXPECT_EQ(w.last("day_end")["try_n"], 2);
    EXPECT_EQ(starts[2]["mode"], "zen");
    EXPECT_EQ(starts[2]["day"], 0);
    EXPECT_EQ(starts[2]["try_n"], 1);
    // Three days were opened but only the second was finished; the restarted one and the one still
    // open give no end event.
    EXPECT_EQ(w.all("day_end").size(), 1u);
    EXPECT_EQ(w.all("stretch_end").size(), 2u) << "stretch 0 when 1 began, stretch 1 at the finish";
}

TEST(PlayWatch, TheStickIsReportedByItsState) {
    struct Case {
        std::string id;
        bool stub;
        int hp, durability;
        const char* state;
        const char* id_out;
    };
    // The order of the tests inside the watcher shows here. An empty id gives "none" even with 0
    // of 1 points left, and a stub is "stub" even though 0 of 4 would be "hurt". Otherwise points
    // below the durability mean "hurt", as with 3 of 4. In the last row a durability of 0 counts
    // as 1, so one point is whole.
    const Case cases[] = {
        {"", false, 0, 1, "none", "none"},
        {"ski_pole", false, 3, 4, "hurt", "ski_pole"},
        {"ski_pole", false, 4, 4, "whole", "ski_pole"},
        {"ski_pole", true, 0, 4, "stub", "ski_pole"},
        {"hazel_switch", false, 1, 0, "whole", "hazel_switch"},  // durability at least 1
    };
    for (const Case& c : cases) {
        Watched w;
        w.run->stick = StickStats{};
        w.run->stick.id = c.id;
        w.run->stick.is_stub = c.stub;
        w.run->stick.durability = c.durability;
        w.run->stick_hp = c.hp;
        w.dir->stretch_started.emit(0);
        // The second start is what closes stretch 0 and sends the event with the stick in it.
        w.dir->stretch_started.emit(1);
        EXPECT_EQ(w.last("stretch_end")["stick"], c.state) << c.id << c.hp;
        EXPECT_EQ(w.last("stretch_end")["stick_id"], c.id_out);
    }
}

TEST(PlayWatch, ForksEncountersTheBossAndTheFirstSwipe) {
    Watched w;
    ASSERT_NE(w.dir->strike, nullptr);
    // This swipe comes before any day and must not use up the session's single event, which is
    // still expected further down.
    w.dir->strike->swipe_started.emit({0.5f, 0.5f});
    EXPECT_TRUE(w.all("first_swipe").empty()) << "no day open";
    w.dir->stretch_started.emit(0);
    // The sign gives the side: -1 is left and 1 is right. The turn is still empty here, so its key
    // is left out altogether rather than sent blank.
    w.dir->fork_taken.emit(-1, "ovrag");
    w.dir->last_turn = "right";
    w.dir->fork_taken.emit(1, "lenina");
    const auto forks = w.all("fork_choice");
    ASSERT_EQ(forks.size(), 2u);
    EXPECT_EQ(keys_of(forks[0]), (std::vector<std::string>{"day", "stretch", "side", "path"})) << "no turn";
    EXPECT_EQ(forks[0]["side"], "left");
    EXPECT_EQ(forks[1]["side"], "right");
    EXPECT_EQ(forks[1]["path"], "lenina");
    EXPECT_EQ(forks[1]["turn"], "right");

    w.dir->encounter_shown.emit("grandpa");
    EXPECT_EQ(w.watch->where(), "encounter");
    w.dir->encounter_done.emit("grandpa", "helped");
    EXPECT_EQ(w.watch->where(), "day");
    EXPECT_EQ(w.last("encounter_choice")["outcome"], "helped");
    // The boss is remembered for the rest of the day: after the next encounter the place goes back
    // to "boss" instead of "day", and the day's end reports it.
    w.dir->boss_started.emit();
    w.dir->encounter_shown.emit("geese");
    w.dir->encounter_done.emit("geese", "clean");
    EXPECT_EQ(w.watch->where(), "boss");

    w.dir->strike->swipe_started.emit({0.5f, 0.5f});
    w.dir->strike->swipe_started.emit({0.5f, 0.5f});
    EXPECT_EQ(w.all("first_swipe").size(), 1u) << "once a session";
    EXPECT_EQ(keys_of(w.last("first_swipe")), (std::vector<std::string>{"seconds", "day_seconds", "day"}));
    w.watch->new_session();
    w.dir->strike->swipe_started.emit({0.5f, 0.5f});
    EXPECT_EQ(w.all("first_swipe").size(), 2u) << "re-armed by a new session";
    w.dir->day_finished.emit();
    EXPECT_EQ(w.last("day_end")["boss"], 1);
}

TEST(PlayWatch, QuitPointsNameThePlace) {
    Watched w;
    auto* title = w.tree.get_root()->add_child(std::make_unique<FakeTitle>());
    auto* daily = w.tree.get_root()->add_child(std::make_unique<FakeDaily>());
    // Only the title is visible at first, so it alone can give the place.
    daily->hide();
    w.frame();
    w.watch->tell_quit_point();
    EXPECT_EQ(keys_of(w.last("quit_point")), (std::vector<std::string>{"where", "seconds"}));
    EXPECT_EQ(w.last("quit_point")["where"], "title");

    title->hide();
    daily->show();
    EXPECT_EQ(w.watch->where(), "daily_page");
    w.dir->play_mode = "daily";
    w.dir->day = 0;
    w.run->day_index = 0;
    w.dir->stretch_started.emit(0);
    EXPECT_EQ(w.watch->where(), "day") << "an open day wins over a visible page";
    // Changes the run's day number in the middle of a daily day; the quit point must still report
    // the mode as daily.
    w.run->day_index = 4;
    w.watch->tell_quit_point();
    // The stretch and mode are added only while a day is open; the earlier quit point had just the
    // place and the time.
    EXPECT_EQ(keys_of(w.last("quit_point")), (std::vector<std::string>{"where", "seconds", "stretch", "mode"}));
    EXPECT_EQ(w.last("quit_point")["mode"], "daily");
}

TEST(PlayWatch, WithoutARunValuesFallBackAndLossesAreNotHeard) {
    Watched w(/*with_run=*/false);
    // A run state added later is never bound.
    auto* late = w.tree.add_app_object(std::make_unique<RunState>());
    // Gives the watcher a frame in which it could pick up the late run, so the checks below prove
    // that it does not.
    w.frame();
    w.watch->tell_session();
    // With no run to ask, the session event carries fixed values: sound on, bleep off and no days
    // done.
    const OrderedDict start = w.last("play_session_start");
    EXPECT_EQ(start["session_n"], 1);
    EXPECT_EQ(start["bleep"], 0);
    EXPECT_EQ(start["sound"], 1);
    EXPECT_EQ(start["days_done"], 0);
    w.watch->tell_session();
    EXPECT_EQ(w.all("play_session_start").size(), 1u) << "once per session number";

    w.dir->day = 5;
    w.dir->stretch_started.emit(0);
    EXPECT_EQ(w.last("day_start")["day"], 5) << "the director's day without a run";
    // The watcher is not connected to this run, so its loss must leave the open day open.
    late->day_lost.emit("burns");
    EXPECT_TRUE(w.watch->is_day_open());
    w.dir->stretch_started.emit(1);
    EXPECT_EQ(w.last("stretch_end")["stick"], "none");
}

TEST(PlayWatch, NothingIsSentWhileStatisticsAreOff) {
    Watched w;
    // The watcher is already connected by now, so the signals below still reach it and only the
    // telemetry client can hold the events back.
    Telemetry::reset_for_testing();  // before boot: off
    w.watch->tell_session();
    w.dir->stretch_started.emit(0);
    w.watch->tell_quit_point();
    EXPECT_TRUE(w.events().empty());
}

TEST(PlayWatch, ARealDayWalkedToItsEndGivesTheSameSequence) {
    Watched w;
    // A day with nothing in it to stop the walk: three stretches of 8 metres without targets,
    // hazards, pickups, forks or encounters.
    const OrderedDict empty = {{"stretches", 3}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                               {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true}, {"stretch_m", 8.0},
                               {"gnome_chance", 0.0}, {"no_burns", true}, {"encounters", OrderedDict::array()}};
    w.dir->table = OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({empty})}};
    // A fixed seed makes the walk the same on each run.
    w.dir->seed_override = 5;
    // The run state takes the day number first, because the watcher reads it from there when the
    // director begins the first stretch.
    w.run->start_day(1);
    w.dir->start_day(1);
    // The guard allows 18000 steps of 1/60 second, or 300 seconds of play. A day that never leaves
    // the walk then fails the checks below instead of hanging the test.
    for (int guard = 0; w.dir->mode == DayDirector::Mode::Walk && guard < 60 * 300; ++guard) {
        w.dir->step(1.0 / 60.0);
        w.frame();
    }
    // The same five events as in the hand-emitted finished day, which shows that the director
    // really emits its signals in the order the other tests assume.
    EXPECT_EQ(w.names(), (std::vector<std::string>{"day_start", "stretch_end", "stretch_end", "stretch_end", "day_end"}));
    EXPECT_EQ(w.last("day_end")["why"], "done");
    EXPECT_EQ(w.last("day_end")["stretch"], 2);
    EXPECT_EQ(w.last("day_start")["day"], 1);
    EXPECT_EQ(w.watch->where(), "evening");
}
