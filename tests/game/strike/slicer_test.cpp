// The slicer against a small street in front of a 70-degree camera: order, force passed on,
// bounces, hazards and pickups once, wind-up, the glow, the passed-weed watch, frees from
// inside a listener, and the eye rays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_server.h"
#include "engine/scene/area_3d.h"
#include "engine/scene/camera_3d.h"
#include "game/items/pickup.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_factory.h"

namespace {

constexpr float ROW_Z = -1.2f;  // the street row the swings cross
constexpr float CUT_Y = 0.5f;   // the swings run level at this height along the row

// A tree with a camera, a slicer and whatever a test plants in it. The tree owns the nodes, so the
// raw pointers handed out last until the node is removed. The listeners capture this, so a Street
// must not be copied or moved once built.
struct Street {
    SceneTree tree;
    Camera3D* camera = nullptr;
    Slicer* slicer = nullptr;
    std::vector<std::string> log;  // "stalk:<kind>@x", "hazard:<name>/layer", "pickup:<kind>", "air"
    std::vector<HitResult> stalk_results;

    Street() {
        camera = tree.get_root()->make_child<Camera3D>();
        camera->set_fov(70.0f);
        // The eye stands at height 1 and looks along -z, towards the row.
        camera->set_position({0.0f, 1.0f, 0.0f});
        auto s = std::make_unique<Slicer>();
        s->fx_enabled = false;
        s->screen_size = {1000.0f, 1000.0f};
        s->set_camera(camera);
        slicer = tree.get_root()->add_child(std::move(s));
        slicer->stalk_hit.connect(nullptr, [this](WeedStalk* w, HitResult r) {
            // Names a weed by its x in tenths, so -0.3 reads "@-3". Rounding comes before the cast
            // because a product just under 3 would otherwise be cut down to 2.
            log.push_back("stalk:" + w->kind + "@" + std::to_string(static_cast<int>(std::lround(w->get_position().x * 10))));
            stalk_results.push_back(r);
        });
        slicer->hazard_hit.connect(nullptr, [this](Node3D* n, int layer) {
            log.push_back("hazard:" + n->get_name() + "/" + std::to_string(layer));
        });
        slicer->pickup_hit.connect(nullptr, [this](Pickup* p) { log.push_back("pickup:" + p->kind); });
        slicer->air_cut.connect(nullptr, [this](glm::vec3, glm::vec3, double) { log.push_back("air"); });
    }
    // Plants a weed at ground level and hands its ownership to the tree; the position is set
    // first, so the weed enters the tree where it is to stand.
    WeedStalk* weed(const char* kind, float x, float z = ROW_Z) {
        auto w = WeedFactory::make(kind, 0);
        w->set_position({x, 0.0f, z});
        return tree.get_root()->add_child(std::move(w));
    }
    Hazard* hazard(const char* kind, glm::vec3 at) {
        auto h = Hazard::make(kind);
        h->set_position(at);
        return tree.get_root()->add_child(std::move(h));
    }
    Pickup* pickup(const char* kind, glm::vec3 at) {
        auto p = Pickup::make(kind);
        p->set_position(at);
        return tree.get_root()->add_child(std::move(p));
    }
    glm::vec3 eye() const { return camera->get_global_position(); }
    // Aims at the row at height CUT_Y. The plane through the eye and two such rays contains the
    // level line y = 0.5, z = -1.2, so a swing crosses the row at that height whatever the stick's
    // reach is.
    glm::vec3 dir_to(float x) const { return glm::normalize(glm::vec3(x, CUT_Y, ROW_Z) - eye()); }
    // The point at the reach on the ray toward the row at x.
    glm::vec3 at(float x) const { return eye() + dir_to(x) * static_cast<float>(slicer->get_reach()); }
    // Plays one step of a swing, without starting one: tests call begin_swipe themselves, so that
    // several steps can belong to the same swing.
    std::vector<HitResult> swing(float x0, float x1, double speed = 6.0) {
        return slicer->slice_world(at(x0), at(x1), speed);
    }
};

}  // namespace

