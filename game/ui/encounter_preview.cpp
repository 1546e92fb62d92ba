/*
 * Builds a small 3D scene around one neighbour and opens his dialogue in it for a still picture.
 * The builder sets up the camera, stage, run, panel and neighbour before any frame runs. The root
 * node then counts its own frames, presenting the encounter on the second and running it on to the
 * answers on the third.
 */
#include "game/ui/encounter_preview.h"

#include <cmath>

#include "engine/scene/camera_3d.h"
#include "engine/ui/canvas_layer.h"
#include "game/meta/run_state.h"
#include "game/ui/encounter_panel.h"
#include "game/world/npc_gallery.h"
#include "game/world/npc.h"

namespace {

class EncounterPreview : public Node3D {
public:
    explicit EncounterPreview(std::string id) : Node3D("EncounterPreview"), id_(std::move(id)) { set_process(true); }
    const char* get_class_name() const override { return "EncounterPreview"; }
    EncounterPanel* panel = nullptr;

protected:
    void on_process(double) override {
        // Opened once the panel has read its data and the first frame has placed the camera.
        if (++frames_ == 2) panel->present(id_);
        if (frames_ == 3) panel->skip_all();
    }

private:
    std::string id_;
    int frames_ = 0;
};

}  // namespace

std::unique_ptr<Node> make_encounter_preview(const std::string& id) {
    auto root = std::make_unique<EncounterPreview>(id);
    auto* camera = root->make_child<Camera3D>();
    camera->set_position({0.0f, 1.5f, 0.0f});
    camera->look_at({0.25f, 1.25f, -3.0f});
    camera->set_fov(62.0f);
    camera->make_current();
    add_gallery_stage(*root);
    auto* run = root->make_child<RunState>();
    run->coins = 5;

    auto layer = std::make_unique<CanvasLayer>("EncounterLayer", 2);
    auto panel = std::make_unique<EncounterPanel>();
    panel->run = Handle<RunState>(run);
    root->panel = panel.get();
    // Read already here, outside the tree, because npc_kind() below needs the records.
    panel->load_data();
    layer->add_child(std::move(panel));
    root->add_child(std::move(layer));

    // An id without a kind still gets a figure, the kiosk one.
    auto npc = Npc::make(root->panel->npc_kind(id).empty() ? "kiosk" : root->panel->npc_kind(id), 1.0);
    const glm::vec3 at(1.3f, 0.0f, -3.0f);
    npc->set_position(at);
    // atan2(-1.3, 2.5) is about -0.48 rad, which swings the +Z axis from x = 1.3 toward the middle
    // line x = 0, 2.5 units nearer the camera.
    npc->set_rotation({0.0f, std::atan2(-at.x, 2.5f), 0.0f});
    npc->viewer = Handle<Node3D>(camera);
    root->panel->npc = Handle<Npc>(root->add_child(std::move(npc)));
    return root;
}
