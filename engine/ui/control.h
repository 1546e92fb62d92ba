// control.h: Control, the base of every interface element: a rectangle placed by anchors and
// offsets inside its parent control (or the view, at the top), a minimum size, size flags
// for containers, visibility, modulate (inherited by children), scale, rotation and pivot,
// z order, clipping, a pointer filter, focus, theme lookups with per-control overrides, a
// cursor shape and tooltip, and a draw hook that is re-run only when asked (queue_redraw)
// or when the control moves on screen.
// Units are view units (see UiRoot); y down; angles in radians. Layout runs in UiRoot's pass
// (once each frame after the process, in the draw or, without GL, in its place; and on
// demand with UiRoot::layout()); setters take effect on the rectangle at once where the parent's size
// is known. Main thread only.
// A Control whose parent is not a Control is top-level: it is placed in the whole view of its
// CanvasLayer. Input: on_gui_input gets pointer events over the control in its own
// coordinates (see UiRoot for the routing); a page-level pass before that is the input
// module's InputReceiver. Left out: keyboard focus navigation between controls, drag and drop.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_draw_list.h"
#include "engine/render/canvas_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/style_box.h"
#include "engine/ui/theme.h"

class CanvasLayer;
class UiRoot;

// Stop: takes the event. Pass: takes it and lets it go on to what lies below. Ignore: the
// pointer goes through as if the control were not there.
enum class MouseFilter { Stop, Pass, Ignore };
enum class FocusMode { None, Click, All };
enum class CursorShape { Arrow, PointingHand, IBeam, Move, Forbidden };
enum class GrowDirection { Begin, End, Both };
enum class LayoutPreset {
    TopLeft, TopRight, BottomLeft, BottomRight, CenterLeft, CenterTop, CenterRight, CenterBottom, Center,
    LeftWide, TopWide, RightWide, BottomWide, VCenterWide, HCenterWide, FullRect
};

// Size flags for containers (combine Fill and Expand with |).
namespace size_flags {
constexpr int shrink_begin = 0;
constexpr int fill = 1;
constexpr int expand = 2;
constexpr int expand_fill = 3;
constexpr int shrink_center = 4;
constexpr int shrink_end = 8;
}  // namespace size_flags

class Control : public Node {
public:
    Control();
    explicit Control(std::string name);
    ~Control() override;
    const char* get_class_name() const override { return "Control"; }

    // --- placement ---
    void set_anchor(Side side, float anchor, bool keep_offset = false);
    float get_anchor(Side side) const { return anchors_[static_cast<int>(side)]; }
    void set_offset(Side side, float offset);
    float get_offset(Side side) const { return offsets_[static_cast<int>(side)]; }
    // Anchors of a preset; with keep_offsets false the offsets are set so the control keeps
    // its size at the preset's spot (FullRect: offsets `margin` inside the parent).
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
    void set_anchors_and_offsets_preset(LayoutPreset preset, float margin = 0.0f);
    void set_grow_direction(GrowDirection h, GrowDirection v);

    void set_position(glm::vec2 position);  // relative to the parent control, keeps the size
    glm::vec2 get_position() const { return position_; }
    void set_size(glm::vec2 size);
    glm::vec2 get_size() const { return size_; }
    CanvasRect get_rect() const { return {position_, size_}; }
    void set_global_position(glm::vec2 position);
    glm::vec2 get_global_position() const;
    // The bounding box of the control in view units (after scale and rotation).
    CanvasRect get_global_rect() const;

    void set_custom_minimum_size(glm::vec2 size);
    glm::vec2 get_custom_minimum_size() const { return custom_min_; }
    // What the content needs (a label's text, a container's children); override in subclasses.
    virtual glm::vec2 get_minimum_size() const { return {0.0f, 0.0f}; }
    glm::vec2 get_combined_minimum_size() const;
    // Call when what get_minimum_size() returns may have changed; tells the parents. The
    // combined minimum is cached until then (or until the control's size changes).
    void update_minimum_size();

