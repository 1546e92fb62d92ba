/*
 * Passes a mesh handle to the render instance, on attach and on each set_mesh().
 */
#include "engine/scene/mesh_instance_3d.h"

#include "engine/render/render_server.h"

MeshInstance3D::~MeshInstance3D() {
    if (owned_)
        if (RenderServer* rs = RenderServer::get_active()) rs->mesh_free(mesh_);
}

void MeshInstance3D::set_mesh(MeshHandle mesh, bool owned) {
    // Setting the same handle again must not free it, as it stays in use.
    if (owned_ && mesh_ != mesh)
        if (RenderServer* rs = RenderServer::get_active()) rs->mesh_free(mesh_);
    mesh_ = mesh;
    owned_ = owned;
    if (server()) server()->instance_set_mesh(get_instance(), mesh_);
}

void MeshInstance3D::attach(RenderServer& server, InstanceHandle instance) { server.instance_set_mesh(instance, mesh_); }
