// The daily page: the result card before and after today's counted run and after a training
// run, the place among the stored days, the 14-day table with today marked, the countdown,
// the refill after UTC midnight, and the buttons that answer only while the page shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/ui/daily_panel.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/page_fixture.h"

namespace {

// Joins a page with counters for its two signals. The handlers capture `this`, so a rig has to
// stay where it was built and can't be copied or moved.
struct DailyRig : PageFixture {
    DailyPanel* page = nullptr;
    int starts = 0, backs = 0;
    explicit DailyRig(glm::ivec2 window = {1080, 1920}) : PageFixture(window) {
        page = add<DailyPanel>();
        page->start_pressed.connect(nullptr, [this] { ++starts; });
        page->back_pressed.connect(nullptr, [this] { ++backs; });
    }
    // Goes through day numbers instead of editing the date text, so it crosses month ends: 13 days
    // before 5 July is 22 June.
    std::string day_back(int n) const { return RunState::key_of_day(RunState::day_number(run->today_key()) - n); }
    // Writes the record straight into the run state, so past days exist without being played.
    // Clean cuts follow from the score: 300 gives 15.
    void store(int days_back, int score) {
        DailyRecord r;
        r.score = score;
        r.clean_cuts = score / 20;
        r.stick = true;
        r.ok = true;
        run->daily[day_back(days_back)] = r;
    }
    // A daily run of today played to its end (or lost), as the main screen closes it.
    DailyResult play(int score, int clean, int burns, bool ok) {
        // The numbers are set after the start, so nothing the start resets can wipe them. The
        // first call on a rig gives today's counted result; a second one on the same day comes
        // back as training.
        run->start_daily(run->today_key());
        run->score = score;
        run->clean_cuts = clean;
        run->burns = burns;
        return run->end_daily(ok);
    }
};

// Ignores alpha and compares exactly, so it suits colours taken unchanged from a constant.
bool same_rgb(glm::vec4 a, glm::vec4 b) { return glm::vec3(a) == glm::vec3(b); }

}  // namespace

TEST(DailyPanel, NothingPlayedYet) {
    DailyRig rig;
    // A null run doesn't mean an empty page: this fixture has a run state and the page fills from
    // it. The last test shows the same call without one.
    rig.page->present(nullptr);
    DailyPanel& p = *rig.page;
    EXPECT_EQ(p.get_date_text(), "5 июля. Один и тот же для всех, кто играет сегодня.");
    EXPECT_EQ(p.get_result_text(), "Сегодня ты его ещё не проходил.");
    EXPECT_EQ(p.get_detail_text(),
              "В зачёт идёт одна попытка. Палка у всех одна, ореховый прут, а прокачка и приёмы здесь не действуют: "
              "всё решает рука.");
    EXPECT_EQ(p.get_start_button()->get_text(), "Начать. Попытка в зачёт");
    EXPECT_EQ(p.get_countdown_text(), "Новый участок через 02:00:30.");
    // Stops the test here if the table is short, as the row checks below would only repeat the
    // same failure.
    ASSERT_EQ(p.get_rows().size(), 14u);
    // A day without a record reads differently by date: today is still ahead, an earlier day was
    // not played.
    EXPECT_EQ(p.row_text(0), "Сегодня | — | — | — | впереди");
    EXPECT_TRUE(same_rgb(p.row_color(0), UiKit::MUTED));
    EXPECT_EQ(p.row_text(1), "4 июля | — | — | — | не играл");
    EXPECT_EQ(p.row_text(13), "22 июня | — | — | — | не играл");
    // One past the last row gives an empty string, so callers may probe an index without checking
    // the count.
    EXPECT_EQ(p.row_text(14), "");
}

