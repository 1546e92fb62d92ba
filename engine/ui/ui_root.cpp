/*
 * Runs the interface for a scene tree: it lays controls out, flattens them into a sorted item
 * list, and turns that list into drawing or into hit tests. Drawing walks the items back to front
 * and keeps the part of last frame's list that is still valid; input walks them front to back.
 * Both refill items_, so its raw pointers must not be kept across calls that may run handlers.
 * Sizes are in view units, and scale_ converts them to window pixels. Controls held across
 * callbacks are kept as handles, because a handler may delete them.
 */
#include "engine/ui/ui_root.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/text_wrap.h"

namespace {

// Wheel steps arrive as mouse buttons and count as presses here, so callers that care also ask
// is_wheel.
bool is_press(const InputEvent& e) {
    return (e.type == InputEventType::MouseButton || e.type == InputEventType::ScreenTouch) && e.pressed;
}

bool is_wheel(const InputEvent& e) {
    return e.type == InputEventType::MouseButton && (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown);
}

}  // namespace

// Processing must be on for on_process to time the tooltips.
UiRoot::UiRoot() : Node(app_name) { set_process(true); }
UiRoot::~UiRoot() = default;

// --- view ---

void UiRoot::refresh_view() {
    const glm::vec2 old = view_;
    // Without a usable window the view falls back to the design size, which also keeps scale_ from
    // becoming zero, as other methods divide by it.
    if (window_.x <= 0 || window_.y <= 0) {
        view_ = design_;
        scale_ = 1.0f;
    } else {
        const glm::vec2 w(static_cast<float>(window_.x), static_cast<float>(window_.y));
        // The smaller ratio makes the whole design fit, and the view grows along the other axis. A
        // 1000x500 design in a 2000x2000 window has ratios 2 and 4, so the scale is 2 and the view
        // 1000x1000.
        scale_ = std::min(w.x / design_.x, w.y / design_.y);
        view_ = w / scale_;
    }
    // A resize that keeps the proportions may change scale_ alone; then the view is the same and
    // no signal is sent.
    if (view_ != old) view_resized.emit(view_);
}

void UiRoot::set_window_size(glm::ivec2 size) {
    window_ = glm::max(size, glm::ivec2(0));
    refresh_view();
}

void UiRoot::set_design_size(glm::vec2 size) {
    // The negated comparisons also turn away NaN. A rejected size leaves the old design in place,
    // so refresh_view does not divide by zero.
    if (!(size.x >= 1.0f) || !(size.y >= 1.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) return;
    design_ = size;
    refresh_view();
}

// Returns left, top, right and bottom in view units. With a 1000-pixel-wide window, a safe area
// from x 50 to 950 and scale 2, left and right are both 25.
std::array<float, 4> UiRoot::get_safe_insets() const {
    if (!safe_ || window_.x <= 0 || window_.y <= 0) return {0, 0, 0, 0};
    const glm::vec2 w(static_cast<float>(window_.x), static_cast<float>(window_.y));
    const CanvasRect r = *safe_;
    // Non-finite edges count as no inset, and an inset cannot be negative or exceed the window.
    auto clamp = [](float v, float hi) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, hi); };
    return {clamp(r.position.x, w.x) / scale_, clamp(r.position.y, w.y) / scale_,
            clamp(w.x - r.end().x, w.x) / scale_, clamp(w.y - r.end().y, w.y) / scale_};
}

void UiRoot::load_default_font(const std::string& res_root) {
    // Keeps a font set earlier, so repeated calls do not load it again.
    if (Theme::get_default().default_font) return;
    Theme::set_default_font(Font::load(res_root + "/fonts/game.ttf"));
}

// --- frame ---

