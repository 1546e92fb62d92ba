/*
 * Builds the shed page once, then refills it from the run state on each opening and after each
 * accepted choice or purchase. build_ makes the controls and connects their taps; open_ sets the
 * kind, shows the page and calls refresh_, which runs show_tab and then the hero and card
 * refreshes. The shop is refilled by show_tab, and only while it is the page shown. Taps reach
 * tap_card_ or buy_, which ask the run state for the change and refresh only if it agrees. The
 * control pointers are null until build_ has run, so code that uses them checks built_ or the
 * pointer first.
 */
#include "game/ui/shed_panel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/audio/sfx_bank.h"
#include "game/meta/run_state.h"
#include "game/ui/evening_scene.h"
#include "game/ui/hud.h"
#include "game/ui/page_holder.h"
#include "game/ui/scroll_box.h"
#include "game/ui/skill_art.h"
#include "game/ui/stick_card.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

constexpr float TEXT_PX = UiKit::SMALL_PX;
// What each buy button passes to buy_. The numbers need only differ from each other.
constexpr int BUY_STICK = 0;
constexpr int BUY_PLASTER = 1;
constexpr int BUY_SPARE = 2;

// The experience bar: an ink frame, a dark inner strip and the level gold over its share.
class XpBar : public Control {
public:
    explicit XpBar(const ShedPanel* page) : Control("XpBar"), page_(page) {
        set_mouse_filter(MouseFilter::Ignore);
        set_custom_minimum_size({0.0f, ShedPanel::BAR_H});
        set_h_size_flags(size_flags::expand_fill);
    }
    const char* get_class_name() const override { return "ShedXpBar"; }

protected:
    void on_draw(Canvas& canvas) override {
        // Read from the page at each draw, so a run replaced by open_ needs no step here:
        // refresh_hero_ queues a redraw and the bar picks up the new state.
        const RunState* r = page_->run;
        if (!r) return;
        const glm::vec2 size = get_size();
        canvas.draw_rect({{0.0f, 0.0f}, size}, UiKit::INK);
        const float inset = ShedPanel::BAR_INSET;
        // Held at zero for a bar smaller than its own frame: a width of 8 with an inset of 5 on
        // both sides would give -2.
        const glm::vec2 inner = glm::max(size - glm::vec2(2.0f * inset), glm::vec2(0.0f));
        canvas.draw_rect({{inset, inset}, inner}, ShedPanel::BAR_BACK);
        // The clamp keeps the gold inside the frame. With a bar 400 wide the inner strip is 390,
        // so a progress of 0.5 draws 195 of gold, and 0 or less draws none.
        const float share = static_cast<float>(std::clamp(r->level_progress(), 0.0, 1.0));
        if (share > 0.0f) canvas.draw_rect({{inset, inset}, {inner.x * share, inner.y}}, Hud::LEVEL_GOLD);
    }

private:
    const ShedPanel* page_;
};

VBoxContainer* stack(Control* parent, float gap) {
    auto* v = parent->make_child<VBoxContainer>();
    v->add_theme_constant_override("separation", gap);
    v->set_mouse_filter(MouseFilter::Ignore);
    return v;
}

// A paper card holding a vertical box, which it returns.
VBoxContainer* paper_card(VBoxContainer* parent, const char* name) {
    auto* card = parent->make_child<PanelContainer>();
    card->set_name(name);
    card->add_theme_stylebox_override("panel", UiKit::box(UiKit::PAPER, 28.0f, 6.0f, 24.0f));
    card->set_mouse_filter(MouseFilter::Ignore);
    return stack(card, 12.0f);
}

// Reads the direct children only and skips those that are no labels. The line break goes in only
// once there is text before it, so an empty label at the start leaves no blank line. A null box
// gives an empty string.
std::string joined_texts(const Control* box) {
    std::string out;
    if (!box) return out;
    for (int i = 0; i < box->get_child_count(); ++i) {
        const auto* l = dynamic_cast<const Label*>(box->get_child(i));
        if (!l) continue;
        if (!out.empty()) out += "\n";
        out += l->get_text();
    }
    return out;
}

// The null check lets the text getters be called before build_ has made the labels.
std::string text_of(const Label* l) { return l ? l->get_text() : std::string(); }

