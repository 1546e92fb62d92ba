// play_watch.h: PlayWatch, which turns play into the statistics events: the start of a play
// session, the start and end of every day (story day, zen walk, daily run) and stretch, the
// first swipe of a session, fork choices, encounter outcomes and the place the player left
// from. Every event goes to Telemetry::event, which drops everything while statistics are off.
// Contract: a plain node, made only by the telemetry node as its child "PlayWatch"; main
// thread only. With auto_find it binds itself: the app-wide `Run` once on entering the tree
// (a `Run` added later is never bound), and every DayDirector, TitleScreen and DailyPanel
// that enters the tree afterwards or stood there before (found by class name; a director
// one idle moment later, once it has built its strike player). A missing object only changes
// a value to its fallback; nothing fails. Bookkeeping is process-local, nothing is stored.
// Times: monotonic milliseconds inside, seconds (to 0.1) on the wire.
#pragma once
#include <map>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"

class Control;
class DayDirector;
class RunState;
class WeedStalk;

class PlayWatch : public Node {
public:
    PlayWatch();
    const char* get_class_name() const override { return "PlayWatch"; }

    Handle<DayDirector> director;
    Handle<RunState> run;
    Handle<Control> title;       // the title screen; only its visibility is read
    Handle<Control> daily_page;  // the daily page; likewise
    bool auto_find = true;

    // Takes a run state and a director (each when given and new) and listens to them; binding
    // the same objects again changes nothing.
    void bind(DayDirector* new_director, RunState* new_run);
    // Sends play_session_start once per session number, while statistics are on.
    void tell_session();
    // Re-arms the first swipe, then announces the session (a resume began a new one).
    void new_session();
    // Sends quit_point with the current place.
    void tell_quit_point();
    // "title", "daily_page", "day", "encounter", "boss", "evening" or "day_over".
    std::string where() const;

    bool is_day_open() const { return day_open_; }

protected:
    void on_enter_tree() override;

private:
    void look_at_(Node* node);
    void bind_director_later_(DayDirector* found);
    void begin_day_();
    void close_stretch_(const std::string& how);
    void close_day_(bool ok, const std::string& why);

    // Signal handlers.
    void on_stretch_started(int index);
    void on_day_finished();
    void on_day_lost(std::string reason);
    void on_run_left(std::string left_mode);
    void on_swipe_started(glm::vec2 at);
    void on_fork_taken(int side, std::string path);
    void on_encounter_shown(std::string id);
    void on_encounter_done(std::string id, std::string outcome);
    void on_boss_started();
    void on_burned(WeedStalk* weed);
    void on_node_added(Node* node);

    // Values read from the run and the director, with their fallbacks.
    std::string mode_() const;
    std::string path_() const;
    std::string stick_state_() const;
    std::string stick_id_() const;
    int stars_() const;
    bool setting_(const char* key, bool fallback) const;
    int run_int_(int RunState::*field) const;

    std::string where_ = "title";
    bool day_open_ = false;
    int day_ = 0;
    int64_t day_start_ = 0;
    std::map<std::string, int> tries_;
    std::string try_key_;
    bool boss_ = false;
    int stretch_ = -1;
    int64_t stretch_start_ = 0;
    int score0_ = 0, cuts0_ = 0, clean0_ = 0;
    int stretch_burns_ = 0;
    bool first_swipe_told_ = false;
    int session_told_ = 0;
};
