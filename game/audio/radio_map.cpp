/*
 * Turns a station programme and a day seed into street radios and drives a small pool of
 * positional players for them. A station is a looping list of clips and silences, and its clock
 * decides what every radio tuned to it plays. Each tick advances the clocks, plans chunks ahead,
 * looks for a new neighbour, sets levels, then drops sources left behind; levels decide which
 * sources borrow a player. Sources hold raw pointers into the pool, so release_ has to run before
 * a source is erased. The director's signals start and end the day, and reset clears the sources
 * and planning state between days.
 */
#include "game/audio/radio_map.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/core/stable_hash.h"
#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/environment.h"
#include "engine/resources/resources.h"
#include "engine/scene/audio_player_3d.h"
#include "game/audio/audio_buses.h"
#include "game/audio/sfx_bank.h"
#include "game/meta/hitch.h"
#include "game/run/day_director.h"
#include "game/run/encounter_stage.h"
#include "game/strike/weed_stalk.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {

// Returns null for a path that is not packaged. With an audio server the stream comes through it;
// without one the Ogg bytes are decoded here, so clips still load when no server is running.
std::shared_ptr<AudioStream> load_packaged(const std::string& path) {
    if (!Resources::get().exists(path)) return nullptr;
    if (AudioServer* audio = AudioServer::get_singleton()) return audio->load_stream(path);
    std::optional<std::vector<uint8_t>> bytes = Resources::get().read_bytes(path);
    return bytes ? AudioStream::from_ogg_memory(std::move(*bytes), path) : nullptr;
}

// Clamps at the target, so a long frame cannot overshoot: from -40 toward -30 with a step of 15
// gives -30, not -25.
double move_toward(double from, double to, double step) {
    if (from < to) return std::min(to, from + step);
    return std::max(to, from - step);
}

// Shared by the whole process; an empty value means the switch is undecided, which is why it is an
// optional and not a plain bool.
std::optional<bool>& test_state() {
    static std::optional<bool> on;
    return on;
}

const char* yes_no(bool b) { return b ? "true" : "false"; }

}  // namespace

// Row order is station, db, near, reach. near must stay above zero because level_db divides by it,
// and a station name missing from the loaded programme gives a radio that holds a player but stays
// silent.
const std::map<std::string, RadioMap::Kind, std::less<>>& RadioMap::KINDS() {
    static const std::map<std::string, Kind, std::less<>> kinds = {
        {"window", {"point", -3, 3.5, 24}},     {"kvass", {"transistor", -5, 3, 20}},
        {"garage", {"transistor", -3, 3.5, 24}}, {"car", {"transistor", -4, 3.5, 22}},
        {"cabin", {"point", -4, 3.5, 24}},      {"boat", {"transistor", -5, 3, 24}},
        {"far", {"point", -16, 30, 58}},        {"tolya", {"transistor", -8, 3, 22}},
        {"kiosk", {"transistor", -9, 3, 20}},   {"watchman", {"point", -9, 3, 22}},
        {"horn", {"horn", -1, 8, 70}},
    };
    return kinds;
}

// Positions are relative to the chunk's start, with negative z ahead. Row order matters, because
// plan_chunk_ stops at the first spot that succeeds: on layout 0 of `dacha` the window gets its
// turn only if the barrel fails, so its chance there is about 0.3 * 0.45 = 0.135, against 0.45 on
// other layouts.
const std::map<std::string, std::vector<RadioMap::Spot>, std::less<>>& RadioMap::SPOTS() {
    static const std::map<std::string, std::vector<Spot>, std::less<>> spots = {
        {"dacha", {{0, "kvass", {3.9f, 1.0f, -6.3f}, 0.7}, {-1, "window", {5.2f, 1.6f, -8.0f}, 0.45}}},
        {"garages",
         {{5, "garage", {-4.2f, 1.0f, -6.0f}, 0.9}, {4, "car", {4.8f, 0.9f, -6.0f}, 0.8}, {3, "car", {-4.8f, 0.9f, -10.0f}, 0.8}}},
        {"construction", {{2, "cabin", {-6.0f, 1.3f, -4.4f}, 0.9}}},
        {"river", {{5, "boat", {-5.9f, 0.6f, -6.3f}, 0.9}, {1, "boat", {-4.7f, 0.5f, -12.6f}, 0.8}}},
    };
    return spots;
}

