// evening_summary.cpp: EveningScene's page 3, the day's summary: figures, stars and grade,
// experience and level-up, stat points and the two-tap skill pick.
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/audio/sfx_bank.h"
#include "game/ui/evening_scene.h"
#include "game/ui/page_holder.h"
#include "game/ui/skill_art.h"
#include "game/ui/skill_card.h"
#include "game/ui/star_row.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

// Builds the summary page once and refills it from summary_ and the run state whenever it is
// shown. fill_summary_() writes the figures, stars and experience, then calls refresh_stats_() and
// refresh_skills_() in that order, because the second overrides texts and sizes set by the first.
// Taps change the run state, save it and go through the same refreshes, so the controls are
// redrawn from the profile. The label and button lists run parallel to the two tables below and
// are matched by index, so they must be filled in table order.
const std::array<EveningScene::StatInfo, 4> EveningScene::STAT_INFO{{
    {"rezkost", "Резкость", "Взмах засчитывается сильнее"},
    {"dur", "Дурь", "Удар тяжелее"},
    {"glazomer", "Глазомер", "Чистый срез прощает угол"},
    {"terpila", "Терпёж", ""},
}};

// The keys must have a branch in summary_value(); figure_text() looks the shown value up by the
// same key.
const std::array<EveningScene::SummaryRow, 4> EveningScene::SUMMARY_ROWS{{
    {"score", "Очки"},
    {"clean_cuts", "Чистых срезов"},
    {"best_combo", "Лучшая серия"},
    {"burns", "Ожогов"},
}};

namespace {

int near(double x) { return static_cast<int>(std::lround(x)); }  // halves away from zero

int summary_value(const DaySummary& s, std::string_view key) {
    if (key == "score") return s.score;
    if (key == "clean_cuts") return s.clean_cuts;
    if (key == "best_combo") return s.best_combo;
    if (key == "burns") return s.burns;
    // A key without a branch reads as 0, so a new row needs one here as well as in SUMMARY_ROWS.
    return 0;
}

int burns_at(int n) { return RunState::BASE_MAX_BURNS + near(RunState::STAT_FULL_BURNS * RunState::stat_share(n)); }
// The product is in tenths of a percent: 125 becomes 12.5 and is shown as 13.
int toughness_at(int n) { return near(RunState::STAT_FULL_ABSORB * RunState::stat_share(n) / 10.0); }

}  // namespace

std::string EveningScene::upgrade_text(const RunState* with_run, std::string_view id) {
    // Without a run the text describes the stat at zero points.
    const int n = with_run ? with_run->stat(id) : 0;
    if (id == "terpila") {
        // This stat has two effects, so its sentence is put together here and its entry in
        // STAT_INFO has no text.
        std::string text = str_printf("Ожогов можно %d, палка крепче на %d%%.", burns_at(n), toughness_at(n));
        if (n < RunState::STAT_MAX) {
            // The burns are named only when the next point really changes the rounded count;
            // otherwise the sentence promises just the tougher stick. At STAT_MAX there is no next
            // point and the whole part is left out.
            const std::string more =
                burns_at(n + 1) != burns_at(n) ? str_printf("%d ожогов и ", burns_at(n + 1)) : std::string();
            text += str_printf(" С новым очком %s%d%%.", more.c_str(), toughness_at(n + 1));
        }
        return text;
    }
    std::string does;
    for (const StatInfo& info : STAT_INFO)
        if (info.id == id) does = std::string(info.does);
    std::string text = does + ": " + RunState::stat_number_text(id, n);
    // The check keeps n + 1 within STAT_MAX, so a full stat lists its present effect alone.
    if (n < RunState::STAT_MAX) text += ", с новым очком " + RunState::stat_number_text(id, n + 1);
    return text + ".";
}