void UiRoot::find_top_level() {
    top_level_.clear();
    // Records which generation and tree the list was made for, so layout() can tell when it is out
    // of date.
    top_level_generation_ = Control::top_level_generation_;
    SceneTree* tree = get_tree();
    top_level_tree_ = tree;
    if (!tree) return;
    struct Walk {
        std::vector<Handle<Control>>& out;
        // under_control refers to the direct parent alone: a control below a plain node is
        // top-level even if a control stands further up. collect() follows the same rule.
        void visit(Node* n, bool under_control) {
            auto* c = as_control(n);
            if (c && !under_control) out.emplace_back(c);
            for (int i = 0; i < n->get_child_count(); ++i) visit(n->get_child(i), c != nullptr);
        }
    };
    Walk{top_level_}.visit(tree->get_root(), false);
}

void UiRoot::layout() {
    laid_out_ = 0;
    SceneTree* tree = get_tree();
    if (!tree) return;
    // Twice: heights that follow widths (wrapped text) settle in the second pass.
    // A control that a resize handler adds mid-pass gets a pass of its own (at most two more).
    for (int pass = 0; pass < 4; ++pass) {
        // Passes 0 and 1 run in any case. Passes 2 and 3 run only if the list went out of date
        // during the pass before; otherwise the loop ends.
        if (top_level_generation_ != Control::top_level_generation_ || top_level_tree_ != tree) find_top_level();
        else if (pass >= 2) break;
        for (const Handle<Control>& h : top_level_) {
            Control* c = h.get();
            // A resize handler earlier in this pass may have deleted or removed the control.
            if (!c || !c->is_inside_tree()) continue;
            c->update_from_anchors();
            c->layout_marked(laid_out_);
        }
    }
}

// Flattens the visible tree, parents before children. Each visit gets its own copy of the context,
// so what one branch sets does not leak into its siblings.
void UiRoot::collect(std::vector<Item>& out) {
    out.clear();
    SceneTree* tree = get_tree();
    if (!tree) return;
    struct Ctx {
        int layer = 0;
        Transform2D xform;
        glm::vec4 modulate{1.0f};
        std::optional<CanvasRect> clip;
        int z = 0;
        bool in_control = false;
    };
    struct Walk {
        std::vector<Item>& out;
        void visit(Node* n, Ctx ctx) {
            if (auto* layer = as_canvas_layer(n)) {
                if (!layer->is_visible()) return;
                // A layer starts from a fresh context: transform, modulate, clip and z from above
                // do not reach into it.
                ctx = Ctx{};
                ctx.layer = layer->get_layer();
            } else if (auto* c = as_control(n)) {
                if (!c->is_visible()) return;
                if (!ctx.in_control) {
                    // Top-level: placed in the layer's view, nothing inherited from above.
                    const int layer = ctx.layer;
                    ctx = Ctx{};
                    ctx.layer = layer;
                }
                Item item;
                item.control = c;
                item.xform = ctx.xform * c->get_transform();
                // Holds what the ancestors contribute. build_draw_list multiplies in the control's
                // own modulate_ and self_modulate_; children inherit the first but not the second.
                item.modulate = ctx.modulate;
                item.layer = ctx.layer;
                // Under a parent at z 2, an index of 3 gives 5 when relative and 3 when not.
                item.z = c->z_relative_ ? ctx.z + c->z_index_ : c->z_index_;
                if (c->clip_) {
                    const Transform2D& t = item.xform;
                    const glm::vec2 s = c->size_;
                    // Clips are upright rectangles, so a rotated control clips to the box around
                    // its four corners. A 100x100 square turned 45 degrees clips to about 141x141.
                    const glm::vec2 pts[4] = {t.xform({0, 0}), t.xform({s.x, 0}), t.xform(s), t.xform({0, s.y})};
                    glm::vec2 lo = pts[0], hi = pts[0];
                    for (glm::vec2 p : pts) {
                        lo = glm::min(lo, p);
                        hi = glm::max(hi, p);
                    }
                    const CanvasRect own{lo, hi - lo};
                    // The clip applies to the control's own drawing as well as its children, and
                    // nested clips can only shrink it.
                    item.clip = ctx.clip ? ctx.clip->intersection(own) : own;
                } else {
                    item.clip = ctx.clip;
                }
                out.push_back(item);
                ctx.xform = item.xform;
                ctx.modulate = ctx.modulate * c->modulate_;
                ctx.clip = item.clip;
                ctx.z = item.z;
                ctx.in_control = true;
                for (int i = 0; i < n->get_child_count(); ++i) visit(n->get_child(i), ctx);
                return;
            } else {
                // A plain node breaks the chain, so a control below it starts afresh, keeping just
                // the layer. It still disappears with a hidden control above, since that branch is
                // not visited.
                ctx.in_control = false;
            }
            for (int i = 0; i < n->get_child_count(); ++i) visit(n->get_child(i), ctx);
        }
    };
    Walk{out}.visit(tree->get_root(), Ctx{});
    // Stability matters: items with equal layer and z keep tree order, so children stay over their
    // parents and later siblings over earlier ones.
    std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.z < b.z;
    });
}

