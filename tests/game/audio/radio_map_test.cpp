// The street radios: the loudness law with each kind's dB and masking, the programme and its
// station clocks, planning along the walk (spacing, replay by seed, waiting junctions), the
// meeting radio and re-basing. The map stands alone at the root (no director), ticked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player_3d.h"
#include "engine/scene/node_3d.h"
#include "game/audio/radio_map.h"
#include "tests/game/audio/audio_rig.h"

namespace {

const char* programme = R"({
  "sec": {"news": 10.0, "song": 20.0, "ad": 5.0, "tune_1": 2.0, "tune_2": 3.0, "nofile": 4.0, "zero": 0},
  "stations": {"point": ["news", "zero", "song"], "transistor": ["news", "nofile", "song", "ad"]}
})";

struct MapRig : audio_rig::Rig {
    RadioMap* map = nullptr;
    MapRig()
        : Rig(audio_rig::Files{{"data/radio_1985.json", programme}, {"data/bad.json", "[1, 2]"}, {"audio/radio/news.ogg", "x"}, {"audio/radio/song.ogg", "x"},
               {"audio/radio/ad.ogg", "x"}, {"audio/radio/tune_1.ogg", "x"}, {"audio/radio/tune_2.ogg", "x"}}) {
        RadioMap::set_test_switch(false);
        auto m = std::make_unique<RadioMap>();
        m->set_stream_source(audio_rig::tones({{"audio/radio/news.ogg", 10.0}, {"audio/radio/song.ogg", 20.0}}));
        map = h->tree().get_root()->add_child(std::move(m));
        map->set_process(false);
    }
    void settle(int frames = 200) {
        for (int i = 0; i < frames; ++i) map->tick(0.05);
    }
    double level_of(const std::string& kind) const {
        for (const auto& s : map->get_sources())
            if (s->kind == kind) return s->level;
        return 99.0;
    }
};

TEST(RadioMap, TheLoudnessLawWithEachKindsDb) {
    struct Case {
        const char* what;
        double dist, near, reach, law;
    } cases[] = {
        {"window within near", 3.0, 3.5, 24, 0.0},   {"window at 10 m", 10.0, 3.5, 24, -9.12},
        {"window at 20 m", 20.0, 3.5, 24, -23.0},    {"window at reach", 24.0, 3.5, 24, -80.0},
        {"horn at 30 m", 30.0, 8, 70, -11.48},       {"horn at 60 m", 60.0, 8, 70, -28.52},
    };
    for (const Case& c : cases) EXPECT_NEAR(RadioMap::level_db(c.dist, c.near, c.reach), c.law, 0.05) << c.what;

    MapRig r;
    r.map->add_source("window", glm::vec3(0.0f, 1.6f, -10.0f));
    r.settle();
    EXPECT_NEAR(r.level_of("window"), -12.1, 0.05);
    r.map->speaking = true;  // a voice line is current
    r.settle();
    EXPECT_NEAR(r.level_of("window"), -18.1, 0.05);
    r.map->walker = glm::vec3(0.0f, 0.0f, -20.0f);  // now 10 m behind
    r.settle();
    EXPECT_NEAR(r.level_of("window"), -21.1, 0.05);
}

TEST(RadioMap, MaskingHoldsEveryRadioButTheLoudest20DbBelow) {
    MapRig r;
    r.map->add_source("window", glm::vec3(0.0f, 1.6f, -10.0f));  // -12.1
    r.map->add_source("garage", glm::vec3(0.0f, 1.0f, -20.0f));   // -26.0 on its own
    r.settle();
    EXPECT_NEAR(r.level_of("window"), -12.1, 0.1);
    EXPECT_NEAR(r.level_of("garage"), -32.1, 0.1);
    // Only the window radio counts as heard, loudest first.
    const auto heard = r.map->heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, "window");
    EXPECT_EQ(heard[0].station, "point");
    // Switched off, both fade at 18 dB/s to silence and give up their players.
    r.map->on = false;
    r.map->tick(1.0);
    EXPECT_NEAR(r.level_of("window"), -30.1, 0.1);
    r.settle();
    EXPECT_EQ(r.map->get_player(0)->get_stream(), nullptr);
}

TEST(RadioMap, TheProgrammeAndItsStationClocks) {
    MapRig r;
    ASSERT_EQ(r.map->stations.size(), 2u);
    // Clips without a length or a file are left out; the point station pauses 1.2 s after each
    // clip, the transistor plays tune_1 and tune_2 in turn.
    const RadioStation& point = r.map->stations.at("point");
    ASSERT_EQ(point.entries.size(), 4u);
    EXPECT_EQ(point.entries[1].first, "");
    EXPECT_DOUBLE_EQ(point.entries[1].second, RadioMap::GAP_POINT_SEC);
    EXPECT_DOUBLE_EQ(point.total, 10 + 1.2 + 20 + 1.2);
    const RadioStation& tr = r.map->stations.at("transistor");
    std::vector<std::string> ids;
    for (const auto& e : tr.entries) ids.push_back(e.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"news", "tune_1", "song", "tune_2", "ad", "tune_1"}));

    r.map->stations.at("point").t = 11.0;
    EXPECT_EQ(r.map->station_now("point"), std::make_tuple(std::string(), 1.0, 1));
    r.map->stations.at("point").t = 32.4 + 12.0;  // wraps round
    auto [clip, offset, entry] = r.map->station_now("point");
    EXPECT_EQ(clip, "song");
    EXPECT_NEAR(offset, 0.8, 1e-9);
    EXPECT_EQ(entry, 2);
    EXPECT_EQ(r.map->station_now("nowhere"), std::make_tuple(std::string(), 0.0, -1));

    // A day's reset puts the clocks at the same points for the same seed.
    r.map->reset(77);
    const double t = r.map->stations.at("point").t;
    r.map->reset(78);
    r.map->reset(77);
    EXPECT_DOUBLE_EQ(r.map->stations.at("point").t, t);

    // Two radios of one station play the same clip at the same offset, and the clocks run
    // on the real frame time given.
    r.map->add_source("window", glm::vec3(2.0f, 1.6f, -3.0f));
    r.map->add_source("cabin", glm::vec3(-2.0f, 1.6f, -3.0f));
    r.map->stations.at("point").t = 2.0;
    r.map->tick(0.01, 0.5);
    EXPECT_NEAR(r.map->stations.at("point").t, 2.5, 1e-9);

    EXPECT_FALSE(r.map->load_data("data/bad.json"));
    EXPECT_TRUE(r.map->stations.empty());
}

