// strike_fx.h: StrikeFx, the feedback of every stick hit as it lands: a bright slash across
// the hit point, the hitstop and camera shake of the outcome and the weed, pollen out of a
// cut, a reed head's fluff, the words of a notched trunk, the view's kick off stone, and the
// jokes on the camera's lens (sap drops, a burdock leaf slapped over the screen, a veil of
// fluff) drawn on the 2D layer "Lens" over the 3D view.
// Contract: main thread only. Made by the Slicer as its child "StrikeFx" when the slicer
// enters the tree (Slicer::fx_enabled) and bound to its hit signals there, before the day
// director and the day's sound layer connect: these handlers run first on every hit. The
// effects bank `Fx` and the screen juice `Juice` are looked up by name when the object
// enters the tree (unless given before); without them their effects are skipped. Without a
// render server the flashes draw nothing and everything else still runs.
// Clocks: the flashes and the spacing of the "already notched" word use the monotonic clock
// (clocks::ticks_usec), so a flash lasts 65 ms during a hitstop too; the lens ages on the
// scaled frame time. The per-frame update runs only while something shows.
// Units: metres and seconds; the lens in the interface's view units (called pixels below),
// x right and y down, in the view of the interface root `Ui` (1080 × 1920 without one).
// Files: strike_fx.cpp (hits, flashes, the feel), strike_fx_lens.cpp (the lens);
// the lens controls are declared in strike_fx_lens.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/handle.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "engine/render/canvas_draw_list.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"
#include "game/shared/hit_result.h"

class Camera3D;
class CanvasLayer;
class FxBank;
class JuiceFx;
class MeshInstance3D;
class Slicer;
class WeedStalk;

class StrikeFx : public Node3D {
public:
    class SapDrop;
    class LeafCover;
    class FluffVeil;

    // --- the hit feedback ---
    static constexpr int FLASH_POOL = 6;
    static constexpr double FLASH_SEC = 0.065;  // real time
    static constexpr double FLASH_LENGTH = 0.34;
    static constexpr double FLASH_WIDTH = 0.03;
    static constexpr double CLEAN_FLASH = 1.45;  // a clean cut and a notch; plain cuts use 1
    static constexpr double CLEAN_PAUSE = 0.045;
    static constexpr double THICK_PAUSE = 0.035;
    static constexpr double THICK_RADIUS = 0.024;
    static constexpr double SHAKE_MIN_PX = 2.0;
    static constexpr double SHAKE_MAX_PX = 4.0;
    static constexpr double SHAKE_FULL_T = 2.5;
    static constexpr double STONE_JERK_PX = 12.0;
    static constexpr double REED_FLUFF = 2.5;
    static constexpr glm::vec3 WORD_COLOR{1.0f, 0.93f, 0.55f};
    static constexpr double WORD_SIZE = 0.45;
    static constexpr double SIDE_DONE_EVERY_SEC = 2.5;  // real time
    static constexpr std::array<const char*, 6> SAPPY{"nettle", "dandelion", "burdock", "thistle", "reed", "hogweed"};

    // --- the lens ---
    static constexpr int DROP_POOL = 2;
    static constexpr double DROP_CHANCE = 0.16;
    static constexpr double DROP_COOLDOWN_SEC = 2.5;  // game time
    static constexpr double DROP_NEAR_M = 1.7;
    static constexpr double DROP_LIFE = 1.7;
    static constexpr double DROP_SIZE = 0.021;  // radius, share of the screen height
    static constexpr double DROP_RUN = 0.2;     // share of the screen height
    static constexpr glm::vec3 SAP{0.62f, 0.9f, 0.2f};
    static constexpr double LEAF_SEC = 2.0;
    static constexpr double LEAF_IN_SEC = 0.14;
    static constexpr double LEAF_OUT_SEC = 0.3;
    static constexpr double VEIL_SEC = 1.0;
    static constexpr int VEIL_SEEDS = 46;
    static constexpr int LENS_LAYER = 1;

    // What feel_for gives: the hitstop and the shake of one hit.
    struct Feel {
        double pause = 0.0;  // seconds
        double shake = 0.0;  // pixels
    };
    // A triangle list in 2D with a colour per vertex, as the lens controls draw it.
    struct Mesh2D {
        std::vector<CanvasVertex> vertices;
        std::vector<uint32_t> indices;
    };

    StrikeFx();
    ~StrikeFx() override;
    const char* get_class_name() const override { return "StrikeFx"; }

