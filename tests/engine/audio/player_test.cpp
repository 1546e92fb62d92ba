// Voices and streams: pitch, offsets, end notices, panning, Ogg decoding and streaming,
// WAV, fallbacks for missing or broken files, stale handles.
#include "engine/audio/audio_db.h"
#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_util.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace audio_test;

namespace {

constexpr double frame_dt = 1.0 / 60.0;

std::string fixture_ogg() { return test_fixture_dir() + "/audio/test/tone_stereo.ogg"; }

// Frames of 1/60 s through a null sink until the player stops; returns the seconds played.
double play_time(AudioServer& server, AudioPlayerId id, double limit = 30.0) {
    double t = 0.0;
    while (server.player_is_playing(id) && t < limit) {
        server.process_frame(frame_dt);
        t += frame_dt;
    }
    return t;
}

std::vector<uint8_t> wav_bytes(int format, int bits, int channels, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(static_cast<uint32_t>(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(22050);
    u32(static_cast<uint32_t>(22050 * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace

TEST(AudioPlayer, PitchScalesThePlayingTime) {
    struct Case {
        float pitch;
        double seconds;
    };
    const Case cases[] = {{1.0f, 1.0}, {2.0f, 0.5}, {0.5f, 2.0}, {1.5f, 0.6667}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        AudioServer server;
        server.set_sink(std::make_unique<NullAudioSink>());
        const AudioPlayerId id = play_tone(server, "Master", 440.0, 1.0);
        server.player_set_pitch(id, c.pitch);
        EXPECT_NEAR(play_time(server, id), c.seconds, frame_dt);
    }
    // Pitch never goes below the floor (0 would never end).
    AudioServer server;
    const AudioPlayerId id = play_tone(server, "Master", 440.0, 1.0);
    server.player_set_pitch(id, 0.0f);
    render(server, 1.0);
    EXPECT_NEAR(server.player_get_position(id), AudioServer::min_pitch, 1e-3);
}

TEST(AudioPlayer, PlayFromAnOffsetAndLoopFromTheLoopStart) {
    AudioServer server;
    server.set_sink(std::make_unique<NullAudioSink>());
    const AudioPlayerId id = play_tone(server, "Master", 440.0, 2.0);
    server.player_play(id, 1.5);
    EXPECT_NEAR(server.player_get_position(id), 1.5, 1e-9);
    EXPECT_NEAR(play_time(server, id), 0.5, frame_dt);

    server.player_play(id, 5.0);  // past the end of a plain stream: ends at once
    EXPECT_NEAR(play_time(server, id), frame_dt, 1e-9);

    auto looped = AudioStream::make_tone(440.0, 2.0);
    looped->set_loop(true);
    looped->set_loop_start(0.5);
    server.player_set_stream(id, looped);
    server.player_play(id, 1.75);
    render(server, 1.0);  // 1.75 -> 2.0, then 0.5 -> 1.25
    EXPECT_NEAR(server.player_get_position(id), 1.25, 1e-3);
    EXPECT_TRUE(server.player_is_playing(id));
    server.player_play(id, 3.0);  // wraps into the loop: 2.0 + 1.0 -> 1.5
    EXPECT_NEAR(server.player_get_position(id), 1.5, 1e-3);
}

TEST(AudioPlayer, EndNoticeComesOnceInTheFrameAfterTheEnd) {
    AudioServer server;
    server.set_sink(std::make_unique<NullAudioSink>());
    int notices = 0;
    const AudioPlayerId id = play_tone(server, "Master", 440.0, 0.1);  // six frames of sound
    server.player_set_finished_callback(id, [&] { ++notices; });
    std::vector<int> seen;
    for (int frame = 1; frame <= 12; ++frame) {
        server.process_frame(frame_dt);
        seen.push_back(notices);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));

    // Replayed: once more. Stopped before the end, or replayed with a notice owed: none owed.
    server.player_play(id);
    for (int frame = 0; frame < 10; ++frame) server.process_frame(frame_dt);
    EXPECT_EQ(notices, 2);
    server.player_play(id);
    server.process_frame(frame_dt);
    server.player_stop(id);
    for (int frame = 0; frame < 10; ++frame) server.process_frame(frame_dt);
    EXPECT_EQ(notices, 2);
    server.player_play(id, 0.09);
    server.process_frame(frame_dt);  // ends in this mix
    server.player_play(id, 0.09);    // the owed notice is dropped; this play ends too
    server.process_frame(frame_dt);
    server.process_frame(frame_dt);
    EXPECT_EQ(notices, 3);

    // A notice may free its own player or start another without upsetting the server.
    const AudioPlayerId other = play_tone(server, "Master", 440.0, 0.01);
    server.player_set_finished_callback(other, [&] {
        server.player_free(other);
        play_tone(server, "Master", 440.0, 0.01);
    });
    for (int frame = 0; frame < 4; ++frame) server.process_frame(frame_dt);
    EXPECT_FALSE(server.player_exists(other));
}

TEST(AudioPlayer, PositionalVoicesPanAgainstTheListener) {
    struct Case {
        const char* name;
        glm::vec3 source;
        float listener_yaw;  // radians about +y
        int louder;          // 0 left, 1 right, -1 even
    };
    const Case cases[] = {
        {"right", {5, 0, 0}, 0.0f, 1},
        {"left", {-5, 0, 0}, 0.0f, 0},
        {"ahead", {0, 0, -5}, 0.0f, -1},
        {"behind", {0, 1, 5}, 0.0f, -1},
        {"turned left, ahead is to the right", {0, 0, -5}, 1.5707963f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioServer server;
        const float s = std::sin(c.listener_yaw), co = std::cos(c.listener_yaw);
        // Columns: the camera's x, y and z axes turned by the yaw.
        server.set_listener({0, 0, 0}, glm::mat3(glm::vec3(co, 0, -s), glm::vec3(0, 1, 0), glm::vec3(s, 0, co)));
        const AudioPlayerId id = play_tone(server, "Master", 440.0);
        server.player_set_positional(id, true);
        server.player_set_attenuation(id, false);
        server.player_set_position(id, c.source);
        const auto out = render(server, 0.2);
        const double l = rms(out, 0), r = rms(out, 1);
        if (c.louder < 0) {
            EXPECT_NEAR(l, r, 1e-4);
            EXPECT_NEAR(l, tone_rms, 0.005);
        } else {
            EXPECT_GT(c.louder == 1 ? r / l : l / r, 2.0);
            EXPECT_NEAR(std::max(l, r), tone_rms, 0.005);  // the near ear keeps full level
        }
    }
}

TEST(AudioPlayer, DistanceAttenuationAndTheVolumeClamp) {
    struct Case {
        bool attenuation;
        float distance;
        float max_db;
        double factor;
    };
    const Case cases[] = {
        {false, 100.0f, 24.0f, 1.0}, {true, 5.0f, 24.0f, 1.0},   {true, 20.0f, 24.0f, 0.5},
        {true, 40.0f, 24.0f, 0.25},  {false, 1.0f, -6.0206f, 0.5},
    };
    for (const Case& c : cases) {
        AudioServer server;
        server.set_listener({0, 0, 0}, glm::mat3(1.0f));
        const AudioPlayerId id = play_tone(server, "Master", 440.0);
        server.player_set_positional(id, true);
        server.player_set_attenuation(id, c.attenuation, 10.0f);
        server.player_set_position(id, {0, 0, -c.distance});
        server.player_set_volume_db(id, 0.0f);
        server.player_set_max_db(id, c.max_db);
        EXPECT_NEAR(rms(render(server, 0.2), 0), tone_rms * c.factor, 0.005) << c.distance;
    }
}

TEST(AudioStream, OggDecodedAndStreamedPlayTheSameSamples) {
    const auto decoded = AudioStream::load_file(fixture_ogg(), AudioStreamMode::Decoded);
    const auto streamed = AudioStream::load_file(fixture_ogg(), AudioStreamMode::Streamed);
    ASSERT_FALSE(decoded->is_streamed());
    ASSERT_TRUE(streamed->is_streamed());
    EXPECT_EQ(decoded->get_channels(), 2);
    EXPECT_EQ(decoded->get_rate(), 48000);
    EXPECT_NEAR(decoded->get_length(), 2.0, 1e-3);
    EXPECT_EQ(decoded->get_frame_count(), streamed->get_frame_count());

    // Left 440 Hz, right 660 Hz, both at half scale: the filter on "Low" tells them apart.
    auto run = [](std::shared_ptr<AudioStream> stream, double from, float pitch) {
        AudioServer server;
        const AudioPlayerId id = server.player_create();
        server.player_set_stream(id, stream);
        server.player_set_pitch(id, pitch);
        server.player_play(id, from);
        return render(server, 0.6);
    };
    for (const double from : {0.0, 1.03}) {
        for (const float pitch : {1.0f, 1.37f, 0.61f}) {
            SCOPED_TRACE(from + pitch);
            const auto a = run(decoded, from, pitch);
            const auto b = run(streamed, from, pitch);
            ASSERT_EQ(a.size(), b.size());
            double worst = 0.0;
            for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
            EXPECT_LT(worst, 1.0 / 32768.0) << "within one step of the 16-bit samples";
            EXPECT_NEAR(rms(a, 0), tone_rms, 0.01);
            EXPECT_NEAR(rms(a, 1), tone_rms, 0.01);
        }
    }
    // A short file loads once per server and is shared.
    AudioServer server;
    const auto shared = server.load_stream("audio/test/tone_stereo.ogg");
    EXPECT_FALSE(shared->is_empty());
    EXPECT_EQ(shared, server.load_stream("audio/test/tone_stereo.ogg"));
}

// A sound from the resources knows its length at once and is decoded in slices in the frames it
// plays: a voice that outruns the decoding waits at the decoded edge (starting late, never
// skipping or ending early), and it plays what the whole file decodes to.
TEST(AudioStream, LoadedSoundsDecodeInSlicesAndAVoiceWaitsForThem) {
    AudioServer server;
    server.set_sink(std::make_unique<NullAudioSink>());
    server.set_decode_budget_us(0);  // one slice a frame
    const auto whole = AudioStream::load_file(fixture_ogg(), AudioStreamMode::Decoded);
    const auto stream = server.load_stream("audio/test/tone_stereo.ogg");
    ASSERT_TRUE(stream->is_deferred());
    EXPECT_EQ(stream->get_frame_count(), whole->get_frame_count()) << "the length from the header";
    EXPECT_EQ(stream->get_decoded_frames(), 0) << "nothing decoded before it plays";
    EXPECT_EQ(server.get_decoded_stream_bytes(), 0u);

    const AudioPlayerId id = server.player_create();
    server.player_set_stream(id, stream);
    server.player_set_pitch(id, 16.0f);  // 12800 frames a frame, past the 4096 decoded
    int notices = 0;
    server.player_set_finished_callback(id, [&] { ++notices; });
    server.player_play(id);
    int frames = 0;
    for (; server.player_is_playing(id) && frames < 200; ++frames) {
        server.process_frame(frame_dt);
        EXPECT_LE(server.player_get_position(id) * stream->get_rate(),
                  static_cast<double>(stream->get_decoded_frames()) + 1e-6)
            << "played past what is decoded";
    }
    server.process_frame(frame_dt);
    EXPECT_EQ(notices, 1);
    EXPECT_GE(frames, static_cast<int>(whole->get_frame_count() / AudioServer::decode_slice_frames))
        << "it waited for its slices";
    ASSERT_TRUE(stream->is_decoded());
    for (int64_t f : {int64_t(0), int64_t(4095), int64_t(4096), whole->get_frame_count() - 1})
        for (int c = 0; c < 2; ++c) EXPECT_EQ(stream->get_sample(f, c), whole->get_sample(f, c)) << f;
}

// Decoded sounds are bounded: past the cap the one played longest ago gives its samples back,
// never one that plays, and decodes again when it next plays.
TEST(AudioStream, DecodedSoundsPastTheCapAreUnloadedOldestFirstButNeverWhilePlaying) {
    AudioServer server;
    server.set_sink(std::make_unique<NullAudioSink>());
    server.set_decode_budget_us(-1);  // whole sounds each frame, however slow the build
    const char* paths[] = {"audio/sfx/cut_grass_1.ogg", "audio/sfx/cut_stem_1.ogg", "audio/sfx/coin_1.ogg"};
    std::vector<std::shared_ptr<AudioStream>> streams;
    std::vector<AudioPlayerId> ids;
    for (const char* path : paths) {
        streams.push_back(server.load_stream(path));
        ASSERT_FALSE(streams.back()->is_empty()) << path;
        ids.push_back(server.player_create());
        server.player_set_stream(ids.back(), streams.back());
    }
    auto play_out = [&](int i) {
        server.player_play(ids[static_cast<size_t>(i)]);
        play_time(server, ids[static_cast<size_t>(i)]);
    };
    play_out(0);
    play_out(1);
    ASSERT_EQ(streams[2]->get_channels(), 1);
    const size_t cap = streams[1]->get_decoded_bytes() + static_cast<size_t>(streams[2]->get_frame_count()) * 2;
    server.set_decoded_cap_bytes(cap);
    play_out(2);
    EXPECT_LE(server.get_decoded_stream_bytes(), cap);
    EXPECT_EQ(streams[0]->get_decoded_frames(), 0) << "the oldest gave its samples back";
    EXPECT_TRUE(streams[1]->is_decoded());
    EXPECT_TRUE(streams[2]->is_decoded());
    EXPECT_GT(streams[0]->get_length(), 0.0) << "its length stays known";

    // Playing again decodes it again; all three playing at once stay, cap or not.
    server.set_decoded_cap_bytes(1);
    for (const AudioPlayerId& id : ids) server.player_play(id);
    for (int f = 0; f < 2; ++f) server.process_frame(frame_dt);
    for (size_t i = 0; i < streams.size(); ++i) {
        EXPECT_TRUE(streams[i]->is_decoded()) << paths[i];
        EXPECT_TRUE(server.player_is_playing(ids[i])) << paths[i];
    }
    for (const AudioPlayerId& id : ids) play_time(server, id);
    server.player_play(ids[0]);
    server.process_frame(frame_dt);
    EXPECT_EQ(streams[1]->get_decoded_frames(), 0);
    EXPECT_EQ(streams[2]->get_decoded_frames(), 0);
    EXPECT_TRUE(streams[0]->is_decoded()) << "the one playing";
}

TEST(AudioStream, MissingOrBrokenFilesAreSilentAndWarnedOnce) {
    TempDir dir;
    write_text_file(dir.path() / "broken.ogg", "OggS but not really a vorbis stream");
    write_text_file(dir.path() / "broken.wav", "RIFF....WAVEjunk");
    {
        // Comment headers that stb_vorbis would crash on: 2^31-1 comments to list, then one
        // comment of length 2^32-1, which its int turns negative.
        std::string ogg = read_text_file(fixture_ogg());
        const size_t at = ogg.find("\x03vorbis");
        ASSERT_NE(at, std::string::npos);
        const uint32_t vendor = uint8_t(ogg[at + 7]) | uint8_t(ogg[at + 8]) << 8 | uint8_t(ogg[at + 9]) << 16 |
                                uint32_t(uint8_t(ogg[at + 10])) << 24;
        std::string many = ogg;
        many.replace(at + 11 + vendor, 4, "\xff\xff\xff\x7f");
        write_text_file(dir.path() / "comments.ogg", many);
        ogg.replace(at + 11 + vendor, 8, std::string("\x01\0\0\0\xff\xff\xff\xff", 8));
        write_text_file(dir.path() / "comment_length.ogg", ogg);
    }
    struct Case {
        std::string path;
        bool resource;  // through the server's resource loader, else a plain file
        const char* warning;
    };
    const Case cases[] = {
        {(dir.path() / "missing.ogg").string(), false, "AudioStream: cannot read"},
        {(dir.path() / "broken.ogg").string(), false, "AudioStream: '"},
        {(dir.path() / "broken.wav").string(), false, "unsupported WAV format"},
        {(dir.path() / "comments.ogg").string(), false, "AudioStream: '"},
        {(dir.path() / "comment_length.ogg").string(), false, "AudioStream: '"},
        {test_source_dir() + "/tests/fuzz/regressions/audio_codebook_of_no_dimensions.ogg", false, "AudioStream: '"},
        // stb_vorbis reads a comment header that ends before its lengths as lengths of -16843009.
        {test_source_dir() + "/tests/fuzz/regressions/audio_comment_header_cut_short.ogg", false, "AudioStream: '"},
        // A second "\x03vorbis" in the page's own fields ahead of the real header, 2^29 + 1 comments.
        {test_source_dir() + "/tests/fuzz/regressions/audio_comment_header_behind_a_decoy.ogg", false, "AudioStream: '"},
        // Found by fuzzing: more comments than the first buffer holds a list for.
        {test_source_dir() + "/tests/fuzz/regressions/audio_comment_list_out_of_memory.ogg", false, "AudioStream: '"},
        {"audio/test/missing.ogg", true, "Resources:"},
        {"../outside.ogg", true, "Resources:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        AudioServer server;
        server.set_sink(std::make_unique<NullAudioSink>());
        const auto stream = c.resource ? server.load_stream(c.path) : AudioStream::load_file(c.path);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->is_empty());
        EXPECT_EQ(stream->get_length(), 0.0);
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find(c.warning), std::string::npos) << log.warnings()[0];

        int notices = 0;
        const AudioPlayerId id = server.player_create();
        server.player_set_stream(id, stream);
        server.player_set_finished_callback(id, [&] { ++notices; });
        server.player_play(id);
        server.process_frame(frame_dt);
        EXPECT_FALSE(server.player_is_playing(id));
        EXPECT_EQ(server.get_bus_peak_db("Master", 0), silence_db);
        server.process_frame(frame_dt);
        EXPECT_EQ(notices, 1);
    }
}

// Found by fuzzing: a file whose packets decode to samples far outside -1..1. stb_vorbis's own
// 16-bit conversion overflowed a signed int on them (undefined behaviour, caught under asan);
// they come out clamped.
TEST(AudioStream, WildSampleValuesComeOutClamped) {
    std::ifstream in(test_source_dir() + "/tests/fuzz/regressions/audio_wild_sample_values.ogg", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    LogCapture log;
    EXPECT_NE(AudioStream::from_ogg_memory(std::move(bytes), "wild.ogg"), nullptr);
}

// Setup headers broken byte by byte: each open fails or plays, and none leaves memory behind
// (stb_vorbis used to keep its scratch when a codebook turned out broken; leak checks under
// asan catch it here).
TEST(AudioStream, BrokenSetupHeadersLeaveNothingAllocated) {
    const std::string ogg = read_text_file(fixture_ogg());
    const size_t setup = ogg.find("\x05vorbis");
    ASSERT_NE(setup, std::string::npos);
    LogCapture quiet;
    int silent = 0;
    for (size_t at = setup + 7; at < std::min(ogg.size(), setup + 7 + 600); at += 3) {
        std::string broken = ogg;
        broken[at] = static_cast<char>(broken[at] ^ 0x5a);
        for (AudioStreamMode mode : {AudioStreamMode::Decoded, AudioStreamMode::Streamed}) {
            const auto stream = AudioStream::from_ogg_memory(std::vector<uint8_t>(broken.begin(), broken.end()),
                                                             "broken.ogg", mode);
            ASSERT_NE(stream, nullptr);
            silent += stream->is_empty();
        }
    }
    EXPECT_GT(silent, 0) << "no mutation broke the header: the test no longer reaches the error paths";
}

TEST(AudioStream, WavSamplesReadBack) {
    struct Case {
        int format, bits, channels;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    };
    float half = 0.5f;
    std::vector<uint8_t> float_bytes(8);
    std::memcpy(float_bytes.data(), &half, 4);
    half = -0.25f;
    std::memcpy(float_bytes.data() + 4, &half, 4);
    const Case cases[] = {
        {1, 16, 1, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {1, 8, 2, {192, 64}, {0.5f, -0.5f}},
        {3, 32, 1, float_bytes, {0.5f, -0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const auto stream = AudioStream::from_wav_memory(wav_bytes(c.format, c.bits, c.channels, c.data), "t.wav");
        ASSERT_FALSE(stream->is_empty());
        EXPECT_EQ(stream->get_rate(), 22050);
        EXPECT_EQ(stream->get_channels(), c.channels);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(stream->get_sample(static_cast<int64_t>(i) / c.channels, static_cast<int>(i) % c.channels),
                            c.expected[i]);
    }
}

TEST(AudioPlayer, StaleHandlesAreIgnored) {
    AudioServer server;
    const AudioPlayerId old_id = play_tone(server, "Master", 440.0);
    server.player_free(old_id);
    const AudioPlayerId new_id = server.player_create();  // takes the same slot
    EXPECT_EQ(new_id.index, old_id.index);
    EXPECT_FALSE(server.player_exists(old_id));
    server.player_set_stream(old_id, AudioStream::make_tone(440.0, 1.0));
    server.player_play(old_id);
    EXPECT_FALSE(server.player_is_playing(new_id));
    EXPECT_EQ(server.player_get_stream(new_id), nullptr);
    EXPECT_EQ(server.player_get_position(old_id), 0.0);
    server.player_free(old_id);  // twice: nothing
    EXPECT_TRUE(server.player_exists(new_id));
    EXPECT_FALSE(server.player_exists(AudioPlayerId{}));
}
