// evening_scene.cpp: EveningScene's page flow, the picture pages and their narration.
#include "game/ui/evening_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/audio/sfx_bank.h"
#include "game/ui/evening_frame.h"
#include "game/ui/page_holder.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

// Builds the evening's layers once, then shows them page by page: play() stores the summary, picks
// the variant and opens page 0, show_page_() shows the layer for an index and refills it, and
// finish_() closes, saves and emits finished. On a picture page said_id_ and waiting_ tie text to
// voice: the page's own line is spoken first, and its line_ended, matched against said_id_,
// releases the remark held in waiting_. Leaving the page replaces or clears both, so a line that
// ends late can't start a stale remark.
constexpr float CARD_PAD = 28.0f;

// Takes every touch press on its way to the controls below (it passes them on).
class PressCatcher : public Control {
public:
    explicit PressCatcher(std::function<void()> on_press) : on_press_(std::move(on_press)) {
        set_name("PressCatcher");
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_mouse_filter(MouseFilter::Pass);
    }
    const char* get_class_name() const override { return "PressCatcher"; }

protected:
    void on_gui_input(const InputEvent& e) override {
        // Counts the press half of a touch and not its release: reacting to both would let one tap
        // cut the page's line and then the remark that follows it.
        if (e.type == InputEventType::ScreenTouch && e.pressed && on_press_) on_press_();
    }

private:
    std::function<void()> on_press_;
};

// A full-size holder for a page. It ignores the pointer itself and starts hidden, because
// show_page_() decides which layer is seen.
std::unique_ptr<Control> layer(const char* name) {
    auto c = std::make_unique<Control>(name);
    c->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    c->set_mouse_filter(MouseFilter::Ignore);
    c->hide();
    return c;
}

