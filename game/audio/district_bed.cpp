/*
 * Plays the background of a district: looping ambience beds plus occasional single sounds placed
 * around the walker. set_district() fades loops in the bank and draws a first wait for each spot
 * sound; tick() counts those waits down and hands due sounds to play_spot(), which borrows an idle
 * player from a fixed pool. The bank's scene gates both, and the remembered scene_ decides between
 * a fresh start and a crossfade. Until a district has been set, tick() does nothing.
 */
#include "game/audio/district_bed.h"

#include <algorithm>
#include <set>

#include "engine/audio/audio_stream.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player_3d.h"
#include "game/audio/audio_buses.h"
#include "game/audio/sfx_bank.h"

namespace {

bool scene_has_beds(std::string_view scene) { return scene == "day" || scene == "zen"; }

}  // namespace

const std::map<std::string, std::vector<DistrictBed::Loop>, std::less<>>& DistrictBed::BEDS() {
    static const std::map<std::string, std::vector<Loop>, std::less<>> beds = {
        {"dacha", {{"amb_street", 0.0}}},
        {"garages", {{"amb_street", -3.0}}},
        {"construction", {{"amb_street", -7.0}, {"amb_meadow", -2.0}}},
        {"river", {{"amb_street", -6.0}, {"amb_meadow", 0.0}}},
        {"zen", {{"amb_street", -5.0}, {"amb_meadow", 3.0}}},
    };
    return beds;
}

// Each row gives the sound, its mean wait in seconds, a dB offset and whether it is far. A sound
// may appear once per district, because the waits are keyed by its name.
const std::map<std::string, std::vector<DistrictBed::Spot>, std::less<>>& DistrictBed::SPOTS() {
    static const std::map<std::string, std::vector<Spot>, std::less<>> spots = {
        {"dacha",
         {{"bird", 7, 0, false}, {"grasshopper", 13, 0, false}, {"dog_bark", 26, -15, true}, {"train", 160, 0, true}}},
        {"garages",
         {{"garage_clank", 9, 0, true}, {"dog_bark", 20, -13, true}, {"bird", 15, -2, false}, {"train", 130, 0, true}}},
        {"construction",
         {{"site_thud", 11, 0, true}, {"garage_clank", 19, -3, true}, {"bird", 18, -3, false}, {"train", 90, 0, true}}},
        {"river",
         {{"river_plop", 9, 0, false},
          {"bird", 8, 0, false},
          {"grasshopper", 12, -2, false},
          {"dog_bark", 40, -18, true},
          {"train", 80, 2, true}}},
        {"zen", {{"bird", 9, 0, false}, {"grasshopper", 8, 0, false}, {"train", 120, 0, true}}},
    };
    return spots;
}

DistrictBed::DistrictBed() : Node("DistrictBed") { rng_.randomize(); }

DistrictBed::~DistrictBed() = default;

void DistrictBed::on_enter_tree() {
    if (!sfx) sfx = Handle<SfxBank>(SfxBank::bank());
    AudioBuses::ensure();
    // The pool outlives a stay in the tree, so entering again adds no second set of players.
    if (players_.empty()) {
        for (int i = 0; i < POOL; ++i) {
            auto player = std::make_unique<AudioPlayer3D>(str_printf("Spot%d", i));
            // Distance does not lower the level here; loudness comes from the bank's level, the
            // spot's offset and the bus.
            player->set_attenuation(false);
            player->set_bus("Ambience");
            players_.push_back(add_child(std::move(player)));
        }
    }
}

void DistrictBed::set_district(const std::string& new_district) {
    SfxBank* bank = sfx.get();
    if (!bank) return;
    const auto bed = BEDS().find(new_district);
    if (bed == BEDS().end()) return;
    if (!scene_has_beds(bank->scene)) {
        // Remembering a scene without beds makes the return to day or zen differ from scene_, so
        // the loops are asked for again even if the district is unchanged.
        scene_ = bank->scene;
        return;
    }
    if (new_district == district && bank->scene == scene_) return;
    const bool fresh = bank->scene != scene_;
    scene_ = bank->scene;
    district = new_district;
    // After a scene change the loops move at the bank's usual fade rate; a change of district
    // within a scene uses the crossfade rate.
    const double rate = fresh ? SfxBank::FADE_DB_PER_SEC : CROSS_DB_PER_SEC;

    std::set<std::string> wanted;
    for (const Loop& l : bed->second) wanted.insert(l.sound);
    std::set<std::string> every;
    for (const auto& [name, loops] : BEDS())
        for (const Loop& l : loops) every.insert(l.sound);
    // Only sounds named in BEDS are candidates for stopping, so other loops in the bank are left
    // alone. A sound shared by both districts keeps running and is given its new level below.
    for (const std::string& sound : every)
        if (!wanted.count(sound) && bank->is_looping(sound)) bank->stop_loop(sound, rate);
    for (const Loop& l : bed->second) bank->loop(l.sound, l.db, rate);

    waits_.clear();
    const auto spots = SPOTS().find(district);
    if (spots == SPOTS().end()) return;
    for (const Spot& s : spots->second) {
        // First waits are 0.3 to 1.0 of the mean, so a 7 s bird is first due after 2.1 to 7 s. The
        // train is also held to at least FIRST_TRAIN_SEC.
        double wait = s.mean_sec * rng_.randf_range(0.3, 1.0);
        if (std::string_view(s.sound) == "train") wait = std::max(wait, FIRST_TRAIN_SEC);
        waits_[s.sound] = wait;
    }
}

