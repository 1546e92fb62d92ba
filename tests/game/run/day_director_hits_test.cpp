// The day director's answer to the hand: scripted hits on its own slicer heard through the
// `said` signal and the run state (words, combo remarks, hazards, pickups, stick damage,
// vibration), the strike tally, forks with their signposts and the blink, the tutorial's
// repeated lessons, the burn lesson's nettle, glints, and the swipe hint's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/font.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/stick_rig.h"
#include "game/fx/strike_fx.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/swipe_hint.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/swipe_line.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/director_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Frames passed by hand use this step. Their job in the tests is to let queued node frees happen,
// so that a Handle to a freed node reads null. Frame counts such as 60 * 3 read as seconds at the
// same rate.
constexpr double DT = 1.0 / 60.0;
using Events = std::vector<std::string>;

// The gardens' theme is "dacha", the theme the days below already have, so taking that way changes
// nothing on the street. Only the garages can show a theme switch.
OrderedDict paths_table() {
    return {{"gardens", {{"label", "Огородами"}, {"theme", "dacha"}}},
            {"garages", {{"label", "К гаражам"}, {"theme", "garages"}}}};
}

// Day 1 is empty with 8 m stretches (things are placed by hand); day 2 forks at the end of
// its second stretch; day 3 is the tutorial's.
OrderedDict fixture_table() {
    // The zero counts, the empty encounter list and no_pickups keep the director from filling a
    // stretch itself. Tests compare whole lists of words and remarks and expect live() to be
    // empty, so a thing spawned by the day would upset them.
    OrderedDict base = {{"stretches", 4}, {"stretch_m", 8.0}, {"themes", OrderedDict::array({"dacha"})},
                        {"fork_every", 0}, {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                        {"gnome_chance", 0.0}, {"encounters", OrderedDict::array()}};
    OrderedDict fork = base;
    // Two stretches of 8 m put the fork at 16 m, the distance the fork tests expect. With just two
    // paths to draw from, an offer holds both, but which one is on the left is not settled here,
    // so tests read it from the offer.
    fork["fork_every"] = 2;
    fork["fork_paths"] = OrderedDict::array({"gardens", "garages"});
    OrderedDict tutorial = base;
    tutorial["stretch_m"] = 48.0;
    tutorial["tutorial"] = true;
    tutorial["stretches"] = 3;
    return OrderedDict{{"common", OrderedDict::object()},
                       {"days", OrderedDict::array({base, fork, tutorial})},
                       {"paths", paths_table()}};
}

// The app's input for one test: vibrations are recorded.
struct InputGuard {
    Input input;
    std::vector<int> buzzes;
    // The hook keeps a pointer to this guard, so the guard must stay where it was built. Declare
    // it before the Fixture: locals die in reverse order, and the director should be gone before
    // its input is.
    InputGuard() {
        input.set_vibrate_hook([this](int ms) { buzzes.push_back(ms); });
        engine_services().input = &input;
    }
    // The pointer goes back to null, not to an earlier input, so two guards must not overlap. The
    // vibration test keeps one inside its loop body and makes the next after the loop.
    ~InputGuard() { engine_services().input = nullptr; }
};

// A director with its run state and effects, whose signals are written into plain vectors. Tests
// emit the slicer's, strike's or tracker's signals as if a swipe had happened, then compare what
// was recorded; no gesture or cut geometry is needed for that.
struct Fixture : DirectorFixture {
    std::vector<std::string> results;
    std::vector<std::pair<int, std::string>> taken;
    std::vector<std::pair<std::string, std::string>> offered;
    FxBank* fx = nullptr;  // the real bank: its word labels record what popped
    JuiceFx* juice = nullptr;

    Fixture() {
        LogCapture quiet;
        run = tree.add_app_object(std::make_unique<RunState>());
        fx = tree.add_app_object(std::make_unique<FxBank>());
        juice = tree.add_app_object(std::make_unique<JuiceFx>());
        add_director(fixture_table(), 5);
        // The strike effects pop words of their own on the same hits; only the director's
        // are under test here.
        if (StrikeFx* strike_fx = dir->slicer->strike_fx.get()) dir->slicer->remove_child(strike_fx);
        // Likewise the sound layer's own remarks on the same hits and stretch starts.
        if (Node* layer = dir->find_child("DayAudio", false)) dir->remove_child(layer);
        // These handlers write to members through `this`, so a Fixture cannot be moved or copied
        // once built. A test that needs a second world makes a second Fixture.
        dir->stick_result.connect(nullptr, [this](std::string r) { results.push_back(r); });
        dir->fork_taken.connect(nullptr, [this](int s, std::string p) { taken.emplace_back(s, p); });
        dir->fork_offered.connect(nullptr, [this](std::string l, std::string r) { offered.emplace_back(l, r); });
    }
    // The override is set before the day starts, and the remarks are cleared after it, so a test's
    // expected list begins with its own first hit and not with what the day's opening asked for.
    void empty_day() {
        dir->config_override["no_burns"] = true;
        dir->start_day(1);
        said.clear();
    }
    WeedStalk* weed(const std::string& kind, double d = 3.0) { return dynamic_cast<WeedStalk*>(put("weed", kind, d)); }
    // Sends the result straight to the slicer's listeners and skips the slicer's own cutting. The
    // outcome is whatever the caller says, and one stalk can be hit many times over, as the stick
    // gun and vibration tests do.
    void hit(WeedStalk* stalk, HitOutcome outcome, int points = 10, const std::string& bonus = {}) {
        HitResult r;
        r.outcome = outcome;
        r.points = points;
        r.bonus = bonus;
        r.kind = stalk->kind;
        r.point = stalk->get_global_position() + glm::vec3(0.0f, 0.3f, 0.0f);
        r.swing_dir = glm::vec3(-1.0f, 0.0f, 0.0f);
        dir->slicer->stalk_hit.emit(stalk, r);
    }
    // The words popped since the bank was last cleared (a day start clears it), in order.
    Events words() const {
        // Reads labels 0 to n-1, where n is the number of popups still showing. That matches the
        // order of popping only while none has faded since the last clear; afterwards a live word
        // may sit at a higher index than this loop reaches.
        Events out;
        for (int i = 0; i < fx->get_active_popups(); ++i) out.push_back(fx->get_popup_label(i)->get_text());
        return out;
    }
    glm::vec3 word_color(int i) const { return glm::vec3(fx->get_popup_label(i)->get_modulate()); }
    // A strike's tally runs between these two signals. Hits sent without them still score and pop
    // their own words, but the mow, clean count and whiff words are tested only through this pair.
    void strike_begins() { dir->strike->swipe_started.emit(glm::vec2(100.0f)); }
    void strike_ends() { dir->strike->swipe_ended.emit(); }
};

}  // namespace

