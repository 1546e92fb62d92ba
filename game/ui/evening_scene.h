// evening_scene.h: EveningScene (`scenes/ui/evening`), the evening after a story day that
// reached its end: five pages over a night backdrop that takes every press. Pages 0 to 2 are
// the picture pages (at the table, in the kitchen, in bed: FRAMES) with the painted picture
// (EveningFrame), a narration from data/evenings_1985.json spoken as the page's line, and a
// household remark shown under it and, when the entry names its voice, spoken right after;
// page 3 is the day's summary with the stars and grade, the stat points and the skill picks;
// page 4 the pockets, the purse and the stick kept in the shed, with "Сарай и покупки"
// (shed_pressed) and "Спать" (finished).
// Contract: made once by the main screen, hidden until play(); it keeps working while the game
// is paused. The run state and the voice director are given by the creator or looked up as
// `Run` and `Voice` on entering the tree; either may be missing (nothing is spoken, saved,
// spent or kept without them). Every showing of a page rebuilds it from the summary and the
// run state. A stat point, a skill pick and a kept stick are written to the profile at once,
// so quitting on a page loses nothing; finishing writes it once more. A touch press anywhere
// cuts the page's line (the household remark follows) or the remark. The voice director's
// line_ended drives the remark; the scene has no timers. Main thread only; sizes in view units.
// The three pages' builders live in evening_scene.cpp (pages and narration),
// evening_summary.cpp (page 3) and evening_pockets.cpp (page 4).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "game/meta/run_state.h"
#include "game/voice/voice_director.h"

class EveningFrame;
class GridContainer;
class HBoxContainer;
class Label;
class PanelContainer;
class SkillCard;
class StarRow;
class StickCard;
class TapButton;
class VBoxContainer;

class EveningScene : public Control {
public:
    static constexpr std::array<std::string_view, 3> FRAMES{"table", "kitchen", "bed"};
    static constexpr int PAGE_SUMMARY = 3;
    static constexpr int PAGE_POCKETS = 4;
    static constexpr int VARIANTS = 5;  // evenings rotate in five with the day number
    static constexpr const char* DATA_PATH = "data/evenings_1985.json";
    static constexpr glm::vec4 REMARK{0.8f, 0.82f, 0.92f, 1.0f};
    static constexpr glm::vec4 REMARK_BACK{0.06f, 0.05f, 0.09f, 0.78f};  // behind the remark
    static constexpr glm::vec4 TABLE_BROWN{0.55f, 0.38f, 0.24f, 1.0f};

    struct StatInfo {
        std::string_view id;
        std::string_view name;
        std::string_view does;  // empty for terpila: its text is built apart
    };
    static const std::array<StatInfo, 4> STAT_INFO;
    struct SummaryRow {
        std::string_view key;
        std::string_view label;
    };
    static const std::array<SummaryRow, 4> SUMMARY_ROWS;

    EveningScene();
    const char* get_class_name() const override { return "EveningScene"; }

    Signal<> finished;
    Signal<> shed_pressed;
    Signal<int> page_changed;
    Signal<std::string> skill_picked;

    // The collaborators; set before entering the tree to skip the lookups.
    void set_run(RunState* r) { run_ = Handle<RunState>(r); }
    void set_voice(VoiceDirector* v);
    RunState* get_run() const { return run_.get(); }
    VoiceDirector* get_voice() const { return voice_.get(); }

    int page = -1;  // -1 while closed

    void play(const DaySummary& summary);
    void advance();
    void back();
    void skip_line();
    // Fills the pockets page again while it is on show: the shed opened over it spends the
    // coins and fills the shed, which the purse and the keep cards show. Nothing on other pages.
    void refresh_pockets();
    // "hero" while the page's own line is current, "house" while a remark ("_bg") is, else "".
    std::string speaking() const;
    int variants(std::string_view kind) const;
    int get_variant() const { return variant_; }
    const DaySummary& get_summary() const { return summary_; }
    // Reads the evenings file again (also done on entering the tree).
    void load_evenings(std::string_view path = DATA_PATH);
    // The same from a file already parsed (anything but an object reads as empty).
    void load_evenings_from(OrderedDict file);

