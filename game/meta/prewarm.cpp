/*
 * Spreads a warm-up of the game's looks over several updates. Entering the tree defers begin_(),
 * which may wait for the main scene and then puts up the note; from there on_process() counts down
 * to build_set_(), act_() and finish_(). The flags done, begun_, waiting_ and built_ tell the
 * phases apart, so each step must set its flag before the next update. The samples and the note
 * belong to the scene tree; the later steps reach them through handles and check these for null
 * before use.
 */
#include "game/meta/prewarm.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/math/plane.h"
#include "engine/math/transform_3d.h"
#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/environment.h"
#include "engine/platform/features.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/state_dump.h"
#include "engine/scene/node_3d.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "game/fx/fx_bank.h"
#include "game/fx/stick_rig.h"
#include "game/fx/strike_fx.h"
#include "game/items/pickup.h"
#include "game/meta/hitch.h"
#include "game/strike/hazard.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prim_kit.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/ui_kit.h"
#include "game/world/day_sky.h"
#include "game/world/day_world.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"
#include "game/world/walk_rig.h"

namespace {

constexpr const char* WORLD_SCENE = "scenes/world/day_world";
constexpr const char* RIG_SCENE = "scenes/world/walk_rig";
constexpr double SET_LIGHT = 0.4;
const glm::vec3 SWING_DIR{-1.0f, 0.0f, 0.0f};
const glm::vec3 GLINT_WHITE{1.0f, 0.98f, 0.85f};
const glm::vec4 SHADE_COLOR{0.08f, 0.06f, 0.12f, 0.82f};
const glm::vec4 NOTE_COLOR{1.0f, 0.84f, 0.19f, 1.0f};
const glm::vec4 NOTE_OUTLINE{0.08f, 0.06f, 0.1f, 1.0f};

template <class T>
std::unique_ptr<T> instance_or(SceneRegistry& scenes, const char* path) {
    // An unknown path and a scene whose root is of another type both give null, and the caller
    // then supplies its own fallback.
    if (!scenes.has(path)) return nullptr;
    std::unique_ptr<Node> made = scenes.instantiate(path);
    if (auto* as_t = dynamic_cast<T*>(made.get())) {
        // Ownership is given up only after the cast has succeeded. On a failed cast `made` still
        // owns the node and destroys it on return.
        made.release();
        return std::unique_ptr<T>(as_t);
    }
    return nullptr;
}

template <class T>
T* place(Node3D* parent, std::unique_ptr<T> node, const glm::vec3& at) {
    // Null passes straight through, so a factory that makes nothing adds nothing. The position is
    // set before the parent takes the node, which therefore joins the tree already in place; the
    // returned pointer does not own it.
    if (!node) return nullptr;
    node->set_position(at);
    return parent->add_child(std::move(node));
}

// Goes through the whole subtree, the node itself before its children, so every sky under it is
// applied again however deep it sits.
void relight(Node* node) {
    if (auto* sky = dynamic_cast<DaySky*>(node)) sky->apply_now();
    for (int i = 0; i < node->get_child_count(); ++i) relight(node->get_child(i));
}

}  // namespace

// The warm-up calls the stalk's private look steps without a hit: the cut's curls and a notch.
struct PrewarmAccess {
    static void show_curls(WeedStalk& stalk) { stalk.show_curls(); }
    static void add_notch(WeedStalk& stalk, double h, const glm::vec3& eye, const glm::vec3& swing_dir) {
        stalk.add_notch(-1, h, eye, swing_dir);
    }
};

Prewarm::Prewarm() : Node("Prewarm") {
    set_process_mode(ProcessMode::Always);
    set_process(true);
}

Prewarm::~Prewarm() = default;

int Prewarm::frame_cap(bool web, bool hitch_on, bool nocap_asked) {
    if (!web) return 0;
    return hitch_on && nocap_asked ? 0 : WEB_FPS;
}

// Read from the handle, so finish_() turns the answer to false at once by clearing note_, although
// the layer itself is just queued to be freed.
bool Prewarm::is_note_shown() const { return note_.get() != nullptr; }

Node3D* Prewarm::get_set() const { return set_.get(); }

void Prewarm::on_enter_tree() {
    if (App* app = engine_services().app) {
        if (Features::has("web"))
            app->set_max_fps(frame_cap(true, Hitch::on(),
                                       BrowserBridge::is_available() && BrowserBridge::query_contains("nocap")));
    }
    // The argument can only switch this on; a true set by the owner before the node entered the
    // tree stays.
    if (Environment::has_user_arg("--prewarm")) run_without_display = true;
    // The section's callback holds `this`, so on_exit_tree() has to take the section out before
    // the node can go away.
    if (StateDump* dump = engine_services().dump)
        dump_section_ = dump->add_section("prewarm", [this](Dict& out) {
            out["done"] = done;
            out["built"] = built_;
            out["note"] = is_note_shown();
        });
    defer_call([this] { begin_(); });
}

