// The hogweed boss: its parts as built, a scripted fight from notches to the fall, the camera
// framing, and the loom and nod toward the eye.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/weed_factory.h"

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// An active render server without a window, so the parts get materials whose lean can be read.
struct ActiveServer {
    RenderServer server;
    ActiveServer() {
        PlantKit::_drop_all();
        RenderServer::set_active(&server);
    }
    ~ActiveServer() {
        RenderServer::set_active(nullptr);
        PlantKit::_drop_all();
    }
};

// A 45° cut through the stalk's own height h, swung sideways.
HitResult hit(WeedStalk& s, double h, double force) {
    const glm::vec3 p = s.to_global(glm::vec3(0.0f, static_cast<float>(h), 0.0f));
    const glm::vec3 n = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
    return s.on_stick_hit(Plane(n, p), glm::vec3(0.0f, 0.0f, 1.0f), force, p);
}

int visible_marks(const WeedStalk& trunk) {
    int n = 0;
    for (MeshInstance3D* m : trunk.side_marks()) n += m->is_visible() ? 1 : 0;
    return n;
}

// The part's lean as a world offset (the material holds it in the look's turned frame).
glm::vec3 world_lean(const WeedStalk& s) {
    const glm::vec2 l = s.get_lean();
    return s.get_visual()->get_global_transform().basis.xform(glm::vec3(l.x, 0.0f, l.y));
}

}  // namespace

TEST(HogweedBoss, BuildsTheTrunkAndTheRing) {
    auto boss = HogweedBoss::make();
    EXPECT_EQ(boss->get_name(), "BossHogweed");
    EXPECT_FALSE(boss->is_inside_tree());
    ASSERT_EQ(boss->parts().size(), 7u);
    WeedStalk* t = boss->trunk();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, boss->parts()[0].get());
    EXPECT_EQ(t->get_name(), "Trunk");
    EXPECT_EQ(t->get_position(), glm::vec3(0.0f));
    EXPECT_DOUBLE_EQ(t->height, 3.0);
    EXPECT_DOUBLE_EQ(t->toughness, 3.0);
    EXPECT_EQ(t->segment_count, 6);
    EXPECT_NEAR(t->hit_radius, 0.108, 1e-9);
    EXPECT_NEAR(t->head_radius, 0.18, 1e-9);
    EXPECT_NEAR(t->chunk_radius, 0.066, 1e-9);
    EXPECT_NEAR(t->head_from * t->height, 2.5, 1e-9);
    EXPECT_EQ(t->points, 100);
    EXPECT_EQ(t->stem_points, 100);
    EXPECT_EQ(t->sides, 3);
    EXPECT_TRUE(t->heavy_top);
    EXPECT_EQ(t->side_marks().size(), 3u);
    ASSERT_NE(t->get_look(), nullptr);
    EXPECT_EQ(t->get_look()->axis.size(), 9u) << "the big look";
    EXPECT_EQ(boss->sides_left(), 3);
    EXPECT_EQ(boss->parts_left(), 7);

    struct Ring {
        double height;
        float x, z;
    };
    const Ring ring[] = {{1.6, 0.5066f, 0.2142f},   {1.8, 0.0678f, 0.5458f},   {2.0, -0.4388f, 0.3316f},
                         {1.6, -0.5066f, -0.2142f}, {1.8, -0.0678f, -0.5458f}, {2.0, 0.4388f, -0.3316f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        WeedStalk* s = boss->parts()[static_cast<size_t>(i + 1)].get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->get_name(), "Stalk" + std::to_string(i));
        EXPECT_NEAR(s->height, ring[i].height, 1e-9);
        EXPECT_NEAR(s->get_position().x, ring[i].x, 1e-4f);
        EXPECT_NEAR(s->get_position().z, ring[i].z, 1e-4f);
        EXPECT_DOUBLE_EQ(s->toughness, 2.0);
        EXPECT_DOUBLE_EQ(s->stem_radius, 0.03);
        EXPECT_EQ(s->segment_count, 4);
        EXPECT_NEAR(s->head_from, 0.75, 1e-9);
        EXPECT_EQ(s->points, 30);
        EXPECT_EQ(s->stem_points, 15);
        EXPECT_EQ(s->sides, 0);
        EXPECT_EQ(s->get_look()->axis.size(), 5u) << "the small look";
    }
}

