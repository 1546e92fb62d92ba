// radio_map.h: RadioMap, the street radios: wired radio points in windows, transistors by the
// kvass barrel, garages, cars and boats, radios beside three of the neighbours, a far radio
// point on zen walks and the boss horn. Radios are planned in 16 m chunks a little ahead of
// the walker from the day's seed (a day replays its radios); every radio of a station plays
// from one shared station clock; loudness follows distance, drops behind the walker, gives
// way to the loudest radio (masking) and ducks under voice lines and conversations. Two
// positional players on the `Radio` bus serve all radios.
// Contract: the first child of the day's sound layer (DayAudio), named "RadioMap"; it takes
// its parent's parent as its director when that is a DayDirector and connects to the
// director's stretch_started before every other listener. Neighbours are held by weak
// handle (they may be freed at any time). Without a director only the ticks run.
// Times: the station clocks advance by the real frame time (recorded clips play in real time,
// so two radios of a station stay in step through slow motion); level fades use the scaled
// frame time. Main thread only.
// Units: metres (d along the walk, the walker's z is -d), seconds, dB.
// Left out: the programme's content (data/radio_1985.json, audio/radio/<clip>.ogg).
#pragma once
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/math/transform_3d.h"
#include "game/world/village_chunks.h"

class AudioPlayer3D;
class AudioStream;
class DayDirector;
class Node3D;
class Street;

// One station's programme: clips and silences in playing order, on a clock.
struct RadioStation {
    std::vector<std::pair<std::string, double>> entries;  // clip id ("" for silence), seconds
    double total = 0.0;
    double t = 0.0;  // the station clock, seconds
};

// One planned or placed radio.
struct RadioSource {
    std::string kind;
    std::string station;
    double db = 0.0;
    double near = 3.5;
    double reach = 24.0;
    glm::vec3 pos{0.0f};
    double d = 0.0;
    double level = -80.0;
    AudioPlayer3D* player = nullptr;  // one of the map's players, or none
    int entry = -2;                   // station entry its player is on; -2 none
    Handle<Node3D> npc;               // the neighbour it follows (meeting radios)
    bool at_npc = false;              // it belongs to a neighbour
    glm::vec3 offset{0.0f};
    bool heard = false;
    std::shared_ptr<AudioStream> stream;  // the horn's music (a source with one is the horn)
    double target = -80.0;                // this tick's target level
};

class RadioMap : public Node {
public:
    struct Kind {
        const char* station;
        double db;
        double near;
        double reach;
    };
    struct Spot {
        int variant;  // -1: any layout (mirrored to the left with chance 0.5)
        const char* kind;
        glm::vec3 pos;
        double chance;
    };
    struct Meeting {
        const char* kind;
        glm::vec3 offset;
    };
    static const std::map<std::string, Kind, std::less<>>& KINDS();
    static const std::map<std::string, std::vector<Spot>, std::less<>>& SPOTS();
    static const std::map<std::string, Meeting, std::less<>>& AT_MEETINGS();

    static constexpr double SILENT_DB = -80.0;
    static constexpr double AUDIBLE_DB = -36.0;
    static constexpr double MASK_DB = 20.0;
    static constexpr double BEHIND_DB = -3.0;
    static constexpr double DUCK_LINE_DB = -6.0;
    static constexpr double DUCK_TALK_DB = -4.0;
    static constexpr double LEVEL_DB_PER_SEC = 30.0;
    static constexpr double OFF_DB_PER_SEC = 18.0;
    static constexpr double CHUNK_M = 16.0;
    static constexpr double PLAN_AHEAD_M = 34.0;
    static constexpr double MIN_GAP_M = 88.0;
    static constexpr double FIRST_M = 16.0;
    static constexpr double ZEN_GAP_M = 900.0;
    static constexpr double ZEN_CHANCE = 0.08;
    static constexpr int POOL = 2;
    static constexpr double GAP_POINT_SEC = 1.2;
    static constexpr glm::vec3 HORN_OFFSET{4.5f, 3.5f, -2.0f};
    static constexpr const char* HORN_SOUND = "music_boss";
    static constexpr const char* BUS = "Radio";
    static constexpr const char* DATA_PATH = "data/radio_1985.json";
    static constexpr double TEST_REPORT_SEC = 2.0;

    // One radio above AUDIBLE_DB, as heard() lists it.
    struct Heard {
        std::string kind;
        double db = 0.0;
        double d = 0.0;
        std::string station;
    };

