// The generated hand model as the rig loads it: both named hands, closed round a stick along y
// at the origin, the second the mirror of the first, faces outward, and the wrist's fade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/glb_model.h"
#include "game/fx/stick_rig.h"
#include "tests/support/test_support.h"

namespace {

const MeshData* hand_mesh(const ModelData& model, const std::string& name) {
    const int node = model.find_node(name);
    if (node < 0) return nullptr;
    const int mesh = model.nodes[static_cast<size_t>(node)].mesh;
    if (mesh < 0 || model.meshes[static_cast<size_t>(mesh)].surfaces.empty()) return nullptr;
    return &model.meshes[static_cast<size_t>(mesh)].surfaces[0].data;
}

TEST(HandModel, TwoHandsClosedRoundTheStickFacingOutward) {
    const ModelData model = load_glb_file(test_res_dir() + "/" + StickRig::HAND_MODEL);
    const MeshData* right = hand_mesh(model, "HandR");
    const MeshData* left = hand_mesh(model, "HandL");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_GT(right->triangle_count(), 500);
    EXPECT_LT(right->triangle_count(), 12000);  // low-poly: two of them in every frame

    // The left hand is the right one mirrored across the stick's plane x = 0.
    const RenderBounds r = right->bounds(), l = left->bounds();
    EXPECT_NEAR(l.lo.x, -r.hi.x, 1e-5);
    EXPECT_NEAR(l.hi.x, -r.lo.x, 1e-5);
    EXPECT_NEAR(l.hi.y, r.hi.y, 1e-5);

    // A boy's fist: about 7 to 9 cm along the stick; the forearm leaves toward WRIST_OUT
    // into the sleeve, and the fingers wrap round the far side.
    EXPECT_GT(r.size().y, 0.06f);
    EXPECT_LT(r.size().y, 0.10f);
    const glm::vec3 out = glm::normalize(StickRig::WRIST_OUT);
    float most = -1.0f, least = 1.0f;
    int sectors = 0;
    bool seen[8] = {};
    for (const glm::vec3& p : right->positions) {
        most = std::max(most, glm::dot(p, out));
        least = std::min(least, glm::dot(p, out));
        const float radius = std::hypot(p.x, p.z);
        if (std::abs(p.y) < 0.03f && radius > 0.015f && radius < 0.05f) {
            const float a = std::atan2(p.z, p.x);
            seen[static_cast<int>((a + 3.14159265f) / 6.2831853f * 8.0f) % 8] = true;
        }
    }
    for (bool s : seen) sectors += s ? 1 : 0;
    EXPECT_EQ(sectors, 8);  // skin on every side of the stick at the grip
    EXPECT_GT(most, 0.09f);
    EXPECT_LT(most, 0.14f);
    EXPECT_LT(least, -0.03f);

    // Loaded faces wind clockwise seen from outside: against the stored normals.
    for (const MeshData* m : {right, left}) {
        int outward = 0;
        const int tris = m->triangle_count();
        for (int t = 0; t < tris; ++t) {
            const uint32_t i0 = m->indices[3 * t], i1 = m->indices[3 * t + 1], i2 = m->indices[3 * t + 2];
            const glm::vec3 face = glm::cross(m->positions[i1] - m->positions[i0], m->positions[i2] - m->positions[i0]);
            const glm::vec3 n = m->normals[i0] + m->normals[i1] + m->normals[i2];
            if (glm::dot(face, n) < 0.0f) ++outward;
        }
        EXPECT_GT(outward, tris * 99 / 100);
    }

    // Fingers stay when ghosted (alpha 1); the wrist fades out toward the sleeve (alpha 0).
    float far_alpha = 1.0f, near_alpha = 0.0f;
    for (size_t i = 0; i < right->positions.size(); ++i) {
        const float along = glm::dot(right->positions[i], out);
        if (along > most - 0.005f) far_alpha = std::min(far_alpha, right->colors[i].a);
        if (along < 0.0f) near_alpha = std::max(near_alpha, right->colors[i].a);
    }
    EXPECT_LT(far_alpha, 0.05f);
    EXPECT_GT(near_alpha, 0.99f);
}

}  // namespace
