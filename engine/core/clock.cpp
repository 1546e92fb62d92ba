/*
 * Serves every clock read from one shared state, which either follows the system clocks or holds a
 * simulated start and elapsed time. Switching to simulated time must come before advancing it,
 * since the switch zeroes the elapsed seconds. The calendar half keeps no state: it turns dates
 * into day counts from 1970 and back by integer arithmetic, and the text parsers check their
 * fields before converting.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <cstdio>

namespace clocks {

namespace {

struct ClockState {
    // Set when state() first runs, so real ticks count from the first use of a clock that needs
    // the state.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool simulated = false;
    double sim_start_unix = 0.0;
    double sim_elapsed = 0.0;  // seconds
};

ClockState& state() {
    static ClockState s;
    return s;
}

// Days from civil (Howard Hinnant's algorithm), proleptic Gregorian.
int64_t days_from_civil(int64_t y, int m, int d) {
    // Years run from March here, so a leap day falls at the end: January 1970 counts as month 10
    // of 1969.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool valid_date(int y, int m, int d) {
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days_in[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

uint64_t ticks_usec() {
    const ClockState& s = state();
    if (s.simulated) return static_cast<uint64_t>(s.sim_elapsed * 1e6);
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - s.start).count());
}

uint64_t ticks_msec() { return ticks_usec() / 1000; }

double unix_time() {
    const ClockState& s = state();
    if (s.simulated) return s.sim_start_unix + s.sim_elapsed;
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void use_simulated_time(double start_unix) {
    ClockState& s = state();
    s.simulated = true;
    s.sim_start_unix = start_unix;
    s.sim_elapsed = 0.0;
}

bool is_simulated() { return state().simulated; }

void advance_simulated(double seconds) {
    // Zero, negative and NaN steps are dropped, so simulated time never runs backwards between
    // resets.
    if (seconds > 0.0) state().sim_elapsed += seconds;
}

void use_real_time() { state().simulated = false; }

DateTime utc_from_unix(int64_t t) {
    // Rounds down, also before 1970, so secs stays in 0..86399: t = -1 gives day -1 and 23:59:59.
    int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    int64_t secs = t - days * 86400;
    DateTime out;
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    // The remainder can be as low as -6; adding 11 (4 + 7) keeps the sum positive.
    out.weekday = static_cast<int>(((days % 7) + 11) % 7);  // day 0 was a Thursday (4)
    // Civil from days (Hinnant).
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365, which keeps the year within 0..399 of its
    // era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
    return out;
}

int64_t unix_from_utc(int year, int month, int day, int hour, int minute, int second) {
    return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string date_key(int64_t unix_seconds) {
    const DateTime d = utc_from_unix(unix_seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year % 10000, d.month, d.day);
    return buf;
}

std::optional<int64_t> parse_iso_utc(std::string_view text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail = 0;
    const std::string t(text);
    const int n = std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    const bool date_only = n == 3 && t.size() == 10;
    const bool full = n == 7 && tail == 'Z' && t.size() == 20;
    if (!date_only && !full) return std::nullopt;
    // Second 60 is let through for leap seconds and carries into the next minute.
    if (!valid_date(y, mo, d) || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    return unix_from_utc(y, mo, d, h, mi, s);
}

std::optional<int64_t> day_number(std::string_view key) {
    int y, m, d;
    const std::string t(key);
    if (t.size() != 10 || std::sscanf(t.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return std::nullopt;
    // Scanning accepts short fields, so the dash positions are checked too: "2026-1-031" has ten
    // characters but fails at t[7].
    if (t[4] != '-' || t[7] != '-' || !valid_date(y, m, d)) return std::nullopt;
    return days_from_civil(y, m, d);
}

}  // namespace clocks
