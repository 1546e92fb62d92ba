// hud_news.cpp: the HUD's lively half: the news banners with their queue, log and holds, the
// stretch strip, the big stamps, the base face and the face's reactions, the director's and
// the voice's links, the flavour of the hero's lines, the glance side and the see-through
// centre at forks. The structure and gauges are hud.cpp.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/street_events.h"
#include "game/strike/strike_player.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/find_art.h"
#include "game/ui/hero_face.h"
#include "game/ui/hud.h"
#include "game/ui/skill_button.h"
#include "game/ui/speech_bubble.h"
#include "game/ui/star_row.h"
#include "game/ui/stick_icon.h"
#include "game/ui/ui_kit.h"
#include "game/ui/village_minimap.h"
#include "game/voice/voice_director.h"

namespace {

constexpr glm::vec4 FIND_BLUE{0.7f, 0.9f, 1.0f, 1.0f};
constexpr glm::vec4 PLASTER_TAN{0.95f, 0.85f, 0.7f, 1.0f};
constexpr glm::vec4 BELLY_GREEN{0.85f, 1.0f, 0.6f, 1.0f};
constexpr glm::vec4 BAD_RED{1.0f, 0.5f, 0.4f, 1.0f};
constexpr glm::vec4 CELL_WORD{0.92f, 0.9f, 0.84f, 1.0f};

// Linear search is enough here, because the longest event list holds eight names.
bool has(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// One decimal with a decimal comma: 1.8 -> "1,8".
std::string decimal_comma(double v) {
    std::string s = str_printf("%.1f", v);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Empty parts are skipped, so a missing blurb or reason leaves no doubled or leading space in the
// result.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would match at every
// position.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are passed
// over, so the three Cyrillic letters of "Пиу" take six bytes and count as 3.
int code_points(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0u) != 0x80u) ++n;
    return n;
}

// Changes only the opacity and keeps the red, green and blue of the modulate colour.
void set_alpha(Control* c, float a) {
    glm::vec4 m = c->get_modulate();
    m.a = a;
    c->set_modulate(m);
}

// Starts from whatever alpha the control has at the moment. Returns null when no tween could be
// made, and the caller must then finish the change itself.
Tween* fade_to(Control* c, float alpha, double sec) {
    Tween* t = c->create_tween();
    if (!t) return nullptr;
    t->tween_property(
         c, [c] { return c->get_modulate().a; }, [c](float a) { set_alpha(c, a); }, alpha, sec)
        ->set_trans(Trans::Sine)
        ->set_ease(Ease::In);
    return t;
}

// The stick word and colour of a stretch strip.
NewsBanner::Cell stick_cell(bool present, bool stub, int hp, int durability) {
    if (!present) return {"нет", "палка", BAD_RED};
    // A stub is reported before its strength is compared, so it never reads as cracked or whole.
    // Below that, 2 of 3 strength gives the cracked word and 3 of 3 the whole one.
    if (stub) return {"обломок", "палка", BAD_RED};
    if (hp < durability) return {"в трещинах", "палка", Hud::LEVEL_GOLD};
    return {"цела", "палка", Hud::STICK_GREEN};
}

// Builds one strip for both sources of stretch results, so they look alike. The index counts from
// zero: index 0 is titled as stretch 1.
NewsBanner make_strip(int index, int stars, int cut, int clean, int best_combo, int pay, NewsBanner::Cell stick,
                      const std::vector<std::string>& why) {
    NewsBanner b;
    b.cells = {{std::to_string(cut), "срезано", std::nullopt},
               {std::to_string(clean), "чистых", std::nullopt},
               {std::to_string(best_combo), "серия", std::nullopt},
               {str_printf("+%d", pay), "копеек", Hud::LEVEL_GOLD},
               std::move(stick)};
    b.title = str_printf("Участок %d пройден", index + 1);
    b.color = glm::vec4(1.0f);
    b.stars = stars;
    // Two texts are kept: this one is drawn, while the longer one below goes with the banner into
    // the log. At three stars the drawn text is set but empty, which hides the body instead of
    // falling back to the long text.
    b.show_text = stars < 3 ? joined(why) : std::string();
    std::vector<std::string> parts{str_printf("+%d коп.", pay)};
    if (stars >= 3) parts.push_back("Все три звезды.");
    parts.insert(parts.end(), why.begin(), why.end());
    b.text = joined(parts);
    return b;
}

}  // namespace

