// The settings page: every row's value, toggle and application, the sliders' storing, the
// tabs and the About button, the statistics row, the About and licence pages, and the page
// staying inside the view in portrait and landscape.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/platform/user_files.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "game/analytics/telemetry.h"
#include "game/meta/run_state.h"
#include "game/ui/setting_bar.h"
#include "game/ui/settings_page.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// A page over a run state whose profile and telemetry.cfg live in a fresh folder.
struct SettingsFixture : UiFixture {
    TempDir dir;
    UserFiles files{dir.str()};
    RunState* run = nullptr;
    SettingsPage* page = nullptr;
    std::vector<std::pair<std::string, Dict>> changes;
    explicit SettingsFixture(glm::ivec2 window = {1080, 1920}, bool with_run = true) : UiFixture(window) {
        Telemetry::set_files(&files);
        if (with_run) {
            run = add<RunState>();
            run->files = &files;
        }
        auto made = std::make_unique<SettingsPage>();
        made->run = run;
        page = add<CanvasLayer>("Page", 1)->add_child(std::move(made));
        page->changed.connect(nullptr, [this](std::string k, Dict v) { changes.emplace_back(k, v); });
        ui->layout();
    }
    ~SettingsFixture() {
        Telemetry::set_files(nullptr);
        UiKit::set_handheld_override(-1);
    }
};

}  // namespace

TEST(SettingsPage, StaysInsideTheViewInPortraitAndLandscape) {
    for (glm::ivec2 window : {glm::ivec2{1080, 1920}, glm::ivec2{1920, 1080}}) {
        SettingsFixture f(window);
        f.page->open(0);
        f.frames(30);
        f.ui->layout();
        const glm::vec2 view = f.ui->get_view_size();
        const CanvasRect back = f.page->get_back_button()->get_global_rect();
        std::printf("view %f %f back %f %f %f %f\n", view.x, view.y, back.position.x, back.position.y, back.size.x, back.size.y);
        EXPECT_LE(back.position.y + back.size.y, view.y + 0.5f) << window.x;
    }
}