void EveningScene::build_summary_layer_() {
    auto owned = std::make_unique<Control>("SummaryPage");
    owned->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    owned->set_mouse_filter(MouseFilter::Ignore);
    // Hidden until show_page_() reaches this page; the texts stay empty or "0" until
    // fill_summary_() runs.
    owned->hide();
    summary_layer_ = add_child(std::move(owned));
    VBoxContainer* col = UiKit::column(summary_layer_, 40.0f, 24.0f);
    Label* head = col->add_child(UiKit::label("Итоги дня", 60.0f, UiKit::ON_DARK));
    head->set_horizontal_alignment(HAlign::Center);
    const auto sides = UiKit::split(col, 24.0f);

    auto* sheet = sides[0]->make_child<PanelContainer>();
    sheet->set_name("Sheet");
    // The pad matches the corners, so the first and last lines keep clear of the rounded rim.
    sheet->add_theme_stylebox_override("panel", UiKit::box(UiKit::PAPER, 28.0f, 6.0f, 28.0f));
    sheet->set_mouse_filter(MouseFilter::Ignore);
    auto* inside = sheet->make_child<VBoxContainer>();
    inside->set_mouse_filter(MouseFilter::Ignore);
    auto* grid = inside->make_child<GridContainer>();
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 40.0f);
    grid->add_theme_constant_override("v_separation", 2.0f);
    grid->set_mouse_filter(MouseFilter::Ignore);
    for (const SummaryRow& row : SUMMARY_ROWS) {
        auto* cell = grid->make_child<HBoxContainer>();
        cell->set_h_size_flags(size_flags::expand_fill);
        cell->set_mouse_filter(MouseFilter::Ignore);
        cell->add_theme_constant_override("separation", 12.0f);
        Label* name = cell->add_child(UiKit::label(std::string(row.label), UiKit::BODY_PX, UiKit::INK));
        name->set_autowrap(false);
        Label* value = cell->add_child(UiKit::label("0", 48.0f, UiKit::ACCENT));
        value->set_autowrap(false);
        // Pushed in SUMMARY_ROWS order, since fill_summary_() and figure_text() use the row's
        // index for these lists.
        figure_labels_.push_back(name);
        figure_values_.push_back(value);
    }
    auto* stars = inside->make_child<HBoxContainer>();
    stars->set_name("StarLine");
    stars->set_mouse_filter(MouseFilter::Ignore);
    stars->add_theme_constant_override("separation", 16.0f);
    // The whole line is kept besides its parts, so that the stars and their words can be hidden
    // together on a day with no stars to earn.
    star_line_ = stars;
    star_row_ = stars->make_child<StarRow>();
    star_row_->set_custom_minimum_size({0.0f, 52.0f});
    stars_label_ = stars->add_child(UiKit::label("", UiKit::SMALL_PX, UiKit::INK));
    stars_label_->set_h_size_flags(size_flags::expand_fill);
    growth_ = inside->add_child(UiKit::label("", UiKit::SMALL_PX, UiKit::MUTED));
    growth_->set_name("Growth");

    points_ = sides[1]->add_child(UiKit::label("", UiKit::BODY_PX, UiKit::ON_DARK));
    points_->set_name("Points");
    for (const StatInfo& info : STAT_INFO) {
        TapButton* b = sides[1]->add_child(UiKit::button("", UiKit::PAPER, 42.0f, 140.0f));
        b->set_name(std::string("Stat_") + std::string(info.id));
        b->set_text_alignment(HAlign::Left);
        // The handler outlives this loop, so it takes its own copy of the id.
        const std::string id(info.id);
        b->tapped.connect(this, [this, id] { tap_stat_(id); });
        // The order must stay that of STAT_INFO: refresh_stats_() and get_stat_button() pair the
        // two by index.
        stat_buttons_.push_back(b);
    }
    skill_head_ = sides[1]->add_child(UiKit::label("", UiKit::BODY_PX, SkillArt::GOLD));
    skill_head_->set_name("SkillHead");
    skill_row_ = sides[1]->make_child<HBoxContainer>();
    skill_row_->set_name("SkillRow");
    skill_row_->add_theme_constant_override("separation", 14.0f);
    skill_row_->set_mouse_filter(MouseFilter::Ignore);
    for (std::string_view sid : RunState::SKILL_IDS) {
        auto* card = skill_row_->make_child<SkillCard>(std::string(sid));
        const std::string id(sid);
        card->tapped.connect(this, [this, id] { tap_skill_(id); });
        skill_cards_.push_back(card);
    }
    // Both stay hidden until refresh_skills_() finds a run and a day late enough for skills.
    skill_head_->hide();
    skill_row_->hide();
    UiKit::move_when_wide({skill_head_, skill_row_}, UiKit::holder_of(col), sides[0], sides[1]);

    pockets_button_ = col->add_child(UiKit::button("Дальше: карманы", UiKit::ACCENT, 56.0f, 140.0f));
    pockets_button_->set_name("ToPockets");
    pockets_button_->tapped.connect(this, [this] { advance(); });
}