    void set_h_size_flags(int flags);
    void set_v_size_flags(int flags);
    int get_h_size_flags() const { return h_flags_; }
    int get_v_size_flags() const { return v_flags_; }
    void set_stretch_ratio(float ratio);
    float get_stretch_ratio() const { return stretch_ratio_; }

    // --- look ---
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself, and every control and layer above it too.
    bool is_visible_in_tree() const;
    void set_modulate(glm::vec4 m);  // this control and its children
    glm::vec4 get_modulate() const { return modulate_; }
    void set_self_modulate(glm::vec4 m);  // this control only
    glm::vec4 get_self_modulate() const { return self_modulate_; }
    void set_scale(glm::vec2 s) { scale_ = s; }
    glm::vec2 get_scale() const { return scale_; }
    void set_rotation(float radians) { rotation_ = radians; }
    float get_rotation() const { return rotation_; }
    void set_pivot_offset(glm::vec2 p) { pivot_ = p; }
    glm::vec2 get_pivot_offset() const { return pivot_; }
    void set_z_index(int z) { z_index_ = z; }
    int get_z_index() const { return z_index_; }
    void set_z_as_relative(bool relative) { z_relative_ = relative; }
    void set_clip_contents(bool clip) { clip_ = clip; }
    bool is_clipping_contents() const { return clip_; }

    // --- pointer and focus ---
    void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
    MouseFilter get_mouse_filter() const { return mouse_filter_; }
    void set_focus_mode(FocusMode m);
    FocusMode get_focus_mode() const { return focus_mode_; }
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    void set_default_cursor_shape(CursorShape s) { cursor_ = s; }
    CursorShape get_default_cursor_shape() const { return cursor_; }
    void set_tooltip_text(std::string text) { tooltip_ = std::move(text); }
    const std::string& get_tooltip_text() const { return tooltip_; }
    // In the control's own coordinates; override for round or drawn shapes.
    virtual bool has_point(glm::vec2 local) const;
    // Inside on_gui_input: the event stops here, whatever the filter says.
    void accept_event();
    bool is_hovered() const { return hovered_; }

    // --- theme ---
    void set_theme(std::shared_ptr<Theme> theme) { theme_ = std::move(theme); propagate_theme_change(); }
    const std::shared_ptr<Theme>& get_theme() const { return theme_; }
    void add_theme_color_override(std::string_view name, glm::vec4 c);
    void add_theme_constant_override(std::string_view name, float v);
    void add_theme_font_size_override(std::string_view name, float px);
    void add_theme_font_override(std::string_view name, std::shared_ptr<Font> font);
    // A null style overrides with "draw nothing".
    void add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> style);
    void remove_theme_color_override(std::string_view name);
    void remove_theme_stylebox_override(std::string_view name);
    void remove_theme_font_size_override(std::string_view name);
    // Lookups: own overrides, then the nearest theme up the tree, then the default theme,
    // each under `type` (empty: this control's theme type) and then its fallback types.
    glm::vec4 get_theme_color(std::string_view name, std::string_view type = {}) const;
    float get_theme_constant(std::string_view name, std::string_view type = {}) const;
    float get_theme_font_size(std::string_view name = "font_size", std::string_view type = {}) const;
    Font* get_theme_font(std::string_view name = "font", std::string_view type = {}) const;
    const StyleBox* get_theme_stylebox(std::string_view name, std::string_view type = {}) const;
    // The theme type this control reads ("Label", "Button"); subclasses of a kit class keep
    // their base's look by leaving this alone.
    virtual const char* get_theme_type() const { return "Control"; }
    // A second type to try ("BoxContainer" for "VBoxContainer"); nullptr for none.
    virtual const char* get_theme_fallback_type() const { return nullptr; }

    // --- drawing ---
    void queue_redraw() { redraw_ = true; }

    // --- tree ---
    Control* get_parent_control() const;
    CanvasLayer* get_canvas_layer() const;
    UiRoot* get_ui_root() const;
    // The area the anchors refer to: the parent control's size, or the view for a top-level one.
    CanvasRect get_parent_area() const;
    // Own position, pivot, rotation and scale, relative to the parent control.
    Transform2D get_transform() const;
    // To view units of the layer.
    Transform2D get_global_transform() const;

    // Places this control from its anchors and offsets in the parent area (the layout pass).
    void update_from_anchors();
    // Lays out this control's children and theirs (containers sort, others anchor), whether
    // or not anything changed.
    void layout();
    // Marks this control and its ancestors for the next layout pass; a size, minimum size,
    // visibility, theme or child change does it already. Call it from a subclass whose
    // placement of children reads state the layout cannot see change.
    void queue_layout();

    Signal<> resized;
    Signal<> minimum_size_changed;
    Signal<> visibility_changed;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<InputEvent> gui_input;

