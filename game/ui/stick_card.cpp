/*
 * Builds a tappable card from nested containers and fills it with one stick's picture and texts.
 * show_stick stores the stick and its state, writes the labels, then refits and restyles; a resize
 * only refits. Refitting breaks the figures for the present width before it measures heights,
 * because the break changes the number of lines. The picture reads the card's stats at drawing
 * time, so it needs a redraw after they change.
 */
#include "game/ui/stick_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/ui/skill_art.h"
#include "game/ui/stick_icon.h"
#include "game/ui/ui_kit.h"

namespace {

glm::vec4 mixed(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }

// Formats with one decimal and swaps the point for a comma: 1.8 gives "1,8".
std::string one_decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// The stick's picture: the largest square of its rectangle, the stick across its diagonal.
class StickPicture : public Control {
public:
    explicit StickPicture(const StickCard* card) : Control("Picture"), card_(card) {
        set_mouse_filter(MouseFilter::Ignore);
        set_custom_minimum_size({StickCard::PICTURE_W, 0.0f});
    }

protected:
    void on_draw(Canvas& cv) override {
        const glm::vec2 size = get_size();
        const float side = std::min(size.x, size.y);
        if (side <= 0.0f) return;
        // Centres the square: a rectangle of 140 by 122 gives a side of 122 and an offset of (9,
        // 0).
        const glm::vec2 o = (size - glm::vec2(side)) * 0.5f;
        const glm::vec3 c = card_->stats.color;
        const std::string& icon = card_->stats.icon;
        StickIcon::paint(cv, icon.empty() ? "switch" : icon, {c.r, c.g, c.b, 1.0f},
                         o + glm::vec2(0.16f, 0.86f) * side, o + glm::vec2(0.84f, 0.14f) * side, false);
    }

private:
    // Not owned: the picture sits in this card's own child tree.
    const StickCard* card_;
};

std::unique_ptr<Label> card_label(float px, glm::vec4 color, bool wrap) {
    auto l = std::make_unique<Label>();
    l->add_theme_font_size_override("font_size", px);
    l->add_theme_color_override("font_color", color);
    l->set_autowrap(wrap);
    l->set_mouse_filter(MouseFilter::Ignore);
    return l;
}

}  // namespace

StickCard::StickCard() {
    set_name("StickCard");
    set_text("");
    set_h_size_flags(size_flags::expand_fill);
    set_clip_contents(true);
    set_custom_minimum_size({0.0f, MIN_H});

    auto* margin = make_child<MarginContainer>();
    margin->set_name("Margin");
    // Clear of the rounded rim (10 wide on the chosen card): the right-aligned note and the
    // last line would touch it at 14 and 10.
    margin->set_margins(PAD_X, PAD_Y, PAD_X, PAD_Y);
    margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    margin->set_mouse_filter(MouseFilter::Ignore);
    auto* row = margin->make_child<HBoxContainer>();
    row->set_name("Row");
    row->add_theme_constant_override("separation", 10.0f);
    row->set_mouse_filter(MouseFilter::Ignore);
    picture_ = row->add_child(std::make_unique<StickPicture>(this));
    auto* words = row->make_child<VBoxContainer>();
    words->set_name("Words");
    words->add_theme_constant_override("separation", 2.0f);
    words->set_h_size_flags(size_flags::expand_fill);
    words->set_v_size_flags(size_flags::shrink_center);
    words->set_mouse_filter(MouseFilter::Ignore);
    auto* head = words->make_child<HBoxContainer>();
    head->set_name("Head");
    head->add_theme_constant_override("separation", 16.0f);
    head->set_mouse_filter(MouseFilter::Ignore);
    name_ = head->add_child(card_label(NAME_PX, UiKit::INK, false));
    name_->set_name("Name");
    // The note wraps to one line with an ellipsis, so a long one never widens the card.
    note_ = head->add_child(card_label(NOTE_PX, UiKit::GREEN, true));
    note_->set_name("Note");
    note_->set_max_lines_visible(1);
    note_->set_h_size_flags(size_flags::expand_fill);
    note_->set_horizontal_alignment(HAlign::Right);
    // Stays hidden until show_stick brings a note that is not empty.
    note_->hide();
    numbers_ = words->add_child(card_label(NUMBERS_PX, UiKit::MUTED, true));
    numbers_->set_name("Numbers");
    blurb_ = words->add_child(card_label(BLURB_PX, UiKit::INK, true));
    blurb_->set_name("Blurb");
    restyle();
}

void StickCard::show_stick(const std::string& id, const StickStats& new_stats, State new_state,
                           const std::string& note) {
    stick_id = id;
    stats = new_stats;
    state_ = new_state;
    name_->set_text(stats.name_ru.empty() ? "Палка" : stats.name_ru);
    numbers_full_ = numbers_text(stats);
    numbers_->set_text(numbers_full_);
    blurb_->set_text(stats.blurb);
    blurb_->set_visible(!stats.blurb.empty());
    note_->set_text(note);
    note_->set_visible(!note.empty());
    // Must follow all the text changes above, since the card's least height is measured from the
    // labels.
    refit();
    restyle();
    picture_->queue_redraw();
}

// A stick without wind_up_m counts as 0 and so gets the short-swing line.
std::string StickCard::numbers_text(const StickStats& s) {
    return "Сила " + one_decimal(s.power) + " · дальность " + one_decimal(s.reach) + " · прочность " +
           std::to_string(s.durability) + "\n" + swing_text(s.wind_up_m.value_or(0.0));
}

