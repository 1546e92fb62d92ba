// street.h: Street, the scenery of the walk: a procedural street in 16 m chunks along −z,
// each chunk one vertex-coloured mesh built by its theme's composer for one of six variants,
// over an 800 m ground plane. On a straight day a ring of eight chunk objects follows the
// walker (one behind, six ahead); a theme change ahead arrives chunk by chunk from the horizon.
// Meshes are built once per chunk key and cached; foreseeable builds are queued and done one
// per frame. A straight day keeps what it built; a village day keeps only what its route shows
// and may show next (set_soon) and frees the rest, building it again, the same, if it returns.
// Also the shared ground of every chunk builder: the chunk frame (x right of the walk line,
// y up, z from 0 at the near end to −chunk_length), the placement helpers, the palette, the
// street shader's vertex kind codes and the seeding of a chunk's generator.
// On a village day (street_village.cpp) the ring is hidden and the street shows the pieces the
// turns logic lists, laid on the village map through the route frame: theme chunks, landmark
// chunks (street_landmarks.cpp) and junction chunks (street_junctions.cpp), from one cache.
// The village map is borrowed: it must outlive its use (set none before freeing it).
// Works without a render server (builds and counts, draws nothing). Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"
#include "game/world/day_lit.h"
#include "game/world/mesh_kit.h"
#include "game/world/village_chunks.h"

class MeshInstance3D;
class VillageMap;
struct MapArms;

class Street : public Node3D, public DayLit {
public:
    using Color = glm::vec4;
    // Emits one chunk of chunk_length in chunk space: fixed features by variant, everything
    // else from the seeded generator in a fixed order.
    using Composer = std::function<void(MeshKit& kit, Random& rng, int variant)>;

    static const std::vector<std::string>& THEMES();  // dacha, garages, construction, river
    static bool is_theme(std::string_view theme);
    static constexpr int VARIANTS = 6;
    static constexpr float FENCE_X = 2.6f;
    // The river lies left of a river chunk's walk line from RIVER_WATER_X (its muddy shore ends a
    // little short of that) to RIVER_FAR_X.
    static constexpr float RIVER_WATER_X = 3.3f;
    static constexpr float RIVER_SHORE_X = 3.0f;  // where the shore's mud begins: no grass past it
    static constexpr float RIVER_FAR_X = 90.0f;
    static constexpr float RIVER_RUN_ON = 32.0f;  // past a junction square where the river ends
    static constexpr int KIND_WINDOW = 1;
    static constexpr int KIND_LAMP = 2;
    static constexpr int KIND_WATER = 3;
    static constexpr int KIND_GROUND = 4;
    static constexpr int KIND_LEAF = 5;
    static constexpr int64_t NO_INDEX = -1000000000;

    // Palette.
    static inline const Color C_DIRT{0.8f, 0.72f, 0.58f, 1.0f};
    static inline const Color C_WOOD{0.5f, 0.38f, 0.25f, 1.0f};
    static inline const Color C_WOOD_GREY{0.52f, 0.5f, 0.45f, 1.0f};
    static inline const Color C_CONCRETE{0.66f, 0.66f, 0.63f, 1.0f};
    static inline const Color C_WHITE{0.93f, 0.93f, 0.88f, 1.0f};
    static inline const Color C_DARK{0.1f, 0.1f, 0.11f, 1.0f};
    static inline const Color C_RUST{0.55f, 0.27f, 0.13f, 1.0f};
    static inline const Color C_RED{0.82f, 0.1f, 0.08f, 1.0f};
    static inline const Color C_KVASS{0.96f, 0.76f, 0.1f, 1.0f};
    static inline const Color C_LEAF{0.36f, 0.56f, 0.16f, 1.0f};
    static inline const Color C_LEAF_DARK{0.2f, 0.38f, 0.14f, 1.0f};
    static inline const Color C_REED{0.42f, 0.55f, 0.2f, 1.0f};
    static inline const Color C_REED_HEAD{0.3f, 0.17f, 0.08f, 1.0f};
    static inline const Color C_METAL{0.45f, 0.52f, 0.58f, 1.0f};
    static inline const Color C_CRANE{0.93f, 0.68f, 0.12f, 1.0f};
    static inline const Color C_BRICK{0.62f, 0.31f, 0.22f, 1.0f};
    static inline const Color C_BRICK_WHITE{0.8f, 0.78f, 0.71f, 1.0f};
    static inline const Color C_TAR{0.15f, 0.14f, 0.15f, 1.0f};
    static inline const Color C_SAND{0.86f, 0.74f, 0.44f, 1.0f};
    static inline const Color C_HAY{0.8f, 0.71f, 0.42f, 1.0f};
    static inline const Color C_MUD{0.36f, 0.29f, 0.22f, 1.0f};
    static const std::vector<Color>& FENCE_COLORS();
    static const std::vector<Color>& FENCE_PAINTS();
    static const std::vector<Color>& LOG_COLORS();
    static const std::vector<Color>& TRIM_COLORS();
    static const std::vector<Color>& WALL_COLORS();
    static const std::vector<Color>& ROOF_COLORS();
    static const std::vector<Color>& GARAGE_COLORS();
    // Colour words: r, g, b times 1 − f; moved the fraction f toward 1; mixed toward b by t.
    static Color darkened(const Color& c, float f);
    static Color lightened(const Color& c, float f);
    static Color mixed(const Color& a, const Color& b, float t);

