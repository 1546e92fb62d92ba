// particles_3d.h: a CPU particle emitter node: ParticleSim stepped by the (scaled) frame time
// and drawn instanced, as camera-facing quads of `quad_size` metres or as a small mesh per
// particle. World-space emitters (the default) leave their particles where they were emitted.
// Materials come from set_material_override (the default is unshaded white). Particles take
// the instance colour (sRGB, the alpha curve applied) as a multiplier. Main thread only.
#pragma once
#include "engine/render/particle_sim.h"
#include "engine/scene/visual_instance_3d.h"

class Particles3D : public VisualInstance3D {
public:
    Particles3D();
    ~Particles3D() override;
    const char* get_class_name() const override { return "Particles3D"; }

    void set_settings(const ParticleSettings& settings);
    const ParticleSettings& get_settings() const { return sim_.settings(); }
    void set_amount(int amount);  // rebuilds the pool: only when it changes
    int get_amount() const { return sim_.settings().amount; }
    void set_draw_mesh(MeshHandle mesh);  // invalid: camera-facing quads
    void set_quad_size(float metres);

    void set_emitting(bool emitting);
    bool is_emitting() const { return sim_.is_emitting(); }
    // Drops the live particles and starts over (the pre-run included).
    void restart();
    int get_live_count() const { return sim_.live_count(); }
    const ParticleSim& get_sim() const { return sim_; }

protected:
    void attach(RenderServer& server, InstanceHandle instance) override;
    glm::mat4 instance_transform() const override;
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void upload();
    glm::mat4 emitter_transform() const { return get_global_transform().to_mat4(); }

    ParticleSim sim_;
    MeshHandle draw_mesh_;
    float quad_size_ = 0.1f;
    MultiMeshHandle multimesh_;
    RenderServer* mm_server_ = nullptr;
    MaterialHandle default_material_;
    std::vector<glm::mat4> transforms_;
    std::vector<glm::vec4> colors_;
};
