// tween_test.cpp: the ease table, step timing (delays, carry-over, parallel, loops), kill,
// dead targets and bound nodes.
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const Trans all_trans[] = {Trans::Linear, Trans::Sine,  Trans::Quad, Trans::Cubic, Trans::Quart, Trans::Quint,
                           Trans::Expo,   Trans::Circ,  Trans::Back, Trans::Elastic, Trans::Bounce};
const Ease all_eases[] = {Ease::In, Ease::Out, Ease::InOut, Ease::OutIn};

// A target with one float, and a log of the values it was set to.
struct Target : Object {
    float value = 0.0f;
    std::vector<float> seen;
    void set(float v) {
        value = v;
        seen.push_back(v);
    }
};

PropertyTweener<float>* tween_value(Tween* tw, Target* t, float to, double sec) {
    return tw->tween_property(t, [t] { return t->value; }, [t](float v) { t->set(v); }, to, sec);
}

}  // namespace

TEST(Ease, EveryPairStartsAtZeroAndEndsAtOne) {
    for (Trans trans : all_trans)
        for (Ease ease : all_eases) {
            EXPECT_EQ(ease_value(trans, ease, 0.0), 0.0) << int(trans) << "/" << int(ease);
            EXPECT_EQ(ease_value(trans, ease, 1.0), 1.0) << int(trans) << "/" << int(ease);
            EXPECT_EQ(ease_value(trans, ease, -0.5), 0.0);  // clamped, also NaN
            EXPECT_EQ(ease_value(trans, ease, 2.0), 1.0);
            EXPECT_EQ(ease_value(trans, ease, std::nan("")), 0.0);
        }
}

TEST(Ease, KnownValuesOfThePennerFormulas) {
    struct Case {
        Trans trans;
        Ease ease;
        double t, expected;
    };
    const Case cases[] = {
        {Trans::Linear, Ease::In, 0.3, 0.3},
        {Trans::Linear, Ease::OutIn, 0.3, 0.3},
        {Trans::Sine, Ease::In, 0.5, 1.0 - std::cos(M_PI / 4.0)},
        {Trans::Sine, Ease::Out, 0.5, std::sin(M_PI / 4.0)},
        {Trans::Quad, Ease::In, 0.5, 0.25},
        {Trans::Quad, Ease::Out, 0.5, 0.75},
        {Trans::Quad, Ease::InOut, 0.25, 0.125},
        {Trans::Quad, Ease::OutIn, 0.25, 0.375},
        {Trans::Quad, Ease::OutIn, 0.75, 0.625},
        {Trans::Cubic, Ease::In, 0.5, 0.125},
        {Trans::Quart, Ease::In, 0.5, 0.0625},
        {Trans::Quint, Ease::In, 0.5, 0.03125},
        {Trans::Quint, Ease::InOut, 0.25, 0.5 * 0.03125},
        {Trans::Expo, Ease::In, 0.5, std::pow(2.0, -5.0) - 0.001},
        {Trans::Expo, Ease::Out, 0.5, 1.001 * (1.0 - std::pow(2.0, -5.0))},
        {Trans::Expo, Ease::InOut, 0.5, 0.50025},
        {Trans::Circ, Ease::In, 0.5, 1.0 - std::sqrt(0.75)},
        {Trans::Back, Ease::In, 0.5, 0.25 * (2.70158 * 0.5 - 1.70158)},  // dips below 0
        {Trans::Back, Ease::InOut, 0.5, 0.5},
        {Trans::Elastic, Ease::Out, 0.5, 1.015625},  // 2^-5 * sin(5pi/6) + 1: overshoots
        {Trans::Elastic, Ease::InOut, 0.5, 0.5},
        {Trans::Bounce, Ease::Out, 0.5, 0.765625},
        {Trans::Bounce, Ease::In, 0.5, 1.0 - 0.765625},
        {Trans::Bounce, Ease::Out, 0.9, 7.5625 * std::pow(0.9 - 2.25 / 2.75, 2.0) + 0.9375},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease_value(c.trans, c.ease, c.t), c.expected, 1e-9) << int(c.trans) << "/" << int(c.ease);
}

