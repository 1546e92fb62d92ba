#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/ui_root.h"

namespace {

constexpr int L = 0, T = 1, R = 2, B = 3;

std::array<float, 4> preset_anchors(LayoutPreset p) {
    switch (p) {
        case LayoutPreset::TopLeft: return {0, 0, 0, 0};
        case LayoutPreset::TopRight: return {1, 0, 1, 0};
        case LayoutPreset::BottomLeft: return {0, 1, 0, 1};
        case LayoutPreset::BottomRight: return {1, 1, 1, 1};
        case LayoutPreset::CenterLeft: return {0, 0.5f, 0, 0.5f};
        case LayoutPreset::CenterTop: return {0.5f, 0, 0.5f, 0};
        case LayoutPreset::CenterRight: return {1, 0.5f, 1, 0.5f};
        case LayoutPreset::CenterBottom: return {0.5f, 1, 0.5f, 1};
        case LayoutPreset::Center: return {0.5f, 0.5f, 0.5f, 0.5f};
        case LayoutPreset::LeftWide: return {0, 0, 0, 1};
        case LayoutPreset::TopWide: return {0, 0, 1, 0};
        case LayoutPreset::RightWide: return {1, 0, 1, 1};
        case LayoutPreset::BottomWide: return {0, 1, 1, 1};
        case LayoutPreset::VCenterWide: return {0.5f, 0, 0.5f, 1};
        case LayoutPreset::HCenterWide: return {0, 0.5f, 1, 0.5f};
        case LayoutPreset::FullRect: return {0, 0, 1, 1};
    }
    return {0, 0, 0, 0};
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

Control::Control() { node_kind_ = kind_control; }
Control::Control(std::string name) : Node(std::move(name)) { node_kind_ = kind_control; }
Control::~Control() = default;

// --- placement ---

CanvasRect Control::get_parent_area() const {
    if (const Control* p = get_parent_control()) return {{0.0f, 0.0f}, p->size_};
    if (const UiRoot* ui = get_ui_root()) return {{0.0f, 0.0f}, ui->get_view_size()};
    return {{0.0f, 0.0f}, size_};
}

void Control::compute_offsets_for(glm::vec2 position, glm::vec2 size) {
    const glm::vec2 area = get_parent_area().size;
    offsets_[L] = position.x - anchors_[L] * area.x;
    offsets_[T] = position.y - anchors_[T] * area.y;
    offsets_[R] = position.x + size.x - anchors_[R] * area.x;
    offsets_[B] = position.y + size.y - anchors_[B] * area.y;
}

void Control::update_from_anchors() {
    const glm::vec2 area = get_parent_area().size;
    glm::vec2 pos(anchors_[L] * area.x + offsets_[L], anchors_[T] * area.y + offsets_[T]);
    glm::vec2 end(anchors_[R] * area.x + offsets_[R], anchors_[B] * area.y + offsets_[B]);
    glm::vec2 size = end - pos;
    const glm::vec2 min = get_combined_minimum_size();
    auto grow = [](float& p, float& s, float m, GrowDirection g) {
        if (s >= m) return;
        if (g == GrowDirection::Begin) p -= m - s;
        if (g == GrowDirection::Both) p -= (m - s) * 0.5f;
        s = m;
    };
    grow(pos.x, size.x, min.x, grow_h_);
    grow(pos.y, size.y, min.y, grow_v_);
    set_rect_internal(pos, size);
}

void Control::set_rect_internal(glm::vec2 position, glm::vec2 size) {
    position.x = finite_or(position.x, 0.0f);
    position.y = finite_or(position.y, 0.0f);
    size.x = std::max(finite_or(size.x, 0.0f), 0.0f);
    size.y = std::max(finite_or(size.y, 0.0f), 0.0f);
    position_ = position;
    if (size != size_) {
        size_ = size;
        redraw_ = true;
        // Wrapped text and flows measure at their width.
        invalidate_minimum_size();
        on_resized();
        resized.emit();
    }
}

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
    const int s = static_cast<int>(side);
    anchor = finite_or(anchor, 0.0f);
    if (keep_offset) {
        anchors_[s] = anchor;
        update_from_anchors();
        return;
    }
    // Keep the rectangle where it is: the offset takes up the anchor's move.
    const glm::vec2 area = get_parent_area().size;
    const float edge = s == L ? position_.x : s == T ? position_.y : s == R ? position_.x + size_.x : position_.y + size_.y;
    anchors_[s] = anchor;
    offsets_[s] = edge - anchor * (s == L || s == R ? area.x : area.y);
}

void Control::set_offset(Side side, float offset) {
    offsets_[static_cast<int>(side)] = finite_or(offset, 0.0f);
    update_from_anchors();
}

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    const auto a = preset_anchors(preset);
    for (int s = 0; s < 4; ++s) set_anchor(static_cast<Side>(s), a[static_cast<size_t>(s)], keep_offsets);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, float margin) {
    anchors_ = preset_anchors(preset);
    const glm::vec2 size = glm::max(size_, get_combined_minimum_size());
    auto axis = [&](int b, int e, float len) {
        const float a0 = anchors_[static_cast<size_t>(b)], a1 = anchors_[static_cast<size_t>(e)];
        if (a0 != a1) {  // wide: margin inside both edges
            offsets_[static_cast<size_t>(b)] = margin;
            offsets_[static_cast<size_t>(e)] = -margin;
        } else if (a0 == 0.0f) {
            offsets_[static_cast<size_t>(b)] = margin;
            offsets_[static_cast<size_t>(e)] = margin + len;
        } else if (a0 == 1.0f) {
            offsets_[static_cast<size_t>(b)] = -margin - len;
            offsets_[static_cast<size_t>(e)] = -margin;
        } else {
            offsets_[static_cast<size_t>(b)] = -len * 0.5f;
            offsets_[static_cast<size_t>(e)] = len * 0.5f;
        }
    };
    axis(L, R, size.x);
    axis(T, B, size.y);
    update_from_anchors();
}

