/*
 * Builds the table of recent daily results and formats its date labels and countdown. rows steps
 * back from one day, labels each date through label_of and adds the stored record where that day
 * was played. Nothing is kept between calls.
 */
#include "game/meta/daily_board.h"

#include <algorithm>
#include <charconv>

#include "engine/core/log.h"

std::vector<DailyBoardRow> DailyBoard::rows(const RunState* run, std::string_view today) {
    std::vector<DailyBoardRow> out;
    if (!run) return out;
    const std::string day = today.empty() ? run->today_key() : std::string(today);
    const int number = RunState::day_number(day);
    if (number == -1) return out;
    const std::string best = run->daily_best_key();
    for (int back = 0; back < RunState::DAILY_KEEP_DAYS; ++back) {
        DailyBoardRow row;
        // Counting in day numbers instead of editing the text carries the table across month ends:
        // the row before 2025-07-01 is 2025-06-30.
        row.key = RunState::key_of_day(number - back);
        row.label = label_of(row.key);
        row.today = back == 0;
        if (run->daily_played(row.key)) {
            row.played = true;
            row.best = row.key == best;
            row.record = run->daily_result(row.key);
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::string DailyBoard::label_of(std::string_view key) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t dash = key.find('-', start);
        parts.push_back(key.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (parts.size() != 3) return std::string(key);
    // Parts that are no number read as 0 (the month then clamps to January).
    auto number = [](std::string_view text) {
        int v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    };
    // The clamp keeps the index inside the 12 names: month 13 reads as December.
    const int month = std::clamp(number(parts[1]), 1, 12);
    return str_printf("%d %s", number(parts[2]), std::string(MONTHS[month - 1]).c_str());
}

std::string DailyBoard::clock(long long seconds) {
    const long long s = std::max(0LL, seconds);
    // 3725 gives 01:02:05 and 90000 gives 25:00:00.
    return str_printf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

void DailyBoard::publish_result(std::string_view, const DailyRecord&) {}