    // Settings (change before the street enters the tree).
    int64_t layout_seed = 1985;
    float chunk_length = 16.0f;
    int chunks_ahead = 6;
    int chunks_behind = 1;
    std::string start_theme = "dacha";
    Color ground_color{0.2f, 0.24f, 0.09f, 1.0f};
    float path_half_width = 0.45f;

    Street();
    ~Street() override;
    const char* get_class_name() const override { return "Street"; }

    // --- Straight day.
    void set_center(const glm::vec3& world);
    void set_theme(std::string_view theme, bool immediate = false);
    std::string get_theme_at(float world_z) const;
    // The water of the laid river chunks: world rectangles (x0, z0, x1, z1), one a run of
    // chunks, from where the shore's mud begins outward; empty in village mode.
    std::vector<glm::vec4> straight_water() const;
    void prewarm(std::string_view theme);
    static float path_x(float z, float period = 16.0f);
    int _variant_of(int64_t index) const;
    // The variant rule on raw hash values: bumped by one when equal to the previous raw value.
    static int bump_variant(int raw, int raw_previous);
    static std::string chunk_key(std::string_view theme, int variant);  // "garages:3"
    uint64_t chunk_seed(std::string_view theme, int variant) const;

    // --- Village day (street_village.cpp).
    // Per theme, the variants never used on the first or the last chunk of a map street.
    static const std::map<std::string, std::vector<int>, std::less<>>& FAR_VARIANTS();
    // Set by the turns logic when a village day begins; consulted only in village mode.
    std::function<std::string(double d)> theme_provider;          // day distance -> theme
    std::function<RouteChunkInfo(int64_t index)> chunk_provider;  // 16 m chunk of the walk
    // A map enters village mode (the ring hides); none leaves it: every piece hidden, the frame
    // back to identity and the ring laid out anew around the origin.
    void set_village(const VillageMap* map);
    bool is_village() const { return village_ != nullptr; }
    const VillageMap* get_village() const { return village_; }
    // Where the village's river lies: map rectangles (x0, y0, x1, y1, map metres) over the water
    // of every river street's chunks and of every junction's river crossing, from where the
    // shore's mud begins outward; empty without a map. The grass keeps out of them.
    std::vector<glm::vec4> village_water() const;
    // The route frame, map space to the world: every shown piece stands at frame × its map
    // placement; both materials get the inverse as to_map.
    void set_frame(const Transform3D& frame);
    const Transform3D& get_frame() const { return frame_; }
    const Transform3D& get_to_map() const { return to_map_; }
    // Shows exactly the listed pieces (by id; a later entry replaces an earlier one): a piece
    // kept with the same key is left untouched, others go to the spare pool, which never frees.
    // A piece whose mesh is not built yet is built now, in this frame.
    void show_chunks(const std::vector<ChunkPlacement>& list);
    // The keys the route may show next (a chunk or two past the view, the street chosen
    // ahead): their meshes are queued and built one a frame, nearest (first listed) first.
    // In village mode a mesh neither shown nor listed here is then freed (the turns logic calls
    // this right after show_chunks, with what it may show next), so the village holds
    // what is around the walker rather than the whole map; it is built again, the same, when
    // the route comes back to it.
    void set_soon(const std::vector<std::string>& keys);
    // The cached or newly built mesh of any chunk key: "theme:variant", "jn:node", "lm:name".
    MeshHandle mesh_for_key(std::string_view key);
    // Builds every street chunk, landmark and junction of the map now; nothing without a map.
    // (Village days stream theirs by show_chunks and set_soon; previews and tests warm up all.)
    void prewarm_village();
    std::string edge_chunk_key(std::string_view street, int k) const;
    int edge_variant(std::string_view street, int k) const;
    RouteChunkInfo route_chunk(int64_t index) const;  // empty off village mode or without a provider
    std::vector<std::string> shown_ids() const;       // in the order they were shown
    MeshInstance3D* shown_node(std::string_view id) const;
    ChunkPlacement shown_entry(std::string_view id) const;  // {id, key, map}; all empty when not shown
    int get_spare_count() const { return static_cast<int>(spares_.size()); }
    int get_cached_count() const { return static_cast<int>(cache_.size()); }

