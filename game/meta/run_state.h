// run_state.h: RunState, the one run state of the game: the app-wide object `Run` that holds
// the player's profile and the state of the running day (a story day, a zen walk or a daily
// run), answers queries about them and announces every change by signal.
// Contract: main thread only. It has no per-frame update: the day director calls tick() once
// per step while a day is in play. Signals are emitted synchronously inside the operation
// that changes the state, after the change, in the order documented per operation; no
// listener is required. Fields are plain members so the pages, the director, the statistics
// and the profile writer read them directly; `score` must only be changed through add_score.
// Units: seconds of game time (tick, buffs, rage, cooldowns), real seconds where named.
// The implementation is split by subject: run_state.cpp (the day, scoring, combo, rage,
// burns, coins, stretches), run_state_sticks.cpp (the stick in hand), run_state_growth.cpp
// (finds, buffs, experience, stats, skills), run_state_day_end.cpp (the day end, the shop and
// the mid-day resume point), run_state_daily.cpp (zen tallies, date keys, daily runs) and
// run_state_profile.cpp (the profile file, its migration and the settings). While in the
// tree of a running app it adds its fields to the headless driver's --dump under "run".
// The profile lives in the user data folder `files` (load_profile binds the process-wide one
// when none was given; before that, save() writes nothing); every save is an atomic
// replace, so a failed write leaves the old profile whole.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/dict.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "game/items/sticks.h"

class UserFiles;
#include "game/shared/hit_result.h"
#include "game/shared/stick_stats.h"

// What end_day returns for the evening and day-over pages.
struct DaySummary {
    bool ok = false;
    int day_index = 0;
    int score = 0;
    int cuts = 0;
    int clean_cuts = 0;
    int best_combo = 0;
    int burns = 0;
    int max_burns = 0;
    int sticks_broken = 0;
    int sticks_found = 0;
    int coins = 0;
    int coins_earned = 0;
    int xp_gained = 0;
    int levels_gained = 0;
    int level = 1;
    int stat_points = 0;
    int skill_picks = 0;
    bool record = false;
    int stars = 0;
    int stars_max = 0;
    std::vector<int> stretch_stars;
    int grade = 0;
    std::vector<std::string> finds;
    std::vector<std::string> day_sticks;
    std::string kept;  // empty: none
    int finds_lost = 0;
    int sticks_lost = 0;
};

// A zen walk's tally (bank_zen, end_zen).
struct ZenTally {
    int cuts = 0;
    int best_streak = 0;
    int total = 0;
    int record_streak = 0;
};

// One stored daily result.
struct DailyRecord {
    int score = 0;
    int cuts = 0;
    int clean_cuts = 0;
    int burns = 0;
    int best_combo = 0;
    bool stick = false;
    bool ok = false;
    Dict to_dict() const;
    // Counts at least 0, the switches as booleans; a non-object gives the empty record.
    static DailyRecord from_dict(const Dict& d);
    bool operator==(const DailyRecord& o) const = default;
};

// What end_daily returns.
struct DailyResult {
    DailyRecord record;
    std::string key;
    bool counted = false;
    int place = 0;  // 0: nothing stored for key
    int days = 0;   // stored days
};

class RunState : public Node {
public:
    // Play modes.
    static constexpr std::string_view MODE_DAY = "day";
    static constexpr std::string_view MODE_ZEN = "zen";
    static constexpr std::string_view MODE_DAILY = "daily";

    // Scoring, rage, stretches and grades.
    static constexpr std::array<int, 3> COMBO_STEPS{10, 25, 50};
    static constexpr int CLEAN_FACTOR = 2;
    static constexpr int RAGE_CLEAN_CUTS = 8;
    static constexpr double RAGE_SEC = 3.0;       // game seconds a full active gauge drains in
    static constexpr double RAGE_REAL_SEC = 5.0;  // real seconds on screen (game time runs at 0.6)
    static constexpr int STRETCH_COINS = 0;
    static constexpr double STAR_PAR_SHARE = 0.6;
    static constexpr double GRADE_FIVE = 0.85;
    static constexpr double GRADE_FOUR = 0.65;
    static constexpr double GRADE_THREE = 0.4;
    static constexpr int BASE_MAX_BURNS = 5;
    static constexpr int START_COINS = 6;