// Offsets are written for a neighbour at x >= 0; add_meeting_radio flips x for one at x < 0.
const std::map<std::string, RadioMap::Meeting, std::less<>>& RadioMap::AT_MEETINGS() {
    static const std::map<std::string, Meeting, std::less<>> meetings = {
        {"uncle_tolya_bet", {"tolya", {0.9f, 0.9f, -0.6f}}},
        {"kiosk", {"kiosk", {0.3f, 1.3f, -0.2f}}},
        {"watchman", {"watchman", {1.4f, 1.1f, -1.2f}}},
    };
    return meetings;
}

RadioMap::RadioMap() : Node("RadioMap"), source_(load_packaged) {
    file_exists_ = [](const std::string& path) { return Resources::get().exists(path); };
}

RadioMap::~RadioMap() = default;

// ---- class-level -----------------------------------------------------------------------

double RadioMap::level_db(double dist, double near, double reach) {
    if (dist >= reach) return SILENT_DB;
    double db = -20.0 * std::log10(std::max(dist, near) / near);
    if (dist > 0.7 * reach) {
        const double u = (dist - 0.7 * reach) / (0.3 * reach);
        db -= 40.0 * u * u;
    }
    return std::max(SILENT_DB, db);
}

std::string RadioMap::file_of(std::string_view clip_id) { return "audio/radio/" + std::string(clip_id) + ".ogg"; }

bool RadioMap::test_switch() {
    std::optional<bool>& on = test_state();
    if (!on) {
        bool yes = Environment::has_user_arg("--radiotest");
        if (!yes) {
            if (App* app = engine_services().app) {
                const auto& args = app->get_config().user_args;
                yes = std::find(args.begin(), args.end(), "--radiotest") != args.end();
            }
        }
        if (!yes && BrowserBridge::is_available()) yes = BrowserBridge::query_contains("radiotest");
        on = yes;
    }
    return *on;
}

void RadioMap::set_test_switch(std::optional<bool> on) { test_state() = on; }

Street* RadioMap::street_of(const DayDirector* director) {
    if (!director) return nullptr;
    if (DayWorld* world = director->day_world()) return world->get_street();
    return director->world ? dynamic_cast<Street*>(director->world->find_child("Street", false)) : nullptr;
}

// ---- the programme ---------------------------------------------------------------------

bool RadioMap::load_data(const std::string& path) {
    stations.clear();
    station_order_.clear();
    programme_ = OrderedDict();
    Resources& res = Resources::get();
    const std::optional<std::string> text = res.exists(path) ? res.read_text(path) : std::nullopt;
    if (!text) return false;
    return load_data_text(*text);
}