// Each row gets a fresh Fixture, so combo, score and popups never leak from one outcome into the
// next. The row's combo is written into the run state before the hit, which allows combo 50 to be
// tested with one cut.
TEST(DayDirectorHits, WeedHitsScoreAndAskForTheirRemarks) {
    struct Case {
        const char* name;
        HitOutcome outcome;
        int points;
        std::string bonus;
        bool notch;
        int combo_before;
        Events said;
        Events words;
        int score;
        int combo;
    };
    // The multiplier counts the hit being scored: a 1-point cut at combo 9 makes combo 10 and
    // earns 2, at 24 it earns 3, at 49 it earns 4. A clean cut doubles its points, 10 to 20. A
    // crack keeps the combo at 3 and a bounce drops it to 0; neither scores.
    const Case cases[] = {
        {"a clean cut", HitOutcome::Clean, 10, "", false, 0, {"clean_cut"}, {"Чистый срез!"}, 20, 1},
        {"a plain cut", HitOutcome::Cut, 10, "", false, 0, {}, {}, 10, 1},
        {"a seed head with points", HitOutcome::Cut, 15, "head", false, 0, {"fluff"}, {"Пух! +15"}, 15, 1},
        {"a seed head for nothing", HitOutcome::Cut, 0, "head", false, 0, {"fluff"}, {"Пух!"}, 0, 1},
        {"the cut that makes combo 10", HitOutcome::Cut, 1, "", false, 9, {"combo_10"}, {}, 2, 10},
        {"combo 11 says nothing", HitOutcome::Cut, 1, "", false, 10, {}, {}, 2, 11},
        {"combo 25", HitOutcome::Cut, 1, "", false, 24, {"combo_25"}, {}, 3, 25},
        {"combo 50", HitOutcome::Cut, 1, "", false, 49, {"combo_50"}, {}, 4, 50},
        {"a crack", HitOutcome::Crack, 10, "", false, 3, {"weak_hit"}, {"Хрусь!"}, 0, 3},
        {"a notch cracks silently", HitOutcome::Crack, 10, "", true, 3, {"weak_hit"}, {}, 0, 3},
        {"a bounce breaks the combo", HitOutcome::Bounce, 10, "", false, 3, {"weak_hit"}, {}, 0, 0},
        {"nothing", HitOutcome::None, 10, "", false, 3, {}, {}, 0, 3},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.empty_day();
        WeedStalk* w = f.weed("dandelion");
        f.run->combo = c.combo_before;
        HitResult r;
        r.outcome = c.outcome;
        r.points = c.points;
        r.bonus = c.bonus;
        // A notch changes only the popup: the "weak_hit" remark is still asked for, but "Хрусь!"
        // is not shown.
        if (c.notch) r.notch = true;
        r.kind = w->kind;
        // A fixed point, unlike the one hit() derives from the stalk, gives the height check below
        // something exact to measure from.
        r.point = glm::vec3(0.1f, 0.4f, -3.0f);
        f.dir->slicer->stalk_hit.emit(w, r);
        EXPECT_EQ(f.said, c.said) << c.name;
        EXPECT_EQ(f.words(), c.words) << c.name;
        EXPECT_EQ(f.run->score, c.score) << c.name;
        EXPECT_EQ(f.run->combo, c.combo) << c.name;
        // Label 0 means something only when a word popped. A seed head's word sits 0.25 m above
        // the hit point, the others 0.3 m.
        if (!c.words.empty()) {
            const glm::vec3 above = f.fx->get_popup_label(0)->get_position() - r.point;
            EXPECT_NEAR(above.y, c.outcome == HitOutcome::Crack ? 0.3f : c.bonus == "head" ? 0.25f : 0.3f, 1e-5)
                << c.name;
        }
    }
    // While the boss fight runs, words pop at half size.
    Fixture b;
    b.empty_day();
    // The mode is set directly, without a boss or an encounter, which shows that the popup size
    // follows from the mode alone.
    b.dir->mode = DayDirector::Mode::Boss;
    b.hit(b.weed("nettle"), HitOutcome::Clean);
    ASSERT_EQ(b.words(), (Events{"Чистый срез!"}));
    EXPECT_DOUBLE_EQ(b.fx->get_popup_size(0), DayDirector::BOSS_POPUP_SIZE);
}

// The same stick is tried whole and as a stub. Whole, it pops one of its three words on some cuts;
// as a stub it must stay silent for all 200.
TEST(DayDirectorHits, TheStickGunPopsItsWordsNowAndThen) {
    for (bool stub : {false, true}) {
        Fixture f;
        f.empty_day();
        f.run->equip_stick(f.run->stick_stats("stick_gun"));
        f.run->stick.is_stub = stub;
        WeedStalk* w = f.weed("grass_tuft");
        int popped = 0;
        for (int i = 0; i < 200; ++i) {
            // Clearing before every hit makes words() hold just this hit's popups, so the sum
            // counts each one once. The combo climbs past 10, 25 and 50 on the way, but those ask
            // for remarks and pop nothing.
            f.fx->clear();
            f.hit(w, HitOutcome::Cut, 1);
            const Events words = f.words();
            popped += static_cast<int>(words.size());
            for (const std::string& word : words)
                EXPECT_TRUE(word == "Пиу!" || word == "Пиу-пиу!" || word == "Тыдыщ!") << word;
        }
        // The words come at random, so a band is checked. At 35 % of 200 the mean is 70 and the
        // standard deviation about 6.7; the limits, 35 away on either side, are some five
        // deviations out. A changed chance needs new limits.
        if (stub)
            EXPECT_EQ(popped, 0);
        else
            EXPECT_TRUE(popped > 35 && popped < 105) << popped;  // 35 % of 200
    }
}

TEST(DayDirectorHits, HitsCountOnlyWhileTheDayPlays) {
    Fixture f;
    f.empty_day();
    WeedStalk* w = f.weed("nettle");
    // In both modes the clean hit must leave score and remarks untouched. The score of 20 checked
    // after the Fork hit is that one hit's 10 points doubled, so nothing from these two was kept
    // for later.
    for (DayDirector::Mode m : {DayDirector::Mode::Encounter, DayDirector::Mode::Done}) {
        f.dir->mode = m;
        f.hit(w, HitOutcome::Clean);
    }
    EXPECT_EQ(f.run->score, 0);
    EXPECT_TRUE(f.said.empty());
    f.dir->mode = DayDirector::Mode::Fork;  // standing at a fork still cuts
    f.hit(w, HitOutcome::Clean);
    EXPECT_EQ(f.run->score, 20);

    // In zen nothing but "zen" is ever asked for.
    Fixture z;
    // Zen is started in place of a numbered day, and the clear drops whatever its start asked for.
    // The hits that follow would each give a word and a remark in a story day.
    z.dir->start_zen();
    z.said.clear();
    WeedStalk* zw = z.weed("dandelion");
    z.hit(zw, HitOutcome::Clean);
    z.hit(zw, HitOutcome::Cut, 5, "head");
    EXPECT_TRUE(z.said.empty());
    EXPECT_TRUE(z.words().empty());
    // The refusal shows both in the return value and in the signal: say() answers false and
    // nothing reaches `said`, even with the second argument true.
    EXPECT_FALSE(z.dir->say("mow", true));
    EXPECT_TRUE(z.said.empty());
    z.dir->say("zen", true);
    EXPECT_EQ(z.said, (Events{"zen"}));
}

