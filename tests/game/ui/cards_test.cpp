// The skill art, the skill button's states and redraws, the skill card's states and taps,
// and the stick card's texts and height.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_wrap.h"
#include "game/ui/skill_art.h"
#include "game/ui/skill_button.h"
#include "game/ui/skill_card.h"
#include "game/ui/stick_card.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// The canvas writes into `list` under a default transform, so the recorded vertices stay in the
// coordinates the drawing code used and can be measured directly.
CanvasDrawList record(const std::function<void(Canvas&)>& draw) {
    CanvasDrawList list;
    Canvas canvas(list, Transform2D());
    draw(canvas);
    return list;
}

// One matching vertex is enough. Alpha only rules out vertices that are practically invisible, so
// a faded colour still matches; the 0.01 margin absorbs rounding in the packed colour.
bool has_rgb(const CanvasDrawList& list, glm::vec4 rgb) {
    for (const CanvasVertex& v : list.vertices()) {
        const glm::vec4 c = unpack_color(v.color);
        if (c.a > 0.01f && std::fabs(c.r - rgb.r) < 0.01f && std::fabs(c.g - rgb.g) < 0.01f &&
            std::fabs(c.b - rgb.b) < 0.01f)
            return true;
    }
    return false;
}

// A finger tap at a point of the view (one unit per pixel).
void tap(UiFixture& f, glm::vec2 at) {
    // Press and release share finger 0 and the same point, so nothing here can be read as a drag.
    f.ui->handle_event(InputEvent::touch(0, at, true));
    f.ui->handle_event(InputEvent::touch(0, at, false));
}

}  // namespace