void EveningScene::fill_summary_() {
    const DaySummary& s = summary_;
    RunState* r = run_.get();
    // Worked out here as well as in refresh_skills_(), because the font sizes below need it before
    // that call. A day index under 1 counts as day 1.
    skills_on_ = r && std::max(1, s.day_index) >= RunState::SKILL_FROM_DAY;
    for (size_t i = 0; i < SUMMARY_ROWS.size(); ++i) {
        figure_labels_[i]->add_theme_font_size_override("font_size", skills_on_ ? 40.0f : UiKit::BODY_PX);
        figure_values_[i]->add_theme_font_size_override("font_size", skills_on_ ? 42.0f : 48.0f);
        figure_values_[i]->set_text(std::to_string(summary_value(s, SUMMARY_ROWS[i].key)));
    }
    const int most = s.stars_max, got = s.stars;
    // Guards the division below; with no stars to earn the line is emptied and hidden.
    if (most > 0) {
        // A grade stored in the summary wins; zero or less means it is worked out from the stars.
        const int grade = s.grade > 0 ? s.grade : RunState::grade_for(got, most);
        stars_label_->set_text(str_printf("Звёзд за день: %d из %d. Оценка: %d, %s.", got, most, grade,
                                          RunState::grade_word(grade).c_str()));
        // Scales the day's stars to a row of three: 7 of 10 gives 2.1 and draws two, 5 of 6 gives
        // 2.5 and draws three.
        star_row_->set_stars(near(3.0 * got / most), 3);
    } else {
        stars_label_->set_text("");
    }
    star_line_->set_visible(most > 0);

    std::string growth = str_printf("Опыта за день: %d.", s.xp_gained);
    if (s.record) growth += " Это лучший день.";
    if (s.levels_gained > 0) {
        growth += str_printf("\nСерёга подрос. Теперь он уровня %d.", s.level);
        SfxBank::fire("level_up", 0.0, 0.0);
        if (VoiceDirector* v = voice_.get()) {
            // The words are quoted only if say() succeeded and the current line belongs to this
            // event; otherwise the caption could show some other line's text. The level itself is
            // reported either way.
            if (v->say("level_up", true) && v->current.event == "level_up")
                growth += str_printf("\n— %s", v->current.text.c_str());
        }
    }
    growth_->set_text(growth);
    // Every showing starts with nothing armed. If an armed skill survived leaving the page, a
    // single tap after coming back would take it.
    armed_.clear();
    skill_line_.clear();
    refresh_stats_();
    refresh_skills_();
    pockets_button_->reset_debounce();
}

void EveningScene::refresh_stats_() {
    RunState* r = run_.get();
    if (!r) {
        points_->set_text("");
        // With no run there is nothing to spend, so the buttons go away instead of showing zeros.
        for (TapButton* b : stat_buttons_) b->hide();
        return;
    }
    points_->set_text(r->stat_points > 0
                          ? str_printf("Осталось улучшений: %d. Выбери, в чём он стал лучше.", r->stat_points)
                          : std::string("Улучшений пока нет. Они приходят с опытом."));
    for (size_t i = 0; i < STAT_INFO.size(); ++i) {
        const StatInfo& info = STAT_INFO[i];
        TapButton* b = stat_buttons_[i];
        // Undoes the hiding done when there was no run.
        b->show();
        b->set_text(str_printf("%s — %d из %d\n%s", std::string(info.name).c_str(), r->stat(info.id),
                               RunState::STAT_MAX, upgrade_text(r, info.id).c_str()));
        // Asked again for all four after each point, since spending the last one must disable the
        // others too.
        b->set_disabled(!r->can_spend(info.id));
        b->reset_debounce();
    }
}

// Runs after refresh_stats_() and changes what that wrote. It also runs alone when a skill is
// tapped, so it works out skills_on_ for itself.
void EveningScene::refresh_skills_() {
    RunState* r = run_.get();
    skills_on_ = r && std::max(1, summary_.day_index) >= RunState::SKILL_FROM_DAY;
    skill_head_->set_visible(skills_on_);
    skill_row_->set_visible(skills_on_);
    // Done before the early return below, so the buttons also get their full height and larger
    // text back when the skills are off.
    for (TapButton* b : stat_buttons_) {
        b->set_custom_minimum_size({0.0f, skills_on_ ? 106.0f : 140.0f});
        b->add_theme_font_size_override("font_size", skills_on_ ? 38.0f : 42.0f);
        // Lower when the skills share the page, but the text keeps its side inset: at 12 the
        // left-aligned lines sat on the rim.
        UiKit::paint_button(*b, UiKit::PAPER, 24.0f, skills_on_ ? 12.0f : 24.0f);
    }
    // Past this line r is not null, because skills_on_ requires a run.
    if (!skills_on_) return;
    // Replaces the longer wording from refresh_stats_() when the skills share the page. With no
    // points left that text stands.
    if (r->stat_points > 0)
        points_->set_text(str_printf("Улучшений: %d. Выбери, в чём он стал лучше.", r->stat_points));
    for (SkillCard* card : skill_cards_) {
        SkillCard::State state = SkillCard::State::LOCKED;
        // An owned skill is settled first. The armed look is given only to a skill that can still
        // be picked, so a stale armed_ can't make a locked card look ready.
        if (r->has_skill(card->skill))
            state = SkillCard::State::OWNED;
        else if (r->can_pick_skill(card->skill))
            state = card->skill == armed_ ? SkillCard::State::ARMED : SkillCard::State::OFFERED;
        card->show_state(state);
        card->reset_debounce();
    }
    // The first case that holds wins: the question about an armed skill, then a pick still
    // waiting, then the words said for a skill just learnt, then the next level that brings one.
    // With two picks to spend, the words for the first skill therefore wait until the second is
    // used.
    if (!armed_.empty()) {
        skill_head_->set_text(str_printf("Берём «%s»? Нажми ещё раз.", SkillArt::title(armed_).c_str()));
        skill_head_->add_theme_color_override("font_color", SkillArt::GOLD);
    } else if (r->skill_picks > 0) {
        skill_head_->set_text("Он научился новому! Выбери навык.");
        skill_head_->add_theme_color_override("font_color", SkillArt::GOLD);
    } else if (!skill_line_.empty()) {
        skill_head_->set_text(str_printf("— %s", skill_line_.c_str()));
        skill_head_->add_theme_color_override("font_color", UiKit::WHITE);
    } else if (r->next_skill_level() > 0) {
        skill_head_->set_text(str_printf("Навыки. Следующий — на уровне %d.", r->next_skill_level()));
        skill_head_->add_theme_color_override("font_color", REMARK);
    } else {
        skill_head_->set_text("Все навыки при нём.");
        skill_head_->add_theme_color_override("font_color", REMARK);
    }
}

