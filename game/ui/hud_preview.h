// hud_preview.h: a scene for looking at the HUD over a walked story day: the director day
// preview with its HUD, and a fixed script of run-state events on top (a streak of cuts that
// nearly fills the rage meter, soda and tar, a found stick, a spoken line, a burn), so that
// frame grabs show every gauge, a banner, the speech bubble and a stamp. Not part of the
// game: `buryanoboy --headless --size 1080x1920 --frames 200 --grab 150:/tmp/hud.png --
// --hud-preview [day|zen|daily]` shows it in place of the main scene.
#pragma once
#include <string>

#include "engine/core/node.h"

class DirectorDayPreview;

class HudPreview : public Node {
public:
    explicit HudPreview(std::string mode = "day");
    const char* get_class_name() const override { return "HudPreview"; }

protected:
    void on_ready() override;
    void on_process(double delta) override;

private:
    std::string mode_;
    DirectorDayPreview* day_ = nullptr;
    double clock_ = 0.0;
    int step_ = 0;
};