std::vector<double> walk_radios(MapRig& r, int64_t seed, double metres, bool zen = false) {
    r.map->reset(seed);
    r.map->zen = zen;
    r.map->theme_of = [](double) { return std::string("dacha"); };
    r.map->variant_of = [](int64_t i) { return static_cast<int>(i % 6); };
    std::vector<double> ds;
    size_t seen = 0;
    for (double d = 0.0; d < metres; d += 4.0) {
        r.map->walker = glm::vec3(0.0f, 0.0f, static_cast<float>(-d));
        r.map->tick(0.0);
        const auto& sources = r.map->get_sources();
        for (const auto& s : sources)
            if (std::find(ds.begin(), ds.end(), s->d) == ds.end()) ds.push_back(s->d);
        seen = sources.size();
    }
    (void)seen;
    return ds;
}

TEST(RadioMap, PlanningKeepsItsSpacingAndReplaysBySeed) {
    MapRig r;
    const std::vector<double> a = walk_radios(r, 11, 3000.0);
    ASSERT_GE(a.size(), 10u);
    EXPECT_GE(a.front(), RadioMap::FIRST_M);
    for (size_t i = 1; i < a.size(); ++i) EXPECT_GE(a[i] - a[i - 1], RadioMap::MIN_GAP_M);
    EXPECT_EQ(walk_radios(r, 11, 3000.0), a);
    EXPECT_NE(walk_radios(r, 12, 3000.0), a);

    const std::vector<double> zen = walk_radios(r, 11, 6000.0, true);
    ASSERT_GE(zen.size(), 2u);
    for (size_t i = 1; i < zen.size(); ++i) EXPECT_GE(zen[i] - zen[i - 1], RadioMap::ZEN_GAP_M);
}

TEST(RadioMap, AChunkBehindAnOpenJunctionWaits) {
    MapRig r;
    bool open = true;
    r.map->reset(3);
    r.map->route_chunk = [&open](int64_t i) -> std::optional<RouteChunkInfo> {
        RouteChunkInfo info;
        if (i >= 3 && open) {
            info.pending = true;
            return info;
        }
        if (i == 2) return info;  // junction ground: nothing stands there
        info.theme = "garages";
        info.variant = 5;  // the open garage, chance 0.9
        info.xform.origin = glm::vec3(0.0f, 0.0f, -16.0f * static_cast<float>(i));
        return info;
    };
    r.map->walker = glm::vec3(0.0f, 0.0f, -20.0f);
    r.map->tick(0.0);
    EXPECT_EQ(r.map->planned_to, 3);
    r.map->tick(0.0);
    EXPECT_EQ(r.map->planned_to, 3);
    open = false;
    r.map->tick(0.0);
    EXPECT_EQ(r.map->planned_to, 4);
}

TEST(RadioMap, AMeetingDropsAnUnheardRadioNearbyAndFollowsTheNeighbour) {
    MapRig r;
    Node3D* kiosk = r.h->tree().get_root()->add_child(std::make_unique<Node3D>("Kiosk"));
    kiosk->set_global_position(glm::vec3(-3.0f, 0.0f, -150.0f));
    r.map->add_source("window", glm::vec3(5.0f, 1.6f, -120.0f));  // never heard
    r.map->add_source("garage", glm::vec3(5.0f, 1.0f, -300.0f));  // far away
    r.map->meeting = [kiosk] { return std::make_pair(kiosk, std::string("kiosk")); };
    r.map->tick(0.0);
    ASSERT_EQ(r.map->get_sources().size(), 2u);
    const RadioSource& radio = *r.map->get_sources().back();
    EXPECT_EQ(radio.kind, "kiosk");
    EXPECT_NEAR(radio.pos.x, -3.3f, 1e-5f);  // mirrored to the kiosk's side
    kiosk->set_global_position(glm::vec3(-3.0f, 0.0f, -160.0f));
    r.map->tick(0.0);
    EXPECT_NEAR(r.map->get_sources().back()->d, 160.2, 1e-4);

    // Re-basing moves the radios that follow no neighbour.
    Transform3D shift;
    shift.origin = glm::vec3(10.0f, 0.0f, 0.0f);
    r.map->rebase(shift);
    EXPECT_NEAR(r.map->get_sources().front()->pos.x, 15.0f, 1e-5f);
}

}  // namespace
