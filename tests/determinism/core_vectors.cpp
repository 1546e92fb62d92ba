// Prints the seeded generator's and the stable hash's output for a table of seeds, one line
// each. The same text must come from the desktop build and from the wasm under node: a day's
// layout depends on it.
#include <cstdio>
#include <string>

#include "engine/core/random.h"
#include "engine/core/stable_hash.h"

int main() {
    const unsigned long long seeds[] = {0ULL, 1ULL, 42ULL, 1985ULL, 20260601ULL, 0xffffffffffffffffULL};
    for (unsigned long long seed : seeds) {
        Random r(seed);
        std::printf("seed %llu:", seed);
        for (int i = 0; i < 3; ++i) std::printf(" u%u", r.next_u32());
        for (int i = 0; i < 3; ++i) std::printf(" i%lld", static_cast<long long>(r.randi_range(-5, 17)));
        for (int i = 0; i < 3; ++i) std::printf(" f%.9f", r.randf());
        // Two draws in one call would be evaluated in a compiler's own order: sequence them.
        const double ranged = r.randf_range(2.5, 7.25);
        const double normal = r.randfn(1.0, 0.5);
        std::printf(" r%.9f n%.9f\n", ranged, normal);
    }
    const std::string tag = "director";
    std::printf("hash empty %llu\n", static_cast<unsigned long long>(stable_hash({})));
    std::printf("hash day %llu\n", static_cast<unsigned long long>(stable_hash({12345, 3, 1})));
    std::printf("hash part %llu\n", static_cast<unsigned long long>(stable_hash({12345, 3, 1, 2})));
    std::printf("hash text %llu\n", static_cast<unsigned long long>(stable_hash({12345, 3, tag})));
    std::printf("hash cyr %llu\n", static_cast<unsigned long long>(stable_hash({1985, "landmark", "Сельпо"})));
    std::printf("hash real %llu\n", static_cast<unsigned long long>(stable_hash({0.5, -0.0, 1985})));
    std::printf("hash32 %u\n", stable_hash32({1985, "junction", "n3"}));
    return 0;
}
