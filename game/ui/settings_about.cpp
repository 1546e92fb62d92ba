// settings_about.cpp: SettingsPage's About page (the title, the studio, the feedback note and
// the credits of the libraries and the font the game ships) and its licence pages, one
// notice at a time in a scrolling card.
#include <algorithm>
#include <functional>
#include <memory>

#include "engine/platform/features.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/meta/run_state.h"
#include "game/ui/licence_texts.h"
#include "game/ui/scroll_box.h"
#include "game/ui/settings_page.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

// Built anew on each call from the same platform test, so the credits list, the licence pages and
// the count agree with each other.
std::vector<LicenceNotice> notices_here() { return shipped_notices(Features::has("web")); }

// The card is handed over as a unique_ptr; add_child() takes ownership and returns the plain
// pointer used afterwards.
std::unique_ptr<PanelContainer> about_card(glm::vec4 bg) {
    auto c = std::make_unique<PanelContainer>();
    c->add_theme_stylebox_override("panel", UiKit::box(bg, 28.0f, 6.0f, 30.0f));
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

VBoxContainer* inner_stack(Control* parent, float gap) {
    auto* v = parent->make_child<VBoxContainer>();
    v->add_theme_constant_override("separation", gap);
    v->set_mouse_filter(MouseFilter::Ignore);
    return v;
}

// Walks depth first, a node before its children, so the texts come out in tree order. Hidden
// labels are included.
void collect_labels(const Node* n, std::vector<std::string>& out) {
    if (const auto* l = dynamic_cast<const Label*>(n)) out.push_back(l->get_text());
    for (int i = 0; i < n->get_child_count(); ++i) collect_labels(n->get_child(i), out);
}

}  // namespace

// Builds the two parts of the About view, the cards and the licence sheet. Must run before
// build_about_buttons_(), whose closing show_notice(0) fills the labels made here.
void SettingsPage::build_about_(VBoxContainer* col) {
    about_view_ = col->make_child<VBoxContainer>();
    about_view_->set_name("AboutView");
    about_view_->set_v_size_flags(size_flags::expand_fill);
    about_view_->add_theme_constant_override("separation", 20.0f);
    about_view_->set_mouse_filter(MouseFilter::Ignore);

    auto* main_scroll = about_view_->make_child<ScrollBox>();
    main_scroll->set_name("AboutMain");
    main_scroll->set_v_size_flags(size_flags::expand_fill);
    // show_about_() casts this pointer back to ScrollBox, so it must not be pointed at another
    // kind of control.
    about_main_ = main_scroll;
    // The scroll box lays out just its first visible child, so both cards go into one stack.
    VBoxContainer* cards = inner_stack(main_scroll, 20.0f);

    PanelContainer* first = cards->add_child(about_card(UiKit::PAPER));
    VBoxContainer* a = inner_stack(first, 10.0f);
    glm::vec4 title_ink = UiKit::ACCENT * 0.72f;
    // Darkening the accent scaled its alpha by 0.72 too, so the ink is made opaque again.
    title_ink.a = 1.0f;
    // Left empty here: show_about_() sets the title, as it depends on a setting that may change
    // between openings.
    title_label_ = a->add_child(UiKit::label("", UiKit::TITLE_PX * 0.8f, title_ink));
    title_label_->set_name("GameTitle");
    a->add_child(UiKit::label(std::string("Студия ") + STUDIO, UiKit::BODY_PX, UiKit::MUTED));
    a->add_child(UiKit::label(ABOUT_TEXT, UiKit::BODY_PX, UiKit::INK));

    PanelContainer* second = cards->add_child(about_card(UiKit::PAPER_DARK));
    VBoxContainer* b = inner_stack(second, 10.0f);
    b->add_child(UiKit::label("Чужое в игре", UiKit::HEAD_PX * 0.75f, UiKit::INK));
    b->add_child(UiKit::label(LIBS_CREDIT, UiKit::SMALL_PX, UiKit::INK));
    for (const LicenceNotice& n : notices_here())
        b->add_child(UiKit::label("• " + n.name + " — " + n.what, UiKit::SMALL_PX, UiKit::INK));
    b->add_child(UiKit::label(OWN_CREDIT, UiKit::SMALL_PX, UiKit::MUTED));

    // The licence page: one notice at a time, scrolled when it is long.
    auto* licence = about_view_->make_child<VBoxContainer>();
    licence->set_name("Licence");
    licence->set_v_size_flags(size_flags::expand_fill);
    licence->add_theme_constant_override("separation", 16.0f);
    licence->set_mouse_filter(MouseFilter::Ignore);
    licence_part_ = licence;
    PanelContainer* sheet = licence->add_child(about_card(UiKit::WHITE));
    sheet->set_v_size_flags(size_flags::expand_fill);
    VBoxContainer* s = inner_stack(sheet, 12.0f);
    notice_name_ = s->add_child(UiKit::label("", UiKit::BODY_PX, UiKit::INK));
    licence_scroll_ = s->make_child<ScrollBox>();
    // The box asks for no more than its minimum height whatever the length of the notice, so it
    // must expand to fill the sheet.
    licence_scroll_->set_v_size_flags(size_flags::expand_fill);
    licence_text_ = licence_scroll_->add_child(UiKit::label("", LICENCE_PX, UiKit::INK));
    licence_text_->set_name("LicenceText");
}

