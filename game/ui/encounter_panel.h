// encounter_panel.h: EncounterPanel, the street dialogue of a story day (the root of the scene
// "scenes/ui/encounter"). A neighbour talks in the panel's own speech bubble, anchored on the
// 3D neighbour; the hero answers with one of a few buttons (some cost coins); the hero's
// answer and the neighbour's reply are spoken; then `chosen` hands the answer's outcome to
// the day run. Outside a dialogue it plays one-off call-outs: hails, byes and the street
// events' shouts ("wins", "fails").
// Owns the encounter data "data/encounters_1985.json" (an object whose `encounters` is an
// array of records), read when the panel enters the tree. Decides nothing of the game: the
// outcome ids (OUTCOMES) are passed on unread.
// Contract: a full-screen control, hidden at first, that updates while the game is paused;
// with `driven` set its owner calls advance() once a frame instead. `run`, `voice` and `npc`
// may be missing or freed at any time; each is tested before use. While a dialogue runs
// (arrive() to the end) the panel takes every pointer press over the whole screen; a touch
// press in the talk or the reply skips the current line. Hiding the panel from outside drops
// the dialogue without `chosen` (abort). The voice's hold is set while a dialogue lasts and
// released by every abort. Visit and call-out counts live as long as the panel.
// Units: view units, seconds. Main thread only.
#pragma once
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Label;
class MarginContainer;
class Npc;
class PanelContainer;
class Polygon2D;
class RunState;
class TapButton;
class VBoxContainer;
class VoiceDirector;

// One answer of an encounter record.
struct EncounterChoice {
    std::string id;
    std::string text;  // the caption, and what the hero says
    std::optional<std::string> bleep;
    std::string outcome = "leave";
    int cost = 0;  // coins; only enables or disables the button for the drinks
};

// One encounter of the data file; every key read with a default. `data` keeps the whole
// record for its lines (talks, lines, replies and the call-out lists).
struct EncounterRecord {
    std::string id;  // empty: no record
    std::string npc;
    double side = 1.0;  // below 0 the neighbour stands left of the walk
    std::string voice = "npc";
    std::string speaker;
    bool show_coins = false;
    std::vector<EncounterChoice> choices;
    OrderedDict data = OrderedDict::object();

    bool is_empty() const { return id.empty(); }
    static EncounterRecord from_dict(const OrderedDict& d);
};

// A line resolved from the data.
struct EncounterLine {
    std::string who;  // "hero" or "npc"
    std::string id;
    std::string text;
    std::optional<std::string> bleep;
    bool is_empty() const { return id.empty(); }
};

class EncounterPanel : public Control {
public:
    enum class Phase { Idle, Approach, Talk, Choice, Reply };

    static constexpr const char* DATA_PATH = "data/encounters_1985.json";
    static constexpr double SILENCE_SEC = 3.0;   // the longest wait for a quiet voice after arrival
    static constexpr double LINE_GAP = 0.3;      // after each line, and each re-test of a long voice
    static constexpr double CALLOUT_TAIL = 0.4;  // a call-out's bubble stays this much longer
    static constexpr double MIN_LINE_SEC = 1.2;
    static constexpr double SEC_PER_CHAR = 0.06;
    static constexpr double ANSWERS_FADE = 0.15;
    static constexpr int SKIP_ALL_STEPS = 64;
    static constexpr float ANSWER_PX = 48.0f;
    static constexpr float ANSWER_H = 150.0f;
    static constexpr float ANSWER_H_SCALED = 132.0f;  // on a panel scaled above 1
    static constexpr float PURSE_PX = 42.0f;
    // The HUD's top strip (EDGE_TOP + STRIP_H), and on a wide view the bottom of its centre
    // backing under the rage bar (EDGE_TOP - 6 + the stack down to the rage bar + 4), in HUD
    // units: the bubble stands below them.
    static constexpr float HUD_STRIP_BOTTOM = 416.0f;
    static constexpr float HUD_WIDE_TOP = 280.0f;
    static constexpr float HUD_WIDE_MARGIN = 0.022f;  // share of the width
    static constexpr float HUD_EDGE_X = 44.0f;
    static const std::vector<std::string>& OUTCOMES();

    EncounterPanel();
    ~EncounterPanel() override;
    const char* get_class_name() const override { return "EncounterPanel"; }

    // A dialogue ended after its reply lines: encounter id, the chosen answer's outcome.
    Signal<std::string, std::string> chosen;
    // Every line the panel speaks: "hero" or "npc", the line id.
    Signal<std::string, std::string> line_said;
    Signal<std::string> choices_shown;

