/*
 * Runs a DayWorld in a live SceneTree and checks what it does to its children: the grass fields,
 * the street, the motes, the sky and the walker it follows. Most tests start from a fixture that
 * registers a recording grass field as the prefab and then puts the world under the root. Entering
 * the tree is what makes the spare fields and the motes, so the prefab and the scene's own
 * children must be in place before that. A test then drives the world by direct calls or
 * process_frame and reads the outcome from the children. Field 0 is the scene's own field; 1 and 2
 * are spares that take_field shows and release_field hides.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/particles_3d.h"
#include "engine/scene/world_environment.h"
#include "engine/testing/harness.h"
#include "game/world/day_sky.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"
#include "game/world/world_scenes.h"

namespace {

// A field that remembers what the world asked of it.
struct FakeField : GrassField {
    // One entry per cut in call order, so a test can tell which cuts reached this field and which
    // passed it by.
    std::vector<float> cut_radii;
    // Counts calls, not changes: a call with the value already set still adds one, which is what
    // lets a test see a needless rebuild.
    int density_sets = 0;
    // The cut stops here and the base mask stays untouched, so is_cut_at tells nothing about a
    // fake field; look at cut_radii instead.
    void cut_segment(const glm::vec3&, const glm::vec3&, float radius) override { cut_radii.push_back(radius); }
    // Passes the value on after counting, so get_density still answers with the real density.
    void set_density(float density) override {
        ++density_sets;
        GrassField::set_density(density);
    }
};

// Null when the field is of another type, so it also serves as the check that a spare came from
// the prefab.
FakeField* fake(GrassField* f) { return dynamic_cast<FakeField*>(f); }

// The tree owns every node; the pointers below are borrowed and hold only as long as the tree
// lives and the node is not freed.
struct WorldFixture {
    SceneTree tree;
    DayWorld* world = nullptr;
    Street* street = nullptr;
    GrassField* main = nullptr;
    DirectionalLight3D* sun = nullptr;

    // phone_width becomes the x of the main field's blade_area, the width the world later reports
    // as its phone blade width. The depth stays 20.
    explicit WorldFixture(float phone_width = 5.2f) {
        // Has to come before the world enters the tree, since the spares are instantiated from
        // this prefab at that moment.
        tree.get_scenes().register_scene(DayWorld::GRASS_PREFAB, [] { return std::make_unique<FakeField>(); });
        auto w = std::make_unique<DayWorld>();
        street = w->add_child(std::make_unique<Street>());
        auto g = std::make_unique<FakeField>();
        g->set_name("GrassField");
        // These settings differ from one another on purpose of the copy check: each spare must
        // show the same area, density, seed, focus point, follow_x and position.
        g->blade_area = {phone_width, 20.0f};
        g->set_density(12.5f);
        g->layout_seed = 7;
        g->focus_point = {0.5f, 9.0f};
        g->follow_x = true;
        g->set_position({0.0f, 0.01f, 0.0f});
        main = w->add_child(std::move(g));
        sun = w->add_child(std::make_unique<DirectionalLight3D>());
        sun->set_name("Sun");
        w->add_child(std::make_unique<WorldEnvironment>())->set_name("WorldEnvironment");
        // The world starts inside this call: its pool, motes and street are ready when it returns,
        // with no frame processed.
        world = tree.get_root()->add_child(std::move(w));
    }
    // Index 0 is the scene's own field whichever field is main at the time. An index outside the
    // pool makes at() throw.
    GrassField* field(int i) const { return world->get_fields().at(static_cast<size_t>(i)); }
    // The position is set before the rig is added because the world adopts a walker as it enters
    // and places the street, motes and grass window on it at once.
    WalkRig* add_walker(const glm::vec3& at) {
        auto rig = std::make_unique<WalkRig>();
        rig->set_position(at);
        return world->add_child(std::move(rig));
    }
};

TEST(DayWorld, StartMakesThePoolFromTheMainFieldAndTheMotes) {
    WorldFixture f;
    const std::vector<GrassField*> fields = f.world->get_fields();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], f.main);
    EXPECT_EQ(f.world->get_grass(), f.main);
    EXPECT_EQ(f.world->get_street(), f.street);
    EXPECT_FLOAT_EQ(f.world->get_phone_blade_width(), 5.2f);
    for (int i = 1; i < 3; ++i) {
        GrassField* s = fields[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_NE(fake(s), nullptr) << "made from the prefab";
        // The scene's field counts as number one, so the spares are GrassField2 and GrassField3.
        EXPECT_EQ(s->get_name(), "GrassField" + std::to_string(i + 1));
        EXPECT_FALSE(s->is_visible());
        EXPECT_FLOAT_EQ(s->get_density(), 12.5f);
        EXPECT_EQ(s->layout_seed, 7);
        EXPECT_EQ(s->focus_point, glm::vec2(0.5f, 9.0f));
        EXPECT_TRUE(s->follow_x);
        EXPECT_EQ(s->blade_area, f.main->blade_area);
        EXPECT_EQ(s->get_position(), f.main->get_position());
    }
    Particles3D* motes = f.world->get_motes();
    ASSERT_NE(motes, nullptr);
    EXPECT_EQ(motes->get_name(), DayWorld::MOTES_NAME);
    EXPECT_EQ(motes->get_amount(), 40);
    EXPECT_TRUE(motes->get_settings().world_space);
    EXPECT_GT(motes->get_live_count(), 30) << "pre-run: the cloud is full at once";
}

TEST(DayWorld, WithoutItsChildrenNothingBreaks) {
    // Must exist before the world does, so that warnings logged while it starts are caught too.
    LogCapture log;
    SceneTree tree;  // no grass prefab registered, no street, no field
    DayWorld* world = tree.get_root()->add_child(std::make_unique<DayWorld>());
    world->add_child(std::make_unique<WalkRig>());
    tree.process_frame(0.1);
    EXPECT_EQ(world->get_grass(), nullptr);
    EXPECT_EQ(world->take_field(), nullptr);
    EXPECT_EQ(world->make_main(nullptr), nullptr);
    world->cut_grass({0, 0, 0}, {1, 0, 0}, 0.22f);
    world->set_frame(Transform3D::from_translation({3, 0, 0}), true);
    world->rebase(Transform3D::from_translation({3, 0, 0}));
    world->fit_view(1920, 1080);
    world->set_progress(0.5);
    world->set_theme("river");
    EXPECT_EQ(world->get_sky(), nullptr);
    // Has to be checked before the second half, which logs a warning on purpose.
    EXPECT_TRUE(log.warnings().empty());

    // A main field without the prefab: the spares are plain fields, with one warning.
    SceneTree bare;
    auto w = std::make_unique<DayWorld>();
    w->add_child(std::make_unique<GrassField>());
    DayWorld* bare_world = bare.get_root()->add_child(std::move(w));
    EXPECT_EQ(bare_world->get_fields().size(), 3u);
    // Two spares are made without the prefab, yet the warning comes once for the pool, not once
    // per spare.
    EXPECT_EQ(log.count_containing("DayWorld: no grass field"), 1);
}

TEST(DayWorld, FollowsTheLastWalkerToEnterAndSkipsAFreedOne) {
    WorldFixture f;
    auto expect_on = [&](const glm::vec3& p) {
        // Chunks are 16 m long and counted towards -z: at z = -40, 40 / 16 = 2.5 gives index 2.
        EXPECT_EQ(f.street->get_center_index(), static_cast<int64_t>(std::floor(-p.z / 16.0f)));
        const glm::vec3 motes = f.world->get_motes()->get_global_position();
        EXPECT_NEAR(glm::length(motes - (p + DayWorld::MOTES_OFFSET)), 0.0f, 1e-4f);
        // follow_x is on in the fixture: the window sits at the focus point from the walker,
        // on the nearest texel corner (20 m / 256).
        const glm::vec3 c = f.main->get_center();
        // Snapping to a corner moves the centre by at most half a texel, 20 / 256 / 2 = 0.0390625
        // m, hence the 0.04 tolerance.
        EXPECT_NEAR(c.x, p.x - 0.5f, 0.04f);
        EXPECT_NEAR(c.z, p.z - 9.0f, 0.04f);
    };

    WalkRig* first = f.add_walker({0.3f, 0.0f, -40.0f});
    EXPECT_EQ(f.world->get_walker(), first);
    expect_on(first->get_global_position());  // at once, before any frame

    WalkRig* second = f.add_walker({-0.2f, 0.0f, -100.0f});
    EXPECT_EQ(f.world->get_walker(), second);
    // As the director does: the walker steps before the frame, the world follows in it.
    second->set_process(false);
    second->speed = 2.0;
    // A full step would be 2.0 * 0.5 = 1 m, to z = -101; the check below asks for more than half
    // of that.
    second->advance(0.5);
    f.tree.process_frame(0.5);
    expect_on(second->get_global_position());
    EXPECT_LT(second->get_global_position().z, -100.5f);

    // The second one freed: the follow stops silently, the first is not taken back.
    second->queue_free();
    // queue_free takes effect during the frame, so the world's pointer is read only after it.
    f.tree.process_frame(0.1);
    EXPECT_EQ(f.world->get_walker(), nullptr);
    const int64_t index = f.street->get_center_index();
    // At z = -400 the street would stand at index 25 if the first walker were followed again, so
    // an unchanged index proves that it is not.
    first->set_position({0.0f, 0.0f, -400.0f});
    f.tree.process_frame(0.1);
    EXPECT_EQ(f.street->get_center_index(), index);

    // A walker already under the world when it enters is adopted too.
    SceneTree tree;
    auto w = std::make_unique<DayWorld>();
    w->add_child(std::make_unique<Street>());
    auto* rig = w->add_child(std::make_unique<WalkRig>());
    rig->set_position({0.0f, 0.0f, -64.0f});
    DayWorld* world = tree.get_root()->add_child(std::move(w));
    EXPECT_EQ(world->get_walker(), rig);
    // 64 / 16 is exactly 4: a walker on a chunk border belongs to the chunk ahead.
    EXPECT_EQ(world->get_street()->get_center_index(), 4);
}

TEST(DayWorld, PoolTakesReleasesAndResetsSpares) {
    WorldFixture f;
    const Transform3D frame(Basis({0, 1, 0}, 1.5707964f), {10.0f, 0.0f, -30.0f});
    f.world->set_frame(frame, true);
    // The street takes the frame itself, while the fields need the way back from world to map and
    // so hold its inverse.
    const Transform3D to_map = frame.affine_inverse();
    for (GrassField* g : f.world->get_fields()) EXPECT_TRUE(g->get_map_frame().is_equal_approx(to_map)) << "hidden too";
    EXPECT_TRUE(f.street->get_frame().is_equal_approx(frame));

    GrassField* a = f.world->take_field();
    GrassField* b = f.world->take_field();
    EXPECT_EQ(a, f.field(1));
    EXPECT_EQ(b, f.field(2));
    EXPECT_EQ(f.world->take_field(), nullptr) << "every spare is out";

    // A released spare keeps its pose and share; taken again it is reset for a side street.
    a->set_share(0.5f);
    a->set_yield({1, 2, 3, 4});
    a->set_cross_path(-12.0f);
    a->set_map_frame(Transform3D());
    f.world->release_field(a);
    EXPECT_FALSE(a->is_visible());
    EXPECT_FALSE(a->is_yield_on());
    EXPECT_FLOAT_EQ(a->get_cross_z(), GrassField::NO_CROSS);
    EXPECT_FLOAT_EQ(a->get_share(), 0.5f);
    // The other spare is still out, so this one is the only field the pool can hand over.
    EXPECT_EQ(f.world->take_field(), a);
    EXPECT_TRUE(a->is_visible());
    EXPECT_FLOAT_EQ(a->get_share(), 1.0f);
    EXPECT_TRUE(a->get_map_frame().is_equal_approx(to_map));

    // Releasing none or the main field changes nothing.
    f.world->release_field(nullptr);
    f.world->release_field(f.main);
    EXPECT_TRUE(f.main->is_visible());

    // reset: the first field walked again, identity poses, share 1, only it shown.
    ASSERT_EQ(f.world->make_main(b), f.main);
    b->set_pose(Transform3D::from_translation({5, 0, 0}));
    // The second argument is a fade time in seconds, so a fade towards 0 has been started when the
    // reset comes.
    b->set_share(0.0f, 0.3f);
    f.world->reset_fields();
    EXPECT_EQ(f.world->get_grass(), f.main);
    for (int i = 0; i < 3; ++i) {
        GrassField* g = f.field(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(g->is_visible(), i == 0);
        EXPECT_EQ(g->get_pose(), Transform3D());
        EXPECT_FLOAT_EQ(g->get_share(), 1.0f);
        EXPECT_FALSE(g->is_yield_on());
        EXPECT_FLOAT_EQ(g->get_cross_z(), GrassField::NO_CROSS);
    }
}

TEST(DayWorld, MakeMainAndCutsReachEveryVisibleField) {
    WorldFixture f;
    // Null, the current main field and a field outside the pool are all refused: the result is
    // null and the main field stays.
    EXPECT_EQ(f.world->make_main(nullptr), nullptr);
    EXPECT_EQ(f.world->make_main(f.main), nullptr);
    GrassField stranger;
    EXPECT_EQ(f.world->make_main(&stranger), nullptr);
    EXPECT_EQ(f.world->get_grass(), f.main);

    GrassField* side = f.world->take_field();
    EXPECT_EQ(f.world->make_main(side), f.main);
    EXPECT_EQ(f.world->get_grass(), side);
    EXPECT_TRUE(f.main->is_visible()) << "the caller retires the old field";

    // The old main field is still cut while it shows; the hidden spare never is.
    f.world->cut_grass({0, 0, -3}, {0.5f, 0, -3}, 0.22f);
    f.main->hide();
    // Start and end are the same point; such a cut is still passed on.
    f.world->cut_grass({0, 0, -4}, {0, 0, -4}, 0.7f);
    EXPECT_EQ(fake(f.main)->cut_radii, std::vector<float>({0.22f}));
    EXPECT_EQ(fake(side)->cut_radii, std::vector<float>({0.22f, 0.7f}));
    EXPECT_TRUE(fake(f.field(2))->cut_radii.empty());

    // The walker now moves the new main field's window only.
    const glm::vec3 old_centre = f.main->get_center();
    f.add_walker({0.0f, 0.0f, -50.0f});
    EXPECT_EQ(f.main->get_center(), old_centre);
    EXPECT_NEAR(side->get_center().z, -50.0f - 9.0f, 0.04f);  // a texel corner
}

TEST(DayWorld, DensityIsSetOnlyWhereItDiffers) {
    WorldFixture f;
    // The fixture has already called set_density on the main field, so the counters start again
    // from zero.
    for (GrassField* g : f.world->get_fields()) fake(g)->density_sets = 0;
    f.field(2)->set_density(20.0f);
    // The call just above counted too; clearing it leaves only the world's own calls to be seen.
    fake(f.field(2))->density_sets = 0;

    f.world->set_grass_density(12.5f);
    // Fields 0 and 1 already stand at 12.5, and only field 2, at 20, needs the call.
    const int expected_first[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fake(f.field(i))->density_sets, expected_first[i]) << i;

    f.world->set_grass_density(12.5f);  // the same again rebuilds nothing
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fake(f.field(i))->density_sets, expected_first[i]) << i;
    for (GrassField* g : f.world->get_fields()) EXPECT_FLOAT_EQ(g->get_density(), 12.5f);
}

TEST(DayWorld, RebaseMovesLooseContentAndFieldPosesOnly) {
    WorldFixture f;
    WalkRig* walker = f.add_walker({0.0f, 0.0f, -20.0f});
    // A plain node stands for loose content: a child that is neither the walker nor one of the
    // world's own parts.
    auto* neighbour = f.world->add_child(std::make_unique<Node3D>("Neighbour"));
    neighbour->set_position({2.0f, 0.0f, -30.0f});
    GrassField* side = f.world->take_field();
    side->set_pose(Transform3D::from_translation({0, 0, -8}));
    const glm::vec3 sun_at = f.sun->get_position();
    const glm::vec3 motes_at = f.world->get_motes()->get_position();
    const glm::vec3 street_at = f.street->get_position();
    const glm::vec3 field_at = f.main->get_position();
    // Snapshot of the transforms of the live specks. Comparing two of them shows a restart that
    // the motes node's unchanged position would hide.
    auto specks = [&] {
        std::vector<glm::mat4> at;
        std::vector<glm::vec4> colours;
        f.world->get_motes()->get_sim().write_instances(&at, &colours, false, glm::mat3(1.0f));
        return at;
    };
    const std::vector<glm::mat4> specks_before = specks();

    // A turn together with a shift, so that applying the two in the wrong order gives a different
    // place.
    const Transform3D xform(Basis({0, 1, 0}, -1.5707964f), {0.0f, 0.0f, 20.0f});
    f.world->rebase(xform);

    EXPECT_NEAR(glm::length(neighbour->get_position() - xform.xform({2.0f, 0.0f, -30.0f})), 0.0f, 1e-4f);
    // The new transform is multiplied from the left, on top of the pose the field had. The main
    // field's pose was identity, so it ends up equal to xform.
    EXPECT_TRUE(side->get_pose().is_equal_approx(xform * Transform3D::from_translation({0, 0, -8})));
    EXPECT_TRUE(f.main->get_pose().is_equal_approx(xform));
    EXPECT_EQ(walker->get_position(), glm::vec3(0.0f, 0.0f, -20.0f));
    EXPECT_EQ(f.sun->get_position(), sun_at);
    EXPECT_EQ(f.world->get_motes()->get_position(), motes_at);
    EXPECT_EQ(f.street->get_position(), street_at);
    EXPECT_EQ(side->get_position(), field_at) << "field nodes stay; their poses move";
    EXPECT_EQ(f.main->get_position(), field_at);
    EXPECT_GT(f.world->get_motes()->get_live_count(), 30) << "restarted, pre-run again";
    EXPECT_TRUE(specks() != specks_before) << "the old specks are dropped";
}

TEST(DayWorld, WideViewsWidenTheGrassStrip) {
    // expect follows from the rest: a wide view gives the larger of phone and 9, any other view
    // gives phone back.
    struct Case { int w, h; float phone, expect; bool wide; };
    const Case cases[] = {
        {1280, 1000, 5.2f, 9.0f, true},   // 1.28: a landscape phone is wide already
        {1200, 1000, 5.2f, 9.0f, true},   // exactly the threshold
        {1000, 1000, 5.2f, 5.2f, false},  // square: the prefab's width
        {1080, 1920, 5.2f, 5.2f, false},
        {1920, 1080, 12.0f, 12.0f, true}, // a wider prefab strip is kept
    };
    for (const Case& c : cases) {
        // Packs the size into one number for the failure message: 1280 x 1000 reads 12801000.
        SCOPED_TRACE(c.w * 10000 + c.h);
        // A new world for each case, so a strip widened by one case is not the starting width of
        // the next.
        WorldFixture f(c.phone);
        f.world->fit_view(c.w, c.h);
        EXPECT_EQ(DayWorld::is_wide_view(c.w, c.h), c.wide);
        for (GrassField* g : f.world->get_fields()) EXPECT_FLOAT_EQ(g->get_blade_width(), c.expect);
        // A degenerate view changes nothing.
        f.world->fit_view(0, 720);
        f.world->fit_view(1280, 0);
        for (GrassField* g : f.world->get_fields()) EXPECT_FLOAT_EQ(g->get_blade_width(), c.expect);
    }
    EXPECT_FALSE(DayWorld::is_wide_view(1280, 0));
    // Without arguments the size has to come from the tree the world is in; with no tree the
    // answer is false.
    EXPECT_FALSE(DayWorld().is_wide_view()) << "outside the tree";
}

TEST(DayWorld, PrefabsAndWindowResizeRefitTheWorldAndTheWalker) {
    // A wide window from the start: both fit to it before any frame is drawn.
    Harness h({.scene = [] { return std::make_unique<Node>("Main"); }, .size = {2000, 1000}});
    ASSERT_TRUE(h.ok());
    SceneRegistry& scenes = h.tree().get_scenes();
    register_world_scenes(scenes);
    auto made = scenes.instantiate("scenes/world/day_world");
    // ASSERT ends the test on a wrong type, which is what makes the static_cast below valid.
    // release() then hands ownership to the new unique_ptr.
    ASSERT_NE(dynamic_cast<DayWorld*>(made.get()), nullptr);
    auto* world = h.scene()->add_child(std::unique_ptr<DayWorld>(static_cast<DayWorld*>(made.release())));
    auto rig_node = scenes.instantiate("scenes/world/walk_rig");
    ASSERT_NE(dynamic_cast<WalkRig*>(rig_node.get()), nullptr);
    auto* rig = world->add_child(std::unique_ptr<WalkRig>(static_cast<WalkRig*>(rig_node.release())));
    // The rig is fitted as it enters: about 63.8 degrees for this 2:1 window, against 70 once it
    // is upright.
    EXPECT_NEAR(rig->get_fov(), 63.8, 0.05);
    EXPECT_TRUE(world->is_wide_view());
    for (GrassField* g : world->get_fields()) EXPECT_FLOAT_EQ(g->get_blade_width(), DayWorld::WIDE_GRASS);
    h.step(2);

    EXPECT_EQ(world->get_walker(), rig);
    ASSERT_NE(world->get_street(), nullptr);
    ASSERT_EQ(world->get_fields().size(), 3u);
    EXPECT_NE(world->find_child("Sun", false), nullptr);
    // Still the prefab's width although the fields are widened by now; the upright fit below
    // returns to it.
    const float phone = world->get_phone_blade_width();
    EXPECT_GE(phone, 1.0f);
    // The prefab must be narrower than WIDE_GRASS, as a wider strip would be kept and the width
    // checks above would not hold.
    EXPECT_LT(phone, DayWorld::WIDE_GRASS);

    // The prefab's sky takes the day's progress and the route heading, and tints every field.
    DaySky* sky = world->get_sky();
    ASSERT_NE(sky, nullptr);
    world->set_progress(1.0);
    EXPECT_DOUBLE_EQ(sky->get_progress(), 1.0);
    const glm::vec3 tint(sky->light_at(1.0).tint);
    for (GrassField* g : world->get_fields()) EXPECT_EQ(g->get_day_tint(), tint);
    world->set_frame(Transform3D(Basis({0, 1, 0}, 0.5f), {4.0f, 0.0f, -10.0f}), true);
    // The heading is the frame's turn about y, here 0.5 radians.
    EXPECT_NEAR(sky->get_heading(), 0.5, 1e-5);
    EXPECT_FALSE(sky->is_drifting()) << "snapped";

    // Turned upright, then minimised: the upright fit stays.
    for (const glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(0, 1000), glm::ivec2(540, 0)}) {
        h.app().backend_resized(size);
        EXPECT_DOUBLE_EQ(rig->get_fov(), 70.0);
        for (GrassField* g : world->get_fields()) EXPECT_FLOAT_EQ(g->get_blade_width(), phone);
    }
}

}  // namespace

TEST(DayWorld, OnAStraightDayTheGrassKeepsOffTheRiverChunksWater) {
    WorldFixture f;
    f.world->set_theme("river", true);
    WalkRig* walker = f.add_walker({0.0f, 0.0f, -40.0f});
    f.tree.process_frame(0.1);
    // The water's edge runs between x = -4 and x = -2.6, and the far side of the street at x = 4
    // is dry.
    const glm::vec3 water(-4.0f, 0.0f, -45.0f), shore(-2.6f, 0.0f, -45.0f), meadow(4.0f, 0.0f, -45.0f);
    // The hidden spares are checked as well, since each may be shown later.
    for (GrassField* g : f.world->get_fields()) {
        EXPECT_FALSE(g->is_dry_at(water)) << g->get_name();
        EXPECT_FALSE(g->is_dry_at(water + glm::vec3(0.0f, 0.0f, -60.0f))) << "six chunks ahead";
        EXPECT_TRUE(g->is_dry_at(shore));
        EXPECT_TRUE(g->is_dry_at(meadow));
    }
    // Dachas from here on: the river goes with its chunks.
    f.world->set_theme("dacha", true);
    // The walker stays in chunk 2 (41 / 16 = 2.56), so the water goes because of the theme and not
    // because the street moved on.
    walker->set_position({0.0f, 0.0f, -41.0f});
    f.tree.process_frame(0.1);
    EXPECT_TRUE(f.main->is_dry_at(water));
    EXPECT_TRUE(f.main->get_water().empty());
}