TEST(Slicer, DecidesTheWeedsNearestFirstAndPassesOnWhatIsLeftOfTheSwing) {
    Street st;
    st.weed("nettle", 0.3f);  // joins the set first, met second
    st.weed("nettle", -0.3f);
    st.slicer->begin_swipe();
    // Runs from left to right, so the weed at -0.3 is met first although it was planted last.
    // Visiting in planting order would swap the log entries and the forces.
    const std::vector<HitResult> out = st.swing(-0.8f, 0.8f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(st.log, (std::vector<std::string>{"air", "stalk:nettle@-3", "stalk:nettle@3"}));
    EXPECT_EQ(out[0].outcome, HitOutcome::Cut);
    EXPECT_NEAR(out[0].force, 6.0, 1e-9);
    EXPECT_NEAR(out[1].force, 6.0 * 0.88, 1e-9) << "a nettle drains the swing by 0.12";
    // The stem number counts the weeds cut within this swing, starting at 1.
    EXPECT_EQ(out[0].stem, 1);
    EXPECT_EQ(out[1].stem, 2);
    // Both cuts drain what was left at the time, so the shares multiply: 0.88 * 0.88 = 0.7744, not
    // 1 - 0.24.
    EXPECT_NEAR(st.slicer->swing_left(), 0.88 * 0.88, 1e-9);
    EXPECT_NEAR(out[0].point.y, CUT_Y, 0.05);

    // Two weeds in one swing still count as one swipe.
    EXPECT_EQ(st.slicer->swipe_serial(), 1);
}

TEST(Slicer, ABounceStopsTheLaterWeedsButNotTheHazardsAndPickupsOfThatStep) {
    Street st;
    st.weed("nettle", -0.3f);
    st.weed("nettle", 0.3f);
    // Stands between the two nettles, and the gnome beyond the second, so both lie past the point
    // where the bounce happens.
    st.hazard("stone", {0.0f, CUT_Y - 0.02f, ROW_Z});
    st.hazard("gnome", {0.55f, CUT_Y - 0.15f, ROW_Z});
    st.pickup("apple", {-0.6f, CUT_Y - 0.25f, ROW_Z});
    st.slicer->begin_swipe();
    const std::vector<HitResult> out = st.swing(-0.8f, 0.8f, 0.1);  // far too weak to cut
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].outcome, HitOutcome::Bounce);
    EXPECT_TRUE(st.slicer->has_bounced());
    // The order is by kind, not by place: weeds, then hazards, then pickups. The apple at -0.6 is
    // the first thing on the path and is still logged last.
    EXPECT_EQ(st.log, (std::vector<std::string>{"air", "stalk:nettle@-3", "hazard:Stone/3", "hazard:Gnome/4",
                                                "pickup:apple"}));
    EXPECT_NEAR(st.slicer->swing_left(), 1.0, 1e-12) << "a bounce drains nothing";
    st.log.clear();
    // Uses the default speed of 6, which cuts a nettle in the case above, so the empty result
    // comes from the bounce and not from a weak blow.
    EXPECT_TRUE(st.swing(-0.8f, 0.8f).empty());
    EXPECT_TRUE(st.log.empty()) << "every later step of a bounced swing does nothing";

    // The next swing: the hazards once more, the taken apple never again.
    st.slicer->begin_swipe();
    // Set after begin_swipe and still in force below, so the flag is read while slicing and not
    // captured when the swing starts.
    st.slicer->stick.no_rebound = true;
    st.swing(-0.8f, 0.8f, 0.1);
    // A second step of the same swing: it adds "air" and nothing else, since the nettles and
    // hazards it crosses were already touched.
    st.swing(-0.8f, 0.8f, 0.1);
    EXPECT_EQ(st.log, (std::vector<std::string>{"air", "stalk:nettle@-3", "stalk:nettle@3", "hazard:Stone/3",
                                                "hazard:Gnome/4", "air"}))
        << "with no_rebound a bounce goes on; the standing nettles and the hazards are touched once per swing";
}

