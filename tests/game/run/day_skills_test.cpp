// The day's skills against a real director: the spin's timing and sides, its hits (never clean,
// counted once), its feedback by cut count, what it leaves alone, its refusals with the rationed
// "spin_wait", the keys, and the tape with its once-a-stretch rule and "tape_fail".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"
#include "engine/scene/label_3d.h"
#include "engine/ui/ui_root.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/strike_fx.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/charge_ring.h"
#include "tests/game/run/director_fixture.h"

namespace {

constexpr double DT = 0.005;  // fine steps: the spin's moments are checked to this
using Events = std::vector<std::string>;

// The table leaves the street empty: no targets, hazards, pickups or encounters, and a walk speed
// so low that things stay where a test puts them. Whatever gets hit was therefore placed by the
// test itself.
OrderedDict skills_table() {
    OrderedDict day = {{"stretches", 4}, {"stretch_m", 8.0}, {"themes", OrderedDict::array({"dacha"})},
                       {"fork_every", 0}, {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                       {"gnome_chance", 0.0}, {"encounters", OrderedDict::array()}, {"no_burns", true},
                       {"walk_speed", 0.0001}};
    // Two equal days are listed because the fixture starts day 2.
    return OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day, day})},
                       {"paths", OrderedDict::object()}};
}

// The values are copied at the moment of the hit, since the stalk may be gone by the time a test
// looks at them.
struct Hit {
    std::string kind;
    double x = 0.0;
    double at = 0.0;  // the spin's clock
    HitOutcome outcome = HitOutcome::None;
    bool spin = false;
};

// A whole day with its real director, plus recorders on the skills' signals. Tests act through the
// skills, the strike player's signals or the keys, then compare these lists and counters.
struct Fixture : DirectorFixture {
    UiRoot* ui = nullptr;
    FxBank* fx = nullptr;
    JuiceFx* juice = nullptr;
    DaySkills* skills = nullptr;
    std::vector<Hit> hits;
    std::vector<double> started;
    std::vector<int> finished;
    int refused = 0;

    explicit Fixture(std::vector<std::string> owned = {"spin", "tape"}) : DirectorFixture(DT) {
        LogCapture quiet;
        ui = tree.add_app_object(std::make_unique<UiRoot>());
        run = tree.add_app_object(std::make_unique<RunState>());
        fx = tree.add_app_object(std::make_unique<FxBank>());
        juice = tree.add_app_object(std::make_unique<JuiceFx>());
        add_director(skills_table(), 3);
        // The slicer's effects and the day's audio are taken out before the day starts. Either may
        // be absent, hence the two checks.
        if (StrikeFx* strike_fx = dir->slicer->strike_fx.get()) dir->slicer->remove_child(strike_fx);
        if (Node* layer = dir->find_child("DayAudio", false)) dir->remove_child(layer);
        skills = dir->get_skills();
        // The owned skills are set before the day starts, so the day begins with them. A test can
        // pass another list to leave the spin out.
        run->skills = owned;
        dir->start_day(2);
        // Lines spoken while the day starts are dropped, so count() sees only what the test itself
        // brings about.
        said.clear();
        dir->slicer->stalk_hit.connect(nullptr, [this](WeedStalk* w, HitResult r) {
            hits.push_back({w->kind, w->get_position().x, skills->spin_clock(), r.outcome, r.spin.value_or(false)});
        });
        skills->spin_started.connect(nullptr, [this](double side) { started.push_back(side); });
        skills->spin_finished.connect(nullptr, [this](int cuts) { finished.push_back(cuts); });
        skills->spin_refused.connect(nullptr, [this] { refused += 1; });
    }
    // The stalk goes through the director's own spawning, so it is set up like any weed of the
    // day. d is the distance ahead and x the side, negative to the left.
    WeedStalk* weed(const std::string& kind, double d, double x) {
        StretchItem item;
        item.type = "weed";
        item.kind = kind;
        item.d = d;
        item.x = x;
        item.cluster = 900;
        return dynamic_cast<WeedStalk*>(dir->spawn_item(item));
    }
    Events words() const {
        Events out;
        for (int i = 0; i < fx->get_active_popups(); ++i) out.push_back(fx->get_popup_label(i)->get_text());
        return out;
    }
    int count(const std::string& e) const { return static_cast<int>(std::count(said.begin(), said.end(), e)); }
    // A full spin with the cool-down waived first.
    bool spin(double side) {
        // The wait outlasts the sweep, whose last hit comes at 0.40 s, so the spin is over on
        // return. It also runs when the spin was refused, which matters when adding up times.
        run->spin_left = 0.0;
        const bool ok = skills->try_spin(side);
        seconds(0.5);
        return ok;
    }
    // Keys enter at the UI root and not at the skills, so the whole route from input to skill is
    // tested.
    void key(Key k, bool pressed, bool echo = false) { ui->handle_event(InputEvent::key_event(k, pressed, echo)); }
};

}  // namespace