TEST(SkillArt, TablesAndIconsStayInTheirCircle) {
    EXPECT_EQ(SkillArt::title("spin"), "Вертуха с двух рук");
    EXPECT_EQ(SkillArt::about("tape"), "Чинит палку на ходу, удар сильнее. Раз за участок.");
    // An unknown id is not an error: the title is empty, the plate falls back to light grey and,
    // as the last check shows, the icon draws nothing.
    EXPECT_EQ(SkillArt::title("broom"), "");
    EXPECT_EQ(SkillArt::plate("broom"), glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
    for (const char* id : {"spin", "tape", "stare"}) {
        const CanvasDrawList list = record([&](Canvas& c) { SkillArt::draw(c, id, {100, 100}, 40); });
        // Without this an empty list would pass both the radius and the fade loop, as neither
        // would have a vertex to check.
        ASSERT_FALSE(list.empty()) << id;
        for (const CanvasVertex& v : list.vertices())
            EXPECT_LE(glm::length(v.pos - glm::vec2(100, 100)), 40.0f * 1.08f + 1.5f) << id;
        // Faded icons carry the fade in every colour.
        const CanvasDrawList faded = record([&](Canvas& c) { SkillArt::draw(c, id, {100, 100}, 40, 0.5f); });
        for (const CanvasVertex& v : faded.vertices()) EXPECT_LE(unpack_color(v.color).a, 0.51f) << id;
    }
    EXPECT_TRUE(record([](Canvas& c) { SkillArt::draw(c, "broom", {100, 100}, 40); }).empty());
}

TEST(SkillButton, ReadyPopsOnceAndTheDigitRoundsUp) {
    UiFixture f;
    auto* b = f.add<SkillButton>();
    b->set_size({SkillButton::SIDE, SkillButton::SIDE});
    // Ready means a share of 1, not nearly 1: 0.999 is still recharging. The digit rounds up, so
    // even 0.03 s shows as 1 and never as 0.
    b->show_state(0.999f, 0.03);
    EXPECT_FALSE(b->is_ready());
    EXPECT_EQ(b->digit_text(), "1");
    EXPECT_EQ(b->get_pop(), 0.0);
    // The pop starts at its full length on the change to ready and runs down over the frames that
    // follow.
    b->show_state(1.0f);
    EXPECT_TRUE(b->is_ready());
    EXPECT_DOUBLE_EQ(b->get_pop(), SkillButton::POP_SEC) << "turning ready pops";
    f.frames(30);
    EXPECT_EQ(b->get_pop(), 0.0);
    // The pop belongs to the change, not to the state. Callers may report ready repeatedly without
    // restarting it.
    b->show_state(1.0f);
    EXPECT_EQ(b->get_pop(), 0.0) << "ready again: no second pop";
    EXPECT_EQ(b->digit_text(), "");

    struct Case {
        float share;
        double left;
        const char* digit;
    };
    // 2.1 s rounds up to 3 while exactly 2.0 stays 2. A share of 1.7 is clamped to 1 and so counts
    // as ready, which hides the digit although 5 s were passed in.
    const Case cases[] = {{0.3f, 2.1, "3"}, {0.3f, 2.0, "2"}, {0.5f, 0.0, ""}, {1.7f, 5.0, ""}, {-1.0f, -4.0, ""}};
    for (const Case& c : cases) {
        b->show_state(c.share, c.left);
        EXPECT_EQ(b->digit_text(), c.digit) << c.share << " " << c.left;
    }
    // These read what the last row left behind: -1 and -4 both end at zero. A row added after it
    // would change what is checked here.
    EXPECT_EQ(b->ratio, 0.0f) << "clamped";
    EXPECT_EQ(b->seconds_left, 0.0);
}

TEST(SkillButton, RechargingRedrawsOnlyOnAVisibleChange) {
    UiFixture f;
    auto* b = f.add<SkillButton>();
    b->set_size({SkillButton::SIDE, SkillButton::SIDE});
    b->show_state(0.5f, 15.0);
    f.frames(1);
    // Building the list is what draws the button, so the baseline is taken after it. Without this
    // the first pending draw would be counted against the next step.
    f.ui->build_draw_list();
    const int drawn = b->get_draw_count();
    b->show_state(0.503f, 14.9);  // same share within 0.004, same whole second
    f.frames(1);
    f.ui->build_draw_list();
    EXPECT_EQ(b->get_draw_count(), drawn);
    // The share is compared with the one last drawn, not the one last passed in. From 0.5 the move
    // is 0.0045 and redraws; from the skipped 0.503 it would be only 0.0015, and a slow recharge
    // in tiny steps would never show.
    b->show_state(0.5045f, 14.8);
    f.ui->build_draw_list();
    EXPECT_EQ(b->get_draw_count(), drawn + 1) << "the share moved by 0.004";
    // 14.8 showed as 15 and 14.0 shows as 14, so the digit alone forces this redraw while the
    // share stands still.
    b->show_state(0.5045f, 14.0);
    f.ui->build_draw_list();
    EXPECT_EQ(b->get_draw_count(), drawn + 2) << "a new whole second";
    // A nudge animates for 0.35 s and then settles.
    b->nudge();
    // The list is built after each frame, since several frames followed by one build would count
    // as a single draw.
    for (int i = 0; i < 10; ++i) {
        f.frames(1);
        f.ui->build_draw_list();
    }
    EXPECT_EQ(b->get_draw_count(), drawn + 2 + 10) << "every frame of the nudge";
    f.frames(20);
    f.ui->build_draw_list();
    const int settled = b->get_draw_count();
    f.frames(5);
    f.ui->build_draw_list();
    EXPECT_EQ(b->get_draw_count(), settled) << "recharging and still: no redraws";
    // Ready pulses every frame.
    b->show_state(1.0f);
    // Thirty frames are enough for the pop to run out, as the test above shows, so the redraw
    // counted next comes from the steady pulse.
    f.frames(30);
    f.ui->build_draw_list();
    const int ready = b->get_draw_count();
    f.frames(1);
    f.ui->build_draw_list();
    EXPECT_EQ(b->get_draw_count(), ready + 1);
}

TEST(SkillCard, StatesSetLooksTextsAndWhetherTapsCount) {
    // Set before the fixture is built so the whole test runs on one clock, and given back at the
    // end, because the clock is global and later tests would inherit the simulated time.
    clocks::use_simulated_time(1.7e9);
    UiFixture f;
    auto* card = f.add<SkillCard>("stare");
    card->set_position({100, 100});
    card->set_size({400, SkillCard::HEIGHT});
    int taps = 0;
    card->tapped.connect(nullptr, [&] { ++taps; });
    struct Case {
        SkillCard::State state;
        bool taps;
        const char* lower;
        float rim;
        float icon;
    };
    // Held in a named string because the table keeps bare pointers into it. Taking c_str() from
    // the temporary inside the table would leave them dangling.
    const std::string blurb = SkillArt::about("stare");
    const Case cases[] = {{SkillCard::State::LOCKED, false, blurb.c_str(), 6, 0.5f},
                          {SkillCard::State::OFFERED, true, blurb.c_str(), 8, 1.0f},
                          {SkillCard::State::ARMED, true, "Нажми ещё раз — и он твой.", 12, 1.0f},
                          {SkillCard::State::OWNED, false, blurb.c_str(), 8, 1.0f}};
    for (const Case& c : cases) {
        card->show_state(c.state);
        // The taps follow each other with no simulated time between them, so without the reset the
        // debounce could swallow one that should count.
        card->reset_debounce();
        const int before = taps;
        // Inside the card, which starts at (100, 100) and is 400 wide. A tap outside would make
        // the LOCKED and OWNED rows pass for the wrong reason.
        tap(f, {300, 250});
        EXPECT_EQ(taps - before, c.taps ? 1 : 0) << static_cast<int>(c.state);
        EXPECT_EQ(card->lower_text(), c.lower);
        EXPECT_EQ(card->rim_width(), c.rim);
        EXPECT_EQ(card->icon_opacity(), c.icon);
        // Only the two states that accept taps need per-frame work; a locked or owned card stays
        // idle.
        EXPECT_EQ(card->is_processing(), c.state == SkillCard::State::OFFERED || c.state == SkillCard::State::ARMED);
    }
    EXPECT_GE(card->get_combined_minimum_size().y, SkillCard::HEIGHT);
    card->show_state(SkillCard::State::OWNED);
    EXPECT_TRUE(has_rgb(f.ui->build_draw_list(), UiKit::GREEN)) << "the tick badge and rim";
    clocks::use_real_time();
}

TEST(SkillCard, AnUnknownSkillDrawsOnlyItsDiscAndFrame) {
    UiFixture f;
    auto* card = f.add<SkillCard>("broom");
    card->set_size({400, SkillCard::HEIGHT});
    card->show_state(SkillCard::State::OFFERED);
    EXPECT_EQ(card->title_text(), "");
    EXPECT_EQ(card->lower_text(), "");
    const CanvasDrawList& list = f.ui->build_draw_list();
    // The fallback disc proves the card was drawn at all, which gives the missing text colour
    // below its meaning.
    EXPECT_TRUE(has_rgb(list, SkillArt::NO_PLATE));
    EXPECT_FALSE(has_rgb(list, UiKit::MUTED)) << "no text";
}

TEST(StickCard, NumbersAndSwingTexts) {
    EXPECT_EQ(StickCard::numbers_text(StickStats{}),
              "Сила 1,0 · дальность 1,8 · прочность 1\nБьёт и с короткого взмаха.");
    StickStats s;
    // 1.25 is exact in binary, a true tie, and it prints as 1,2: ties go to the even digit here,
    // not upwards. The decimal mark is a comma.
    s.power = 1.25;
    s.reach = 2.0;
    s.durability = 3;
    s.wind_up_m = 0.5;
    EXPECT_EQ(StickCard::numbers_text(s), "Сила 1,2 · дальность 2,0 · прочность 3\nБить надо с длинного размаха.");
    struct Case {
        double m;
        const char* text;
    };
    // Both limits include their own value: 0.45 already asks for the long swing and 0.2 for a good
    // one, while 0.19 falls through to the short-swing text.
    const Case cases[] = {{0.45, "Бить надо с длинного размаха."},
                          {0.2, "Нужен хороший размах."},
                          {0.19, "Бьёт и с короткого взмаха."},
                          {0.0, "Бьёт и с короткого взмаха."}};
    for (const Case& c : cases) EXPECT_EQ(StickCard::swing_text(c.m), c.text) << c.m;
}

TEST(StickCard, HeightFollowsTheWrappedTextButNeverBelow150) {
    UiFixture f;
    auto* card = f.add<StickCard>();
    card->set_size({560, 150});
    StickStats s;
    s.name_ru = "Ореховый прут";
    s.blurb = "Лёгкий. Траву и крапиву рубит на треть сильнее, а от лопуха отскакивает, если бить не сверху, "
              "и ломается о первый же камень у забора.";
    card->show_stick("hazel_switch", s);
    // The height depends on how the text wraps, so the card is laid out at its 560 width before it
    // is measured.
    f.ui->layout();
    const float tall = card->get_custom_minimum_size().y;
    EXPECT_GT(tall, 150.0f);
    EXPECT_NEAR(tall, card->needed_height(), 0.5f);
    s.blurb = "Лёгкий.";
    card->show_stick("hazel_switch", s);
    // Read without another layout: showing a stick has to update the minimum height by itself, and
    // downwards too.
    const float short_h = card->get_custom_minimum_size().y;
    EXPECT_LT(short_h, tall);
    EXPECT_GE(short_h, 150.0f);
    s.blurb.clear();
    s.name_ru.clear();
    card->show_stick("x", s);
    EXPECT_LT(card->get_custom_minimum_size().y, short_h) << "an empty blurb counts nothing";
    EXPECT_GE(card->get_custom_minimum_size().y, 150.0f);
    // An empty name falls back to a general word; the id "x" is not shown in its place.
    EXPECT_EQ(card->name_text(), "Палка");
    // Wider, the same text needs fewer lines.
    s.blurb = "Лёгкий. Траву и крапиву рубит на треть сильнее, а от лопуха отскакивает, если бить не сверху.";
    card->show_stick("hazel_switch", s);
    const float narrow = card->needed_height();
    // Only the width changes, so any drop in the needed height comes from the wrapping.
    card->set_size({1400, card->get_size().y});
    EXPECT_LT(card->needed_height(), narrow);
}

TEST(StickCard, TheNoteStandsGreenAtTheRightOfTheName) {
    UiFixture f;
    auto* card = f.add<StickCard>();
    card->set_size({900, 150});
    StickStats s;
    s.name_ru = "Лыжная палка";
    card->show_stick("ski_pole", s);
    EXPECT_FALSE(card->is_note_shown());
    // The first call passed no note, so this also shows that a note can appear on a card already
    // in use.
    card->show_stick("ski_pole", s, StickCard::State::CHOSEN, "Берёт с собой");
    f.ui->layout();
    ASSERT_TRUE(card->is_note_shown());
    EXPECT_EQ(card->note_text(), "Берёт с собой");
    const CanvasRect name = card->name_rect(), note = card->note_rect();
    // The note must begin where the name's box ends or further right, otherwise the two texts
    // would overlap on their shared line.
    EXPECT_GE(note.position.x, name.position.x + name.size.x);
    EXPECT_NEAR(note.position.x + note.size.x, 900.0f - StickCard::PAD_X, 1.0f) << "to the right edge of the words";
    // Clear of the chosen card's 10-wide rim, with room to spare.
    EXPECT_LE(note.position.x + note.size.x, 900.0f - 10.0f - 8.0f);
    EXPECT_NEAR(note.position.y, name.position.y, 8.0f) << "on the name's line";
    EXPECT_TRUE(has_rgb(f.ui->build_draw_list(), UiKit::GREEN));
}

TEST(SkillCard, ANarrowCardGrowsToItsTextAndAWideOneKeeps300) {
    UiFixture f;
    auto* card = f.add<SkillCard>("spin");
    card->show_state(SkillCard::State::OFFERED);
    card->set_size({700, SkillCard::HEIGHT});
    EXPECT_EQ(card->get_custom_minimum_size().y, SkillCard::HEIGHT);
    // Changing the width must update the minimum height at once, as no layout runs between here
    // and the next read.
    card->set_size({240, SkillCard::HEIGHT});
    const float narrow = card->get_custom_minimum_size().y;
    EXPECT_GT(narrow, SkillCard::HEIGHT) << "two title lines and the blurb";
    // The whole blurb, down to its rule, fits under the title.
    TextWrapOptions o;
    o.size = SkillCard::ABOUT_PX;
    o.max_width = 240.0f - 28.0f;
    // Wrapped here independently of the card, at the same font size and at 240 - 28 = 212 units,
    // so a blurb shortened by the card can't hide itself by also shrinking the expected height.
    const WrappedText blurb = wrap_text(game_font().get(), SkillArt::about("spin"), o);
    EXPECT_FALSE(blurb.cut);
    EXPECT_GE(blurb.lines.size(), 4u) << "more lines than the old cap of three";
    EXPECT_GE(narrow, 16.0f + 2.0f * SkillCard::DISC_R + 6.0f + 4.0f + blurb.height);
    // The height must be recomputed, not just raised: widened again at its tall size, the card
    // returns to the plain minimum.
    card->set_size({700, narrow});
    EXPECT_EQ(card->get_custom_minimum_size().y, SkillCard::HEIGHT);
}
