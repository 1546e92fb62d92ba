// Npc: blinks, lip beats by vowels, lines that follow the voice, gestures and the wave by
// kind (Tolya's after his line), the head and eyes toward the viewer, the critters' wag and
// hop, and the points it gives its callers. Figures come from the built models.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/voice/voice_director.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"

namespace {

// Many tolerances below are one DT, because a change of state is only seen on the frame after it
// falls due.
constexpr double DT = 1.0 / 120.0;

// The capture lives until the return, so it takes whatever the build logs. A side of -1.0 makes
// the mirrored figure.
std::unique_ptr<Npc> quiet_make(const std::string& kind, double side = 1.0) {
    LogCapture quiet;
    return Npc::make(kind, side);
}

}  // namespace

TEST(Npc, BlinksFirstAtOneAndAHalfSecondsThenEveryTwoToFiveSeconds) {
    auto npc = quiet_make("grandpa");
    std::vector<double> starts;
    bool was = false;
    for (int i = 0; i < 120 * 30; ++i) {
        npc->advance(DT);
        // Only the change from open to shut records a start. `was` is updated after both edge
        // checks, so each compares this frame with the one before.
        if (npc->is_blinking() && !was) starts.push_back(npc->get_clock());
        if (was && !npc->is_blinking()) {
            EXPECT_NEAR(npc->get_clock() - starts.back(), Npc::BLINK_SEC, DT + 1e-9);
        }
        was = npc->is_blinking();
        EXPECT_EQ(npc->get_lids()->is_visible(), npc->is_blinking());
    }
    // Even with the longest gaps the sixth blink falls at 1.5 + 5 * 4.8 = 25.5 s, inside the 30 s
    // run.
    ASSERT_GE(starts.size(), 6u);
    EXPECT_NEAR(starts[0], 1.5, DT + 1e-9);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 2.2 - 1e-9);
        EXPECT_LE(starts[i] - starts[i - 1], 4.8 + 2 * DT);
    }
}

TEST(Npc, LipBeatsCountTheVowels) {
    struct Case {
        const char* text;
        int vowels;
    };
    // Capitals count like small letters, and Ё needs its own case because it lies outside the
    // unbroken А–я range of Unicode. Text with no vowel still gives one beat, so a line of digits
    // moves the lips.
    const Case cases[] = {{"Ёж, ИДИ ну", 4}, {"12345", 1}, {"", 1}, {"Мама мыла раму", 6}, {"ЁЖ ёж", 2}};
    for (const Case& c : cases) EXPECT_EQ(Npc::syllables_of(c.text), c.vowels) << c.text;

    auto npc = quiet_make("vitka");
    npc->speak("l1", "Ёж, ИДИ ну", 2.0);
    EXPECT_TRUE(npc->is_gesturing());  // everyone but Tolya gestures as he speaks
    int beats = 0;
    bool up = false;
    double lowest = 1.0;
    while (npc->is_speaking()) {
        npc->advance(DT);
        // The frame that ends the line is left out, so the closing mouth can't pull `lowest` under
        // the 0.12 expected while he speaks.
        if (!npc->is_speaking()) break;
        lowest = std::min(lowest, npc->get_open_target());
        // Two thresholds keep a wobble from counting twice: a beat needs a rise above 0.2, and the
        // next one a fall below 0.13 first. Targets of 0.12, 0.25, 0.15, 0.25 make one beat, since
        // 0.15 leaves `up` set.
        if (!up && npc->get_open_target() > 0.2) ++beats;
        up = npc->get_open_target() > 0.2 ? true : (npc->get_open_target() < 0.13 ? false : up);
    }
    EXPECT_EQ(beats, 4);
    EXPECT_GE(lowest, 0.12);
    EXPECT_NEAR(npc->get_clock(), 2.0, DT + 1e-9);
    for (int i = 0; i < 60; ++i) npc->advance(DT);
    EXPECT_LT(npc->mouth_open, 0.01);  // closed again after the line
}

