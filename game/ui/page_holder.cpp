/*
 * Fits a page's column into the room the safe area leaves: room_ measures it, best_scale_ picks
 * the scale, and fit applies both and announces a layout switch. Parent and view resizes call fit
 * at once, while minimum size changes go through a deferred refit_ that skips changes too small to
 * show.
 */
#include "game/ui/page_holder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/ui_root.h"

PageHolder::PageHolder() {
    set_name("PageHolder");
    set_mouse_filter(MouseFilter::Ignore);
    set_margin_all(static_cast<float>(margin));
}

void PageHolder::on_enter_tree() {
    set_mouse_filter(MouseFilter::Ignore);
    set_anchors_preset(LayoutPreset::TopLeft);
    if (Control* parent = get_parent_control())
        if (!parent->resized.is_connected(this, &PageHolder::fit)) parent->resized.connect(this, &PageHolder::fit);
    if (UiRoot* ui = get_ui_root())
        if (!ui->view_resized.is_connected(this, &PageHolder::on_view_resized_))
            ui->view_resized.connect(this, &PageHolder::on_view_resized_);
    // This connection and the holder's own visibility_changed outlive on_exit_tree, so the check
    // prevents a second one on re-entry.
    if (!minimum_size_changed.is_connected(this, &PageHolder::refit_later_))
        minimum_size_changed.connect(this, &PageHolder::refit_later_);
    // Shown again on a phone: the safe area or the content may have changed while hidden.
    for (Control* c = this; c; c = c->get_parent_control())
        if (!c->visibility_changed.is_connected(this, &PageHolder::on_shown_))
            c->visibility_changed.connect(this, &PageHolder::on_shown_);
    fit();
}

void PageHolder::on_exit_tree() {
    if (Control* parent = get_parent_control()) parent->resized.disconnect(this, &PageHolder::fit);
    if (UiRoot* ui = get_ui_root()) ui->view_resized.disconnect(this, &PageHolder::on_view_resized_);
    for (Control* c = get_parent_control(); c; c = c->get_parent_control())
        c->visibility_changed.disconnect(this, &PageHolder::on_shown_);
}

PageHolder::Room PageHolder::room_() const {
    Room r;
    const Control* parent = get_parent_control();
    if (parent && parent->get_size().x > 0.0f) {
        r.view = parent->get_size();
    } else if (const UiRoot* ui = get_ui_root()) {
        r.view = ui->get_view_size();
    }
    std::array<float, 4> in = UiKit::safe_insets(this);
    // Insets run left, top, right, bottom; a wide handheld view keeps at least HAND_EDGE of its
    // width free at both sides.
    if (UiKit::is_handheld() && UiKit::wide_share(r.view) >= 0.5f) {
        in[0] = std::max(in[0], UiKit::HAND_EDGE * r.view.x);
        in[2] = std::max(in[2], UiKit::HAND_EDGE * r.view.x);
    }
    r.position = {in[0], in[1]};
    r.size = glm::max(glm::vec2(r.view.x - in[0] - in[2], r.view.y - in[1] - in[3]), glm::vec2(1.0f));
    return r;
}

// With low 1, high 1.5 and a room 1000 tall, content of 800 gives 1.25, 500 is capped at 1.5, and
// 1100 shrinks to about 0.91.
float PageHolder::best_scale_(const Room& room) const {
    const float low = UiKit::wide_scale(room.view);
    const float high = UiKit::wide_scale_max(room.view);
    const float need = get_combined_minimum_size().y;
    // A column taller than the room shrinks to fit it rather than run off the bottom (the
    // evening's summary with skills on a phone held upright), never below MIN_SCALE.
    if (need > 1.0f && room.size.y / need < low) return std::max(MIN_SCALE * low, room.size.y / need);
    // Also catches high below low, which std::clamp must not be given.
    if (!(high > low + 0.001f)) return low;
    if (need <= 1.0f) return high;
    return std::clamp(room.size.y / need, low, high);
}

void PageHolder::fit() {
    if (!is_inside_tree()) return;
    const Room room = room_();
    const float share = UiKit::wide_share(room.view);
    const bool wide = share >= 0.5f;
    const float k = best_scale_(room);
    // Unscaled size that fills the room once scaled: 1000 at 1.25 gives 800.
    const glm::vec2 box = room.size / k;
    float width = UiKit::COLUMN_W;
    if (wide) {
        // Blends from the narrower width at share 0.5 to the wider at share 1; 0.75 lands halfway.
        const float from = std::min(UiKit::COLUMN_W * 1.6f, max_width);
        const float to = std::min(box.x * 0.94f, max_width);
        width = from + (to - from) * (share - 0.5f) * 2.0f;
    }
    width = std::min(width, box.x);
    scale_ = k;
    set_pivot_offset({0.0f, 0.0f});
    set_scale({k, k});
    set_size({width, box.y});
    const float shown_w = get_size().x * k;
    set_position({room.position.x + (room.size.x - shown_w) * std::clamp(align_x, 0.0f, 1.0f), room.position.y});
    // Emitted last, with the geometry and wide_ already set, so a listener that calls fit again
    // does not trigger the same announcement twice.
    if (wide != wide_) {
        wide_ = wide;
        wide_changed.emit(wide);
    }
}

void PageHolder::refit_later_() {
    // Several changes before the deferred call collapse into one refit; the handle covers a holder
    // destroyed in the meantime.
    if (refit_queued_ || !is_inside_tree()) return;
    refit_queued_ = true;
    get_tree()->call_deferred([self = Handle<PageHolder>(this)] {
        if (PageHolder* h = self.get()) h->refit_();
    });
}

void PageHolder::refit_() {
    // Cleared before the tree check, or a holder that left the tree meanwhile could never queue
    // again.
    refit_queued_ = false;
    if (!is_inside_tree()) return;
    const Room room = room_();
    const float k = best_scale_(room);
    const float need = get_combined_minimum_size().y;
    // True when the holder is still taller than both room and content need, as after content
    // shrinks at an unchanged scale.
    const bool grown = get_size().y > std::max(room.size.y / scale_, need) + 0.5f;
    if (std::fabs(k - scale_) > 0.004f || grown) fit();
}

void PageHolder::on_shown_() {
    if (UiKit::is_handheld() && is_visible_in_tree()) fit();
}

void PageHolder::on_view_resized_(glm::vec2) { fit(); }
