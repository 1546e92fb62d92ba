// Shape overlaps, the query cap, layers and masks, rays and points.
#include "engine/core/log.h"
#include "engine/physics/physics_server.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <set>

namespace {

glm::mat3 rot(float angle, const glm::vec3& axis) { return glm::mat3(glm::rotate(glm::mat4(1.0f), angle, axis)); }

// A pair of shapes with a at the origin and b pushed out along one axis. This reduces each case to
// a single number, the touching distance, which the test can then probe from both sides.
struct Overlap {
    const char* name;
    PhysicsShape a;
    glm::mat3 a_basis;
    PhysicsShape b;
    glm::mat3 b_basis;
    glm::vec3 axis;  // b moves along this unit axis from a's centre
    float touch;     // the centre distance at which they just touch
};

}  // namespace

TEST(PhysicsQuery, ShapesOverlapWhenTouchingAndNotJustApart) {
    const glm::mat3 id(1.0f);
    // Half the diagonal of a unit square. A box of half size 0.5 turned by 45 degrees reaches this
    // far along x, so it touches the unturned box at 0.5 + 0.7071 = 1.2071.
    const float q = 0.70710678f;
    // Boxes take half sizes, while cylinders and capsules take a radius and a full height, and a
    // capsule's height includes its caps: capsule(0.1, 1.0) ends at y = 0.5 and meets a sphere of
    // 0.2 at 0.7. The box corner lies at 0.5 * sqrt(3) = 0.866 from the centre. Some convex cases
    // have no volume, being a flat square or a mere segment, and must still answer correctly.
    const Overlap cases[] = {
        {"sphere-sphere", PhysicsShape::sphere(0.5f), id, PhysicsShape::sphere(0.25f), id, {1, 0, 0}, 0.75f},
        {"sphere-box face", PhysicsShape::box({0.5f, 0.2f, 0.3f}), id, PhysicsShape::sphere(0.1f), id, {0, 1, 0}, 0.3f},
        {"sphere-box corner", PhysicsShape::box({0.5f, 0.5f, 0.5f}), id, PhysicsShape::sphere(0.1f), id,
         glm::normalize(glm::vec3(1, 1, 1)), 0.8660254f + 0.1f},
        {"box-box faces", PhysicsShape::box(glm::vec3(0.5f)), id, PhysicsShape::box(glm::vec3(0.25f)), id, {0, 0, 1}, 0.75f},
        {"box-box edge first", PhysicsShape::box(glm::vec3(0.5f)), id, PhysicsShape::box(glm::vec3(0.5f)),
         rot(0.7853982f, {0, 0, 1}), {1, 0, 0}, 0.5f + q},
        {"capsule side", PhysicsShape::capsule(0.1f, 1.0f), id, PhysicsShape::sphere(0.2f), id, {1, 0, 0}, 0.3f},
        {"capsule cap", PhysicsShape::capsule(0.1f, 1.0f), id, PhysicsShape::sphere(0.2f), id, {0, 1, 0}, 0.7f},
        {"capsule-capsule crossed", PhysicsShape::capsule(0.1f, 1.0f), id, PhysicsShape::capsule(0.05f, 2.0f),
         rot(1.5707963f, {1, 0, 0}), {1, 0, 0}, 0.15f},
        {"cylinder side", PhysicsShape::cylinder(0.3f, 1.0f), id, PhysicsShape::sphere(0.1f), id, {0, 0, 1}, 0.4f},
        {"cylinder cap", PhysicsShape::cylinder(0.3f, 1.0f), id, PhysicsShape::sphere(0.1f), id, {0, 1, 0}, 0.6f},
        {"cylinder lying on a box", PhysicsShape::box({1.0f, 0.1f, 1.0f}), id, PhysicsShape::cylinder(0.2f, 1.0f),
         rot(1.5707963f, {0, 0, 1}), {0, 1, 0}, 0.3f},
        {"cylinder rim to cylinder rim", PhysicsShape::cylinder(0.5f, 0.2f), id, PhysicsShape::cylinder(0.5f, 0.2f), id,
         {1, 0, 0}, 1.0f},
        {"convex tetra tip", PhysicsShape::convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), id,
         PhysicsShape::sphere(0.1f), id, {0, -1, 0}, 0.1f},
        {"flat convex square face on", PhysicsShape::convex({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}), id,
         PhysicsShape::sphere(0.1f), id, {0, 1, 0}, 0.1f},
        {"convex segment to capsule", PhysicsShape::convex({{0, -1, 0}, {0, 1, 0}}), id, PhysicsShape::capsule(0.1f, 0.5f),
         rot(1.5707963f, {0, 0, 1}), {0, 0, 1}, 0.1f},
        {"convex wedge to box", PhysicsShape::convex({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {0, 0.5f, 0}}), id,
         PhysicsShape::box(glm::vec3(0.1f)), id, {0, 1, 0}, 0.6f},
    };
    for (const Overlap& c : cases) {
        SCOPED_TRACE(c.name);
        // With a fresh server per case the area is the only object that can be found, so the
        // answer is 0 or 1. The ground does not count as a hit: many of these shapes straddle y =
        // 0, and a miss must still return 0.
        PhysicsServer world;
        const PhysicsObjectId area = world.area_create();
        world.object_add_shape(area, c.a);
        world.object_set_pose(area, {c.a_basis, glm::vec3(0.0f)});
        struct Step {
            float offset;
            bool hit;
        };
        // Exact contact counts as a hit, although rounding may place the pair a hair apart. The
        // overlap check therefore needs some slack, but less than the 1 mm at which a miss is
        // expected.
        for (const Step& s : {Step{-0.001f, true}, Step{0.0f, true}, Step{0.001f, false}, Step{0.05f, false}}) {
            std::vector<PhysicsShapeHit> hits;
            const PhysicsPose pose{c.b_basis, c.axis * (c.touch + s.offset)};
            EXPECT_EQ(world.intersect_shape(c.b, pose, {}, hits), s.hit ? 1 : 0) << "offset " << s.offset;
            // The other way round gives the same answer.
            PhysicsServer mirror;
            const PhysicsObjectId other = mirror.area_create();
            mirror.object_add_shape(other, c.b);
            // b keeps the same pose as before, so the geometry is identical and only the roles of
            // stored shape and query shape are swapped.
            mirror.object_set_pose(other, pose);
            hits.clear();
            EXPECT_EQ(mirror.intersect_shape(c.a, {c.a_basis, glm::vec3(0.0f)}, {}, hits), s.hit ? 1 : 0)
                << "mirrored, offset " << s.offset;
        }
    }
}

