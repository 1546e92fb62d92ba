// ui_fixture.h: a scene tree with the interface root and the game font, for layout, text and
// routing tests and for the game's widgets and pages (tests/game/ui includes it). No GL.
#pragma once
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/ui/font.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_support.h"

inline std::shared_ptr<Font> game_font() {
    static std::shared_ptr<Font> font = Font::load(test_res_dir() + "/fonts/game.ttf");
    return font;
}

struct UiFixture {
    SceneTree tree;
    UiRoot* ui = nullptr;
    explicit UiFixture(glm::ivec2 window = {1080, 1920}) {
        Theme::set_default_font(game_font());
        ui = tree.add_app_object(std::make_unique<UiRoot>());
        ui->set_window_size(window);
    }
    template <class T, class... A>
    T* add(A&&... args) {
        return tree.get_root()->make_child<T>(std::forward<A>(args)...);
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree.process_frame(dt);
    }
};