void Prewarm::on_exit_tree() {
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}

void Prewarm::begin_() {
    // Both the deferred call and on_process() (while waiting_) lead here; the guard keeps a second
    // arrival from putting up a second note.
    if (begun_ || done) return;
    App* app = engine_services().app;
    SceneTree* tree = get_tree();
    if (!tree) return;
    // The browser adds the main scene only once the user folder has synced in: wait for it a
    // frame at a time (a call deferred again from itself would spin the frame's deferred queue).
    const bool pending = main_scene_pending ? main_scene_pending() : app && app->has_pending_scene();
    // main_scene_pending, when set, is asked instead of the app; with neither of them nothing
    // counts as pending. waiting_ is what makes on_process() call this step again.
    if (pending) {
        waiting_ = true;
        set_process(true);
        return;
    }
    waiting_ = false;
    // Set before the skip below as well, so a skipped warm-up shows as begun and done but not
    // built.
    begun_ = true;
    Node* main = nullptr;
    Node* root = tree->get_root();
    for (int i = 0; i < root->get_child_count(); ++i) {
        Node* child = root->get_child(i);
        // Compared through string_view, because == on two plain char pointers would compare
        // addresses, not text. With several matches the last child wins.
        if (std::string_view(child->get_class_name()) == MAIN_SCREEN_CLASS) main = child;
    }
    const bool display = app && app->has_display();
    if ((!display && !run_without_display) || !main) {
        done = true;
        set_process(false);
        return;
    }
    show_note_();
    wait_ = WAIT;
}

void Prewarm::show_note_() {
    auto layer = std::make_unique<CanvasLayer>(NOTE_NAME, NOTE_LAYER);
    auto* shade = layer->make_child<ColorRect>(SHADE_COLOR);
    shade->set_name("Shade");
    shade->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    shade->set_mouse_filter(MouseFilter::Stop);
    auto* label = shade->make_child<Label>(NOTE_TEXT);
    label->set_name("Note");
    label->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    label->set_horizontal_alignment(HAlign::Center);
    label->set_vertical_alignment(VAlign::Center);
    label->add_theme_color_override("font_color", NOTE_COLOR);
    label->add_theme_color_override("font_outline_color", NOTE_OUTLINE);
    label->set_mouse_filter(MouseFilter::Pass);
    // The raw label pointer outlives the move below: moving the layer passes on its ownership and
    // leaves its children where they are.
    note_label_ = Handle<Label>(label);
    note_ = Handle<CanvasLayer>(add_child(std::move(layer)));
    // Has to follow the handle's assignment, since fit_note_() does nothing without the label.
    fit_note_();
    if (RenderServer* rs = engine_services().render) {
        // Stays -1 when there is no render server, which tells finish_() that there is no scale to
        // bring back.
        scale_before_ = rs->get_render_scale();
        rs->set_render_scale(DRAW_SCALE);
    }
}

void Prewarm::fit_note_() {
    Label* label = note_label_.get();
    if (!label) return;
    // Sized like the pages' texts, which grow on a wide view: a bare 64 reads small in landscape.
    const UiRoot* ui = get_tree() ? get_tree()->get_app_object<UiRoot>(UiRoot::app_name) : nullptr;
    // Without a UiRoot the sizes stay as on a narrow view. For k = 1.5 the font becomes 64 * 1.5 =
    // 96 and the outline 12 * 1.5 = 18.
    const float k = ui ? UiKit::wide_scale_max(ui->get_view_size()) : 1.0f;
    // note_scale_ starts at 0, so the first call with a scale of 1 still sets the sizes; later
    // calls, one per update, touch the theme only when the view's scale has changed.
    if (k == note_scale_) return;
    note_scale_ = k;
    label->add_theme_font_size_override("font_size", NOTE_PX * k);
    label->add_theme_constant_override("outline_size", std::round(NOTE_OUTLINE_PX * k));
}

