// day_audio.h: DayAudio, the day's sound layer: turns what happens in the walk into one-shot
// sounds of the sound bank (whooshes by swing speed, layered cuts with the delayed rustle of
// the falling top, hazards, pickups, stick damage, combos, coins, rage, the day's end), hands
// the walker's speed to the bank for the footsteps, chooses the district under the walker
// once a second for its district bed, switches to the `boss` scene when the fight begins and
// asks the voice for a few remarks of its own (chatter, first sight of a weed kind, cuts,
// misses, pickups, stick warnings).
// Contract: made by the day director as its child "DayAudio" at the end of its set-up; its
// children are the street radios ("RadioMap", first) and the district bed ("DistrictBed").
// Nothing outside calls it: it works from signals and its own per-frame update, which runs
// (process mode always) whether or not the director is stepped. Outside a day director it
// only advances its clock. The bank, the voice and the run state may each be missing.
// Units: swing speeds in screen heights per second; seconds on the layer's own clock (the
// scaled frame time); dB offsets added to the manifest level. Main thread only.
#pragma once
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "game/shared/hit_result.h"

class DayDirector;
class DistrictBed;
class Node3D;
class Pickup;
class RadioMap;
class SfxBank;
class WeedStalk;
struct StickStats;

class DayAudio : public Node {
public:
    static constexpr double FALL_DELAY_MIN = 0.16;
    static constexpr double FALL_DELAY_MAX = 0.3;
    static constexpr double LAYER_JITTER = 0.05;
    static constexpr size_t LATER_MAX = 4;
    static constexpr double WHOOSH_PITCH_MIN = 0.8;
    static constexpr double WHOOSH_PITCH_MAX = 1.4;
    static constexpr double STICK_PITCH_MIN = 0.85;
    static constexpr double STICK_PITCH_MAX = 1.15;
    static constexpr double FLEX_FULL = 1.2;
    static constexpr double WHOOSH_FROM = 0.9;
    static constexpr double WHOOSH_MEDIUM = 1.8;
    static constexpr double WHOOSH_HEAVY = 3.2;
    static constexpr double WHOOSH_TOP = 4.5;
    static constexpr double WHOOSH_AGAIN_SEC = 0.3;
    static constexpr double MISS_FROM = 1.0;
    static constexpr double SEE_AHEAD_M = 7.0;
    static constexpr double SCAN_SEC = 0.3;
    static constexpr double KILL_LINE_CHANCE = 0.5;
    static constexpr double GUN_LINE_CHANCE = 0.4;
    static constexpr double SEE_BIG_CHANCE = 0.5;
    static constexpr double DISTRICT_SEC = 1.0;

    // Weed kind -> cut sound (cut_stem for unlisted kinds); weed kind -> sap layer dB (0).
    static std::string cut_sound(const std::string& kind);
    static double sap_db(const std::string& kind);
    // Hazard kind -> its sound (stone for unlisted kinds).
    static std::string hazard_sound(const std::string& kind);
    static std::string combo_sound(int combo);        // empty unless 10, 25 or 50
    static std::string skill_sound(const std::string& id);  // empty for other skills
    static bool is_big_kind(const std::string& kind);  // burdock, thistle, reed

    static double whoosh_pitch(double speed, const StickStats& stick);
    static double stick_pitch(const StickStats& stick);

    DayAudio();
    ~DayAudio() override;
    const char* get_class_name() const override { return "DayAudio"; }

    // The cut layers of a weed kind: cut, sap and (clean) ring now, the rustle 0.16-0.3 s later.
    void play_cut(const std::string& kind, bool clean);

    // For tests and the dump.
    struct Later {
        double due = 0.0;
        std::string sound;
        double db = 0.0;
        double jitter = 0.0;
        double pitch = 1.0;
    };
    const std::vector<Later>& pending_layers() const { return later_; }
    double get_clock() const { return clock_; }
    RadioMap* get_radios() const { return radios_; }
    DistrictBed* get_bed() const { return bed_; }
    Random& get_random() { return rng_; }
    const std::set<std::string>& seen_kinds() const { return seen_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    bool day_on_() const;
    bool walking_() const;
    void play_(const std::string& sound, double db = 0.0, double jitter = 0.06, double pitch = 1.0);
    bool voice_say_(const std::string& event);
    void choose_district_();
    void look_ahead_();
    void cut_remark_(const std::string& kind, bool clean);

    void on_swipe_started_();
    void on_swipe_step_(double speed);
    void on_swipe_ended_();
    void on_stalk_hit_(WeedStalk* stalk, const HitResult& result);
    void on_hazard_hit_(Node3D* node);
    void on_pickup_hit_(Pickup* pickup);
    void on_stick_result_(const std::string& result);
    void on_stretch_started_(int index);
    void on_skill_used_(const std::string& id);
    void on_combo_changed_(int combo);
    void on_coins_changed_();

    Handle<DayDirector> director_;
    Handle<SfxBank> bank_;
    RadioMap* radios_ = nullptr;  // our children
    DistrictBed* bed_ = nullptr;
    Random rng_;
    double clock_ = 0.0;
    double last_whoosh_ = -std::numeric_limits<double>::infinity();
    bool touched_ = false;
    double peak_ = 0.0;
    std::set<std::string> seen_;
    std::set<ObjectId> looked_;
    int known_coins_ = 0;
    double scan_in_ = 0.0;
    double district_in_ = 0.0;
    std::vector<Later> later_;
    int dump_section_ = 0;
};
