// street_preview.h: a small scene for looking at the street alone: a straight dacha street
// under a low morning sun with fog and the morning tint, the camera at eye height walking
// down the footpath at a steady pace so that the chunks stream in. Not part of the game:
// `buryanoboy --headless --grab 60:street.png -- --street-preview` (any user argument
// "--street-preview") shows it in place of the main scene.
#pragma once
#include "engine/core/node.h"

class Camera3D;
class Street;

class StreetPreview : public Node {
public:
    static constexpr float walk_speed = 1.4f;  // metres a second along −z
    static constexpr float eye_height = 1.55f;

    StreetPreview();
    const char* get_class_name() const override { return "StreetPreview"; }
    Street* get_street() const { return street_; }
    float get_walked() const { return walked_; }

protected:
    void on_process(double delta) override;

private:
    void place_camera();

    Street* street_ = nullptr;
    Camera3D* camera_ = nullptr;
    float walked_ = 0.0f;
};