// How many picks wait, as the words a clause of the skills line starts with.
std::string picks_waiting(int n, bool capital) {
    static const char* lower[] = {"один ждёт", "два ждут", "три ждут"};
    static const char* upper[] = {"Один ждёт", "Два ждут", "Три ждут"};
    // The tables start at one, hence n - 1: 2 with `capital` gives "Два ждут". Other counts are
    // written in digits, so 4 gives "4 ждут" in both forms.
    if (n >= 1 && n <= 3) return (capital ? upper : lower)[n - 1];
    return str_printf("%d ждут", n);
}

// The day number of a best-days key; keys that are no number sort after every day.
long long day_of(const std::string& key) {
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good key look bad.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(key.c_str(), &end, 10);
    // The whole key must be a number: "12a" stops at the "a" and gives -1. An empty key needs its
    // own test, because there `end` already points at the closing zero.
    if (key.empty() || errno != 0 || !end || *end != '\0') return -1;
    return n;
}

}  // namespace

// Sets modes only. The children wait for build_, which leaves the maker time to set `run` first.
ShedPanel::ShedPanel() : Control("ShedPanel") {
    set_process_mode(ProcessMode::Always);
    set_mouse_filter(MouseFilter::Ignore);
}

// ---- Queries ---------------------------------------------------------------------------------

Control* ShedPanel::get_tab_page(int index) const {
    // A valid index also gives nullptr until build_ has filled pages_.
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

// Each refresh with a run makes new cards, so a pointer from here must not be kept across a
// choice, a purchase or an opening.
StickCard* ShedPanel::get_card(const std::string& id) const {
    for (StickCard* c : cards_)
        if (c->stick_id == id) return c;
    return nullptr;
}

std::string ShedPanel::head_text() const { return text_of(head_); }
std::string ShedPanel::sticks_head_text() const { return text_of(sticks_head_); }
std::string ShedPanel::level_text() const { return text_of(level_); }
std::string ShedPanel::level_note_text() const { return text_of(level_note_); }
std::string ShedPanel::stats_text() const { return joined_texts(stats_); }
std::string ShedPanel::skills_text() const { return text_of(skills_); }
std::string ShedPanel::purse_text() const { return text_of(purse_); }
std::string ShedPanel::best_days_text() const { return text_of(best_head_) + "\n" + text_of(best_days_); }
std::string ShedPanel::offer_text() const { return text_of(offer_head_); }
std::string ShedPanel::plaster_text() const { return text_of(plaster_); }
std::string ShedPanel::spare_text() const { return text_of(spare_); }
std::string ShedPanel::shop_purse_text() const { return text_of(shop_purse_); }

std::string ShedPanel::skills_line(const RunState& r) {
    // A negative count is taken as no picks waiting.
    const int waiting = std::max(0, r.skill_picks);
    if (r.skills.empty()) {
        // A pick that waits while none is taken: the next pick's level would be a later
        // skill's, so the line names the waiting pick instead.
        if (waiting > 0) return "Навыков пока нет. " + picks_waiting(waiting, true) + " выбора вечером.";
        const int first = r.next_skill_level();
        // With no level above zero to name, the sentence about the first skill is left out.
        if (first <= 0) return "Навыков пока нет.";
        return str_printf("Навыков пока нет. Первый — на уровне %d.", first);
    }
    std::string names;
    for (const std::string& id : r.skills) {
        if (!names.empty()) names += ", ";
        names += "«" + SkillArt::title(id) + "»";
    }
    std::string line = "Навыки: " + names + ".";
    // Follows the full stop of the list: two skills and one waiting pick read "Навыки: «…», «…».
    // Ещё один ждёт выбора вечером."
    if (waiting > 0) line += " Ещё " + picks_waiting(waiting, false) + " выбора вечером.";
    return line;
}

std::string ShedPanel::best_days_lines(const RunState& r) {
    if (r.best_scores.empty()) return "Пока ни одного дня до вечера.";
    std::string out;
    // The keys are day numbers as text: "10" must come after "9".
    std::vector<std::pair<std::string, int>> days(r.best_scores.begin(), r.best_scores.end());
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        const long long da = day_of(a.first), db = day_of(b.first);
        // Unreadable keys give -1 and go last: "10", "x", "9" come out as "9", "10", "x". Keys
        // with the same number, such as "07" and "7", are ordered by their text, so the result
        // does not depend on how the scores are stored.
        if ((da < 0) != (db < 0)) return db < 0;
        return da != db ? da < db : a.first < b.first;
    });
    for (const auto& [day, score] : days) {
        if (!out.empty()) out += "\n";
        out += str_printf("День %s: %d ", day.c_str(), score) + UiKit::plural(score, "очко", "очка", "очков");
        auto stars = r.best_stars.find(day);
        // A day with no stars entry, or with zero stars, ends after its points.
        if (stars != r.best_stars.end() && stars->second > 0) out += str_printf(", звёзд %d", stars->second);
        out += ".";
    }
    return out;
}