TEST(PhysicsQuery, ShapeQueryReturnsAtMostTheCapEachObjectOnce) {
    PhysicsServer server;
    std::vector<PhysicsObjectId> near;
    for (int i = 0; i < 20; ++i) {
        // Owners are made-up addresses that are compared and never dereferenced. Counting from 1
        // keeps each of them non-null and different from the others.
        const PhysicsObjectId id = server.area_create(reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)));
        server.object_add_shape(id, PhysicsShape::capsule(0.1f, 0.5f));
        server.object_add_shape(id, PhysicsShape::sphere(0.2f));  // two shapes, still one hit
        server.object_set_pose(id, PhysicsPose::at({0.05f * static_cast<float>(i), 0, 0}));
        near.push_back(id);
    }
    // Sits at x = 10, well outside the query shape, and is not in the list of near ones, so
    // reporting it fails the lookup below.
    const PhysicsObjectId far = server.area_create();
    server.object_add_shape(far, PhysicsShape::sphere(0.2f));
    server.object_set_pose(far, PhysicsPose::at({10, 0, 0}));

    // The eight points are the corners of a box from x = -1 to 2 and from -1 to 1 in y and z. It
    // encloses all twenty near objects, whose centres run from x = 0 to 0.95.
    const PhysicsShape wedge = PhysicsShape::convex({{-1, -1, -1}, {2, -1, -1}, {-1, 1, -1}, {2, 1, -1},
                                                     {-1, -1, 1}, {2, -1, 1}, {-1, 1, 1}, {2, 1, 1}});
    struct Case {
        int cap;
        int expected;
    };
    // The result is the smaller of the cap and 20. The cap of 32 tells objects from shapes: the
    // near objects carry 40 shapes, so counting shapes would fill the cap instead of stopping at
    // 20. A cap of 0 must return nothing.
    for (const Case& c : {Case{8, 8}, Case{32, 20}, Case{1, 1}, Case{0, 0}}) {
        std::vector<PhysicsShapeHit> hits;
        EXPECT_EQ(server.intersect_shape(wedge, {}, {}, hits, c.cap), c.expected);
        ASSERT_EQ(hits.size(), static_cast<size_t>(c.expected));
        // The index alone is enough to tell the objects apart, because all of them are alive at
        // once. An object reported twice would make this set smaller than the hit list.
        std::set<uint32_t> seen;
        for (const PhysicsShapeHit& h : hits) {
            EXPECT_NE(std::find(near.begin(), near.end(), h.object), near.end());
            EXPECT_EQ(h.owner, server.object_get_owner(h.object));
            seen.insert(h.object.index);
        }
        EXPECT_EQ(seen.size(), hits.size());
    }
}

