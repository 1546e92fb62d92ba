// Handles kept across frames by the game's shared meshes must not outlive their server: a
// restarted server (or a new one at a freed one's address) hands out handles afresh.
#include "engine/render/render_server.h"
#include "game/strike/hazard.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prop_mesh.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

using ServerSerial = RenderFixture;

TEST_F(ServerSerial, ARestartedServerGetsTheSharedMeshesAndMaterialsAgain) {
    RenderServer& rs = server();
    const uint64_t first = rs.get_serial();
    RenderServer other;
    EXPECT_NE(other.get_serial(), first);

    const PropMesh& stone = Hazard::look_mesh("stone");
    ASSERT_EQ(rs.mesh_get_surface_count(stone.mesh()), 1);
    const PlantKit::Look& nettle = PlantKit::look("nettle", 1);
    ASSERT_EQ(rs.mesh_get_surface_count(nettle.mesh()), 1);
    const MaterialHandle still = PlantKit::still_material();
    ASSERT_TRUE(PlantKit::get_param(still, "strokes"));
    // Same object, same address, every handle gone.
    rs.shutdown();
    ASSERT_TRUE(rs.init(test_res_dir()));
    EXPECT_NE(rs.get_serial(), first);
    const MeshHandle after = stone.mesh();
    EXPECT_EQ(rs.mesh_get_surface_count(after), 1) << "the stone is uploaded to the restarted server";
    EXPECT_EQ(stone.mesh(), after) << "and kept there";
    EXPECT_EQ(rs.mesh_get_surface_count(nettle.mesh()), 1) << "so is a plant look";
    const MaterialHandle still_again = PlantKit::still_material();
    EXPECT_TRUE(rs.material_has_param(still_again, "wind_strength")) << "the shared material is made again";
    EXPECT_TRUE(PlantKit::get_param(still_again, "strokes"));
}
