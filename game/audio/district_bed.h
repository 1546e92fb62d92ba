// district_bed.h: DistrictBed, the ambience of the district the walker is in: the district's
// looping beds through the sound bank's loops, cross-faded when the district changes, and
// its spot sounds (birds, a dog, a train, garage clanks...) fired at random waits from three
// positional players placed to one side of the walker, near or far (far ones on the
// low-passed `Far` bus).
// Contract: a child of the day's sound layer (DayAudio), which chooses the district once a
// second and ticks the bed every frame. `sfx` is set by its maker before the bed enters the
// tree (else the bed looks the app-wide bank up). The bed sounds only while the bank's scene
// is `day` or `zen`; in any other scene it notes the scene and keeps still. Without a bank
// every call is a no-op (play_spot answers false). Main thread only.
// Units: seconds (waits, scaled frame time), dB (added to the manifest level), metres.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/random.h"

class AudioPlayer3D;
class SfxBank;

class DistrictBed : public Node {
public:
    struct Loop {
        const char* sound;
        double db;
    };
    struct Spot {
        const char* sound;
        double mean_sec;
        double db;
        bool far;
    };
    // District (a street theme, or `zen`) -> its looping beds, and its spot sounds in order.
    static const std::map<std::string, std::vector<Loop>, std::less<>>& BEDS();
    static const std::map<std::string, std::vector<Spot>, std::less<>>& SPOTS();

    static constexpr double FIRST_TRAIN_SEC = 45.0;
    static constexpr double CROSS_DB_PER_SEC = 12.0;
    static constexpr int POOL = 3;
    static constexpr double NEAR_MIN_M = 6.0;
    static constexpr double NEAR_MAX_M = 14.0;
    static constexpr double FAR_MIN_M = 25.0;
    static constexpr double FAR_MAX_M = 45.0;
    static constexpr double PITCH_JITTER = 0.06;
    static constexpr double DOG_PITCH = 0.9;
    static constexpr size_t FIRED_KEPT = 16;

    DistrictBed();
    ~DistrictBed() override;
    const char* get_class_name() const override { return "DistrictBed"; }

    // Applies a district's bed; ignored without a bank or for a district without a bed.
    void set_district(const std::string& new_district);
    // Counts the spot waits down by `delta` and plays the due spots around `at`; nothing
    // unless walking, a district is applied and the bank's scene is day or zen.
    void tick(double delta, bool walking, const glm::vec3& at);
    // Plays one spot now; true when a free player and a stream were found.
    bool play_spot(const std::string& sound, double db, bool far, const glm::vec3& at);
    // Drops the district, the noted scene and the waits; the loops are left as they are.
    void forget();

    Handle<SfxBank> sfx;
    std::string district;           // the district applied, empty when none
    std::deque<std::string> fired;  // the last spot sounds played, oldest first (inspection only)

    // For tests.
    Random& get_random() { return rng_; }
    double wait_of(std::string_view sound) const;  // -1 when the sound has no wait
    const std::string& noted_scene() const { return scene_; }
    AudioPlayer3D* get_player(int index) const;

protected:
    void on_enter_tree() override;

private:
    Random rng_;
    std::map<std::string, double, std::less<>> waits_;
    std::vector<AudioPlayer3D*> players_;  // our children
    std::string scene_;
};
