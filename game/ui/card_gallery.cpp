/*
 * Builds two still pages for looking over the UI: one with skill buttons, skill cards, stick cards
 * and stick plates, the other with hero faces and speech bubbles. Both start with a stage node,
 * lay a backdrop and a column on it, and fill the column row by row with fixed sample states. The
 * caller gets the finished tree and has to add it to the scene. Things that need a live tree, the
 * spoken lines and one button's nudge, wait in the stage, which the builders give raw pointers to
 * the widgets concerned.
 */
#include "game/ui/card_gallery.h"

#include <string>
#include <utility>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/items/sticks.h"
#include "game/ui/hero_face.h"
#include "game/ui/skill_button.h"
#include "game/ui/skill_card.h"
#include "game/ui/speech_bubble.h"
#include "game/ui/stick_card.h"
#include "game/ui/stick_icon.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"

namespace {

// Starts the lines once the page is in the tree: one from the voice director (a neighbour's,
// through the bound bubble) and one handed straight to the hero's bubble.
class CardStage : public Node {
public:
    CardStage() : Node("CardGallery") {}
    // Set by the builders and pointing into the stage's own subtree. The card page leaves
    // hero_bubble null and the face page leaves nudged null, so both are checked before use.
    SpeechBubble* hero_bubble = nullptr;
    SkillButton* nudged = nullptr;

protected:
    void on_ready() override { set_process(true); }
    // Adds up frame time and fires two one-off events: the lines after 0.1 s and the nudge after
    // 0.45 s. The flags keep them from repeating, since processing is not switched off afterwards.
    void on_process(double delta) override {
        clock_ += delta;
        if (!started_ && clock_ > 0.1) {
            started_ = true;
            // Without a voice director the neighbour's line is skipped, while the hero's bubble
            // still gets its own.
            if (VoiceDirector* v = UiKit::find_voice(this)) {
                VoiceLine line;
                line.id = "gallery_babka";
                line.text = "Серёжа, опять крапиву лупишь? Иди молока попей, потом доломаешь.";
                line.speaker = "babka";
                v->speak(line, "dialogue");
            }
            if (hero_bubble) hero_bubble->bind(nullptr);
            if (hero_bubble) hero_bubble->show_line("gallery_hero", "Вот это я понимаю — вертуха!", 3.0);
        }
        if (nudged && clock_ > 0.45 && !nudge_done_) {
            nudge_done_ = true;
            nudged->nudge();
        }
    }

private:
    double clock_ = 0.0;
    bool started_ = false;
    bool nudge_done_ = false;
};

// The row belongs to the column; the pointer is for adding children. It ignores the mouse so that
// it does not take input meant for what lies under it.
HBoxContainer* row_of(VBoxContainer* col, float gap) {
    auto* row = col->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", gap);
    row->set_mouse_filter(MouseFilter::Ignore);
    return row;
}

// Adds a square face held in one state, with its glances turned off so the page stays comparable.
void add_face(HBoxContainer* row, const std::string& base, int burns, float side, const std::string& timed = "",
              const std::string& extra = "", bool zelenka = false) {
    auto* f = row->make_child<HeroFace>();
    f->set_custom_minimum_size({side, side});
    f->glances = false;
    f->set_base(base);
    f->set_burns(burns);
    f->set_zelenka(zelenka);
    // A timed expression would end by itself; 1e6 seconds is over eleven days, so it stays up as
    // long as the page is looked at. An empty name leaves the base expression.
    if (!timed.empty()) f->show_for(timed, 1e6, extra);
}

// Nests layer, backdrop, margin and column under the stage. The column comes back through the
// reference; the return value is the backdrop, which both callers here ignore.
Control* page_column(Node* stage, VBoxContainer*& col) {
    auto* layer = stage->make_child<CanvasLayer>("Page", 1);
    auto* page = layer->make_child<Control>("Backdrop");
    page->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    page->set_mouse_filter(MouseFilter::Ignore);
    UiKit::backdrop(page, UiKit::PAPER_DARK);
    auto* margin = page->make_child<MarginContainer>();
    margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    margin->set_margin_all(28);
    margin->set_mouse_filter(MouseFilter::Ignore);
    col = margin->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 18);
    col->set_mouse_filter(MouseFilter::Ignore);
    return page;
}

}  // namespace