TEST(Slicer, AWindUpHitsWeaklyAtTheStartOfTheSwing) {
    Street st;
    st.slicer->stick.wind_up_m = 0.6;
    WeedStalk* first = st.weed("nettle", -0.3f);
    // Starting on the weed: 0.35 of the force.
    st.slicer->begin_swipe();
    std::vector<HitResult> out = st.swing(-0.3f, 0.5f);
    ASSERT_EQ(out.size(), 1u);
    // The factor climbs in a straight line from 0.35 at the start of a swing to 1 at wind_up_m.
    // Here no distance has been covered when the weed is met.
    EXPECT_NEAR(out[0].force / 6.0, 0.35, 1e-3);

    // Reaching it 0.3 m into the swing: 0.675.
    st.tree.get_root()->remove_child(first);
    st.weed("nettle", -0.3f);
    const glm::vec3 d_weed = st.dir_to(-0.3f);
    // The axis square to the plane the row's rays lie in; turning a ray about it keeps the start
    // of the swing in that plane.
    const glm::vec3 n = glm::normalize(glm::cross(st.dir_to(-1.0f), st.dir_to(1.0f)));
    const float r = static_cast<float>(st.slicer->get_reach());
    // A chord c on a circle of radius r spans an angle of 2 * asin(c / 2r), hence 0.15 for a chord
    // of 0.3.
    const float theta = 2.0f * std::asin(0.15f / r);  // a chord of 0.3 m at the reach
    glm::vec3 d_start = Basis(n, theta).xform(d_weed);
    // Turns the other way if the start landed right of the weed, so the swing runs from left to
    // right like the others.
    if (d_start.x > d_weed.x) d_start = Basis(n, -theta).xform(d_weed);
    st.slicer->begin_swipe();
    // The step ends exactly on the weed, so the length covered when it is met is the whole 0.3 m.
    out = st.slicer->slice_world(st.eye() + d_start * r, st.eye() + d_weed * r, 6.0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(st.slicer->swing_length(), 0.3, 1e-4);
    // Half of the 0.6 m wind-up is done: 0.35 + 0.65 * 0.5 = 0.675.
    EXPECT_NEAR(out[0].force / 6.0, 0.675, 2e-3);
    // No wind-up means full force from the start; a plain length over wind-up would be 0 / 0 here.
    EXPECT_DOUBLE_EQ(Slicer::wind_factor(0.0, 0.0), 1.0);
}

TEST(Slicer, StepsThatTestNothing) {
    Street st;
    st.weed("nettle", 0.0f);
    st.slicer->begin_swipe();
    // Two equal rays span no plane, so there is nothing to cut with, even though the nettle stands
    // close by.
    EXPECT_TRUE(st.swing(0.2f, 0.2f).empty()) << "two equal rays";
    EXPECT_TRUE(st.log.empty()) << "and no air_cut";
    st.slicer->set_camera(nullptr);
    EXPECT_TRUE(st.swing(-0.8f, 0.8f).empty());
    // Has a camera but was never added to a tree, so it has no street to search.
    Slicer outside;
    outside.set_camera(st.camera);
    EXPECT_TRUE(outside.slice_world(st.at(-0.8f), st.at(0.8f), 6.0).empty());
}

TEST(Slicer, ABadStickRecordIsReadWithDefaultsAndOneWarning) {
    Street st;
    st.weed("nettle", 0.0f);
    // The helper at() goes through get_reach too, so a NaN let through there would spoil the end
    // points of the swing itself.
    st.slicer->stick.reach = std::nan("");
    st.slicer->stick.power = -2.0;
    // Capturing starts before the first swing reads the record, so the warning falls inside it.
    LogCapture logs;
    st.slicer->begin_swipe();
    const std::vector<HitResult> out = st.swing(-0.5f, 0.5f);
    st.slicer->begin_swipe();
    st.swing(-0.5f, 0.5f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].force, 6.0, 1e-9);
    // One warning covers two bad fields and two swings; a warning per read would flood the log
    // during play.
    EXPECT_EQ(logs.count_containing("Slicer:"), 1);
}

