// multi_mesh_instance_3d.h: draws a multimesh (one mesh many times with per-instance transform,
// colour and custom data) at this node's global transform. The multimesh belongs to its maker
// in the RenderServer. Main thread only.
#pragma once
#include "engine/scene/visual_instance_3d.h"

class MultiMeshInstance3D : public VisualInstance3D {
public:
    MultiMeshInstance3D() = default;
    const char* get_class_name() const override { return "MultiMeshInstance3D"; }

    void set_multimesh(MultiMeshHandle multimesh);
    MultiMeshHandle get_multimesh() const { return multimesh_; }

protected:
    void attach(RenderServer& server, InstanceHandle instance) override;

private:
    MultiMeshHandle multimesh_;
};
