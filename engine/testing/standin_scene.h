// standin_scene.h: the scene the game shows until its main screen exists, built from the
// engine's 3D nodes: a lit torus turning at a steady rate over a ground and a row of posts
// that fade into the fog, under the painted sky, with a billboarded title (Label3D) and a
// green burst of particles every 1.5 s.
// On entering the tree it also reads data/selftest_broken.json, a deliberately broken
// file, to show that bad data gives one warning and no abort on every target. Only the
// tests' resources hold that file (the game never shows the stand-in).
// Adds a "standin" section to the state dump (turn angle, frames drawn, whether GL drew).
#pragma once
#include "engine/core/node.h"
#include "engine/render/render_types.h"

class MeshInstance3D;
class Particles3D;

class StandinScene : public Node {
public:
    static constexpr double turn_rate = 0.9;     // radians a second
    static constexpr double burst_every = 1.5;   // seconds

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
    void build();

    MeshInstance3D* torus_ = nullptr;
    Particles3D* burst_ = nullptr;
    double angle_ = 0.0;
    double since_burst_ = 0.0;
    int frames_drawn_ = 0;
    bool built_ = false;
    bool selftest_ok_ = false;  // the broken file was refused, as it should be
    int dump_section_ = 0;
};
