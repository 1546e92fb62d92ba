// ui_root.h: UiRoot, the app-wide object "Ui" that runs the interface: it maps the window to
// view units, lays the controls out, draws every CanvasLayer over the 3D frame, and routes
// pointer and key events to the controls.
// View units: the design size (default the portrait 1080 × 1920) is fitted inside the window
// and the view grows with the window's aspect ("expand"): a portrait window is 1080 units wide
// and a landscape one 1920 units tall, so a page laid out for a phone fits either way. Events arrive in window pixels.
// Routing (handle_event): a press goes to the topmost visible control under it whose filter
// is not Ignore; a Stop control (or one that calls accept_event) ends it there, a Pass one
// takes it and it goes on to the next control below. The controls that took a press keep
// the drags and the release of that pointer (mouse, or each finger) even off their rects.
// Keys go to the focused control. Whatever no control stopped is emitted on unhandled_input
// (the game's swipe tracker listens there) and handle_event returns false. The page-level
// pass that sees every event before this is the input module's InputReceiver; the App routes
// to receivers first, then here.
// Main thread only.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_draw_list.h"
#include "engine/render/canvas_renderer.h"
#include "engine/ui/control.h"

class UiRoot : public Node {
public:
    static constexpr const char* app_name = "Ui";
    static constexpr double tooltip_delay = 0.5;  // seconds the mouse rests before a tooltip

    UiRoot();
    ~UiRoot() override;
    const char* get_class_name() const override { return "UiRoot"; }

    // --- view ---
    void set_window_size(glm::ivec2 size);
    glm::ivec2 get_window_size() const { return window_; }
    void set_design_size(glm::vec2 size);
    glm::vec2 get_view_size() const { return view_; }
    float get_view_scale() const { return scale_; }  // window pixels per view unit
    glm::vec2 window_to_view(glm::vec2 p) const { return p / scale_; }
    glm::vec2 view_to_window(glm::vec2 p) const { return p * scale_; }
    // The display's safe area in window pixels (nullopt: the whole window).
    void set_safe_area(std::optional<CanvasRect> window_rect) { safe_ = window_rect; }
    // Insets of the safe area from the view's edges, view units: left, top, right, bottom.
    std::array<float, 4> get_safe_insets() const;
    Signal<glm::vec2> view_resized;

    // Gives the default theme the game font (fonts/game.ttf under `res_root`) unless it has
    // one; a missing font warns and text then draws nothing.
    static void load_default_font(const std::string& res_root);

    // --- frame ---
    // Places the controls: every top-level one in the view, then the subtrees marked since the
    // last pass (Control::queue_layout); a frame in which nothing changed lays out nothing.
    void layout();
    // How many controls the last layout() laid out (sorted their children).
    int get_laid_out_count() const { return laid_out_; }
    // Lays out and records every visible control into one list in window pixels.
    const CanvasDrawList& build_draw_list();
    // build_draw_list() drawn onto the current framebuffer of the window's size.
    void draw(CanvasRenderer& renderer);
    // The overlay hook's work: draws onto a target of that size with the root's own canvas
    // renderer (made on first use, so GL must be current). While in a tree the root is the
    // registered canvas overlay (run_canvas_overlay), which the 3D renderer runs last.
    void draw_overlay(int width, int height);
    // Draw calls of the last overlay draw.
    int get_draw_calls() const { return renderer_ ? renderer_->get_draw_calls() : 0; }

    // --- input ---
    bool handle_event(const InputEvent& event);
    Signal<InputEvent> unhandled_input;
    // Topmost first: the controls under a view point that take the pointer.
    std::vector<Control*> controls_at(glm::vec2 view_point);

    Control* get_focus() const { return focus_.get(); }
    void set_focus(Control* c);
    Control* get_hovered() const { return hovered_.get(); }
    CursorShape get_cursor_shape() const { return cursor_; }
    // The mouse left the window: nothing is hovered any more (the App calls it).
    void pointer_left();
    Signal<CursorShape> cursor_shape_changed;
    // The tooltip on show now ("" for none).
    const std::string& get_tooltip_shown() const { return tooltip_shown_; }

    // Control side.
    void accept_event() { accepted_ = true; }
    // Drops a control leaving the tree (or hidden) from focus, hover and pointer captures.
    void forget_control(Control* c, bool leaving);

protected:
    void on_process(double delta) override;
    void on_enter_tree() override;
    void on_exit_tree() override;

private:
    struct Item {
        Control* control = nullptr;
        Transform2D xform;           // to view units
        glm::vec4 modulate{1.0f};    // inherited from above
        std::optional<CanvasRect> clip;  // view units
        int layer = 0;
        int z = 0;
    };
    struct Capture {
        std::vector<Handle<Control>> receivers;
        bool consumed = false;
    };
    void collect(std::vector<Item>& out);
    void find_top_level();
    void refresh_view();
    // Delivers to controls in order until one stops it; returns whether one did.
    bool deliver(const std::vector<Handle<Control>>& to, const InputEvent& e, std::vector<Handle<Control>>* took);
    void update_hover(glm::vec2 view_point);
    void set_hovered(Control* top);  // enter and exit notices, the tooltip, the cursor
    void draw_tooltip();

    glm::ivec2 window_{0, 0};
    glm::vec2 design_{1080.0f, 1920.0f};
    glm::vec2 view_{1080.0f, 1920.0f};
    float scale_ = 1.0f;
    std::optional<CanvasRect> safe_;
    CanvasDrawList list_;
    std::unique_ptr<CanvasRenderer> renderer_;
    bool renderer_failed_ = false;
    std::vector<Item> items_;
    // What the overlay list holds, item by item: a frame re-appends from the first that differs.
    struct Appended {
        const Control* control = nullptr;
        uint64_t version = 0;
        glm::vec4 modulate{1.0f};
        std::optional<CanvasRect> clip;
        CanvasDrawList::Mark before;
    };
    std::vector<Appended> appended_;
    CanvasDrawList::Mark items_end_;  // where the tooltip goes
    // Top-level controls in tree order, found again when one enters or leaves.
    std::vector<Handle<Control>> top_level_;
    unsigned top_level_generation_ = ~0u;
    const SceneTree* top_level_tree_ = nullptr;
    int laid_out_ = 0;

    Handle<Control> focus_, hovered_;
    bool accepted_ = false;
    std::optional<Capture> mouse_capture_;
    std::map<int, Capture> touch_capture_;
    CursorShape cursor_ = CursorShape::Arrow;
    glm::vec2 mouse_view_{0.0f};
    double hover_time_ = 0.0;
    std::string tooltip_shown_;
};
