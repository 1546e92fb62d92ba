// clock.h: the game's clocks. Monotonic milliseconds and microseconds since start, the wall
// clock in unix seconds, and UTC calendar helpers.
// Real runs read the system clocks. A headless run switches to simulated time: the driver
// advances it by the fixed delta each frame, and the wall clock starts at a settable date, so
// timed input and daily dates are the same on every machine. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace clocks {

uint64_t ticks_msec();
uint64_t ticks_usec();
// Seconds since 1970-01-01 UTC (fractional in simulated time).
double unix_time();

// Simulated time: from now on the clocks read `start_unix` plus the advanced time.
void use_simulated_time(double start_unix);
bool is_simulated();
void advance_simulated(double seconds);
// Back to the system clocks (tests call this to undo use_simulated_time).
void use_real_time();

struct DateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;  // 0 = Sunday; 1970-01-01 was a Thursday
};

DateTime utc_from_unix(int64_t unix_seconds);
int64_t unix_from_utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// "2026-12-31" of a moment, and "YYYY-MM-DDTHH:MM:SSZ" parsed (nullopt when malformed).
std::string date_key(int64_t unix_seconds);
std::optional<int64_t> parse_iso_utc(std::string_view text);
// Days since 1970-01-01 for a date key "YYYY-MM-DD" (nullopt when malformed).
std::optional<int64_t> day_number(std::string_view date_key);

}  // namespace clocks
