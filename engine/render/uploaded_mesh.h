// uploaded_mesh.h: a mesh kept as data and made on the active render server when first asked
// for there, and made again for a restarted or new server (told apart by its serial), so
// handles never outlive their server. Main thread only.
#pragma once
#include <cstdint>

#include "engine/render/render_types.h"

class UploadedMesh {
public:
    // The mesh of `data` on the active server; an invalid handle without one.
    MeshHandle get(const MeshData& data) const;

private:
    mutable MeshHandle mesh_;
    mutable uint64_t server_serial_ = 0;
};
