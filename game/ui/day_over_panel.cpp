/*
 * Builds the page for a lost day once, and present fills it with the reason, the hero's face, what
 * he keeps and a line from his mother. Her line is spoken at once when the voice is free;
 * otherwise it waits in pending_ until the voice reports the end of a line. Hiding the page drops
 * the waiting line, and the retry button hides the page before it emits.
 */
#include "game/ui/day_over_panel.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/ui/hero_face.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

std::string joined(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
    return out;
}

PanelContainer* card(VBoxContainer* side, glm::vec4 bg) {
    auto* c = side->make_child<PanelContainer>();
    c->add_theme_stylebox_override("panel", UiKit::box(bg, 30, 6, 30));
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

}  // namespace

// Each reason has two wordings, and present picks one by the voice's bleep setting. A reason that
// isn't in the table falls back to "default", so that entry must stay.
const Dict& DayOverPanel::REASONS() {
    static const Dict table = {
        {"burns",
         {{"text", "Крапива победила. Серёга весь в волдырях и идёт домой, матерясь шёпотом."},
          {"bleep", "Крапива победила. Серёга весь в волдырях и идёт домой, ворча шёпотом."}}},
        {"no_stick",
         {{"text", "Палки кончились. С голыми руками на крапиву идёт только долбоёб, а Серёга не такой."},
          {"bleep", "Палки кончились. С голыми руками на крапиву идёт только балбес, а Серёга не такой."}}},
        {"default", {{"text", "День не задался. Бывает и у самураев."}, {"bleep", "День не задался. Бывает и у самураев."}}},
    };
    return table;
}

DayOverPanel::DayOverPanel() : Control("DayOverPanel") {
    set_process_mode(ProcessMode::Always);
    set_mouse_filter(MouseFilter::Ignore);
}

// Experience and score are always listed, while other amounts appear only above zero. With 40
// experience, one level gained to reach 3, and no coins or stars, the kept list has two parts,
// joined by a semicolon and closed with a full stop.
std::string DayOverPanel::kept_text(const DaySummary& s) {
    std::vector<std::string> kept{str_printf("опыт за день — %d", s.xp_gained)};
    // The gain decides whether the line appears, but the number shown is the level reached.
    if (s.levels_gained > 0) kept.push_back(str_printf("новый уровень — %d", s.level));
    if (s.coins_earned > 0) kept.push_back(str_printf("копейки — %d, в копилке теперь %d", s.coins_earned, s.coins));
    if (s.stars > 0) kept.push_back(str_printf("звёзд за пройденные участки — %d", s.stars));
    std::vector<std::string> lines{"С ним остаётся всё, что он успел:", joined(kept, ";\n") + "."};
    if (s.stat_points > 0)
        lines.push_back(str_printf("Улучшений ждёт: %d. Их выбирают вечером после дня, дошедшего до заката.", s.stat_points));
    std::vector<std::string> lost;
    if (s.finds_lost > 0) lost.push_back("находки дня");
    if (s.sticks_lost > 0) lost.push_back("найденные палки");
    // With both kinds lost the names are joined by "и"; with one, it stands alone.
    if (!lost.empty())
        lines.push_back(str_printf("А %s остались на улице: домой их не донёс.", joined(lost, " и ").c_str()));
    lines.push_back(str_printf("Очки за день — %d, но в рекорды они не идут.", s.score));
    return joined(lines, "\n");
}

std::string DayOverPanel::get_reason_text() const { return reason_ ? reason_->get_text() : std::string(); }
std::string DayOverPanel::get_kept_text() const { return kept_ ? kept_->get_text() : std::string(); }
std::string DayOverPanel::get_mother_text() const {
    // present hides the label without clearing it, so the text of an earlier day may still be in
    // it; only a visible label counts.
    return mother_ && mother_->is_visible() ? mother_->get_text() : std::string();
}

void DayOverPanel::on_enter_tree() {
    if (built_) return;
    build_();
}