// Ownership of the whole page passes to the caller with the returned pointer; the widgets belong
// to the tree under it.
std::unique_ptr<Node> make_card_gallery() {
    auto stage = std::make_unique<CardStage>();
    VBoxContainer* col = nullptr;
    page_column(stage.get(), col);

    // The skill buttons: ready, recharging, nudged, and the tape.
    HBoxContainer* buttons = row_of(col, 24);
    // The share and the time left are passed on as given, not worked out from each other, so a new
    // sample needs a matching pair such as 1.0 with 0.0 for ready.
    auto add_button = [&](const char* skill, float share, double left) {
        auto* b = buttons->make_child<SkillButton>();
        b->skill = skill;
        b->show_state(share, left);
        return b;
    };
    add_button("spin", 1.0f, 0.0);
    add_button("spin", 0.35f, 19.4);
    add_button("spin", 0.8f, 5.2);
    add_button("spin", 0.0f, 30.0);
    // This button is handed to the stage, whose on_process nudges it once the page is running.
    static_cast<CardStage*>(stage.get())->nudged = add_button("tape", 1.0f, 0.0);

    // The skill cards in their four states and one for an unknown id.
    HBoxContainer* cards = row_of(col, 16);
    const std::pair<const char*, SkillCard::State> states[] = {{"spin", SkillCard::State::OWNED},
                                                               {"tape", SkillCard::State::ARMED},
                                                               {"stare", SkillCard::State::OFFERED},
                                                               {"stare", SkillCard::State::LOCKED},
                                                               {"broom", SkillCard::State::OFFERED}};
    for (const auto& [skill, state] : states) cards->make_child<SkillCard>(skill)->show_state(state);

    // Stick cards and stick plates.
    HBoxContainer* sticks = row_of(col, 16);
    const std::pair<const char*, StickCard::State> shown[] = {{"hazel_switch", StickCard::State::PLAIN},
                                                              {"wooden_sword", StickCard::State::CHOSEN}};
    for (const auto& [id, state] : shown) {
        auto* card = sticks->make_child<StickCard>();
        card->set_v_size_flags(size_flags::shrink_begin);
        card->show_stick(id, Sticks::get_stats(id), state, state == StickCard::State::PLAIN ? "Берёт с собой" : "");
    }
    auto* plates = sticks->make_child<GridContainer>();
    // Four columns put the eight samples below into two rows of four.
    plates->set_columns(4);
    plates->add_theme_constant_override("h_separation", 10);
    plates->add_theme_constant_override("v_separation", 10);
    struct Plate {
        const char* icon;
        int durability, hp;
        bool stub, present, glow, taped;
        int spares;
    };
    // Values follow the field order of Plate. The fourth entry, for example, has 0 of 2 hp, is not
    // present, glows and has 2 spares, which shows an empty place with replacements waiting.
    const Plate looks[] = {{"switch", 2, 2, false, true, false, false, 0}, {"switch", 3, 1, false, true, false, false, 0},
                           {"switch", 2, 1, true, true, false, false, 0},  {"switch", 2, 0, false, false, true, false, 2},
                           {"sword", 3, 2, false, true, true, false, 1},   {"pole", 3, 3, false, true, false, true, 0},
                           {"gun", 4, 2, false, true, false, true, 2},     {"gun", 4, 1, true, true, true, false, 0}};
    for (const Plate& p : looks) {
        auto* icon = plates->make_child<StickIcon>();
        icon->set_custom_minimum_size({92, 100});
        icon->icon = p.icon;
        // The icon name is mapped to a stick id, and anything unlisted becomes the hazel switch.
        // The std::string wrap matters: comparing two const char* with == would compare addresses,
        // not text.
        const StickStats stats = Sticks::get_stats(std::string(p.icon) == "sword"  ? "wooden_sword"
                                                   : std::string(p.icon) == "pole" ? "ski_pole"
                                                   : std::string(p.icon) == "gun"  ? "stick_gun"
                                                                                   : "hazel_switch");
        // The stats supply just the colour, made opaque here; durability and hp come from the
        // table so that worn states can be shown.
        icon->stick_color = {stats.color.r, stats.color.g, stats.color.b, 1.0f};
        icon->durability = p.durability;
        icon->hp = p.hp;
        icon->stub = p.stub;
        icon->present = p.present;
        icon->glow = p.glow;
        icon->taped = p.taped;
        icon->spares = p.spares;
    }
    return stage;
}

// Builds three rows of faces with the bubbles at the end of the last one. It uses the same stage
// as the card page, but sets hero_bubble instead of nudged.
std::unique_ptr<Node> make_face_gallery() {
    auto stage = std::make_unique<CardStage>();
    VBoxContainer* col = nullptr;
    page_column(stage.get(), col);
    constexpr float side = 200.0f;
    // The eight expressions, then the extra four, the neighbour and the blotches by burns.
    HBoxContainer* faces = row_of(col, 12);
    for (const char* e : HeroFace::EXPRESSIONS) add_face(faces, e, 0, side);
    HBoxContainer* more = row_of(col, 12);
    add_face(more, "grin", 0, side, "grin", "laugh");
    add_face(more, "grin", 0, side, "grin", "wow");
    add_face(more, "idle", 3, side);
    add_face(more, "pain", 3, side);
    auto* babka = more->make_child<TextureRect>();
    // Ignoring the texture's size lets the portrait shrink to the 200 unit square of the faces,
    // and the stretch mode keeps its proportions.
    babka->set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
    babka->set_stretch_mode(TextureRect::StretchMode::KeepAspectCentered);
    babka->set_custom_minimum_size({side, side});
    babka->set_texture(SpeechBubble::portrait_of("babka"));
    add_face(more, "grin", 3, side);
    add_face(more, "grin", 4, side);
    add_face(more, "grin", 6, side);
    HBoxContainer* last = row_of(col, 12);
    add_face(last, "rage", 6, side);
    // The same expression with zelenka on, without burns and then with five, so the two can be
    // told apart.
    add_face(last, "sad", 0, side, "", "", true);
    add_face(last, "sad", 5, side, "", "", true);

    // The bubbles: one follows the voice director (a neighbour speaking), one is handed a
    // hero line and shows the face's picture.
    auto* bubbles = last->make_child<VBoxContainer>();
    bubbles->add_theme_constant_override("separation", 12);
    for (int i = 0; i < 2; ++i) {
        auto bubble = make_speech_bubble();
        bubble->set_custom_minimum_size({1000, 160});
        bubble->set_h_size_flags(size_flags::shrink_begin);
        SpeechBubble* b = bubbles->add_child(std::move(bubble));
        if (i == 1) {
            // Takes the fourth face of the first row, which holds nothing but faces in the order
            // of EXPRESSIONS. Reordering that list, or putting another widget in front, changes
            // the picture the hero's bubble gets.
            b->hero_face = dynamic_cast<HeroFace*>(faces->get_child(3));
            static_cast<CardStage*>(stage.get())->hero_bubble = b;
        }
    }
    return stage;
}