TEST(DailyPanel, ResultCardsOfTheCountedAndTrainingRuns) {
    DailyRig rig;
    DailyPanel& p = *rig.page;
    {
        SCOPED_TRACE("the first counted attempt reaches the end");
        // The blocks share one rig and depend on their order: this run takes the day's only
        // counted attempt, and the later blocks rely on its 512.
        const DailyResult first = rig.play(512, 30, 2, true);
        ASSERT_TRUE(first.counted);
        p.present(rig.run, first);
        EXPECT_EQ(p.get_result_text(), "Участок пройден: 512.");
        EXPECT_EQ(p.get_detail_text(), "Чистых срезов: 30. Ожогов: 2. Палка цела.\nЭто твой первый день в таблице.");
        EXPECT_EQ(p.get_start_button()->get_text(), "Пройти ещё раз (не в зачёт)");
        EXPECT_EQ(p.row_text(0), "Сегодня, лучший | 512 | 30 | 2 | цела");
        EXPECT_TRUE(same_rgb(p.row_color(0), DailyPanel::best_color()));
    }
    {
        SCOPED_TRACE("a training attempt after it");
        // A better score on purpose: 600 beats 512, so a training run that leaked into the table
        // would show there.
        const DailyResult training = rig.play(600, 41, 0, true);
        ASSERT_FALSE(training.counted);
        p.present(rig.run, training);
        EXPECT_EQ(p.get_result_text(), "Не в зачёт: 600.");
        EXPECT_EQ(p.get_detail_text(), "Чистых срезов: 41. Ожогов: 0. Палка цела.\nВ зачёте за сегодня остаётся 512.");
        EXPECT_EQ(p.row_text(0), "Сегодня, лучший | 512 | 30 | 2 | цела") << "the table keeps the counted run";
    }
    {
        SCOPED_TRACE("opened from the title later");
        // With no fresh result passed, the card is rebuilt from the stored record, so neither the
        // training run's 600 nor its 41 clean cuts appear.
        p.present(rig.run);
        EXPECT_EQ(p.get_result_text(), "Сегодня в зачёте: 512.");
        EXPECT_EQ(p.get_detail_text(), "Чистых срезов: 30. Ожогов: 2. Палка цела.\nЭто твой первый день в таблице.");
    }
    {
        SCOPED_TRACE("a fresh result of another date is not today's");
        // The key decides, not the counted flag: this one is marked as counted but belongs to
        // yesterday, so its 90 must not replace today's 512.
        DailyResult stale;
        stale.key = rig.day_back(1);
        stale.counted = true;
        stale.record.score = 90;
        p.present(rig.run, stale);
        EXPECT_EQ(p.get_result_text(), "Сегодня в зачёте: 512.");
    }

    // A new rig, because on the first one today's counted attempt is already spent and this run
    // would come back as training.
    DailyRig lost;
    lost.run->days_done = 1;
    lost.page->present(lost.run, lost.play(230, 8, 5, false));
    EXPECT_EQ(lost.page->get_result_text(), "Не дошёл до конца: 230.");
}

TEST(DailyPanel, PlaceAmongTheStoredDays) {
    struct Case {
        const char* what;
        std::vector<int> earlier;  // scores of the days before today
        int today;
        std::string place;
        bool earlier_marked_best;
    };
    // The total includes today, so four earlier days make five. In the first row only 700 beats
    // 512, which gives place 2. In the tie today is called the best in the text, yet the mark in
    // the table stays with the earlier day.
    const Case cases[] = {
        {"second of five", {300, 700, 100, 200}, 512, "Среди твоих дней это место 2 из 5.", true},
        {"the best of five", {300, 400, 100, 200}, 512, "Это лучший из твоих 5 дней.", false},
        {"a tie with an earlier day", {512, 100}, 512, "Это лучший из твоих 3 дней.", true},
    };
    for (const Case& c : cases) {
        DailyRig rig;
        // The first score belongs to yesterday, the next to the day before, and so on, so the days
        // have no gaps.
        for (size_t i = 0; i < c.earlier.size(); ++i) rig.store(static_cast<int>(i) + 1, c.earlier[i]);
        rig.page->present(rig.run, rig.play(c.today, 10, 1, true));
        const std::string detail = rig.page->get_detail_text();
        // Takes the second line of the detail text. With no line break, npos + 1 wraps to 0 and
        // the whole text is compared, so the check fails with a readable message instead of
        // throwing.
        EXPECT_EQ(detail.substr(detail.find('\n') + 1), c.place) << c.what;
        EXPECT_EQ(rig.page->row_text(0).find(", лучший") != std::string::npos, !c.earlier_marked_best) << c.what;
        // Exactly one row may carry the mark, even when two days tie for the best score.
        int marked = 0;
        for (int i = 0; i < 14; ++i) marked += rig.page->row_text(i).find(", лучший") != std::string::npos;
        EXPECT_EQ(marked, 1) << c.what;
    }
}

TEST(DailyPanel, MidnightCountdownAndRefill) {
    DailyRig rig;
    rig.page->present(rig.run, rig.play(512, 30, 2, true));
    // The fixture's clock stands at 21:59:30 UTC, so midnight is 2 h and 30 s away, matching the
    // 02:00:30 shown in the first test.
    const long long midnight = PAGE_NOW + 2 * 3600 + 30;

    rig.run->now_override = midnight - 1;
    // The page refreshes at intervals, not on each change of the clock. With frames of 1/60 s, 31
    // of them last about 0.52 s, just past the half second allowed.
    rig.frames(31);
    EXPECT_EQ(rig.page->get_countdown_text(), "Новый участок через 00:00:01.");

    // The date turns while the page shows: within 0.5 s it refills for the new date.
    rig.run->now_override = midnight;
    rig.frames(31);
    // At midnight itself the count is already for the next day: a full 24 hours, not zero.
    EXPECT_EQ(rig.page->get_countdown_text(), "Новый участок через 24:00:00.");
    EXPECT_EQ(rig.page->get_date_text(), "6 июля. Один и тот же для всех, кто играет сегодня.");
    EXPECT_EQ(rig.page->row_text(0), "Сегодня | — | — | — | впереди");
    // The record moves down a row with its date and keeps the mark, being the only day played.
    EXPECT_EQ(rig.page->row_text(1), "5 июля, лучший | 512 | 30 | 2 | цела");
    EXPECT_EQ(rig.page->get_result_text(), "Сегодня ты его ещё не проходил.") << "the fresh result was yesterday's";
    EXPECT_EQ(rig.page->get_start_button()->get_text(), "Начать. Попытка в зачёт");

    // Paused, the page keeps ticking.
    rig.tree.set_paused(true);
    rig.run->now_override = midnight + 3600;
    rig.frames(31);
    EXPECT_EQ(rig.page->get_countdown_text(), "Новый участок через 23:00:00.");
}