void DayOverPanel::build_() {
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The voice is looked up and connected only during this one build, so an owner with a voice of
    // its own must set it before the page enters the tree or is first presented.
    if (!voice) voice = UiKit::find_voice(this);
    voice_ = voice;
    if (voice) voice->line_ended.connect(this, [this](const std::string&) { on_line_ended_(); });

    UiKit::backdrop(this, {0.12f, 0.1f, 0.16f, 0.97f});
    VBoxContainer* col = UiKit::column(this, 56, 28);
    col->add_child(UiKit::spacer(24, false));
    col->add_child(UiKit::label("День окончен", UiKit::HEAD_PX, UiKit::ON_DARK))->set_horizontal_alignment(HAlign::Center);
    const auto [first, second] = UiKit::split(col, 40);
    col->add_child(UiKit::spacer(24, false));

    auto face = std::make_unique<HeroFace>();
    face->set_custom_minimum_size({300, 300});
    face->set_h_size_flags(size_flags::shrink_center);
    face->set_base("sad");
    face->glances = false;
    face_ = first->add_child(std::move(face));
    mother_ = first->add_child(UiKit::label("", 42, UiKit::ON_DARK));
    mother_->set_horizontal_alignment(HAlign::Center);
    mother_->hide();
    reason_ = card(first, UiKit::PAPER)->add_child(UiKit::label("", 50));

    kept_ = card(second, UiKit::PAPER_DARK)->add_child(UiKit::label("", 42));
    second->add_child(UiKit::spacer());
    retry_ = second->add_child(UiKit::button("Ещё раз с утра", UiKit::ACCENT, 60, 180));
    retry_->set_name("Retry");
    retry_->tapped.connect(this, [this] {
        if (!is_visible()) return;
        // Hiding comes first, so a second tap meets the visibility check above, and the mother's
        // waiting line is dropped before listeners start anything new.
        hide();
        retry_pressed.emit();
    });
    hide();
}

bool DayOverPanel::bleep_() const {
    const VoiceDirector* v = voice_.get();
    // Without a voice director the plain wording is used.
    return v && v->bleep;
}

void DayOverPanel::present(const std::string& reason, const DaySummary& summary) {
    if (!built_) build_();
    const Dict& table = REASONS();
    reason_->set_text(UiKit::pick(table.contains(reason) ? table[reason] : table["default"], bleep_()));
    kept_->set_text(kept_text(summary));
    face_->set_zelenka(true);
    // The face shows at least three burns: a day lost for want of a stick with 1 burn still shows
    // 3.
    face_->set_burns(std::max(3, summary.burns));

    // Clears what the last showing left, so a day for which no line is picked shows and speaks
    // nothing old.
    pending_ = VoiceLine{};
    mother_->hide();
    if (VoiceDirector* v = voice_.get()) {
        VoiceLine line = v->pick_line(FAMILY_EVENT);
        if (!line.is_empty()) {
            Dict entry = {{"text", line.text}};
            // Added only when the line has a second wording, so an entry may hold "text" alone.
            if (line.bleep) entry["bleep"] = *line.bleep;
            mother_->set_text(str_printf("Мама: «%s»", UiKit::pick(entry, bleep_()).c_str()));
            mother_->show();
            // Set before the line is either stored or spoken, so a delayed line carries the mark
            // as well.
            line.quiet = true;
            // Waiting keeps her from talking over a line already playing; the text is on the page
            // either way.
            if (v->is_speaking()) pending_ = line;
            else speak_(line);
        }
    }

    retry_->reset_debounce();
    show();
    UiKit::fade_in(this, 0.25f);
    UiKit::pop(face_, 1.15f, 0.4f);
}

void DayOverPanel::speak_(VoiceLine line) {
    if (VoiceDirector* v = voice_.get()) v->speak(line, "narration");
}

void DayOverPanel::on_line_ended_() {
    VoiceDirector* v = voice_.get();
    // The signal comes for any line the voice ends, so this goes on only while the page shows, a
    // line waits and nothing else has begun to speak.
    if (!v || !is_visible() || pending_.is_empty() || v->is_speaking()) return;
    VoiceLine line = std::move(pending_);
    // Emptied before speaking, so the end of this line, or of a later one, can't start it a second
    // time.
    pending_ = VoiceLine{};
    speak_(std::move(line));
}

void DayOverPanel::on_visibility_changed() {
    // A hidden page never speaks its waiting line; the next present picks a fresh one.
    if (!is_visible()) pending_ = VoiceLine{};
}