// ---- Event lists ---------------------------------------------------------------------------

const std::vector<std::string>& Hud::GRIN_EVENTS() {
    static const std::vector<std::string> v{"find_stick", "combo_10", "combo_25", "combo_50",
                                            "level_up",   "bet_won",  "swap_good", "quiet_won"};
    return v;
}
const std::vector<std::string>& Hud::LAUGH_EVENTS() {
    static const std::vector<std::string> v{"garden_won", "geese_clean"};
    return v;
}
const std::vector<std::string>& Hud::WOW_EVENTS() {
    static const std::vector<std::string> v{"geese_seen", "quiet_lost", "boss_seen"};
    return v;
}
const std::vector<std::string>& Hud::PAIN_EVENTS() {
    static const std::vector<std::string> v{"burn", "stone_hit", "geese_stung", "geese_run"};
    return v;
}
const std::vector<std::string>& Hud::SAD_EVENTS() {
    static const std::vector<std::string> v{"stick_broken", "bet_lost",     "swap_bad",
                                            "day_end_fail", "tape_fail",    "garden_lost"};
    return v;
}
const std::vector<std::string>& Hud::RAGE_EVENTS() {
    static const std::vector<std::string> v{"rage", "bet_start"};
    return v;
}

// Joins the six lists in the order in which on_line_started_ tests them. No event stands in two
// lists, so the result has no duplicates; a new event should go into one list only, since the
// first match decides the face.
std::vector<std::string> Hud::reaction_events() {
    std::vector<std::string> all;
    for (const auto* list : {&GRIN_EVENTS(), &LAUGH_EVENTS(), &WOW_EVENTS(), &PAIN_EVENTS(), &SAD_EVENTS(),
                             &RAGE_EVENTS()})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// ---- Binding the director and the voice --------------------------------------------------

void Hud::bind_director(DayDirector* day) {
    // The director and the minimap's source are updated on every call, even for null or an already
    // linked director; only the signal links below are guarded.
    director_ = Handle<DayDirector>(day);
    if (minimap_ && minimap_->get_source_director() != day) minimap_->set_source(day);
    if (!day) return;
    if (linked_director_ == director_) return;  // every link only once
    // The stored closures refer to signals inside the old director, so they may run only while it
    // is alive. If it is gone, its signals went with it and the closures are just dropped.
    if (linked_director_.get())
        for (auto& unlink : director_unlinks_) unlink();
    director_unlinks_.clear();
    linked_director_ = director_;
    // Connects a handler and records how to undo it, so a new kind of link needs no separate
    // clean-up code. The signal is held by reference and must outlive the closure's use.
    auto link = [this](auto& signal, auto fn) {
        const ConnectionId id = signal.connect(this, fn);
        director_unlinks_.push_back([&signal, id] { signal.disconnect(id); });
    };
    link(day->encounter_shown, [this](std::string) { hold_news("encounter", true); });
    link(day->encounter_done, [this](std::string id, std::string outcome) { on_encounter_done_(id, outcome); });
    // A fork both stops the banners and fades the centre; fork_taken undoes the two together, so
    // they must stay paired.
    link(day->fork_offered, [this](std::string, std::string) {
        hold_news("fork", true);
        set_see_through_(true);
    });
    link(day->fork_taken, [this](int, std::string) {
        hold_news("fork", false);
        set_see_through_(false);
    });
    link(day->stretch_report, [this](StretchReport report) {
        if (mode_ == RunState::MODE_DAY) show_stretch(report);
    });
    if (StrikePlayer* strike = day->strike)
        link(strike->strike_bounced, [this] {
            if (stick_) stick_->jolt();
        });
    link_events_();
}

void Hud::link_events_() {
    // The street events come with the encounter page, maybe after we were bound: looked for
    // again at every encounter's end, linked once.
    DayDirector* day = director_.get();
    StreetEvents* events = day ? day->get_events() : nullptr;
    // Comparing with the events node already linked makes repeated calls harmless: without it,
    // each finished encounter would add another connection and the face would react several times
    // to one event.
    if (!events || linked_events_.get() == events) return;
    linked_events_ = Handle<Node>(events);
    events->finished.connect(this, [this](std::string id, std::string result) { street_event_finished(id, result); });
}

void Hud::bind_voice(VoiceDirector* v) {
    // The old voice is reached through its handle, so one that has been destroyed is skipped.
    // Without the disconnect, lines of the earlier voice would still move the face.
    if (VoiceDirector* old = voice_.get()) old->line_started.disconnect(voice_conn_);
    voice_conn_ = 0;
    voice_ = Handle<VoiceDirector>(v);
    // Set even for a null voice, so it records that binding was called, not that a voice exists.
    voice_set_ = true;
    // Before the HUD is built, only the handle and the flag are stored; neither the line signal
    // nor the bubble is connected by this call.
    if (!v || !built_) return;
    // Ours first, so the bubble's portrait already shows the face's answer to the line.
    voice_conn_ = v->line_started.connect(
        this, [this](std::string id, std::string text, double sec) { on_line_started_(id, text, sec); });
    if (bubble_) bubble_->bind(v);
}

void Hud::on_encounter_done_(const std::string&, const std::string&) {
    link_events_();
    hold_news("encounter", false);
}

// ---- Holds and the queue -----------------------------------------------------------------

void Hud::hold_news(const std::string& reason, bool on) {
    const bool was_empty = holds_.empty();
    if (on)
        holds_.insert(reason);
    else
        holds_.erase(reason);
    if (reason == "fork") place_news_band_();  // the bubble keeps off the signposts while a fork waits
    if (was_empty && !holds_.empty()) yield_banner_();
    // The time check keeps a banner that is still running from being replaced; in that case
    // step_banner_ takes the next one when it ends.
    if (!was_empty && holds_.empty() && banner_time_ <= 0.0 && !queue_.empty()) {
        // The banner is moved out before the pop, because put_up_ takes a reference and the
        // queue's front element no longer exists afterwards.
        NewsBanner next = std::move(queue_.front());
        queue_.pop_front();
        put_up_(next);
    }
}

void Hud::show_banner(const std::string& title, const std::string& text, glm::vec4 color, int stars) {
    NewsBanner b;
    b.title = title;
    b.text = text;
    b.color = color;
    b.stars = stars;
    queue_banner_(std::move(b));
}

void Hud::queue_banner_(NewsBanner b) {
    // Logged before any check, so the log also holds banners that zen mode never shows and those
    // later pushed out of the queue. When the log is over its limit, the oldest entry goes first.
    log_.push_back(b);
    while (static_cast<int>(log_.size()) > BANNER_LOG) log_.pop_front();
    if (mode_ == RunState::MODE_ZEN) return;
    // With nothing on screen and no hold the banner goes up at once; otherwise it waits, and a
    // full queue gives up its oldest entry, so recent news wins.
    if (banner_time_ <= 0.0 && holds_.empty()) {
        put_up_(b);
        return;
    }
    queue_.push_back(std::move(b));
    while (static_cast<int>(queue_.size()) > BANNER_QUEUE) queue_.pop_front();
}

// Fills the single banner panel and starts its clock. The caller has already decided that the
// panel is free; nothing here checks the holds or the queue.
void Hud::put_up_(const NewsBanner& b) {
    if (!built_) return;
    banner_title_->set_text(b.title);
    banner_title_->add_theme_color_override("font_color", b.color);
    const std::string& body = b.show_text ? *b.show_text : b.text;
    banner_body_->set_text(body);
    banner_body_->set_visible(!body.empty());
    // A negative star count means a banner without stars. Zero is a real result and shows the row
    // with 0 of 3.
    banner_stars_->set_visible(b.stars >= 0);
    if (b.stars >= 0) banner_stars_->set_stars(b.stars, 3);
    // The cells are rebuilt each time, so the columns of an earlier strip can't remain under a
    // plain banner.
    UiKit::clear(banner_cells_);
    for (const NewsBanner::Cell& cell : b.cells) {
        auto* col = banner_cells_->make_child<VBoxContainer>();
        col->set_mouse_filter(MouseFilter::Ignore);
        col->set_h_size_flags(size_flags::expand_fill);
        col->add_theme_constant_override("separation", -6.0f);
        Label* value = col->add_child(UiKit::outlined(cell.value, 56.0f, cell.color.value_or(glm::vec4(1.0f))));
        value->set_horizontal_alignment(HAlign::Center);
        Label* word = col->add_child(UiKit::outlined(cell.word, 40.0f, CELL_WORD));
        word->set_horizontal_alignment(HAlign::Center);
    }
    banner_cells_->set_visible(!b.cells.empty());
    banner_duration_ = b.is_strip() ? STRETCH_SEC : BANNER_SEC;
    banner_is_strip_ = b.is_strip();
    // Kept whole, so that yield_banner_ can put the same banner back in the queue.
    banner_entry_ = b;
    // A new number makes the end callback of any earlier fade recognise that it is out of date.
    // Together with killing the tween, this keeps an old fade from hiding the new banner.
    ++banner_serial_;
    if (Tween* t = yield_tween_.get()) t->kill();
    yield_tween_ = {};
    banner_->show();
    // Starts invisible, because step_banner_ raises the alpha from the running time.
    set_alpha(banner_, 0.0f);
    banner_time_ = banner_duration_;
    place_news_band_();
    UiKit::pop(banner_, 1.08f, 0.25f);
}

// Drives the banner's fade in, its stay and its fade out from one countdown. At zero it hides the
// panel and either puts up the next banner or lays the band out again without one.
void Hud::step_banner_(double delta) {
    if (banner_time_ <= 0.0) return;
    banner_time_ -= delta;
    // The height the content needs can differ from the height given at placement; a gap of more
    // than half a pixel has the band placed again.
    if (std::fabs(banner_->get_combined_minimum_size().y - banner_->get_size().y) > 0.5f) place_news_band_();
    const double left = std::max(0.0, banner_time_);
    const double shown = banner_duration_ - left;
    // The smaller of two ramps wins: 0.15 s in and 0.35 s out. At 0.075 s shown the alpha is 0.5,
    // with 0.07 s left it is 0.2, and between the ramps it is clamped to 1.
    set_alpha(banner_, static_cast<float>(std::clamp(std::min(shown / 0.15, left / 0.35), 0.0, 1.0)));
    if (banner_time_ > 0.0) return;
    banner_time_ = 0.0;
    banner_->hide();
    // Under a hold the queue stays as it is; hold_news continues it when the last reason is
    // released.
    if (!queue_.empty() && holds_.empty()) {
        NewsBanner next = std::move(queue_.front());
        queue_.pop_front();
        put_up_(next);
    } else {
        place_news_band_();
    }
}

// Takes the running banner off early, when the first hold begins.
void Hud::yield_banner_() {
    if (banner_time_ <= 0.0 || !built_) return;
    // A plain banner comes back in full later; a stretch strip is over for good.
    if (!banner_is_strip_) queue_.push_front(banner_entry_);
    // Zeroed before the fade starts, so step_banner_ stops setting the alpha and does not work
    // against the tween. It also marks the panel as free for the next banner, even while it is
    // still fading.
    banner_time_ = 0.0;
    if (Tween* t = yield_tween_.get()) t->kill();
    yield_tween_ = {};
    const int serial = banner_serial_;
    // Without a tree or a tween there is no fade, so the panel is hidden and the band placed at
    // once.
    Tween* t = banner_->is_inside_tree() ? fade_to(banner_, 0.0f, 0.15) : nullptr;
    if (!t) {
        banner_->hide();
        place_news_band_();
        return;
    }
    yield_tween_ = Handle<Tween>(t);
    t->tween_callback(
        [this, serial] {
            // If put_up_ or clear_news_ ran during the fade, the number has moved on and the panel
            // is no longer this fade's to hide.
            if (serial != banner_serial_) return;
            banner_->hide();
            place_news_band_();
        },
        this);
}

// Drops waiting banners, holds and running tweens together, but leaves the log. The holds must go
// too, or a reason never released would keep later banners waiting.
void Hud::clear_news_() {
    queue_.clear();
    holds_.clear();
    banner_time_ = 0.0;
    ++banner_serial_;
    for (Handle<Tween>* h : {&yield_tween_, &stamp_tween_})
        if (Tween* t = h->get()) t->kill();
    yield_tween_ = stamp_tween_ = {};
    if (!built_) return;
    banner_->hide();
    stamp_->hide();
    place_news_band_();
}

// Gives the title and the drawn body, split by a line break. A banner fading out after
// yield_banner_ already counts as gone, since its time is zero while the panel is still visible.
std::string Hud::banner_text() const {
    if (!built_ || !banner_->is_visible() || banner_time_ <= 0.0) return {};
    return banner_title_->get_text() + "\n" + banner_body_->get_text();
}

// ---- The stretch strip -----------------------------------------------------------------------

void Hud::show_stretch(const StretchReport& report) {
    const StretchReport::Stick& s = report.stick;
    queue_banner_(make_strip(report.index, report.stars, report.cut, report.clean, report.best_combo, report.coins,
                             stick_cell(!s.id.empty(), s.stub, s.hp, std::max(1, s.durability)), report.why));
}

void Hud::on_stretch_scored_(int index, int stars, int coins) {
    const RunState* r = run_.get();
    if (!r) return;
    // Without this return, a bound director would bring two strips for one stretch.
    if (director_.get()) return;  // the director reports its stretches itself (stretch_report)
    const RunState::StretchRecord last = r->last_stretch.value_or(RunState::StretchRecord{});
    std::vector<std::string> why;
    // The reasons are collected whatever the stars; make_strip draws them only below three. For
    // example, 180 points against a par of 200 gives "Очков 180 из 200 нужных."
    if (last.points < last.par) why.push_back(str_printf("Очков %d из %d нужных.", last.points, last.par));
    if (last.burned > 0) why.push_back("Обжёгся — без третьей звезды.");
    // The record holds only a word for the stick, so made-up numbers lead stick_cell to the right
    // branch: 0 of 1 reads as cracked, 1 of 1 as whole. Any word not listed here counts as whole.
    NewsBanner::Cell stick = last.stick == "none"      ? stick_cell(false, false, 0, 1)
                             : last.stick == "stub"    ? stick_cell(true, true, 1, 1)
                             : last.stick == "cracked" ? stick_cell(true, false, 0, 1)
                                                       : stick_cell(true, false, 1, 1);
    queue_banner_(make_strip(index, stars, last.cuts, last.clean, last.best_combo, coins, std::move(stick), why));
}

// ---- Banners by event ------------------------------------------------------------------------

void Hud::on_level_up_(int level) {
    const RunState* r = run_.get();
    if (!r || mode_ != RunState::MODE_DAY || !r->day_running) return;
    // The new skill is promised only on every SKILL_EVERY-th level and only while a pick is really
    // waiting.
    const bool skill = level % RunState::SKILL_EVERY == 0 && r->skill_picks > 0;
    show_banner(str_printf("Новый уровень: %d!", level),
                skill ? "Вечером выбери, в чём он стал лучше, и новый навык." : "Вечером выбери, в чём Серёга стал лучше.",
                LEVEL_GOLD);
    if (face_) face_->show_for("grin", 1.8, "laugh");
    UiKit::pop(xp_bar_, 1.2f, 0.35f);
}

// There is no mode check here: in zen queue_banner_ logs the banner without showing it, while the
// stick icon still pops.
void Hud::on_stick_found_(const std::string& id, const std::string& how) {
    const RunState* r = run_.get();
    if (!r) return;
    const StickStats s = r->stick_stats(id);
    const std::string name = s.name_ru.empty() ? std::string("Палка") : s.name_ru;
    // Any way of getting the stick other than "bet" or "swap" is worded as a find.
    const char* form = how == "bet" ? "Выиграл в споре: %s" : how == "swap" ? "Выменял не глядя: %s" : "Нашёл: %s";
    const std::string numbers = str_printf("Сила %s, дальность %s, прочность %d.", decimal_comma(s.power).c_str(),
                                           decimal_comma(s.reach).c_str(), s.durability);
    show_banner(str_printf(form, name.c_str()), joined({s.blurb, numbers}), STICK_GREEN);
    UiKit::pop(stick_, 1.25f, 0.35f);
}

void Hud::on_find_taken_(const std::string& kind) {
    if (mode_ != RunState::MODE_DAY) return;
    const auto name = FindArt::NAMES.find(kind);
    const auto does = FindArt::DOES.find(kind);
    // An unknown kind still gets a banner with the general title. Its text is then empty, and
    // put_up_ hides the body.
    show_banner(name != FindArt::NAMES.end() ? name->second : std::string("Находка"),
                does != FindArt::DOES.end() ? does->second : std::string(), FIND_BLUE);
}

void Hud::on_plaster_used_(int left) {
    show_banner("Пластырь спас",
                left > 0 ? str_printf("Этот ожог не в счёт. Пластырей ещё: %d.", left) : std::string("Этот ожог не в счёт."),
                PLASTER_TAN);
    if (face_) face_->show_for("grin", 1.4);
}

void Hud::on_belly_ache_() {
    if (mode_ != RunState::MODE_DAY) return;
    show_banner("Живот крутит", "Яблоко было немытое. Ничего, пройдёт.", BELLY_GREEN);
    if (face_) face_->show_for("pain", 1.6);
}

// ---- Stamps --------------------------------------------------------------------------------

void Hud::stamp(const std::string& text, glm::vec4 color, double big) {
    if (!built_) return;
    // The old tween ends by hiding the same label, so it must be stopped before the new text goes
    // up.
    if (Tween* t = stamp_tween_.get()) t->kill();
    stamp_tween_ = {};
    stamp_->set_text(text);
    stamp_->add_theme_color_override("font_color", color);
    // The size runs from 72 to 108 pixels. With big at 1.2 it is 72 + 24 * 0.4 = 81.6, cut to 81.
    float px = static_cast<float>(static_cast<int>(72.0 + 24.0 * std::clamp(big - 0.8, 0.0, 1.5)));
    // A long stamp shrinks to fit the width once it has landed.
    if (const Font* font = stamp_->get_theme_font()) {
        // The outline adds to both sides of the text, so it is counted twice. The shrinking below
        // goes pixel by pixel and stops at 24, even if the text is still too wide.
        auto width_at = [&](float at) { return font->measure(text, at) + 2.0f * STAMP_OUTLINE; };
        const float room = get_size().x - 16.0f;
        while (room > 0.0f && px > 24.0f && width_at(px) > room) px -= 1.0f;
    }
    stamp_->add_theme_font_size_override("font_size", px);
    place_stamp_();
    stamp_->show();
    set_alpha(stamp_, 1.0f);
    const float start = static_cast<float>(1.0 + 0.8 * big);
    stamp_->set_scale({start, start});
    stamp_->set_rotation(-0.12f);
    if (!stamp_->is_inside_tree()) return;
    Tween* t = stamp_->create_tween();
    if (!t) return;
    stamp_tween_ = Handle<Tween>(t);
    Label* s = stamp_;
    t->tween_property(
         s, [s] { return s->get_scale(); }, [s](glm::vec2 v) { s->set_scale(v); }, glm::vec2(1.0f), 0.32)
        ->set_trans(Trans::Back)
        ->set_ease(Ease::Out);
    // The turn runs alongside the scaling. The wait after it begins once both are done: at big 1.2
    // the stamp stays 0.5 + 0.36 = 0.86 s before fading.
    t->parallel()
        ->tween_property(
            s, [s] { return s->get_rotation(); }, [s](float a) { s->set_rotation(a); }, -0.04f, 0.32)
        ->set_trans(Trans::Back)
        ->set_ease(Ease::Out);
    t->tween_interval(0.5 + 0.3 * big);
    t->tween_property(
         s, [s] { return s->get_modulate().a; }, [s](float a) { set_alpha(s, a); }, 0.0f, 0.3)
        ->set_trans(Trans::Sine)
        ->set_ease(Ease::In);
    t->tween_callback([s] { s->hide(); }, s);
}

void Hud::place_stamp_() {
    if (!built_) return;
    stamp_->set_position({0.0f, stamp_line()});
    stamp_->set_size({get_size().x, 130.0f});
    // The pivot is half the size, so the size must be set first; scaling and turning then happen
    // around the middle of the label.
    stamp_->set_pivot_offset(stamp_->get_size() * 0.5f);
}

// ---- The face --------------------------------------------------------------------------------

void Hud::set_face(const std::string& expr, double sec) {
    if (face_) face_->show_for(expr, sec);
}

void Hud::flash_burn() {
    // The time is set even when the edges don't exist yet; only the drawing needs them.
    burn_flash_ = BURN_EDGE_SEC;
    if (!edges_) return;
    edges_->show();
    edges_->queue_redraw();
}

// The first matching state wins: rage hides the chewing, and chewing hides the sadness of being
// one burn short of the limit. With a maximum of 3, that sad face starts at 2 burns.
void Hud::set_base_face_() {
    const RunState* r = run_.get();
    if (!r || !face_) return;
    if (r->rage_active)
        face_->set_base("rage");
    else if (r->has_buff("tar"))
        face_->set_base("chew");
    else if (r->burns >= r->max_burns - 1)
        face_->set_base("sad");
    else
        face_->set_base("idle");
}

// Takes the snapshot that on_stick_news_ compares with. It must be taken after that comparison, or
// every change would look like no change.
void Hud::remember_stick_() {
    const RunState* r = run_.get();
    if (!r) return;
    stick_id_ = r->stick_id();
    stick_hp_ = r->stick_hp;
    stick_stub_ = r->is_stub();
    sticks_found_ = r->sticks_found;
}

// A milestone alone only moves the face; the stamp needs a raised multiplier. At multiplier 2 its
// strength is 0.9 + 0.3 = 1.2.
void Hud::on_combo_news_(int combo, int mult, bool rose) {
    const bool milestone = std::find(MILESTONES.begin(), MILESTONES.end(), combo) != MILESTONES.end();
    if (!rose && !milestone) return;
    if (face_) face_->show_for("grin", 1.6, combo >= 10 ? "laugh" : "");
    if (rose) stamp(str_printf("Серия %d — очки ×%d!", combo, mult), MULT_GOLD, 0.9 + 0.15 * mult);
}

void Hud::on_burns_news_(int burns) {
    // An equal or lower count, such as after a reset, brings no pain. The remembered count is not
    // updated here.
    if (burns <= last_burns_) return;
    if (face_) face_->show_for("pain", 1.0);
    flash_burn();
    UiKit::pop(burns_, 1.25f, 0.3f);
}

void Hud::on_stick_news_() {
    const RunState* r = run_.get();
    if (!r) return;
    const bool had = !stick_id_.empty();
    const bool now = r->has_stick();
    // Three things count as harm: the same stick losing strength, a stick turning into a stub, and
    // a stick gone. The id check matters because changing from a stick with 5 strength to another
    // with 3 is not damage.
    const bool hurt = (now && r->stick_id() == stick_id_ && r->stick_hp < stick_hp_) ||
                      (r->is_stub() && !stick_stub_) || (had && !now);
    if (hurt) {
        if (face_) face_->show_for(!now || r->is_stub() ? "sad" : "pain", 1.2);
        if (stick_) stick_->jolt();
    } else if (r->sticks_found > sticks_found_) {
        if (face_) face_->show_for("grin", 1.6, "wow");
    }
}

// Only "garden" and "geese" can end in a sad or pained face. Any other event grins whatever the
// result, with the surprised variant when it was not won or clean.
void Hud::street_event_finished(const std::string& id, const std::string& result) {
    if (!face_) return;
    const bool good = result == "won" || result == "clean";
    if (id == "garden" || id == "geese") {
        if (good)
            face_->show_for("grin", 2.0, "laugh");
        else
            face_->show_for(id == "garden" ? "sad" : "pain", 1.8);
    } else if (good) {
        face_->show_for("grin", 1.6);
    } else {
        face_->show_for("grin", 1.4, "wow");
    }
}

void Hud::on_line_started_(const std::string&, const std::string&, double duration) {
    // A stamp already on screen is placed again, since stamp_line() is otherwise read only when it
    // is put up.
    if (stamp_ && stamp_->is_visible()) place_stamp_();
    const VoiceDirector* v = voice_.get();
    if (!v || !face_) return;
    const std::string& event = v->current.event;
    // The face lasts as long as the line within limits: a 0.3 s line holds it for 0.8 s. Surprise
    // and pain are cut shorter, so a 4 s line for "burn" gives 2.5 s and then 1.2 s. An event in
    // no list leaves the face alone.
    const double sec = std::clamp(duration, 0.8, 2.5);
    if (has(GRIN_EVENTS(), event))
        face_->show_for("grin", sec);
    else if (has(LAUGH_EVENTS(), event))
        face_->show_for("grin", sec, "laugh");
    else if (has(WOW_EVENTS(), event))
        face_->show_for("grin", std::min(sec, 1.6), "wow");
    else if (has(PAIN_EVENTS(), event))
        face_->show_for("pain", std::min(sec, 1.2));
    else if (has(SAD_EVENTS(), event))
        face_->show_for("sad", sec);
    else if (has(RAGE_EVENTS(), event))
        face_->show_for("rage", sec);
}

// ---- Flavour, glances, see-through, bottom edge ------------------------------------------

std::string Hud::flavour(const std::string& speaker, const std::string& text) const {
    const RunState* r = run_.get();
    if (!r || !(speaker.empty() || speaker == "hero") || mode_ == RunState::MODE_ZEN) return text;
    if (r->has_buff("tar")) return "(жуёт гудрон) Мфм… " + text;
    // Full stops go first, then the commas: "Так, ладно. Иду." becomes "Так ладно! Иду." The last
    // stop stays, because no space follows it.
    if (r->has_buff("soda")) return "(тараторит) " + replaced(replaced(text, ". ", "! "), ", ", " ");
    // The length decides, not chance, so the same line gets the same ending each time it is asked
    // for: 12 characters add the shot, 13 don't.
    if (r->stick_id() == "stick_gun" && !r->is_stub() && code_points(text) % 3 == 0) return text + " Пиу-пиу!";
    return text;
}

// Returns -1 for left, 1 for right, and 0 when there is no camera, no standing stalk in range or
// the nearest one is almost ahead.
float Hud::glance_side() const {
    if (!is_inside_tree()) return 0.0f;
    const Camera3D* cam = Camera3D::get_current(get_tree());
    if (!cam) return 0.0f;
    const glm::vec3 eye = cam->get_global_position();
    const WeedStalk* nearest = nullptr;
    // Squared distances are compared, so 64 means a reach of 8 units; a stalk at exactly 8 is left
    // out.
    float best = 64.0f;
    for (Node* n : get_tree()->get_nodes_in_group(WeedStalk::GROUP)) {
        const auto* w = dynamic_cast<const WeedStalk*>(n);
        if (!w || !w->is_inside_tree() || w->is_felled()) continue;
        const glm::vec3 p = w->get_global_position();
        // Points behind the camera are dropped, because their projection would not tell the side
        // they are on.
        if (cam->is_position_behind(p)) continue;
        const glm::vec3 d = p - eye;
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            nearest = w;
        }
    }
    if (!nearest) return 0.0f;
    // The camera's own screen centre: a point straight ahead lands on it.
    const glm::vec3 ahead = eye - glm::normalize(cam->get_global_transform().basis.get_column(2)) * 10.0f;
    const float half = cam->unproject_position(ahead).x;
    const float side = cam->unproject_position(nearest->get_global_position()).x - half;
    // The dead zone is 12% of the half width. With the centre at 540 that is 64.8 pixels: a stalk
    // at 500 gives 0, one at 400 gives -1.
    if (std::fabs(side) < 0.12f * half) return 0.0f;
    return side < 0.0f ? -1.0f : 1.0f;
}