    // A stat's effect now and with one more point.
    static std::string upgrade_text(const RunState* with_run, std::string_view id);

    // --- queries (the controls and texts of the pages) ---
    TapButton* get_next_button() const { return next_button_; }
    std::string narration_text() const;
    std::string background_text() const;
    TapButton* get_pockets_button() const { return pockets_button_; }
    TapButton* get_sleep_button() const { return sleep_button_; }
    TapButton* get_shed_button() const { return shed_button_; }
    TapButton* get_stat_button(std::string_view stat) const;
    SkillCard* get_skill_card(std::string_view skill) const;
    StickCard* get_keep_card(std::string_view id) const;
    std::string stars_text() const;
    bool stars_shown() const;
    int stars_drawn() const;
    std::string growth_text() const;
    std::string points_text() const;
    bool skills_shown() const { return skills_on_; }
    std::string skill_head_text() const;
    glm::vec4 skill_head_color() const;
    std::string figure_text(std::string_view key) const;  // the value shown for a summary row
    std::string keep_text() const;
    std::string purse_text() const;
    // The grouped finds (and `coin` for the coins earned), in the order they came.
    std::vector<std::pair<std::string, int>> pocket_items() const;
    // The words under each find tile, in order ("Сегодня карманы пустые." alone when none).
    std::vector<std::string> pocket_words() const;
    EveningFrame* get_frame() const { return frame_; }
    const std::string& get_said_id() const { return said_id_; }
    bool has_waiting_remark() const { return waiting_.has_value(); }
    const std::string& get_armed_skill() const { return armed_; }

protected:
    void on_enter_tree() override;

private:
    // evening_scene.cpp
    void build_();
    void build_picture_layer_();
    void show_page_(int index);
    void show_picture_page_(int index);
    void finish_();
    void on_line_ended_(const std::string& id);
    const OrderedDict* entry_for_(std::string_view kind) const;
    bool bleeping_() const;
    // evening_summary.cpp
    void build_summary_layer_();
    void fill_summary_();
    void refresh_stats_();
    void refresh_skills_();
    void tap_stat_(const std::string& id);
    void tap_skill_(const std::string& id);
    // evening_pockets.cpp
    void build_pockets_layer_();
    void fill_pockets_();
    void refresh_keep_();
    void tap_keep_(const std::string& id);

    Handle<RunState> run_;
    Handle<VoiceDirector> voice_;
    ObjectId voice_bound_ = null_object_id;
    OrderedDict evenings_ = OrderedDict::object();
    DaySummary summary_;
    int variant_ = 0;
    std::string said_id_;
    std::optional<VoiceLine> waiting_;
    std::string armed_;
    std::string skill_line_;
    bool skills_on_ = false;

    // The layers and their parts.
    Control* picture_layer_ = nullptr;
    Control* summary_layer_ = nullptr;
    Control* pockets_layer_ = nullptr;
    EveningFrame* frame_ = nullptr;
    Label* narration_ = nullptr;
    Label* remark_ = nullptr;
    PanelContainer* remark_back_ = nullptr;  // the remark's backing, shown with it
    TapButton* next_button_ = nullptr;

    std::vector<Label*> figure_labels_;
    std::vector<Label*> figure_values_;
    Control* star_line_ = nullptr;
    StarRow* star_row_ = nullptr;
    Label* stars_label_ = nullptr;
    Label* growth_ = nullptr;
    Label* points_ = nullptr;
    std::vector<TapButton*> stat_buttons_;
    Label* skill_head_ = nullptr;
    HBoxContainer* skill_row_ = nullptr;
    std::vector<SkillCard*> skill_cards_;
    TapButton* pockets_button_ = nullptr;

    Control* tiles_ = nullptr;
    Label* purse_ = nullptr;
    Label* keep_head_ = nullptr;
    VBoxContainer* keep_cards_ = nullptr;
    std::vector<StickCard*> keep_card_list_;
    TapButton* shed_button_ = nullptr;
    TapButton* sleep_button_ = nullptr;
};