    // --- Light of the day (groups day_night and day_tint).
    void set_night(float amount) override;
    void set_day_tint(const Color& tint) override;
    void set_water_color(const Color& color) override;
    float get_night() const { return night_; }

    // --- Diagnostics.
    int get_chunk_count() const { return ring_size(); }
    int get_triangle_count() const;
    int get_draw_count() const;  // the ring (or the placed pieces) and the ground

    // --- Composers by theme; a theme without one is built by the dacha composer.
    void set_composer(std::string_view theme, Composer composer);

    // --- Builder helpers shared by every chunk builder.
    const Transform3D& get_base() const { return base_; }
    void set_base(const Transform3D& base) { base_ = base; }
    void _at(MeshKit& kit, const glm::vec3& pos, float yaw = 0.0f) const;
    void _home(MeshKit& kit) const;
    static float _face_road(int side);
    static Color _vary(const Color& c, Random& rng, float amount = 0.06f);
    void _footpath(MeshKit& kit) const;
    void _pole(MeshKit& kit) const;

    // --- Scenery kit: buildings and fences (street_build.cpp). Positions in the kit's current
    // frame; side +1 is the walker's right. Every builder draws from `rng` in a fixed order.
    static void _fence_wood(MeshKit& k, Random& rng, int side, float z_from, float z_to, const Color& col,
                            float height = 1.25f);
    static void _fence_concrete(MeshKit& k, Random& rng, int side, float z_from, float z_to);
    static void _window(MeshKit& k, const glm::vec3& c, const glm::vec3& right, const glm::vec3& up, float hw,
                        float hh, Random& rng, const Color& trim = C_WHITE);
    static void _window_carved(MeshKit& k, const glm::vec3& c, const glm::vec3& right, const glm::vec3& up,
                               float hw, float hh, Random& rng, const Color& trim, const Color& accent);
    static void _log_wall(MeshKit& k, Random& rng, const glm::vec3& a, const glm::vec3& b, float y0, float h,
                          const Color& col, float shift);
    // Places itself through _at and leaves through _home.
    void _house(MeshKit& k, Random& rng, int side, float z) const;