void Prewarm::on_process(double) {
    if (done) return;
    if (!begun_) {
        if (waiting_) begin_();
        return;
    }
    fit_note_();
    if (!built_) {
        // wait_ starts at WAIT = 3 and is lowered before the test: two updates return at 2 and 1,
        // the third reaches 0 and builds. The build blocks its whole update, so the note needs
        // those earlier ones to get on screen.
        if (--wait_ > 0) return;
        const int64_t started = Hitch::begin();
        build_set_();
        Hitch::end(started, "prewarm build");
        built_ = true;
        life_ = FRAMES;
        return;
    }
    // Lowered before the tests: from 10 it goes to 9, 8, 7, where act_() runs, and on to 0, where
    // finish_() does. ACT_AT must stay below FRAMES, or act_() would never be reached.
    --life_;
    if (life_ == ACT_AT) act_();
    if (life_ <= 0) finish_();
}

void Prewarm::build_set_() {
    SceneTree* tree = get_tree();
    SceneRegistry& scenes = tree->get_scenes();
    auto set_node = std::make_unique<Node3D>(SET_NAME);
    set_node->set_position(glm::vec3(0.0f, SET_DEPTH, 0.0f));
    // All samples hang under this one node, a child of the root and not of Prewarm, so finish_()
    // can take them away with a single removal.
    Node3D* set = tree->get_root()->add_child(std::move(set_node));
    set_ = Handle<Node3D>(set);

    std::unique_ptr<Node3D> world_node = instance_or<Node3D>(scenes, WORLD_SCENE);
    // A bare node still carries the samples; the DayWorld cast below then fails and the daylight
    // is left unset.
    if (!world_node) world_node = std::make_unique<Node3D>("DayWorld");
    Node3D* world = set->add_child(std::move(world_node));
    std::unique_ptr<WalkRig> rig_node = instance_or<WalkRig>(scenes, RIG_SCENE);
    if (!rig_node) rig_node = std::make_unique<WalkRig>();
    // Switched off before the rig enters the tree and once more after, so it stays off even if
    // entering has turned it on.
    rig_node->set_process(false);
    WalkRig* rig = world->add_child(std::move(rig_node));
    rig->set_process(false);
    walker_ = Handle<WalkRig>(rig);
    if (auto* day_world = dynamic_cast<DayWorld*>(world)) day_world->set_progress(SET_LIGHT);
    if (Camera3D* eye = rig->get_camera()) eye->make_current();

    // The plant kit's looks of the ordinary kinds, all at once.
    PlantKit::warm_up();

    // The local position, because the samples become children of the rig's own parent. act_()
    // takes the global one, since its effects are not placed relative to that parent.
    const glm::vec3 at = rig->get_position();
    stalks_.clear();
    int n = 0;
    for (const char* kind : WEEDS) {
        for (int variant = 0; variant < 2; ++variant, ++n) {
            // n runs from 0 to 11 over six kinds with two variants: x goes from -1.2 to 1.0 and z
            // from -2.0 to -3.65, each stalk a step to the side and further back than the last.
            const glm::vec3 offset(-1.2f + 0.2f * n, 0.0f, -2.0f - 0.15f * n);
            WeedStalk* stalk = place(world, WeedFactory::make(kind, variant), at + offset);
            if (n == 0) stalk->set_reach_glow(1.0);
            // Remembered for act_(), which cuts them. Hazards, pickups and neighbours need no
            // handle, as nothing touches them between here and the removal of the set.
            stalks_.emplace_back(stalk);
        }
    }
    auto fx = std::make_unique<StrikeFx>();
    fx->set_name("StrikeFx");
    strike_fx_ = Handle<StrikeFx>(world->add_child(std::move(fx)));
    stalks_.emplace_back(place(world, WeedFactory::make_hogweed(3.0, 1.0, 0.1, 5), at + glm::vec3(0.0f, 0.0f, -5.0f)));
    boss_ = Handle<HogweedBoss>(place(world, HogweedBoss::make(), at + glm::vec3(-1.5f, 0.0f, -6.0f)));
    stalks_.emplace_back(place(world, WeedFactory::make_fork_bush(), at + glm::vec3(1.0f, 0.0f, -4.0f)));
    n = 0;
    for (const char* kind : HAZARDS) {
        place(world, Hazard::make(kind), at + glm::vec3(-0.9f + 0.6f * n, 0.0f, -1.6f));
        ++n;
    }
    n = 0;
    for (const char* kind : PICKUPS) {
        // Five pickups reach from x = -1.0 to -1.0 + 0.4 * 4 = 0.6, raised 0.3 and a little nearer
        // than the hazards.
        place(world, Pickup::make(kind), at + glm::vec3(-1.0f + 0.4f * n, 0.3f, -1.3f));
        ++n;
    }
    // The glint over marked things: the day director's cross.
    auto* star = world->make_child<Node3D>("Glint");
    star->set_position(at);
    const glm::vec3 centre(0.5f, 1.0f, -1.6f);
    PrimKit::add(star, PrimKit::box(), GLINT_WHITE, PrimKit::place(centre, glm::vec3(0.3f, 0.03f, 0.005f)), true);
    PrimKit::add(star, PrimKit::box(), GLINT_WHITE, PrimKit::place(centre, glm::vec3(0.03f, 0.3f, 0.005f)), true);
    // A copy, so appending the critters does not alter the builder's own list.
    std::vector<std::string> kinds = NpcBuilder::KINDS();
    kinds.insert(kinds.end(), NpcBuilder::CRITTERS().begin(), NpcBuilder::CRITTERS().end());
    n = 0;
    for (const std::string& kind : kinds) {
        place(world, Npc::make(kind, 1.0), at + glm::vec3(-2.0f + 0.5f * n, 0.0f, -3.5f));
        ++n;
    }
}

