/*
 * Joins a CPU particle simulation to a multimesh in the render server. While the simulation is
 * active, each process call steps it at the emitter's transform, and upload() copies the particles
 * and their count to the multimesh. The multimesh and default material are made at the first
 * attach() and kept when the node leaves the tree, so entering again only binds them to the new
 * instance. Settings made earlier wait in the simulation and members until then.
 */
#include "engine/scene/particles_3d.h"

#include "engine/render/render_server.h"

Particles3D::Particles3D() { set_process(true); }

Particles3D::~Particles3D() {
    // The stored pointer is only compared until it proves to be the active server, so a server
    // that has gone is never called.
    if (mm_server_ && mm_server_ == RenderServer::get_active()) {
        mm_server_->multimesh_free(multimesh_);
        mm_server_->material_free(default_material_);
    }
}

void Particles3D::set_settings(const ParticleSettings& settings) {
    sim_.set_settings(settings);
    // The multimesh is resized before upload() writes, so the new pool's instances have slots to
    // go to.
    if (mm_server_) mm_server_->multimesh_allocate(multimesh_, sim_.settings().amount);
    upload();
}

void Particles3D::set_amount(int amount) {
    if (amount == sim_.settings().amount) return;
    ParticleSettings s = sim_.settings();
    s.amount = amount;
    set_settings(s);
}

void Particles3D::set_draw_mesh(MeshHandle mesh) {
    draw_mesh_ = mesh;
    if (!mm_server_) return;
    mm_server_->multimesh_set_mesh(multimesh_, draw_mesh_ ? draw_mesh_ : mm_server_->primitive_mesh(quad_desc({quad_size_, quad_size_})));
}

void Particles3D::set_quad_size(float metres) {
    quad_size_ = metres;
    set_draw_mesh(draw_mesh_);
}

void Particles3D::set_emitting(bool emitting) {
    // With nothing alive, switching on starts afresh, pre-run included. With particles still alive
    // only the flag changes, so they live on.
    if (emitting && !sim_.is_emitting() && sim_.live_count() == 0 && is_inside_tree()) {
        sim_.restart(emitter_transform());
    } else {
        sim_.set_emitting(emitting);
    }
    upload();
}

void Particles3D::restart() {
    if (is_inside_tree()) sim_.restart(emitter_transform());
    else sim_.restart(get_transform().to_mat4());
    upload();
}

void Particles3D::attach(RenderServer& server, InstanceHandle instance) {
    if (!mm_server_) {
        mm_server_ = &server;
        multimesh_ = server.multimesh_create();
        StandardMaterialDesc white;
        white.unshaded = true;
        white.state.cull = CullMode::Disabled;
        default_material_ = server.material_create_standard(white);
        server.multimesh_allocate(multimesh_, sim_.settings().amount);
        // Needs mm_server_ and the multimesh in place, as set_draw_mesh() returns early without a
        // server; it also picks the quad when no mesh was set.
        set_draw_mesh(draw_mesh_);
    }
    server.instance_set_multimesh(instance, multimesh_);
    // The base has already pushed the node's own override, so the default goes in only where there
    // is none.
    if (!get_material_override()) server.instance_set_material_override(instance, default_material_);
    upload();
}

glm::mat4 Particles3D::instance_transform() const {
    // World-space particles already hold world positions; the node's transform would be applied a
    // second time.
    if (sim_.settings().world_space) return glm::mat4(1.0f);
    return get_global_transform().to_mat4();
}

void Particles3D::on_enter_tree() {
    if (sim_.is_emitting() && sim_.live_count() == 0) sim_.restart(emitter_transform());
}

void Particles3D::on_process(double delta) {
    if (!sim_.is_active()) return;
    sim_.step(delta, emitter_transform());
    upload();
}

void Particles3D::upload() {
    // mm_server_ outlasts the instance while server() is null outside the tree, so changes made
    // there wait for attach() to upload them.
    if (!mm_server_ || !server()) return;
    glm::mat3 camera_basis(1.0f);
    const glm::mat4 cam = mm_server_->get_camera().transform;
    camera_basis = glm::mat3(glm::normalize(glm::vec3(cam[0])), glm::normalize(glm::vec3(cam[1])),
                             glm::normalize(glm::vec3(cam[2])));
    // For an orthonormal turn R the transpose is the inverse: drawing applies R to R^T * camera,
    // which leaves the camera basis.
    if (!sim_.settings().world_space) {
        // Local particles are drawn through the node's transform: undo its turn for billboards.
        camera_basis = glm::transpose(glm::mat3(get_global_transform().basis.orthonormalized().m)) * camera_basis;
    }
    const int n = sim_.write_instances(&transforms_, &colors_, !draw_mesh_, camera_basis);
    for (int i = 0; i < n; ++i)
        mm_server_->multimesh_set_instance(multimesh_, i, transforms_[static_cast<size_t>(i)], colors_[static_cast<size_t>(i)]);
    mm_server_->multimesh_set_visible_count(multimesh_, n);
}