    // --- Scenery kit: greenery and ground marks (street_green.cpp). Foliage is tagged KIND_LEAF.
    static void _clump(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& r, const Color& dark,
                       const Color& light);
    static void _bush(MeshKit& k, Random& rng, const glm::vec3& pos, float r, const Color& col = C_LEAF_DARK);
    static void _birch(MeshKit& k, Random& rng, const glm::vec3& pos);
    static void _sunflower(MeshKit& k, Random& rng, int side, float z);
    static void _tuft(MeshKit& k, Random& rng, const glm::vec3& pos, const glm::vec3& out, float h,
                      const Color& col = C_LEAF);
    static void _burdock(MeshKit& k, Random& rng, const glm::vec3& pos, const glm::vec3& out, float size);
    static void _bricks(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& right, const glm::vec3& up,
                        float hw, float hh, const Color& col, int count, int longest = 3);
    // A quad graded from edge a-b (low) to edge c-d (high); a rect graded bottom to top.
    static void _fade(MeshKit& k, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                      const Color& low, const Color& high, const glm::vec3& out);
    static void _rect_fade(MeshKit& k, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
                           const Color& low, const Color& high);

    // --- Small street props (street_props.cpp); `pos` is a ground point.
    void _kvass_barrel(MeshKit& k, const glm::vec3& pos, int side) const;
    void _phone_booth(MeshKit& k, const glm::vec3& pos, int side) const;
    static void _banner(MeshKit& k, float z);
    void _slab(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw) const;
    static void _pump(MeshKit& k, const glm::vec3& pos);
    static void _puddle(MeshKit& k, Random& rng, const glm::vec3& pos, float r);
    static void _tyres(MeshKit& k, const glm::vec3& pos, int count);
    static void _drum(MeshKit& k, const glm::vec3& pos, const Color& col);
    static void _bench(MeshKit& k, Random& rng, int side, float z_from, float z_to);
    static void _heap(MeshKit& k, Random& rng, const glm::vec3& pos, float r, float h, const Color& col);
    // Faces about an axis along x at height y (z 0), from radius r0 at x0 to r1 at x1; no caps.
    static void _prism_x(MeshKit& k, float x0, float x1, float y, float r0, float r1, const Color& col,
                         int sides = 8);

    // --- Construction site (street_construction.cpp). Blocks, cranes, slab stacks, spools and
    // cabins set their own frame and leave through _home; the rest draw in the kit's frame.
    void _block(MeshKit& k, Random& rng, const glm::vec3& pos, int side, float length, int floors, bool finished,
                std::string_view slogan = "") const;
    static void _block_window(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& right, bool finished,
                              const Color& tone);
    void _crane(MeshKit& k, Random& rng, const glm::vec3& pos) const;
    void _slab_stack(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, int count) const;
    static void _rebar_pile(MeshKit& k, Random& rng, const glm::vec3& pos);
    void _spool(MeshKit& k, const glm::vec3& pos, float yaw) const;
    static void _hoarding(MeshKit& k, Random& rng, int side, float z_from, float z_to, std::string_view slogan = "");
    static void _barrier(MeshKit& k, Random& rng, int side, float z_from, float z_to);
    static void _site_gate(MeshKit& k, Random& rng, int side, float z_from, float z_to);
    void _cabin(MeshKit& k, Random& rng, const glm::vec3& pos, int side) const;

    // --- Garage rows (street_garages.cpp). Garages and cars set their own frame and leave
    // through _home; the rest draw in the kit's frame.
    void _garage(MeshKit& k, Random& rng, int side, float zc, float width, bool open, int number) const;
    void _car(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, bool blocks = false) const;
    void _gap_yard(MeshKit& k, Random& rng, int side, float zc, float bay, bool with_car) const;
    static void _poplar(MeshKit& k, Random& rng, const glm::vec3& pos);
    static void _pipe_run(MeshKit& k, Random& rng, int side, float z_from, float z_to);

