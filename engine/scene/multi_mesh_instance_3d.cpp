/*
 * Keeps the chosen multimesh handle on the node, so one set before entering the tree reaches the
 * instance through attach().
 */
#include "engine/scene/multi_mesh_instance_3d.h"

#include "engine/render/render_server.h"

void MultiMeshInstance3D::set_multimesh(MultiMeshHandle multimesh) {
    multimesh_ = multimesh;
    if (server()) server()->instance_set_multimesh(get_instance(), multimesh_);
}

void MultiMeshInstance3D::attach(RenderServer& server, InstanceHandle instance) {
    server.instance_set_multimesh(instance, multimesh_);
}