TEST(DaySkills, TheSpinSweepsTheHalfCircleInTimeAndAlternatesSides) {
    Fixture f;
    f.weed("dandelion", 0.0, -1.0);  // far left
    f.weed("dandelion", 1.0, 0.0);   // straight ahead
    f.weed("dandelion", 0.0, 1.0);   // far right
    ASSERT_TRUE(f.spin(0.0));
    ASSERT_EQ(f.hits.size(), 3u);
    // The sweep crosses the half circle evenly from 0.16 s to 0.40 s. Straight ahead is half way:
    // 0.16 + 0.12 = 0.28.
    const double left_to_right[][2] = {{-1.0, 0.16}, {0.0, 0.28}, {1.0, 0.40}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f.hits[i].x, left_to_right[i][0], 1e-5) << i;
        // A hit lands on the first step at or after its moment, so it may be late by less than one
        // step but not early. The tiny allowance covers rounding of the summed clock.
        EXPECT_GE(f.hits[i].at, left_to_right[i][1] - 1e-9) << i;
        EXPECT_LT(f.hits[i].at, left_to_right[i][1] + DT) << i;
        EXPECT_EQ(f.hits[i].outcome, HitOutcome::Cut) << i;  // never clean
        EXPECT_TRUE(f.hits[i].spin) << i;
    }
    EXPECT_FALSE(f.skills->is_spinning());
    EXPECT_EQ(f.finished, (std::vector<int>{3}));

    // The next spin without a side sweeps back; a swipe to the left after a charged hold
    // sweeps right to left whatever came before, and the one after it left to right.
    std::vector<double> sides;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(f.spin(0.0));
    f.run->spin_left = 0.0;
    // The swipe arrives as a signal from the strike player, past the fixture's helper, so the
    // cool-down had to be cleared by hand first.
    f.dir->strike->spin_swiped.emit(-1.0);
    f.seconds(0.5);
    ASSERT_TRUE(f.spin(0.0));
    // In order: the first spin, the two without a side, the swipe to the left, and the last one,
    // which turns back from the swipe's side.
    EXPECT_EQ(f.started, (std::vector<double>{1.0, -1.0, 1.0, -1.0, 1.0}));
}

TEST(DaySkills, ASpinsFeedbackFollowsItsCuts) {
    struct Case {
        const char* name;
        int weeds;
        bool zen;
        Events words;
        bool hitstop;
    };
    // The thresholds differ: the word starts at two cuts, the hit-stop at three. Zen takes away
    // the word but keeps the hit-stop.
    const Case cases[] = {
        {"one cut", 1, false, {}, false},
        {"two cuts", 2, false, {"Вертуха ×2"}, false},
        {"three cuts", 3, false, {"Вертуха ×3"}, true},
        {"zen pops no word", 3, true, {}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.zen) {
            f.dir->start_zen();
            // The skills are set again after zen has started, so that the spin is certain to be
            // owned in this mode.
            f.run->skills = {"spin"};
        }
        // The weeds stand side by side at x = -0.5, 0 and 0.5, all 0.6 ahead, so the count alone
        // decides the feedback.
        for (int i = 0; i < c.weeds; ++i) f.weed("grass_tuft", 0.6, -0.5 + 0.5 * i);
        f.fx->clear();
        f.run->spin_left = 0.0;
        ASSERT_TRUE(f.skills->try_spin(1.0)) << c.name;
        while (f.skills->is_spinning()) f.frames(1);
        // The loop above stops on the very step the spin ends. A fixed wait could outlast the
        // brief hit-stop and the check below would find it gone.
        EXPECT_EQ(f.finished, (std::vector<int>{c.weeds})) << c.name;
        EXPECT_EQ(f.words(), c.words) << c.name;
        EXPECT_EQ(f.juice->is_hitstop_active(), c.hitstop) << c.name;
        EXPECT_EQ(f.run->clean_cuts, 0) << c.name;  // a spin feeds no clean cut and no rage
        EXPECT_EQ(f.run->cuts, c.weeds) << c.name;
    }
}