const CanvasDrawList& UiRoot::build_draw_list() {
    // Grows with each redraw and is shared by all roots, so two drawings do not get the same
    // number, even if a new control reuses a freed one's address.
    static uint64_t versions = 0;
    layout();
    collect(items_);
    const Transform2D to_window = Transform2D::scaling(glm::vec2(scale_));
    // The list keeps what it held last frame up to the first item that differs (another
    // control, a redrawn one, another modulate or clip); from there on it is appended anew.
    size_t kept = 0;
    bool diverged = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        Control* c = item.control;
        const Transform2D xf = to_window * item.xform;
        // The cache is recorded in window pixels, so moving a control or changing the scale
        // redraws it. Modulate and clip are applied on append, so changing them alone reuses the
        // cache.
        if (c->redraw_ || !(c->cache_xform_ == xf)) {
            c->cache_.clear();
            Canvas canvas(c->cache_, xf);
            c->on_draw(canvas);
            c->cache_xform_ = xf;
            c->redraw_ = false;
            c->cache_version_ = ++versions;
        }
        std::optional<CanvasRect> clip;
        // collect() works in view units, while the list takes window pixels.
        if (item.clip) clip = CanvasRect{item.clip->position * scale_, item.clip->size * scale_};
        const glm::vec4 modulate = item.modulate * c->modulate_ * c->self_modulate_;
        if (!diverged && i < appended_.size()) {
            const Appended& a = appended_[i];
            if (a.control == c && a.version == c->cache_version_ && a.modulate == modulate && a.clip == clip) {
                kept = i + 1;
                continue;
            }
        }
        // At the first difference, cut the list back to just before that item. If the third of
        // five items was redrawn, kept is 2, and items three to five are appended again.
        if (!diverged) {
            diverged = true;
            if (kept < appended_.size()) list_.rewind(appended_[kept].before);
            else list_.rewind(items_end_);
            appended_.resize(kept);
        }
        // The mark must be taken before the append, so that rewinding to it removes this item too.
        appended_.push_back({c, c->cache_version_, modulate, clip, list_.mark()});
        list_.append(c->cache_, modulate, clip);
    }
    // All current items matched. Any leftover old items, and the old tooltip, still have to go.
    if (!diverged) {
        if (kept < appended_.size()) list_.rewind(appended_[kept].before);
        else list_.rewind(items_end_);
        appended_.resize(kept);
    }
    // Taken before the tooltip, which is drawn anew each frame and so stays out of the reusable
    // part.
    items_end_ = list_.mark();
    draw_tooltip();
    list_.settle();
    return list_;
}

void UiRoot::draw(CanvasRenderer& renderer) {
    build_draw_list();
    renderer.draw(list_, window_);
}

void UiRoot::draw_overlay(int width, int height) {
    // The renderer is made on the first overlay call, and a failed init is not retried.
    if (!renderer_ && !renderer_failed_) {
        renderer_ = std::make_unique<CanvasRenderer>();
        if (!renderer_->init()) {
            renderer_.reset();
            renderer_failed_ = true;  // warned once; the interface stays undrawn
        }
    }
    if (!renderer_) return;
    if (width != window_.x || height != window_.y) set_window_size({width, height});
    draw(*renderer_);
}

