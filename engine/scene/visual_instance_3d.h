// visual_instance_3d.h: the base of nodes drawn through one render-server instance. The
// instance is made when the node enters the tree (if a RenderServer is active), follows the
// global transform and visibility, and is freed when the node leaves. Without a server the
// node keeps its settings and draws nothing. Main thread only. The RenderServer must outlive
// the tree (the app frees the tree first).
#pragma once
#include "engine/math/aabb.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"

class RenderServer;

class VisualInstance3D : public Node3D {
public:
    VisualInstance3D() = default;
    ~VisualInstance3D() override;
    const char* get_class_name() const override { return "VisualInstance3D"; }

    void set_material_override(MaterialHandle material);
    MaterialHandle get_material_override() const { return material_override_; }
    // 0 opaque as the material says; above 0 drawn blended with alpha × (1 − transparency).
    void set_transparency(float transparency);
    float get_transparency() const { return transparency_; }
    void set_extra_cull_margin(float metres);
    float get_extra_cull_margin() const { return cull_margin_; }
    // A fixed box (local space) for culling in place of the mesh's own; a zero-size box clears it.
    void set_custom_aabb(const AABB& box);
    const AABB& get_custom_aabb() const { return custom_aabb_; }
    void set_sort_offset(int priority_offset);

    InstanceHandle get_instance() const { return instance_; }

protected:
    void enter_tree_internal() override;
    void exit_tree_internal() override;
    void on_transform_changed() override;
    void on_visibility_changed() override;

    // Called with a fresh instance: attach the mesh or multimesh.
    virtual void attach(RenderServer& server, InstanceHandle instance) = 0;
    // The instance's transform; world-space particles draw at the identity.
    virtual glm::mat4 instance_transform() const;
    RenderServer* server() const { return server_; }
    void refresh_transform();

private:
    void push_all();

    RenderServer* server_ = nullptr;  // set while the instance exists
    InstanceHandle instance_;
    MaterialHandle material_override_;
    float transparency_ = 0.0f;
    float cull_margin_ = 0.0f;
    AABB custom_aabb_;
    int sort_offset_ = 0;
};
