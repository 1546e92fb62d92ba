/*
 * Lays one ground disc, then sets stalks from the weed factory and the boss maker in two rows,
 * giving each its position before its ownership moves to the parent. The ground is skipped when no
 * render server is active, while the stalks are added either way. Nothing is remembered between
 * calls, so a second call adds a second set.
 */
#include "game/strike/tall_gallery.h"

#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/plant_kit.h"
#include "game/strike/plant_mesh.h"
#include "game/strike/weed_factory.h"

void add_tall_rows(Node3D* parent, float centre_x, float z_near, float z_far) {
    // Dry ground under both rows, a hair below the gallery's own patch.
    if (RenderServer* rs = RenderServer::get_active()) {
        PlantMesh ground;
        // Centred midway between the rows: with z_near -4 and z_far -7 the disc sits at z -5.5,
        // and its radius of 4.2 reaches 2.7 past either row.
        ground.disc({centre_x, -0.004f, (z_near + z_far) * 0.5f}, {0, 1, 0}, 4.2f, {0.5f, 0.47f, 0.33f, 1.0f},
                    {0.42f, 0.4f, 0.28f, 1.0f}, 28);
        const MeshHandle m = rs->mesh_create();
        rs->mesh_add_surface(m, ground.commit());
        auto* g = parent->make_child<MeshInstance3D>();
        g->set_mesh(m, true);
        g->set_material_override(PlantKit::still_material());
    }
    // The near row flanks the gallery's kinds: reed and fork bush on the left, the ring's
    // three heights on the right.
    auto reed = WeedFactory::make("reed");
    reed->set_position({centre_x - 2.5f, 0.0f, z_near});
    parent->add_child(std::move(reed));
    auto bush = WeedFactory::make_fork_bush();
    bush->set_position({centre_x - 1.7f, 0.0f, z_near});
    parent->add_child(std::move(bush));
    const double heights[] = {1.6, 1.8, 2.0};
    for (int i = 0; i < 3; ++i) {
        auto h = WeedFactory::make_hogweed(heights[i], HogweedBoss::RING_TOUGHNESS, HogweedBoss::RING_RADIUS_STEM,
                                           HogweedBoss::RING_POINTS);
        // The 0.7 step puts the three at 1.9, 2.6 and 3.3 to the right of centre.
        h->set_position({centre_x + 1.9f + 0.7f * static_cast<float>(i), 0.0f, z_near});
        parent->add_child(std::move(h));
    }
    auto big = WeedFactory::make_hogweed(HogweedBoss::TRUNK_HEIGHT, HogweedBoss::TRUNK_TOUGHNESS,
                                         HogweedBoss::TRUNK_RADIUS, HogweedBoss::TRUNK_POINTS);
    big->set_position({centre_x - 1.3f, 0.0f, z_far});
    parent->add_child(std::move(big));
    auto boss = HogweedBoss::make();
    boss->set_position({centre_x + 1.1f, 0.0f, z_far});
    parent->add_child(std::move(boss));
}
