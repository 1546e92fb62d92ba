// The swipe check: steady trigonometry, the wedge test, the nominal camera, the solver's
// screen rules, the planner's reach from the lane with hazards in the way, and lane calming.
#include <gtest/gtest.h>

#include <cmath>

#include "game/run/steady_math.h"
#include "game/run/stretch_builder.h"
#include "game/strike/slicer.h"
#include "game/world/walker_view.h"

namespace {

StretchItem item(const char* type, const char* kind, double x, double d) {
    StretchItem i;
    i.type = type;
    i.kind = kind;
    i.x = x;
    i.d = d;
    return i;
}

const Lane straight_lane{{0.0, 0.0}, {40.0, 0.0}};

}  // namespace

TEST(SteadyMath, AgreesWithTheCLibrary) {
    const double xs[] = {0.0, 1e-9, 0.2094395102, 0.6108652382, 0.7853981634, 1.0, 1.5707963268, 2.356194490,
                         3.14159265, -0.5, -2.8, 6.2831853, 10.0, 123.456, -1000.25};
    for (double x : xs) {
        EXPECT_NEAR(steady::sin(x), std::sin(x), 4e-16 * std::max(1.0, std::abs(x))) << x;
        EXPECT_NEAR(steady::cos(x), std::cos(x), 4e-16 * std::max(1.0, std::abs(x))) << x;
        EXPECT_NEAR(steady::atan(x), std::atan(x), 4e-16) << x;
    }
    EXPECT_NEAR(steady::tan(steady::deg_to_rad(35.0)), std::tan(35.0 * M_PI / 180.0), 1e-15);
    EXPECT_NEAR(steady::atan(1e300), M_PI / 2, 1e-15);
}