// Builds each station as clip, filler, clip, filler, and answers true when at least one station
// has an entry. Malformed lists, non-string items and unusable clips are skipped without failing
// the load. New stations start with their clock at 0 until reset spreads them.
bool RadioMap::load_data_text(std::string_view text) {
    stations.clear();
    station_order_.clear();
    programme_ = OrderedDict();
    std::optional<OrderedDict> parsed = dict::try_parse_ordered(text);
    if (!parsed || !parsed->is_object()) return false;
    programme_ = std::move(*parsed);
    const OrderedDict* sec = dict::find(programme_, "sec");
    const OrderedDict* lists = dict::find(programme_, "stations");
    // A missing or non-numeric length becomes 0, which `usable` rejects, so no entry of zero
    // length from the data reaches the programme.
    auto length_of = [&](const std::string& id) -> double {
        if (!sec || !sec->is_object()) return 0.0;
        const OrderedDict* v = dict::find(*sec, id);
        return v && v->is_number() ? v->get<double>() : 0.0;
    };
    auto usable = [&](const std::string& id) { return length_of(id) > 0.0 && file_exists_ && file_exists_(file_of(id)); };
    if (!lists || !lists->is_object()) return false;
    for (auto it = lists->begin(); it != lists->end(); ++it) {
        if (!it.value().is_array()) continue;
        const bool transistor = it.key() == "transistor";
        RadioStation station;
        int kept = 0;
        for (const OrderedDict& clip : it.value()) {
            if (!clip.is_string()) continue;
            const std::string id = clip.get<std::string>();
            if (!usable(id)) continue;
            station.entries.emplace_back(id, length_of(id));
            ++kept;
            // Counts kept clips, not listed ones, so the tunes still alternate when a clip is
            // skipped: the first and third kept clips are followed by tune_1, the second by
            // tune_2. Other stations, or a tune that is not usable, get a silence of
            // GAP_POINT_SEC.
            const std::string tune = str_printf("tune_%d", kept % 2 == 1 ? 1 : 2);
            if (transistor && usable(tune))
                station.entries.emplace_back(tune, length_of(tune));
            else
                station.entries.emplace_back("", GAP_POINT_SEC);
        }
        if (station.entries.empty()) continue;
        for (const auto& e : station.entries) station.total += e.second;
        stations[it.key()] = std::move(station);
        station_order_.push_back(it.key());
    }
    return !stations.empty();
}

// Wraps the clock into the programme and walks the entries, taking off each length. With entries
// of 10, 1.2 and 20 seconds and t = 42, p is 42 - 31.2 = 10.8, which lands in entry 1 at 0.8 s. An
// empty clip id with an index of 0 or more is a silence; index -1 means there is no such station.
std::tuple<std::string, double, int> RadioMap::station_now(std::string_view name) const {
    auto it = stations.find(name);
    if (it == stations.end() || it->second.total <= 0.0) return {"", 0.0, -1};
    const RadioStation& s = it->second;
    double p = std::fmod(s.t, s.total);
    // fmod keeps the sign of its first argument, so a negative clock has to be lifted back into
    // the programme.
    if (p < 0.0) p += s.total;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].second > p) return {s.entries[i].first, p, static_cast<int>(i)};
        p -= s.entries[i].second;
    }
    // Rounding at the very end of the programme: the last entry's end.
    const size_t last = s.entries.size() - 1;
    return {s.entries[last].first, std::max(0.0, s.entries[last].second), static_cast<int>(last)};
}

// ---- the day ---------------------------------------------------------------------------

void RadioMap::reset(int64_t seed_value) {
    day_seed = seed_value;
    for (auto& s : sources_) release_(*s);
    sources_.clear();
    planned_to = 0;
    // Minus infinity makes the distance to the last radio infinite, so the first radio of the day
    // passes any gap test.
    last_d = -std::numeric_limits<double>::infinity();
    last_npc_ = Handle<Node3D>();
    on = true;
    horn_on = true;
    // Offsets are drawn in the file's station order, one draw each, so reordering stations in the
    // data changes where they start for the same seed.
    Random rng(stable_hash({seed_value, "radio stations"}));
    for (const std::string& name : station_order_) {
        RadioStation& s = stations[name];
        s.t = rng.randf() * s.total;
    }
}

