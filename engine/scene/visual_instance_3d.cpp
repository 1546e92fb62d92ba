/*
 * Ties a node to one render-server instance during its time in the tree. Setters store the value
 * and forward it when server_ is set; on entry push_all() replays the stored values on the new
 * instance, then attach() lets the subclass bind what it draws. Transform and visibility notices
 * from the base become server calls.
 */
#include "engine/scene/visual_instance_3d.h"

#include "engine/render/render_server.h"

namespace {

RenderBounds to_bounds(const AABB& box) {
    RenderBounds b;
    // A zero size returns bounds with nothing merged, which clears the custom box. Otherwise two
    // corners suffice: position (1, 0, 0) with size (2, 2, 2) merges (1, 0, 0) and (3, 2, 2).
    if (box.size == glm::vec3(0.0f)) return b;
    b.merge(box.position);
    b.merge(box.get_end());
    return b;
}

}  // namespace

VisualInstance3D::~VisualInstance3D() {
    // Covers a node destroyed while it still holds an instance; exit_tree_internal() clears both
    // fields, so nothing is freed twice.
    if (server_ && instance_) server_->instance_free(instance_);
}

void VisualInstance3D::set_material_override(MaterialHandle material) {
    material_override_ = material;
    if (server_) server_->instance_set_material_override(instance_, material);
}

void VisualInstance3D::set_transparency(float transparency) {
    transparency_ = transparency;
    if (server_) server_->instance_set_transparency(instance_, transparency);
}

void VisualInstance3D::set_extra_cull_margin(float metres) {
    cull_margin_ = metres;
    if (server_) server_->instance_set_cull_margin(instance_, metres);
}

void VisualInstance3D::set_custom_aabb(const AABB& box) {
    custom_aabb_ = box;
    if (server_) server_->instance_set_custom_bounds(instance_, to_bounds(box));
}

void VisualInstance3D::set_sort_offset(int priority_offset) {
    sort_offset_ = priority_offset;
    if (server_) server_->instance_set_sort_offset(instance_, priority_offset);
}

void VisualInstance3D::enter_tree_internal() {
    // The base marks the global transform dirty first, so push_all() sends one computed under the
    // present parent.
    Node3D::enter_tree_internal();
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !rs->is_ready()) return;
    // Set before push_all() and attach(): the first uses it directly, and refresh_transform() and
    // subclass uploads do nothing while it is null.
    server_ = rs;
    instance_ = rs->instance_create();
    push_all();
    attach(*rs, instance_);
}

void VisualInstance3D::exit_tree_internal() {
    if (server_ && instance_) server_->instance_free(instance_);
    // With both fields cleared, setters called outside the tree only store their values for the
    // next entry.
    instance_ = {};
    server_ = nullptr;
    Node3D::exit_tree_internal();
}

void VisualInstance3D::push_all() {
    server_->instance_set_material_override(instance_, material_override_);
    server_->instance_set_transparency(instance_, transparency_);
    server_->instance_set_cull_margin(instance_, cull_margin_);
    server_->instance_set_custom_bounds(instance_, to_bounds(custom_aabb_));
    server_->instance_set_sort_offset(instance_, sort_offset_);
    refresh_transform();
    server_->instance_set_visible(instance_, is_visible_in_tree());
}

glm::mat4 VisualInstance3D::instance_transform() const { return get_global_transform().to_mat4(); }

void VisualInstance3D::refresh_transform() {
    if (server_) server_->instance_set_transform(instance_, instance_transform());
    else (void)get_global_transform();  // keep hearing changes (the base reports clean-to-dirty only)
}

void VisualInstance3D::on_transform_changed() { refresh_transform(); }

void VisualInstance3D::on_visibility_changed() {
    // Sends the effective state, not the node's own flag, since an ancestor may have caused the
    // change.
    if (server_) server_->instance_set_visible(instance_, is_visible_in_tree());
}