// ---- Building --------------------------------------------------------------------------------

void ShedPanel::on_enter_tree() {
    // open_ may have built the page before it entered the tree, and a page can enter more than
    // once. A second build would add a second set of controls.
    if (built_) return;
    build_();
}

void ShedPanel::build_() {
    // Set before the rest because refresh_ and show_tab return at once while it is false, and the
    // refresh_ at the end of this method would then fill nothing.
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // A run set by the maker or by open_ is kept. The search may still leave null, which refresh_,
    // tap_card_ and buy_ check for.
    if (!run) run = UiKit::find_run(this);
    UiKit::backdrop(this, BACKDROP);
    VBoxContainer* col = UiKit::column(this, 44.0f, 20.0f);
    head_ = col->add_child(UiKit::label("", UiKit::HEAD_PX, UiKit::ON_DARK));
    head_->set_name("Head");
    head_->set_horizontal_alignment(HAlign::Center);
    std::vector<std::string> names(TAB_NAMES.begin(), TAB_NAMES.end());
    auto row = UiKit::tabs(names, [this](int i) { show_tab(i); });
    tab_row_ = col->add_child(std::move(row));

    // Each tab scrolls on its own, so a long shed or a small window never pushes the buttons off.
    const char* page_names[3] = {"HeroTab", "SticksTab", "ShopTab"};
    // The order must match TAB_HERO, TAB_STICKS and TAB_SHOP as well as TAB_NAMES: show_tab
    // compares the loop index with those constants, and the tab row reports its index from the
    // names.
    for (size_t i = 0; i < pages_.size(); ++i) {
        auto* scroll = col->make_child<ScrollBox>();
        scroll->set_name(page_names[i]);
        scroll->set_v_size_flags(size_flags::expand_fill);
        pages_[i] = scroll;
    }
    build_hero_(stack(pages_[TAB_HERO], 20.0f));
    build_sticks_(stack(pages_[TAB_STICKS], 20.0f));
    build_shop_(stack(pages_[TAB_SHOP], 20.0f));

    col->add_child(UiKit::spacer(0.0f, false));
    auto* buttons = col->make_child<HBoxContainer>();
    buttons->set_name("Buttons");
    buttons->add_theme_constant_override("separation", 20.0f);
    buttons->set_mouse_filter(MouseFilter::Ignore);
    back_ = buttons->add_child(UiKit::button("Назад", UiKit::PAPER, UiKit::BUTTON_PX, 140.0f));
    back_->set_name("Back");
    back_->set_h_size_flags(size_flags::expand_fill);
    back_->tapped.connect(this, [this] { back(); });
    map_ = buttons->add_child(UiKit::button("Карта посёлка", MAP_BROWN, 46.0f, 140.0f));
    map_->set_name("Map");
    map_->set_h_size_flags(size_flags::expand_fill);
    map_->set_stretch_ratio(1.6f);
    map_->tapped.connect(this, [this] { map_pressed.emit(); });
    start_ = buttons->add_child(UiKit::button("Идём", UiKit::ACCENT, UiKit::BUTTON_PX, 140.0f));
    start_->set_name("Start");
    start_->set_h_size_flags(size_flags::expand_fill);
    start_->set_stretch_ratio(1.6f);
    start_->tapped.connect(this, [this] {
        // A tap that comes after hide() stops here, so start_pressed is not sent again until the
        // page has been shown once more.
        if (!is_visible()) return;
        hide();
        start_pressed.emit();
    });

    if (PageHolder* holder = UiKit::holder_of(col))
        holder->wide_changed.connect(this, [this](bool) { set_card_columns_(); });
    // The signal reports later changes of width. This call sets the first column count, and it is
    // the only one when the page has no holder.
    set_card_columns_();
    refresh_();
    // Last, so a page built on entering the tree waits hidden. When open_ does the building, its
    // own show() comes after this.
    hide();
}