std::string StickCard::fit_figures(const Font* font, float px, const std::string& text, float width) {
    // Written as a negation so that a NaN width also returns the text unbroken.
    if (!font || !(width > 0.0f)) return text;
    // Only the first line is ever broken. The rest keeps its leading line break, so it can be
    // appended as it is.
    const size_t end = text.find('\n');
    const std::string first = text.substr(0, end);
    const std::string rest = end == std::string::npos ? "" : text.substr(end);
    static const std::string dot = " · ";
    if (font->measure(first, px) <= width) return text;
    // Too narrow for one line: break between the figures, never inside one, and drop the dot
    // at each break, so no number is left alone on a line.
    std::string out, line;
    size_t from = 0;
    while (from <= first.size()) {
        const size_t at = first.find(dot, from);
        // Figures are gathered greedily. If the first two fit together but the third does not, the
        // line with two is written out and the third starts a new one. A single figure wider than
        // the width still gets a line to itself, because an empty line takes any part.
        const std::string part = first.substr(from, at == std::string::npos ? std::string::npos : at - from);
        const std::string longer = line.empty() ? part : line + dot + part;
        if (line.empty() || font->measure(longer, px) <= width) {
            line = longer;
        } else {
            out += line + "\n";
            line = part;
        }
        if (at == std::string::npos) break;
        from = at + dot.size();
    }
    return out + line + rest;
}

// The bounds are inclusive and tested from the largest down: 0.45 gets the first line, 0.3 the
// second and 0.1 the third.
std::string StickCard::swing_text(double wind_up_m) {
    if (wind_up_m >= 0.45) return "Бить надо с длинного размаха.";
    if (wind_up_m >= 0.2) return "Нужен хороший размах.";
    return "Бьёт и с короткого взмаха.";
}

const std::string& StickCard::name_text() const { return name_->get_text(); }
const std::string& StickCard::note_text() const { return note_->get_text(); }
const std::string& StickCard::numbers_shown() const { return numbers_->get_text(); }
const std::string& StickCard::blurb_text() const { return blurb_->get_text(); }
bool StickCard::is_note_shown() const { return note_->is_visible(); }

// The label is nested several containers deep, so its own position would be relative to its
// parent; the difference of global positions is relative to the card.
CanvasRect StickCard::note_rect() const {
    const glm::vec2 p = note_->get_global_position() - get_global_position();
    return {p, note_->get_size()};
}

CanvasRect StickCard::name_rect() const {
    const glm::vec2 p = name_->get_global_position() - get_global_position();
    return {p, name_->get_size()};
}

// The 10 is the separation of Row set in the constructor, and the two must change together. A card
// 600 wide leaves 600 - 48 - 140 - 10 = 402; the floor of 200 keeps a card without a size yet from
// being measured at a useless width.
float StickCard::words_width() const { return std::max(200.0f, get_size().x - 2.0f * PAD_X - PICTURE_W - 10.0f); }

// Adds up the texts that are not empty, with 2 for each as the gap between lines of words. The
// note is not counted, as it keeps to one line beside the name in smaller type. Labels adding up
// to 130 need 130 + 28 + 4 = 162, which beats the floor of 150.
float StickCard::needed_height() const {
    const float width = words_width();
    float sum = 0.0f;
    for (const Label* l : {name_, numbers_, blurb_}) {
        if (l->get_text().empty()) continue;
        sum += l->get_text_height_at(width) + 2.0f;
    }
    return std::max(MIN_H, sum + 2.0f * PAD_Y + 4.0f);
}

void StickCard::on_resized() {
    TapButton::on_resized();
    refit();
}

void StickCard::refit() {
    if (!name_) return;
    // Fits from the full figures, not the shown ones, so a card that grows wider gets its single
    // line back. The width is one unit short of the measured room, which keeps a line that just
    // fits from wrapping again in the label.
    if (get_size().x > 0.0f)
        numbers_->set_text(fit_figures(numbers_->get_theme_font(), numbers_->get_theme_font_size(), numbers_full_,
                                       words_width() - 1.0f));
    const float h = needed_height();
    // Differences of half a unit or less are dropped, so small measuring changes do not ask for a
    // new layout.
    if (std::fabs(h - get_custom_minimum_size().y) > 0.5f) set_custom_minimum_size({get_custom_minimum_size().x, h});
}

// Rebuilds the style boxes from state_ alone, so it has to run after each change of state. DIM
// keeps the ink rim and only moves the fill 30% toward NIGHT.
void StickCard::restyle() {
    glm::vec4 fill = UiKit::PAPER, rim = UiKit::INK;
    float width = 6.0f;
    if (state_ == State::CHOSEN) {
        fill = CHOSEN_FILL;
        rim = SkillArt::GOLD;
        width = 10.0f;
    } else if (state_ == State::DIM) {
        fill = mixed(UiKit::PAPER, UiKit::NIGHT, 0.3f);
    }
    auto make = [&](glm::vec4 bg) {
        auto s = std::make_shared<StyleBoxFlat>();
        s->bg_color = bg;
        s->border_color = rim;
        s->set_border_width_all(width);
        s->set_corner_radius_all(26.0f);
        // No margin here: the Margin container already insets the content.
        s->set_content_margin_all(0.0f);
        return s;
    };
    // A pressed card is 10% darker, with the alpha kept.
    const glm::vec4 pressed{fill.r * 0.9f, fill.g * 0.9f, fill.b * 0.9f, fill.a};
    add_theme_stylebox_override("normal", make(fill));
    add_theme_stylebox_override("hover", make(fill));
    add_theme_stylebox_override("pressed", make(pressed));
    add_theme_stylebox_override("disabled", make(fill));
    add_theme_stylebox_override("focus", nullptr);
}
