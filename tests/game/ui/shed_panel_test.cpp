// The shed: which tab shows by how it was opened, the morning choice and its buttons, the
// shop's buttons at the edges of the purse and the limits, purchases that refresh both purses,
// a tapped stick card that becomes the carried one and is saved, the hero tab's texts (level
// note, stats, skills, best days in day order with the plural of очко), a page without a run
// state, and every tab read inside the view at four sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/user_files.h"
#include "game/ui/shed_panel.h"
#include "game/ui/stick_card.h"
#include "game/ui/tap_button.h"
#include "tests/game/ui/page_fixture.h"
#include "tests/game/ui/screen_fit.h"

namespace {

// Hosts a ShedPanel on PageFixture and wires its three signals to counters, so a test can tap real
// buttons and then compare the run state, the page's texts and the saved profile. Tests write the
// run's fields directly, then open the page or pick a tab, which makes it read them. The run gets
// its folder before the profile is loaded, and with_run false leaves the run null and skips both
// steps.
struct ShedRig : PageFixture {
    TempDir user;
    // Built from the path of user, so user has to stay declared above it; members are made in
    // declaration order and destroyed in reverse, which keeps the directory alive for as long as
    // the folder object.
    UserFiles folder{user.str()};
    ShedPanel* page = nullptr;
    int starts = 0, maps = 0, closes = 0;
    explicit ShedRig(bool with_run = true, glm::ivec2 window = {1080, 1920}) : PageFixture(window, with_run) {
        if (run) {
            run->files = &folder;
            run->load_profile();
        }
        page = add<ShedPanel>();
        page->start_pressed.connect(nullptr, [this] { ++starts; });
        page->map_pressed.connect(nullptr, [this] { ++maps; });
        page->closed.connect(nullptr, [this] { ++closes; });
        frames(1);
    }
    // The tab pages that show, by index.
    std::vector<int> shown_tabs() const {
        // Collects every visible page rather than the current tab's number: two pages left showing
        // at once give two entries and fail a comparison with a one-element vector.
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (page->get_tab_page(i)->is_visible()) out.push_back(i);
        return out;
    }
    // Parses the file from disk on each call, so a check on it shows that a change was written
    // out, not just kept in memory.
    Dict stored() const { return *dict::parse(read_text_file(user.path() / "profile.json"), "test", "profile"); }
};

}  // namespace

