/*
 * Holds the local transform as the source and works out the global one from the parent chain only
 * when asked. Setters that change the local transform end in local_changed(), which marks this
 * node and its followers dirty and then runs their hooks; reading the global transform inside the
 * tree makes the cache clean again. Euler rotation and scale are a second form of the basis:
 * writing them rebuilds it, while writing the basis marks them stale. Visibility spreads down the
 * tree by a walk of its own.
 */
#include "engine/scene/node_3d.h"

#include <vector>

void Node3D::set_transform(const Transform3D& transform) {
    local_ = transform;
    components_dirty_ = true;
    local_changed();
}

void Node3D::set_position(const glm::vec3& position) {
    // The basis is untouched, so rotation_ and scale_ stay valid and components_dirty_ is left
    // alone.
    local_.origin = position;
    local_changed();
}

void Node3D::set_rotation(const glm::vec3& euler_yxz) {
    // Brings scale_ up to date first; otherwise rebuild_basis() would join the new rotation to a
    // scale from before the last set_basis() or set_transform().
    ensure_components();
    rotation_ = euler_yxz;
    rebuild_basis();
}

glm::vec3 Node3D::get_rotation() const {
    ensure_components();
    return rotation_;
}

void Node3D::set_scale(const glm::vec3& scale) {
    ensure_components();
    scale_ = scale;
    rebuild_basis();
}

glm::vec3 Node3D::get_scale() const {
    ensure_components();
    return scale_;
}

void Node3D::set_basis(const Basis& basis) {
    local_.basis = basis;
    components_dirty_ = true;
    local_changed();
}

void Node3D::translate(const glm::vec3& offset) { set_position(local_.origin + offset); }

// The offset goes through the whole basis, scale included: at uniform scale 2, an offset of 1
// along x moves the node 2 in the parent's frame.
void Node3D::translate_local(const glm::vec3& offset) { set_position(local_.origin + local_.basis.xform(offset)); }

void Node3D::rotate(const glm::vec3& axis, float angle) { set_basis(local_.basis.rotated(axis, angle)); }

void Node3D::rotate_local(const glm::vec3& axis, float angle) { set_basis(local_.basis.rotated_local(axis, angle)); }

const Transform3D& Node3D::get_global_transform() const {
    Node3D* parent = get_parent_node_3d();
    if (!is_inside_tree()) {
        // Not cached outside the tree: reparenting there sends no notice.
        global_ = parent ? parent->get_global_transform() * local_ : local_;
        return global_;
    }
    if (global_dirty_) {
        // The parent's getter recurses upwards, so dirty ancestors are refreshed on the way.
        global_ = parent ? parent->get_global_transform() * local_ : local_;
        global_dirty_ = false;
    }
    return global_;
}

void Node3D::set_global_transform(const Transform3D& transform) {
    Node3D* parent = get_parent_node_3d();
    // Solves global = parent * local for the local part, which needs a parent transform that can
    // be inverted; a parent scaled to zero on an axis has no inverse.
    set_transform(parent ? parent->get_global_transform().affine_inverse() * transform : transform);
}

void Node3D::set_global_position(const glm::vec3& position) {
    Transform3D t = get_global_transform();
    t.origin = position;
    set_global_transform(t);
}

void Node3D::look_at(const glm::vec3& target, const glm::vec3& up) {
    // The local scale is read before the turn and written back after it, so the turned basis
    // cannot change it.
    const glm::vec3 scale = get_scale();
    Transform3D t = get_global_transform().looking_at(target, up);
    set_global_transform(t);
    set_scale(scale);
}

glm::vec3 Node3D::to_local(const glm::vec3& global_point) const {
    return get_global_transform().affine_inverse().xform(global_point);
}

void Node3D::set_top_level(bool top_level) {
    if (top_level_ == top_level) return;
    // Keep the node where it is on screen: the local transform takes the global one over.
    const Transform3D global = get_global_transform();
    // The flag must flip between the read and the write, because get_parent_node_3d() depends on
    // it. With the parent at x = 5 and a local x of 2, the global x is 7: switching on stores 7 as
    // local, switching off stores 2 again.
    top_level_ = top_level;
    set_global_transform(global);
}

Node3D* Node3D::get_parent_node_3d() const {
    if (top_level_) return nullptr;
    return dynamic_cast<Node3D*>(get_parent());
}

void Node3D::set_visible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    propagate_visibility();
}

bool Node3D::is_visible_in_tree() const {
    if (!is_inside_tree()) return false;
    for (const Node* n = this; n != nullptr; n = n->get_parent()) {
        const auto* n3d = dynamic_cast<const Node3D*>(n);
        // A plain Node ends the walk, so a hidden Node3D above it does not hide this one.
        if (n3d == nullptr) break;
        if (!n3d->visible_) return false;
    }
    return true;
}

// A cache filled under an earlier parent may no longer hold, so entry drops it.
void Node3D::enter_tree_internal() { global_dirty_ = true; }

void Node3D::local_changed() {
    std::vector<Node3D*> newly_dirty;
    collect_dirty(newly_dirty);
    // Hooks run after the whole subtree is marked, so one reading another sees no stale cache.
    for (Node3D* node : newly_dirty)
        if (node->is_inside_tree()) node->on_transform_changed();
}

void Node3D::collect_dirty(std::vector<Node3D*>& newly_dirty) {
    if (!global_dirty_) {
        global_dirty_ = true;
        newly_dirty.push_back(this);
    }
    // The walk goes on below a node that was already dirty, so a clean descendant is still found.
    // It skips top-level children and plain Nodes, whose subtrees do not follow this transform.
    for (int i = 0; i < get_child_count(); ++i) {
        auto* child = dynamic_cast<Node3D*>(get_child(i));
        if (child != nullptr && !child->top_level_) child->collect_dirty(newly_dirty);
    }
}

void Node3D::ensure_components() const {
    if (!components_dirty_) return;
    scale_ = local_.basis.get_scale();
    rotation_ = local_.basis.get_rotation_euler();
    components_dirty_ = false;
}

void Node3D::rebuild_basis() {
    // Built from the stored angles and scale, not from the old basis, so repeated edits add up no
    // rounding error and the components stay valid.
    local_.basis = Basis::from_euler(rotation_).scaled_local(scale_);
    local_changed();
}

void Node3D::propagate_visibility() {
    // Every Node3D under this one whose own flag is on sees its effective visibility change.
    std::vector<Node3D*> affected{this};
    // The list grows while it is walked, hence an index: push_back may move the elements and break
    // iterators. Hidden children are left out with their subtrees, as those stay invisible either
    // way.
    for (size_t i = 0; i < affected.size(); ++i) {
        Node3D* node = affected[i];
        for (int c = 0; c < node->get_child_count(); ++c) {
            auto* child = dynamic_cast<Node3D*>(node->get_child(c));
            if (child != nullptr && child->visible_) affected.push_back(child);
        }
    }
    // Hooks and listeners may delete nodes further down the list; a handle then yields null, where
    // a raw pointer would dangle.
    std::vector<Handle<Node3D>> handles(affected.begin(), affected.end());
    for (const Handle<Node3D>& h : handles)
        if (Node3D* node = h.get()) {
            node->on_visibility_changed();
            node->visibility_changed.emit();
        }
}
