// street_preview.h: a small scene for looking at the street alone: a straight dacha street
// under the day's sky at one progress (0 morning, 0.6 the evening key, 1 late evening), the
// camera at eye height walking down the footpath at a steady pace so that the chunks stream
// in. Not part of the game: `buryanoboy --headless --grab 60:street.png -- --street-preview
// --progress 0.6` (any user argument "--street-preview") shows it in place of the main scene.
#pragma once
#include <string>
#include <vector>

#include "engine/core/node.h"

class Camera3D;
class DaySky;
class Street;

class StreetPreview : public Node {
public:
    static constexpr float walk_speed = 1.4f;  // metres a second along −z
    static constexpr float eye_height = 1.55f;

    explicit StreetPreview(double progress = 0.0);
    const char* get_class_name() const override { return "StreetPreview"; }
    // The value after "--progress" (0 without one; a bad one warns and gives 0).
    static double progress_from_args(const std::vector<std::string>& args);
    Street* get_street() const { return street_; }
    DaySky* get_sky() const { return sky_; }
    float get_walked() const { return walked_; }

protected:
    void on_process(double delta) override;

private:
    void place_camera();

    Street* street_ = nullptr;
    DaySky* sky_ = nullptr;
    Camera3D* camera_ = nullptr;
    float walked_ = 0.0f;
};