TEST(PhysicsQuery, LayersMasksAndKindsFilterTheResults) {
    PhysicsServer server;
    struct Item {
        PhysicsObjectKind kind;
        uint32_t layers;
    };
    // All items sit at the origin with the same sphere, so the query shape overlaps each of them
    // and only the filter decides. The item on no layer can never match a mask.
    const Item items[] = {
        {PhysicsObjectKind::Area, layer_bit(3)}, {PhysicsObjectKind::Area, layer_bit(4)},
        {PhysicsObjectKind::Area, layer_bit(5)}, {PhysicsObjectKind::Area, 0u},
        {PhysicsObjectKind::Body, layer_bit(3)}, {PhysicsObjectKind::Area, layer_bit(2) | layer_bit(4)},
    };
    std::vector<PhysicsObjectId> ids;
    for (const Item& item : items) {
        const PhysicsObjectId id = item.kind == PhysicsObjectKind::Area ? server.area_create() : server.body_create();
        server.object_add_shape(id, PhysicsShape::sphere(0.5f));
        server.object_set_layers(id, item.layers);
        server.body_set_frozen(id, true);
        // The ids keep the order of the items, so a position in this list is also the index used
        // in the expected sets.
        ids.push_back(id);
    }
    struct Case {
        const char* name;
        PhysicsQueryFilter filter;
        std::set<size_t> expected;  // indices into items
    };
    // Sharing one bit with the mask is enough: the last item is on layers 2 and 4 and is found
    // through layer 4.
    const uint32_t hazards = layer_bit(3) | layer_bit(4);
    // Built only after the objects exist, because the excluding case needs a real id from the
    // list.
    const Case cases[] = {
        {"hazard layers", {hazards, true, true, {}}, {0, 1, 4, 5}},
        {"areas only", {hazards, true, false, {}}, {0, 1, 5}},
        {"bodies only", {hazards, false, true, {}}, {4}},
        {"pickups", {layer_bit(5), true, true, {}}, {2}},
        {"excluding one", {hazards, true, true, ids[1]}, {0, 4, 5}},
        {"empty mask", {0u, true, true, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PhysicsShapeHit> hits;
        server.intersect_shape(PhysicsShape::box(glm::vec3(0.1f)), {}, c.filter, hits, 32);
        // Hits become item indices, which makes their order irrelevant. An id that is not in the
        // list would turn into 6, an index no case expects, and so fail.
        std::set<size_t> got;
        for (const PhysicsShapeHit& h : hits)
            got.insert(static_cast<size_t>(std::find(ids.begin(), ids.end(), h.object) - ids.begin()));
        EXPECT_EQ(got, c.expected);
    }
    // A freed object is gone from queries, and its stale id does nothing.
    server.object_free(ids[0]);
    std::vector<PhysicsShapeHit> hits;
    // With bodies switched off, the freed item was the only area on layer 3, so nothing may
    // remain.
    server.intersect_point({0, 0, 0}, {layer_bit(3), true, false, {}}, hits);
    EXPECT_TRUE(hits.empty());
    server.object_set_layers(ids[0], layer_bit(3));
    EXPECT_EQ(server.object_get_layers(ids[0]), 0u);
}

TEST(PhysicsQuery, RaysHitTheNearestSurfaceWithItsNormal) {
    PhysicsServer server;
    const PhysicsObjectId ball = server.area_create();
    server.object_add_shape(ball, PhysicsShape::sphere(1.0f));
    server.object_set_pose(ball, PhysicsPose::at({0, 0, -5}));
    const PhysicsObjectId crate = server.area_create();
    server.object_add_shape(crate, PhysicsShape::box(glm::vec3(0.5f)));
    server.object_set_pose(crate, {rot(0.3f, {0, 1, 0}), glm::vec3(0, 0, -10)});
    const PhysicsObjectId post = server.area_create();
    server.object_add_shape(post, PhysicsShape::capsule(0.2f, 2.0f));
    server.object_set_pose(post, PhysicsPose::at({3, 0, 0}));

    // The distance is in world units from the start of the ray, not a fraction of its length. A
    // miss is described by an invalid id, and its distance and normal are not looked at.
    struct Case {
        const char* name;
        glm::vec3 from, to;
        PhysicsObjectId expected;  // invalid: a miss
        float distance;
        glm::vec3 normal;
    };
    // The grazing ray passes 0.6 beside the ball's centre, so it enters sqrt(1 - 0.36) = 0.8 in
    // front of it, at z = -4.2, with the normal (0.6, 0, 0.8). The post's side lies at 3 - 0.2 =
    // 2.8. The ray that starts in the ball's centre leaves through its far side and ends before
    // the crate, so its miss means that a surface met from inside is not reported.
    const Case cases[] = {
        {"the ball is first", {0, 0, 0}, {0, 0, -20}, ball, 4.0f, {0, 0, 1}},
        {"grazing the ball", {0.6f, 0.0f, 0.0f}, {0.6f, 0.0f, -20.0f}, ball, 4.2f, {0.6f, 0.0f, 0.8f}},
        {"over the crate", {0, 0.9f, -7}, {0, 0.9f, -20}, PhysicsObjectId{}, 0.0f, {0, 0, 0}},
        {"the crate from behind the ball", {0, 0, -7}, {0, 0, -20}, crate, 2.5f / std::cos(0.3f) + 0.0f, {}},
        {"the post from the side", {0, 0.5f, 0}, {10, 0.5f, 0}, post, 2.8f, {-1, 0, 0}},
        {"too short", {0, 0, 0}, {0, 0, -3.5f}, PhysicsObjectId{}, 0.0f, {}},
        {"starting inside the ball", {0, 0, -5}, {0, 0, -8}, PhysicsObjectId{}, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = server.intersect_ray(c.from, c.to, {});
        if (!c.expected.is_valid()) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // Stops the test here, since reading an empty optional below would be undefined.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object, c.expected);
        // The crate's centre is 3 m ahead of the ray's start. The turned face is 0.5 from that
        // centre along its normal, which makes 0.5 / cos(0.3) = 0.523 along the ray, so the hit
        // comes at about 2.477.
        if (c.expected == crate) {
            // The crate's face turned by 0.3 rad: the hit lies on it, the normal is the face's.
            EXPECT_NEAR(hit->distance, 3.0f - 0.5f / std::cos(0.3f), 2e-3);
            EXPECT_NEAR(hit->normal.z, std::cos(0.3f), 2e-3);
            continue;
        }
        EXPECT_NEAR(hit->distance, c.distance, 2e-3);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 5e-3);
        // Position and distance must agree: walking the reported distance along the unit direction
        // has to end at the reported point.
        EXPECT_NEAR(glm::length(hit->position - (c.from + glm::normalize(c.to - c.from) * hit->distance)), 0.0f, 1e-4);
    }
}

TEST(PhysicsQuery, PointQueriesAndBadShapes) {
    PhysicsServer server;
    const PhysicsObjectId stone = server.area_create();
    // The shape has its own offset within the object. With the object at x = 2, the capsule's
    // middle is at y = 0.015, and half its height, 0.135, puts its ends at y = -0.12 and 0.15.
    server.object_add_shape(stone, PhysicsShape::capsule(0.1f, 0.27f), PhysicsPose::at({0, 0.015f, 0}));
    server.object_set_pose(stone, PhysicsPose::at({2, 0, 0}));
    struct Case {
        glm::vec3 p;
        bool inside;
    };
    // The points lie close to the surface: 2.099 is 1 mm inside the radius of 0.1, while y = 0.152
    // is 2 mm above the top. The last one is where the capsule would be if the object's pose were
    // ignored.
    for (const Case& c : {Case{{2, 0.1f, 0}, true}, Case{{2.099f, 0.015f, 0}, true}, Case{{2, 0.152f, 0}, false},
                          Case{{2.11f, 0.015f, 0}, false}, Case{{0, 0, 0}, false}}) {
        std::vector<PhysicsShapeHit> hits;
        EXPECT_EQ(server.intersect_point(c.p, {}, hits), c.inside ? 1 : 0) << c.p.x << " " << c.p.y;
    }
    // Must exist before the two shapes are made, because their messages are counted at the end.
    LogCapture log;
    const PhysicsShape bad = PhysicsShape::sphere(-1.0f);
    // A bad size is replaced by a usable one instead of being kept, and an empty point list
    // becomes a single point, so the resulting shape still has something to work with. Each repair
    // is logged exactly once.
    EXPECT_GT(bad.radius, 0.0f);
    const PhysicsShape empty = PhysicsShape::convex({});
    EXPECT_EQ(empty.points.size(), 1u);
    EXPECT_EQ(log.count_containing("PhysicsShape:"), 2);
}