TEST(Npc, LinesAndCriesHaveTheirLeastLengths) {
    auto npc = quiet_make("kiosk");
    // One vowel for 0.1 s asks for less than the floor, so the measured length is the floor
    // itself. The cap of 1000 frames, about 8.3 s, ends the loop if speaking never stops.
    npc->speak("short", "а", 0.1);
    int frames = 0;
    while (npc->is_speaking() && frames < 1000) {
        npc->advance(DT);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, Npc::MIN_LINE_SEC, DT + 1e-9);
    // A cry also reports through is_speaking(), but it has a floor of its own.
    npc->cry(0.05);
    frames = 0;
    while (npc->is_speaking() && frames < 1000) {
        npc->advance(DT);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, Npc::MIN_CRY_SEC, DT + 1e-9);
}

TEST(Npc, LipsFollowTheVoiceWhileItSpeaksTheirLine) {
    // The tree owns the director that `voice` points to. Being declared before the npc, it is
    // destroyed after it.
    SceneTree tree;
    VoiceDirector* voice = nullptr;
    {
        LogCapture quiet;
        voice = tree.add_app_object(std::make_unique<VoiceDirector>());
    }
    auto npc = quiet_make("owner");
    npc->voice = Handle<VoiceDirector>(voice);
    // The voice holds this line in its lead-in: its time is 0, so the mouth rests half-open.
    voice->current.id = "owner_hello";
    voice->current.duration = 3.0;
    // The id equals the voice's current id, and that match is what ties the lips to the voice's
    // time instead of their own clock.
    npc->speak("owner_hello", "Здравствуй, милок", 3.0);
    for (int i = 0; i < 120; ++i) {
        npc->advance(DT);
        EXPECT_NEAR(npc->get_open_target(), 0.12, 1e-9);
    }
    // Another line on the voice: the lips run on their own clock again.
    voice->current.id = "someone_else";
    // One second of the 3 s line has passed and this loop takes one more, so he is still speaking
    // throughout and the mouth has beats to show.
    double highest = 0.0;
    for (int i = 0; i < 120; ++i) {
        npc->advance(DT);
        highest = std::max(highest, npc->get_open_target());
    }
    EXPECT_GT(highest, 0.3);
    voice->current = VoiceCurrent();
}

TEST(Npc, TolyaGesturesAfterHisLineOnceAndTheWaveCancelsGestures) {
    auto tolya = quiet_make("tolya");
    tolya->hush();  // silent: nothing happens
    EXPECT_FALSE(tolya->is_gesturing());
    tolya->speak("t1", "Спорим?", 0.5);
    EXPECT_FALSE(tolya->is_gesturing());
    // 61 frames are about 0.508 s, just past the 0.5 s line; 60 would land on its end and leave
    // the result to rounding.
    for (int i = 0; i < 61; ++i) tolya->advance(DT);
    EXPECT_FALSE(tolya->is_speaking());
    EXPECT_TRUE(tolya->is_gesturing());  // the line ran out
    tolya->hush();                       // a second hush starts nothing new
    int frames = 0;
    while (tolya->is_gesturing() && frames < 2000) {
        tolya->advance(DT);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, Npc::GESTURE_SEC("tolya"), 0.02);

    auto grandpa = quiet_make("grandpa");
    grandpa->speak("g1", "Ну, внучок", 4.0);
    grandpa->advance(0.5);
    grandpa->farewell();  // the gesture stops, the wave runs 2.4 s
    // A single step of 2 s leaves 0.4 s of the wave, about 48 frames. is_gesturing() covers the
    // wave too, so a gesture started by the second line would show up as a longer count.
    grandpa->advance(2.0);
    grandpa->speak("g2", "Иди уже", 3.0);  // lips move, no gesture starts during the wave
    frames = 0;
    while (grandpa->is_gesturing() && frames < 2000) {
        grandpa->advance(DT);
        ++frames;
    }
    EXPECT_NEAR(2.0 + frames * DT, Npc::WAVE_SEC, 0.02);
    EXPECT_TRUE(grandpa->is_speaking());
}