TEST(HogweedBoss, ScriptedFight) {
    ActiveServer rs;
    std::vector<std::string> felled_parts;
    int felled = 0;
    SceneTree tree;
    auto* camera = tree.get_root()->make_child<Camera3D>();
    camera->set_position({2.0f, 1.5f, 3.0f});
    HogweedBoss* boss = tree.get_root()->add_child(HogweedBoss::make());
    boss->set_position({2.0f, 0.0f, -3.0f});
    boss->eye_camera = camera;
    boss->part_felled.connect(nullptr, [&](WeedStalk* p) { felled_parts.push_back(p->get_name()); });
    boss->felled.connect(nullptr, [&] { ++felled; });
    WeedStalk* trunk = boss->trunk();

    // A ring stalk cut down early is one part fewer; the fall must not topple it again.
    WeedStalk* early = boss->parts()[2].get();
    EXPECT_EQ(hit(*early, 0.5, 2.5).outcome, HitOutcome::Cut);
    ASSERT_TRUE(early->is_harmless());
    EXPECT_EQ(early->remaining_segments(), 1);
    EXPECT_EQ(boss->parts_left(), 6);
    tree.process_frame(0.1);
    EXPECT_EQ(felled_parts, std::vector<std::string>{"Stalk1"});

    // Uncut, the trunk only takes notches: three at 0.9, one per side.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const HitResult r = hit(*trunk, 1.15, 0.9);
        EXPECT_TRUE(r.notch);
        EXPECT_EQ(boss->sides_left(), 2 - i);
        EXPECT_EQ(visible_marks(*trunk), 2 - i);
        EXPECT_FALSE(trunk->is_felled());
    }
    EXPECT_EQ(boss->parts_left(), 6);

    // Cut above 35 % of 3 m: the trunk still stands, the ring too.
    EXPECT_EQ(hit(*trunk, 1.6, 0.9).outcome, HitOutcome::Cut);
    EXPECT_DOUBLE_EQ(trunk->standing_height(), 1.5);
    EXPECT_FALSE(trunk->is_harmless());
    EXPECT_EQ(boss->parts_left(), 6);

    // At the marks' height it leaves 1.0 m: harmless, and the ring falls outward at once.
    EXPECT_EQ(hit(*trunk, 1.15, 0.9).outcome, HitOutcome::Cut);
    EXPECT_DOUBLE_EQ(trunk->standing_height(), 1.0);
    EXPECT_EQ(boss->parts_left(), 0);
    EXPECT_EQ(early->remaining_segments(), 1) << "not toppled again";
    for (size_t i = 1; i < boss->parts().size(); ++i)
        if (i != 2) {
            EXPECT_TRUE(boss->parts()[i]->is_felled()) << i;
        }
    EXPECT_EQ(felled, 0) << "sent by the next update";

    tree.process_frame(0.1);
    EXPECT_EQ(felled, 1);
    EXPECT_EQ(felled_parts,
              (std::vector<std::string>{"Stalk1", "Trunk", "Stalk0", "Stalk2", "Stalk3", "Stalk4", "Stalk5"}));
    tree.process_frame(0.1);
    EXPECT_EQ(felled, 1);
    EXPECT_EQ(felled_parts.size(), 7u);
}