// May run again when the node re-enters the tree: the programme is loaded and the players are made
// once, and signals are connected only for a director not already held. The first entry reloads
// from DATA_PATH, replacing stations loaded earlier by hand.
void RadioMap::on_enter_tree() {
    set_process(true);
    AudioBuses::ensure();
    if (!setup_done_) load_data();
    if (players_.empty()) {
        for (int i = 0; i < POOL; ++i) {
            auto player = std::make_unique<AudioPlayer3D>(str_printf("Radio%d", i));
            // Distance loss is worked out by level_db and written as volume, so the player's own
            // attenuation must stay off or distance would count twice.
            player->set_attenuation(false);
            player->set_bus(BUS);
            player->set_max_db(0.0f);
            player->set_volume_db(static_cast<float>(SILENT_DB));
            players_.push_back(add_child(std::move(player)));
        }
    }
    setup_done_ = true;
    Node* parent = get_parent();
    auto* director = dynamic_cast<DayDirector*>(parent ? parent->get_parent() : nullptr);
    if (director && director_.get() != director) {
        director_ = Handle<DayDirector>(director);
        director->stretch_started.connect(this, &RadioMap::on_stretch_started_);
        director->boss_started.connect(this, &RadioMap::on_boss_started_);
        director->day_finished.connect(this, [this] {
            on = false;
            horn_on = false;
        });
    }
}

DayDirector* RadioMap::get_director() const { return director_.get(); }

void RadioMap::on_process(double delta) {
    SceneTree* tree = get_tree();
    const double real = tree ? tree->get_real_delta() : delta;
    if (DayDirector* director = director_.get()) {
        if (director->mode == DayDirector::Mode::Idle) {
            // The test on sources_ keeps an idle director from resetting every frame; while it is
            // idle the station clocks stand still too.
            if (!sources_.empty()) reset(0);
            return;
        }
        refresh_(*director);
    }
    tick(delta, real);
}

// Copies the director's state into the public fields that tick reads. Without a rig the walker
// keeps its last position.
void RadioMap::refresh_(DayDirector& director) {
    using Mode = DayDirector::Mode;
    if (director.rig) walker = director.rig->get_global_position();
    zen = director.is_zen();
    VoiceDirector* voice = director.voice.get();
    speaking = voice && voice->is_speaking();
    talking = director.mode == Mode::Encounter || director.mode == Mode::Bet;
    // A latch: once a mode turns the radios off, leaving that mode does not bring them back; reset
    // does. horn_on works the same way but stays up through Boss, since the horn plays then.
    on = on && director.mode != Mode::Boss && director.mode != Mode::Done && director.mode != Mode::Lost;
    horn_on = horn_on && director.mode != Mode::Done && director.mode != Mode::Lost;
}

// The order matters: planned and meeting radios are added before set_levels_, so they get a level
// in the same tick, and dropping comes last because it judges by the new levels.
void RadioMap::tick(double delta, double real_delta) {
    const double clock_delta = real_delta < 0.0 ? delta : real_delta;
    for (auto& [name, s] : stations) s.t += clock_delta;
    const double here = -walker.z;
    plan_ahead_(here);
    watch_meeting_();
    set_levels_(delta);
    if (test_switch()) report_(delta, here);
    drop_passed_(here);
}

void RadioMap::on_stretch_started_(int index) {
    DayDirector* director = director_.get();
    if (!director) return;
    if (index == 0) {
        reset(director->day_seed);
        if (test_switch()) {
            add_source("window", glm::vec3(4.0f, 1.6f, -6.0f));
            log_print(str_printf("RADIOMARK day start: %d stations, sound allowed %s", static_cast<int>(stations.size()),
                                 yes_no(sound_may_play())));
        }
    } else if (sources_.empty() && planned_to == 0) {
        reset(director->day_seed);
        planned_to = static_cast<int64_t>(std::floor(director->distance / CHUNK_M));
        last_d = director->distance;
    }
}

// Fades the street radios out and places a single horn; a source that already has a stream means
// it is there. The point is the boss centre when it is not the zero vector, else the nearest
// `hogweed` stalk to the walker, else 12 m ahead.
void RadioMap::on_boss_started_() {
    on = false;
    for (const auto& s : sources_)
        if (s->stream) return;
    DayDirector* director = director_.get();
    glm::vec3 point(0.0f);
    if (director && director->boss_centre() != glm::vec3(0.0f)) {
        point = director->boss_centre();
    } else {
        float best = std::numeric_limits<float>::infinity();
        bool found = false;
        if (SceneTree* tree = get_tree()) {
            for (Node* n : tree->get_nodes_in_group(WeedStalk::GROUP)) {
                auto* w = dynamic_cast<WeedStalk*>(n);
                if (!w || w->kind != "hogweed") continue;
                const glm::vec3 p = w->get_global_position();
                const float dist = glm::length(p - walker);
                if (dist < best) {
                    best = dist;
                    point = p;
                    found = true;
                }
            }
        }
        if (!found) point = walker + glm::vec3(0.0f, 0.0f, -12.0f);
    }
    add_horn(point + HORN_OFFSET);
}

