// mesh_instance_3d.h: draws one mesh at this node's global transform (a mirrored transform
// still draws right side out). The mesh and materials belong to whoever made them in the
// RenderServer; this node keeps only handles, unless told to own the mesh (then it frees it
// when destroyed). Main thread only.
#pragma once
#include "engine/scene/visual_instance_3d.h"

class MeshInstance3D : public VisualInstance3D {
public:
    MeshInstance3D() = default;
    explicit MeshInstance3D(MeshHandle mesh) : mesh_(mesh) {}
    ~MeshInstance3D() override;
    const char* get_class_name() const override { return "MeshInstance3D"; }

    void set_mesh(MeshHandle mesh, bool owned = false);
    MeshHandle get_mesh() const { return mesh_; }

protected:
    void attach(RenderServer& server, InstanceHandle instance) override;

private:
    MeshHandle mesh_;
    bool owned_ = false;
};