// One page lives through the whole test, so the counters add up: closes reaches 1 at the first
// Назад, 2 at the unchecked back() before the morning, and 3 when the morning is left by Назад.
TEST(ShedPanel, TabsFollowHowItWasOpenedAndTheMorningOffersOnlyTheSticks) {
    ShedRig rig;
    ShedPanel& p = *rig.page;
    EXPECT_FALSE(p.is_visible()) << "hidden until opened";

    p.open_view();
    EXPECT_TRUE(p.is_visible());
    EXPECT_EQ(p.head_text(), "Сарай и карманы");
    EXPECT_EQ(rig.shown_tabs(), std::vector<int>{ShedPanel::TAB_HERO});
    EXPECT_TRUE(p.get_tab_row()->is_visible());
    EXPECT_TRUE(p.get_map_button()->is_visible());
    EXPECT_FALSE(p.get_start_button()->is_visible());
    EXPECT_EQ(p.sticks_head_text(), "Палки в сарае. Нажми на палку, чтобы взять её с собой.");

    // The tab row's buttons switch tabs; an index outside is clamped.
    rig.tap(dynamic_cast<Control*>(p.get_tab_row()->get_child(2)));
    EXPECT_EQ(rig.shown_tabs(), std::vector<int>{ShedPanel::TAB_SHOP});
    // With three tabs, 0 to 2, -4 lands on the first and 9 on the last. The order matters: ending
    // on the shop leaves a tab other than the hero's open for the reopening below.
    p.show_tab(-4);
    EXPECT_EQ(p.get_tab(), ShedPanel::TAB_HERO);
    p.show_tab(9);
    EXPECT_EQ(p.get_tab(), ShedPanel::TAB_SHOP);
    rig.tap(p.get_map_button());
    EXPECT_EQ(rig.maps, 1);
    EXPECT_TRUE(p.is_visible()) << "the map opens over the shed";

    // Closed on the shop, the next opening starts on the hero tab again.
    rig.tap(p.get_back_button());
    EXPECT_FALSE(p.is_visible());
    EXPECT_EQ(rig.closes, 1);
    p.back();
    EXPECT_EQ(rig.closes, 1) << "a hidden page emits nothing";
    p.open_view();
    EXPECT_EQ(p.get_tab(), ShedPanel::TAB_HERO);
    p.back();

    // The morning: the sticks alone, whatever tab is asked for, and "Идём".
    p.open_morning();
    EXPECT_EQ(p.get_kind(), ShedPanel::Kind::MORNING);
    EXPECT_EQ(p.head_text(), "Какую палку взять сегодня?");
    EXPECT_EQ(p.sticks_head_text(), "Ореховый прут всегда при нём. Остальные он сам принёс домой.");
    EXPECT_FALSE(p.get_tab_row()->is_visible());
    EXPECT_FALSE(p.get_map_button()->is_visible());
    EXPECT_TRUE(p.get_start_button()->is_visible());
    // The shop is a valid index, so this is no clamping: the morning overrides the request and
    // keeps the sticks.
    p.show_tab(ShedPanel::TAB_SHOP);
    EXPECT_EQ(rig.shown_tabs(), std::vector<int>{ShedPanel::TAB_STICKS});
    rig.tap(p.get_back_button());
    EXPECT_EQ(rig.starts, 0) << "Назад starts no day";
    EXPECT_EQ(rig.closes, 3);
    p.open_morning();
    // Идём hides the page as Назад does but emits another signal: starts becomes 1 and closes
    // stays 3, so a listener can tell a started day from a page just left.
    rig.tap(p.get_start_button());
    EXPECT_FALSE(p.is_visible());
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(rig.closes, 3);

    // Opened in the view mode again, the morning's buttons are gone.
    p.open_view();
    EXPECT_FALSE(p.get_start_button()->is_visible());
    EXPECT_EQ(rig.shown_tabs(), std::vector<int>{ShedPanel::TAB_HERO});
}

