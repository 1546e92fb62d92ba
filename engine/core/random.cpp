#include "engine/core/random.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {
constexpr uint64_t pcg_multiplier = 6364136223846793005ULL;
constexpr uint64_t pcg_increment = 1442695040888963407ULL;  // one fixed stream for every generator

// The seed chain of a replayed run; its own generator, so global_random() keeps its sequence.
struct ReplayChain {
    bool on = false;
    Random source;
};

ReplayChain& replay_chain() {
    static ReplayChain chain;
    return chain;
}
}  // namespace

void Random::set_replay_seed(uint64_t seed) {
    // Mixed so the chain does not start where global_random() does for the same run seed.
    replay_chain() = {true, Random(seed ^ 0x9e3779b97f4a7c15ULL)};
}

void Random::clear_replay_seed() { replay_chain().on = false; }

bool Random::is_replaying() { return replay_chain().on; }

void Random::set_seed(uint64_t seed) {
    // The reference pcg32_srandom_r: step, add the seed, step.
    seed_ = seed;
    state_ = 0;
    next_u32();
    state_ += seed;
    next_u32();
}

uint64_t Random::randomize() {
    uint64_t seed = 0;
    if (ReplayChain& chain = replay_chain(); chain.on) {
        const uint64_t high = chain.source.next_u32();
        seed = (high << 32) | chain.source.next_u32();
    } else {
        std::random_device device;
        seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    set_seed(seed);
    return seed;
}

uint32_t Random::next_u32() {
    const uint64_t old = state_;
    state_ = old * pcg_multiplier + pcg_increment;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int64_t Random::randi_range(int64_t lo, int64_t hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1u;
    if (span == 0) return lo;  // the whole 64-bit range cannot be asked of a 32-bit generator
    if (span > 0xffffffffULL) {
        const uint64_t wide = (static_cast<uint64_t>(next_u32()) << 32) | next_u32();
        return lo + static_cast<int64_t>(wide % span);
    }
    // Rejection keeps the draw unbiased: drop the top remainder of the 32-bit range.
    const uint32_t bound = static_cast<uint32_t>(span);
    const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    for (;;) {
        const uint32_t r = next_u32();
        if (r >= threshold) return lo + static_cast<int64_t>(r % bound);
    }
}

double Random::randf() { return static_cast<double>(next_u32() >> 8) * (1.0 / 16777216.0); }

double Random::randf_range(double a, double b) { return a + (b - a) * randf(); }

double Random::randfn(double mean, double deviation) {
    // 1 - u keeps the logarithm's argument in (0, 1].
    const double u1 = 1.0 - randf();
    const double u2 = randf();
    return mean + deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

Random& global_random() {
    static Random r;
    return r;
}
