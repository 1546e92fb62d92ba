// node_3d.h: Node3D, a node with a place in 3D space: a local transform relative to its parent
// Node3D and a cached global transform.
// Contract: the global transform is computed on demand and cached; changing a local transform
// marks this node and its Node3D descendants dirty and calls on_transform_changed() on each
// one that was clean (once per change of "clean" to "dirty": a node that never reads its
// global transform hears only the first change). Only a direct Node3D parent counts: under a
// plain Node (or with top_level set) the local transform is the global one.
// Rotation is Euler radians in YXZ order; the position, rotation and scale set last are kept
// as given (so a mirrored scale reads back as set). Metres and radians. Main thread only.
#pragma once
#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/math/transform_3d.h"

#include <glm/glm.hpp>

#include <vector>

class Node3D : public Node {
public:
    Node3D() = default;
    explicit Node3D(std::string name) : Node(std::move(name)) {}
    const char* get_class_name() const override { return "Node3D"; }

    // --- local ---
    void set_transform(const Transform3D& transform);
    const Transform3D& get_transform() const { return local_; }
    void set_position(const glm::vec3& position);
    glm::vec3 get_position() const { return local_.origin; }
    void set_rotation(const glm::vec3& euler_yxz);
    glm::vec3 get_rotation() const;
    void set_scale(const glm::vec3& scale);
    glm::vec3 get_scale() const;
    void set_basis(const Basis& basis);
    const Basis& get_basis() const { return local_.basis; }

    void translate(const glm::vec3& offset);         // in the parent's frame
    void translate_local(const glm::vec3& offset);   // along this node's own axes
    void rotate(const glm::vec3& axis, float angle); // about a parent-frame axis through the origin
    void rotate_y(float angle) { rotate(glm::vec3(0, 1, 0), angle); }
    void rotate_local(const glm::vec3& axis, float angle);

    // --- global ---
    const Transform3D& get_global_transform() const;
    void set_global_transform(const Transform3D& transform);
    glm::vec3 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(const glm::vec3& position);
    // Turns -z towards the global point `target`, keeping position and scale.
    void look_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));
    glm::vec3 to_global(const glm::vec3& local_point) const { return get_global_transform().xform(local_point); }
    glm::vec3 to_local(const glm::vec3& global_point) const;

    // Top level: ignores the parent's transform (the local transform is global). Switching
    // keeps the current global transform.
    void set_top_level(bool top_level);
    bool is_top_level() const { return top_level_; }
    // The Node3D parent whose transform this one follows (nullptr when top level or none).
    Node3D* get_parent_node_3d() const;

    // --- visibility ---
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible here and in every Node3D ancestor, and inside the tree.
    bool is_visible_in_tree() const;

    Signal<> visibility_changed;

protected:
    // The global transform may have changed (local change, a parent moved, the node entered).
    virtual void on_transform_changed() {}
    // is_visible_in_tree() may have changed.
    virtual void on_visibility_changed() {}

    void enter_tree_internal() override;

private:
    void local_changed();
    void collect_dirty(std::vector<Node3D*>& newly_dirty);
    void ensure_components() const;
    void rebuild_basis();
    void propagate_visibility();

    Transform3D local_;
    mutable Transform3D global_;
    mutable glm::vec3 rotation_{0.0f};
    mutable glm::vec3 scale_{1.0f};
    mutable bool global_dirty_ = true;
    mutable bool components_dirty_ = false;  // rotation_/scale_ must be read back from local_
    bool top_level_ = false;
    bool visible_ = true;
};