void ShedPanel::build_hero_(VBoxContainer* page) {
    const auto [first, second] = UiKit::split(page, 32.0f);
    VBoxContainer* card = paper_card(first, "LevelCard");
    level_ = card->add_child(UiKit::label("", 60.0f));
    level_->set_name("Level");
    // The bar keeps a plain pointer to this page. That holds because the bar is a descendant of
    // the page and does not outlive it.
    bar_ = card->add_child(std::make_unique<XpBar>(this));
    level_note_ = card->add_child(UiKit::label("", TEXT_PX, UiKit::MUTED));
    level_note_->set_name("LevelNote");
    // A box of its own, because refresh_hero_ clears it and makes the lines anew. Anything else
    // placed inside would go with them.
    stats_ = stack(first, 14.0f);
    stats_->set_name("Stats");

    skills_ = second->add_child(UiKit::label("", UiKit::BODY_PX, SkillArt::GOLD));
    skills_->set_name("Skills");
    purse_ = second->add_child(UiKit::label("", TEXT_PX, UiKit::ON_DARK));
    purse_->set_name("Purse");
    best_head_ = second->add_child(UiKit::label("Лучшие дни", UiKit::BODY_PX, UiKit::ON_DARK));
    best_head_->set_name("BestHead");
    best_days_ = second->add_child(UiKit::label("", TEXT_PX, UiKit::ON_DARK));
    best_days_->set_name("BestDays");
}

void ShedPanel::build_sticks_(VBoxContainer* page) {
    sticks_head_ = page->add_child(UiKit::label("", UiKit::BODY_PX, UiKit::ON_DARK));
    sticks_head_->set_name("SticksHead");
    // Left empty here; refresh_cards_ clears and fills it. The heading stands outside the grid so
    // that it survives the clearing.
    grid_ = page->make_child<GridContainer>();
    grid_->set_name("Cards");
    grid_->add_theme_constant_override("h_separation", 20.0f);
    grid_->add_theme_constant_override("v_separation", 16.0f);
    grid_->set_mouse_filter(MouseFilter::Ignore);
}

void ShedPanel::build_shop_(VBoxContainer* page) {
    const auto [first, second] = UiKit::split(page, 32.0f);
    offer_head_ = first->add_child(UiKit::label("", UiKit::BODY_PX, UiKit::ON_DARK));
    offer_head_->set_name("OfferHead");
    offer_card_ = first->make_child<StickCard>();
    offer_card_->set_name("Offer");
    offer_card_->set_mouse_filter(MouseFilter::Ignore);  // the offer is looked at, bought below
    // Hidden until refresh_shop_ finds an offer. buy_ takes a visible card to mean that there is a
    // stick to buy, so the two must stay in step.
    offer_card_->hide();
    buy_stick_ = first->add_child(UiKit::button("Купить в сарай", UiKit::ACCENT, UiKit::BUTTON_PX, 140.0f));
    buy_stick_->set_name("BuyStick");
    buy_stick_->tapped.connect(this, [this] { buy_(BUY_STICK); });

    VBoxContainer* plaster_card = paper_card(second, "PlasterCard");
    plaster_ = plaster_card->add_child(UiKit::label("", TEXT_PX));
    plaster_->set_name("Plaster");
    buy_plaster_ = plaster_card->add_child(UiKit::button("Купить пластырь", UiKit::GREEN, 46.0f, 120.0f));
    buy_plaster_->set_name("BuyPlaster");
    buy_plaster_->tapped.connect(this, [this] { buy_(BUY_PLASTER); });
    VBoxContainer* spare_card = paper_card(second, "SpareCard");
    spare_ = spare_card->add_child(UiKit::label("", TEXT_PX));
    spare_->set_name("Spare");
    buy_spare_ = spare_card->add_child(UiKit::button("Купить прут", UiKit::GREEN, 46.0f, 120.0f));
    buy_spare_->set_name("BuySpare");
    buy_spare_->tapped.connect(this, [this] { buy_(BUY_SPARE); });
    shop_purse_ = second->add_child(UiKit::label("", UiKit::BODY_PX, SkillArt::GOLD));
    shop_purse_->set_name("ShopPurse");
}

void ShedPanel::set_card_columns_() {
    if (grid_) grid_->set_columns(UiKit::is_wide_page(grid_) ? 2 : 1);
}

// ---- Opening and tabs ------------------------------------------------------------------------

void ShedPanel::open_view(RunState* with_run) { open_(Kind::VIEW, with_run); }

void ShedPanel::open_morning(RunState* with_run) { open_(Kind::MORNING, with_run); }

