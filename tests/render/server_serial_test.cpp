// Handles kept across frames by the game's shared meshes must not outlive their server: a
// restarted server (or a new one at a freed one's address) hands out handles afresh.
#include "engine/render/render_server.h"
#include "game/strike/hazard.h"
#include "game/strike/prop_mesh.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

using ServerSerial = RenderFixture;

TEST_F(ServerSerial, ARestartedServerGetsTheSharedMeshesAgain) {
    RenderServer& rs = server();
    const uint64_t first = rs.get_serial();
    RenderServer other;
    EXPECT_NE(other.get_serial(), first);

    const PropMesh& stone = Hazard::look_mesh("stone");
    const MeshHandle before = stone.mesh();
    ASSERT_EQ(rs.mesh_get_surface_count(before), 1);
    // Same object, same address, every handle gone.
    rs.shutdown();
    ASSERT_TRUE(rs.init(test_res_dir()));
    EXPECT_NE(rs.get_serial(), first);
    const MeshHandle after = stone.mesh();
    EXPECT_EQ(rs.mesh_get_surface_count(after), 1) << "the stone is uploaded to the restarted server";
    EXPECT_EQ(stone.mesh(), after) << "and kept there";
}