TEST(Ease, OutMirrorsInAndInOutJoinsHalves) {
    // Out(t) = 1 - In(1 - t) for all but Expo (whose 0.001 offset breaks the mirror).
    // InOut is In squeezed into the first half, except Back and Elastic, which retune for it.
    for (Trans trans : all_trans) {
        for (double t : {0.1, 0.3, 0.45, 0.7, 0.9}) {
            const double in = ease_value(trans, Ease::In, t);
            if (trans != Trans::Expo) {
                EXPECT_NEAR(ease_value(trans, Ease::Out, 1.0 - t), 1.0 - in, 1e-9) << int(trans) << " t=" << t;
            }
            if (t < 0.5 && trans != Trans::Back && trans != Trans::Elastic && trans != Trans::Expo) {
                EXPECT_NEAR(ease_value(trans, Ease::InOut, t), 0.5 * ease_value(trans, Ease::In, 2 * t), 1e-9)
                    << int(trans) << " t=" << t;
            }
            EXPECT_NEAR(ease_value(trans, Ease::OutIn, t * 0.5), 0.5 * ease_value(trans, Ease::Out, t), 1e-9);
        }
    }
}

TEST(Tween, PropertyStepsSequenceAndCarryOver) {
    SceneTree tree;
    Target target;
    target.value = 2.0f;
    std::vector<std::string> log;
    Tween* tw = tree.create_tween();
    tween_value(tw, &target, 10.0f, 1.0);                         // 2 -> 10, start read at step start
    tw->tween_callback([&] { log.push_back("after first"); });
    tween_value(tw, &target, 0.0f, 0.5)->set_delay(0.5);          // waits 0.5, then 10 -> 0
    tw->finished.connect(nullptr, [&] { log.push_back("finished"); });
    target.value = 0.0f;  // changed before the tween starts: the start is read when it starts

    tree.process_frame(0.25);
    EXPECT_FLOAT_EQ(target.value, 2.5f);
    tree.process_frame(0.5);
    EXPECT_FLOAT_EQ(target.value, 7.5f);
    tree.process_frame(0.5);  // 0.25 into the end: callback, then 0.25 of the delay
    EXPECT_FLOAT_EQ(target.value, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"after first"}));
    tree.process_frame(0.5);  // 0.25 delay left, then half of the last step
    EXPECT_FLOAT_EQ(target.value, 5.0f);
    Handle<Tween> h(tw);
    tree.process_frame(10.0);
    EXPECT_FLOAT_EQ(target.value, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"after first", "finished"}));
    EXPECT_FALSE(h);  // freed at the end of the frame it finished
    EXPECT_EQ(tree.get_tween_count(), 0);
}

TEST(Tween, ParallelLoopsRelativeFromAndEases) {
    SceneTree tree;
    Target a, b;
    Tween* tw = tree.create_tween();
    tw->set_parallel(true);
    tween_value(tw, &a, 4.0f, 1.0)->as_relative()->from(1.0f);  // 1 -> 5
    tween_value(tw, &b, 1.0f, 0.5)->set_trans(Trans::Quad)->set_ease(Ease::In);
    tw->chain()->tween_interval(0.5);
    tw->set_loops(2);
    int loops = 0;
    tw->loop_finished.connect(nullptr, [&](int n) { loops = n; });
    bool done = false;
    tw->finished.connect(nullptr, [&] { done = true; });

    tree.process_frame(0.25);
    EXPECT_FLOAT_EQ(a.value, 2.0f);
    EXPECT_FLOAT_EQ(b.value, 0.25f);  // quad in at 0.5
    tree.process_frame(1.25);         // end of the first loop (1.5 s)
    EXPECT_EQ(loops, 1);
    EXPECT_FALSE(done);
    tree.process_frame(0.5);  // second loop, 0.5 in; b restarts from where it stands (1)
    EXPECT_FLOAT_EQ(a.value, 3.0f);
    EXPECT_FLOAT_EQ(b.value, 1.0f);
    tree.process_frame(1.0);
    EXPECT_TRUE(done);
    EXPECT_EQ(loops, 1);  // no loop_finished after the last loop
}