TEST(DaySkills, TheSpinLeavesBehindWhatIsBehindAndWhatIsGoneByItsMoment) {
    Fixture f;
    // The two stalks close to the player bracket the rear limit: 0.1 behind is spared, 0.04 behind
    // is still cut.
    WeedStalk* behind = f.weed("dandelion", -0.1, 0.6);
    WeedStalk* just = f.weed("dandelion", -0.04, -0.6);
    WeedStalk* freed = f.weed("dandelion", 1.0, 0.0);
    WeedStalk* far = f.weed("dandelion", 3.5, 0.0);
    WeedStalk* bush = f.weed("dandelion", 1.0, 0.3);
    // The kind is changed after spawning, so this stalk is within reach like any dandelion and
    // only its kind can spare it.
    bush->kind = "fork_bush";
    auto stone = Hazard::make("stone");
    stone->set_position(glm::vec3(0.3f, 0.0f, -0.9f));
    // The tree takes ownership here; hz is a plain pointer kept to recognise the stone when it is
    // hit.
    Hazard* hz = f.dir->get_things()->add_child(std::move(stone));
    int struck = 0;
    f.dir->slicer->hazard_hit.connect(nullptr, [&](Node3D* n, int layer) {
        struck += n == hz && layer == 3;
    });
    f.run->spin_left = 0.0;
    ASSERT_TRUE(f.skills->try_spin(1.0));
    // This stalk stands straight ahead, so its turn comes at about 0.28 s. Freeing it right after
    // the start makes it vanish while the spin is under way.
    freed->queue_free();  // gone before its moment
    f.seconds(0.5);
    std::vector<WeedStalk*> cut;
    // The freed stalk is left out of this list because its pointer may no longer be used after the
    // wait.
    for (WeedStalk* w : {behind, just, far, bush})
        if (w->is_felled()) cut.push_back(w);
    EXPECT_EQ(cut, (std::vector<WeedStalk*>{just}));
    EXPECT_EQ(f.hits.size(), 1u);
    EXPECT_EQ(struck, 1);
    // The stone was struck but is not a cut, so the spin reports 1 and not 2.
    EXPECT_EQ(f.finished, (std::vector<int>{1}));
}

TEST(DaySkills, RefusalsShakeTheButtonAndAskForPatienceAtMostEverySixSeconds) {
    Fixture f;
    ASSERT_TRUE(f.spin(0.0));  // the cool-down runs now
    EXPECT_FALSE(f.skills->try_spin(0.0));
    f.seconds(2.0);
    EXPECT_FALSE(f.skills->try_spin(0.0));
    // A refused hold takes the same path as a refused call: it raises the counter and shares the
    // limit on the spoken line.
    f.dir->strike->spin_refused.emit(glm::vec2(10.0f));  // a completed hold during the cool-down
    EXPECT_EQ(f.refused, 3);
    EXPECT_EQ(f.count("spin_wait"), 1);
    // The first line was spoken 2.0 s before this wait, so 2.0 + 4.1 = 6.1 s have passed and the
    // line may come again.
    f.seconds(4.1);
    EXPECT_FALSE(f.skills->try_spin(0.0));
    EXPECT_EQ(f.count("spin_wait"), 2);

    // The garden raid refuses even a ready spin; leaving play or lacking the skill only says no.
    f.run->spin_left = 0.0;
    // The cool-down is clear now, so the mode alone causes this refusal. It still raises the
    // counter, from 4 to 5.
    f.dir->mode = DayDirector::Mode::Garden;
    EXPECT_FALSE(f.skills->try_spin(0.0));
    EXPECT_EQ(f.refused, 5);
    // In an encounter, or without the skill, the call returns false with no signal, so the sum
    // over both fixtures stays at 5.
    f.dir->mode = DayDirector::Mode::Encounter;
    EXPECT_FALSE(f.skills->try_spin(0.0));
    Fixture none({"tape"});
    EXPECT_FALSE(none.skills->try_spin(0.0));
    EXPECT_EQ(f.refused + none.refused, 5);
    EXPECT_EQ(f.started.size(), 1u);

    // The strike player is told whether a hold may charge.
    f.dir->mode = DayDirector::Mode::Walk;
    // The flags for the strike player are refreshed as the day steps, so one frame must pass after
    // each change before they are read.
    f.frames(1);
    EXPECT_TRUE(f.dir->strike->spin_enabled);
    EXPECT_TRUE(f.dir->strike->spin_ready);
    f.run->spin_left = 5.0;
    f.frames(1);
    EXPECT_TRUE(f.dir->strike->spin_enabled);
    // The two flags are separate: a running cool-down clears spin_ready alone, while the garden
    // clears spin_enabled.
    EXPECT_FALSE(f.dir->strike->spin_ready);
    f.dir->mode = DayDirector::Mode::Garden;
    f.frames(1);
    EXPECT_FALSE(f.dir->strike->spin_enabled);
}