    // The stick in hand.
    static constexpr std::string_view DEFAULT_STICK = "hazel_switch";
    static constexpr int STUB_HP = 1;
    static constexpr int MAX_SPARES = 2;
    static constexpr double STAT_FULL_MULT = 0.3;
    static constexpr double TAPE_POWER_MULT = 1.15;
    static constexpr double MAX_POWER_SHIFT = 1.4;
    static constexpr double BASE_ANGLE_DEG = 20.0;
    static constexpr double STAT_FULL_ANGLE_DEG = 10.0;
    static constexpr double TAR_ANGLE_MULT = 1.1;
    static constexpr int STAT_FULL_ABSORB = 250;  // per mille of damage at a full stat

    // Finds, buffs, experience, stats and skills.
    static constexpr double TAR_SEC = 60.0;
    static constexpr double SODA_SEC = 20.0;
    static constexpr double SODA_WALK_MULT = 1.3;
    static constexpr int SODA_COST = 3;
    static constexpr int KVASS_COST = 6;
    static constexpr int WATER_COST = 1;
    static constexpr double APPLE_BELLY_SEC = 60.0;
    static constexpr int XP_CUT = 1;
    static constexpr int XP_CLEAN = 2;
    static constexpr int XP_STAR = 3;
    static constexpr int XP_MEETING = 10;
    static constexpr int XP_EVENT_WON = 15;
    static constexpr int XP_BET_WON = 20;
    static constexpr int XP_DAY_DONE = 30;
    static constexpr int LEVEL_STEP = 100;
    static constexpr int STAT_MAX = 10;
    static constexpr std::array<double, 11> STAT_CURVE{0.0, 0.2, 0.37, 0.5, 0.6, 0.68, 0.76, 0.83, 0.89, 0.95, 1.0};
    static constexpr int STAT_FULL_BURNS = 2;
    static constexpr int SKILL_EVERY = 3;
    static constexpr int SKILL_FROM_DAY = 2;
    static constexpr double SPIN_COOLDOWN_SEC = 30.0;
    static constexpr double TAPE_HEAL_SHARE = 0.5;
    static constexpr double STARE_RAID_MULT = 2.0;
    static constexpr double STARE_GEESE_MULT = 0.65;
    static constexpr std::array<std::string_view, 4> STAT_IDS{"rezkost", "dur", "glazomer", "terpila"};
    static constexpr std::array<std::string_view, 3> SKILL_IDS{"spin", "tape", "stare"};

    // The shop.
    static constexpr int STICK_PRICE = 50;
    static constexpr int PLASTER_PRICE = 5;
    static constexpr int MAX_PLASTERS = 2;
    static constexpr int SPARE_PRICE = 10;

    // Zen and daily runs.
    static constexpr int MODES_FROM_DAYS_DONE = 1;
    static constexpr int DAILY_KEEP_DAYS = 14;
    static constexpr int DAY_SEC = 86400;

    // The profile file.
    static constexpr int FORMAT = 10;
    static constexpr std::string_view PROFILE_NAME = "profile.json";
    static constexpr int OLD_LEVEL_FIRST_COST = 60;
    static constexpr int OLD_LEVEL_STEP = 200;
    // Stored levels above this are read as this, so a hostile file cannot stall relevelling.
    static constexpr int MAX_LEVEL = 100000;
    static constexpr int ORIENT_WIDE = 0;
    static constexpr int ORIENT_TALL = 1;
    // The settings and their defaults, in order; a default's JSON type is the setting's kind
    // (boolean: a switch, integer: 0 or 1, real: 0..1, `grass` 0.5..1).
    static const std::vector<std::pair<std::string, Dict>>& setting_defaults();

    // One running buff.
    struct Buff {
        double left = 0.0;   // seconds left
        double total = 0.0;  // seconds it started with
    };

    // The last scored stretch.
    struct StretchRecord {
        int points = 0;      // score gained in the stretch (negative when fines outweigh gains)
        int par = 0;
        int burned = 0;      // burns taken in the stretch (heals can make it negative)
        int cuts = 0;
        int clean = 0;
        int best_combo = 0;
        int coins = 0;       // coins paid for the stretch
        std::string stick;   // "none", "stub", "cracked" or "whole" at that moment
    };