// The remark and the word follow different counts. "mow" needs three cuts of either kind. "Под
// корень" needs two clean ones and shows their number, and it takes the place of "Покос": Clean,
// Clean, Cut gives "mow" with ×2, while two clean cuts alone give the word without the remark.
TEST(DayDirectorHits, TheStrikeTallyNamesTheMowAndTheWhiff) {
    struct Case { const char* name; std::vector<HitOutcome> hits; Events said; Events words; };
    const Case cases[] = {
        {"three cuts, two clean", {HitOutcome::Clean, HitOutcome::Clean, HitOutcome::Cut},
         {"clean_cut", "clean_cut", "mow"}, {"Чистый срез!", "Чистый срез!", "Под корень ×2"}},
        {"two cuts", {HitOutcome::Cut, HitOutcome::Cut}, {}, {}},
        {"three plain cuts", {HitOutcome::Cut, HitOutcome::Cut, HitOutcome::Cut}, {"mow"}, {"Покос ×3"}},
        {"two clean of two", {HitOutcome::Clean, HitOutcome::Clean}, {"clean_cut", "clean_cut"},
         {"Чистый срез!", "Чистый срез!", "Под корень ×2"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.empty_day();
        f.strike_begins();
        // Every hit gets a stalk of its own, 0.3 m behind the last: 2.0, 2.3, 2.6 m. One point
        // each keeps the scoring out of the way.
        for (size_t i = 0; i < c.hits.size(); ++i) f.hit(f.weed("grass_tuft", 2.0 + 0.3 * i), c.hits[i], 1);
        f.strike_ends();
        EXPECT_EQ(f.said, c.said) << c.name;
        EXPECT_EQ(f.words(), c.words) << c.name;
        // The tally is spent: a strike that ends again says nothing more.
        f.said.clear();
        f.strike_ends();
        EXPECT_TRUE(f.said.empty()) << c.name;
    }
    // The skills zero the cut count mid-strike (a spin's start and end).
    Fixture g;
    g.empty_day();
    g.strike_begins();
    g.hit(g.weed("grass_tuft", 2.0), HitOutcome::Cut, 1);
    g.hit(g.weed("grass_tuft", 2.3), HitOutcome::Cut, 1);
    // Two cuts before the reset and one after leave a tally of 1, short of the three a mow needs.
    // Without the reset the count would be 3 and the strike's end would ask for "mow".
    g.dir->reset_swipe_cuts();
    g.hit(g.weed("grass_tuft", 2.6), HitOutcome::Cut, 1);
    g.strike_ends();
    EXPECT_TRUE(g.said.empty());
    EXPECT_TRUE(g.words().empty());
}

// The whiff needs three things at once: a strike that touched nothing, a standing weed near enough
// ahead and to the side, and 4 s since the last whiff. Each row with whiff false spoils the first
// or the second of these.
TEST(DayDirectorHits, AStrikeThatTouchesNothingMissesAStandingWeedAtMostEveryFourSeconds) {
    struct Case { const char* name; double d, x; const char* touch; bool whiff; };
    const Case cases[] = {
        {"a weed 1 m ahead", 1.0, 0.3, "", true},
        {"too near", 0.3, 0.0, "", false},
        {"beyond the reach", 2.5, 0.0, "", false},
        {"too far aside", 1.0, 1.2, "", false},
        {"a stone was touched", 1.0, 0.0, "stone", false},
        {"a pickup was touched", 1.0, 0.0, "tar", false},
    };
    for (const Case& c : cases) {
        Fixture f;
        // With the walker standing still, the weed's distance at the strike is the one in the row.
        // At walking pace the limits on near and far would be tested at other distances.
        f.dir->config_override["walk_speed"] = 0.0;
        f.empty_day();
        // 300 frames are 5 s. The 4 s wait also applies from the start of the clock, so a strike
        // sent at once would say nothing even with a weed in reach. The weed is put down after
        // this, just before the strike.
        f.frames(300);  // 4 s of the step clock have passed since it began
        Node3D* w = f.put("weed", "nettle", c.d, c.x);
        f.strike_begins();
        if (std::string(c.touch) == "stone") {
            // The stone and the tar lie at 5 m, well behind the weed. Their signal alone marks the
            // strike as having touched something; where they stand plays no part.
            auto* hz = dynamic_cast<Hazard*>(f.put("hazard", "stone", 5.0));
            f.dir->slicer->hazard_hit.emit(hz, 3);
        } else if (std::string(c.touch) == "tar") {
            f.dir->slicer->pickup_hit.emit(dynamic_cast<Pickup*>(f.put("pickup", "tar", 5.0)));
        }
        f.strike_ends();
        const Events words = f.words();
        // The find's own name is the only word when one was taken.
        EXPECT_EQ(words, c.whiff ? Events{"Мимо кассы"}
                                 : std::string(c.touch) == "tar" ? Events{"Гудрон"} : Events{})
            << c.name;
        if (!c.whiff) continue;
        EXPECT_NEAR(f.word_color(0).r, DayDirector::POPUP_BAD.r, 1e-6);
        const glm::vec3 at = f.fx->get_popup_label(0)->get_position() - w->get_global_position();
        // The word hangs beside the weed, 0.15 m to its right and at 70 % of its height, so it
        // moves with the stalk's size. It is the weed's place that counts, for a miss has no hit
        // point.
        EXPECT_NEAR(at.x, 0.15f, 1e-5);
        EXPECT_NEAR(at.y, 0.7 * dynamic_cast<WeedStalk*>(w)->height, 1e-5);
        // Not again within 4 s (the first word has faded by then); again after.
        f.frames(60 * 3);
        f.strike_begins();
        f.strike_ends();
        EXPECT_TRUE(f.words().empty()) << c.name;
        // 180 and 61 frames make 241, just over 4 s after the first whiff. The silent strike at 3
        // s must not restart the wait, or this third one, only about a second later, would be
        // silent too.
        f.frames(61);
        f.strike_begins();
        f.strike_ends();
        // One popup is showing, yet it is label 1: the faded first word keeps label 0. That is why
        // the text is read by index here and not through words().
        EXPECT_EQ(f.fx->get_active_popups(), 1) << c.name;
        EXPECT_EQ(f.fx->get_popup_label(1)->get_text(), "Мимо кассы") << c.name;
    }
}

// One cut and one crack are sent per kind and exactly one buzz is expected, its length in
// milliseconds growing with the kind. A grass tuft is too light to buzz at all.
TEST(DayDirectorHits, HeavyCutsVibrateByTheirHeft) {
    struct Case { const char* kind; std::vector<int> ms; };
    const Case cases[] = {{"grass_tuft", {}}, {"dandelion", {21}}, {"nettle", {25}}, {"reed", {27}},
                          {"burdock", {36}}, {"thistle", {39}}, {"hogweed", {42}}};
    for (const Case& c : cases) {
        InputGuard input;
        Fixture f;
        f.empty_day();
        WeedStalk* w = f.weed(c.kind);
        w->kind = c.kind;  // the factory makes a nettle of an unknown text
        f.hit(w, HitOutcome::Cut, 1);
        f.hit(w, HitOutcome::Crack, 1);  // only cuts vibrate
        EXPECT_EQ(input.buzzes, c.ms) << c.kind;
    }
    // The setting switches it off, asked every time.
    InputGuard input;
    Fixture f;
    f.empty_day();
    WeedStalk* w = f.weed("thistle");
    // The setting is turned off and on between hits in the same day. The single 39 in the list
    // belongs to the second cut; two entries would mean the setting was ignored, none that it was
    // read once and kept.
    f.run->set_setting("vibration", false);
    f.hit(w, HitOutcome::Cut, 1);
    EXPECT_FALSE(f.dir->can_vibrate());
    f.run->set_setting("vibration", true);
    f.hit(w, HitOutcome::Cut, 1);
    EXPECT_EQ(input.buzzes, (std::vector<int>{39}));
    EXPECT_TRUE(f.dir->can_vibrate());
}

// Forbidden things cost points and hard ones cost stick health. The first two rows must shake the
// view, pop the price and end the combo; the stone and rebar rows must do none of these and report
// a stick result instead.
TEST(DayDirectorHits, ForbiddenAndHardHazards) {
    struct Case {
        const char* name;
        const char* kind;
        int score, hp;
        bool stub;
        int spares;
        Events said;
        std::vector<std::string> results;
        int score_after;
        DayDirector::Mode mode;
        Events words;
    };
    // The popup shows the full price even when the score cannot pay it: 30 less 100 stops at 0 but
    // reads "−100", while 80 less 50 leaves 30. A whole stick that runs out becomes a stub first;
    // a stub that breaks calls for a spare, and without one the day is lost.
    const Case cases[] = {
        {"a gnome floors the score at 0", "gnome", 30, 3, false, 0, {"gnome_hit"}, {}, 0, DayDirector::Mode::Walk,
         {"−100"}},
        {"flowers cost 50", "flowers", 80, 3, false, 0, {"flowers_hit"}, {}, 30, DayDirector::Mode::Walk,
         {"−50"}},
        {"a stone on a sound stick", "stone", 0, 3, false, 0, {"stone_hit"}, {"ok"}, 0, DayDirector::Mode::Walk, {}},
        {"rebar breaks a stick of 2 to a stub", "rebar", 0, 2, false, 0, {"stick_broken"}, {"stub"}, 0,
         DayDirector::Mode::Walk, {}},
        {"a stub broken with a spare", "stone", 0, 1, true, 1, {"stick_broken"}, {"spare"}, 0,
         DayDirector::Mode::Walk, {}},
        {"a stub broken with none loses the day", "rebar", 0, 1, true, 0, {"day_end_fail"}, {"gone"}, 0,
         DayDirector::Mode::Lost, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.empty_day();
        std::vector<std::string> lost;
        f.run->day_lost.connect(nullptr, [&lost](std::string why) { lost.push_back(why); });
        f.run->score = c.score;
        // Starting from 4, the combo tells apart a reset to 0, a hit left uncounted and a hit
        // wrongly counted as 5.
        f.run->combo = 4;
        f.run->stick_hp = c.hp;
        f.run->stick.is_stub = c.stub;
        for (int i = 0; i < c.spares; ++i) {
            StickStats spare = f.run->stick_stats("hazel_switch");
            spare.hp = 3;
            f.run->spare_sticks.push_back(spare);
        }
        auto* hz = dynamic_cast<Hazard*>(f.put("hazard", c.kind, 2.0));
        ASSERT_NE(hz, nullptr) << c.name;
        f.dir->slicer->hazard_hit.emit(hz, hz->layer());
        EXPECT_EQ(f.said, c.said) << c.name;
        EXPECT_EQ(f.results, c.results) << c.name;
        EXPECT_EQ(f.words(), c.words) << c.name;
        EXPECT_EQ(f.juice->get_shake() > 0.0, hz->is_forbidden()) << c.name;
        EXPECT_EQ(f.run->score, c.score_after) << c.name;
        EXPECT_EQ(f.dir->mode, c.mode) << c.name;
        EXPECT_EQ(f.run->combo, hz->is_forbidden() ? 0 : 4) << c.name;
        EXPECT_EQ(lost, c.mode == DayDirector::Mode::Lost ? std::vector<std::string>{"no_stick"}
                                                           : std::vector<std::string>{})
            << c.name;
    }
}

TEST(DayDirectorHits, PickupsGiveTheirFindAndLeave) {
    Fixture f;
    f.empty_day();
    f.run->burns = 1;  // the apple stays an apple
    auto* stick = dynamic_cast<Pickup*>(f.put("pickup", "stick:wooden_sword", 2.0));
    auto* apple = dynamic_cast<Pickup*>(f.put("pickup", "apple", 2.5));
    ASSERT_TRUE(stick && apple);
    // The handles are made while both nodes are alive. After the processed frame below the raw
    // pointers dangle and must not be read; the handles answer null instead.
    const Handle<Pickup> stick_h(stick), apple_h(apple);
    // Taken during an encounter's walk-up: the day still runs, so the stick is given.
    f.dir->mode = DayDirector::Mode::Encounter;
    f.dir->slicer->pickup_hit.emit(stick);
    f.dir->mode = DayDirector::Mode::Walk;
    f.dir->slicer->pickup_hit.emit(apple);
    EXPECT_EQ(f.said, (Events{"find_stick"}));
    EXPECT_EQ(f.words(), (Events{f.run->stick_stats("wooden_sword").name_ru, "Яблоко"}));
    EXPECT_NEAR(f.word_color(1).b, DayDirector::POPUP_FIND.b, 1e-6);
    EXPECT_EQ(f.run->sticks_found, 1);
    EXPECT_EQ(f.run->burns, 0);  // the apple healed
    // A taken find leaves the director's list during the signal itself, but its node is freed only
    // with the next processed frame. Code that runs in between must go by live(), not by whether
    // the node still exists.
    EXPECT_TRUE(f.dir->live().empty());
    f.tree.process_frame(DT);
    EXPECT_EQ(stick_h.get(), nullptr);
    EXPECT_EQ(apple_h.get(), nullptr);
}

// Each refusal has a different cause: no day is running, then no spare is held, then the mode is
// wrong. The last call repeats the third with only the mode changed, so the mode must be what
// blocked it.
TEST(DayDirectorHits, SwapToSpareOnlyWhilePlaying) {
    Fixture f;
    EXPECT_FALSE(f.dir->swap_to_spare());  // no day
    f.empty_day();
    EXPECT_FALSE(f.dir->swap_to_spare());  // no spare
    StickStats spare = f.run->stick_stats("wooden_sword");
    spare.hp = 4;
    f.run->spare_sticks.push_back(spare);
    f.dir->mode = DayDirector::Mode::Encounter;
    EXPECT_FALSE(f.dir->swap_to_spare());
    f.dir->mode = DayDirector::Mode::Walk;
    EXPECT_TRUE(f.dir->swap_to_spare());
    EXPECT_EQ(f.run->stick.id, "wooden_sword");
    EXPECT_EQ(f.dir->slicer->stick.id, "wooden_sword");  // handed to the slicer at once
}

// The run state's signals are emitted by hand, so no points or rage need to be earned. The same
// level-up is silent before a day starts, remarked in a story day and silent again in a daily one.
TEST(DayDirectorHits, LevelUpsAreRemarkedOnlyInARunningStoryDay) {
    Fixture f;
    f.run->level_up.emit(2);
    EXPECT_TRUE(f.said.empty());  // idle
    f.empty_day();
    f.run->level_up.emit(2);
    EXPECT_EQ(f.said, (Events{"level_up"}));
    f.said.clear();
    f.run->rage_started.emit();
    EXPECT_EQ(f.said, (Events{"rage"}));
    Fixture z;
    z.dir->start_daily("2026-07-01");
    z.said.clear();
    z.run->level_up.emit(2);
    EXPECT_TRUE(z.said.empty());
}

namespace {

// Walks the fork day until the walker stands at its fork (or 60 s pass).
void walk_to_fork(Fixture& f) {
    // 3600 frames stand for the 60 s. A walk that never arrives ends here in another mode, and the
    // callers' check of the mode then fails with a message in place of a test that hangs.
    int guard = 0;
    while (f.dir->mode != DayDirector::Mode::Fork && ++guard < 60 * 60) f.frames(1);
}

// The left bush comes first and the right one second, following the order of live(); the tests
// index 0 and 1 on that footing. An entry whose node is gone would come out as null.
std::vector<WeedStalk*> live_bushes(const Fixture& f) {
    std::vector<WeedStalk*> out;
    for (const auto& t : f.dir->live())
        if (t->item.type == "bush") out.push_back(dynamic_cast<WeedStalk*>(t->node.get()));
    return out;
}

}  // namespace

TEST(DayDirectorForks, AForkAtTheEndOfStretchTwoTakesTheLeftWayAfterTheWait) {
    Fixture f;
    f.dir->start_day(2);
    // Nothing is offered at the start. The offer appears when the second stretch begins, which is
    // stretch 1 as they count from zero, while the fork itself is still most of 8 m away.
    EXPECT_TRUE(f.offered.empty());
    while (f.dir->stretch < 1) f.frames(1);
    ASSERT_EQ(f.offered.size(), 1u);
    // Keep this copy: once a way is taken get_fork() is empty, and the later checks still need to
    // know which path was on the left.
    const ForkOffer offer = f.dir->get_fork();
    EXPECT_DOUBLE_EQ(offer.d, 16.0);
    EXPECT_EQ(f.offered[0], std::make_pair(offer.left, offer.right));
    EXPECT_NE(offer.left, offer.right);
    EXPECT_TRUE(offer.left == "gardens" || offer.left == "garages");
    f.frames(1);  // 8 m ahead: both bushes stand, under their paths' signs
    const std::vector<WeedStalk*> early = live_bushes(f);
    ASSERT_EQ(early.size(), 2u);
    // Any missing piece gives an empty string, so a bush without a sign or a sign without text
    // fails the comparison instead of crashing the test.
    auto sign_text = [](WeedStalk* bush) {
        auto* sign = bush ? bush->find_child("Signpost", false) : nullptr;
        auto* text = sign ? dynamic_cast<Label3D*>(sign->find_child("Text", false)) : nullptr;
        return text ? text->get_text() : std::string();
    };
    EXPECT_EQ(sign_text(early[0]), offer.left == "gardens" ? "Огородами" : "К гаражам");
    EXPECT_EQ(sign_text(early[1]), offer.right == "gardens" ? "Огородами" : "К гаражам");

    // The fork line once, 7 m before the bushes.
    auto forks_said = [&f] { return std::count(f.said.begin(), f.said.end(), std::string("fork")); };
    while (f.dir->distance < 16.0 - DayDirector::FORK_CALL - 0.05) f.frames(1);
    // The walker is at most 0.05 m short of the calling point, 16 − 7 = 9 m, and the line is still
    // unsaid. The six frames that follow carry him over it, which pins the call to that spot.
    EXPECT_EQ(forks_said(), 0);
    f.frames(6);
    EXPECT_EQ(forks_said(), 1);

    walk_to_fork(f);
    ASSERT_EQ(f.dir->mode, DayDirector::Mode::Fork);
    EXPECT_NEAR(f.dir->distance, 16.0 - DayDirector::FORK_STOP, 0.02);
    const std::vector<WeedStalk*> bushes = live_bushes(f);
    ASSERT_EQ(bushes.size(), 2u);
    const Handle<WeedStalk> left(bushes[0]), right(bushes[1]);
    EXPECT_FLOAT_EQ(bushes[0]->get_position().x, -0.42f);
    EXPECT_FLOAT_EQ(bushes[1]->get_position().x, 0.42f);
    EXPECT_FLOAT_EQ(bushes[0]->get_rotation().y, 0.0f);  // bushes keep their build turn

    // Together with the next 0.15 s this brackets the wait: nothing at 5.9 s, the left way at 6.05
    // s. Side −1 in the signal is the left one.
    f.seconds(5.9);
    EXPECT_TRUE(f.taken.empty());
    EXPECT_DOUBLE_EQ(f.dir->rig->speed, 0.0);
    f.seconds(0.15);
    ASSERT_EQ(f.taken.size(), 1u);
    EXPECT_EQ(f.taken[0], std::make_pair(-1, offer.left));
    EXPECT_EQ(f.dir->path_id, offer.left);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
    EXPECT_EQ(forks_said(), 1);  // however long he stood
    EXPECT_TRUE(f.dir->get_fork().is_empty());
    EXPECT_TRUE(live_bushes(f).empty());
    f.tree.process_frame(DT);
    EXPECT_EQ(left.get(), nullptr);
    EXPECT_EQ(right.get(), nullptr);
    // The next stretch is planned at the choice, on the chosen path.
    while (f.dir->stretch < 2) f.frames(1);
    EXPECT_EQ(f.dir->path_id, offer.left);
}

// Cutting a bush ends the fork at once, but the street changes only when the blink has covered the
// screen, so the player never sees the switch. The two are checked apart: first the choice, then
// the blink against the clock.
TEST(DayDirectorForks, TheFirstBushCutChoosesAndTheBlinkSwitchesTheTheme) {
    Fixture f;
    auto* blink = f.tree.get_root()->add_child(std::make_unique<ColorRect>());
    blink->hide();
    f.dir->blink_rect = Handle<ColorRect>(blink);
    Street* street = f.dir->world->add_child(std::make_unique<Street>());
    street->set_name("Street");
    f.dir->start_day(2);
    walk_to_fork(f);
    ASSERT_EQ(f.dir->mode, DayDirector::Mode::Fork);
    const ForkOffer offer = f.dir->get_fork();
    const std::vector<WeedStalk*> bushes = live_bushes(f);
    ASSERT_EQ(bushes.size(), 2u);
    // One strike cuts the garages' bush, then the other: the garages are taken.
    const size_t first = offer.right == "garages" ? 1 : 0;
    f.strike_begins();
    f.hit(bushes[first], HitOutcome::Cut, 0);
    // The second cut lands after the way is chosen. It must not emit another fork_taken or
    // overturn the first choice, although both belong to one strike.
    f.hit(bushes[1 - first], HitOutcome::Cut, 0);
    f.strike_ends();
    ASSERT_EQ(f.taken.size(), 1u);
    EXPECT_EQ(f.taken[0], std::make_pair(first == 1 ? 1 : -1, std::string("garages")));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);

    // The blink: up to black by 0.2 s, black to 0.25 s, back by 0.55 s, then hidden.
    // The street takes the chosen path's theme at once when the screen is black.
    const std::string theme = "garages";
    auto theme_here = [&] { return street->get_theme_at(f.dir->rig->get_position().z); };
    struct Sample { double at; double alpha; bool shown; bool switched; };
    // Alpha is linear on both slopes. Rising: 0.1 / 0.2 = 0.5 and 0.19 / 0.2 = 0.95. Falling from
    // 0.25 s over 0.3 s: at 0.4 s it is 1 − 0.15 / 0.3 = 0.5, at 0.52 s 1 − 0.27 / 0.3 = 0.1. The
    // theme flips between 0.19 and 0.21 s.
    const Sample samples[] = {{0.1, 0.5, true, false},  {0.19, 0.95, true, false}, {0.21, 1.0, true, true},
                              {0.24, 1.0, true, true},  {0.4, 0.5, true, true},    {0.52, 0.1, true, true},
                              {0.56, 0.0, false, true}};
    EXPECT_EQ(theme_here(), "dacha");
    double t = 0.0;
    for (const Sample& s : samples) {
        // Sample times count from the choice, so each step is the gap since the last sample.
        // Stepping the director directly lands on those times without rounding to whole frames.
        f.dir->step(s.at - t);
        t = s.at;
        EXPECT_EQ(blink->is_visible(), s.shown) << s.at;
        EXPECT_EQ(theme_here(), s.switched ? theme : std::string("dacha")) << s.at;
        if (s.shown) {
            EXPECT_NEAR(blink->get_color().a, s.alpha, 1e-4) << s.at;
        }
    }
    // A negative time means that no blink is running.
    EXPECT_LT(f.dir->blink_time(), 0.0);

    // A crack chooses nothing.
    Fixture g;
    g.dir->start_day(2);
    walk_to_fork(g);
    g.hit(live_bushes(g)[1], HitOutcome::Crack, 0);
    EXPECT_TRUE(g.taken.empty());
    EXPECT_EQ(g.dir->mode, DayDirector::Mode::Fork);
}

TEST(DayDirectorForks, ATutorialForkWaitsFortySecondsRepeatingItsLesson) {
    Fixture f;
    f.dir->config_override["tutorial"] = true;
    f.dir->start_day(2);
    // Past the scripted openings: the walker is carried to the fork.
    while (f.dir->stretch < 1) {
        // Walking goes toward −z, so this is 1 cm short of the 8 m stretch end and the next frame
        // crosses it. It is set again every frame because an opening lesson may hold the walker in
        // place.
        f.dir->rig->set_position(glm::vec3(0.0f, 0.0f, -7.99f));
        f.frames(1);
    }
    f.dir->rig->set_position(glm::vec3(0.0f, 0.0f, -14.5f));
    walk_to_fork(f);
    ASSERT_EQ(f.dir->mode, DayDirector::Mode::Fork);
    f.said.clear();
    f.seconds(39.9);
    EXPECT_TRUE(f.taken.empty());
    // The count fixes the 7 s rhythm: 39.9 s holds five repeats, and a sixth would fall at 42 s.
    // The 0.2 s after it passes the 40 s limit, where the left way is taken as at an ordinary
    // fork.
    EXPECT_EQ(f.said, (Events{"fork", "fork", "fork", "fork", "fork"}));  // at 7, 14, 21, 28, 35 s
    f.seconds(0.2);
    ASSERT_EQ(f.taken.size(), 1u);
    EXPECT_EQ(f.taken[0].first, -1);
}

TEST(DayDirectorForks, ShortAndLongSignposts) {
    SceneTree tree;
    // The director here never starts a day; make_bush is called on its own. The font must be
    // loaded first because board heights come from its line height and from where a long label
    // wraps.
    Theme::set_default_font(Font::load(test_res_dir() + "/fonts/game.ttf"));
    auto* dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
    struct Case { const char* label; int side; bool tall; int lines; };
    const Case cases[] = {
        {"Огородами", -1, false, 1},
        {"Улица\nСадовая", 1, true, 2},
        {"Колхозная\nк старой водокачке", -1, true, 3},  // the second part wraps
    };
    for (const Case& c : cases) {
        std::unique_ptr<WeedStalk> bush = dir->make_bush(c.side, c.label);
        EXPECT_EQ(bush->get_name(), "ForkBush");
        auto* sign = dynamic_cast<Node3D*>(bush->find_child("Signpost", false));
        ASSERT_NE(sign, nullptr) << c.label;
        auto* text = dynamic_cast<Label3D*>(sign->find_child("Text", false));
        ASSERT_NE(text, nullptr) << c.label;
        EXPECT_EQ(text->get_text(), c.label);
        const double line_m = DayDirector::SIGN_LINE_M;
        // Every board stands behind its bush, its top at the wide view's board line; a long
        // one shifted toward the lane, a short one over its bush.
        EXPECT_FLOAT_EQ(text->get_position().z, static_cast<float>(-DayDirector::SIGN_BACK + 0.06));
        // The sign flips with the side: a left bush, side −1, moves its board toward +x and a
        // right one toward −x, so both go to the middle.
        EXPECT_FLOAT_EQ(text->get_position().x, c.tall ? static_cast<float>(-c.side * DayDirector::SIGN_IN) : 0.0f);
        if (!c.tall) {
            EXPECT_EQ(text->get_font_size(), 56);
            EXPECT_NEAR(text->get_position().y, DayDirector::sign_top(false) - 0.15, 1e-5);
            continue;
        }
        EXPECT_EQ(text->get_font_size(), 40);
        EXPECT_NEAR(text->get_pixel_size(), 0.0026, 1e-6);
        // A line of the font at 40 px (about 46.6 px) less the spacing, at 0.0026 m a pixel.
        const double h = DayDirector::sign_height(c.label);
        // With 46.6 px a line less 10 px of spacing, two lines take about 2 × 36.6 × 0.0026 = 0.19
        // m and three about 0.29 m. The text is centred on a board 0.07 m higher than that, so a
        // longer label grows downward from the fixed top.
        EXPECT_NEAR(h, c.lines * 36.6 * line_m / 40.0, 0.01) << c.label;
        EXPECT_NEAR(text->get_position().y, DayDirector::sign_top(false) - (h + 0.07) / 2.0, 1e-5) << c.label;
    }
    // In a portrait view both signs shrink, their tops kept.
    dir->view_size = glm::vec2(1080.0f, 1920.0f);
    const std::unique_ptr<WeedStalk> tall = dir->make_bush(1, "Улица\nСадовая");
    const std::unique_ptr<WeedStalk> low = dir->make_bush(1, "Огородами");
    const std::unique_ptr<WeedStalk> left = dir->make_bush(-1, "Огородами");
    auto* sign = dynamic_cast<Node3D*>(tall->find_child("Signpost", false));
    EXPECT_FLOAT_EQ(sign->get_scale().x, 0.7f);
    // Shrinking to 0.7 about the base would lower the top to 0.7 × SIGN_TOP. Raising the sign by
    // the missing 0.3 × SIGN_TOP brings it back to the same height.
    EXPECT_NEAR(sign->get_position().y, DayDirector::SIGN_TOP * 0.3, 1e-6) << "its top kept";
    EXPECT_FLOAT_EQ(sign->get_position().x, -0.19f) << "the right one clear of the stick in hand";
    EXPECT_FLOAT_EQ(dynamic_cast<Node3D*>(low->find_child("Signpost", false))->get_scale().x, 0.7f);
    EXPECT_FLOAT_EQ(dynamic_cast<Node3D*>(left->find_child("Signpost", false))->get_position().x, -0.06f);
}

namespace {

// A swipe hint on the interface root, handed to the director.
SwipeHint* add_hint(Fixture& f, glm::ivec2 window = {1080, 1920}) {
    // An interface root already in the tree is reused, so there is never a second one under the
    // same name.
    auto* ui = f.tree.get_app_object<UiRoot>(UiRoot::app_name);
    if (!ui) ui = f.tree.add_app_object(std::make_unique<UiRoot>());
    ui->set_window_size(window);
    auto* hint = f.tree.get_root()->add_child(std::make_unique<SwipeHint>());
    f.dir->hint = Handle<SwipeHint>(hint);
    // Layout comes last, once the window size is set and the hint is in the tree, for the hint's
    // strokes are placed from the size it is given here.
    ui->layout();
    return hint;
}

StretchItem spring_cue(double d) {
    StretchItem cue;
    cue.type = "cue";
    cue.kind = "tut_burn_spring";
    cue.d = d;
    cue.silent = true;
    cue.spring = true;
    return cue;
}

}  // namespace

TEST(DayDirectorLessons, AHeldLessonIsSaidAgainEverySevenSeconds) {
    Fixture f;
    SwipeHint* hint = add_hint(f);
    f.dir->start_day(3);
    f.frames(1);
    EXPECT_EQ(f.said, (Events{"tut_tuft"}));  // the opening cue, with the grass hint
    EXPECT_TRUE(hint->is_showing());
    EXPECT_FALSE(hint->is_pointing());
    // Stopped by hand so that the check after 15 s can tell a hint restarted by the repeat from
    // one that had simply been left running.
    hint->stop();
    f.seconds(6.9);
    EXPECT_EQ(f.dir->lesson_now(), "tut_tuft");
    EXPECT_DOUBLE_EQ(f.dir->rig->speed, 0.0);  // held before the tuft
    EXPECT_FALSE(hint->is_showing());
    f.seconds(8.1);  // 15 s in all
    // The standing walker may also bring out "idle" remarks. They are no part of the lesson and
    // are dropped, leaving the opening cue and its repeats at 7 and 14 s.
    f.said.erase(std::remove(f.said.begin(), f.said.end(), "idle"), f.said.end());
    EXPECT_EQ(f.said, (Events{"tut_tuft", "tut_tuft", "tut_tuft"}));
    EXPECT_TRUE(hint->is_showing());  // restarted by the repeat
    // Cutting the tuft (it carries ends_hint) stops the hint.
    for (const auto& t : f.dir->live())
        if (t->item.ends_hint) f.hit(dynamic_cast<WeedStalk*>(t->node.get()), HitOutcome::Cut, 1);
    EXPECT_FALSE(hint->is_showing());
}

namespace {
// A world point on a view of this size seen by the camera (vertical field of view in degrees),
// in view units, y down.
glm::vec2 on_view(const Camera3D* camera, glm::vec2 size, double fov, const glm::vec3& world) {
    // In camera space the view looks along −z, so −local.z is the depth and t, the tangent of half
    // the field of view, is the half-height of the view at depth 1. The point must lie in front of
    // the camera. One straight ahead has nx = ny = 0 and lands on the view's centre.
    const glm::vec3 local = camera->get_global_transform().affine_inverse().xform(world);
    const double t = std::tan(fov * 3.14159265358979 / 360.0);
    const double nx = local.x / (-local.z * t * size.x / size.y), ny = local.y / (-local.z * t);
    return {static_cast<float>((nx * 0.5 + 0.5) * size.x), static_cast<float>((0.5 - ny * 0.5) * size.y)};
}
// The eye ray through a view point.
glm::vec3 ray_through(const Camera3D* camera, glm::vec2 size, double fov, glm::vec2 p) {
    // The inverse of on_view: the centre of the view gives (0, 0, −1) in camera space. The basis
    // is orthonormalized so that a scale on the camera cannot bend the direction.
    const double t = std::tan(fov * 3.14159265358979 / 360.0);
    const glm::vec3 local(static_cast<float>((p.x / size.x * 2.0 - 1.0) * t * size.x / size.y),
                          static_cast<float>((1.0 - p.y / size.y * 2.0) * t), -1.0f);
    return glm::normalize(camera->get_global_transform().basis.orthonormalized().xform(local));
}
}  // namespace

// Ties the lesson's parts together: the walker's stop, the tuft's place on the screen, the stroke
// the hint draws and the stick's reach. Moving one of them alone can leave a player copying the
// hint and missing, so all are checked on upright and wide windows.
TEST(DayDirectorLessons, TheHeldTuftStandsClearOfTheHandsAndTheTaughtStrokeCutsIt) {
    struct Case { glm::ivec2 window; double stop_at; bool above_hand; };
    const Case cases[] = {
        {{1080, 1920}, DayDirector::SLOW_FAR_SCRIPTED_TALL, true},  // upright: held further off
        {{720, 1280}, DayDirector::SLOW_FAR_SCRIPTED_TALL, true},
        {{1920, 1080}, DayDirector::SLOW_FAR_SCRIPTED, false},      // wide: the hands sit aside
    };
    for (const Case& c : cases) {
        Fixture f;
        SwipeHint* hint = add_hint(f, c.window);
        f.dir->view_size = glm::vec2(c.window);
        f.dir->start_day(3);
        f.seconds(8.0);
        ASSERT_EQ(f.dir->lesson_now(), "tut_tuft") << c.window.x;
        ASSERT_TRUE(hint->is_showing());
        WeedStalk* tuft = nullptr;
        double ahead = 0.0;
        for (const auto& t : f.dir->live()) {
            if (!t->item.ends_hint) continue;
            tuft = dynamic_cast<WeedStalk*>(t->node.get());
            ahead = t->d - f.dir->distance;
        }
        ASSERT_NE(tuft, nullptr);
        EXPECT_LE(ahead, c.stop_at) << c.window.x;
        EXPECT_GE(ahead, c.stop_at - 0.1) << c.window.x;  // the walk eases to its stop

        const Camera3D* camera = f.dir->rig->get_camera();
        const glm::vec2 size = hint->get_size();
        const double aspect = size.x / size.y, fov = WalkRig::fov_for(aspect);
        StickRig* hands = f.dir->rig->get_stick_rig();
        // The hands are placed for the same aspect and field of view as the projection below; with
        // another view the grip would be compared with the tuft on two different screens.
        hands->set_view(aspect, fov);
        const glm::vec2 grip = on_view(camera, size, fov, hands->get_global_transform().xform(hands->get_ready_hand()));
        const glm::vec3 base = tuft->get_global_position();
        const glm::vec3 top = base + glm::vec3(0.0f, static_cast<float>(tuft->height), 0.0f);
        const glm::vec2 foot = on_view(camera, size, fov, base);
        if (c.above_hand) {
            // View y grows downward, so a smaller y is higher on the screen.
            EXPECT_LT(foot.y, grip.y) << "the tuft's foot stands above the stick hand, " << c.window.x;
        }

        // The stroke shown, swiped with the starting stick, reaches the tuft.
        const std::array<glm::vec2, 2> ends = hint->swipe_ends();
        const glm::vec3 eye = camera->get_global_position();
        // The stroke's two ends become two rays from the eye, and the wedge between them, from the
        // near limit out to the stick's reach, is tested against the tuft from foot to top. A
        // share of 0 or more is a hit; a miss is negative.
        const float share = Slicer::wedge_hit(eye, ray_through(camera, size, fov, ends[0]),
                                              ray_through(camera, size, fov, ends[1]), float(Slicer::DEFAULT_NEAR),
                                              float(f.dir->slicer->get_reach()), float(Slicer::HALF_THICKNESS),
                                              base, top, static_cast<float>(tuft->hit_radius));
        EXPECT_GE(share, 0.0f) << c.window.x;
    }
}

// A nettle that is cut springs again, up to four in all, since the player has not yet felt a burn.
// Walking into the first ends the lesson, and that burn is taken off again by the end of the
// stretch. Either no_burns switch alone stops the nettles altogether.
TEST(DayDirectorLessons, TheBurnLessonSpringsUntilTaught) {
    struct Case {
        const char* name;
        bool kids;          // the setting no_burns
        bool day_no_burns;  // the day's configuration
        bool cut;           // every sprung nettle is cut at once, else walked into
        bool encounter;     // a meeting holds the walker when the next one is due
        int springs;
        int burns_at_stretch_end;
    };
    const Case cases[] = {
        {"cut each: four in all", false, false, true, false, 4, 0},
        {"walked into: taught, forgiven", false, false, false, false, 1, 0},
        {"none springs outside the walk", false, false, true, true, 1, 0},
        {"kids mode", true, false, true, false, 0, 0},
        {"a day without burns", false, true, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.day_no_burns) f.dir->config_override["no_burns"] = true;
        if (c.kids) f.run->set_setting("no_burns", true);
        f.dir->start_day(1);
        f.dir->spawn_item(spring_cue(0.5));
        // 15 s: two stretches of 8 m, the first one scored.
        for (int frame = 1; frame <= 60 * 15; ++frame) {
            f.frames(1);
            WeedStalk* nettle = f.dir->burn_lesson();
            if (nettle && c.cut) {
                // The nettle is held 0.45 m ahead of the walker and 0.24 m to his right. It is
                // looked for right after the frame in which it sprang, before his next steps can
                // change the distance.
                EXPECT_NEAR(nettle->get_position().z, -(f.dir->distance + 0.45), 0.02) << c.name;
                EXPECT_NEAR(nettle->get_position().x, f.dir->rig->get_position().x + 0.24, 0.02) << c.name;
                nettle->topple(glm::vec3(1.0f, 0.0f, 0.0f));
                // The meeting starts as the first nettle falls and ends after 4 s. The respring
                // comes due in between and is lost, not put off: the walk goes on for most of the
                // 15 s and the count stays 1.
                if (c.encounter) f.dir->mode = DayDirector::Mode::Encounter;
            }
            if (c.encounter && f.dir->mode == DayDirector::Mode::Encounter && frame > 60 * 4)
                f.dir->mode = DayDirector::Mode::Walk;  // the meeting ends after the respring was due
        }
        EXPECT_EQ(f.dir->burn_springs(), c.springs) << c.name;
        EXPECT_EQ(f.run->burns, c.burns_at_stretch_end) << c.name;
        ASSERT_FALSE(f.dir->burn_lesson() && c.cut) << c.name;
    }
}

TEST(DayDirectorLessons, AGlintFlashesOnItsThingUntilTheThingGoes) {
    Fixture f;
    f.empty_day();
    StretchItem stone;
    stone.type = "hazard";
    stone.kind = "stone";
    stone.d = 6.0;
    stone.glint = true;
    Node3D* node = f.dir->spawn_item(stone);
    ASSERT_NE(node, nullptr);
    auto* star = dynamic_cast<Node3D*>(node->find_child("Glint", false));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(f.dir->glint_count(), 1);
    // The star's size is read as the length of its first basis column, which is the scale along x
    // whatever way the star is turned.
    auto scale = [star] { return glm::length(star->get_transform().basis.get_column(0)); };
    struct Sample { double at; float scale; };  // 0.15 + 0.85 × max(0, sin(2πt / 1.1))²
    // A quarter of the 1.1 s period gives sin² = 1 and full size; half gives 0.15. At 0.825 s the
    // sine is negative and is cut to 0, so the star rests small for half of each period. One
    // eighth into the second round sin² is 0.5: 0.15 + 0.425 = 0.575.
    const Sample samples[] = {{0.275, 1.0f}, {0.55, 0.15f}, {0.825, 0.15f}, {1.1 + 0.1375, 0.15f + 0.85f * 0.5f}};
    double t = 0.0;
    for (const Sample& s : samples) {
        f.dir->step(s.at - t);
        t = s.at;
        EXPECT_NEAR(scale(), s.scale, 2e-3) << s.at;
    }
    node->queue_free();
    f.tree.process_frame(DT);
    // Freeing the thing takes its star along, so `star` and `scale` must not be used from here on.
    // The director drops the glint from its count in its own next frame.
    f.frames(1);
    EXPECT_EQ(f.dir->glint_count(), 0);
}

// The hint can end in two ways. Taking the stick stops it within the signal, while a stick that is
// freed is noticed only in the director's next frame, hence the extra frames in the second branch.
TEST(DayDirectorLessons, TheHintPointsAtASticksUntilItIsTakenOrGone) {
    for (bool taken : {true, false}) {
        Fixture f;
        SwipeHint* hint = add_hint(f);
        f.empty_day();
        auto* stick = dynamic_cast<Pickup*>(f.put("pickup", "stick:wooden_sword", 3.0));
        f.frames(40);  // within 2.6 m: fewer than two sticks ever found
        ASSERT_TRUE(hint->is_pointing()) << taken;
        EXPECT_EQ(hint->get_target(), stick);
        if (taken) {
            f.dir->slicer->pickup_hit.emit(stick);
            EXPECT_FALSE(hint->is_showing());
        } else {
            stick->queue_free();
            f.tree.process_frame(DT);
            f.frames(1);
            EXPECT_FALSE(hint->is_showing());
        }
    }
    // Two sticks ever found: no more pointing.
    Fixture g;
    SwipeHint* hint = add_hint(g);
    g.run->sticks_ever = 2;
    g.empty_day();
    g.put("pickup", "stick:wooden_sword", 3.0);
    g.frames(40);
    EXPECT_FALSE(hint->is_showing());
}

// The stroke runs 216 units to either side of the centre in a view always 1920 units high. At
// 1920×1080 the view is 3413.3 wide, so it starts at 1706.7 − 216 = 1490.7. At 2400×1080 offsets
// from the centre grow by 1.25: 2133.3 − 270 = 1863.3 across, and 960 + 364.8 × 1.25 = 1416 down.
TEST(SwipeHint, TheGrassStrokeKeepsItsPlaceInTheViewOnAnyScreen) {
    struct Case { glm::ivec2 window; glm::vec2 from, to; };
    const Case cases[] = {
        {{1080, 1920}, {324.0f, 1200.0f}, {756.0f, 1507.2f}},        // 30 % to 70 % of the width, lifted
        {{1920, 1080}, {1490.667f, 1324.8f}, {1922.667f, 1632.0f}},  // the same 3D spot, 16:9
        {{2400, 1080}, {1863.333f, 1416.0f}, {2403.333f, 1800.0f}},  // narrower view: 1.25 times out
    };
    for (const Case& c : cases) {
        SceneTree tree;
        Theme::set_default_font(Font::load(test_res_dir() + "/fonts/game.ttf"));
        auto* ui = tree.add_app_object(std::make_unique<UiRoot>());
        ui->set_window_size(c.window);
        tree.get_root()->add_child(std::make_unique<Camera3D>());
        auto* hint = tree.get_root()->add_child(std::make_unique<SwipeHint>());
        ui->layout();
        hint->start();
        const std::array<glm::vec2, 2> ends = hint->swipe_ends();
        EXPECT_NEAR(ends[0].x, c.from.x, 0.01) << c.window.x;
        EXPECT_NEAR(ends[0].y, c.from.y, 0.01) << c.window.x;
        EXPECT_NEAR(ends[1].x, c.to.x, 0.01) << c.window.x;
        EXPECT_NEAR(ends[1].y, c.to.y, 0.01) << c.window.x;
        // The words are at least as big on the window as a page's body text on a phone held
        // upright (46 of 1920 units), and stand over the stroke's upper end, clear of the
        // stroke and the tuft under it (the hands fill the corner under its lower end).
        Label* words = hint->get_words();
        EXPECT_EQ(words->get_text(), SwipeHint::TUFT_WORDS);
        const glm::vec2 size = ui->get_view_size();
        // Font sizes are in view units, so the view scale turns them into window pixels. On a
        // window 1080 high the least size is 46 × 1080 / 1920, about 25.9 px.
        const float window_px = words->get_theme_font_size() * ui->get_view_scale();
        EXPECT_GE(window_px, 46.0f * static_cast<float>(c.window.y) / 1920.0f - 0.01f) << c.window.x;
        const CanvasRect r = words->get_rect();
        EXPECT_LE(r.position.y + r.size.y, std::min(c.from.y, c.to.y)) << c.window.x;
        EXPECT_GE(r.position.y, 20.0f - 0.01f);
        EXPECT_GE(r.position.x, 20.0f - 0.01f);
        EXPECT_LE(r.position.x + r.size.x, size.x - 20.0f + 0.01f);
        // The words are centred on the stroke's start until they would come within 20 units of an
        // edge; then the clamp holds them at that margin.
        EXPECT_NEAR(r.position.x, std::clamp(c.from.x - r.size.x / 2.0f, 20.0f, size.x - 20.0f - r.size.x), 0.01)
            << "centred over the upper end, within the screen";
        EXPECT_EQ(words->get_line_count(), 1) << c.window.x;
    }
    // Without a 3D camera there is no zoom.
    SceneTree tree;
    auto* ui = tree.add_app_object(std::make_unique<UiRoot>());
    ui->set_window_size({2400, 1080});
    auto* hint = tree.get_root()->add_child(std::make_unique<SwipeHint>());
    ui->layout();
    // The same window with a camera starts the stroke at 1863.3. Here the offset stays at 216 and
    // the start is 1917.3, which shows that the 1.25 comes from the camera's view.
    EXPECT_NEAR(hint->place(SwipeHint::FROM).x, 4266.667f / 2.0f - 216.0f, 0.01);
}

TEST(SwipeHint, TheFingerTravelsRestsAndFades) {
    SceneTree tree;
    auto* ui = tree.add_app_object(std::make_unique<UiRoot>());
    ui->set_window_size({1080, 1920});
    auto* hint = tree.get_root()->add_child(std::make_unique<SwipeHint>());
    ui->layout();
    EXPECT_FALSE(hint->is_showing());
    hint->start();
    const std::array<glm::vec2, 2> ends = hint->swipe_ends();
    struct Sample { double at; float share; double fade; };
    // One round lasts 1.3 s. The finger reaches the end at 0.715 s, rests, then fades from 0.78 to
    // 1.17 s: at 0.975 s, halfway, the fade is 0.5. The last sample lies one full round after the
    // first and must give the same picture.
    const Sample samples[] = {{0.3575, 0.5f, 1.0}, {0.715, 1.0f, 1.0}, {0.78, 1.0f, 1.0},
                              {0.975, 1.0f, 0.5}, {1.17, 1.0f, 0.0}, {1.3 + 0.3575, 0.5f, 1.0}};
    double t = 0.0;
    for (const Sample& s : samples) {
        tree.process_frame(s.at - t);
        t = s.at;
        const glm::vec2 expect = ends[0] + (ends[1] - ends[0]) * s.share;
        EXPECT_NEAR(hint->finger_point().x, expect.x, 0.05) << s.at;
        EXPECT_NEAR(hint->finger_point().y, expect.y, 0.05) << s.at;
        EXPECT_NEAR(hint->get_fade(), s.fade, 1e-6) << s.at;
    }
    hint->stop();
    EXPECT_FALSE(hint->is_visible());
}

// The soda buff spares the hands the jolt but not the player the combo: both rows start at 3 and
// end at 0.
TEST(DayDirectorHits, TheHandsFeelTheHits) {
    struct Case { const char* name; bool soda; bool kicked; };
    const Case cases[] = {{"a bounce jolts the stick", false, true}, {"not with the soda buff", true, false}};
    for (const Case& c : cases) {
        Fixture f;
        f.empty_day();
        StickRig* hands = f.dir->rig->get_stick_rig();
        ASSERT_NE(hands, nullptr);
        if (c.soda) f.run->apply_find("soda");
        f.run->combo = 3;
        f.hit(f.weed("burdock"), HitOutcome::Bounce);
        EXPECT_EQ(glm::length(hands->get_kick()) > 0.0f, c.kicked) << c.name;
        EXPECT_EQ(f.run->combo, 0) << c.name;  // the combo breaks either way
    }
    // A stick broken to a stub snaps in the hands too.
    Fixture f;
    f.empty_day();
    StickRig* hands = f.dir->rig->get_stick_rig();
    // The stick is whole but has one point of health left, so the rebar turns it into a stub. The
    // result signal and the model in the hands are checked separately, as either could be updated
    // without the other.
    f.run->stick_hp = 1;
    auto* rebar = dynamic_cast<Hazard*>(f.put("hazard", "rebar", 2.0));
    f.dir->slicer->hazard_hit.emit(rebar, 3);
    EXPECT_EQ(f.results, (std::vector<std::string>{"stub"}));
    EXPECT_TRUE(hands->is_stub());
}

// The start gives the line its first point and each step adds only its far end, as its near end
// repeats the point before: 1 + 2 = 3. Two steps in one swipe still ask for "first_swipe" just
// once.
TEST(DayDirectorHits, TheAimLineFollowsTheFinger) {
    Fixture f;
    f.empty_day();
    SwipeLine* line = f.dir->aim_line;
    ASSERT_NE(line, nullptr);
    f.dir->tracker->swipe_started.emit(glm::vec2(200.0f, 400.0f));
    f.dir->tracker->swipe_step.emit(glm::vec2(200.0f, 400.0f), glm::vec2(260.0f, 380.0f), 2.0);
    f.dir->tracker->swipe_step.emit(glm::vec2(260.0f, 380.0f), glm::vec2(320.0f, 360.0f), 2.0);
    EXPECT_TRUE(line->is_live());
    EXPECT_EQ(line->get_point_count(), 3);
    f.dir->tracker->swipe_ended.emit();
    EXPECT_FALSE(line->is_live());  // released: it fades by itself
    EXPECT_EQ(f.said, (Events{"first_swipe"}));
}