    using StreamSource = std::function<std::shared_ptr<AudioStream>(const std::string& path)>;
    using FileTest = std::function<bool(const std::string& path)>;

    RadioMap();
    ~RadioMap() override;
    const char* get_class_name() const override { return "RadioMap"; }

    // --- class-level ---
    // The distance law: 0 dB within `near`, -6 dB per doubling beyond, diving to -80 at reach.
    static double level_db(double dist, double near, double reach);
    // "audio/radio/<id>.ogg".
    static std::string file_of(std::string_view clip_id);
    // Whether the radio test is on (`--radiotest`, or the page query `radiotest`); decided
    // on first use and kept for the process.
    static bool test_switch();
    static void set_test_switch(std::optional<bool> on);  // for tests; nullopt decides again
    // The director's street: its day world's, else a "Street" laid into its bare world; or null.
    static Street* street_of(const DayDirector* director);

    // --- the programme ---
    bool load_data(const std::string& path = DATA_PATH);
    // The same from the file's text in memory.
    bool load_data_text(std::string_view text);
    // (clip id, offset seconds, entry index); ("", 0, -1) for a station not loaded.
    std::tuple<std::string, double, int> station_now(std::string_view station) const;

    // --- the day ---
    void reset(int64_t seed_value);
    // One frame; `real_delta` (the unscaled frame time, < 0: same as delta) runs the clocks.
    void tick(double delta, double real_delta = -1.0);
    void rebase(const Transform3D& xform);
    RadioSource* add_source(const std::string& kind, const glm::vec3& pos, Node3D* npc = nullptr,
                            const glm::vec3& offset = glm::vec3(0.0f));
    RadioSource* add_horn(const glm::vec3& pos);                         // null without a stream
    RadioSource* add_meeting_radio(const std::string& id, Node3D* npc);  // null without a row or npc
    std::vector<Heard> heard() const;

    // Stored planning functions; when set they replace the street's answers.
    std::function<std::string(double chunk_z)> theme_of;
    std::function<int(int64_t index)> variant_of;
    // The village route's answer for a chunk; empty function or nullopt: not a village day.
    // Set by tests; otherwise a village street answers through Street::route_chunk.
    std::function<std::optional<RouteChunkInfo>(int64_t index)> route_chunk;
    // The neighbour placed ahead for the coming meeting and its encounter id; when unset,
    // the director's EncounterStage answers (npc, npc_id). Set by tests.
    std::function<std::pair<Node3D*, std::string>()> meeting;

    // State, refreshed every frame from the director (tests may set it without one).
    glm::vec3 walker{0.0f};
    bool zen = false;
    bool speaking = false;
    bool talking = false;
    bool on = true;
    bool horn_on = true;
    int64_t day_seed = 0;
    int64_t planned_to = 0;
    double last_d = -std::numeric_limits<double>::infinity();
    std::map<std::string, RadioStation, std::less<>> stations;

    const std::vector<std::unique_ptr<RadioSource>>& get_sources() const { return sources_; }
    AudioPlayer3D* get_player(int index) const;
    DayDirector* get_director() const;
    void set_stream_source(StreamSource source) { source_ = std::move(source); }
    void set_file_test(FileTest test) { file_exists_ = std::move(test); }
    bool sound_may_play() const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void on_stretch_started_(int index);
    void on_boss_started_();
    void refresh_(DayDirector& director);
    void plan_ahead_(double here);
    bool plan_chunk_(int64_t i);  // false: the chunk waits
    bool clear_of_(double d, double gap) const;
    void watch_meeting_();
    void set_levels_(double delta);
    void drive_(RadioSource& s);
    void release_(RadioSource& s);
    void drop_passed_(double here);
    void report_(double delta, double here);
    std::shared_ptr<AudioStream> clip_stream_(const std::string& id);

    Handle<DayDirector> director_;
    std::vector<std::string> station_order_;  // the file's order
    OrderedDict programme_;
    std::vector<std::unique_ptr<RadioSource>> sources_;
    std::vector<AudioPlayer3D*> players_;  // our children
    std::map<std::string, std::shared_ptr<AudioStream>, std::less<>> clips_;
    Handle<Node3D> last_npc_;
    bool setup_done_ = false;
    double report_in_ = 0.0;
    StreamSource source_;
    FileTest file_exists_;
};
