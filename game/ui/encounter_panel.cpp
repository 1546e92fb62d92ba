/*
 * Plays a street dialogue from JSON records: a greeting while the hero walks up, the talk line by
 * line, the answer buttons, then the reply, after which chosen goes out with the outcome. One
 * phase variable guards the entry points, so a call that does not suit the phase returns without
 * effect. advance() moves the timers and next_line_() empties the queue; when the queue runs dry
 * it opens the answers or finishes. Call-outs are single lines with their own timer and start only
 * while no dialogue runs. The run state and the voice are optional: without them costs are not
 * checked and lines last as long as their text suggests. The bubble follows the NPC's head each
 * frame and keeps clear of his face.
 */
#include "game/ui/encounter_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/polygon_2d.h"
#include "engine/ui/ui_root.h"
#include "game/meta/run_state.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"
#include "game/world/npc.h"

namespace {

// The bubble's look (unscaled; the whole box is scaled by the panel's k).
constexpr float BUBBLE_RADIUS = 34.0f;
constexpr float BUBBLE_BORDER = 6.0f;
constexpr float BUBBLE_PAD = 26.0f;
constexpr float NAME_PX = 38.0f;
constexpr float TEXT_PX = 46.0f;
constexpr float LONG_TEXT_PX = 40.0f;
// Compared with utf8::length, not with bytes, so a Cyrillic letter counts once. A text of exactly
// 70 characters still gets the larger font.
constexpr size_t LONG_TEXT_CHARS = 70;
constexpr float TEXT_MIN_W = 220.0f;
constexpr float TEXT_MAX_W = 760.0f;
constexpr float ANCHOR_GAP = 34.0f;
constexpr float EDGE = 28.0f;

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool overlaps(const CanvasRect& a, const CanvasRect& b) {
    return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
           a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
}
// The answers column.
constexpr float COLUMN_SIDE = 44.0f;
constexpr float COLUMN_BOTTOM = 80.0f;
constexpr float ANSWER_GAP = 20.0f;
constexpr float PURSE_GAP = 18.0f;
// Offered when nothing can be paid, so the dialogue can always end.
constexpr const char* LEAVE_TEXT = "Пойду я.";

float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// Gives a line the shape UiKit::pick takes. The "bleep" key is left out when the line has no such
// variant, so an absent variant differs from an empty one.
OrderedDict line_dict(const EncounterLine& line) {
    OrderedDict d = {{"text", line.text}};
    if (line.bleep) d["bleep"] = *line.bleep;
    return d;
}

// Takes null, so the result of dict::find can be passed straight in.
bool is_list_of(const OrderedDict* v) { return v && v->is_array(); }

}  // namespace

const std::vector<std::string>& EncounterPanel::OUTCOMES() {
    static const std::vector<std::string> outcomes = {"bonus_clean", "start_bet", "decline", "swap_stick",
                                                      "buy_soda",    "buy_kvass", "buy_water", "leave",
                                                      "raid_garden", "go_quiet",  "buy_stick"};
    return outcomes;
}

// Lifts the often used fields out of the JSON. A choice that is not an object is dropped, and a
// choice without an outcome counts as "leave".
EncounterRecord EncounterRecord::from_dict(const OrderedDict& d) {
    EncounterRecord r;
    r.id = dict::get_string(d, "id");
    r.npc = dict::get_string(d, "npc");
    r.side = dict::get_real(d, "side", 1.0);
    r.voice = dict::get_string(d, "voice", "npc");
    r.speaker = dict::get_string(d, "speaker");
    r.show_coins = dict::get_bool(d, "show_coins", false);
    if (const OrderedDict* choices = dict::find(d, "choices"); is_list_of(choices)) {
        for (const OrderedDict& c : *choices) {
            if (!c.is_object()) continue;
            EncounterChoice ch;
            ch.id = dict::get_string(c, "id");
            ch.text = dict::get_string(c, "text");
            if (const OrderedDict* b = dict::find(c, "bleep"); b && b->is_string()) ch.bleep = b->get<std::string>();
            ch.outcome = dict::get_string(c, "outcome", "leave");
            // An absent cost is 0. The purse checks test cost > 0, so zero and negative costs
            // never disable an answer.
            ch.cost = static_cast<int>(dict::get_int_clamped(c, "cost", 0, -1000000, 1000000));
            r.choices.push_back(std::move(ch));
        }
    }
    // The raw record is kept because talks, lines, replies and call-outs are looked up in it each
    // time they are needed.
    r.data = d;
    return r;
}

EncounterPanel::EncounterPanel() : Control("EncounterPanel") {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Touches pass through the page until arrive() switches this to Stop; finish_() and abort()
    // switch it back.
    set_mouse_filter(MouseFilter::Ignore);
    set_process_mode(ProcessMode::Always);
    Control::set_visible(false);
    build_();
}

EncounterPanel::~EncounterPanel() = default;