void ShedPanel::open_(Kind kind, RunState* with_run) {
    // A null argument keeps the run already set, so the page can be reopened without passing it
    // again.
    if (with_run) run = with_run;
    if (!built_) build_();
    // Must be set before refresh_, which picks the texts, the buttons and the page shown by it.
    kind_ = kind;
    show();
    UiKit::fade_in(this, static_cast<float>(FADE_SEC));
    tab_ = TAB_HERO;
    // The hidden tabs go back to the top too, so switching tabs after an opening does not land
    // halfway down a list.
    for (Control* page : pages_)
        if (auto* scroll = dynamic_cast<ScrollBox*>(page)) scroll->set_scroll(0.0f);
    refresh_();
}

void ShedPanel::show_tab(int index) {
    // An index of 7 becomes 2 and -1 becomes 0. Before the page is built the choice is only
    // remembered, and the refresh_ at the end of build_ applies it.
    tab_ = std::clamp(index, 0, 2);
    if (!built_) return;
    UiKit::pick_tab(tab_row_, tab_);
    // tab_ keeps the index asked for even while a morning shows the sticks, so get_tab() can
    // differ from the page on screen.
    const int shown = kind_ == Kind::MORNING ? TAB_STICKS : tab_;
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->set_visible(static_cast<int>(i) == shown);
    // The shop texts are written only here, on showing the shop. On the other tabs they keep what
    // they last held.
    if (shown == TAB_SHOP) refresh_shop_();
}

void ShedPanel::back() {
    if (!is_visible()) return;
    hide();
    closed.emit();
}

// ---- Refresh ---------------------------------------------------------------------------------

void ShedPanel::refresh_() {
    if (!built_) return;
    const bool morning = kind_ == Kind::MORNING;
    head_->set_text(morning ? "Какую палку взять сегодня?" : "Сарай и карманы");
    tab_row_->set_visible(!morning);
    // Applies the kind and keeps the current tab. After a purchase tab_ is still TAB_SHOP, so this
    // call is also what brings the new purse and buttons into the shop.
    show_tab(tab_);
    start_->set_visible(morning);
    map_->set_visible(!morning);
    sticks_head_->set_text(morning ? "Ореховый прут всегда при нём. Остальные он сам принёс домой."
                                   : "Палки в сарае. Нажми на палку, чтобы взять её с собой.");
    // Without a run no day lines are written, and the heading would stand over nothing.
    best_head_->set_visible(run != nullptr);
    if (run) {
        refresh_hero_();
        refresh_cards_();
    }
    back_->reset_debounce();
    start_->reset_debounce();
    map_->reset_debounce();
}

// Needs a run: refresh_ checks for one before calling.
void ShedPanel::refresh_hero_() {
    const RunState& r = *run;
    level_->set_text(str_printf("Уровень %d", r.level));
    // At level 3 with 60 of 100 experience this reads "До уровня 4 осталось 40 опыта." Experience
    // beyond the need shows 0 instead of a negative number.
    std::string note =
        str_printf("До уровня %d осталось %d опыта.", r.level + 1, std::max(0, r.xp_to_next() - r.xp));
    if (r.stat_points > 0) note += str_printf(" Улучшений не потрачено: %d, их тратят вечером.", r.stat_points);
    level_note_->set_text(note);
    bar_->queue_redraw();

    UiKit::clear(stats_);
    for (const std::string_view id : RunState::STAT_IDS) {
        // The id itself is shown when STAT_INFO has no entry for it.
        std::string name(id);
        for (const EveningScene::StatInfo& info : EveningScene::STAT_INFO)
            if (info.id == id) name = std::string(info.name);
        const int points = r.stat(id);
        stats_->add_child(UiKit::label(str_printf("%s — %d из %d. %s", name.c_str(), points, RunState::STAT_MAX,
                                                  r.stat_effect_text(id, points).c_str()),
                                       TEXT_PX, UiKit::ON_DARK));
    }
    skills_->set_text(skills_line(r));
    purse_->set_text(str_printf("В копилке %d коп. Их тратят у тёти Зины в ларьке.", r.coins));
    best_days_->set_text(best_days_lines(r));
}

