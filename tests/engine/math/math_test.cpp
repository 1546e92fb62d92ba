// math_test.cpp: Basis Euler round trips and decomposition (mirrors included), Transform3D
// composition and inverses, AABB and Plane queries, geometry helpers.
#include "engine/math/geometry.h"
#include "engine/math/transform_3d.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

namespace {

// Checks the math types against results that can be worked out by hand, building up from Basis to
// Transform3D, then the AABB and Plane queries and the free geometry functions. Angles are in
// radians and forward is -z throughout. Most results are compared within a tolerance, because
// rotations go through float sines and cosines. Queries that can miss return an optional, and
// value_or turns a miss into a value no correct hit would give, so it fails the comparison instead
// of being dereferenced.
constexpr float pi = glm::pi<float>();

// Compares each component by absolute difference, so eps has to grow with the size of the values
// being compared.
void expect_vec_near(const glm::vec3& got, const glm::vec3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST(Basis, EulerIsYxzAndRoundTrips) {
    // Single axes: yaw turns -z (forward) towards -x, pitch lifts it, roll turns x up.
    expect_vec_near(Basis::from_euler({0, pi / 2, 0}).xform({0, 0, -1}), {-1, 0, 0});
    expect_vec_near(Basis::from_euler({pi / 2, 0, 0}).xform({0, 0, -1}), {0, 1, 0});
    expect_vec_near(Basis::from_euler({0, 0, pi / 2}).xform({1, 0, 0}), {0, 1, 0});
    // YXZ: yaw applied last (outermost).
    const glm::vec3 e(0.4f, 1.1f, -0.7f);
    // The rightmost factor acts on a vector first: roll, then pitch, then yaw.
    const Basis composed = Basis(glm::vec3(0, 1, 0), e.y) * Basis(glm::vec3(1, 0, 0), e.x) *
                           Basis(glm::vec3(0, 0, 1), e.z);
    EXPECT_TRUE(Basis::from_euler(e).is_equal_approx(composed));

    // Angles only come back unchanged if pitch lies within a quarter turn either way, and yaw and
    // roll within a half turn. The pitch of 1.5 is close to the limit of about 1.571.
    const glm::vec3 cases[] = {{0, 0, 0}, {0.4f, 1.1f, -0.7f}, {-1.2f, -2.9f, 3.0f}, {1.5f, 0.3f, 0.2f}};
    for (const glm::vec3& c : cases) expect_vec_near(Basis::from_euler(c).get_euler(), c);
    // At the pole the roll folds into the yaw, but the rotation itself survives.
    const Basis pole = Basis::from_euler({pi / 2, 0.5f, 0.3f});
    // Compares rotations, not angles: at this pitch, yaw 0.5 with roll 0.3 is the same rotation as
    // yaw 0.2 with no roll.
    EXPECT_TRUE(Basis::from_euler(pole.get_euler()).is_equal_approx(pole, 1e-4f));
}

TEST(Basis, ScaleAndRotationSplitEvenWhenMirrored) {
    struct Case {
        glm::vec3 euler, scale;
    };
    const Case cases[] = {
        {{0.2f, 0.5f, 0.1f}, {2, 3, 4}},
        {{0.2f, 0.5f, 0.1f}, {-2, 3, 4}},  // mirrored: reads back with all axes negated
        {{0, 0, 0}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Scale is applied before rotation, along the local axes. For {-2, 3, 4} the determinant
        // is -24, so the scale reads back as {-2, -3, -4} and the rotation absorbs a half turn
        // about x. That is why the test compares magnitudes and the rebuilt product, never the
        // original angles.
        const Basis b = Basis::from_euler(c.euler).scaled_local(c.scale);
        const glm::vec3 s = b.get_scale();
        const Basis r = b.get_rotation_basis();
        EXPECT_NEAR(r.determinant(), 1.0f, 1e-4f);
        EXPECT_TRUE(r.scaled_local(s).is_equal_approx(b, 1e-4f));  // rotation * scale rebuilds it
        expect_vec_near(glm::abs(s), glm::abs(c.scale));
        // The sign of the determinant is all that survives of a mirror, and it shows in every axis
        // of the scale, so checking x is enough.
        EXPECT_EQ(s.x < 0, b.determinant() < 0);
    }
}

TEST(Transform3D, CompositionAndInverses) {
    const Transform3D parent(Basis::from_euler({0, pi / 2, 0}), {1, 2, 3});
    const Transform3D child(Basis(), {0, 0, -1});
    const Transform3D global = parent * child;
    // The child offset {0, 0, -1} turns to {-1, 0, 0}, and adding the parent origin {1, 2, 3}
    // gives {0, 2, 3}.
    expect_vec_near(global.origin, {0, 2, 3});  // one step forward after a left turn
    expect_vec_near(parent.xform_inv(parent.xform({5, 6, 7})), {5, 6, 7});

    // Uneven, mirrored scale calls for the affine inverse. The plain inverse is compared with it
    // only on a transform without scale.
    const Transform3D skewed(Basis::from_euler({0.3f, -0.2f, 1.0f}).scaled_local({2, -0.5f, 3}), {4, -1, 2});
    const Transform3D identity = skewed * skewed.affine_inverse();
    EXPECT_TRUE(identity.is_equal_approx(Transform3D(), 1e-4f));
    const Transform3D rigid(Basis::from_euler({0.3f, -0.2f, 1.0f}), {4, -1, 2});
    EXPECT_TRUE(rigid.inverse().is_equal_approx(rigid.affine_inverse(), 1e-5f));

    // rotated acts in the parent frame (moves the origin), rotated_local does not.
    const Transform3D at_x = Transform3D::from_translation({1, 0, 0});
    // A quarter turn of yaw carries +x to -z, and the origin goes along because the turn is about
    // the parent's origin.
    expect_vec_near(at_x.rotated({0, 1, 0}, pi / 2).origin, {0, 0, -1});
    expect_vec_near(at_x.rotated_local({0, 1, 0}, pi / 2).origin, {1, 0, 0});
    expect_vec_near(at_x.translated_local({0, 0, 2}).origin, {1, 0, 2});
    expect_vec_near(at_x.scaled({2, 2, 2}).origin, {2, 0, 0});

    const Transform3D look = Transform3D::from_translation({0, 0, 5}).looking_at({0, 0, 0});
    expect_vec_near(look.basis.xform({0, 0, -1}), {0, 0, -1});
    // The view direction is parallel to the default up, so their cross product is zero and cannot
    // be normalized into a side axis. Another axis has to step in, and -z must still end up on the
    // target direction.
    const Transform3D up_look = Transform3D().looking_at({0, 10, 0});  // up parallel: no NaN
    EXPECT_FALSE(std::isnan(up_look.basis.m[0].x));
    expect_vec_near(up_look.basis.xform({0, 0, -1}), {0, 1, 0});

    const Transform3D back(glm::mat4(rigid.to_mat4()));
    EXPECT_TRUE(back.is_equal_approx(rigid));
    const Transform3D halfway = Transform3D().interpolate_with(Transform3D(Basis(), {2, 0, 0}), 0.5f);
    expect_vec_near(halfway.origin, {1, 0, 0});
}

TEST(AABB, QueriesAndTransformedBounds) {
    const AABB box({0, 0, 0}, {2, 2, 2});
    struct PointCase {
        glm::vec3 p;
        bool inside;
    };
    // The second argument of AABB is a size, not an end corner. Points on the far faces count as
    // inside.
    const PointCase points[] = {{{1, 1, 1}, true}, {{2, 2, 2}, true}, {{2.01f, 1, 1}, false}, {{-0.1f, 0, 0}, false}};
    for (const PointCase& c : points) EXPECT_EQ(box.has_point(c.p), c.inside);

    EXPECT_TRUE(box.intersects(AABB({1, 1, 1}, {2, 2, 2})));
    // Unlike has_point, the overlap test is strict: x ranges 0 to 2 and 2 to 3 share a face but no
    // volume.
    EXPECT_FALSE(box.intersects(AABB({2, 0, 0}, {1, 1, 1})));  // touching faces only
    // The second box spans {-1, 3, 0} to {0, 4, 1}, so the union takes its minimum x and maximum y
    // from it.
    const AABB merged = box.merge(AABB({-1, 3, 0}, {1, 1, 1}));
    expect_vec_near(merged.position, {-1, 0, 0});
    expect_vec_near(merged.get_end(), {2, 4, 2});
    expect_vec_near(box.get_center(), {1, 1, 1});
    expect_vec_near(box.expand({5, -1, 1}).get_end(), {5, 2, 2});
    EXPECT_TRUE(box.encloses(AABB({0.5f, 0.5f, 0.5f}, {1, 1, 1})));

    EXPECT_NEAR(box.intersects_ray({-3, 1, 1}, {1, 0, 0}).value_or(-1), 3.0f, 1e-5f);
    // A ray that starts inside reports 0, not the distance of 1 to the exit face.
    EXPECT_EQ(box.intersects_ray({1, 1, 1}, {0, 1, 0}).value_or(-1), 0.0f);  // starts inside
    EXPECT_FALSE(box.intersects_ray({-3, 5, 1}, {1, 0, 0}).has_value());
    EXPECT_FALSE(box.intersects_ray({3, 1, 1}, {1, 0, 0}).has_value());      // behind
    // This segment stops at x = -1, short of the face at x = 0, although a ray on the same line
    // would hit.
    EXPECT_FALSE(box.intersects_segment({-3, 1, 1}, {-1, 1, 1}));
    EXPECT_TRUE(box.intersects_segment({-3, 1, 1}, {1, 1, 1}));

    // A 45-degree yaw widens a unit cube to sqrt(2) on x and z.
    const AABB turned = Transform3D(Basis::from_euler({0, pi / 4, 0}), {10, 0, 0}).xform(AABB({-0.5f, -0.5f, -0.5f}, {1, 1, 1}));
    // Each half extent becomes 0.5 * (cos 45 + sin 45), about 0.707, while y keeps its size
    // because the turn is about y.
    expect_vec_near(turned.size, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});
    expect_vec_near(turned.get_center(), {10, 0, 0});
}

TEST(Plane, DistancesAndIntersections) {
    // The plane holds the points whose dot product with the normal equals d, so the distance of y
    // = 3 is 3 - 1 = 2.
    const Plane ground({0, 1, 0}, 1.0f);  // y = 1
    EXPECT_FLOAT_EQ(ground.distance_to({0, 3, 0}), 2.0f);
    EXPECT_TRUE(ground.is_point_over({0, 3, 0}));
    expect_vec_near(ground.project({4, -2, 1}), {4, 1, 1});
    expect_vec_near(ground.intersects_ray({2, 5, 0}, {0, -1, 0}).value_or(glm::vec3(-9)), {2, 1, 0});
    expect_vec_near(ground.intersects_ray({2, -5, 0}, {0, 1, 0}).value_or(glm::vec3(-9)), {2, 1, 0});  // from below
    EXPECT_FALSE(ground.intersects_ray({2, 5, 0}, {0, 1, 0}).has_value());  // pointing away
    EXPECT_FALSE(ground.intersects_ray({2, 5, 0}, {1, 0, 0}).has_value());  // parallel
    EXPECT_TRUE(ground.intersects_segment({0, 0, 0}, {0, 2, 0}).has_value());
    EXPECT_FALSE(ground.intersects_segment({0, 2, 0}, {0, 3, 0}).has_value());

    const Plane through({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    // The order of the three points decides which way the normal faces; the test accepts either
    // side.
    EXPECT_NEAR(std::fabs(through.normal.y), 1.0f, 1e-6f);
    EXPECT_NEAR(through.d, 0.0f, 1e-6f);

    // Moving the plane up by 2 must change d from 1 to 3, which puts y = 3 exactly on it.
    const Plane moved = Transform3D::from_translation({0, 2, 0}).xform(ground);
    EXPECT_NEAR(moved.distance_to({0, 3, 0}), 0.0f, 1e-5f);
}

TEST(Geometry, ClosestPointsRaysAndAngles) {
    // The projection falls at 2.5 segment lengths and is clamped to the end point.
    expect_vec_near(geometry::closest_point_on_segment({5, 1, 0}, {0, 0, 0}, {2, 0, 0}), {2, 0, 0});
    expect_vec_near(geometry::closest_point_on_segment({1, 1, 0}, {0, 0, 0}, {2, 0, 0}), {1, 0, 0});
    // A segment of zero length has no direction to project on, so the shared end point is the
    // answer.
    expect_vec_near(geometry::closest_point_on_segment({1, 1, 0}, {3, 3, 3}, {3, 3, 3}), {3, 3, 3});

    const glm::vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_NEAR(geometry::ray_intersects_triangle({0.2f, 0.2f, 5}, {0, 0, -1}, a, b, c).value_or(-1), 5.0f, 1e-5f);
    // Inside the square around the triangle but past its slanted edge, since 0.9 + 0.9 is more
    // than 1.
    EXPECT_FALSE(geometry::ray_intersects_triangle({0.9f, 0.9f, 5}, {0, 0, -1}, a, b, c).has_value());
    EXPECT_FALSE(geometry::ray_intersects_triangle({0.2f, 0.2f, 5}, {0, 0, 1}, a, b, c).has_value());

    // The nearer of the two crossings counts: 10 - 2 = 8.
    EXPECT_NEAR(geometry::ray_intersects_sphere({0, 0, 10}, {0, 0, -1}, {0, 0, 0}, 2).value_or(-1), 8.0f, 1e-5f);
    // The ray passes the centre at distance 5, more than the radius of 2.
    EXPECT_FALSE(geometry::ray_intersects_sphere({0, 5, 10}, {0, 0, -1}, {0, 0, 0}, 2).has_value());

    // An odd number of half turns lands on the seam and must come out as +pi, not -pi.
    EXPECT_NEAR(geometry::wrap_angle(3 * pi), pi, 1e-5f);
    EXPECT_NEAR(geometry::wrap_angle(-pi / 2 - 4 * pi), -pi / 2, 1e-4f);
    // Going from just below pi to just above -pi is a short step of 0.2 across the seam, although
    // plain subtraction gives about -6.08.
    EXPECT_NEAR(geometry::angle_difference(pi - 0.1f, -pi + 0.1f), 0.2f, 1e-5f);
}
