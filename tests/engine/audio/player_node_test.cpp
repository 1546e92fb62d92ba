// AudioPlayer and AudioPlayer3D as nodes: settings reach the voice when the node enters the
// tree, `finished` comes in the next frame, leaving the tree frees the voice.
#include "engine/audio/audio_db.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player.h"
#include "engine/scene/audio_player_3d.h"
#include "tests/engine/audio/audio_test_util.h"

#include <gtest/gtest.h>

using namespace audio_test;

namespace {

constexpr double frame_dt = 1.0 / 60.0;

struct World {
    AudioServer server;
    NullAudioSink* sink = nullptr;
    SceneTree tree;

    World() {
        auto s = std::make_unique<NullAudioSink>();
        s->set_capture(true);
        sink = s.get();
        server.set_sink(std::move(s));
        server.add_bus("Sfx");
    }
    void frame() {
        tree.process_frame(frame_dt);
        server.process_frame(frame_dt);
    }
};

}  // namespace

TEST(AudioPlayerNode, SettingsMadeBeforeEnteringApplyAndFinishedComesOnce) {
    World w;
    auto player = std::make_unique<AudioPlayer>("Beep");
    player->set_stream(AudioStream::make_tone(440.0, 0.1));
    player->set_bus("Sfx");
    player->set_volume_db(-6.0206f);
    player->play();  // outside the tree: nothing
    EXPECT_FALSE(player->is_playing());
    int finished = 0;
    player->finished.connect(nullptr, [&] { ++finished; });
    AudioPlayer* p = w.tree.get_root()->add_child(std::move(player));
    w.server.set_bus_mute("Master", false);
    p->play();
    EXPECT_TRUE(p->is_playing());
    EXPECT_NEAR(p->get_stream_length(), 0.1, 1e-9);
    w.frame();
    EXPECT_NEAR(rms(w.sink->get_captured(), 0), tone_rms * 0.5, 0.01);
    EXPECT_NEAR(p->get_playback_position(), frame_dt, 1e-6);
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        w.frame();
        seen.push_back(finished);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1}));
    // The bus can change while it plays.
    w.server.set_bus_mute("Sfx", true);
    p->set_bus("Master");
    p->play();
    w.sink->clear_captured();
    w.frame();
    w.frame();
    EXPECT_GT(rms(w.sink->get_captured(), 0), tone_rms * 0.3);
}

TEST(AudioPlayerNode, LeavingTheTreeFreesTheVoiceAndDropsTheNotice) {
    World w;
    auto* p = w.tree.get_root()->make_child<AudioPlayer>();
    p->set_stream(AudioStream::make_tone(440.0, 0.01));
    int finished = 0;
    p->finished.connect(nullptr, [&] { ++finished; });
    p->play();
    w.frame();  // ends in this mix; the notice is owed
    EXPECT_EQ(w.server.get_playing_count(), 0);
    std::unique_ptr<Node> taken = w.tree.get_root()->remove_child(p);
    w.frame();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(p->is_playing());
    p->play();  // outside again: nothing, no crash
    // Back in: a fresh voice with the same settings.
    w.tree.get_root()->add_child(std::move(taken));
    p->play();
    EXPECT_TRUE(p->is_playing());
}

TEST(AudioPlayerNode, PositionalPlayerFollowsItsParentAndPansAgainstTheListener) {
    World w;
    w.server.set_listener({0, 0, 0}, glm::mat3(1.0f));
    auto* holder = w.tree.get_root()->make_child<Node3D>();
    auto* p = holder->make_child<AudioPlayer3D>();
    p->set_stream(AudioStream::make_tone(440.0, 2.0));
    p->set_attenuation(false);
    p->set_position({0, 0, -1});
    holder->set_position({-8, 0, 0});
    p->play();
    w.frame();
    double l = rms(w.sink->get_captured(), 0), r = rms(w.sink->get_captured(), 1);
    EXPECT_GT(l, r * 2.0);
    EXPECT_NEAR(l, tone_rms, 0.01);  // no attenuation at 8 m
    holder->set_position({8, 0, 0});
    w.frame();  // the pan glides over one block
    w.sink->clear_captured();
    w.frame();
    l = rms(w.sink->get_captured(), 0), r = rms(w.sink->get_captured(), 1);
    EXPECT_GT(r, l * 2.0);
    // With attenuation on, 20 m at a unit size of 10 m is half as loud.
    p->set_attenuation(true);
    holder->set_position({0, 0, -19});
    w.frame();
    w.sink->clear_captured();
    w.frame();
    EXPECT_NEAR(rms(w.sink->get_captured(), 0), tone_rms * 0.5, 0.01);
}

TEST(AudioPlayerNode, WithoutAServerNothingPlays) {
    SceneTree tree;
    ASSERT_EQ(AudioServer::get_singleton(), nullptr);
    auto* p = tree.get_root()->make_child<AudioPlayer3D>();
    p->set_stream(AudioStream::make_tone(440.0, 1.0));
    p->play();
    EXPECT_FALSE(p->is_playing());
    EXPECT_EQ(p->get_playback_position(), 0.0);
    EXPECT_NEAR(p->get_stream_length(), 1.0, 1e-9);
    tree.process_frame(frame_dt);
}