void ShedPanel::refresh_cards_() {
    UiKit::clear(grid_);
    // Emptied together with the grid, since these pointers lead to the cards just cleared.
    cards_.clear();
    const std::string carried = run->carried();
    for (const std::string& id : run->shed) {
        auto* card = grid_->make_child<StickCard>();
        card->set_name("Stick_" + id);
        const bool chosen = id == carried;
        card->show_stick(id, run->stick_stats(id), chosen ? StickCard::State::CHOSEN : StickCard::State::PLAIN,
                         chosen ? "Берёт с собой" : "");
        // The id is captured by value. The loop's `id` refers into run->shed, which may have
        // changed by the time the card is tapped.
        card->tapped.connect(this, [this, id] { tap_card_(id); });
        card->reset_debounce();
        cards_.push_back(card);
    }
}

void ShedPanel::refresh_shop_() {
    // show_tab calls this whether or not there is a run, so the check belongs here.
    if (!run) return;
    const RunState& r = *run;
    shop_purse_->set_text(str_printf("В копилке %d коп.", r.coins));

    const std::string offer = r.stick_offer();
    if (offer.empty()) {
        offer_head_->set_text("Все палки 1985 года уже в сарае.");
        offer_card_->hide();
        buy_stick_->hide();
    } else {
        offer_head_->set_text(
            str_printf("Сосед отдаёт палку за %d коп. Завтра будет другая.", RunState::STICK_PRICE));
        offer_card_->show_stick(offer, r.stick_stats(offer), StickCard::State::PLAIN,
                                str_printf("%d коп.", RunState::STICK_PRICE));
        offer_card_->show();
        // What is missing from the price: 12 coins short gives "Не хватает 12 коп." and a disabled
        // button, while exactly the price gives 0 and leaves it open.
        const int short_by = RunState::STICK_PRICE - r.coins;
        buy_stick_->set_text(short_by <= 0 ? "Купить в сарай" : str_printf("Не хватает %d коп.", short_by));
        buy_stick_->set_disabled(short_by > 0);
        buy_stick_->show();
    }

    plaster_->set_text(str_printf("Пластырь — %d коп. Завтра один ожог не в счёт. Куплено на завтра: %d из %d.",
                                  RunState::PLASTER_PRICE, r.plasters, RunState::MAX_PLASTERS));
    buy_plaster_->set_text(r.plasters < RunState::MAX_PLASTERS ? "Купить пластырь" : "Больше не унести");
    // The run state alone decides whether the button works; the caption speaks only of the limit.
    buy_plaster_->set_disabled(!r.can_buy_plaster());

    if (r.spare_bought) {
        spare_->set_text("Запасной прут лежит у двери. Завтра он будет за поясом: сломаешь палку — достанешь его.");
        buy_spare_->set_text("Уже куплен");
    } else {
        spare_->set_text(str_printf("Запасной прут — %d коп. Завтра он за поясом: сломаешь палку — достанешь его.",
                                    RunState::SPARE_PRICE));
        const int short_by = RunState::SPARE_PRICE - r.coins;
        buy_spare_->set_text(short_by <= 0 ? "Купить прут" : str_printf("Не хватает %d коп.", short_by));
    }
    // Set after both branches, so it covers a spare already bought as well as one still for sale.
    buy_spare_->set_disabled(!r.can_buy_spare());

    buy_stick_->reset_debounce();
    buy_plaster_->reset_debounce();
    buy_spare_->reset_debounce();
}

// ---- Choices and purchases -------------------------------------------------------------------

void ShedPanel::tap_card_(const std::string& id) {
    // A refused choice changes nothing, so it is neither saved nor redrawn. `id` refers to the
    // copy held by the tapped card's handler, so that card has to outlast the refresh below.
    if (!run || !run->choose_carry(id)) return;
    run->save();
    refresh_();  // the old cards live on until the frame ends (UiKit::clear)
}

void ShedPanel::buy_(int what) {
    if (!run) return;
    // Stays false for a refused purchase or an unknown `what`; the method then ends with no sound
    // and no refresh.
    bool bought = false;
    if (what == BUY_STICK) {
        // The offer shown; the run state refuses it when the day's offer has moved on since.
        bought = offer_card_->is_visible() && run->buy_stick(offer_card_->stick_id);
    } else if (what == BUY_PLASTER) {
        bought = run->buy_plaster();
    } else if (what == BUY_SPARE) {
        bought = run->buy_spare();
    }
    if (!bought) return;
    SfxBank::fire("coin");
    // Redraws more than the shop: the purse on the hero tab and the stick cards depend on the same
    // run state.
    refresh_();
}