    RunState();
    const char* get_class_name() const override { return "RunState"; }

    // ---- Signals ----------------------------------------------------------------------
    Signal<> score_changed;
    Signal<int, int> combo_changed;  // combo, multiplier
    Signal<int> burns_changed;       // burns
    Signal<> stick_changed;
    Signal<> xp_changed;
    Signal<int> level_up;            // the new level
    Signal<> buff_changed;
    Signal<std::string> day_lost;    // "burns" or "no_stick"
    Signal<> rage_started;
    Signal<> rage_ended;
    Signal<> coins_changed;
    Signal<> skills_changed;
    Signal<std::string> skill_used;                // "spin", "tape" or "stare"
    Signal<std::string, std::string> stick_found;  // id, how: "found", "bought", "bet", "swap"
    Signal<std::string> find_taken;                // find kind
    Signal<int, int, int> stretch_scored;          // index, stars, coins
    Signal<> belly_ache;
    Signal<int> plaster_used;                      // plasters left today
    Signal<std::string, Dict> setting_changed;     // key, the cleaned value

    // ---- The running day ------------------------------------------------------------
    std::string mode{MODE_DAY};
    int day_index = 0;
    int stretch_index = 0;
    bool day_running = false;
    int score = 0;           // never below 0; change it through add_score
    int combo = 0;
    int best_combo = 0;
    int cuts = 0;
    int clean_cuts = 0;
    int burns = 0;           // burns carried now: a find heals them
    int day_stings = 0;      // burns taken this run, healed or not: what the day's summary counts
    int max_burns = BASE_MAX_BURNS;
    double rage = 0.0;       // gauge 0..1
    bool rage_active = false;
    std::vector<int> stretch_stars;
    int day_xp = 0;
    int day_coins = 0;
    std::optional<StretchRecord> last_stretch;  // none before the first scored stretch

    StickStats stick;                    // in hand, without hp; empty when there is none
    int stick_hp = 0;
    std::vector<StickStats> spare_sticks;  // each with hp; the first comes into hand next
    int sticks_broken = 0;
    int sticks_found = 0;
    std::vector<std::string> day_sticks;
    std::string kept_today;              // empty: none

    std::map<std::string, Buff> buffs;
    std::vector<std::string> day_finds;
    double spin_left = 0.0;
    bool tape_used = false;
    bool tape_power = false;

    std::string daily_key;
    bool daily_counted = false;

    // ---- The profile (persistent) ---------------------------------------------------
    int level = 1;
    int xp = 0;              // toward the next level
    int stat_points = 0;
    std::map<std::string, int> stats;    // stat id -> points; read through stat()
    std::vector<std::string> skills;     // in the order picked
    int skill_picks = 0;
    std::vector<std::string> shed{std::string(DEFAULT_STICK)};
    std::string carry{DEFAULT_STICK};
    int coins = START_COINS;
    int sticks_ever = 0;
    int days_done = 0;
    std::map<std::string, int> best_scores;  // day number as text -> best score
    std::map<std::string, int> best_stars;
    Dict settings = Dict::object();
    int zen_cuts_total = 0;
    int zen_best_streak = 0;
    std::vector<std::string> map_streets;
    std::vector<std::string> map_places;
    // Encounter id -> dialogues opened with it so far, over every run of the game, so a
    // neighbour met once never greets the hero with his first talk again after a restart. The
    // encounter panel counts them; saved as `met`.
    std::map<std::string, int> meetings;
    int plasters = 0;        // bought for the next story day, 0..2
    bool spare_bought = false;
    std::string save_path;   // the profile's full path (set by load_profile and save)
    Dict day_resume = Dict::object();  // the mid-day resume point; {} when none
    std::map<std::string, DailyRecord> daily;  // date key -> the first counted attempt
    UserFiles* files = nullptr;  // the user data folder; nullptr until load_profile binds UserFiles::get()
    long long now_override = -1;  // unix seconds standing for now when >= 0
    // The stick catalogue; nullptr runs every stick operation on FALLBACK_STICKS.
    const StickCatalogue* sticks_script = &Sticks::catalogue();