TEST(Slicer, ListenersMayFreeWhatTheStepIsStillToVisit) {
    Street st;
    st.weed("nettle", -0.3f);
    WeedStalk* second = st.weed("nettle", 0.3f);
    Hazard* stone = st.hazard("stone", {0.0f, CUT_Y - 0.02f, ROW_Z});
    Pickup* apple = st.pickup("apple", {-0.6f, CUT_Y - 0.25f, ROW_Z});
    Node* root = st.tree.get_root();
    bool armed = true;
    st.slicer->stalk_hit.connect(nullptr, [&](WeedStalk*, HitResult) {
        // Lets the removal run once. The second swing below calls this listener again, when
        // second, stone and apple already point at destroyed nodes.
        if (!armed) return;
        armed = false;
        root->remove_child(second);  // destroyed at once
        root->remove_child(stone);
        root->remove_child(apple);
    });
    st.slicer->begin_swipe();
    // The nettle, the stone and the apple all lay on this step's path. None is returned or logged
    // after the first hit removed them, so the step must check that a target still lives before
    // visiting it.
    EXPECT_EQ(st.swing(-0.8f, 0.8f).size(), 1u);
    EXPECT_EQ(st.log, (std::vector<std::string>{"air", "stalk:nettle@-3"}));

    // Even the slicer itself.
    st.weed("nettle", 0.3f);
    Slicer* slicer = st.slicer;
    // Destroys the slicer while its own slice_world is emitting, so that call must touch no member
    // once the listener returns.
    slicer->stalk_hit.connect(nullptr, [&](WeedStalk*, HitResult) { root->remove_child(slicer); });
    slicer->begin_swipe();
    // Both end points are worked out before the call begins, while the slicer that at() asks for
    // its reach still exists.
    slicer->slice_world(st.at(-0.8f), st.at(0.8f), 6.0);
    // Runs the tree for one frame without the slicer, to show that nothing in it still leads to
    // the freed node.
    st.tree.process_frame(0.016);
}

TEST(Slicer, EyeRaysFollowTheFieldOfViewAndSurviveAZeroSizedView) {
    Street st;
    const glm::vec3 centre = st.slicer->ray_dir({500.0f, 500.0f});
    EXPECT_NEAR(centre.z, -1.0f, 1e-6f);
    const glm::vec3 top = st.slicer->ray_dir({500.0f, 0.0f});
    // The upper edge lies half of the 70 degrees above the centre, so the field of view is the
    // vertical one, and pixel y counts downwards.
    EXPECT_NEAR(std::atan2(top.y, -top.z), glm::radians(35.0f), 1e-5f);
    st.slicer->screen_size = {2000.0f, 1000.0f};
    const glm::vec3 right = st.slicer->ray_dir({2000.0f, 500.0f});
    // At twice the width the sideways slope doubles, not the angle: 2 * tan(35°) is about 1.40, or
    // 54.5 degrees.
    EXPECT_NEAR(right.x / -right.z, 2.0f * std::tan(glm::radians(35.0f)), 1e-5f);
    // Both sizes have a zero height, by which a plain aspect ratio would divide; the result must
    // still be a finite unit vector.
    for (glm::vec2 size : {glm::vec2(0.0f), glm::vec2(800.0f, 0.0f)}) {
        st.slicer->screen_size = size;
        const glm::vec3 d = st.slicer->ray_dir({10.0f, 10.0f});
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    }
}