TEST(WalkerView, FieldOfViewKeepsTheSixteenByNineWidth) {
    struct Case {
        double w, h, fov, tolerance;
    };
    const Case cases[] = {{1920, 1080, 70.0, 0.0}, {1080, 2400, 70.0, 0.0}, {1080, 1920, 70.0, 0.0},
                          {2400, 1080, 58.51, 0.01}, {10000, 1000, 54.0, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(walker_view::fov_for(c.w / c.h), c.fov, c.tolerance) << c.w << "x" << c.h;
    EXPECT_EQ(walker_view::fov_for(std::nan("")), 70.0);
}

TEST(SlicerWedge, ClipsTheCapsuleToTheWedge) {
    const glm::dvec3 eye(0.0, 1.0, 0.0);
    // Two rays 20 degrees apart in a level plane, straight ahead.
    const glm::dvec3 d1 = glm::dvec3(-0.17364817766693033, 0.0, -0.984807753012208);
    const glm::dvec3 d2 = glm::dvec3(0.17364817766693033, 0.0, -0.984807753012208);
    auto stalk = [](double z) { return std::pair{glm::dvec3(0.0, 0.0, z), glm::dvec3(0.0, 2.0, z)}; };
    struct Case {
        const char* what;
        double z, radius;
        bool hit;
    };
    const Case cases[] = {
        {"a stalk across the wedge at 1.2 m", -1.2, 0.05, true},
        {"beyond reach", -2.5, 0.05, false},
        {"nearer than near", -0.3, 0.05, false},
        {"just past reach, reached by its radius", -1.84, 0.1, true},
    };
    for (const Case& c : cases) {
        const auto [a, b] = stalk(c.z);
        const double share = Slicer::wedge_hit(eye, d1, d2, 0.6, 1.8, Slicer::HALF_THICKNESS, a, b, c.radius);
        if (c.hit) {
            EXPECT_NEAR(share, 0.5, 0.02) << c.what;  // the eye's height cuts a 2 m stalk in the middle
        } else {
            EXPECT_LT(share, 0.0) << c.what;
        }
    }
    // A capsule lying above the swing plane by more than the slab misses; parallel rays miss.
    EXPECT_LT(Slicer::wedge_hit(eye, d1, d2, 0.6, 1.8, 0.02, glm::dvec3(-1, 1.2, -1.2), glm::dvec3(1, 1.2, -1.2), 0.1),
              0.0);
    EXPECT_GE(Slicer::wedge_hit(eye, d1, d2, 0.6, 1.8, 0.02, glm::dvec3(-1, 1.1, -1.2), glm::dvec3(1, 1.1, -1.2), 0.1),
              0.0);
    EXPECT_LT(Slicer::wedge_hit(eye, d1, d1, 0.6, 1.8, 0.02, glm::dvec3(0, 0, -1.2), glm::dvec3(0, 2, -1.2), 0.1), 0.0);
    // The float form used by the strike agrees.
    EXPECT_NEAR(Slicer::wedge_hit(glm::vec3(eye), glm::vec3(d1), glm::vec3(d2), 0.6f, 1.8f, 0.02f, glm::vec3(0, 0, -1.2f),
                                  glm::vec3(0, 2, -1.2f), 0.05f),
                0.5f, 0.02f);
}

TEST(SwipeSolver, NominalCameraRaysAndProjection) {
    const ViewPose cam = SwipeSolver::nominal_camera(glm::dvec3(0.3, 0.0, -5.0));
    EXPECT_EQ(cam.origin, glm::dvec3(0.3, 1.0, -5.0));
    const ScreenSize size = SwipeSolver::NOMINAL_SIZE;
    const glm::dvec3 centre = SwipeSolver::ray_dir(cam, {540.0, 1200.0}, size);
    EXPECT_NEAR(centre.x, 0.0, 1e-12);
    EXPECT_NEAR(std::asin(centre.y) * 180.0 / M_PI, -12.0, 1e-9);
    EXPECT_LT(centre.z, 0.0);
    // Projecting a point on a ray gives back its screen point.
    for (glm::dvec2 p : {glm::dvec2(100, 300), glm::dvec2(900, 2200), glm::dvec2(540, 1200)}) {
        const glm::dvec3 q = SwipeSolver::project(cam, cam.origin + SwipeSolver::ray_dir(cam, p, size) * 1.5, size);
        EXPECT_NEAR(q.x, p.x, 1e-9);
        EXPECT_NEAR(q.y, p.y, 1e-9);
        EXPECT_GT(q.z, 0.0);
    }
    EXPECT_EQ(SwipeSolver::project(cam, cam.origin + glm::dvec3(0, 0, 1), size), glm::dvec3(0.0));
    // A positive yaw turns the view to the left.
    EXPECT_LT(SwipeSolver::ray_dir(SwipeSolver::nominal_camera({}, 0.3), {540.0, 1200.0}, size).x, -0.2);
}

TEST(SwipeSolver, DirectionAndHeightOrders) {
    using V = std::vector<double>;
    EXPECT_EQ(SwipeSolver::angles_for("nettle"), (V{45, 135, 0, 20, 160, 70, 110, 90}));
    EXPECT_EQ(SwipeSolver::angles_for("dandelion"), (V{0, 45, 135, 20, 160, 70, 110, 90}));
    EXPECT_EQ(SwipeSolver::angles_for("thistle"), (V{45, 135, 0, 15, 165, 20, 160, 70, 110, 90}));
    EXPECT_EQ(SwipeSolver::angles_for("stone"), (V{0, 45, 135, 20, 160, 70, 110, 90}));
    EXPECT_EQ(SwipeSolver::heights_for("reed"), (V{0.82, 0.3, 0.55}));
    EXPECT_EQ(SwipeSolver::heights_for("grass_tuft"), (V{0.5, 0.9, 0.1}));
    EXPECT_EQ(SwipeSolver::heights_for("burdock"), (V{0.2, 0.45, 0.75}));
}

TEST(SwipeSolver, SkipsAimsInTheScreenMargin) {
    const ViewPose cam = SwipeSolver::nominal_camera({});
    const ScreenSize size = SwipeSolver::NOMINAL_SIZE;
    // A capsule lying along one eye ray: every height projects onto the same screen point.
    auto along_ray = [&](double sx) {
        const glm::dvec3 r = SwipeSolver::ray_dir(cam, {sx, 1200.0}, size);
        Capsule c;
        c.a = cam.origin + r * 1.0;
        c.b = cam.origin + r * 1.4;
        c.radius = 0.05;
        c.kind = "nettle";
        return c;
    };
    EXPECT_FALSE(SwipeSolver::solve(cam, size, 70.0, 0.6, 1.8, along_ray(15.0), {}));  // within 2 % of the edge
    const auto found = SwipeSolver::solve(cam, size, 70.0, 0.6, 1.8, along_ray(60.0), {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->angle, 45.0);
    EXPECT_GE(std::min(found->p1.x, found->p2.x), 0.02 * size.width);  // clamped inside the margin
    // Clamping may shorten the swipe, never below half its length.
    const double length = std::hypot(found->p2.x - found->p1.x, found->p2.y - found->p1.y);
    EXPECT_GE(length, 0.09 * size.height);
    EXPECT_LT(length, 0.18 * size.height);
}

TEST(SwipeCheck, ReachFromTheLane) {
    struct Case {
        const char* what;
        StretchItem target;
        bool reachable;
    };
    const Case cases[] = {
        {"a nettle on the lane", item("weed", "nettle", 0.0, 10.0), true},
        {"a nettle half a metre aside", item("weed", "nettle", 0.5, 10.0), true},
        {"a nettle 1.5 m aside: out of view and reach", item("weed", "nettle", 1.5, 10.0), false},
        {"a tuft on the lane", item("weed", "grass_tuft", 0.0, 10.0), true},
        {"a stick pickup", item("pickup", "stick:hazel_switch", 0.1, 10.0), true},
        {"a find", item("pickup", "apple", -0.2, 10.0), true},
    };
    for (const Case& c : cases) {
        const auto found = StretchBuilder::clear_swipe(c.target, straight_lane, {});
        EXPECT_EQ(found.has_value(), c.reachable) << c.what;
        if (found) {
            bool tried = false;
            for (double dist : StretchBuilder::TRY_DISTS) tried |= std::abs(found->walker_d - (10.0 - dist)) < 1e-12;
            EXPECT_TRUE(tried) << c.what;
        }
    }
    // Far beyond the lane's end the walker keeps the last point's x.
    EXPECT_TRUE(StretchBuilder::clear_swipe(item("weed", "nettle", 1.0, 60.0), {{0, 0}, {10, 1.0}}, {}));
}

TEST(SwipeCheck, HazardsBlockOnlyWithinRange) {
    const StretchItem nettle = item("weed", "nettle", 0.0, 10.0);
    struct Case {
        double along, across;
        size_t blockers;
    };
    const Case cases[] = {{1.0, 1.3, 0}, {1.0, 1.0, 1}, {1.3, 0.0, 0}, {-1.2, -1.2, 1}};
    for (const Case& c : cases) {
        const std::vector<StretchItem> items{nettle, item("hazard", "stone", c.across, 10.0 + c.along),
                                             item("weed", "nettle", 0.1, 10.2), item("pickup", "apple", 0.0, 9.5)};
        EXPECT_EQ(StretchBuilder::blockers_of(items[0], items).size(), c.blockers) << c.along << " " << c.across;
    }
    // A hazard never blocks itself.
    const std::vector<StretchItem> stone{item("hazard", "stone", 0.0, 5.0)};
    EXPECT_TRUE(StretchBuilder::blockers_of(stone[0], stone).empty());

    // Rebar right in front of a nettle takes every swipe; a little to the side it leaves one.
    const std::vector<StretchItem> front{nettle, item("hazard", "rebar", 0.0, 9.7)};
    EXPECT_FALSE(StretchBuilder::clear_swipe(front[0], straight_lane, front));
    const std::vector<StretchItem> aside{nettle, item("hazard", "rebar", 0.2, 9.7)};
    EXPECT_TRUE(StretchBuilder::clear_swipe(aside[0], straight_lane, aside));
}

TEST(CalmLane, DampsTheSwayAndRaisesItWhereATargetIsLost) {
    // No targets: every point keeps 0.4 of its sway.
    const Lane swaying{{10.0, 1.0}, {20.0, 1.0}};
    const Lane calm = StretchBuilder::calm_lane(swaying, {});
    ASSERT_EQ(calm.size(), 2u);
    EXPECT_DOUBLE_EQ(calm[0].x, 0.4);
    EXPECT_DOUBLE_EQ(calm[1].x, 0.4);
    EXPECT_DOUBLE_EQ(calm[1].d, 20.0);

    // A nettle far out at 2.5 m: the calm lane at 1.0 loses it on the wide screens, so the
    // points from 4 m before to 1 m after it are raised half way (0.7); the rest stay calm.
    const Lane wide{{10.0, 2.5}, {16.0, 2.5}, {21.0, 2.5}, {30.0, 2.5}};
    const std::vector<StretchItem> far_out{item("weed", "nettle", 2.5, 20.0)};
    const Lane raised = StretchBuilder::calm_lane(wide, far_out);
    const double expected[] = {1.0, 1.75, 1.75, 1.0};
    for (size_t i = 0; i < raised.size(); ++i) EXPECT_NEAR(raised[i].x, expected[i], 1e-12) << i;

    // A target the plain lane cannot serve on a tall screen does not hold the calming back,
    // and hazards are no targets.
    const std::vector<StretchItem> ignored{item("weed", "nettle", -3.0, 20.0), item("hazard", "rebar", 2.5, 20.0)};
    for (const LanePoint& p : StretchBuilder::calm_lane(wide, ignored)) EXPECT_NEAR(p.x, 1.0, 1e-12);
    // Targets that keep failing through the third pass: the lane comes back unchanged, even
    // its point far before them, which no target's raise touches.
    const Lane restless{{10.0, 1.851}, {14.378, 2.107}, {19.207, -2.315}};
    const std::vector<StretchItem> failing{item("weed", "grass_tuft", -1.542, 20.226),
                                           item("weed", "grass_tuft", 2.037, 16.997),
                                           item("weed", "grass_tuft", -1.521, 18.459)};
    const Lane back = StretchBuilder::calm_lane(restless, failing);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].x, restless[i].x) << i;

    // keep is limited to 0..1.
    EXPECT_DOUBLE_EQ(StretchBuilder::calm_lane(swaying, {}, 3.0)[0].x, 1.0);
    EXPECT_DOUBLE_EQ(StretchBuilder::calm_lane(swaying, {}, -1.0)[0].x, 0.0);
}