// These buttons sit outside about_view_, so hiding that view doesn't hide them; show_licence_()
// has to set each one's visibility.
void SettingsPage::build_about_buttons_(BoxContainer* foot) {
    // In the foot, so a landscape page keeps its height for the cards.
    prev_notice_ = foot->add_child(UiKit::button("‹", UiKit::PAPER, UiKit::BUTTON_PX, 120.0f));
    prev_notice_->set_h_size_flags(size_flags::expand_fill);
    // Stepping past either end is fine, as show_notice() wraps the index.
    prev_notice_->tapped.connect(this, [this] { show_notice(notice_ - 1); });
    next_notice_ = foot->add_child(UiKit::button("›", UiKit::PAPER, UiKit::BUTTON_PX, 120.0f));
    next_notice_->set_h_size_flags(size_flags::expand_fill);
    next_notice_->tapped.connect(this, [this] { show_notice(notice_ + 1); });
    licence_button_ = foot->add_child(UiKit::button("Тексты лицензий", UiKit::PAPER, UiKit::BUTTON_PX, 120.0f));
    licence_button_->set_h_size_flags(size_flags::expand_fill);
    licence_button_->set_stretch_ratio(1.6f);
    licence_button_->tapped.connect(this, [this] { open_licence(); });
    // Comes after both arrow buttons exist, because show_notice() resets them without a check.
    show_notice(0);
}

void SettingsPage::open_about() { show_about_(true); }

void SettingsPage::open_licence() {
    // show_about_() ends on the cards, so the licence part is switched on after it. When the About
    // view is already open its scroll position is kept.
    if (!is_about_open()) show_about_(true);
    show_licence_(true);
}

// Swaps the settings and About views, in either case returning the About view to its cards. Does
// nothing before the view is built.
void SettingsPage::show_about_(bool on) {
    if (!about_view_) return;
    settings_view_->set_visible(!on);
    about_view_->set_visible(on);
    // The way into About is offered on the last settings tab alone; with four tabs that is tab 3.
    about_button_->set_visible(!on && tab == static_cast<int>(TAB_NAMES().size()) - 1);
    // Must follow the change to about_view_ above, since show_licence_() reads that flag to decide
    // which foot buttons to show.
    show_licence_(false);
    head_->set_text(on ? "Об игре" : "Настройки");
    // Without a run the setting counts as off.
    const bool bleep = run && run->setting_on("bleep");
    title_label_->set_text(UiKit::pick(TITLE(), bleep));
    if (on) static_cast<ScrollBox*>(about_main_)->set_scroll(0.0f);
    fit_short_();
    refit_soon_();
    back_button_->reset_debounce();
}

// Shows either the cards or the licence sheet, and the foot buttons to match. With the About view
// hidden, none of the three buttons is shown.
void SettingsPage::show_licence_(bool on) {
    if (!licence_part_) return;
    licence_part_->set_visible(on);
    about_main_->set_visible(!on);
    const bool about = about_view_->is_visible();
    licence_button_->set_visible(about && !on);
    prev_notice_->set_visible(about && on);
    next_notice_->set_visible(about && on);
    licence_button_->reset_debounce();
    // notice_ is kept between visits, so the sheet comes back to the notice last read, scrolled to
    // its top.
    if (on) show_notice(notice_);
    fit_short_();
    refit_soon_();
}

void SettingsPage::show_notice(int index) {
    const std::vector<LicenceNotice> list = notices_here();
    // An empty list must stop here, or the remainder below would divide by zero.
    if (list.empty() || !licence_text_) return;
    const int count = static_cast<int>(list.size());
    // Wraps both ways. With 5 notices, -1 % 5 is -1 in C++, so adding 5 gives 4, the last one;
    // index 5 gives 0.
    notice_ = ((index % count) + count) % count;
    const LicenceNotice& n = list[static_cast<size_t>(notice_)];
    notice_name_->set_text(n.name + " — " + std::to_string(notice_ + 1) + " из " + std::to_string(count));
    licence_text_->set_text(n.text);
    // Reset after the new text is set, so a long notice doesn't leave the next one scrolled
    // partway down.
    licence_scroll_->set_scroll(0.0f);
    prev_notice_->reset_debounce();
    next_notice_->reset_debounce();
}

int SettingsPage::get_notice_count() const { return static_cast<int>(notices_here().size()); }

// Both must hold: a handheld device and a page that is wide at the moment, so turning the device
// changes the answer.
bool SettingsPage::is_short_() const { return UiKit::is_handheld() && UiKit::is_wide_page(head_); }

void SettingsPage::fit_short_() {
    if (!head_) return;
    const bool short_page = is_short_();
    // These are the views' own flags, so the result is right even while the whole page is hidden.
    const bool about_main = about_view_->is_visible() && !licence_part_->is_visible();
    // A short page gives up the head to save height, except on the About cards.
    head_->set_visible(!short_page || about_main);
    // Set whichever part is showing, so the sheet already has the right size when it opens.
    licence_text_->add_theme_font_size_override("font_size", short_page ? LICENCE_SHORT_PX : LICENCE_PX);
}

// about_view_ keeps its own flag when the page is hidden, so the page's visibility is checked as
// well.
bool SettingsPage::is_about_open() const { return is_visible() && about_view_ && about_view_->is_visible(); }

// licence_part_ needs no null check of its own: build_about_() makes it together with about_view_,
// which is_about_open() has tested.
bool SettingsPage::is_licence_open() const { return is_about_open() && licence_part_->is_visible(); }

// Joins the labels with line breaks, none before the first. The cards and the currently loaded
// notice are both included, whichever is visible; the result is empty before the view is built.
std::string SettingsPage::get_about_text() const {
    std::vector<std::string> texts;
    if (about_view_) collect_labels(about_view_, texts);
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) out += (i ? "\n" : "") + texts[i];
    return out;
}