void Prewarm::act_() {
    acted_ = true;
    WalkRig* rig = walker_.get();
    // Should the rig be gone, the effects still play down at the set's depth and not in the
    // street.
    const glm::vec3 walker = rig ? rig->get_global_position() : glm::vec3(0.0f, SET_DEPTH, 0.0f);
    for (const Handle<WeedStalk>& handle : stalks_) {
        WeedStalk* stalk = handle.get();
        // A cut at 1 needs at least two segments; shorter stalks stay whole, and stalks that no
        // longer exist are skipped.
        if (!stalk || stalk->remaining_segments() <= 1) continue;
        stalk->_sever(1, SWING_DIR, 4.0);
        if (stalk->curl_on_cut) PrewarmAccess::show_curls(*stalk);
    }
    if (HogweedBoss* boss = boss_.get())
        if (WeedStalk* trunk = boss->trunk()) PrewarmAccess::add_notch(*trunk, 1.0, walker, SWING_DIR);
    const glm::vec3 p = walker + glm::vec3(0.0f, 1.0f, -2.0f);
    if (StrikeFx* fx = strike_fx_.get()) {
        fx->flash(p, glm::vec3(1.0f, 0.0f, 0.0f), 1.0);
        fx->lens_drop(glm::vec2(200.0f, 300.0f));
        fx->cover_leaf(1.0);
        fx->veil_fluff();
    }
    // Unlike strike_fx_, this bank is looked up as an app object and is not part of the set, so it
    // may be absent and is not removed with it.
    if (FxBank* bank = get_tree()->get_app_object<FxBank>("Fx")) {
        for (const char* kind : BURSTS) bank->burst(kind, p, glm::vec3(0.0f, 1.0f, 0.0f), 1.0);
        bank->popup("1", p, glm::vec4(1.0f));
    }
    Camera3D* eye = rig ? rig->get_camera() : nullptr;
    StickRig* hands = rig ? rig->get_stick_rig() : nullptr;
    if (eye && hands) {
        const Transform3D view = eye->get_global_transform();
        std::vector<glm::vec3> points;
        // Five points in the camera's own space, x = 0.6, 0.3, 0, -0.3, -0.6, slightly below the
        // eye and 1.8 ahead. The basis turns them and the origin shifts them into the world, so
        // the stroke runs right to left whichever way the camera looks.
        for (int i = 0; i < 5; ++i) points.push_back(view.origin + view.basis.xform(glm::vec3(0.6f - 0.3f * i, -0.2f, -1.8f)));
        hands->swing(points, 0.02, 0.05);
    }
}

void Prewarm::finish_() {
    if (Node3D* set = set_.get()) {
        // Out of the tree now (its light and camera leave with it); freed once the frame is over.
        std::shared_ptr<Node> spent(set->get_parent()->remove_child(set));
        // A shared_ptr lets the lambda be copied, which one holding a unique_ptr could not be. The
        // deferred call drops the reference, and with it the whole set.
        get_tree()->call_deferred([spent]() mutable { spent.reset(); });
    }
    // The sample world's sun left with the set and switched the shared light off, and its sky
    // had set `ground_shade`: every day world still in the tree takes its light back.
    relight(get_tree()->get_root());
    if (CanvasLayer* note = note_.get()) note->queue_free();
    note_ = nullptr;
    RenderServer* rs = engine_services().render;
    // The exact float comparison works because the scale was set from this same constant; any
    // other value means someone else has changed it since.
    if (rs && scale_before_ >= 0.0f && rs->get_render_scale() == DRAW_SCALE) rs->set_render_scale(scale_before_);
    scale_before_ = -1.0f;
    stalks_.clear();
    // Raised after the set, the note and the scale have been dealt with, so whoever waits for it
    // does not meet the sample camera still in the tree.
    done = true;
    set_process(false);
}
