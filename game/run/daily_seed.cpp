/*
 * Mixes a date's day number into a repeatable seed below 2147483647; days before 1970 count as day
 * 0, which gives 40499.
 */
#include "game/run/daily_seed.h"

#include <algorithm>

#include "engine/core/clock.h"

int64_t daily_seed(std::string_view date_key) {
    const int64_t n = std::max<int64_t>(0, clocks::day_number(date_key).value_or(0));
    constexpr int64_t modulus = 2147483647;
    const int64_t mixed = (n * 2654435761LL + 40503) % modulus;
    return (mixed ^ (mixed >> 13)) % modulus;
}