    // --- River bank (street_river.cpp). The river lies on the left; boats and cows set their
    // own frame and leave through _home; the rest draw in the kit's frame.
    void _river_bank(MeshKit& k, Random& rng, int variant) const;
    // The same with its near shore (shallows, mud, reeds, lily pads) only from z shore_from to
    // shore_to, and none when shore_to is not below shore_from: where a river turns at a
    // junction, the water of one piece runs on round the bend into the other's.
    void _river_bank(MeshKit& k, Random& rng, int variant, float shore_from, float shore_to) const;
    void _near_shore(MeshKit& k, Random& rng, int variant, float z_from, float z_to) const;
    void _far_bank(MeshKit& k, Random& rng, int variant) const;
    static void _clump_far(MeshKit& k, Random& rng, const glm::vec3& c, const glm::vec3& r, const Color& dark,
                           const Color& light);
    // count reed clumps between x_far and x_near − 0.25, from z_from to z_to.
    void _reeds(MeshKit& k, Random& rng, float x_near, float x_far, int count, float z_from, float z_to) const;
    static void _rail(MeshKit& k, Random& rng, int side, float z_from, float z_to);
    static void _haystack(MeshKit& k, Random& rng, const glm::vec3& pos);
    static void _willow(MeshKit& k, Random& rng, const glm::vec3& pos, float toward);
    void _boat(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, bool upside) const;
    static void _stage(MeshKit& k, Random& rng, float x_from, float x_to, float z, float width);
    void _cow(MeshKit& k, Random& rng, const glm::vec3& pos, float yaw, bool grazing) const;

    // --- Theme composers (street_<theme>.cpp), installed by the constructor.
    void _chunk_dacha(MeshKit& k, Random& rng, int variant) const;
    void _chunk_construction(MeshKit& k, Random& rng, int variant) const;
    void _chunk_garages(MeshKit& k, Random& rng, int variant) const;
    void _chunk_river(MeshKit& k, Random& rng, int variant) const;

    // The full kit of a theme chunk, as the cache would hold it (no render mesh).
    void build_chunk_kit(std::string_view theme, int variant, MeshKit& kit) const;

    // --- Landmark chunks (street_landmarks.cpp): home, dk, crossing, boiler; any other name
    // is an open field. Built with an identity base.
    void build_landmark_kit(std::string_view name, MeshKit& kit) const;
    void _chunk_home(MeshKit& k, Random& rng) const;
    void _chunk_dk(MeshKit& k, Random& rng) const;
    void _chunk_crossing(MeshKit& k, Random& rng) const;
    void _chunk_field(MeshKit& k, Random& rng) const;
    void _chunk_boiler(MeshKit& k, Random& rng) const;

    // --- Junction chunks (street_junctions.cpp), composed from the village map's arms at a
    // node in the junction frame (centre at (0, 0, −chunk_length / 2), −z north, +x east). The
    // builders re-target straight-chunk builders through the base and reset it to identity.
    // Without a map the kit stays empty.
    void build_junction_kit(std::string_view node, MeshKit& kit);
    // What a junction holds, decided from the map alone (no draws); _chunk_junction draws it.
    struct JunctionPlan {
        struct Arm {
            std::string key;     // "n", "e", "s", "w"
            std::string street;  // empty: no street leaves this way
            std::string theme;   // the street's theme, or the closed mouth's
            bool fence[2] = {false, false};  // side −1, +1 of the arm (right = _jright of its direction)
            bool closed = false;             // a closing fence and a yard
        };
        struct Corner {
            std::string k1, k2;  // the pair in the order n–e, e–s, s–w, w–n
            bool skipped = false;  // on the water side
            std::string theme;
            std::string plate1, plate2;  // streets on its post (plate2 empty: one plate; both: no post)
            std::string plate1_key;      // the arm along which the first plate runs
        };
        struct River {
            bool ahead = false, behind = false, lane = false;
        };
        Arm arms[4];
        Corner corners[4];
        glm::vec3 river_dir{0.0f};  // zero without a river arm
        glm::vec3 water{0.0f};
        River river;
        // A second river arm at a right angle whose river the first turns into, each water on the
        // outer side of the bend (zero: no bend): its bank runs through the square as well, and
        // the water fills the outer corner, so neither river ends mid-stream.
        glm::vec3 bend_dir{0.0f};
        glm::vec3 bend_water{0.0f};
        std::string lamp_key;  // the arm whose pole carries the lamp; empty without arms
    };
    JunctionPlan plan_junction(std::string_view node) const;
    void _chunk_junction(MeshKit& k, Random& rng, std::string_view node);
    void _junction_paths(MeshKit& k, const MapArms& arms, const glm::vec3& centre) const;
    void _fence_line(MeshKit& k, Random& rng, std::string_view theme, const glm::vec3& a, const glm::vec3& b,
                     int side);
    void _junction_closed(MeshKit& k, Random& rng, const MapArms& arms, const glm::vec3& centre,
                          const glm::vec3& u);
    void _junction_corner(MeshKit& k, Random& rng, std::string_view theme, const glm::vec3& centre,
                          const glm::vec3& diag) const;
    void _junction_river(MeshKit& k, Random& rng, const MapArms& arms, const glm::vec3& centre,
                         const glm::vec3& river_dir, const glm::vec3& water);
    void _junction_bend(MeshKit& k, Random& rng, const glm::vec3& centre, const JunctionPlan& plan);
    // street2 empty: one plate only.
    void _name_plates(MeshKit& k, const glm::vec3& centre, const glm::vec3& u1, const glm::vec3& u2,
                      std::string_view street1, std::string_view street2) const;
    void _junction_poles(MeshKit& k, std::string_view node, const MapArms& arms, const glm::vec3& centre) const;
    static glm::vec3 _jdir(std::string_view key);
    static glm::vec3 _jright(const glm::vec3& u);
    // A street name as its plate reads: upper-cased, without « and ».
    static std::string plate_label(std::string_view name);