TEST(Npc, ArmPosesMirrorExceptTolyasDrag) {
    auto right = quiet_make("tolya", 1.0);
    auto left = quiet_make("tolya", -1.0);
    // His drag carries the hand to the mouth on either side: the left one is already mirrored.
    for (Npc* n : {right.get(), left.get()}) {
        const NpcFigure& f = n->figure();
        // The aim is a point 0.03 in front of the mouth, seen from arm_pos. Both vectors are unit
        // length, so a dot product of 1 means the drag turns the hand exactly that way.
        const glm::vec3 to_mouth = glm::normalize(f.mouth_pos + glm::vec3(0, 0, 0.03f) - f.arm_pos);
        EXPECT_NEAR(glm::dot(n->get_drag() * glm::normalize(f.hand), to_mouth), 1.0f, 1e-4f);
    }
    for (Npc* n : {right.get(), left.get()}) {
        n->gesture();
        n->advance(1.2);  // the middle of his gesture: the drag at full
    }
    const glm::quat qr = right->get_arm()->get_basis().get_rotation_quaternion();
    const glm::quat ql = left->get_arm()->get_basis().get_rotation_quaternion();
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::fabs(glm::dot(qr, right->get_drag())), 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(glm::dot(ql, left->get_drag())), 1.0f, 1e-3f);

    // Anyone else's pose is mirrored whole: (x, y, z, w) -> (x, -y, -z, w).
    auto kr = quiet_make("kiosk", 1.0), kl = quiet_make("kiosk", -1.0);
    for (Npc* n : {kr.get(), kl.get()}) {
        n->gesture();
        n->advance(0.77);
    }
    const glm::quat a = kr->get_arm()->get_basis().get_rotation_quaternion();
    const glm::quat b = kl->get_arm()->get_basis().get_rotation_quaternion();
    // glm::quat takes w first. Mirroring left to right keeps a turn about x and reverses turns
    // about y and z.
    EXPECT_NEAR(std::fabs(glm::dot(glm::quat(a.w, a.x, -a.y, -a.z), b)), 1.0f, 1e-4f);
}