TEST(HogweedBoss, LoomsAndNodsTowardTheCamera) {
    ActiveServer rs;
    SceneTree tree;
    auto* camera = tree.get_root()->make_child<Camera3D>();
    camera->set_position({0.0f, 1.5f, 4.0f});
    HogweedBoss* boss = tree.get_root()->add_child(HogweedBoss::make());  // no eye camera: the current one
    std::vector<glm::vec3> before;
    for (const auto& p : boss->parts()) before.push_back(world_lean(*p.get()));
    for (int frame = 0; frame < 3; ++frame) tree.process_frame(0.25);
    for (size_t i = 0; i < boss->parts().size(); ++i) {
        SCOPED_TRACE(i);
        WeedStalk* p = boss->parts()[i].get();
        const glm::vec3 loom = world_lean(*p) - before[i];
        const glm::vec3 to_eye = glm::normalize(glm::vec3(camera->get_position().x - p->get_global_position().x, 0.0f,
                                                          camera->get_position().z - p->get_global_position().z));
        // Uncut, so the share is 1: 0.16 m scaled by the part's height against the trunk's.
        EXPECT_NEAR(glm::length(loom), 0.16 * p->height / 3.0, 1e-4);
        EXPECT_GT(glm::dot(glm::normalize(loom), to_eye), 0.999f);
        EXPECT_FALSE(p->is_shaking()) << "the first nod comes after 1 s";
    }
    tree.process_frame(0.25);
    for (const auto& p : boss->parts()) EXPECT_TRUE(p->is_shaking());

    // A cut part looms less, by the square of the share still standing.
    WeedStalk* trunk = boss->trunk();
    const glm::vec3 whole = world_lean(*trunk);
    for (int i = 0; i < 3; ++i) hit(*trunk, 1.15, 0.9);
    const glm::vec3 notched = world_lean(*trunk);
    hit(*trunk, 2.2, 0.9);  // leaves 2.0 of 3.0 m
    ASSERT_DOUBLE_EQ(trunk->standing_height(), 2.0);
    const glm::vec3 sag = notched - whole;
    tree.process_frame(0.01);
    const glm::vec3 loom = world_lean(*trunk) - sag - before[0];
    EXPECT_NEAR(glm::length(loom), 0.16 * (2.0 / 3.0) * (2.0 / 3.0), 2e-3);
}

TEST(HogweedBoss, WithoutACameraNothingLoomsButFallsAreReported) {
    ActiveServer rs;
    std::vector<std::string> felled_parts;
    int felled = 0;
    SceneTree tree;
    HogweedBoss* boss = tree.get_root()->add_child(HogweedBoss::make());
    boss->part_felled.connect(nullptr, [&](WeedStalk* p) { felled_parts.push_back(p->get_name()); });
    boss->felled.connect(nullptr, [&] { ++felled; });
    std::vector<glm::vec2> before;
    for (const auto& p : boss->parts()) before.push_back(p->get_lean());
    for (int frame = 0; frame < 12; ++frame) tree.process_frame(0.25);
    for (size_t i = 0; i < boss->parts().size(); ++i) {
        EXPECT_EQ(boss->parts()[i]->get_lean(), before[i]);
        EXPECT_FALSE(boss->parts()[i]->is_shaking());
    }
    // Parts freed by others are skipped; the rest fall one by one.
    boss->parts()[6]->queue_free();
    tree.process_frame(0.1);
    EXPECT_EQ(boss->parts()[6].get(), nullptr);
    EXPECT_EQ(boss->parts_left(), 6);
    for (size_t i = 1; i < 6; ++i) boss->parts()[i]->topple({1.0f, 0.0f, 0.0f});
    tree.process_frame(0.1);
    EXPECT_EQ(felled_parts.size(), 5u);
    EXPECT_EQ(felled, 0) << "the trunk still stands";
    boss->trunk()->topple({0.0f, 0.0f, 1.0f});
    tree.process_frame(0.1);
    EXPECT_EQ(felled, 1);
    EXPECT_EQ(felled_parts.back(), "Trunk");
}