    // ---- The day, scoring, combo, rage, burns, coins, stretches ---------------------
    void start_day(int index);
    void begin_stretch(int index);
    // Scores one stick hit on a weed; returns the points gained (0 for a non-scoring hit).
    int add_cut(const HitResult& result);
    // The one writer of `score`: adds amount (negative takes), floors at 0, emits
    // score_changed once.
    void add_score(int amount);
    int combo_mult() const { return mult_for(combo); }
    static int mult_for(int combo_count);
    void break_combo();
    // One burn; true when burns have reached max_burns with it (the day is then lost).
    bool add_burn();
    void heal(int n);
    void lose_day(const std::string& reason);
    void add_coins(int n);
    bool spend_coins(int n);
    // Scores the ending stretch of a story day; returns its stars (0 outside day mode).
    int score_stretch(int par);
    static int stars_for(int points, int par, int burned);
    int day_stars() const;
    static int grade_for(int stars, int most);
    static std::string grade_word(int grade);
    int plasters_today() const { return plasters_today_; }
    double rage_real_left() const;
    // Stops an active rage (rage_ended, stick_changed); otherwise only clamps the gauge.
    void stop_rage();
    void tick(double delta);

    // ---- The stick in hand ----------------------------------------------------------
    // The run state's own copy of the stick numbers (FALLBACK_STICKS), used without a catalogue.
    static const std::vector<StickStats>& fallback_sticks();
    StickStats stick_stats(std::string_view id) const;
    std::vector<std::string> stick_ids() const;
    bool using_fallback_sticks() const { return sticks_script == nullptr; }
    bool has_stick() const { return !stick.is_empty(); }
    bool is_stub() const { return has_stick() && stick.is_stub; }
    std::string stick_id() const { return stick.id; }
    std::string stick_state() const;  // "none", "stub", "cracked" or "whole"
    int stick_durability() const;
    // Puts a record in hand (the record itself): hit points from its hp (clamped) or full.
    void equip_stick(StickStats record);
    // "ok", "stub", "spare" or "gone".
    std::string damage_stick(int amount);
    void give_stick(std::string_view id, std::string_view how = "found");
    void swap_stick(std::string_view id);
    bool next_spare();
    std::vector<std::string> keepable_sticks() const;
    bool keep_stick(std::string_view id);
    std::string carried() const;
    bool choose_carry(std::string_view id);
    StickStats effective_stick() const;
    int pierce() const;
    int pierce_at(int points) const;
    double speed_mult() const;
    double power_mult() const;
    double strength_mult() const;
    double angle_tolerance_deg() const;
    int absorb_per_hit() const;  // per mille of one point of damage
    double stick_damage_cut() const { return absorb_per_hit() / 1000.0; }

    // ---- Finds, buffs, experience, stats, skills ------------------------------------
    bool apply_find(std::string_view kind);
    static int price_of(std::string_view kind);
    bool buy(std::string_view kind);
    bool has_buff(std::string_view kind) const;
    double buff_left(std::string_view kind) const;
    double buff_ratio(std::string_view kind) const;
    double walk_mult() const;

    // Adds experience; returns the levels gained.
    int add_xp(int n);
    void add_deed(int amount);
    static int level_cost(int at_level);
    int xp_to_next() const { return level_cost(level); }
    double level_progress() const;

    int stat(std::string_view id) const;
    int play_stat(std::string_view id) const;
    static double stat_share(int points);
    bool can_spend(std::string_view id) const;
    bool spend_point(std::string_view id);
    int max_burns_for_stats() const;
    // The shed and evening pages' texts of a stat at some points (not the mode's points).
    std::string stat_effect_text(std::string_view id, int points) const;
    static std::string stat_number_text(std::string_view id, int points);
    static std::string stems_text(int n);

    static int skills_earned(int at_level);
    bool has_skill(std::string_view id) const;
    bool skill_active(std::string_view id) const;
    bool can_pick_skill(std::string_view id) const;
    bool pick_skill(std::string_view id);
    int next_skill_level() const;
    bool spin_ready() const;
    double spin_ratio() const;
    bool use_spin();
    bool can_tape() const;
    int tape_heal() const;
    int use_tape();
    bool use_stare();