TEST(Npc, HeadTurnSaturatesWhileTheEyesMakeUpTheRest) {
    SceneTree tree;
    auto* viewer = tree.get_root()->add_child(std::make_unique<Node3D>("Viewer"));
    Npc* npc = tree.get_root()->add_child(quiet_make("watchman"));
    npc->viewer = Handle<Node3D>(viewer);
    // The npc stands unmoved at the root, so the figure's own face point can be used directly as a
    // place in the scene.
    const glm::vec3 face = npc->figure().face;
    struct Case {
        const char* name;
        glm::vec3 at;
        float yaw, pitch;
        bool eyes_at_reach;
    };
    // Yaw is atan2(x, z) from the face, with +z ahead. The first viewer is at atan2(10, -4.5),
    // about 1.99 rad: the head stops at 1.0 and the eyes go to their limit. The second is about
    // 1.21 rad below, and the pitch stops at 0.5. The third, about -0.46 rad, is within the head's
    // range. Under the face itself there is no useful direction, so the head looks ahead.
    const Case cases[] = {
        {"behind his left", face + glm::vec3(10.0f, 0.0f, -4.5f), 1.0f, 0.0f, true},
        {"straight ahead, below", face + glm::vec3(0.0f, -8.0f, 3.0f), 0.0f, 0.5f, false},
        {"right in front", face + glm::vec3(-2.0f, 0.0f, 4.0f), std::atan2(-2.0f, 4.0f), 0.0f, false},
        {"at his face (too near)", face + glm::vec3(0.05f, 0.0f, 0.0f), 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->set_position(c.at);
        // The cases share one npc, so each starts from the last pose; four seconds let the head
        // settle within the tolerance.
        for (int i = 0; i < 120 * 4; ++i) npc->advance(DT);
        EXPECT_NEAR(npc->get_head_yaw(), c.yaw, 2e-3f);
        EXPECT_NEAR(npc->get_head_pitch(), c.pitch, 2e-3f);
        if (c.eyes_at_reach) {
            EXPECT_NEAR(npc->get_eye().x, Npc::EYE_REACH, 1e-4f);
        }
        EXPECT_LE(std::fabs(npc->get_eye().x), Npc::EYE_REACH + 1e-6f);
    }
    // The tree gets a frame to drop the viewer before the npc next looks for it through its
    // handle.
    viewer->queue_free();
    tree.process_frame(DT);
    for (int i = 0; i < 120 * 4; ++i) npc->advance(DT);  // a viewer gone: straight ahead
    EXPECT_NEAR(npc->get_head_yaw(), 0.0f, 2e-3f);
}

TEST(Npc, TheDogWagsAndHopsWithItsExcitementAndGait) {
    auto dog = quiet_make("dog");
    EXPECT_TRUE(dog->is_critter());
    dog->excite = 1.0;
    dog->gait = 1.0;
    float swing = 0.0f, hop = 0.0f;
    for (int i = 0; i < 240; ++i) {
        dog->advance(DT);
        // The expected angle uses the clock after the step, the same time the pose was made for.
        const double want = std::sin(dog->get_clock() * 17.0) * 0.5;
        const glm::vec3 e = dog->get_arm()->get_basis().get_euler();
        EXPECT_NEAR(e.z, want, 1e-4);
        swing = std::max(swing, std::fabs(e.z));
        hop = std::max(hop, dog->get_body()->get_position().y);
    }
    // The wag moves 17 / 120, about 0.14 rad, per frame, so some frame comes within 0.07 rad of a
    // peak and reads at least 0.498.
    EXPECT_NEAR(swing, 0.5f, 0.01f);
    EXPECT_NEAR(hop, 0.07f, 0.002f);
    // The goose folds its wings at rest: a third of their span.
    auto goose = quiet_make("goose");
    goose->advance(0.1);
    EXPECT_NEAR(goose->get_arm()->get_basis().get_scale().x, 0.34f, 1e-3f);
}

TEST(Npc, PointsForTheBubbleTheFaceAndTheChain) {
    // Figures built by earlier tests would come from the cache, and a build that doesn't run can't
    // log the warnings looked for below.
    NpcBuilder::clear_cache_for_testing();
    auto dog = quiet_make("dog");
    // This has to stop the test, since the next line dereferences the optional.
    ASSERT_TRUE(dog->figure().chain.has_value());
    EXPECT_EQ(dog->chain_point(), *dog->figure().chain);
    auto grandpa = quiet_make("grandpa", -1.0);
    // A figure without a chain answers with the zero vector, so callers can't tell it from a real
    // point at the origin.
    EXPECT_EQ(grandpa->chain_point(), glm::vec3(0.0f));
    EXPECT_TRUE(grandpa->is_mirrored());
    EXPECT_EQ(grandpa->get_name(), "Npc_grandpa");
    grandpa->set_position({2.0f, 0.0f, -3.0f});
    // The bubble sits 0.08 above the figure's top and moves with the npc; mirroring doesn't flip
    // its x.
    const glm::vec3 b = grandpa->bubble_point();
    EXPECT_NEAR(b.y, grandpa->figure().top + 0.08f, 1e-5f);
    EXPECT_NEAR(b.x, 2.0f, 1e-5f);
    EXPECT_GT(grandpa->triangle_count(), 100);
    EXPECT_FLOAT_EQ(grandpa->get_body()->get_extra_cull_margin(), Npc::CULL_MARGIN_M);
    // Every model brings the points its animation turns about, inside the figure.
    for (const std::vector<std::string>* list : {&NpcBuilder::KINDS(), &NpcBuilder::CRITTERS()})
        for (const std::string& kind : *list) {
            SCOPED_TRACE(kind);
            LogCapture log;
            const NpcFigure& f = NpcBuilder::build(kind);
            EXPECT_TRUE(log.warnings().empty());
            for (const char* point : {"neck", "shoulder", "face", "mouth", "eyes", "top"})
                EXPECT_EQ(f.points.count(point), 1u) << point;
            // Only people carry a hand point; critters must not have one.
            EXPECT_EQ(f.points.count("hand"), NpcBuilder::is_person(kind) ? 1u : 0u);
            EXPECT_EQ(f.chain.has_value(), kind == "dog");
            EXPECT_GT(f.top, f.head_pos.y);
            EXPECT_GT(f.face.z, f.eyes.z);
        }
}
