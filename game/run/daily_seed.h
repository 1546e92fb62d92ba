// daily_seed.h: the seed of a daily run from its UTC date key ("2025-07-05"), the same for
// every player on that date. A pure function; the run state's daily seed is this one.
// An invalid key counts as day 0 (1970-01-01). The result is never negative.
#pragma once
#include <cstdint>
#include <string_view>

int64_t daily_seed(std::string_view date_key);