bool ends_with(std::string_view s, std::string_view tail) {
    // The size check comes first: with s shorter than tail the unsigned subtraction would wrap
    // round, and substr would throw on the huge offset.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

EveningScene::EveningScene() {
    set_name("EveningScene");
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_process_mode(ProcessMode::Always);
    hide();
    build_();
}

// Remembers the director and connects to its line_ended once. on_enter_tree() hands over the same
// director again, and without the id check each entry would add a connection. Null clears the
// handle but keeps the bound id, so giving the same director back later doesn't connect it twice.
void EveningScene::set_voice(VoiceDirector* v) {
    voice_ = Handle<VoiceDirector>(v);
    if (!v || v->get_instance_id() == voice_bound_) return;
    voice_bound_ = v->get_instance_id();
    v->line_ended.connect(this, [this](const std::string& id) { on_line_ended_(id); });
}

// Collaborators set beforehand win over the lookups. The evenings are read from the default path
// on each entry, which replaces anything load_evenings_from() gave earlier, so call that after the
// scene is in the tree.
void EveningScene::on_enter_tree() {
    if (!run_) run_ = Handle<RunState>(UiKit::find_run(this));
    if (!voice_) set_voice(UiKit::find_voice(this));
    else set_voice(voice_.get());
    load_evenings();
}

void EveningScene::load_evenings(std::string_view path) { evenings_ = UiKit::load_json(path); }

void EveningScene::load_evenings_from(OrderedDict file) {
    evenings_ = file.is_object() ? std::move(file) : OrderedDict::object();
}

int EveningScene::variants(std::string_view kind) const {
    const OrderedDict* list = dict::find(evenings_, kind);
    return list && list->is_array() ? static_cast<int>(list->size()) : 0;
}

const OrderedDict* EveningScene::entry_for_(std::string_view kind) const {
    const OrderedDict* list = dict::find(evenings_, kind);
    if (!list || !list->is_array() || list->empty()) return nullptr;
    // The modulo lets a kind have fewer entries than VARIANTS: with three entries, variant 4 shows
    // entry 1. variant_ is never negative, so the cast is harmless, and the empty list has been
    // turned away above. The pointer goes into evenings_ and dies with the next load.
    const OrderedDict& e = (*list)[static_cast<size_t>(variant_) % list->size()];
    return &e;
}

// Read while a page is being built, so a changed setting shows in the texts from the next page on.
// Without a director the plain wording is used.
bool EveningScene::bleeping_() const {
    const VoiceDirector* v = voice_.get();
    return v && v->bleep;
}

// ---- Building ---------------------------------------------------------------------------

void EveningScene::build_() {
    UiKit::backdrop(this, UiKit::NIGHT);
    build_picture_layer_();
    build_summary_layer_();
    build_pockets_layer_();
    // Added last so that it lies over the layers and sees a press before their buttons do; the
    // same press can cut a line and tap a button.
    make_child<PressCatcher>([this] { skip_line(); });
}

void EveningScene::build_picture_layer_() {
    picture_layer_ = add_child(layer("PicturePage"));
    frame_ = picture_layer_->make_child<EveningFrame>();
    VBoxContainer* col = UiKit::column(picture_layer_, 40.0f, 24.0f);
    // On a wide view the card and its buttons stand at the right, off the boy in the picture's
    // middle (at the table, in bed); on a phone held upright the column fills the width anyway.
    if (PageHolder* holder = UiKit::holder_of(col)) {
        holder->max_width = 760.0f;
        holder->align_x = 1.0f;
    }
    col->add_child(UiKit::spacer(0.0f, true));
    auto* card = col->make_child<PanelContainer>();
    card->set_name("Card");
    card->add_theme_stylebox_override("panel", UiKit::box(UiKit::PAPER, 30.0f, 6.0f, CARD_PAD));
    card->set_mouse_filter(MouseFilter::Ignore);
    narration_ = card->add_child(UiKit::label("", 48.0f, UiKit::INK));
    narration_->set_name("Narration");
    // The remark stands on a dark backing of its own: over a bright cloth or a lamp the shade
    // of the picture is too thin for white letters, outline or not. Its text keeps the card's
    // inset, under the card's text: at 18 it sat 12 px from the backing's rim on a phone.
    remark_back_ = col->make_child<PanelContainer>();
    remark_back_->set_name("RemarkBack");
    remark_back_->add_theme_stylebox_override("panel", UiKit::box(REMARK_BACK, 22.0f, 0.0f, CARD_PAD));
    remark_back_->set_mouse_filter(MouseFilter::Ignore);
    remark_back_->hide();
    remark_ = remark_back_->add_child(UiKit::label("", UiKit::SMALL_PX, REMARK));
    remark_->set_name("Remark");
    remark_->add_theme_color_override("font_outline_color", UiKit::INK);
    remark_->add_theme_constant_override("outline_size", static_cast<float>(UiKit::outline_for(UiKit::SMALL_PX)));
    col->add_child(UiKit::spacer(16.0f, false));
    next_button_ = col->add_child(UiKit::button("Дальше", UiKit::ACCENT, 56.0f, 150.0f));
    next_button_->set_name("Next");
    next_button_->tapped.connect(this, [this] { advance(); });
}

// ---- The flow ---------------------------------------------------------------------------

void EveningScene::play(const DaySummary& summary) {
    summary_ = summary;
    // Day 1 gives 0, day 5 gives 4 and day 6 starts again at 0. Adding VARIANTS before the second
    // modulo keeps the result in 0..4 for odd input too: day 0 gives -1, then 4.
    variant_ = ((summary.day_index - 1) % VARIANTS + VARIANTS) % VARIANTS;
    show();
    UiKit::fade_in(this, 0.3f);
    show_page_(0);
    if (VoiceDirector* v = voice_.get()) v->say("evening", true);
}

void EveningScene::advance() {
    // While closed page is -1, so without this check a stray call would open page 0 with no play()
    // behind it.
    if (page < 0) return;
    if (page < PAGE_POCKETS) {
        show_page_(page + 1);
        return;
    }
    finish_();
}

void EveningScene::back() {
    // Covers both the closed scene and page 0, which has nothing before it.
    if (page < 1) return;
    show_page_(page - 1);
}

void EveningScene::skip_line() {
    if (page < 0 || page >= static_cast<int>(FRAMES.size())) return;
    // Stops nothing but the page's line or a remark; another line the director is speaking plays
    // on. After the page's line is cut, its line_ended starts the remark, and a second press cuts
    // that.
    if (speaking().empty()) return;
    if (VoiceDirector* v = voice_.get()) v->stop();
}

std::string EveningScene::speaking() const {
    const VoiceDirector* v = voice_.get();
    if (!v || v->current.is_empty()) return "";
    // said_id_ is empty on pages 3 and 4, so "hero" can't come back there, while a remark still
    // sounding from the bed page is reported as "house".
    if (!said_id_.empty() && v->current.id == said_id_) return "hero";
    if (ends_with(v->current.id, "_bg")) return "house";
    return "";
}

void EveningScene::show_page_(int index) {
    // Set before the page is filled, because on_line_ended_() and the listeners of page_changed
    // read it.
    page = index;
    SfxBank::fire("page");
    const bool picture = index >= 0 && index < static_cast<int>(FRAMES.size());
    picture_layer_->set_visible(picture);
    summary_layer_->set_visible(index == PAGE_SUMMARY);
    pockets_layer_->set_visible(index == PAGE_POCKETS);
    if (picture) {
        show_picture_page_(index);
    } else {
        // The line of the page just left may still end; with both cleared its remark stays
        // unspoken.
        said_id_.clear();
        waiting_.reset();
        if (index == PAGE_SUMMARY) fill_summary_();
        if (index == PAGE_POCKETS) fill_pockets_();
    }
    page_changed.emit(index);
}

void EveningScene::show_picture_page_(int index) {
    const std::string_view kind = FRAMES[static_cast<size_t>(index)];
    frame_->show_kind(kind, variant_);
    const OrderedDict* entry = entry_for_(kind);
    const bool bleep = bleeping_();
    narration_->set_text(entry ? UiKit::pick(*entry, bleep) : "");
    // Set before speak() below: if the old line's end is reported during that call, its id no
    // longer matches and the new page's remark stays put.
    said_id_ = entry ? dict::get_string(*entry, "id") : "";
    waiting_.reset();
    std::string bg, bg_bleep, bg_speaker;
    if (entry) {
        bg = dict::get_string(*entry, "bg");
        bg_bleep = dict::get_string(*entry, "bg_bleep", bg);
        bg_speaker = dict::get_string(*entry, "bg_speaker");
        const OrderedDict* bg_voice = dict::find(*entry, "bg_voice");
        // A remark without a voice is shown but not spoken. One with a voice waits here until
        // on_line_ended_() hears the end of the page's own line.
        if (!bg.empty() && bg_voice && bg_voice->is_string()) {
            VoiceLine remark;
            // The suffix is what speaking() looks for, and it keeps the remark's id apart from
            // said_id_: "x" gives "x_bg".
            remark.id = said_id_ + "_bg";
            remark.text = bg;
            remark.bleep = bg_bleep;
            remark.speaker = bg_voice->get<std::string>();
            remark.quiet = true;
            waiting_ = remark;
        }
        VoiceDirector* v = voice_.get();
        const std::string id = said_id_;
        const std::string text = dict::get_string(*entry, "text");
        if (v && !id.empty() && !text.empty()) {
            VoiceLine line;
            line.id = id;
            line.text = text;
            const OrderedDict* b = dict::find(*entry, "bleep");
            if (b && b->is_string()) line.bleep = b->get<std::string>();
            const OrderedDict* speaker = dict::find(*entry, "speaker");
            if (speaker && speaker->is_string() && !speaker->get<std::string>().empty())
                line.speaker = speaker->get<std::string>();
            v->speak(line, "narration");
        }
    }
    if (bg.empty()) {
        remark_->set_text("");
    } else {
        // Wrapped as a small entry so that UiKit::pick chooses the wording by the same rule as for
        // the narration.
        OrderedDict shown = OrderedDict::object();
        shown["text"] = bg;
        shown["bleep"] = bg_bleep;
        remark_->set_text(str_printf("%s: «%s»", bg_speaker.c_str(), UiKit::pick(shown, bleep).c_str()));
    }
    remark_->set_visible(!bg.empty());
    remark_back_->set_visible(!bg.empty());
    next_button_->reset_debounce();
}

void EveningScene::on_line_ended_(const std::string& id) {
    if (!is_visible() || page < 0 || page >= static_cast<int>(FRAMES.size())) return;
    // The end of the remark itself arrives here too and stops at the id check, so the chain is one
    // line and one remark long.
    if (id.empty() || id != said_id_ || !waiting_) return;
    const VoiceLine remark = *waiting_;
    // Emptied before speaking, so a signal raised inside speak() can't start the same remark
    // again. That is why the remark is copied first.
    waiting_.reset();
    if (VoiceDirector* v = voice_.get()) v->speak(remark, "narration");
}

void EveningScene::finish_() {
    // The scene is fully closed and the profile saved before finished goes out, so a listener
    // finds page at -1 and may call play() again at once. page_changed isn't emitted for closing.
    page = -1;
    said_id_.clear();
    waiting_.reset();
    hide();
    if (frame_) frame_->release();
    if (RunState* r = run_.get()) r->save();
    finished.emit();
}

// Gives the wording on show, after the choice between plain and bleeped text, and not the entry's
// raw text.
std::string EveningScene::narration_text() const { return narration_ ? narration_->get_text() : ""; }

std::string EveningScene::background_text() const { return remark_ ? remark_->get_text() : ""; }
