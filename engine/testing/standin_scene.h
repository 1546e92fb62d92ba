// standin_scene.h: the scene the game shows until its main screen exists: a lit torus
// turning at a steady rate (StandinDraw), drawn on the App's `drawing` notice.
// On entering the tree it also reads data/selftest_broken.json, a deliberately broken
// file, to show that bad data gives one warning and no abort on every target.
// Adds a "standin" section to the state dump (turn angle, frames drawn, whether GL drew).
#pragma once
#include <memory>

#include "engine/core/node.h"

class StandinDraw;

class StandinScene : public Node {
public:
    static constexpr double turn_rate = 0.9;  // radians a second

    StandinScene();
    ~StandinScene() override;
    const char* get_class_name() const override { return "StandinScene"; }

    double get_angle() const { return angle_; }
    int get_frames_drawn() const { return frames_drawn_; }
    bool is_drawing() const;

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    void draw();

    std::unique_ptr<StandinDraw> gl_;
    double angle_ = 0.0;
    int frames_drawn_ = 0;
    bool selftest_ok_ = false;  // the broken file was refused, as it should be
    int dump_section_ = 0;
};