void UiRoot::on_enter_tree() {
    // The callback holds a handle instead of this, so it does nothing once the root is gone.
    Handle<UiRoot> self(this);
    set_canvas_overlay([self](int w, int h) {
        if (UiRoot* ui = self.get()) ui->draw_overlay(w, h);
    });
}

void UiRoot::on_exit_tree() { set_canvas_overlay(nullptr); }

void UiRoot::draw_tooltip() {
    if (tooltip_shown_.empty()) return;
    const Theme& theme = Theme::get_default();
    Font* font = theme.default_font.get();
    if (!font) return;
    const float size = 36.0f;
    // At most 60% of the view's width: 600 in a view 1000 wide, but 900 in one 2000 wide.
    const float max_w = std::min(view_.x * 0.6f, 900.0f);
    TextWrapOptions o;
    o.size = size;
    o.max_width = max_w;
    const WrappedText text = wrap_text(font, tooltip_shown_, o);
    // A missing style and one set to null end up alike: no box and no padding.
    auto style = theme.get_stylebox("TooltipPanel", "panel").value_or(nullptr);
    const glm::vec2 pad = style ? glm::vec2(style->get_margin(Side::Left), style->get_margin(Side::Top)) : glm::vec2(0.0f);
    const glm::vec2 box(text.width + pad.x * 2.0f, text.height + pad.y * 2.0f);
    glm::vec2 at = mouse_view_ + glm::vec2(24.0f, 36.0f);
    // Keeps the box inside the view: 300 wide in a view of 1000, with the pointer at 900, it moves
    // from 924 to 700. The inner max stops the upper bound going negative when the box is larger
    // than the view; it then starts at 0.
    at = glm::clamp(at, glm::vec2(0.0f), glm::max(view_ - box, glm::vec2(0.0f)));
    // The tooltip is drawn straight into the list, so the transform, modulate and clip must first
    // be set for view units.
    list_.set_transform(Transform2D::scaling(glm::vec2(scale_)));
    list_.set_modulate(glm::vec4(1.0f));
    list_.set_clip(std::nullopt);
    if (style) style->draw(list_, {at, box});
    const glm::vec4 color = theme.get_color("TooltipLabel", "font_color").value_or(glm::vec4(1.0f));
    // y is the baseline of the text, hence the ascent for the first line.
    float y = at.y + pad.y + font->get_ascent(size);
    for (const TextLine& line : text.lines) {
        font->draw_line(list_, line.text, size, {at.x + pad.x, y}, color);
        y += font->get_height(size);
    }
}

// --- input ---

std::vector<Control*> UiRoot::controls_at(glm::vec2 p) {
    // Collected again for each query, as handlers may have changed the tree. Positions are as the
    // last layout() left them.
    collect(items_);
    std::vector<Control*> out;
    // Reverse drawing order puts the frontmost control first.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Control* c = it->control;
        if (c->mouse_filter_ == MouseFilter::Ignore) continue;
        // Parts cut off by a clip cannot be hit.
        if (it->clip && !it->clip->has_point(p)) continue;
        if (c->has_point(it->xform.affine_inverse().xform(p))) out.push_back(c);
    }
    return out;
}

