/*
 * Makes the mesh once per render server and returns the kept handle after that; `data` is read
 * only when the mesh is made.
 */
#include "engine/render/uploaded_mesh.h"

#include "engine/render/render_server.h"

MeshHandle UploadedMesh::get(const MeshData& data) const {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return {};
    if (server_serial_ != rs->get_serial() || !mesh_) {
        server_serial_ = rs->get_serial();
        mesh_ = rs->mesh_create();
        if (!data.positions.empty()) rs->mesh_add_surface(mesh_, data);
    }
    return mesh_;
}