TEST(Tween, MethodTweenOnVectorsAndPause) {
    SceneTree tree;
    glm::vec3 seen(0.0f);
    Tween* tw = tree.create_tween();
    tw->tween_method(nullptr, [&](glm::vec3 v) { seen = v; }, glm::vec3(0.0f), glm::vec3(2.0f, 4.0f, -8.0f), 2.0);
    tree.process_frame(1.0);
    EXPECT_EQ(seen, glm::vec3(1.0f, 2.0f, -4.0f));
    tree.set_paused(true);
    tree.process_frame(1.0);  // unbound tweens stop with the pause by default
    EXPECT_EQ(seen, glm::vec3(1.0f, 2.0f, -4.0f));
    tw->set_pause_mode(Tween::PauseMode::Process);
    tree.process_frame(0.5);
    EXPECT_EQ(seen, glm::vec3(1.5f, 3.0f, -6.0f));
    tree.set_time_scale(0.0);  // a hitstop freezes it, unless it ignores the time scale
    tree.process_frame(0.5);
    EXPECT_EQ(seen, glm::vec3(1.5f, 3.0f, -6.0f));
    tw->set_ignore_time_scale();
    tree.process_frame(0.5);
    EXPECT_EQ(seen, glm::vec3(2.0f, 4.0f, -8.0f));
}

TEST(Tween, KillDeadTargetAndBoundNodeStopQuietly) {
    LogCapture capture;
    SceneTree tree;
    int finished = 0;

    Target kept;
    Tween* killed = tree.create_tween();
    tween_value(killed, &kept, 1.0f, 1.0);
    killed->finished.connect(nullptr, [&] { ++finished; });
    tree.process_frame(0.5);
    killed->kill();
    EXPECT_FALSE(killed->is_running());

    auto doomed = std::make_unique<Target>();
    Target* raw = doomed.get();
    Tween* orphan = tree.create_tween();
    tween_value(orphan, raw, 1.0f, 1.0);
    orphan->finished.connect(nullptr, [&] { ++finished; });
    tree.process_frame(0.25);
    doomed.reset();  // the setter would write freed memory if called now
    tree.process_frame(0.25);

    Node* node = tree.get_root()->make_child<Node>("n");
    Tween* bound = node->create_tween();
    float node_value = 0.0f;
    bound->tween_method(nullptr, [&](float v) { node_value = v; }, 0.0f, 1.0f, 2.0);
    bound->finished.connect(nullptr, [&] { ++finished; });
    node->set_process_mode(Node::ProcessMode::Disabled);  // bound tweens follow their node
    tree.process_frame(0.5);
    EXPECT_EQ(node_value, 0.0f);
    node->set_process_mode(Node::ProcessMode::Inherit);
    tree.process_frame(0.5);
    EXPECT_FLOAT_EQ(node_value, 0.25f);
    node->queue_free();       // still stepped this frame; killed when the node leaves at frame end
    tree.process_frame(0.5);
    tree.process_frame(5.0);

    EXPECT_FLOAT_EQ(kept.value, 0.5f);
    EXPECT_FLOAT_EQ(node_value, 0.5f);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tree.get_tween_count(), 0);
    EXPECT_TRUE(capture.warnings().empty());

    // Misuse: a tween with nothing in it, and a node outside the tree.
    tree.create_tween();
    tree.process_frame(0.1);
    Node loose("loose");
    EXPECT_EQ(loose.create_tween(), nullptr);
    EXPECT_EQ(capture.count_containing("Tween: started with nothing to do"), 1);
    EXPECT_EQ(capture.count_containing("Node: create_tween on 'loose' outside the tree"), 1);
}

TEST(Tween, EndlessLoopOfNothingIsStopped) {
    LogCapture capture;
    SceneTree tree;
    int calls = 0;
    Tween* tw = tree.create_tween()->set_loops(0);
    tw->tween_callback([&] { ++calls; });
    tree.process_frame(0.1);  // would spin forever
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.count_containing("Tween: an endless loop that takes no time"), 1);
}
