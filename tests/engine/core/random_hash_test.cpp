// The generator and the hash seed every day: their numbers are a stored contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/stable_hash.h"

// Checks that random sequences can be replayed, that draws stay within their bounds and spread as
// expected, and that hashes tell different inputs apart. Generators replay from an equal seed,
// from a saved state, or from a process-wide replay seed that decides what randomize picks. That
// last one is shared by all generators, so the test that sets it also clears it.
TEST(Random, EqualSeedsReplayAndStatesRestore) {
    // Equal seeds replay, different seeds differ; the recorded values live in the
    // determinism golden file, which every target is checked against.
    Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.next_u32();
        EXPECT_EQ(x, b.next_u32());
        if (i == 0) {
            EXPECT_NE(x, c.next_u32());
        }
    }
    Random r(42);
    const uint64_t state = r.get_state();
    const uint32_t first = r.next_u32();
    r.set_state(state);
    EXPECT_EQ(r.next_u32(), first) << "a restored state replays the sequence";
}

TEST(Random, ARunSeedMakesRandomizeReplayAndEntropyComesBackAfter) {
    auto chain = [](uint64_t run_seed) {
        // Setting the replay seed restarts the series, even with the same value. That is why two
        // chains from 1985 match.
        Random::set_replay_seed(run_seed);
        std::vector<uint64_t> seeds;
        for (int i = 0; i < 4; ++i) {
            Random r;
            seeds.push_back(r.randomize());
            EXPECT_EQ(r.get_seed(), seeds.back());
        }
        return seeds;
    };
    const std::vector<uint64_t> first = chain(1985);
    EXPECT_EQ(chain(1985), first);
    EXPECT_NE(chain(1986), first);
    EXPECT_EQ(std::set<uint64_t>(first.begin(), first.end()).size(), first.size()) << "each generator its own seed";
    // Without this, the generators below and in later tests would keep drawing replayed seeds.
    Random::clear_replay_seed();
    EXPECT_FALSE(Random::is_replaying());
    Random a, b;
    EXPECT_NE(a.randomize(), b.randomize()) << "a normal play seeds from entropy";
    EXPECT_NE(a.randomize(), first[0]);
}

TEST(Random, RangesStayInsideTheirBoundsAndCoverThem) {
    struct Case {
        int64_t lo, hi;
    };
    // Reversed bounds are accepted and mean the same range. The last row spans six billion values,
    // more than 32 bits can hold.
    const Case cases[] = {{0, 0}, {-5, 17}, {17, -5}, {0, 1}, {-3000000000LL, 3000000000LL}};
    Random r(7);
    for (const Case& c : cases) {
        const int64_t lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        std::set<int64_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const int64_t v = r.randi_range(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        // Coverage is checked only for narrow ranges: -5..17 has 23 values, and 2000 draws reach
        // them all. The widest range could never be covered. The fixed seed gives the same draws
        // on each run.
        if (hi - lo < 30) {
            EXPECT_EQ(static_cast<int64_t>(seen.size()), hi - lo + 1) << lo << ".." << hi;
        }
    }
    double sum = 0.0, sq = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        const double n = r.randfn(2.0, 0.5);
        sum += n;
        sq += (n - 2.0) * (n - 2.0);
    }
    // With a deviation of 0.5, the mean of 20000 draws typically strays by about 0.0035, so 0.02
    // leaves ample room.
    EXPECT_NEAR(sum / 20000, 2.0, 0.02);
    EXPECT_NEAR(std::sqrt(sq / 20000), 0.5, 0.02);
}

TEST(StableHash, DistinguishesKindsOrderAndLength) {
    EXPECT_EQ(stable_hash({1985, "landmark", "Сельпо"}), stable_hash({1985, "landmark", "Сельпо"}));
    EXPECT_NE(stable_hash({1, 2}), stable_hash({2, 1}));
    // The kind of a value is hashed along with it, so integer 1, real 1.0 and text "1" all differ.
    EXPECT_NE(stable_hash({1}), stable_hash({1.0}));
    EXPECT_NE(stable_hash({"1"}), stable_hash({1}));
    EXPECT_NE(stable_hash({"ab", "c"}), stable_hash({"a", "bc"})) << "text length is part of the encoding";
    // The two zeros have different bits but compare equal, so they must hash equal.
    EXPECT_EQ(stable_hash({0.0}), stable_hash({-0.0}));
    EXPECT_EQ(stable_hash({size_t{3}}), stable_hash({3})) << "integer types hash alike";
    // With no bytes to mix in, the result is the FNV-1a starting value.
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);  // the published FNV-1a 64 vector
}