void EncounterPanel::build_() {
    // Under the box lies the tail's ink rim; over it the white tail, hiding the border where they join.
    rim_ = make_child<Polygon2D>("TailRim");
    rim_->set_color(UiKit::INK);
    bubble_ = make_child<PanelContainer>();
    bubble_->set_name("Bubble");
    bubble_->add_theme_stylebox_override("panel", UiKit::box(UiKit::WHITE, BUBBLE_RADIUS, BUBBLE_BORDER, BUBBLE_PAD));
    bubble_->set_mouse_filter(MouseFilter::Ignore);
    auto* lines = bubble_->make_child<VBoxContainer>();
    lines->add_theme_constant_override("separation", 4.0f);
    lines->set_mouse_filter(MouseFilter::Ignore);
    name_ = lines->add_child(UiKit::label("", NAME_PX, UiKit::ACCENT));
    name_->set_autowrap(false);
    text_ = lines->add_child(UiKit::label("", TEXT_PX, UiKit::INK));
    text_->set_autowrap(true);
    tail_ = make_child<Polygon2D>("Tail");
    tail_->set_color(UiKit::WHITE);
    // Needs rim_, bubble_ and tail_ to exist already, so it comes after all three are made.
    hide_bubble_();

    column_ = make_child<MarginContainer>();
    column_->set_name("Answers");
    column_->set_margins(COLUMN_SIDE, 0.0f, COLUMN_SIDE, COLUMN_BOTTOM);
    stack_ = column_->make_child<VBoxContainer>();
    // Packs the purse and the buttons against the bottom of the column when the column is higher
    // than its content.
    stack_->set_alignment(BoxAlignment::End);
    stack_->add_theme_constant_override("separation", PURSE_GAP);
    purse_ = stack_->add_child(UiKit::outlined("", PURSE_PX, UiKit::WHITE));
    purse_->set_horizontal_alignment(HAlign::Center);
    purse_->hide();
    buttons_box_ = stack_->make_child<VBoxContainer>();
    buttons_box_->add_theme_constant_override("separation", ANSWER_GAP);
    column_->hide();
}

void EncounterPanel::on_enter_tree() {
    // Handles set by a creator win; the lookup fills only the empty ones. Records loaded before
    // the page enters the tree also stay, because load_records() sets loaded_.
    if (!run.get()) run = Handle<RunState>(UiKit::find_run(this));
    if (!voice.get()) voice = Handle<VoiceDirector>(UiKit::find_voice(this));
    if (!loaded_) load_data();
    set_process(true);
}

// ---- Data -----------------------------------------------------------------------------------

bool EncounterPanel::load_data(const std::string& path) { return load_records(UiKit::load_json(path), path); }

bool EncounterPanel::load_records(const OrderedDict& file, const std::string& origin) {
    // Set before anything is checked, so a failed load is not tried again when the page re-enters
    // the tree. The old records are dropped even if the new file brings none.
    loaded_ = true;
    records_.clear();
    order_.clear();
    const OrderedDict* list = dict::find(file, "encounters");
    // Only a non-empty object without the array is reported here; an empty or non-object result
    // returns false without a warning.
    if (file.is_object() && !file.empty() && !is_list_of(list))
        log_warning("EncounterPanel: " + origin + " has no array \"encounters\"");
    if (!is_list_of(list)) return false;
    for (const OrderedDict& item : *list) {
        if (!item.is_object()) continue;
        EncounterRecord rec = EncounterRecord::from_dict(item);
        if (rec.id.empty()) continue;
        // A repeated id keeps its first place in the order but takes the later content: a, b, a
        // gives the order a, b with the second a's record.
        if (!records_.count(rec.id)) order_.push_back(rec.id);
        const std::string id = rec.id;
        records_[id] = std::move(rec);  // a later record with the same id replaces the earlier one
    }
    return !records_.empty();
}