void Hud::set_see_through_(bool on) {
    const glm::vec2 view = get_parent_area().size;
    // The fade to a quarter is used only on a handheld with a wide view; elsewhere the target
    // stays 1 even at a fork. It is stored before the built check, so the wish is kept when there
    // are no controls yet.
    see_target_ = on && UiKit::is_handheld() && UiKit::wide_share(view) > 0.0f ? 0.25f : 1.0f;
    if (!built_) return;
    if (Tween* t = see_tween_.get()) t->kill();
    see_tween_ = {};
    const float target = see_target_;
    Tween* tween = nullptr;
    for (Control* c : {static_cast<Control*>(centre_), centre_back_}) {
        if (std::fabs(c->get_modulate().a - target) < 1e-4f) continue;
        if (!c->is_inside_tree()) {
            set_alpha(c, target);
            continue;
        }
        // The tween is made only once a control needs it, so no empty one is started; the two
        // controls then fade together.
        if (!tween) {
            tween = create_tween();
            if (!tween) {
                set_alpha(c, target);
                continue;
            }
            tween->set_parallel(true);
            see_tween_ = Handle<Tween>(tween);
        }
        tween->tween_property(
            c, [c] { return c->get_modulate().a; }, [c](float a) { set_alpha(c, a); }, target, 0.25);
    }
}

// Finds the lowest edge of the visible upper parts, starting from the top strip, which is also the
// answer before the HUD is built.
float Hud::bottom_edge() const {
    float bottom = EDGE_TOP + STRIP_H;
    if (!built_) return bottom;
    auto lowest = [&](const Control* c) {
        if (c && c->is_visible()) bottom = std::max(bottom, c->get_position().y + c->get_size().y);
    };
    if (bubble_ && bubble_->is_visible()) {
        lowest(bubble_);
        // The bubble's row may reach below the bubble itself. Its position is relative to the
        // bubble, so both offsets are added.
        if (auto* row = dynamic_cast<Control*>(bubble_->find_child("Row", false)))
            if (row->is_visible()) bottom = std::max(bottom, bubble_->get_position().y + row->get_position().y + row->get_size().y);
    }
    lowest(spin_);
    lowest(tape_);
    lowest(minimap_);
    return bottom;
}