void DistrictBed::tick(double delta, bool walking, const glm::vec3& at) {
    SfxBank* bank = sfx.get();
    // Waits stand still while any of these conditions fails and go on from the same value
    // afterwards.
    if (!walking || district.empty() || !bank || !scene_has_beds(bank->scene)) return;
    const auto spots = SPOTS().find(district);
    if (spots == SPOTS().end()) return;
    for (const Spot& s : spots->second) {
        auto it = waits_.find(s.sound);
        double wait = (it == waits_.end() ? s.mean_sec : it->second) - delta;
        if (wait <= 0.0) {
            // Later waits spread evenly around the mean: 160 s becomes 80 to 240 s. The new wait
            // is drawn whether or not play_spot() succeeds, so a sound that finds no free player
            // is dropped until its next turn.
            wait = s.mean_sec * rng_.randf_range(0.5, 1.5);
            play_spot(s.sound, s.db, s.far, at);
        }
        waits_[s.sound] = wait;
    }
}

// Returns true once a stream has been picked and a player set up, even if playback is then held
// back. Missing sounds, a fully busy pool or an empty pick return false and leave fired unchanged.
bool DistrictBed::play_spot(const std::string& sound, double db, bool far, const glm::vec3& at) {
    SfxBank* bank = sfx.get();
    if (!bank || !bank->has_sound(sound)) return false;
    AudioPlayer3D* player = nullptr;
    for (AudioPlayer3D* p : players_)
        if (!p->is_playing()) {
            player = p;
            break;
        }
    if (!player) return false;
    std::shared_ptr<AudioStream> stream = bank->pick_stream(sound);
    if (!stream) return false;
    fired.push_back(sound);
    while (fired.size() > FIRED_KEPT) fired.pop_front();

    const double side = rng_.chance(0.5) ? -1.0 : 1.0;
    const double across = far ? rng_.randf_range(FAR_MIN_M, FAR_MAX_M) : rng_.randf_range(NEAR_MIN_M, NEAR_MAX_M);
    const double along = rng_.randf_range(-8.0, 20.0);
    player->set_stream(std::move(stream));
    // Ahead is negative z, so along = 20 lands 20 m in front of the walker and along = -8 lands 8
    // m behind, to the left or right and 2 m up.
    player->set_global_position(at + glm::vec3(static_cast<float>(side * across), 2.0f, static_cast<float>(-along)));
    player->set_bus(far ? "Far" : "Ambience");
    player->set_volume_db(static_cast<float>(bank->db_of(sound) + db));
    const double pitch = (sound == "dog_bark" ? DOG_PITCH : 1.0) * (1.0 + rng_.randf_range(-PITCH_JITTER, PITCH_JITTER));
    player->set_pitch(static_cast<float>(pitch));
    // The player is fully prepared before this test, so a silent run differs only in the missing
    // play() and still fills fired.
    if (AudioBuses::can_play() && bank->unlocked && is_inside_tree()) player->play();
    return true;
}

// Stops no loops. Clearing scene_ makes the next set_district() in a scene with beds count as
// fresh, even for the same district.
void DistrictBed::forget() {
    district.clear();
    scene_.clear();
    waits_.clear();
}

double DistrictBed::wait_of(std::string_view sound) const {
    auto it = waits_.find(sound);
    // -1 cannot be mistaken for a real wait, since tick() replaces any wait that reaches 0 with a
    // new one before storing it.
    return it == waits_.end() ? -1.0 : it->second;
}

AudioPlayer3D* DistrictBed::get_player(int index) const {
    return index >= 0 && index < static_cast<int>(players_.size()) ? players_[static_cast<size_t>(index)] : nullptr;
}