const EncounterRecord* EncounterPanel::find_(const std::string& id) const {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

bool EncounterPanel::has_encounter(const std::string& id) const { return find_(id) != nullptr; }

// Returns a copy, and a default record for an unknown id, so callers that must tell the two apart
// should ask has_encounter() first.
EncounterRecord EncounterPanel::get_encounter(const std::string& id) const {
    const EncounterRecord* r = find_(id);
    return r ? *r : EncounterRecord{};
}

std::string EncounterPanel::npc_kind(const std::string& id) const {
    const EncounterRecord* r = find_(id);
    return r ? r->npc : std::string();
}

std::vector<std::string> EncounterPanel::ids() const { return order_; }

int EncounterPanel::talk_count(const std::string& id) const {
    const EncounterRecord* r = find_(id);
    if (!r) return 0;
    const OrderedDict* talks = dict::find(r->data, "talks");
    return is_list_of(talks) ? static_cast<int>(talks->size()) : 0;
}

// Turns an entry into a line. The entry either holds the line itself or names one of the record's
// "lines" through "use"; a reference that matches nothing gives nullopt. A line needs a non-empty
// string id and a string text, though the text may be empty.
std::optional<EncounterLine> EncounterPanel::resolve_(const EncounterRecord& rec, const OrderedDict& entry) const {
    if (!entry.is_object()) return std::nullopt;
    const OrderedDict* e = &entry;
    if (const OrderedDict* use = dict::find(entry, "use"); use && use->is_string()) {
        e = nullptr;
        const std::string ref = use->get<std::string>();
        if (const OrderedDict* lines = dict::find(rec.data, "lines"); is_list_of(lines))
            for (const OrderedDict& l : *lines)  // the last entry with the id counts
                if (l.is_object() && dict::get_string(l, "id") == ref) e = &l;
        if (!e) return std::nullopt;
    }
    const OrderedDict* id = dict::find(*e, "id");
    const OrderedDict* text = dict::find(*e, "text");
    if (!id || !id->is_string() || !text || !text->is_string()) return std::nullopt;
    EncounterLine line;
    line.id = id->get<std::string>();
    line.text = text->get<std::string>();
    if (line.id.empty()) return std::nullopt;
    if (const OrderedDict* b = dict::find(*e, "bleep"); b && b->is_string()) line.bleep = b->get<std::string>();
    // Whatever is not exactly "hero" is spoken by the NPC.
    line.who = dict::get_string(*e, "who") == "hero" ? "hero" : "npc";
    return line;
}

// Entries that cannot be resolved are left out, so the result may be shorter than the list, or
// empty.
std::vector<EncounterLine> EncounterPanel::resolve_list_(const EncounterRecord& rec, const OrderedDict* list) const {
    std::vector<EncounterLine> out;
    if (!is_list_of(list)) return out;
    for (const OrderedDict& entry : *list)
        if (std::optional<EncounterLine> l = resolve_(rec, entry)) out.push_back(std::move(*l));
    return out;
}

// Picks one of the record's talks by variant, wrapping round, so growing visit counts cycle
// through them. A record without talks plays its whole "lines" list in order instead.
std::vector<EncounterLine> EncounterPanel::talk_lines(const std::string& id, int variant) const {
    const EncounterRecord* r = find_(id);
    if (!r) return {};
    const OrderedDict* talks = dict::find(r->data, "talks");
    if (is_list_of(talks) && !talks->empty()) {
        const int n = static_cast<int>(talks->size());
        // The second modulo keeps negative variants in range. With 3 talks, variant 4 gives index
        // 1, and -1 gives (-1 + 3) % 3 = 2.
        const OrderedDict& talk = (*talks)[static_cast<size_t>(((variant % n) + n) % n)];
        return resolve_list_(*r, dict::find(talk, "say"));
    }
    return resolve_list_(*r, dict::find(r->data, "lines"));
}

std::vector<EncounterLine> EncounterPanel::reply_lines(const std::string& id, const std::string& choice_id,
                                                       int variant) const {
    // The hero's own words come first, taken from the choice, then one alternative from "replies"
    // picked by variant. An alternative must itself be a list of entries; otherwise only the
    // hero's line remains.
    const EncounterRecord* r = find_(id);
    if (!r) return {};
    std::vector<EncounterLine> out;
    for (const EncounterChoice& c : r->choices) {
        if (c.id != choice_id) continue;
        // The line id is built from both ids: encounter "yard" with choice "yes" gives
        // "yard_c_yes". Voice data keyed by line id has to follow this pattern.
        out.push_back({"hero", str_printf("%s_c_%s", id.c_str(), c.id.c_str()), c.text, c.bleep});
    }
    const OrderedDict* replies = dict::find(r->data, "replies");
    const OrderedDict* alts = replies ? dict::find(*replies, choice_id) : nullptr;
    if (is_list_of(alts) && !alts->empty()) {
        const int n = static_cast<int>(alts->size());
        const std::vector<EncounterLine> more =
            resolve_list_(*r, &(*alts)[static_cast<size_t>(((variant % n) + n) % n)]);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// ---- Speaking -------------------------------------------------------------------------------

bool EncounterPanel::bleeping_() const {
    const VoiceDirector* v = voice.get();
    return v && v->bleep;
}

std::string EncounterPanel::shown_(const EncounterLine& line) const { return UiKit::pick(line_dict(line), bleeping_()); }

// Says one line and returns how long it should last in seconds, without the gap that next_line_()
// adds. It does not touch line_ or the queue, which is why present() can use it for a greeting
// that skip() will not cut.
double EncounterPanel::speak_(const EncounterLine& line, const EncounterRecord& rec) {
    const std::string shown = shown_(line);
    // Timed by the characters actually shown, so the bleeped variant may last differently from the
    // plain one. This estimate stands unless the voice gives a better one.
    double time = std::max(MIN_LINE_SEC, SEC_PER_CHAR * static_cast<double>(utf8::length(shown)));
    const bool hero = line.who == "hero";
    if (VoiceDirector* v = voice.get()) {
        VoiceLine vl;
        vl.id = line.id;
        vl.text = line.text;
        vl.bleep = line.bleep;
        vl.speaker = hero ? "hero" : rec.voice;
        vl.quiet = !hero;
        // The voice's duration is taken only when it accepted the line and that line is the
        // current one; otherwise current.duration would belong to some other line.
        if (v->speak(vl, "dialogue") && v->current.id == line.id) time = v->current.duration;
    }
    if (hero) {
        hide_bubble_();
    } else {
        // Remembered so that show_answers_() can bring the NPC's last words back above the
        // buttons, even if the hero spoke after them.
        last_npc_ = line;
        show_bubble_(rec.speaker, shown);
        if (Npc* n = npc.get()) n->speak(line.id, shown, time);
    }
    line_said.emit(hero ? "hero" : "npc", line.id);
    return time;
}

// Stops the voice only if it is on this panel's current line, so another speaker's line plays on.
// It leaves line_ set; callers clear or replace it afterwards, because the id is needed here.
void EncounterPanel::cut_line_() {
    if (line_.is_empty()) return;
    if (VoiceDirector* v = voice.get())
        if (v->current.id == line_.id) v->stop();
    if (Npc* n = npc.get()) n->hush();
}

// ---- The dialogue ---------------------------------------------------------------------------

void EncounterPanel::present(const std::string& id, bool wait_for_arrival) {
    // Checked before abort(), so an unknown id leaves a running dialogue as it was.
    const EncounterRecord* rec = find_(id);
    if (!rec) {
        log_warning(str_printf("EncounterPanel: unknown encounter %s", id.c_str()));
        return;
    }
    // Ends whatever is on screen without emitting chosen. It also clears current_id_ and the voice
    // hold, so both have to be set after it.
    abort();
    current_id_ = id;
    // The run state remembers meetings across runs of the game; the panel's own count keeps
    // the order without one.
    RunState* r = run.get();
    // The larger count wins: if the panel has seen 0 meetings and the run state 2, visit_ is 2 and
    // both counts become 3. The meeting counts from here on, even if it is aborted later.
    visit_ = std::max(visits_[id], r ? r->meetings[id] : 0);
    visits_[id] = visit_ + 1;
    if (r) r->meetings[id] = visit_ + 1;
    const std::vector<EncounterLine> talk = talk_lines(id, visit_);
    queue_.assign(talk.begin(), talk.end());
    outcome_.clear();
    last_npc_.reset();
    if (VoiceDirector* v = voice.get()) v->hold = true;
    show_self_();
    if (!wait_for_arrival) {
        // The phase is still Idle here; arrive() accepts that because current_id_ is already set.
        arrive();
        return;
    }
    phase_ = Phase::Approach;
    // The greeting is no current line: a skip or an abort leaves it be.
    if (std::optional<EncounterLine> greet = pick_callout_(*rec, "greets")) {
        // Greetings are the hero's whatever the data says, so no bubble appears while he is still
        // walking up.
        greet->who = "hero";
        speak_(*greet, *rec);
    }
}

void EncounterPanel::arrive() {
    // True once per present(): either the hero was walking up, or present() has just set the id
    // without waiting. Calls at other times change nothing.
    const bool waiting = phase_ == Phase::Approach || (phase_ == Phase::Idle && !current_id_.empty());
    if (!waiting) return;
    phase_ = Phase::Talk;
    set_mouse_filter(MouseFilter::Stop);
    // Gives the greeting, or other speech in progress, time to end before the first line;
    // advance() counts it down.
    silence_ = SILENCE_SEC;
}

void EncounterPanel::advance(double delta) {
    // Written this way round so that NaN is refused along with zero and negative steps.
    if (!(delta > 0.0)) return;
    // A negative value means no call-out is showing; silence_ uses the same convention.
    if (callout_left_ >= 0.0) {
        callout_left_ -= delta;
        if (callout_left_ <= 0.0) {
            callout_left_ = -1.0;
            if (phase_ == Phase::Idle) {
                line_ = {};
                hide_bubble_();
                hide_self_();
            }
        }
    }
    if (phase_ != Phase::Talk && phase_ != Phase::Reply) return;
    if (silence_ >= 0.0) {
        silence_ -= delta;
        const VoiceDirector* v = voice.get();
        // The wait ends when the voice falls silent or the time runs out, whichever comes first.
        // Without a voice it ends on the first step.
        if (silence_ > 0.0 && v && v->is_speaking()) return;
        silence_ = -1.0;
        next_line_();
        return;
    }
    line_left_ -= delta;
    if (line_left_ > 0.0) return;
    const VoiceDirector* v = voice.get();
    if (!line_.is_empty() && v && v->current.id == line_.id && v->is_audible()) {
        line_left_ = LINE_GAP;  // a voice longer than its text: test again shortly
        return;
    }
    next_line_();
}

void EncounterPanel::next_line_() {
    // Must run before line_ is cleared, since it finds the voice's line by line_.id.
    cut_line_();
    line_ = {};
    if (queue_.empty()) {
        // An empty queue is the only way out of Talk and Reply other than abort(): Talk leads to
        // the answers, Reply to the end.
        if (phase_ == Phase::Talk) show_answers_();
        else if (phase_ == Phase::Reply) finish_();
        return;
    }
    const EncounterRecord* rec = find_(current_id_);
    line_ = queue_.front();
    queue_.pop_front();
    line_left_ = (rec ? speak_(line_, *rec) : MIN_LINE_SEC) + LINE_GAP;
}

// Does not start the next line itself; it zeroes the running timer so that the next advance() with
// a positive step moves on. During the opening silence it ends only that wait and drops no line.
void EncounterPanel::skip() {
    if (phase_ != Phase::Talk && phase_ != Phase::Reply) return;
    if (silence_ >= 0.0) {
        silence_ = 0.0;
        return;
    }
    cut_line_();
    line_left_ = 0.0;
}

void EncounterPanel::skip_all() {
    // Stops at the answers when called in Talk and at the end when called in Reply. The step limit
    // bounds the loop even if a listener of chosen starts another dialogue at once.
    for (int i = 0; i < SKIP_ALL_STEPS && (phase_ == Phase::Talk || phase_ == Phase::Reply); ++i) {
        silence_ = -1.0;
        next_line_();  // cuts the current line first
    }
}

void EncounterPanel::show_answers_() {
    const EncounterRecord* rec = find_(current_id_);
    phase_ = Phase::Choice;
    if (last_npc_ && rec) show_bubble_(rec->speaker, shown_(*last_npc_));
    else hide_bubble_();
    RunState* r = run.get();
    const int purse = r ? r->coins : 0;
    if (rec && rec->show_coins && r) {
        purse_->set_text(str_printf("В кармане копеек: %d.", purse));
        purse_->show();
    } else {
        purse_->hide();
    }
    UiKit::clear(buttons_box_);
    answers_.clear();
    const bool bleep = bleeping_();
    const float min_h = panel_scale() > 1.0f ? ANSWER_H_SCALED : ANSWER_H;
    std::vector<EncounterChoice> choices = rec ? rec->choices : std::vector<EncounterChoice>{};
    bool any_enabled = false;
    // An answer is out of reach only if it costs something, a run state exists and the purse is
    // short. With 3 in the purse and costs 5 and 8 nothing is enabled, so the leave button is
    // added; one free answer prevents that. An empty choice list gets the button too.
    for (const EncounterChoice& c : choices) any_enabled = any_enabled || !(c.cost > 0 && r && purse < c.cost);
    if (!any_enabled) {
        // Nothing to tap would hold the hero here for good: he can always walk on.
        EncounterChoice leave;
        leave.id = "leave";
        leave.text = LEAVE_TEXT;
        choices.push_back(leave);
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        const EncounterChoice& c = choices[i];
        // Colour follows position, except that "leave" and "decline" stay paper. A bet, a refusal
        // and a third offer come out accent, paper, paper.
        glm::vec4 fill = i == 0 ? UiKit::ACCENT : i == 1 ? UiKit::GREEN : UiKit::PAPER;
        if (c.outcome == "leave" || c.outcome == "decline") fill = UiKit::PAPER;
        OrderedDict entry = {{"text", c.text}};
        if (c.bleep) entry["bleep"] = *c.bleep;
        std::string caption = UiKit::pick(entry, bleep);
        // Repeats the affordability test made above, so keep the two in step; otherwise every
        // button could be disabled with no way to leave.
        const bool short_of = c.cost > 0 && r && purse < c.cost;
        if (short_of) caption += str_printf("\nНе хватает копеек: нужно %d, в кармане %d.", c.cost, purse);
        TapButton* b = buttons_box_->add_child(UiKit::button(caption, fill, ANSWER_PX, min_h));
        b->set_disabled(short_of);
        b->reset_debounce();
        // Captured by value and used as the position in answers_, so buttons and answers must be
        // added in the same order.
        const int index = static_cast<int>(i);
        b->tapped.connect(this, [this, index] { tap_(index); });
        answers_.push_back({c, b});
    }
    column_->show();
    fit_answers_();
    UiKit::fade_in(column_, static_cast<float>(ANSWERS_FADE));
    choices_shown.emit(current_id_);
}

void EncounterPanel::tap_(int index) {
    // The phase changes to Reply on the first accepted tap, so a second tap in the same frame is
    // ignored.
    if (phase_ != Phase::Choice || index < 0 || index >= static_cast<int>(answers_.size())) return;
    const Answer& a = answers_[static_cast<size_t>(index)];
    if (!a.button || a.button->is_disabled()) return;
    // A copy, because answers_.clear() below destroys the element that a refers to.
    const EncounterChoice choice = a.choice;
    phase_ = Phase::Reply;
    outcome_ = choice.outcome;
    std::vector<EncounterLine> lines;
    const EncounterRecord* rec = find_(current_id_);
    // The added leave button has no entry in the record, so reply_lines() would not find its
    // words. Its hero line is built below from the button's text.
    const bool in_data = rec && std::any_of(rec->choices.begin(), rec->choices.end(),
                                            [&](const EncounterChoice& c) { return c.id == choice.id; });
    // Call-outs shift the variant as well as visits: visit 1 with 3 call-outs gives 4, which picks
    // index 1 of 3 alternatives.
    if (in_data) lines = reply_lines(current_id_, choice.id, visit_ + callouts_);
    else lines.push_back({"hero", str_printf("%s_c_%s", current_id_.c_str(), choice.id.c_str()), choice.text, {}});
    queue_.assign(lines.begin(), lines.end());
    answers_.clear();
    UiKit::clear(buttons_box_);
    purse_->hide();
    column_->hide();
    // The queue holds at least the hero's own line here, so the reply starts at once instead of
    // finishing.
    next_line_();
}

void EncounterPanel::finish_() {
    // Copied because current_id_ is cleared before the signal goes out.
    const std::string id = current_id_;
    const std::string outcome = outcome_.empty() ? std::string("leave") : outcome_;
    phase_ = Phase::Idle;
    current_id_.clear();
    line_ = {};
    queue_.clear();
    set_mouse_filter(MouseFilter::Ignore);
    hide_bubble_();
    release_hold_();
    hide_self_();
    // Emitted last, with the panel already idle and hidden, so a listener may call present() from
    // its handler without this method wiping the new dialogue.
    chosen.emit(id, outcome);
}

// Returns the panel to Idle from any phase and ends a call-out as well. chosen is not emitted, so
// whoever aborts has to handle the unfinished meeting.
void EncounterPanel::abort() {
    // Read before the phase and the timer are reset, as both are needed to know whether the page
    // was up.
    const bool was_shown = phase_ != Phase::Idle || callout_left_ >= 0.0;
    cut_line_();
    phase_ = Phase::Idle;
    current_id_.clear();
    queue_.clear();
    line_ = {};
    silence_ = -1.0;
    callout_left_ = -1.0;
    set_mouse_filter(MouseFilter::Ignore);
    release_hold_();
    hide_bubble_();
    answers_.clear();
    UiKit::clear(buttons_box_);
    purse_->hide();
    column_->hide();
    if (was_shown) hide_self_();
}

void EncounterPanel::release_hold_() {
    if (VoiceDirector* v = voice.get()) v->hold = false;
}

void EncounterPanel::show_self_() {
    const bool was = is_visible();
    Control::set_visible(true);
    // A hidden control is left out of layout: take the full view now, not next frame.
    if (!was) {
        update_from_anchors();
        fit_answers_();
    }
}

void EncounterPanel::hide_self_() {
    // Marks the panel's own hiding, so on_visibility_changed() does not take it for someone else
    // closing the page.
    hiding_ = true;
    Control::set_visible(false);
    hiding_ = false;
}

void EncounterPanel::on_visibility_changed() {
    if (hiding_ || is_visible()) return;
    // Hidden from outside: the dialogue or call-out ends here rather than running on unseen with
    // the voice still held.
    if (phase_ != Phase::Idle || callout_left_ >= 0.0) abort();
}

// ---- Call-outs ------------------------------------------------------------------------------

std::optional<EncounterLine> EncounterPanel::pick_callout_(const EncounterRecord& rec, const std::string& key) {
    const OrderedDict* list = dict::find(rec.data, key);
    if (!is_list_of(list) || list->empty()) return std::nullopt;
    // One counter serves all encounters and keys, and it grows even if the picked entry cannot be
    // resolved. With 3 hails and 2 meetings, the first call picks (1 + 2) % 3 = 0 and the next (2
    // + 2) % 3 = 1.
    callouts_ += 1;
    int seen = visits_.count(rec.id) ? visits_.at(rec.id) : 0;
    if (RunState* r = run.get())
        if (auto it = r->meetings.find(rec.id); it != r->meetings.end()) seen = std::max(seen, it->second);
    const size_t at = static_cast<size_t>(callouts_ + seen) % list->size();
    return resolve_(rec, (*list)[at]);
}

bool EncounterPanel::callout_(const std::string& id, const std::string& key) {
    // A running dialogue is never interrupted by a call-out.
    if (phase_ != Phase::Idle) return false;
    const EncounterRecord* rec = find_(id);
    if (!rec) return false;
    std::optional<EncounterLine> line = pick_callout_(*rec, key);
    if (!line) return false;
    cut_line_();  // a new call-out replaces the one showing
    line_ = *line;
    // Comes before speak_() because the bubble's width is taken from the panel's size, which may
    // be out of date while the page is hidden.
    show_self_();
    callout_left_ = speak_(line_, *rec) + CALLOUT_TAIL;
    return true;
}

bool EncounterPanel::hail(const std::string& id) { return callout_(id, "hails"); }

bool EncounterPanel::bye(const std::string& id) { return callout_(id, "byes"); }

// Any key of the record that holds a list of entries will do; an unknown key returns false.
bool EncounterPanel::shout(const std::string& id, const std::string& key) { return callout_(id, key); }

// ---- Queries --------------------------------------------------------------------------------

std::vector<std::string> EncounterPanel::shown_outcomes() const {
    // Empty outside the Choice phase, since tap_() and abort() clear the answers. get_buttons()
    // lists the same answers in the same order.
    std::vector<std::string> out;
    for (const Answer& a : answers_) out.push_back(a.choice.outcome);
    return out;
}

std::vector<TapButton*> EncounterPanel::get_buttons() const {
    std::vector<TapButton*> out;
    for (const Answer& a : answers_) out.push_back(a.button);
    return out;
}

std::string EncounterPanel::speech_text() const { return bubble_visible() ? text_->get_text() : std::string(); }

std::string EncounterPanel::speech_name() const {
    return bubble_visible() && name_->is_visible() ? name_->get_text() : std::string();
}

bool EncounterPanel::bubble_visible() const { return bubble_->is_visible(); }

CanvasRect EncounterPanel::bubble_rect() const {
    // Scaling does not change a control's own size, so the size on screen has to be multiplied
    // out. The position is relative to the panel.
    return {bubble_->get_position(), bubble_->get_size() * bubble_->get_scale()};
}

std::string EncounterPanel::purse_text() const {
    return column_->is_visible() && purse_->is_visible() ? purse_->get_text() : std::string();
}

CanvasRect EncounterPanel::answers_rect() const {
    return {column_->get_position(), column_->get_size() * column_->get_scale()};
}

float EncounterPanel::panel_scale() const {
    const glm::vec2 view = get_size();
    float k = UiKit::wide_scale(view);
    if (k > 1.0f && UiKit::is_handheld())
        k = std::max(k, lerpf(1.0f, view.y / UiKit::HAND_HUD_H, UiKit::wide_share(view)));
    return k;
}

// The area the bubble may use, in panel coordinates. In the narrow layout it runs from under the
// HUD to mid-height, above the answers; in the wide one it starts to the right of the answers
// column while that is showing.
CanvasRect EncounterPanel::safe_rect() const {
    const glm::vec2 size = get_size();
    const float k = panel_scale();
    const std::array<float, 4> insets = UiKit::safe_insets(this);
    const float top = std::min(insets[1], 160.0f);
    if (k <= 1.0f) {
        const float y0 = top + HUD_STRIP_BOTTOM;
        return {{EDGE, y0}, {std::max(0.0f, size.x - 2.0f * EDGE), std::max(0.0f, size.y * 0.5f - y0)}};
    }
    const float y0 = top + HUD_WIDE_TOP * k + size.y * 0.03f * UiKit::wide_share(size);
    // Keeps at least 100 units of height when the scaled HUD reaches down to the middle or past
    // it.
    const float y1 = std::max(size.y * 0.5f, y0 + 100.0f);
    float x0 = EDGE;
    if (column_->is_visible()) x0 = answers_rect().position.x + answers_rect().size.x + EDGE;
    return {{x0, y0}, {std::max(0.0f, size.x - EDGE - x0), y1 - y0}};
}

glm::vec2 EncounterPanel::anchor_point() const {
    // Used when there is no NPC in the tree, no camera, or the point lies behind the camera, where
    // a projection would be meaningless.
    const glm::vec2 fallback(get_size().x * 0.5f, get_size().y * 0.36f);
    const Npc* n = npc.get();
    if (!n || !n->is_inside_tree()) return fallback;
    const Camera3D* camera = Camera3D::get_current(get_tree());
    const glm::vec3 top = n->bubble_point();
    if (!camera || camera->is_position_behind(top)) return fallback;
    const UiRoot* ui = get_ui_root();
    const glm::vec2 window = camera->unproject_position(top);
    return (ui ? ui->window_to_view(window) : window) - get_global_position();
}

std::optional<CanvasRect> EncounterPanel::face_rect() const {
    const Npc* n = npc.get();
    if (!n || !n->is_inside_tree()) return std::nullopt;
    const Camera3D* camera = Camera3D::get_current(get_tree());
    const glm::vec3 top = n->bubble_point(), face = n->face_point();
    if (!camera || camera->is_position_behind(top) || camera->is_position_behind(face)) return std::nullopt;
    const UiRoot* ui = get_ui_root();
    auto at = [&](const glm::vec3& p) {
        const glm::vec2 w = camera->unproject_position(p);
        return (ui ? ui->window_to_view(w) : w) - get_global_position();
    };
    const glm::vec2 a = at(top), c = at(face);
    // The head: from the bubble point above the hair down as far again below the face's centre.
    const float r = std::max(8.0f, glm::length(c - a));
    return CanvasRect{{c.x - r, a.y}, {2.0f * r, (c.y - a.y) + r}};
}

// ---- The bubble -----------------------------------------------------------------------------

void EncounterPanel::show_bubble_(const std::string& name, const std::string& text) {
    const float k = panel_scale();
    name_->set_text(name);
    name_->set_visible(!name.empty());
    const float px = utf8::length(text) <= LONG_TEXT_CHARS ? TEXT_PX : LONG_TEXT_PX;
    text_->add_theme_font_size_override("font_size", px);
    text_->set_text(text);
    const Font* font = text_->get_theme_font();
    const float one_line = font ? font->measure(text, px) : 0.0f;
    // Divided by k because the width is set before scaling. In a view 1080 wide at k = 1 this is
    // min(760, 1024 - 64) = 760; at 700 wide it is 580.
    const float widest = std::min(TEXT_MAX_W, std::max(240.0f, get_size().x / k - 56.0f) - 64.0f);
    // Short texts get a box just wide enough, longer ones wrap at the widest allowed. On a narrow
    // view widest can drop to 176, below TEXT_MIN_W; the inner max keeps the bounds in order,
    // which std::clamp requires.
    const float width = std::ceil(std::clamp(one_line + 4.0f, TEXT_MIN_W, std::max(TEXT_MIN_W, widest)));
    text_->set_custom_minimum_size({width, 0.0f});
    bubble_->set_scale({k, k});
    bubble_->show();
    tail_->show();
    rim_->show();
    place_bubble_();
}

void EncounterPanel::hide_bubble_() {
    bubble_->hide();
    tail_->hide();
    rim_->hide();
}

// Runs every frame, as both the NPC and the camera may move. It wants the box centred above the
// anchor, then pushes it into the safe area, then off the face.
void EncounterPanel::place_bubble_() {
    if (!bubble_->is_visible()) return;
    const float k = panel_scale();
    bubble_->set_scale({k, k});
    const glm::vec2 need = bubble_->get_combined_minimum_size();
    bubble_->set_size(need);
    const glm::vec2 box = need * k;
    const glm::vec2 anchor = anchor_point();
    const CanvasRect safe = safe_rect();
    // With the anchor at (540, 700), a box of 400 by 160 and k = 1, the wished position is (340,
    // 506).
    glm::vec2 pos(anchor.x - box.x * 0.5f, anchor.y - ANCHOR_GAP * k - box.y);
    // Right and bottom first, so the left and top edges win when the box is larger.
    pos.x = std::min(pos.x, safe.position.x + safe.size.x - box.x);
    pos.y = std::min(pos.y, safe.position.y + safe.size.y - box.y);
    pos.x = std::max(pos.x, safe.position.x);
    pos.y = std::max(pos.y, safe.position.y);
    // Held down by the HUD over a near neighbour, the bubble would sit on his face: it steps
    // aside (toward the road first, where there is room), else below his chin.
    if (const std::optional<CanvasRect> face = face_rect(); face && overlaps(CanvasRect{pos, box}, *face)) {
        const float gap = 16.0f * k;
        const float lo_x = safe.position.x, hi_x = safe.position.x + safe.size.x - box.x;
        const float left = face->position.x - gap - box.x, right = face->position.x + face->size.x + gap;
        // A face in the right half of the view sends the bubble left first, and the other way
        // round. A side counts only if the whole box fits there within the safe area.
        const bool road_left = face->position.x + face->size.x * 0.5f > get_size().x * 0.5f;
        const float first = road_left ? left : right, second = road_left ? right : left;
        if (first >= lo_x && first <= hi_x)
            pos.x = first;
        else if (second >= lo_x && second <= hi_x)
            pos.x = second;
        else
            pos.y = std::max(pos.y, face->position.y + face->size.y + gap);
    }
    bubble_->set_position(pos);

    const float base = pos.y + box.y - 4.0f * k;
    // The tail's root stays 60 units from either end, clear of the rounded corners; a box too
    // narrow for that gets it in the middle. For a box from 340 to 740 and an anchor at x = 300,
    // the root is 400 and the tip stops at 310.
    const float lo = pos.x + 60.0f * k, hi = pos.x + box.x - 60.0f * k;
    const float root = lo <= hi ? std::clamp(anchor.x, lo, hi) : pos.x + box.x * 0.5f;
    const glm::vec2 tip(std::clamp(anchor.x, root - 90.0f * k, root + 90.0f * k),
                        std::clamp(anchor.y, base + 14.0f * k, base + 34.0f * k));
    tail_->set_polygon({{root - 22.0f * k, base - 4.0f * k}, {root + 22.0f * k, base - 4.0f * k}, tip});
    rim_->set_polygon({{root - 30.0f * k, base}, {root + 30.0f * k, base}, tip + glm::vec2(0.0f, 10.0f * k)});
}

// ---- The answers column ---------------------------------------------------------------------

void EncounterPanel::fit_answers_() {
    const glm::vec2 size = get_size();
    // Before the first layout there is no size to divide or place by; show_self_() and
    // on_process() call again later.
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const float k = panel_scale();
    const float share = UiKit::wide_share(size);
    const float w = k <= 1.0f ? UiKit::COLUMN_W : lerpf(UiKit::COLUMN_W, 900.0f, share);
    // Fresh answers know their wrapped height only once laid out at the column's width; measured
    // before that, the column would take the unwrapped height and push them below the window
    // until the next frame, where a tap or the dump finds them first.
    column_->set_size({w, 0.0f});
    column_->layout();
    column_->layout();
    const float need_h = column_->get_combined_minimum_size().y;
    // on_process() compares this with the column's current minimum height and fits again when it
    // changes.
    fitted_min_h_ = need_h;
    if (k <= 1.0f) {
        column_->set_scale({1.0f, 1.0f});
        column_->set_position({(size.x - w) * 0.5f, size.y * 0.5f});
        column_->set_size({w, size.y * 0.5f});
        return;
    }
    const bool hand = UiKit::is_handheld();
    const float top = size.y * (hand ? 0.38f : 0.33f);
    const float room = size.y - top;
    // Starts at the panel's scale and shrinks until the answers fit the room. At height 1000 on a
    // desktop the room is 670; a column needing 500 at k = 1.5 would take 750, so kc becomes 1.34.
    float kc = k;
    if (hand && need_h * kc > room && need_h > 0.0f) kc = std::max(UiKit::wide_scale(size), room / need_h);
    // Many answers with the shortfall line (an empty purse at the kiosk) still fit: smaller, not cut.
    if (need_h * kc > room && need_h > 0.0f) kc = room / need_h;
    const std::array<float, 4> insets = UiKit::safe_insets(this);
    const float left = std::max(size.x * HUD_WIDE_MARGIN, insets[0]) + HUD_EDGE_X * k;
    column_->set_scale({kc, kc});
    column_->set_position({left, top});
    // Divided by kc so that the scaled column fills the room exactly and its bottom meets the
    // bottom of the view.
    column_->set_size({w, room / kc});
}

// ---- Frame and input ------------------------------------------------------------------------

void EncounterPanel::on_process(double delta) {
    // When driven is set, whoever set it steps time through advance(); the layout below still
    // follows every frame.
    if (!driven) advance(delta);
    if (column_->is_visible() && column_->get_combined_minimum_size().y != fitted_min_h_) fit_answers_();
    place_bubble_();
}

void EncounterPanel::on_gui_input(const InputEvent& event) {
    // Only the press counts, so the release of the same touch does not skip a second line.
    if (event.type != InputEventType::ScreenTouch || !event.pressed) return;
    if (phase_ != Phase::Talk && phase_ != Phase::Reply) return;
    skip();
    accept_event();
}