void Control::set_grow_direction(GrowDirection h, GrowDirection v) {
    grow_h_ = h;
    grow_v_ = v;
    queue_layout();
}

void Control::set_position(glm::vec2 position) {
    compute_offsets_for(position, size_);
    set_rect_internal(position, size_);
}

void Control::set_size(glm::vec2 size) {
    size = glm::max(size, get_combined_minimum_size());
    compute_offsets_for(position_, size);
    set_rect_internal(position_, size);
}

void Control::set_global_position(glm::vec2 position) {
    const Control* p = get_parent_control();
    set_position(p ? p->get_global_transform().affine_inverse().xform(position) : position);
}

glm::vec2 Control::get_global_position() const { return get_global_transform().origin; }

CanvasRect Control::get_global_rect() const {
    const Transform2D t = get_global_transform();
    const glm::vec2 c[4] = {t.xform({0, 0}), t.xform({size_.x, 0}), t.xform(size_), t.xform({0, size_.y})};
    glm::vec2 lo = c[0], hi = c[0];
    for (glm::vec2 p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

void Control::set_custom_minimum_size(glm::vec2 size) {
    size = glm::max(glm::vec2(finite_or(size.x, 0.0f), finite_or(size.y, 0.0f)), glm::vec2(0.0f));
    if (size == custom_min_) return;
    custom_min_ = size;
    update_minimum_size();
}

glm::vec2 Control::get_combined_minimum_size() const {
    // Outside a tree children come and go unseen: no cache there.
    if (!is_inside_tree()) return glm::max(custom_min_, get_minimum_size());
    if (!min_valid_) {
        min_cache_ = glm::max(custom_min_, get_minimum_size());
        min_valid_ = true;
    }
    return min_cache_;
}

void Control::invalidate_minimum_size() {
    // Every ancestor's minimum may be built from this one, and each places its children anew.
    for (Control* c = this; c; c = c->get_parent_control()) {
        c->min_valid_ = false;
        c->layout_dirty_ = true;
    }
}

void Control::queue_layout() {
    for (Control* c = this; c; c = c->get_parent_control()) c->layout_dirty_ = true;
}

void Control::update_minimum_size() {
    invalidate_minimum_size();
    redraw_ = true;
    minimum_size_changed.emit();
    // Containers above re-sort in the next layout pass; they hear it too.
    for (Control* p = get_parent_control(); p; p = p->get_parent_control()) {
        if (!p->is_container()) break;
        p->minimum_size_changed.emit();
    }
}

void Control::set_h_size_flags(int flags) {
    h_flags_ = flags;
    update_minimum_size();
}

void Control::set_v_size_flags(int flags) {
    v_flags_ = flags;
    update_minimum_size();
}

void Control::set_stretch_ratio(float ratio) {
    stretch_ratio_ = std::isfinite(ratio) && ratio > 0.0f ? ratio : 0.0f;
    update_minimum_size();
}

// --- look ---

void Control::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    redraw_ = true;
    if (!visible) {
        if (UiRoot* ui = get_ui_root()) ui->forget_control(this, false);
    }
    on_visibility_changed();
    visibility_changed.emit();
    update_minimum_size();
}

bool Control::is_visible_in_tree() const {
    if (!visible_ || !is_inside_tree()) return false;
    for (const Node* n = get_parent(); n; n = n->get_parent()) {
        if (const auto* c = as_control(n)) {
            if (!c->visible_) return false;
        } else if (const auto* layer = as_canvas_layer(n)) {
            if (!layer->is_visible()) return false;
        }
    }
    return true;
}

void Control::set_modulate(glm::vec4 m) {
    modulate_ = m;
}

void Control::set_self_modulate(glm::vec4 m) {
    self_modulate_ = m;
}

// --- pointer and focus ---

void Control::set_focus_mode(FocusMode m) {
    focus_mode_ = m;
    if (m == FocusMode::None) release_focus();
}

void Control::grab_focus() {
    if (focus_mode_ == FocusMode::None) return;
    if (UiRoot* ui = get_ui_root()) ui->set_focus(this);
}

void Control::release_focus() {
    if (UiRoot* ui = get_ui_root(); ui && ui->get_focus() == this) ui->set_focus(nullptr);
}

bool Control::has_focus() const {
    const UiRoot* ui = get_ui_root();
    return ui && ui->get_focus() == this;
}

bool Control::has_point(glm::vec2 p) const { return p.x >= 0.0f && p.y >= 0.0f && p.x < size_.x && p.y < size_.y; }

void Control::accept_event() {
    if (UiRoot* ui = get_ui_root()) ui->accept_event();
}

// --- theme ---

void Control::add_theme_color_override(std::string_view name, glm::vec4 c) {
    overrides_.set_color("", name, c);
    redraw_ = true;
}
void Control::add_theme_constant_override(std::string_view name, float v) {
    overrides_.set_constant("", name, v);
    update_minimum_size();
}
void Control::add_theme_font_size_override(std::string_view name, float px) {
    overrides_.set_font_size("", name, px);
    on_theme_changed();
    update_minimum_size();
}
void Control::add_theme_font_override(std::string_view name, std::shared_ptr<Font> font) {
    overrides_.set_font("", name, std::move(font));
    on_theme_changed();
    update_minimum_size();
}
void Control::add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> style) {
    overrides_.set_stylebox("", name, std::move(style));
    update_minimum_size();
}
void Control::remove_theme_color_override(std::string_view name) {
    overrides_.erase_color(name);
    redraw_ = true;
}
void Control::remove_theme_stylebox_override(std::string_view name) {
    overrides_.erase_stylebox(name);
    update_minimum_size();
}
void Control::remove_theme_font_size_override(std::string_view name) {
    overrides_.erase_font_size(name);
    on_theme_changed();
    update_minimum_size();
}

