// Meetings in a day through the real encounter panel, bound as the main screen binds it: the
// kiosk day from the call-out to the soda bought and the day's end, and days whose panel is
// missing, bound late, freed or hidden mid-talk, which still end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/audio/radio_map.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/encounter_stage.h"
#include "game/strike/swipe_tracker.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/tap_button.h"
#include "game/world/npc.h"
#include "tests/game/run/director_fixture.h"

namespace {

constexpr double DT = 1.0 / 60.0;
using Events = std::vector<std::string>;

// Four empty 8 m stretches; the meetings come from fixed_encounters.
OrderedDict table() {
    OrderedDict day = {{"stretches", 4}, {"stretch_m", 8.0}, {"themes", OrderedDict::array({"dacha"})},
                       {"fork_every", 0}, {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                       {"no_burns", true}, {"gnome_chance", 0.0}, {"encounters", OrderedDict::array()}};
    return OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day})}};
}

struct Fixture : DirectorFixture {
    EncounterPanel* panel = nullptr;
    Events lines;  // "who id" of every line the panel speaks
    std::vector<int> started;
    std::vector<std::pair<std::string, std::string>> done;
    int finished = 0;

    explicit Fixture(const OrderedDict& fixed) {
        LogCapture quiet;
        run = tree.add_app_object(std::make_unique<RunState>());
        add_director(table(), 9);
        dir->config_override["fixed_encounters"] = fixed;
        dir->stretch_started.connect(nullptr, [this](int i) { started.push_back(i); });
        dir->encounter_done.connect(nullptr, [this](std::string id, std::string o) { done.emplace_back(id, o); });
        dir->day_finished.connect(nullptr, [this] { finished += 1; });
    }
    void make_panel() {
        panel = tree.get_root()->add_child(std::make_unique<EncounterPanel>());
        panel->run = Handle<RunState>(run);
        panel->line_said.connect(nullptr, [this](std::string who, std::string id) { lines.push_back(who + " " + id); });
    }
    bool panel_said(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // The panel's answer button with that outcome, or none.
    TapButton* answer(const std::string& outcome) const {
        const std::vector<std::string> outcomes = panel->shown_outcomes();
        const std::vector<TapButton*> buttons = panel->get_buttons();
        for (size_t i = 0; i < outcomes.size() && i < buttons.size(); ++i)
            if (outcomes[i] == outcome) return buttons[i];
        return nullptr;
    }
};

}  // namespace

