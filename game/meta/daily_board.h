// daily_board.h: DailyBoard turns the stored daily results into the personal table of the
// last 14 days (today first), the Russian date labels and the countdown to the next daily
// run, for the daily page and the title screen. Class-level functions only; never instanced.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/meta/run_state.h"

struct DailyBoardRow {
    std::string key;    // date key
    std::string label;  // "5 июля"
    bool today = false;
    bool played = false;
    bool best = false;
    DailyRecord record;  // meaningful only when played
};

class DailyBoard {
public:
    static constexpr std::array<std::string_view, 12> MONTHS{
        "января", "февраля", "марта", "апреля", "мая", "июня",
        "июля", "августа", "сентября", "октября", "ноября", "декабря"};

    DailyBoard() = delete;

    // The 14 rows ending with `today` (empty: the run's today); empty without a run state
    // or for an invalid today.
    static std::vector<DailyBoardRow> rows(const RunState* run, std::string_view today = {});
    // "5 июля" for "2025-07-05"; the key itself when it has not three parts.
    static std::string label_of(std::string_view key);
    // "HH:MM:SS", hours not wrapped at 24; negative counts as 0.
    static std::string clock(long long seconds);
    // Where a shared board would take the result; there is none, so it does nothing.
    static void publish_result(std::string_view day_key, const DailyRecord& record);
};
