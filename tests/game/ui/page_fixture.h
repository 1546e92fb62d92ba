// page_fixture.h: a phone-shaped interface tree with an app-wide `Run` at a fixed UTC time,
// on the simulated clock, and a finger that taps a control where it lies on screen, for the
// menu pages' tests.
#pragma once
#include <memory>

#include "engine/core/clock.h"
#include "engine/input/input_event.h"
#include "game/meta/run_state.h"
#include "tests/game/ui/ui_fixture.h"

// 2026-07-05 21:59:30 UTC: 2 h 0 min 30 s before the next daily.
constexpr long long PAGE_NOW = 1783288770;

struct PageFixture : UiFixture {
    RunState* run = nullptr;
    explicit PageFixture(glm::ivec2 window = {1080, 1920}, bool with_run = true) : UiFixture(window) {
        clocks::use_simulated_time(1.7e9);
        if (!with_run) return;
        run = tree.add_app_object(std::make_unique<RunState>());
        run->now_override = PAGE_NOW;
    }
    ~PageFixture() { clocks::use_real_time(); }

    // A finger down and up on the centre of the control as laid out now; a later tap on the
    // same button comes after its debounce.
    void tap(const Control* c) {
        ASSERT_NE(c, nullptr);
        ui->layout();
        const CanvasRect r = c->get_global_rect();
        const glm::vec2 at = ui->view_to_window(r.position + r.size * 0.5f);
        clocks::advance_simulated(1.0);
        ui->handle_event(InputEvent::touch(0, at, true));
        ui->handle_event(InputEvent::touch(0, at, false));
    }
};
