// signal_log.h: records every RunState signal as one line ("combo_changed(1,1)"), in order,
// so a test can check what was announced and in which order.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/meta/run_state.h"

// Turns the signals of one RunState into text lines for as long as the log lives. The constructor
// hooks a small writer to each signal, hook() files the matching disconnect in undo_, and the
// destructor runs those. They refer to the run's own signals, so the RunState must outlive its
// log.
class SignalLog {
public:
    explicit SignalLog(RunState& run) {
        hook(run.score_changed, [this] { add("score_changed"); });
        hook(run.combo_changed, [this](int c, int m) { add(str("combo_changed(%d,%d)", c, m)); });
        hook(run.burns_changed, [this](int b) { add(str("burns_changed(%d)", b)); });
        hook(run.stick_changed, [this] { add("stick_changed"); });
        hook(run.xp_changed, [this] { add("xp_changed"); });
        hook(run.level_up, [this](int l) { add(str("level_up(%d)", l)); });
        hook(run.buff_changed, [this] { add("buff_changed"); });
        hook(run.day_lost, [this](const std::string& r) { add("day_lost(" + r + ")"); });
        hook(run.rage_started, [this] { add("rage_started"); });
        hook(run.rage_ended, [this] { add("rage_ended"); });
        hook(run.coins_changed, [this] { add("coins_changed"); });
        hook(run.skills_changed, [this] { add("skills_changed"); });
        hook(run.skill_used, [this](const std::string& id) { add("skill_used(" + id + ")"); });
        hook(run.stick_found, [this](const std::string& id, const std::string& how) {
            add("stick_found(" + id + "," + how + ")");
        });
        hook(run.find_taken, [this](const std::string& k) { add("find_taken(" + k + ")"); });
        hook(run.stretch_scored, [this](int i, int s, int c) { add(str("stretch_scored(%d,%d,%d)", i, s, c)); });
        hook(run.belly_ache, [this] { add("belly_ache"); });
        hook(run.plaster_used, [this](int left) { add(str("plaster_used(%d)", left)); });
    }
    ~SignalLog() {
        for (auto& undo : undo_) undo();
    }
    // The writers hold this, so a copy would collect nothing while the signals went on writing to
    // the first log. Deleting the copy also rules out moves.
    SignalLog(const SignalLog&) = delete;
    SignalLog& operator=(const SignalLog&) = delete;

    // The lines since the last take, and forget them.
    std::vector<std::string> take() {
        // The swap hands over the lines and leaves lines_ empty in one step, so the next take
        // starts afresh.
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }
    void clear() { lines_.clear(); }

private:
    template <class... A, class F>
    void hook(Signal<A...>& sig, F fn) {
        // The connection is made without an owner, so its id is kept: it is what ends the
        // connection later.
        const ConnectionId id = sig.connect(nullptr, std::function<void(A...)>(fn));
        undo_.push_back([&sig, id] { sig.disconnect(id); });
    }
    // A format may use fewer than three numbers: "burns_changed(%d)" gets two spare zeros, which
    // printf-style formatting ignores.
    static std::string str(const char* fmt, int a, int b = 0, int c = 0) { return str_printf(fmt, a, b, c); }
    void add(std::string line) { lines_.push_back(std::move(line)); }

    std::vector<std::string> lines_;
    std::vector<std::function<void()>> undo_;
};
