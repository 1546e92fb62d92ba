/*
 * Ages a run of samples, drops the old ones from the front and uploads what the subclass builds
 * from the rest. The mesh and material handles belong to one render server, whose serial is noted
 * on entering the tree and compared before the handles are used again. Sampling and building go on
 * without a server; only the upload is skipped.
 */
#include "game/fx/trail_ribbon.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_server.h"

TrailRibbon::TrailRibbon(const char* node_name, float lifetime_sec, bool depth_test, bool always_own_material)
    : lifetime(lifetime_sec), depth_test_(depth_test), always_own_(always_own_material) {
    set_name(node_name);
    set_process(true);
}

TrailRibbon::~TrailRibbon() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_) return;
    // Detaches the mesh from the node before it is freed, so the node does not hold a freed
    // handle.
    set_mesh({});
    rs->mesh_free(mesh_);
    if (own_material_) rs->material_free(material_);
}

void TrailRibbon::on_enter_tree() {
    set_top_level(true);
    set_global_transform(Transform3D());
    RenderServer* rs = RenderServer::get_active();
    // Entering the tree again on the same server keeps the mesh and material. A server that is not
    // ready leaves serial_ unchanged, so the next entry tries again.
    if (!rs || !rs->is_ready() || rs->get_serial() == serial_) return;
    serial_ = rs->get_serial();
    mesh_ = rs->mesh_create();
    own_material_ = always_own_ || !get_material_override();
    if (own_material_) {
        StandardMaterialDesc d;
        d.unshaded = true;
        d.vertex_color_as_albedo = true;
        d.fog = false;
        d.state.blend = BlendMode::Mix;
        d.state.cull = CullMode::Disabled;
        d.state.depth_test = depth_test_;
        material_ = rs->material_create_standard(d);
        set_material_override(material_);
    } else {
        material_ = get_material_override();
    }
    set_mesh(mesh_);
    // The new mesh is still empty, so the push below uploads the last built arrays without
    // counting a clear.
    holds_ = false;
    push_mesh();
}

void TrailRibbon::push_sample(int limit) {
    ages_.push_back(0.0f);
    starts_.push_back(next_starts_ ? 1 : 0);
    next_starts_ = false;
    // A negative limit counts as 0, and then even the sample just added is dropped.
    const size_t cap = static_cast<size_t>(std::max(limit, 0));
    if (ages_.size() > cap) drop_front(ages_.size() - cap);
}

void TrailRibbon::end() { next_starts_ = true; }

void TrailRibbon::drop_front(size_t count) {
    // The clamped count is also what the subclass receives, so its own erase stays within its
    // arrays.
    count = std::min(count, ages_.size());
    const auto n = static_cast<std::ptrdiff_t>(count);
    ages_.erase(ages_.begin(), ages_.begin() + n);
    starts_.erase(starts_.begin(), starts_.begin() + n);
    drop_samples(count);
    if (!starts_.empty()) starts_.front() = 1;
}

void TrailRibbon::advance(double delta) {
    if (ages_.empty()) {
        // push_sample can drop the last samples between frames. The mesh is then emptied here
        // once, and later empty frames do nothing.
        if (holds_) {
            built_ = MeshData();
            push_mesh();
        }
        return;
    }
    const float dt = std::isfinite(delta) && delta > 0.0 ? static_cast<float>(delta) : 0.0f;
    for (float& a : ages_) a += dt;
    // New samples join at the back with age 0, so ages never rise from front to back and the dead
    // ones are a prefix. With a lifetime of 0.22 s and frames of 0.1 s, a sample goes on its third
    // frame.
    size_t dead = 0;
    while (dead < ages_.size() && ages_[dead] >= lifetime) ++dead;
    if (dead > 0) drop_front(dead);
    rebuild();
}

void TrailRibbon::rebuild() {
    built_ = MeshData();
    // A single sample has no segment to draw, so the mesh is emptied instead.
    if (ages_.size() >= 2) build(built_);
    push_mesh();
}

void TrailRibbon::push_mesh() {
    const bool held = holds_;
    holds_ = !built_.positions.empty();
    if (held && !holds_) ++clears_;
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_ || !mesh_) return;
    if (holds_) rs->mesh_set_surface(mesh_, 0, built_);
    else rs->mesh_clear(mesh_);
}