    // --- State for tests and tools.
    struct Slot {
        int64_t index = NO_INDEX;
        std::string key;
    };
    const Slot& get_slot(int slot) const;
    MeshInstance3D* get_slot_node(int slot) const;
    const std::vector<std::pair<int64_t, std::string>>& get_theme_marks() const { return marks_; }
    const std::vector<std::string>& get_build_queue() const { return queue_; }
    bool is_cached(std::string_view key) const { return cache_.count(std::string(key)) != 0; }
    int get_cached_triangles(std::string_view key) const;
    MeshHandle get_cached_mesh(std::string_view key) const;
    int64_t get_center_index() const { return center_; }
    // Builds the newest queued key (what every frame does); false when the queue was empty.
    bool process_build_queue();
    MaterialHandle get_street_material() const { return street_material_; }
    MaterialHandle get_ground_material() const { return ground_material_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    struct Cached {
        MeshHandle mesh;
        int triangles = 0;
    };
    int ring_size() const { return chunks_ahead + chunks_behind + 1; }
    void make_nodes();
    void refresh();
    std::string theme_of_index(int64_t index) const;
    int raw_variant(int64_t index) const;
    struct Piece {
        std::string id;
        std::string key;
        Transform3D map;
        MeshInstance3D* node = nullptr;  // our child
    };
    const Cached& mesh_for(std::string_view theme, int variant);
    const Cached& landmark_mesh(std::string_view name);
    const Cached& junction_mesh(std::string_view node);
    const Cached& cached_for_key(std::string_view key);
    // Commits the kit under the key with the fixed culling box x ±90, y −1..41, z z_lo..z_hi.
    const Cached& store_kit(const std::string& key, const MeshKit& kit, float z_lo, float z_hi);
    void push_light();
    // Village mode: frees every cached mesh neither shown nor soon.
    void release_unneeded();

    std::vector<Slot> slots_;
    std::vector<MeshInstance3D*> slot_nodes_;
    MeshInstance3D* ground_ = nullptr;
    std::vector<std::pair<int64_t, std::string>> marks_;
    std::map<std::string, Cached, std::less<>> cache_;
    std::vector<std::string> queue_;
    std::map<std::string, Composer, std::less<>> composers_;
    MaterialHandle street_material_;
    MaterialHandle ground_material_;
    MeshHandle ground_mesh_;
    int64_t center_ = 0;
    bool built_ = false;
    bool nodes_made_ = false;
    float night_ = 0.0f;
    Color tint_{1.0f, 1.0f, 1.0f, 1.0f};
    Color water_color_{0.36f, 0.52f, 0.66f, 1.0f};
    Transform3D base_;
    // Village day.
    const VillageMap* village_ = nullptr;
    Transform3D frame_;
    Transform3D to_map_;
    std::vector<Piece> pieces_;  // shown, in the order they were shown
    std::vector<MeshInstance3D*> spares_;
    std::vector<std::string> soon_;
};