    // ---- Day end, shop, resume -------------------------------------------------------
    DaySummary end_day(bool ok);
    std::string stick_offer() const;  // empty: none
    bool buy_stick(std::string_view id);
    bool can_buy_plaster() const;
    bool buy_plaster();
    bool can_buy_spare() const;
    bool buy_spare();
    bool can_resume() const;
    int resume_day_index() const;
    int resume_stretch() const;
    void save_day_progress(const Dict& director_state);
    void leave_day();
    void forget_day();
    void restore_day(const Dict& resume);
    // The DaySnapshot of the running day.
    Dict day_snapshot() const;

    // ---- Zen, dates, daily runs -----------------------------------------------------
    bool modes_open() const { return days_done >= MODES_FROM_DAYS_DONE; }
    void start_zen();
    ZenTally bank_zen();
    ZenTally end_zen();
    long long now_unix() const;
    static std::string day_key(long long unix_seconds);
    static int day_number(std::string_view key);  // -1: not a valid date key
    static std::string key_of_day(int number);
    static long long daily_seed(std::string_view key);
    std::string today_key() const { return day_key(now_unix()); }
    int seconds_to_next_daily() const;
    bool daily_played(std::string_view key) const;
    DailyRecord daily_result(std::string_view key) const;
    void start_daily(std::string_view key);
    DailyResult end_daily(bool ok);
    int daily_place(std::string_view key) const;
    std::string daily_best_key() const;

    // ---- The profile and settings ---------------------------------------------------
    // Reads the profile; false when a fresh one was made. A profile that is there but cannot
    // be read is moved aside as profile.json.bad; when even that fails, this run never saves.
    bool load_profile();
    // Writes the profile; false (after a warning) when it could not be written, and false
    // without one in a run that must not save (see load_profile).
    bool save();
    Dict profile_to_dict() const;
    void profile_from_dict(const Dict& raw);
    static Dict migrate(const Dict& raw);
    void reset_profile();
    void see_street(std::string_view id);
    void see_place(std::string_view id);
    // The stored value or its default; null (after a warning) for a key that is no setting.
    Dict setting(std::string_view key) const;
    bool setting_on(std::string_view key) const;       // a switch's value (false when unknown)
    double setting_real(std::string_view key) const;   // a number's value (0 when unknown)
    void set_setting(std::string_view key, const Dict& value);
    static bool is_setting(std::string_view key);
    // The value cleaned by the kind of the setting's default.
    static Dict clean_setting(std::string_view key, const Dict& value);

    // The day's fields as text keys and the profile as saved under "profile"; the headless
    // driver's --dump shows it as "run".
    Dict debug_snapshot() const;

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;

private:
    // The reset shared by every run start, then the announce step.
    void reset_run_(int index);
    void announce_();
    void feed_rage_();
    void start_buff_(const std::string& kind, double seconds);
    void note_day_stick_(const std::string& id);
    StickStats stub_for_(const StickStats& stats) const;
    static bool is_stat_id_(std::string_view id);
    static bool is_skill_id_(std::string_view id);
    UserFiles& files_() const;
    void clear_day_effects_();   // rage stopped, buffs and the belly cleared, buff_changed
    void trim_daily_(int last);
    Dict stick_entry_(const StickStats& s, int hp) const;
    StickStats stick_from_entry_(const Dict& entry) const;

    // Baselines of the running stretch.
    int stretch_score0_ = 0;
    int stretch_burns0_ = 0;
    int stretch_cuts0_ = 0;
    int stretch_clean0_ = 0;
    int stretch_best_ = 0;   // best combo in the stretch, from the combo it began with
    int day_level0_ = 1;     // level when the day began
    int plasters_today_ = 0;
    double belly_left_ = -1.0;  // seconds to the belly ache, -1 when none
    long long absorb_ = 0;      // per-mille damage absorption carried from hit to hit
    int zen_banked_ = 0;        // zen cuts already banked
    // What the last start_day took from the shop's stock, given back when restore_day
    // replaces the day with a resumed one, so goods paid for never vanish.
    int moved_plasters_ = 0;
    bool moved_spare_ = false;
    int dump_section_ = 0;      // our section of the headless dump, 0 when none
    // The stored profile exists but could not be read (or the folder was not loaded yet) and
    // could not be moved aside: this run keeps its profile in memory only.
    bool saves_blocked_ = false;
};