    // Binds to the slicer's stalk_hit, hazard_hit and weed_passed (once per slicer).
    void bind(Slicer* to);
    void on_stalk_hit(WeedStalk* stalk, HitResult result);
    void on_hazard_hit(Node3D* node, int layer);
    void on_weed_passed(WeedStalk* stalk);

    // One slash at the world point along the world direction; strength 1 is 0.34 × 0.03 m.
    void flash(const glm::vec3& point, const glm::vec3& dir, double strength = 1.0);
    static Feel feel_for(const HitResult& result, double radius, double toughness);
    // The word for a new notch with `left` sides still to notch.
    static std::string notch_word(int left);
    int active_flashes() const;

    // --- the lens (strike_fx_lens.cpp) ---
    // A sap drop landing at the screen point `at`; not gated by lens_jokes, sets no cooldown.
    void lens_drop(glm::vec2 at);
    // The leaf cover from the right (side >= 0) or the left (side < 0). Nothing while
    // lens_jokes is false.
    void cover_leaf(double side = 1.0);
    // The fluff veil. Nothing while lens_jokes is false.
    void veil_fluff();
    // Hides the leaf and the veil at once; running drops and the cooldown go on.
    void clear_lens();
    // A cut at the world point may splash sap: the camera within 1.7 m, no cooldown, and a
    // draw below 0.16.
    void sap_drop_rule(const glm::vec3& point);
    bool is_leaf_covering() const;
    bool is_fluff_veiling() const;
    int active_drops() const;
    // The share of the screen that the leaf covers (0 when it does not show).
    double leaf_cover_share() const;
    double get_drop_cooldown() const { return drop_cooldown_; }
    // The screen's size in pixels (view units).
    glm::vec2 screen_size() const;

    // --- class-level 2D mesh makers: append triangles with one colour per vertex ---
    static void fill(std::vector<glm::vec2>& verts, std::vector<glm::vec4>& cols, const std::vector<glm::vec2>& poly,
                     glm::vec4 col);
    static void bar(std::vector<glm::vec2>& verts, std::vector<glm::vec4>& cols, glm::vec2 a, glm::vec2 b, float width,
                    glm::vec4 col);
    static void blob(std::vector<glm::vec2>& verts, std::vector<glm::vec4>& cols, glm::vec2 at, float r, glm::vec4 col);
    static Mesh2D mesh_2d(const std::vector<glm::vec2>& verts, const std::vector<glm::vec4>& cols);

    // Allows the leaf and the veil; the director sets it at a day start and clears it for
    // the boss fight.
    bool lens_jokes = true;
    Signal<double> leaf_covered;  // the leaf's life, 2.0
    Signal<double> fluff_veiled;  // the veil's life, 1.0

    Handle<Slicer> slicer;
    Handle<FxBank> fx;
    Handle<JuiceFx> juice;
    Random rng;  // seeded from the clock on entering the tree; the lens draws from it

    // For tests and diagnostics.
    MeshInstance3D* get_flash(int index) const;
    SapDrop* get_drop(int index) const;
    LeafCover* get_leaf() const { return leaf_; }
    FluffVeil* get_veil() const { return veil_; }
    CanvasLayer* get_lens() const { return lens_; }
    // The camera the effects look from: the slicer's, else the viewport's current one.
    Camera3D* get_camera() const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    struct Flash {
        MeshInstance3D* node = nullptr;
        uint64_t end_usec = 0;
        double width = FLASH_WIDTH;
        glm::vec3 across{0.0f, 1.0f, 0.0f};
        bool showing = false;
    };
    void build_flashes();
    void update_flashes();
    void say(const std::string& text, const glm::vec3& at);
    // strike_fx_lens.cpp
    void build_lens();
    void update_lens(double delta);
    bool lens_busy() const;
    void place_drop(int index);
    void place_leaf();
    void place_veil();

    bool built_ = false;
    std::array<Flash, FLASH_POOL> flashes_{};
    int next_flash_ = 0;
    int paused_serial_ = -1;
    int64_t side_word_usec_ = -10000000;
    uint64_t server_serial_ = 0;
    MeshHandle flash_mesh_;
    MaterialHandle flash_material_;

    CanvasLayer* lens_ = nullptr;
    std::array<SapDrop*, DROP_POOL> drops_{};
    int next_drop_ = 0;
    double drop_cooldown_ = 0.0;
    LeafCover* leaf_ = nullptr;
    FluffVeil* veil_ = nullptr;
};