TEST(DaySkills, KeysSpinAndTapeOnlyOnAFreshPress) {
    Fixture f;
    // A worn stick gives the tape something to mend when its key is pressed at the end.
    f.run->stick_hp = 1;
    f.key(Key::Space, true);
    f.seconds(0.5);
    f.run->spin_left = 0.0;
    // The cool-down was just cleared, so a repeat taken for a press would start a second spin.
    // Only the key handling can hold it back.
    f.key(Key::Space, true, true);  // the held key repeats
    f.key(Key::Space, true);        // a repeat without the flag
    f.seconds(0.5);
    EXPECT_EQ(f.started.size(), 1u);
    // The release arms the key again. The cool-down is still clear, as no spin has started since.
    f.key(Key::Space, false);
    f.key(Key::Space, true);
    f.seconds(0.5);
    EXPECT_EQ(f.started.size(), 2u);
    // Repeats are dropped silently: they do not count as refused spins either.
    EXPECT_EQ(f.refused, 0);

    f.key(static_cast<Key>('F'), true);
    EXPECT_TRUE(f.run->tape_used);
}

TEST(DaySkills, TheTapeWorksOncePerStretchAndItsBreakIsRegretted) {
    Fixture f;
    std::vector<int> given;
    f.skills->taped.connect(nullptr, [&](int n) { given.push_back(n); });
    EXPECT_FALSE(f.skills->try_tape());  // a whole stick needs none
    const int full = f.run->stick_durability();
    f.run->stick_hp = 1;
    f.fx->clear();
    ASSERT_TRUE(f.skills->try_tape());
    // The tape gives back half the full durability, rounded up, at least 1 and no more than is
    // missing. With a full value of 5 and 1 left: min(4, max(1, 3)) = 3.
    const int heal = std::min(full - 1, std::max(1, (full + 1) / 2));
    EXPECT_EQ(given, (std::vector<int>{heal}));
    EXPECT_EQ(f.words(), (Events{"Изолента! +" + std::to_string(heal)}));
    EXPECT_EQ(f.count("tape_use"), 1);
    // The stick is worn down again so that the refusal comes from the once-a-stretch rule and not
    // from a whole stick.
    f.run->stick_hp = 1;
    EXPECT_FALSE(f.skills->try_tape());  // once a stretch
    EXPECT_EQ(given.size(), 1u);

    // The taped stick breaks to a stub: regretted once.
    f.frames(1);
    f.dir->stick_result.emit("ok");
    EXPECT_EQ(f.count("tape_fail"), 0);
    // The first break to a stub uses up the regret, so the second one in a row stays silent. A
    // result of "ok" does not trigger it.
    f.dir->stick_result.emit("stub");
    f.dir->stick_result.emit("stub");
    EXPECT_EQ(f.count("tape_fail"), 1);
}

TEST(DaySkills, ASpinIsASwingForTheDirector) {
    Fixture f;
    // With a spare in hand, the refused swap below can only be due to the swing, and the same swap
    // succeeds once the spin is over.
    f.run->spare_sticks.push_back(f.run->stick_stats("hazel_switch"));
    f.run->spin_left = 0.0;
    ASSERT_TRUE(f.skills->try_spin(1.0));
    EXPECT_TRUE(f.dir->is_spinning());
    EXPECT_TRUE(f.dir->is_aiming());
    EXPECT_FALSE(f.dir->swap_to_spare());
    f.seconds(0.5);
    EXPECT_FALSE(f.dir->is_aiming());
    EXPECT_TRUE(f.dir->swap_to_spare());

    // A hold shows the ring; clearing the day stops it and any spin.
    f.dir->strike->spin_charging.emit(glm::vec2(200.0f));
    EXPECT_TRUE(f.skills->get_ring()->is_showing());
    f.run->spin_left = 0.0;
    ASSERT_TRUE(f.skills->try_spin(1.0));
    // No time passes between the start of the spin and this call, so the spin is still running and
    // the new day itself has to end it and hide the ring.
    f.dir->start_day(2);
    EXPECT_FALSE(f.skills->is_spinning());
    EXPECT_FALSE(f.skills->get_ring()->is_showing());
}