// Offers the event to the controls in order until one accepts it or is a Stop control, and returns
// whether that happened. The event must be in window pixels. When given, took collects the
// controls that heard it, including the one that ended the search.
bool UiRoot::deliver(const std::vector<Handle<Control>>& to, const InputEvent& e, std::vector<Handle<Control>>* took) {
    for (const Handle<Control>& h : to) {
        Control* c = h.get();
        if (!c || !c->is_inside_tree()) continue;
        // With scale 2 and a control at (100, 50), window position (300, 200) becomes (150, 100)
        // in the view and (50, 50) in the control. Relative motion goes through the basis alone,
        // as an offset must not be shifted.
        const Transform2D inv = (Transform2D::scaling(glm::vec2(scale_)) * c->get_global_transform()).affine_inverse();
        InputEvent local = e;
        local.position = inv.xform(e.position);
        local.relative = inv.basis_xform(e.relative);
        accepted_ = false;
        // The handler or the signal may delete the control, so it is checked again before each
        // later use.
        Handle<Control> keep(c);
        c->on_gui_input(local);
        if (keep) keep->gui_input.emit(local);
        if (took) took->push_back(h);
        if (accepted_) return true;
        if (keep && keep->mouse_filter_ == MouseFilter::Stop) return true;
    }
    return false;
}

void UiRoot::update_hover(glm::vec2 p) {
    mouse_view_ = p;
    const std::vector<Control*> under = controls_at(p);
    set_hovered(under.empty() ? nullptr : under.front());
}

void UiRoot::pointer_left() { set_hovered(nullptr); }

void UiRoot::set_hovered(Control* top) {
    Control* old = hovered_.get();
    if (top != old) {
        if (old) {
            old->hovered_ = false;
            old->on_mouse_exit();
            if (Control* still = Handle<Control>(old).get()) still->mouse_exited.emit();
        }
        hovered_ = Handle<Control>(top);
        // Restarts the tooltip wait only when the control changes, not on movement within it.
        hover_time_ = 0.0;
        tooltip_shown_.clear();
        if (top) {
            top->hovered_ = true;
            top->on_mouse_enter();
            if (Control* still = hovered_.get()) still->mouse_entered.emit();
        }
    }
    // Worked out even if the hovered control is the same, so a changed cursor_ shows at the next
    // pointer event; the signal is sent only for a different shape.
    CursorShape shape = CursorShape::Arrow;
    if (Control* h = hovered_.get()) shape = h->cursor_;
    if (shape != cursor_) {
        cursor_ = shape;
        cursor_shape_changed.emit(shape);
    }
}

bool UiRoot::handle_event(const InputEvent& event) {
    // Hit tests need current positions, and the tree may have changed since the last frame.
    layout();
    InputEvent e = event;
    // e is in view units for hit tests; deliver() gets the original event, since it does its own
    // conversion from window pixels.
    e.position = window_to_view(event.position);
    e.relative = event.relative / scale_;
    bool consumed = false;

    auto to_handles = [](const std::vector<Control*>& cs) {
        std::vector<Handle<Control>> hs;
        for (Control* c : cs) hs.emplace_back(c);
        return hs;
    };

    switch (e.type) {
        case InputEventType::Key: {
            Control* f = focus_.get();
            // Keys go to the focused control alone. If it is hidden or there is none, the event
            // stays unconsumed.
            if (f && f->is_visible_in_tree()) consumed = deliver({Handle<Control>(f)}, event, nullptr);
            break;
        }
        case InputEventType::MouseMotion:
        case InputEventType::ScreenDrag: {
            const bool mouse = e.type == InputEventType::MouseMotion;
            // Only the mouse hovers; a finger does not change the hovered control.
            if (mouse) update_hover(e.position);
            Capture* cap = nullptr;
            if (mouse && mouse_capture_) cap = &*mouse_capture_;
            if (!mouse) {
                auto it = touch_capture_.find(e.index);
                if (it != touch_capture_.end()) cap = &it->second;
            }
            // While a press is held, motion goes to the controls that heard it, wherever the
            // pointer is now, and counts as consumed if the press was.
            if (cap)
                consumed = deliver(cap->receivers, event, nullptr) || cap->consumed;
            else
                consumed = deliver(to_handles(controls_at(e.position)), event, nullptr);
            break;
        }
        case InputEventType::MouseButton:
        case InputEventType::ScreenTouch: {
            const bool mouse = e.type == InputEventType::MouseButton;
            if (mouse) update_hover(e.position);
            // Follows update_hover, which resets the wait to 0 on entering a control and would
            // otherwise undo this.
            tooltip_shown_.clear();
            hover_time_ = -1e9;  // no tooltip again until the pointer moves to another control
            if (is_press(e)) {
                const std::vector<Control*> under = controls_at(e.position);
                // A wheel step neither moves the focus nor starts a capture.
                if (!is_wheel(e)) {
                    // The frontmost focusable control takes the focus, before the press is
                    // delivered. A Stop control that cannot take it ends the search, so nothing
                    // behind it gains focus.
                    for (Control* c : under) {
                        if (c->focus_mode_ != FocusMode::None) {
                            c->grab_focus();
                            break;
                        }
                        if (c->mouse_filter_ == MouseFilter::Stop) break;
                    }
                }
                Capture cap;
                cap.consumed = deliver(to_handles(under), event, &cap.receivers);
                consumed = cap.consumed;
                if (!is_wheel(e)) {
                    if (mouse)
                        mouse_capture_ = std::move(cap);
                    else
                        touch_capture_[e.index] = std::move(cap);
                }
            } else {
                std::optional<Capture> cap;
                if (mouse) {
                    // The capture ends with the last held button.
                    cap = mouse_capture_;
                    if (e.button_mask == 0) mouse_capture_.reset();
                } else if (auto it = touch_capture_.find(e.index); it != touch_capture_.end()) {
                    // A finger has one press and one release, so its capture is taken out before
                    // the release is delivered.
                    cap = std::move(it->second);
                    touch_capture_.erase(it);
                }
                // A release with no recorded press, such as after a wheel step, goes by position.
                if (cap)
                    consumed = deliver(cap->receivers, event, nullptr) || cap->consumed;
                else
                    consumed = deliver(to_handles(controls_at(e.position)), event, nullptr);
            }
            break;
        }
    }
    // The events reach controls in window pixels converted to their own units; the
    // original is what the game hears.
    if (!consumed) unhandled_input.emit(event);
    return consumed;
}