    bool driven = false;  // the owner calls advance(); the panel does not step itself
    Handle<RunState> run;        // looked up as `Run` on entering the tree when unset
    Handle<VoiceDirector> voice;  // looked up as `Voice` likewise
    Handle<Npc> npc;             // mouths the lines and anchors the bubble

    // --- the dialogue (each returns at once; the lines unfold in advance) ---
    void present(const std::string& id, bool wait_for_arrival = false);
    void arrive();
    void advance(double delta);
    void skip();
    void abort();
    // Runs through the remaining lines at once until the answers show or the dialogue ends.
    void skip_all();

    // --- call-outs, only while no dialogue is open ---
    bool hail(const std::string& id);
    bool bye(const std::string& id);
    bool shout(const std::string& id, const std::string& key);

    // --- the data ---
    bool load_data(const std::string& path = DATA_PATH);
    // The same from a parsed file (`origin` names it in warnings).
    bool load_records(const OrderedDict& file, const std::string& origin);
    bool has_encounter(const std::string& id) const;
    EncounterRecord get_encounter(const std::string& id) const;
    std::string npc_kind(const std::string& id) const;
    std::vector<std::string> ids() const;
    int talk_count(const std::string& id) const;
    std::vector<EncounterLine> talk_lines(const std::string& id, int variant) const;
    std::vector<EncounterLine> reply_lines(const std::string& id, const std::string& choice_id, int variant) const;

    // --- state ---
    Phase get_phase() const { return phase_; }
    const std::string& get_current_id() const { return current_id_; }
    bool is_open() const { return phase_ != Phase::Idle; }
    bool is_choosing() const { return phase_ == Phase::Choice; }
    bool is_calling_out() const { return callout_left_ >= 0.0; }
    std::vector<std::string> shown_outcomes() const;
    std::vector<TapButton*> get_buttons() const;
    const EncounterLine& current_line() const { return line_; }
    std::string speech_text() const;
    std::string speech_name() const;
    bool bubble_visible() const;
    CanvasRect bubble_rect() const;  // panel coordinates, scaled
    // The talking neighbour's head on screen (panel coordinates); none without him or a camera.
    std::optional<CanvasRect> face_rect() const;
    std::string purse_text() const;  // empty while hidden
    CanvasRect answers_rect() const;  // panel coordinates, scaled
    CanvasRect safe_rect() const;
    glm::vec2 anchor_point() const;
    float panel_scale() const;  // k

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;
    void on_gui_input(const InputEvent& event) override;
    void on_resized() override { fit_answers_(); }
    void on_visibility_changed() override;

private:
    struct Answer {
        EncounterChoice choice;
        TapButton* button = nullptr;
    };
    const EncounterRecord* find_(const std::string& id) const;
    std::optional<EncounterLine> resolve_(const EncounterRecord& rec, const OrderedDict& entry) const;
    std::vector<EncounterLine> resolve_list_(const EncounterRecord& rec, const OrderedDict* list) const;
    std::optional<EncounterLine> pick_callout_(const EncounterRecord& rec, const std::string& key);
    bool callout_(const std::string& id, const std::string& key);
    bool bleeping_() const;
    std::string shown_(const EncounterLine& line) const;
    double speak_(const EncounterLine& line, const EncounterRecord& rec);
    void cut_line_();
    void next_line_();
    void show_answers_();
    void tap_(int index);
    void finish_();
    void show_bubble_(const std::string& name, const std::string& text);
    void hide_bubble_();
    void place_bubble_();
    void fit_answers_();
    void show_self_();
    void hide_self_();
    void release_hold_();
    void build_();

    std::map<std::string, EncounterRecord> records_;
    std::vector<std::string> order_;
    std::map<std::string, int> visits_;
    int callouts_ = 0;

    Phase phase_ = Phase::Idle;
    std::string current_id_;
    int visit_ = 0;
    std::deque<EncounterLine> queue_;
    EncounterLine line_;
    double line_left_ = 0.0;
    double silence_ = -1.0;
    double callout_left_ = -1.0;
    std::optional<EncounterLine> last_npc_;
    std::string outcome_;
    std::vector<Answer> answers_;
    bool hiding_ = false;
    bool loaded_ = false;
    float fitted_min_h_ = -1.0f;

    PanelContainer* bubble_ = nullptr;
    Label* name_ = nullptr;
    Label* text_ = nullptr;
    Polygon2D* tail_ = nullptr;
    Polygon2D* rim_ = nullptr;
    MarginContainer* column_ = nullptr;
    VBoxContainer* stack_ = nullptr;
    Label* purse_ = nullptr;
    VBoxContainer* buttons_box_ = nullptr;
};