TEST(Slicer, TheGlowRisesInReachAndFallsToZeroInANinthOfASecond) {
    Street st;
    WeedStalk* w = st.weed("nettle", 0.0f, -1.2f);
    WeedStalk* far = st.weed("nettle", 0.0f, -6.0f);
    // Seven frames are 0.117 s, a little over a ninth of a second. The glow must stop at exactly
    // 1.
    for (int i = 0; i < 7; ++i) st.slicer->update_reach(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(w->get_reach_glow(), 1.0);
    EXPECT_DOUBLE_EQ(far->get_reach_glow(), 0.0);
    EXPECT_EQ(st.slicer->lit_count(), 1);
    w->set_position({0.0f, 0.0f, -6.0f});
    // The glow falls by 9 per second, so an eighteenth of a second takes off one half and the next
    // step the rest.
    st.slicer->update_reach(1.0 / 18.0);
    EXPECT_NEAR(w->get_reach_glow(), 0.5, 1e-9);
    st.slicer->update_reach(1.0 / 18.0);
    EXPECT_NEAR(w->get_reach_glow(), 0.0, 1e-9);
    // A weed whose glow has run out must leave the lit set, not stay in it at zero.
    EXPECT_EQ(st.slicer->lit_count(), 0);

    // A felled stalk is never lit; a freed one drops out quietly.
    w->set_position({0.0f, 0.0f, -1.2f});
    w->topple({1.0f, 0.0f, 0.0f});
    WeedStalk* other = st.weed("nettle", 0.3f, -1.2f);
    // Half a second is long enough to light a weed fully, so the zero on the felled stalk is no
    // matter of timing.
    st.slicer->update_reach(0.5);
    EXPECT_DOUBLE_EQ(w->get_reach_glow(), 0.0);
    EXPECT_EQ(st.slicer->lit_count(), 1);
    // Destroys a weed that is lit at this moment; the next update has to drop it without reading
    // it.
    st.tree.get_root()->remove_child(other);
    st.slicer->update_reach(0.5);
    EXPECT_EQ(st.slicer->lit_count(), 0);
}

TEST(Slicer, ABurdockWalkedPastCloseBlocksTheView) {
    struct Case {
        float side;
        bool cut_while_ahead;
        int passed;
    };
    // The limit to the side lies between 0.85 and 0.9. The third burdock is well inside it, but is
    // felled before the camera goes by and so must not count.
    for (const Case c : {Case{0.85f, false, 1}, Case{0.9f, false, 0}, Case{0.5f, true, 0}}) {
        Street st;
        st.camera->set_position({0.0f, 1.0f, 0.0f});
        WeedStalk* burdock = st.weed("burdock", c.side, -3.0f);
        int passed = 0;
        // Another weed would add 100, so a wrong sender cannot pass for a correct count of 1.
        st.slicer->weed_passed.connect(nullptr, [&](WeedStalk* w) { passed += w == burdock ? 1 : 100; });
        st.slicer->check_passed();
        if (c.cut_while_ahead) burdock->topple({1.0f, 0.0f, 0.0f});
        st.slicer->check_passed();
        // Puts the eye 0.5 m beyond the burdock, which was 3 m ahead during the first two checks.
        st.camera->set_position({0.0f, 1.0f, -3.5f});
        st.slicer->check_passed();
        // Nothing has moved since the last check, so a weed already reported must not be reported
        // again.
        st.slicer->check_passed();
        EXPECT_EQ(passed, c.passed) << "side " << c.side;
    }
}

TEST(Slicer, OtherCollidersOnTheHazardLayersAreFoundByTheQueryOncePerSwing) {
    // Declared before the Street, so it exists when the areas enter the tree and is destroyed
    // after them.
    PhysicsServer physics;
    Street st;
    auto fence = std::make_unique<Area3D>("Fence");
    fence->set_collision_layer(Slicer::HAZARD_LAYER_BITS);
    fence->add_shape(PhysicsShape::box({0.05f, 0.5f, 0.05f}));
    fence->set_position({0.2f, CUT_Y, ROW_Z});
    st.tree.get_root()->add_child(std::move(fence));
    auto bed = std::make_unique<Area3D>("Bed");
    // Sits on an extra layer as well; that bit must not hide the forbidden ones, for which the bed
    // is reported as layer 4, like the gnome.
    bed->set_collision_layer(layer_bit(6) | Slicer::FORBIDDEN_LAYER_BITS);
    bed->add_shape(PhysicsShape::sphere(0.1f));
    bed->set_position({-0.2f, CUT_Y, ROW_Z});
    st.tree.get_root()->add_child(std::move(bed));
    auto lawn = std::make_unique<Area3D>("Lawn");  // on the pickup layer: not a hazard
    lawn->set_collision_layer(layer_bit(5));
    lawn->add_shape(PhysicsShape::sphere(0.1f));
    lawn->set_position({0.0f, CUT_Y, ROW_Z});
    st.tree.get_root()->add_child(std::move(lawn));
    st.hazard("stone", {0.5f, CUT_Y - 0.02f, ROW_Z});
    st.slicer->begin_swipe();
    st.swing(-0.8f, 0.8f);
    // Sweeps back over the same colliders in the same swing, so just a second "air" may join the
    // log.
    st.swing(-0.8f, 0.8f);
    // Sorted because the case makes no claim about the order in which the query returns colliders.
    std::sort(st.log.begin(), st.log.end());
    EXPECT_EQ(st.log, (std::vector<std::string>{"air", "air", "hazard:Bed/4", "hazard:Fence/3", "hazard:Stone/3"}))
        << "the stone through its own test only, each collider once";
}