void UiRoot::set_focus(Control* c) {
    Control* old = focus_.get();
    if (c == old) return;
    // Stored before the signals, so their handlers already see the new focus.
    focus_ = Handle<Control>(c);
    if (old) old->focus_exited.emit();
    if (c) c->focus_entered.emit();
}

// Clears the focus, hover and captures that refer to c. A control leaving the tree gets no
// mouse_exited, though focus_exited is still sent if it had the focus.
void UiRoot::forget_control(Control* c, bool leaving) {
    if (focus_.get() == c) set_focus(nullptr);
    if (hovered_.get() == c) {
        c->hovered_ = false;
        hovered_ = nullptr;
        tooltip_shown_.clear();
        if (!leaving) c->mouse_exited.emit();
    }
    // A hidden or leaving control hears no more of the pointer it took.
    auto drop = [c](Capture& cap) {
        // Entries are set to null, not erased: deliver() may be looping over this same list when a
        // handler hides a control, and it skips null handles.
        for (auto& h : cap.receivers)
            if (h.get() == c) h = nullptr;
    };
    if (mouse_capture_) drop(*mouse_capture_);
    for (auto& [index, cap] : touch_capture_) drop(cap);
}

void UiRoot::on_process(double) {
    // Tooltips wait in real time: a slowed game should not slow the interface's help.
    SceneTree* tree = get_tree();
    const double real = tree ? tree->get_real_delta() : 0.0;
    Control* h = hovered_.get();
    // A tooltip already showing stays until the hover changes or a button or touch event clears
    // it.
    if (!h || !tooltip_shown_.empty()) return;
    hover_time_ += real;
    if (hover_time_ < tooltip_delay) return;
    // The nearest control with text, going up from the hovered one, supplies the tooltip, so a
    // child without its own shows its parent's.
    for (Control* c = h; c; c = c->get_parent_control()) {
        if (!c->get_tooltip_text().empty()) {
            tooltip_shown_ = c->get_tooltip_text();
            break;
        }
    }
}