void EveningScene::tap_stat_(const std::string& id) {
    RunState* r = run_.get();
    // A refused point changes nothing, so there is nothing to save or redraw.
    if (!r || !r->spend_point(id)) return;
    r->save();  // at once: quitting on this page keeps the point
    // Both are needed in this order: the first rewrites the points text and the buttons, the
    // second puts the short wording back. An armed skill stays armed.
    refresh_stats_();
    refresh_skills_();
}

// The first tap arms a skill and the second takes it. Tapping another one moves the arm: A, B, B
// arms A, arms B and takes B. Arming is kept in armed_ alone and never reaches the profile.
void EveningScene::tap_skill_(const std::string& id) {
    RunState* r = run_.get();
    if (!r || !r->can_pick_skill(id)) return;
    if (armed_ != id) {
        armed_ = id;
        refresh_skills_();
        return;
    }
    armed_.clear();
    if (!r->pick_skill(id)) return;
    r->save();  // at once: quitting on this page keeps the skill
    SfxBank::fire("level_up", 0.0, 0.0);
    if (VoiceDirector* v = voice_.get()) {
        v->stop();
        const std::string event = "skill_get_" + id;
        // Kept as text, so the heading can go on showing it after the voice has finished;
        // fill_summary_() clears it. As with the level-up, the event is compared so that another
        // line's words aren't taken.
        if (v->say(event, true) && v->current.event == event) skill_line_ = v->current.text;
    }
    // Listeners run when the skill is already saved but the cards are not yet redrawn.
    skill_picked.emit(id);
    refresh_skills_();
}

// ---- Queries ------------------------------------------------------------------------------

TapButton* EveningScene::get_stat_button(std::string_view stat) const {
    // Returns null for an unknown id. The index is valid once the page is built, which the scene's
    // constructor does.
    for (size_t i = 0; i < STAT_INFO.size(); ++i)
        if (STAT_INFO[i].id == stat) return stat_buttons_[i];
    return nullptr;
}

SkillCard* EveningScene::get_skill_card(std::string_view skill) const {
    for (SkillCard* c : skill_cards_)
        if (c->skill == skill) return c;
    return nullptr;
}

std::string EveningScene::stars_text() const { return stars_label_ ? stars_label_->get_text() : ""; }
bool EveningScene::stars_shown() const { return star_line_ && star_line_->is_visible(); }
// Counts the stars drawn out of three, not those earned. On a day without stars the row is hidden
// but not redrawn, so ask stars_shown() first.
int EveningScene::stars_drawn() const { return star_row_ ? star_row_->get_filled() : 0; }
std::string EveningScene::growth_text() const { return growth_ ? growth_->get_text() : ""; }
std::string EveningScene::points_text() const { return points_ ? points_->get_text() : ""; }
std::string EveningScene::skill_head_text() const { return skill_head_ ? skill_head_->get_text() : ""; }

glm::vec4 EveningScene::skill_head_color() const {
    // Fully transparent black stands for a heading that doesn't exist.
    return skill_head_ ? skill_head_->get_theme_color("font_color") : glm::vec4(0.0f);
}

// Reads the label and not the summary, so it tells what is on the page: "0" before the first
// filling, and an empty text for an unknown key.
std::string EveningScene::figure_text(std::string_view key) const {
    for (size_t i = 0; i < SUMMARY_ROWS.size(); ++i)
        if (SUMMARY_ROWS[i].key == key) return figure_values_[i]->get_text();
    return "";
}