// No cell's text is clipped by its share, in either orientation: a long day label shrinks,
// and the heads keep a gap between them.
TEST(DailyPanel, EveryCellShowsItsWholeText) {
    for (glm::ivec2 window : {glm::ivec2(720, 1280), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(window.x);
        DailyRig rig(window);
        // Day 3 gets 900, above today's 512 and the 101 to 113 of the others, so the longest
        // label, a date with the mark, falls on a known row.
        for (int back = 1; back < 14; ++back) rig.store(back, back == 3 ? 900 : 100 + back);
        rig.page->present(rig.run, rig.play(512, 30, 2, true));
        for (int i = 0; i < 2; ++i) {  // laid out, fitted on the next frame, laid out again
            rig.ui->layout();
            rig.frames(1);
        }
        rig.ui->layout();
        // Confirms that the long label is really there; without it the width check would miss its
        // hardest case.
        ASSERT_NE(rig.page->row_text(3).find(", лучший"), std::string::npos);
        // The heading goes first in the list so that it passes the same width check as the 14 day
        // rows.
        std::vector<const Node*> rows{rig.page->find_child("Head", true)};
        const Node* list = rig.page->find_child("Rows", true);
        for (int i = 0; i < list->get_child_count(); ++i) rows.push_back(list->get_child(i));
        int cells = 0;
        for (const Node* row : rows)
            for (int c = 0; c < row->get_child(0)->get_child_count(); ++c) {
                const Node* cell = row->get_child(0)->get_child(c);
                const auto* box = dynamic_cast<const Control*>(cell);
                const auto* text = dynamic_cast<const Label*>(cell->get_child(0));
                ASSERT_TRUE(box && text);
                // Half a unit of slack covers rounding. The cell's gap is taken off its width, so
                // a text that merely fits its box but touches its neighbour still fails.
                EXPECT_LE(text->get_minimum_size().x, box->get_size().x - DailyPanel::CELL_GAP + 0.5f) << text->get_text();
                ++cells;
            }
        // One heading and 14 days with five cells each make 75. The count also keeps the loops
        // from passing on an empty table.
        EXPECT_EQ(cells, 15 * 5);
        // The table keeps the result card's inset (26 units) from its card's rims.
        const auto* head = dynamic_cast<const Control*>(rows[0]);
        // Climbs two parents from the heading to reach the card. The cast and the check after it
        // stop the test if a container is added or removed between them.
        const auto* card = dynamic_cast<const PanelContainer*>(head->get_parent()->get_parent());
        ASSERT_NE(card, nullptr);
        const CanvasRect c = card->get_global_rect(), top = head->get_global_rect();
        const CanvasRect bottom = dynamic_cast<const Control*>(list)->get_global_rect();
        EXPECT_GE(top.position.x - c.position.x, 26.0f - 0.5f) << "left";
        EXPECT_GE(c.position.x + c.size.x - (top.position.x + top.size.x), 26.0f - 0.5f) << "right";
        EXPECT_GE(c.position.y + c.size.y - (bottom.position.y + bottom.size.y), 26.0f - 0.5f) << "bottom";
    }
}

TEST(DailyPanel, ButtonsAnswerOnlyWhileShown) {
    for (glm::ivec2 window : {glm::ivec2(1080, 1920), glm::ivec2(1920, 1080)}) {
        DailyRig rig(window);
        rig.page->present(rig.run);
        rig.tap(rig.page->get_start_button());
        rig.tap(rig.page->get_back_button());
        EXPECT_EQ(rig.starts, 1) << window.x;
        EXPECT_EQ(rig.backs, 1) << window.x;
        rig.page->hide();
        // Emits the buttons' signals directly, since a tap on a hidden page might not reach them
        // at all. It is the page's own handler that must stay silent, so the total stays at 2.
        rig.page->get_start_button()->tapped.emit();
        rig.page->get_back_button()->tapped.emit();
        EXPECT_EQ(rig.starts + rig.backs, 2) << window.x;
    }

    // The second argument builds the fixture without a run state.
    PageFixture bare({1080, 1920}, false);
    auto* page = bare.add<DailyPanel>();
    page->present(nullptr);
    // Long enough for the periodic refresh to come round as well, so it too has to cope with the
    // missing run state.
    bare.frames(40);
    EXPECT_EQ(page->get_result_text(), "") << "no run state: nothing filled";
    EXPECT_TRUE(page->get_rows().empty());
}
