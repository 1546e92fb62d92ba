// prewarm.h: Prewarm, the warm-up, the app-wide object `Prewarm`. Before the title takes the
// view it covers the screen with the note "Точим палку…", builds 400 m below the street an
// off-screen sample of every weed kind, the boss, every hazard, pickup and neighbour, cuts and
// notches the samples and fires every effect once, keeps them drawn for FRAMES updates and takes
// them away. What the kits build for the samples (plant looks, prop meshes, pools, shaders) stays
// in their caches for the run, so the first weed of a day finds its mesh ready.
// Contract: made once at start-up (game/main/app_objects.h), main thread only; it keeps updating
// while the game is paused. The begin step is a deferred call after it enters the tree: without a
// display (unless `run_without_display`, the driver's --prewarm), or when the main scene is not
// the main screen, `done` is true at once and nothing is built. Otherwise the note shows, the set
// is built in the third update from the begin step on (timed by Hitch as "prewarm build"), the
// samples are acted on in the third update after the build and `done` is true in the tenth.
// The main screen reads `done` and makes its title camera current only after it. At the end every
// day world still in the tree applies its light again (DaySky::apply_now): the sample world's sun
// leaving switches the shared light off, and its sky had set `ground_shade`.
// While the note covers the screen the 3D is drawn at DRAW_SCALE of the window: the samples still
// reach the GPU whole (every program, mesh and texture), but a software rasteriser spends no
// second filling a view the shade hides; the scale before it comes back at the end, unless the
// main screen set another meanwhile.
// In the browser build it sets the App's frame cap (frame_cap()). The dump's section "prewarm"
// holds done, built and note.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/node.h"

class CanvasLayer;
class HogweedBoss;
class Label;
class Node3D;
class StrikeFx;
class WalkRig;
class WeedStalk;

class Prewarm : public Node {
public:
    static constexpr int WEB_FPS = 60;
    static constexpr int FRAMES = 10;
    static constexpr int WAIT = 3;
    static constexpr int ACT_AT = 7;  // the life left in the update the samples are acted on
    static constexpr int NOTE_LAYER = 100;
    static constexpr float SET_DEPTH = -400.0f;
    static constexpr float DRAW_SCALE = 0.25f;
    static constexpr std::array<const char*, 6> WEEDS = {"nettle", "burdock", "thistle", "dandelion", "reed", "grass_tuft"};
    static constexpr std::array<const char*, 4> HAZARDS = {"stone", "rebar", "flowers", "gnome"};
    static constexpr std::array<const char*, 5> PICKUPS = {"tar", "soda", "kvass", "apple", "plantain"};
    static constexpr std::array<const char*, 7> BURSTS = {"juice", "leaves", "fluff", "pollen", "spark", "dust", "chips"};
    static constexpr const char* NOTE_TEXT = "Точим палку…";
    // View units on a narrow view; a wide one scales both as the pages do (UiKit::wide_scale_max).
    static constexpr float NOTE_PX = 64.0f;
    static constexpr float NOTE_OUTLINE_PX = 12.0f;
    static constexpr const char* SET_NAME = "PrewarmSet";
    static constexpr const char* NOTE_NAME = "PrewarmNote";
    static constexpr const char* MAIN_SCREEN_CLASS = "MainScreen";

    Prewarm();
    ~Prewarm() override;
    const char* get_class_name() const override { return "Prewarm"; }

    // The warm-up has finished or was skipped; read by the main screen.
    bool done = false;
    // Warm up even where the run has no display (headless tests, the driver's --prewarm).
    bool run_without_display = false;
    // Whether the main scene still waits to enter (the browser's user folder syncing in);
    // empty: the app says. The warm-up looks again each frame until it has entered.
    std::function<bool()> main_scene_pending;

    // The frame cap: 0 outside the browser; WEB_FPS there, or 0 when the diagnostics are on and
    // the page asked for "nocap" (which is ignored while they are off).
    static int frame_cap(bool web, bool hitch_on, bool nocap_asked);

    // Diagnostics: the state of the steps.
    bool has_begun() const { return begun_; }
    bool is_built() const { return built_; }
    bool has_acted() const { return acted_; }
    bool is_note_shown() const;
    int get_life() const { return life_; }
    int get_wait() const { return wait_; }
    Node3D* get_set() const;

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    void begin_();
    void show_note_();
    void fit_note_();  // the note's font to the view's shape
    void build_set_();
    void act_();
    void finish_();

    bool begun_ = false;
    bool built_ = false;
    bool acted_ = false;
    bool waiting_ = false;  // for the main scene, looked for again next frame
    int wait_ = 0;
    int life_ = 0;
    int dump_section_ = 0;
    Handle<Node3D> set_;
    Handle<CanvasLayer> note_;
    Handle<Label> note_label_;
    float note_scale_ = 0.0f;
    float scale_before_ = -1.0f;  // the 3D's render scale before the note; < 0: not changed
    Handle<WalkRig> walker_;
    Handle<StrikeFx> strike_fx_;
    Handle<HogweedBoss> boss_;
    std::vector<Handle<WeedStalk>> stalks_;
};