// An unknown kind falls back to a plain `point` row. The returned pointer survives growth of the
// list because each source is allocated on its own, but it dies when the source is dropped,
// replaced by a meeting radio or cleared by reset.
RadioSource* RadioMap::add_source(const std::string& kind, const glm::vec3& pos, Node3D* npc, const glm::vec3& offset) {
    auto it = KINDS().find(kind);
    const Kind row = it != KINDS().end() ? it->second : Kind{"point", 0, 3.5, 24};
    auto s = std::make_unique<RadioSource>();
    s->kind = kind;
    s->station = row.station;
    s->db = row.db;
    s->near = row.near;
    s->reach = row.reach;
    s->pos = pos;
    s->d = -pos.z;
    if (npc) {
        s->npc = Handle<Node3D>(npc);
        s->at_npc = true;
        s->offset = offset;
    }
    // Only ever raised here, so a source placed behind an earlier one does not pull the gap mark
    // back.
    last_d = std::max(last_d, s->d);
    sources_.push_back(std::move(s));
    return sources_.back().get();
}

RadioSource* RadioMap::add_horn(const glm::vec3& pos) {
    std::shared_ptr<AudioStream> stream;
    // Without a shared bank a temporary one picks the stream; the shared pointer keeps the music
    // alive after that bank is gone.
    if (SfxBank* bank = SfxBank::bank()) {
        stream = bank->pick_stream(HORN_SOUND);
    } else {
        SfxBank temporary;
        stream = temporary.pick_stream(HORN_SOUND);
    }
    if (!stream) return nullptr;
    // Set only once a stream exists, and needed because the end of an earlier day may have left
    // the horn latched off.
    horn_on = true;
    RadioSource* s = add_source("horn", pos);
    s->stream = std::move(stream);
    return s;
}