// The prices follow from the texts: 50 for a stick, 5 for a plaster, 10 for a spare. A row gives
// the label and the enabled state separately, because a button can be disabled for want of coins
// or because a limit is reached.
TEST(ShedPanel, ShopButtonsAtTheEdgesOfThePurseAndTheLimits) {
    struct Case {
        const char* what;
        int coins;
        int plasters;
        bool spare;
        bool all_sticks;
        std::string stick_button;  // "" when hidden
        bool stick_on;
        std::string plaster_button;
        bool plaster_on;
        std::string spare_button;
        bool spare_on;
    };
    // At 49 coins the stick lacks 50 - 49 = 1. At 4 coins it lacks 46 and the spare 10 - 4 = 6,
    // while the plaster's button is disabled but keeps its usual label. Two plasters held is the
    // limit, so 60 coins do not help.
    const Case cases[] = {
        {"exactly the stick's price", 50, 0, false, false, "Купить в сарай", true, "Купить пластырь", true,
         "Купить прут", true},
        {"one coin short of the stick", 49, 0, false, false, "Не хватает 1 коп.", false, "Купить пластырь", true,
         "Купить прут", true},
        {"two plasters held", 60, 2, false, false, "Купить в сарай", true, "Больше не унести", false, "Купить прут",
         true},
        {"under a plaster's price", 4, 1, false, false, "Не хватает 46 коп.", false, "Купить пластырь", false,
         "Не хватает 6 коп.", false},
        {"a spare already bought", 60, 0, true, false, "Купить в сарай", true, "Купить пластырь", true, "Уже куплен",
         false},
        {"every stick in the shed", 60, 0, false, true, "", false, "Купить пластырь", true, "Купить прут", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row, so no purchase flag, shed or offer carries over from the row
        // before.
        ShedRig rig;
        rig.run->coins = c.coins;
        rig.run->plasters = c.plasters;
        rig.run->spare_bought = c.spare;
        // With every id owned nothing is left to offer, which is what hides the card and the
        // button below.
        if (c.all_sticks) rig.run->shed = rig.run->stick_ids();
        rig.page->open_view();
        rig.page->show_tab(ShedPanel::TAB_SHOP);
        const ShedPanel& p = *rig.page;
        EXPECT_EQ(p.get_buy_stick_button()->is_visible(), !c.stick_button.empty());
        EXPECT_EQ(p.get_offer_card()->is_visible(), !c.all_sticks);
        if (c.all_sticks) {
            EXPECT_EQ(p.offer_text(), "Все палки 1985 года уже в сарае.");
        } else {
            EXPECT_EQ(p.offer_text(), "Сосед отдаёт палку за 50 коп. Завтра будет другая.");
            EXPECT_EQ(p.get_offer_card()->stick_id, rig.run->stick_offer());
            EXPECT_EQ(p.get_offer_card()->note_text(), "50 коп.");
            EXPECT_EQ(p.get_buy_stick_button()->get_text(), c.stick_button);
            EXPECT_EQ(!p.get_buy_stick_button()->is_disabled(), c.stick_on);
        }
        EXPECT_EQ(p.plaster_text(), "Пластырь — 5 коп. Завтра один ожог не в счёт. Куплено на завтра: " +
                                        std::to_string(c.plasters) + " из 2.");
        EXPECT_EQ(p.get_plaster_button()->get_text(), c.plaster_button);
        EXPECT_EQ(!p.get_plaster_button()->is_disabled(), c.plaster_on);
        EXPECT_EQ(p.get_spare_button()->get_text(), c.spare_button);
        EXPECT_EQ(!p.get_spare_button()->is_disabled(), c.spare_on);
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // rest of the sentence is free to change and is printed on failure.
        EXPECT_EQ(p.spare_text().rfind(c.spare ? "Запасной прут лежит у двери." : "Запасной прут — 10 коп.", 0), 0u)
            << p.spare_text();
        EXPECT_EQ(p.shop_purse_text(), "В копилке " + std::to_string(c.coins) + " коп.");
    }
}

// The purse is followed through the test: 60 - 5 for the plaster leaves 55, and 55 - 50 for the
// stick leaves 5, which is 45 short of the next stick and 5 short of the spare.
TEST(ShedPanel, PurchasesSpendSaveAndRefreshBothPursesAndTheShed) {
    ShedRig rig;
    ShedPanel& p = *rig.page;
    rig.run->coins = 60;
    p.open_view();
    p.show_tab(ShedPanel::TAB_SHOP);

    rig.tap(p.get_plaster_button());
    EXPECT_EQ(rig.run->plasters, 1);
    EXPECT_EQ(rig.run->coins, 55);
    EXPECT_EQ(rig.stored()["plasters"], 1) << "saved at once";
    EXPECT_EQ(p.shop_purse_text(), "В копилке 55 коп.");
    EXPECT_NE(p.plaster_text().find("Куплено на завтра: 1 из 2."), std::string::npos);
    p.show_tab(ShedPanel::TAB_HERO);
    EXPECT_EQ(p.purse_text(), "В копилке 55 коп. Их тратят у тёти Зины в ларьке.");

    // The bought stick joins the shed's cards and the offer moves on.
    p.show_tab(ShedPanel::TAB_SHOP);
    // Copied before the tap, because the purchase changes what stick_offer returns.
    const std::string first_offer = rig.run->stick_offer();
    ASSERT_FALSE(first_offer.empty());
    rig.tap(p.get_buy_stick_button());
    EXPECT_EQ(rig.run->coins, 5);
    EXPECT_EQ(rig.run->shed.back(), first_offer);
    EXPECT_NE(p.get_card(first_offer), nullptr);
    EXPECT_NE(p.get_offer_card()->stick_id, first_offer);
    EXPECT_EQ(p.get_buy_stick_button()->get_text(), "Не хватает 45 коп.");
    EXPECT_EQ(p.get_tab(), ShedPanel::TAB_SHOP) << "a purchase keeps the tab";

    // The spare is 5 coins short now: the tap is refused and nothing changes.
    rig.tap(p.get_spare_button());
    EXPECT_FALSE(rig.run->spare_bought);
    EXPECT_EQ(rig.run->coins, 5);
    // The coins are written behind the page's back, so the spare's button is still disabled.
    // Calling show_tab for the tab already open makes the page read the run again; without that
    // refresh the tap would be refused.
    rig.run->coins = 10;
    p.show_tab(ShedPanel::TAB_SHOP);
    rig.tap(p.get_spare_button());
    EXPECT_TRUE(rig.run->spare_bought);
    EXPECT_EQ(p.get_spare_button()->get_text(), "Уже куплен");
    EXPECT_TRUE(p.get_spare_button()->is_disabled());
}

TEST(ShedPanel, ATappedStickCardBecomesTheCarriedOneAndIsSaved) {
    ShedRig rig;
    ShedPanel& p = *rig.page;
    const std::vector<std::string> ids = rig.run->stick_ids();
    ASSERT_GE(ids.size(), 3u);
    // Swapping the last two makes the orders differ at index 1: cards in catalogue order would put
    // ids[1] there and fail.
    rig.run->shed = {ids[0], ids[2], ids[1]};  // the shed's order, not the catalogue's
    p.open_morning();
    ASSERT_EQ(p.get_cards().size(), 3u);
    EXPECT_EQ(p.get_cards()[1]->stick_id, ids[2]);
    EXPECT_EQ(p.get_card(ids[0])->get_state(), StickCard::State::CHOSEN);
    EXPECT_EQ(p.get_card(ids[0])->note_text(), "Берёт с собой");

    // One tap is followed through the run's carried stick, the saved profile, the new card and the
    // old one, which must lose its mark and note or two sticks would look chosen.
    rig.tap(p.get_card(ids[2]));
    EXPECT_EQ(rig.run->carried(), ids[2]);
    EXPECT_EQ(rig.stored()["carry"], ids[2]);
    EXPECT_EQ(p.get_card(ids[2])->get_state(), StickCard::State::CHOSEN);
    EXPECT_EQ(p.get_card(ids[2])->note_text(), "Берёт с собой");
    EXPECT_EQ(p.get_card(ids[0])->get_state(), StickCard::State::PLAIN);
    EXPECT_FALSE(p.get_card(ids[0])->is_note_shown());
    EXPECT_TRUE(p.is_visible()) << "choosing does not start the day";
    EXPECT_EQ(rig.starts, 0);
}

TEST(ShedPanel, HeroTabTexts) {
    ShedRig rig;
    RunState& r = *rig.run;
    r.level = 4;
    // The plain difference would be -30; the note has to say 0.
    r.xp = RunState::level_cost(4) + 30;  // more than the level needs: never a negative rest
    r.stat_points = 2;
    r.stats = {{"rezkost", 3}, {"terpila", 10}};
    r.coins = 17;
    rig.page->open_view();
    const ShedPanel& p = *rig.page;
    EXPECT_EQ(p.level_text(), "Уровень 4");
    EXPECT_EQ(p.level_note_text(),
              "До уровня 5 осталось 0 опыта. Улучшений не потрачено: 2, их тратят вечером.");
    // The dur and glazomer stats are missing from the map and are read as 0. The effect sentences
    // come from the run state, so this pins the numbers, the line breaks and the page's own order
    // of stats, which is not alphabetical by key.
    EXPECT_EQ(p.stats_text(), "Резкость — 3 из 10. " + r.stat_effect_text("rezkost", 3) + "\nДурь — 0 из 10. " +
                                  r.stat_effect_text("dur", 0) + "\nГлазомер — 0 из 10. " +
                                  r.stat_effect_text("glazomer", 0) + "\nТерпёж — 10 из 10. " +
                                  r.stat_effect_text("terpila", 10));
    EXPECT_EQ(p.purse_text(), "В копилке 17 коп. Их тратят у тёти Зины в ларьке.");
    EXPECT_EQ(p.best_days_text(), "Лучшие дни\nПока ни одного дня до вечера.");

    // Day numbers in order, "10" after "9", with the right form of очко, and stars only above 0.
    r.best_scores = {{"10", 21}, {"9", 1}, {"2", 34}, {"1", 11}};
    // Days 2 and 9 show no stars for different reasons: 2 has no entry, 9 has a 0. The scores pick
    // the plural: 1 and 21 take очко, 34 takes очка, and 11 takes очков although it ends in 1.
    r.best_stars = {{"10", 7}, {"9", 0}, {"1", 2}};
    EXPECT_EQ(ShedPanel::best_days_lines(r),
              "День 1: 11 очков, звёзд 2.\nДень 2: 34 очка.\nДень 9: 1 очко.\nДень 10: 21 очко, звёзд 7.");
}

TEST(ShedPanel, SkillsLineNamesWhatIsTakenAndWhatWaits) {
    struct Case {
        int level;
        std::vector<std::string> skills;
        int picks;
        std::string line;
    };
    // Skills are listed in the order of the vector, so tape stands before spin. One waiting pick
    // reads "Один ждёт" while no skill is taken and "Ещё один ждёт" after a list.
    const Case cases[] = {
        {2, {}, 0, "Навыков пока нет. Первый — на уровне 3."},
        // The first pick is earned but not made: no later skill's level is named.
        {4, {}, 1, "Навыков пока нет. Один ждёт выбора вечером."},
        {7, {}, 2, "Навыков пока нет. Два ждут выбора вечером."},
        {4, {"spin"}, 0, "Навыки: «Вертуха с двух рук»."},
        {9, {"tape", "spin"}, 1, "Навыки: «Синяя изолента», «Вертуха с двух рук». Ещё один ждёт выбора вечером."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunState r;
        r.level = c.level;
        r.skills = c.skills;
        r.skill_picks = c.picks;
        EXPECT_EQ(ShedPanel::skills_line(r), c.line);
    }
}

// The run is null here, so opening, drawing and the shop's buttons must all cope with that. The
// page itself still works: it closes and emits closed once.
TEST(ShedPanel, WithoutARunStateShowsOnlyItsHeadsAndTapsDoNothing) {
    ShedRig rig(false);
    ShedPanel& p = *rig.page;
    p.open_view();
    EXPECT_EQ(p.head_text(), "Сарай и карманы");
    EXPECT_EQ(p.level_text(), "");
    EXPECT_TRUE(p.get_cards().empty());
    p.show_tab(ShedPanel::TAB_SHOP);
    EXPECT_EQ(p.offer_text(), "");
    rig.tap(p.get_plaster_button());
    rig.tap(p.get_spare_button());
    rig.frames(2);  // the bar draws nothing
    p.back();
    EXPECT_EQ(rig.closes, 1);
}

// Every tab of a full shed (three sticks, the shop's stick and both goods, a skill waiting),
// at two phone and two desktop sizes: each text inside the view and its panel, none on a rim.
TEST(ShedPanel, EveryTabReadsInsideTheViewAtEverySize) {
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1080, 1920}, glm::ivec2{1280, 720},
                                    glm::ivec2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        ShedRig rig(true, window);
        RunState& r = *rig.run;
        r.level = 7;
        r.stat_points = 1;
        r.skills = {"spin"};
        r.skill_picks = 1;
        r.coins = 57;
        r.best_scores = {{"1", 212}, {"2", 344}, {"9", 401}, {"10", 521}};
        r.shed = {std::string(RunState::DEFAULT_STICK)};
        // The default stick is already in, and the loop adds others until there are three,
        // skipping the default so it is not listed twice.
        for (const std::string& id : r.stick_ids())
            if (id != RunState::DEFAULT_STICK && r.shed.size() < 3) r.shed.push_back(id);
        r.carry = r.shed.back();
        const glm::vec2 view = rig.ui->get_view_size();
        for (const int tab : {ShedPanel::TAB_HERO, ShedPanel::TAB_STICKS, ShedPanel::TAB_SHOP}) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            rig.page->open_view();
            rig.page->show_tab(tab);
            // Opening and changing the tab alter what shows, so frames run and the layout is done
            // before any text is measured; stale positions would make both checks meaningless.
            rig.frames(2);
            rig.ui->layout();
            const std::vector<std::string> faults = screen_fit::text_faults(*rig.page, view);
            EXPECT_TRUE(faults.empty()) << screen_fit::joined(faults);
            const std::vector<std::string> tight = screen_fit::tight_faults(*rig.page, 24.0f);
            EXPECT_TRUE(tight.empty()) << screen_fit::joined(tight);
            rig.page->back();
        }
    }
}