void Control::propagate_theme_change() {
    on_theme_changed();
    update_minimum_size();
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* c = as_control(get_child(i))) c->propagate_theme_change();
}

template <class T>
std::optional<T> Control::lookup(std::string_view name, std::string_view type,
                                 std::optional<T> (Theme::*get)(std::string_view, std::string_view) const) const {
    if (auto v = (overrides_.*get)("", name)) return v;
    const char* own = get_theme_type();
    const char* fallback = get_theme_fallback_type();
    const std::string_view first = type.empty() ? std::string_view(own) : type;
    auto in_theme = [&](const Theme& t) -> std::optional<T> {
        if (auto v = (t.*get)(first, name)) return v;
        if (type.empty() && fallback)
            if (auto v = (t.*get)(fallback, name)) return v;
        return std::nullopt;
    };
    for (const Node* n = this; n; n = n->get_parent()) {
        const auto* c = as_control(n);
        if (c && c->theme_)
            if (auto v = in_theme(*c->theme_)) return v;
    }
    return in_theme(Theme::get_default());
}

glm::vec4 Control::get_theme_color(std::string_view name, std::string_view type) const {
    return lookup<glm::vec4>(name, type, &Theme::get_color).value_or(glm::vec4(1.0f));
}

float Control::get_theme_constant(std::string_view name, std::string_view type) const {
    return lookup<float>(name, type, &Theme::get_constant).value_or(0.0f);
}