// Puts a radio beside a neighbour and makes room for it. Noting last_npc_ first keeps
// watch_meeting_ from adding a second radio for the same neighbour.
RadioSource* RadioMap::add_meeting_radio(const std::string& id, Node3D* npc) {
    auto it = AT_MEETINGS().find(id);
    if (it == AT_MEETINGS().end() || !npc) return nullptr;
    last_npc_ = Handle<Node3D>(npc);
    const glm::vec3 at = npc->get_global_position();
    glm::vec3 offset = it->second.offset;
    // Keeps the radio on the outer side: with an offset of 0.9, a neighbour at x = -2 gets it at
    // -2.9, one at x = 2 at 2.9.
    if (at.x < 0.0f) offset.x = -offset.x;
    const double d = -at.z;
    for (size_t i = 0; i < sources_.size();) {
        RadioSource& s = *sources_[i];
        // Planned radios within MIN_GAP_M give way, but one the walker has already heard stays, as
        // removing it would cut it off in mid-sound.
        if (!s.at_npc && !s.heard && std::abs(s.d - d) < MIN_GAP_M) {
            release_(s);
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return add_source(it->second.kind, at + offset, npc, offset);
}

// Moves fixed sources when the world's origin shifts. A source with a living neighbour is skipped
// because set_levels_ takes its position from the neighbour each tick; one whose neighbour is gone
// has to be moved here. The stored d is left alone.
void RadioMap::rebase(const Transform3D& xform) {
    for (auto& s : sources_) {
        if (s->at_npc && s->npc) continue;
        s->pos = xform.xform(s->pos);
        if (s->player) s->player->set_global_position(s->pos);
    }
}

std::vector<RadioMap::Heard> RadioMap::heard() const {
    std::vector<Heard> out;
    for (const auto& s : sources_)
        if (s->level > AUDIBLE_DB) out.push_back({s->kind, s->level, s->d, s->station});
    // Loudest first; the stable sort keeps equally loud radios in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const Heard& a, const Heard& b) { return a.db > b.db; });
    return out;
}

AudioPlayer3D* RadioMap::get_player(int index) const {
    return index >= 0 && index < static_cast<int>(players_.size()) ? players_[static_cast<size_t>(index)] : nullptr;
}

bool RadioMap::sound_may_play() const {
    if (!setup_done_ || !is_inside_tree() || !AudioBuses::can_play()) return false;
    SfxBank* bank = SfxBank::bank();
    return !bank || bank->unlocked;
}

// ---- planning --------------------------------------------------------------------------

void RadioMap::plan_ahead_(double here) {
    const auto last = static_cast<int64_t>(std::floor((here + PLAN_AHEAD_M) / CHUNK_M));
    while (planned_to <= last) {
        if (!plan_chunk_(planned_to)) return;
        ++planned_to;
    }
}

// Places at most one radio in chunk i. The chunk has its own generator, so its draws do not depend
// on how many draws other chunks made, though the gap test does depend on radios already placed.
// True means the chunk is settled, even when it stays empty.
bool RadioMap::plan_chunk_(int64_t i) {
    const double start = CHUNK_M * static_cast<double>(i);
    if (start < FIRST_M) return true;
    Street* street = street_of(director_.get());
    std::optional<RouteChunkInfo> route;
    if (route_chunk)
        route = route_chunk(i);
    else if (street && street->is_village())
        route = street->route_chunk(i);
    if (route && route->pending) return false;

    Random rng(stable_hash({day_seed, i, "radio"}));
    if (zen) {
        const double d = start + CHUNK_M * rng.randf();
        if (rng.randf() < ZEN_CHANCE && clear_of_(d, ZEN_GAP_M)) {
            const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
            const double x = side * rng.randf_range(28.0, 40.0);
            RadioSource* s = add_source("far", glm::vec3(static_cast<float>(x), 1.5f, static_cast<float>(-d)));
            s->d = d;
        }
        return true;
    }

    std::string theme;
    int layout = -1;
    // The default placement for a straight street: a shift to the chunk's start. A village route
    // replaces it with its own transform.
    Transform3D place(Basis(), glm::vec3(0.0f, 0.0f, static_cast<float>(-start)));
    if (route) {
        if (route->is_empty()) return true;
        theme = route->theme;
        layout = route->variant;
        place = route->xform;
    } else {
        const double mid_z = -start - CHUNK_M * 0.5;
        if (theme_of)
            theme = theme_of(mid_z);
        else if (street)
            theme = street->get_theme_at(static_cast<float>(mid_z));
        if (variant_of)
            layout = variant_of(i);
        else if (street)
            layout = street->_variant_of(i);
    }
    auto spots = SPOTS().find(theme);
    if (spots == SPOTS().end()) return true;
    for (const Spot& spot : spots->second) {
        if (spot.variant >= 0 && spot.variant != layout) continue;
        // The roll is drawn before any test, and the mirror draw follows it. Changing the order or
        // number of draws would change the radios of existing seeds.
        const double roll = rng.randf();
        glm::vec3 pos = spot.pos;
        if (spot.variant < 0 && rng.randf() < 0.5) pos.x = -pos.x;
        // Distance along the walk, taken before the transform: chunk 2 starts at 32, so a spot at
        // z = -6.3 gives 38.3. It then overrides the d that add_source reads from world z, which
        // can differ when a route turns.
        const double d = start - pos.z;
        if (roll < spot.chance && clear_of_(d, MIN_GAP_M)) {
            RadioSource* s = add_source(spot.kind, place.xform(pos));
            s->d = d;
            last_d = std::max(last_d, d);
            return true;
        }
    }
    return true;
}

// Checks the furthest radio so far, every live source and the last neighbour, who keeps the space
// even without a radio of their own.
bool RadioMap::clear_of_(double d, double gap) const {
    if (std::abs(d - last_d) < gap) return false;
    for (const auto& s : sources_)
        if (std::abs(s->d - d) < gap) return false;
    if (Node3D* npc = last_npc_.get())
        if (std::abs(-npc->get_global_position().z - d) < gap) return false;
    return true;
}

// Acts once per neighbour: the one already noted is ignored, and a null leaves the note as it was.
// A neighbour without a radio row is still noted, for clear_of_.
void RadioMap::watch_meeting_() {
    Node3D* npc = nullptr;
    std::string id;
    if (meeting) {
        std::tie(npc, id) = meeting();
    } else if (DayDirector* director = director_.get()) {
        if (EncounterStage* stage = director->get_stage()) {
            npc = stage->get_npc();
            id = stage->npc_id();
        }
    }
    if (!npc || npc == last_npc_.get()) return;
    last_npc_ = Handle<Node3D>(npc);
    if (AT_MEETINGS().count(id)) add_meeting_radio(id, npc);
}

// ---- levels and players ----------------------------------------------------------------

void RadioMap::set_levels_(double delta) {
    double loudest = SILENT_DB;
    for (auto& sp : sources_) {
        RadioSource& s = *sp;
        if (s.at_npc) {
            if (Node3D* npc = s.npc.get()) {
                s.pos = npc->get_global_position() + s.offset;
                s.d = -s.pos.z;
            }
        }
        const double dx = s.pos.x - walker.x;
        const double dz = s.pos.z - walker.z;
        // Only x and z count, so the height of a window or horn does not make it quieter.
        double target = level_db(std::sqrt(dx * dx + dz * dz), s.near, s.reach);
        const bool allowed = s.stream ? horn_on : on;
        // Out of reach stays at exactly SILENT_DB; the kind's level and the ducking apply only to
        // a radio in range.
        if (target > SILENT_DB) {
            target += s.db;
            if (s.pos.z > walker.z + 1.0f) target += BEHIND_DB;
            if (speaking) target += DUCK_LINE_DB;
            if (talking) target += DUCK_TALK_DB;
        }
        if (!allowed) target = SILENT_DB;
        s.target = target;
        loudest = std::max(loudest, target);
    }
    for (auto& sp : sources_) {
        RadioSource& s = *sp;
        double target = s.target;
        // The small margin spares the loudest radio and near ties. With targets of -10 and -15 the
        // second is pushed down to -30, while one already at -50 stays there.
        if (target < loudest - 0.01) target = std::min(target, loudest - MASK_DB);
        const bool allowed = s.stream ? horn_on : on;
        const double rate = allowed ? LEVEL_DB_PER_SEC : OFF_DB_PER_SEC;
        s.level = move_toward(s.level, std::max(target, SILENT_DB), rate * delta);
        // Never cleared for the life of the source; add_meeting_radio relies on it.
        if (s.level > AUDIBLE_DB) s.heard = true;
        drive_(s);
    }
}

// Lends a pool player to a source and keeps it on the right entry. A source takes a player above
// -44 dB but gives it back only at -79 or below, so a level hovering near the threshold does not
// restart the clip.
void RadioMap::drive_(RadioSource& s) {
    if (s.level <= AUDIBLE_DB - 8.0) {
        if (s.player) {
            if (s.level <= SILENT_DB + 1.0)
                release_(s);
            else
                s.player->set_volume_db(static_cast<float>(s.level));
        }
        return;
    }
    if (!s.player) {
        for (AudioPlayer3D* p : players_) {
            // Ownership is not stored on the players, so a free one is found by asking every
            // source. With none free the source goes without and tries again next tick.
            const bool held = std::any_of(sources_.begin(), sources_.end(), [p](const auto& o) { return o->player == p; });
            if (!held) {
                s.player = p;
                // station_now never returns -2, so a fresh player is sure to see a changed entry
                // and start.
                s.entry = -2;
                break;
            }
        }
        if (!s.player) return;
    }
    AudioPlayer3D* player = s.player;
    player->set_global_position(s.pos);
    player->set_volume_db(static_cast<float>(s.level));
    const bool may = sound_may_play();
    if (s.stream) {
        if (player->get_stream() != s.stream) {
            player->set_stream(s.stream);
            if (may) player->play();
        }
        return;
    }
    auto [clip, offset, entry] = station_now(s.station);
    // The rest runs only when the station moves to another entry; within one the player runs on by
    // itself. The entry is noted before loading, so a clip that fails is not asked for again every
    // frame.
    if (entry == s.entry) return;
    s.entry = entry;
    if (clip.empty()) {
        player->stop();
        return;
    }
    std::shared_ptr<AudioStream> stream = clip_stream_(clip);
    if (!stream) {
        player->stop();
        return;
    }
    player->set_stream(std::move(stream));
    // Joining in mid-clip starts at the clock's offset, such as 0.8 s into an entry, not at its
    // beginning.
    if (may) player->play(offset);
}

// Also fine for a source without a player. Clearing the stream matters: drive_ compares streams
// for the horn, and report_ skips players that have none.
void RadioMap::release_(RadioSource& s) {
    if (s.player) {
        s.player->stop();
        s.player->set_stream(nullptr);
        s.player->set_volume_db(static_cast<float>(SILENT_DB));
    }
    s.player = nullptr;
    s.entry = -2;
}

// Loads on the calling thread at first use and keeps the result for the life of the map. Failures
// are cached as null, so a missing clip is tried once, and a stream source set later is not asked
// for ids already here.
std::shared_ptr<AudioStream> RadioMap::clip_stream_(const std::string& id) {
    auto it = clips_.find(id);
    if (it != clips_.end()) return it->second;
    const int64_t started = Hitch::begin();
    std::shared_ptr<AudioStream> stream = source_ ? source_(file_of(id)) : nullptr;
    if (stream && stream->is_empty()) stream = nullptr;
    Hitch::end(started, "radio " + id);
    clips_[id] = stream;
    return stream;
}

void RadioMap::drop_passed_(double here) {
    for (size_t i = 0; i < sources_.size();) {
        RadioSource& s = *sources_[i];
        const bool gone_npc = s.at_npc && !s.npc;
        // A source goes once it is nearly silent and either well passed or without its neighbour:
        // with a reach of 24 it must be more than 30 m behind. The level test lets a fade finish
        // first.
        if (s.level <= SILENT_DB + 1.0 && (here - s.d > s.reach + 6.0 || gone_npc)) {
            release_(s);
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Counts down in scaled time, so reports come further apart in slow motion. Players without a
// stream or close to silence are left out.
void RadioMap::report_(double delta, double here) {
    report_in_ -= delta;
    if (report_in_ > 0.0) return;
    report_in_ = TEST_REPORT_SEC;
    double loudest = SILENT_DB;
    for (const auto& s : sources_) loudest = std::max(loudest, s->level);
    log_print(str_printf("RADIOMARK walker %.1f m, %d radios, loudest %.1f dB, on %s", here,
                         static_cast<int>(sources_.size()), loudest, yes_no(on)));
    for (AudioPlayer3D* p : players_) {
        if (!p->get_stream() || p->get_volume_db() <= SILENT_DB + 1.0) continue;
        const glm::vec3 at = p->get_global_position();
        log_print(str_printf("RADIOMARK %s playing=%s at=%.2f vol=%.1f bus=%s pos=(%.2f, %.2f, %.2f)",
                             p->get_stream()->get_name().c_str(), yes_no(p->is_playing()), p->get_playback_position(),
                             static_cast<double>(p->get_volume_db()), p->get_bus().c_str(), static_cast<double>(at.x),
                             static_cast<double>(at.y), static_cast<double>(at.z)));
    }
}