protected:
    // Draws in the control's own coordinates.
    virtual void on_draw(Canvas& /*canvas*/) {}
    // Pointer events over the control (and after a press on it, until release), in local
    // coordinates; keys when it has focus. Call accept_event() to stop the event.
    virtual void on_gui_input(const InputEvent& /*event*/) {}
    virtual void on_resized() {}
    virtual void on_theme_changed() {}
    virtual void on_mouse_enter() {}
    virtual void on_mouse_exit() {}
    virtual void on_visibility_changed() {}
    // Containers lay their children out here; the default anchors each child.
    virtual void sort_children();
    virtual bool is_container() const { return false; }
    void enter_tree_internal() override;
    void exit_tree_internal() override;
    void children_reordered() override { queue_layout(); }

    // Sets the rectangle directly (containers place children with this).
    void set_rect_internal(glm::vec2 position, glm::vec2 size);
    void propagate_theme_change();

private:
    friend class UiRoot;
    friend class Container;
    void compute_offsets_for(glm::vec2 position, glm::vec2 size);
    template <class T>
    std::optional<T> lookup(std::string_view name, std::string_view type,
                            std::optional<T> (Theme::*get)(std::string_view, std::string_view) const) const;

    std::array<float, 4> anchors_{0, 0, 0, 0};
    std::array<float, 4> offsets_{0, 0, 0, 0};
    GrowDirection grow_h_ = GrowDirection::End, grow_v_ = GrowDirection::End;
    glm::vec2 position_{0.0f}, size_{0.0f};
    glm::vec2 custom_min_{0.0f};
    int h_flags_ = size_flags::fill, v_flags_ = size_flags::fill;
    float stretch_ratio_ = 1.0f;
    bool visible_ = true;
    glm::vec4 modulate_{1.0f}, self_modulate_{1.0f};
    glm::vec2 scale_{1.0f}, pivot_{0.0f};
    float rotation_ = 0.0f;
    int z_index_ = 0;
    bool z_relative_ = true;
    bool clip_ = false;
    MouseFilter mouse_filter_ = MouseFilter::Stop;
    FocusMode focus_mode_ = FocusMode::None;
    CursorShape cursor_ = CursorShape::Arrow;
    std::string tooltip_;
    bool hovered_ = false;
    std::shared_ptr<Theme> theme_;
    Theme overrides_;

    void invalidate_minimum_size();
    // UiRoot's pass: lays out only the controls marked since the last one.
    void layout_marked(int& laid_out);
    mutable glm::vec2 min_cache_{0.0f};
    mutable bool min_valid_ = false;

    bool layout_dirty_ = true;
    // The parent as a Control, kept while in a tree (the layout asks often).
    Control* parent_control_ = nullptr;
    bool parent_cached_ = false;
    // Bumped whenever a top-level control enters or leaves a tree: UiRoot's list is stale.
    static inline unsigned top_level_generation_ = 0;

    // The draw cache: what on_draw recorded, in canvas pixels, and under which transform.
    CanvasDrawList cache_;
    Transform2D cache_xform_;
    bool redraw_ = true;
    uint64_t cache_version_ = 0;  // new at each redraw, unique across controls
};

// The interface walks' casts: a kind bit in place of a dynamic_cast.
inline Control* as_control(Node* n) {
    return n && (n->get_node_kind() & Node::kind_control) ? static_cast<Control*>(n) : nullptr;
}
inline const Control* as_control(const Node* n) {
    return n && (n->get_node_kind() & Node::kind_control) ? static_cast<const Control*>(n) : nullptr;
}