TEST(HogweedBoss, CameraFraming) {
    // Eye 1.5 m above the foot, a 60° view: the crown's need against what the 0.75 m mark allows.
    struct Case {
        double flat, pitch_deg;
    };
    const Case cases[] = {{3.0, 1.07}, {1.6, 1.89}, {0.3, -12.0}, {0.1, -12.0}, {5.0, -9.26}};
    for (const Case& c : cases)
        EXPECT_NEAR(HogweedBoss::look_pitch(1.5, c.flat, 60.0) / deg, c.pitch_deg, 0.01) << c.flat;
    EXPECT_NEAR(HogweedBoss::look_pitch(-20.0, 3.0, 60.0) / deg, 40.0, 1e-9) << "limited upward too";
    EXPECT_EQ(HogweedBoss::look_pitch(std::nan(""), 3.0, 60.0), 0.0);

    auto boss = HogweedBoss::make();
    boss->set_position({1.0f, 0.5f, -2.0f});
    const glm::vec3 eye(1.0f, 2.0f, 1.0f);  // 1.5 m above the foot, 3 m away
    const glm::vec3 at = boss->look_point(eye, 60.0);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    EXPECT_NEAR(at.y, 2.0 + 3.0 * std::tan(HogweedBoss::look_pitch(1.5, 3.0, 60.0)), 1e-5);
    // Straight above the boss the framing takes 0.3 m as the distance.
    const glm::vec3 above = boss->look_point({1.0f, 5.5f, -2.0f}, 60.0);
    EXPECT_NEAR(above.y, 5.5 + 0.3 * std::tan(-12.0 * deg), 1e-5);
}

TEST(HogweedBoss, LooksRepeatForTheSameMakeCount) {
    ActiveServer rs;
    auto boss = HogweedBoss::make();
    const int64_t made = WeedFactory::made_count();
    struct Seen {
        int64_t seed;
        std::vector<glm::vec3> positions;
        Basis turn;
        glm::vec2 lean;
    };
    std::vector<Seen> first;
    for (size_t i = 0; i < boss->parts().size(); ++i) {
        const WeedStalk* p = boss->parts()[i].get();
        EXPECT_EQ(p->look_seed, WeedFactory::look_seed_for(made - 6 + static_cast<int64_t>(i)));
        first.push_back({p->look_seed, p->get_look()->data.positions, p->get_visual()->get_basis(), p->get_lean()});
    }
    // Another run: a fresh kit, and stalks of the same sizes made at the same counts.
    PlantKit::_drop_all();
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        const WeedStalk* p = boss->parts()[i].get();
        WeedStalk again;
        again.kind = again.look = "hogweed";
        again.height = p->height;
        again.stem_radius = p->stem_radius;
        again.look_seed = first[i].seed;
        again.build();
        EXPECT_EQ(again.get_look()->data.positions, first[i].positions);
        EXPECT_EQ(again.get_visual()->get_basis().m[0], first[i].turn.m[0]);
        EXPECT_EQ(again.get_lean(), first[i].lean);
    }
}

TEST(HogweedBoss, NodsFirstAfterASecondThenEvery2_6Seconds) {
    ActiveServer rs;
    SceneTree tree;
    auto* camera = tree.get_root()->make_child<Camera3D>();
    camera->set_position({0.0f, 1.5f, 4.0f});
    HogweedBoss* boss = tree.get_root()->add_child(HogweedBoss::make());
    boss->eye_camera = camera;
    std::vector<double> nods;
    bool was = false;
    for (int frame = 1; frame <= 200; ++frame) {
        tree.process_frame(0.05);
        const bool now = boss->trunk()->is_shaking();
        if (now && !was) nods.push_back(frame * 0.05);
        was = now;
    }
    // The wait starts again at 2.6 s on the nod frame, so a nod comes on the first frame at or
    // past 2.6 s after the last one.
    ASSERT_EQ(nods.size(), 4u);
    EXPECT_NEAR(nods[0], 1.0, 0.051);
    for (size_t i = 1; i < nods.size(); ++i) {
        EXPECT_GE(nods[i] - nods[i - 1], 2.6 - 1e-9) << i;
        EXPECT_LE(nods[i] - nods[i - 1], 2.6 + 0.051) << i;
    }
}
