// evening_pockets.cpp: EveningScene's page 4: the finds laid out on the table, the purse, the
// stick kept in the shed, and the buttons to the shed and to bed.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/ui/evening_scene.h"
#include "game/ui/page_holder.h"
#include "game/ui/find_art.h"
#include "game/ui/stick_card.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

constexpr float TILE_W = 230.0f;
constexpr float TILE_PICTURE_H = 100.0f;

// The picture of one pocket tile: a light disc with the find's icon.
class FindPicture : public Control {
public:
    explicit FindPicture(std::string kind) : kind_(std::move(kind)) {
        set_name("Picture");
        set_custom_minimum_size({TILE_W, TILE_PICTURE_H});
        set_mouse_filter(MouseFilter::Ignore);
    }
    const char* get_class_name() const override { return "FindPicture"; }

protected:
    // A radius of 46 keeps the disc inside the 100 high picture, and the icon's 36 leaves a light
    // rim around it.
    void on_draw(Canvas& canvas) override {
        const glm::vec2 c = get_size() * 0.5f;
        glm::vec4 disc = UiKit::PAPER;
        disc.a = 0.9f;
        canvas.draw_circle(c, 46.0f, disc);
        FindArt::draw(canvas, kind_, c, 36.0f);
    }

private:
    std::string kind_;
};

// For coins `count` is a sum of money, so 12 gives "+12 коп."; for the rest it is a number of
// pieces, shown only from two up as " ×2". A kind with no entry in NAMES still gets a tile, under
// a general word.
std::string tile_words(const std::string& kind, int count) {
    if (kind == "coin") return str_printf("+%d коп.", count);
    auto it = FindArt::NAMES.find(kind);
    std::string name = it != FindArt::NAMES.end() ? it->second : std::string("Находка");
    if (count > 1) name += str_printf(" ×%d", count);
    return name;
}

}  // namespace

// Builds the page once, hidden and without content: the tiles, purse line and stick cards are
// filled in by fill_pockets_() and refresh_keep_(), which use the pointers stored here without
// testing them. So this has to run before either. The controls belong to the tree; the members
// only point at them.
void EveningScene::build_pockets_layer_() {
    auto owned = std::make_unique<Control>("PocketsPage");
    owned->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    owned->set_mouse_filter(MouseFilter::Ignore);
    owned->hide();
    pockets_layer_ = add_child(std::move(owned));
    VBoxContainer* col = UiKit::column(pockets_layer_, 40.0f, 24.0f);
    Label* head = col->add_child(UiKit::label("Карманы", 60.0f, UiKit::ON_DARK));
    head->set_horizontal_alignment(HAlign::Center);
    const auto sides = UiKit::split(col, 36.0f);

    auto* table = sides[0]->make_child<PanelContainer>();
    table->set_name("Table");
    // The summary sheet's pad: at 22 the lines sat tight on the rim.
    table->add_theme_stylebox_override("panel", UiKit::box(TABLE_BROWN, 30.0f, 6.0f, 28.0f));
    table->set_mouse_filter(MouseFilter::Ignore);
    auto* inside = table->make_child<VBoxContainer>();
    inside->set_mouse_filter(MouseFilter::Ignore);
    inside->add_child(UiKit::label("Что он выложил на стол", UiKit::BODY_PX, UiKit::PAPER));
    auto* flow = inside->make_child<FlowContainer>();
    flow->set_name("Tiles");
    flow->add_theme_constant_override("h_separation", 12.0f);
    flow->add_theme_constant_override("v_separation", 12.0f);
    tiles_ = flow;
    purse_ = inside->add_child(UiKit::label("", UiKit::SMALL_PX, UiKit::PAPER));
    purse_->set_name("Purse");

    keep_head_ = sides[1]->add_child(UiKit::label("", UiKit::BODY_PX, UiKit::ON_DARK));
    keep_head_->set_name("KeepHead");
    keep_cards_ = sides[1]->make_child<VBoxContainer>();
    keep_cards_->set_name("KeepCards");
    keep_cards_->add_theme_constant_override("separation", 12.0f);
    keep_cards_->set_mouse_filter(MouseFilter::Ignore);

    auto* buttons = col->make_child<HBoxContainer>();
    buttons->set_name("Buttons");
    buttons->add_theme_constant_override("separation", 20.0f);
    buttons->set_mouse_filter(MouseFilter::Ignore);
    shed_button_ = buttons->add_child(UiKit::button("Сарай и покупки", UiKit::PAPER, 46.0f, 140.0f));
    shed_button_->set_name("Shed");
    shed_button_->set_h_size_flags(size_flags::expand_fill);
    // The shed is only announced through the signal and the page stays as it is, while the sleep
    // button moves the evening on itself through advance().
    shed_button_->tapped.connect(this, [this] { shed_pressed.emit(); });
    sleep_button_ = buttons->add_child(UiKit::button("Спать", UiKit::GREEN, 56.0f, 140.0f));
    sleep_button_->set_name("Sleep");
    sleep_button_->set_h_size_flags(size_flags::expand_fill);
    sleep_button_->tapped.connect(this, [this] { advance(); });
}