float Control::get_theme_font_size(std::string_view name, std::string_view type) const {
    if (auto v = lookup<float>(name, type, &Theme::get_font_size)) return *v;
    for (const Node* n = this; n; n = n->get_parent()) {
        const auto* c = as_control(n);
        if (c && c->theme_) return c->theme_->default_font_size;
    }
    return Theme::get_default().default_font_size;
}

Font* Control::get_theme_font(std::string_view name, std::string_view type) const {
    if (auto f = overrides_.get_font("", name)) return f.get();
    const std::string_view first = type.empty() ? std::string_view(get_theme_type()) : type;
    const char* fallback = get_theme_fallback_type();
    for (const Node* n = this; n; n = n->get_parent()) {
        const auto* c = as_control(n);
        if (!c || !c->theme_) continue;
        if (auto f = c->theme_->get_font(first, name)) return f.get();
        if (type.empty() && fallback)
            if (auto f = c->theme_->get_font(fallback, name)) return f.get();
        if (c->theme_->default_font) return c->theme_->default_font.get();
    }
    const Theme& d = Theme::get_default();
    if (auto f = d.get_font(first, name)) return f.get();
    return d.default_font.get();
}

const StyleBox* Control::get_theme_stylebox(std::string_view name, std::string_view type) const {
    auto v = lookup<std::shared_ptr<StyleBox>>(name, type, &Theme::get_stylebox);
    return v ? v->get() : nullptr;
}

// --- tree ---

Control* Control::get_parent_control() const {
    return parent_cached_ ? parent_control_ : as_control(get_parent());
}

CanvasLayer* Control::get_canvas_layer() const {
    for (Node* n = get_parent(); n; n = n->get_parent())
        if (auto* layer = as_canvas_layer(n)) return layer;
    return nullptr;
}

UiRoot* Control::get_ui_root() const {
    SceneTree* tree = get_tree();
    return tree ? tree->get_app_object<UiRoot>(UiRoot::app_name) : nullptr;
}

Transform2D Control::get_transform() const {
    Transform2D t = Transform2D::translation(position_ + pivot_);
    if (rotation_ != 0.0f) t = t * Transform2D::rotation(rotation_);
    if (scale_ != glm::vec2(1.0f)) t = t * Transform2D::scaling(scale_);
    return t * Transform2D::translation(-pivot_);
}

Transform2D Control::get_global_transform() const {
    const Control* p = get_parent_control();
    return p ? p->get_global_transform() * get_transform() : get_transform();
}

void Control::sort_children() {
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* c = as_control(get_child(i))) c->update_from_anchors();
}

void Control::layout() {
    layout_dirty_ = false;
    sort_children();
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* c = as_control(get_child(i))) c->layout();
}

void Control::layout_marked(int& laid_out) {
    if (!layout_dirty_) return;
    // Cleared first: a child resized below marks this one again for the second pass.
    layout_dirty_ = false;
    ++laid_out;
    sort_children();
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* c = as_control(get_child(i))) c->layout_marked(laid_out);
}

void Control::enter_tree_internal() {
    parent_control_ = as_control(get_parent());
    parent_cached_ = true;
    if (!parent_control_) ++top_level_generation_;
    redraw_ = true;
    layout_dirty_ = true;
    invalidate_minimum_size();
}

void Control::exit_tree_internal() {
    if (Control* p = get_parent_control()) p->invalidate_minimum_size();
    else ++top_level_generation_;
    if (UiRoot* ui = get_ui_root()) ui->forget_control(this, true);
    hovered_ = false;
    parent_cached_ = false;
    parent_control_ = nullptr;
}