TEST(DayDirectorPanel, TheKioskDayThroughTheRealPanel) {
    Fixture f(OrderedDict{{"1", "kiosk"}});
    f.make_panel();
    f.dir->bind_encounter_panel(f.panel);
    f.dir->start_day(1);
    EncounterStage* stage = f.dir->get_stage();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(f.panel->driven) << "the stage steps the panel";
    EXPECT_EQ(f.dir->planned_encounter(), "kiosk");
    Npc* kiosk = stage->get_npc();
    ASSERT_NE(kiosk, nullptr);
    EXPECT_EQ(kiosk->kind, "kiosk");
    EXPECT_DOUBLE_EQ(stage->npc_d(), 8.0 + 2.3 + 2.5);
    EXPECT_NEAR(kiosk->get_position().x, 1.55, 1e-6);  // the record's side: right

    // The kiosk's radio follows the neighbour the stage placed.
    f.frames(1);
    RadioMap* radios = f.dir->find_child_of_type<RadioMap>();
    ASSERT_NE(radios, nullptr);
    const auto& sources = radios->get_sources();
    EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return s->npc.get() == kiosk; }));

    // The call-out within 10 m, spoken by the panel while the hero walks on.
    ASSERT_TRUE(f.until([&] { return f.panel_said("npc enc_kiosk_hail_"); }));
    EXPECT_NEAR(f.dir->distance, 2.8, 0.05);
    EXPECT_EQ(f.panel->npc.get(), kiosk);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);

    // The stretch end: the panel opens waiting for the hero, who walks up to the stop.
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Encounter; }));
    EXPECT_TRUE(f.panel->is_open());
    EXPECT_EQ(f.panel->get_current_id(), "kiosk");
    EXPECT_EQ(f.panel->get_phase(), EncounterPanel::Phase::Approach);
    EXPECT_FALSE(f.dir->tracker->is_touch_enabled());
    ASSERT_TRUE(f.until([&] { return f.panel->is_choosing(); }));
    EXPECT_NEAR(f.dir->distance, 10.3, 0.03);
    EXPECT_TRUE(f.panel_said("npc enc_kiosk_t1_"));
    EXPECT_EQ(f.started, (std::vector<int>{0}));
    const double stood = f.dir->distance;
    f.frames(60);
    EXPECT_DOUBLE_EQ(f.dir->distance, stood) << "standing while the answers show";
    EXPECT_TRUE(f.panel->is_choosing());

    // The soda: the coins go once, through the run, when the panel hands the answer over.
    const int coins = f.run->coins;
    const int xp = f.run->day_xp;
    TapButton* soda = f.answer("buy_soda");
    ASSERT_NE(soda, nullptr);
    EXPECT_FALSE(soda->is_disabled());
    soda->tapped.emit();
    ASSERT_TRUE(f.until([&] { return !f.panel->is_open(); }, 20.0));
    EXPECT_TRUE(f.panel_said("npc enc_kiosk_r_soda_"));
    EXPECT_EQ(f.run->coins, coins - 3);
    EXPECT_EQ(f.run->day_xp - xp, RunState::XP_MEETING);
    EXPECT_EQ(f.done, (std::vector<std::pair<std::string, std::string>>{{"kiosk", "buy_soda"}}));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
    EXPECT_EQ(f.started, (std::vector<int>{0, 1}));
    EXPECT_TRUE(f.dir->tracker->is_touch_enabled());

    // The goodbye once the voice is free, and the walk goes on to the day's end.
    ASSERT_TRUE(f.until([&] { return f.panel_said("npc enc_kiosk_bye_"); }, 5.0));
    ASSERT_TRUE(f.until([&] { return f.finished > 0; }, 90.0));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Done);
    EXPECT_EQ(f.started, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(f.done.size(), 1u);
}

TEST(DayDirectorPanel, ADayWithAMeetingPlannedEndsWhateverBecomesOfThePanel) {
    enum class Panel { Absent, BoundLate, FreedMidTalk, HiddenMidTalk };
    struct Case {
        const char* name;
        Panel panel;
        std::vector<std::pair<std::string, std::string>> done;
    };
    const Case cases[] = {
        {"no panel", Panel::Absent, {}},
        // Bound after the first stretch started: that stretch's meeting was never planned,
        // the next one is met.
        {"bound late", Panel::BoundLate, {{"kiosk", "leave"}}},
        // A dialogue gone from under the day ends as a goodbye.
        {"freed mid-talk", Panel::FreedMidTalk, {{"kiosk", "leave"}}},
        // Hidden, it opens again for the next meeting.
        {"hidden mid-talk", Panel::HiddenMidTalk, {{"kiosk", "leave"}, {"kiosk", "leave"}}},
    };
    for (const Case& c : cases) {
        Fixture f(OrderedDict{{"1", "kiosk"}, {"2", "kiosk"}});
        if (c.panel != Panel::Absent) f.make_panel();
        if (c.panel == Panel::FreedMidTalk || c.panel == Panel::HiddenMidTalk) f.dir->bind_encounter_panel(f.panel);
        f.dir->start_day(1);
        if (c.panel == Panel::BoundLate) {
            f.frames(30);
            f.dir->bind_encounter_panel(f.panel);
        }
        if (c.panel == Panel::FreedMidTalk || c.panel == Panel::HiddenMidTalk) {
            ASSERT_TRUE(f.until([&] { return f.panel->is_choosing(); })) << c.name;
            if (c.panel == Panel::FreedMidTalk) {
                f.panel->queue_free();
            } else {
                f.panel->set_visible(false);
            }
        }
        // Whoever asks is answered with a goodbye.
        ASSERT_TRUE(f.until(
            [&] {
                if (EncounterPanel* p = f.dir->encounter_panel.get(); p && p->is_choosing())
                    if (TapButton* leave = f.answer("leave")) leave->tapped.emit();
                return f.finished > 0;
            },
            120.0))
            << c.name << ": mode " << static_cast<int>(f.dir->mode);
        EXPECT_EQ(f.dir->mode, DayDirector::Mode::Done) << c.name;
        EXPECT_EQ(f.done, c.done) << c.name;
    }
}