// Groups equal finds in the order each kind was first picked up: tar, soda, tar with 12 coins
// earned gives (tar, 2), (soda, 1), (coin, 12). The coins come last, as one entry with the sum,
// and are left out when nothing was earned. The linear search keeps that order, which a map would
// lose.
std::vector<std::pair<std::string, int>> EveningScene::pocket_items() const {
    std::vector<std::pair<std::string, int>> items;
    for (const std::string& kind : summary_.finds) {
        auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.first == kind; });
        if (it == items.end())
            items.emplace_back(kind, 1);
        else
            ++it->second;
    }
    if (summary_.coins_earned > 0) items.emplace_back("coin", summary_.coins_earned);
    return items;
}

// The page's words worked out from the summary rather than read from the tiles, so they do not
// depend on the page being built. The line for empty pockets is written out again in
// fill_pockets_(); change both together.
std::vector<std::string> EveningScene::pocket_words() const {
    std::vector<std::string> out;
    const auto items = pocket_items();
    for (const auto& [kind, count] : items) out.push_back(tile_words(kind, count));
    if (items.empty()) out.push_back("Сегодня карманы пустые.");
    return out;
}

// Rebuilds the tiles from scratch, so it can run any number of times without doubling them.
void EveningScene::fill_pockets_() {
    UiKit::clear(tiles_);
    const auto items = pocket_items();
    for (const auto& [kind, count] : items) {
        auto* tile = tiles_->make_child<VBoxContainer>();
        tile->set_name("Tile_" + kind);
        tile->set_custom_minimum_size({TILE_W, 0.0f});
        tile->set_mouse_filter(MouseFilter::Ignore);
        tile->add_theme_constant_override("separation", 4.0f);
        tile->make_child<FindPicture>(kind);
        Label* words = tile->add_child(UiKit::label(tile_words(kind, count), UiKit::MIN_PX, UiKit::PAPER));
        words->set_autowrap(false);
        words->set_horizontal_alignment(HAlign::Center);
    }
    if (items.empty()) tiles_->add_child(UiKit::label("Сегодня карманы пустые.", UiKit::SMALL_PX, UiKit::PAPER));
    // The purse shows the run's present coins, so a refresh picks up what changed since the day
    // was summed up; without a run it falls back to the summary. The day's earnings come from the
    // summary in both cases.
    const RunState* r = run_.get();
    purse_->set_text(str_printf("В копилке %d коп. За день заработано %d.", r ? r->coins : summary_.coins,
                                summary_.coins_earned));
    refresh_keep_();
    sleep_button_->reset_debounce();
    shed_button_->reset_debounce();
}

// For changes made while this page is up. On another page, or with the scene hidden, it does
// nothing and the old tiles stay.
void EveningScene::refresh_pockets() {
    if (page == PAGE_POCKETS && is_visible()) fill_pockets_();
}

// Rebuilds the stick cards and picks the heading by how many sticks can be kept. Called on each
// fill of the page and again after a stick is kept, so the chosen card changes its look by being
// replaced.
void EveningScene::refresh_keep_() {
    UiKit::clear(keep_cards_);
    // The list holds bare pointers to the cards just cleared; emptying it in the same step keeps
    // get_keep_card() from handing out an old one.
    keep_card_list_.clear();
    RunState* r = run_.get();
    // Without a run there is nothing to keep sticks in, so both the heading and the cards stay
    // empty.
    if (!r) {
        keep_head_->set_text("");
        return;
    }
    const std::vector<std::string> sticks = r->keepable_sticks();
    // No card can mean two things, and the day's own stick list tells them apart: no stick was
    // found at all, or there were some and none is left to keep.
    if (sticks.empty())
        keep_head_->set_text(summary_.day_sticks.empty() ? "Новых палок сегодня не было."
                                                         : "Все палки, что он сегодня держал, уже есть в сарае.");
    else if (sticks.size() == 1)
        keep_head_->set_text("Эту палку он унёс домой, в сарай. Завтра её можно взять с собой.");
    else
        keep_head_->set_text("Домой можно унести одну палку. Нажми на ту, что положить в сарай.");
    for (const std::string& id : sticks) {
        auto* card = keep_cards_->make_child<StickCard>();
        card->set_name("Keep_" + id);
        // kept_today marks at most one id among the cards, so after a tap the rebuilt list shows
        // the new choice and the others plain.
        const bool chosen = id == r->kept_today;
        card->show_stick(id, r->stick_stats(id), chosen ? StickCard::State::CHOSEN : StickCard::State::PLAIN,
                         chosen ? "Лежит в сарае" : "");
        // The id is captured by value: the list it comes from is local and gone by the time of a
        // tap.
        card->tapped.connect(this, [this, id] { tap_keep_(id); });
        keep_card_list_.push_back(card);
    }
}

// A refused stick, or a missing run, ends here with nothing saved and the cards untouched. The
// save comes after keep_stick() so that it includes the choice.
void EveningScene::tap_keep_(const std::string& id) {
    RunState* r = run_.get();
    if (!r || !r->keep_stick(id)) return;
    r->save();  // at once: quitting on this page keeps the choice
    refresh_keep_();  // the old cards live on until the frame ends (UiKit::clear)
}

// Searches the cards now on the page; null when the stick has none, as after a refresh without a
// run.
StickCard* EveningScene::get_keep_card(std::string_view id) const {
    for (StickCard* c : keep_card_list_)
        if (c->stick_id == id) return c;
    return nullptr;
}

// Both texts are empty until the page is built, as the labels do not exist before that.
std::string EveningScene::keep_text() const { return keep_head_ ? keep_head_->get_text() : ""; }
std::string EveningScene::purse_text() const { return purse_ ? purse_->get_text() : ""; }
