// street_draws.h: the draw words of the street's scenery builders, each one generator step:
// U a uniform real, I a uniform whole number (both ends included), pick an entry of a table by
// a raw 32-bit draw modulo its size. Only the street builders include this.
#pragma once
#include <vector>

#include "engine/core/random.h"

namespace street_draws {

inline float U(Random& rng, float a, float b) { return static_cast<float>(rng.randf_range(a, b)); }
inline float U(Random& rng) { return static_cast<float>(rng.randf()); }
inline int I(Random& rng, int a, int b) { return static_cast<int>(rng.randi_range(a, b)); }
template <class T>
const T& pick(Random& rng, const std::vector<T>& table) {
    return table[rng.next_u32() % table.size()];
}

}  // namespace street_draws
