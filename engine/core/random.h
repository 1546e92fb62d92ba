// random.h: the one random generator of the game, PCG32 (XSH-RR, 64-bit state, O'Neill 2014).
// Every draw is computed here from integer steps, never through std distributions (they
// differ between standard libraries), so a seed gives the same numbers on desktop and web.
// A Random is a plain value: copy it to fork a sequence. Not thread-safe (nothing here is).
#pragma once
#include <cstdint>

class Random {
public:
    static constexpr uint64_t default_seed = 0x853c49e6748fea9bULL;

    explicit Random(uint64_t seed = default_seed) { set_seed(seed); }

    // Restarts the sequence; equal seeds give equal sequences.
    void set_seed(uint64_t seed);
    uint64_t get_seed() const { return seed_; }
    // Seeds from the system's entropy (crypto source on the web); returns the seed used. In a
    // replayed run (see set_replay_seed) the seed comes from the run's chain instead.
    uint64_t randomize();

    // A run on a fixed clock calls this so every later randomize() takes its seed from one
    // chain started at `seed`: the same run then picks the same lines, sounds and looks. A
    // normal play never calls it and keeps entropy. clear_replay_seed() goes back to entropy.
    static void set_replay_seed(uint64_t seed);
    static void clear_replay_seed();
    static bool is_replaying();

    // The raw state, for saving a generator mid-sequence and restoring it.
    uint64_t get_state() const { return state_; }
    void set_state(uint64_t state) { state_ = state; }

    uint32_t next_u32();
    // Uniform integer in [lo, hi], both inclusive; the bounds may come in either order.
    int64_t randi_range(int64_t lo, int64_t hi);
    // Uniform real in [0, 1), 24 bits of precision, the same float on every target.
    double randf();
    // Uniform real a + (b - a) * randf().
    double randf_range(double a, double b);
    // Normal draw (Box-Muller from two uniforms; no cached second value).
    double randfn(double mean = 0.0, double deviation = 1.0);
    // True with probability p (a uniform draw in [0, 1) below p).
    bool chance(double p) { return randf() < p; }

private:
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
};

// The program's own generator for choices that need no seed (a random flower head, say).
// Seeded once from entropy by the app, or fixed in headless runs so they replay.
Random& global_random();
