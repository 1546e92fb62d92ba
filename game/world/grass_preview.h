// grass_preview.h: a scene for looking at the grass with the driver: the street preview's walk
// (--progress, --theme as there) with the hands swinging across the view every 0.9 s, left and
// right in turn, and each swing mowing the grass along its points as an air cut (0.22 m) once
// its lead is over, the way the day run cuts through the day world:
//   buryanoboy --headless --frames 240 --grab 200:/tmp/mow.png -- --grass-preview
// The swaths stay behind on the verge as the walk goes on. Not part of the game: any user
// argument "--grass-preview" shows it in place of the main scene.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"

class StreetPreview;

class GrassPreview : public Node {
public:
    static constexpr double SWING_EVERY = 0.9;  // s
    static constexpr double LEAD = 0.1;         // s before the cut lands, as the day's strikes
    static constexpr float AIR_CUT = 0.22f;     // m

    static std::unique_ptr<GrassPreview> from_args(const std::vector<std::string>& args);
    explicit GrassPreview(std::unique_ptr<StreetPreview> street);
    const char* get_class_name() const override { return "GrassPreview"; }
    StreetPreview* get_street() const { return street_; }
    int get_swings() const { return swings_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void swing_();

    std::unique_ptr<StreetPreview> pending_;
    StreetPreview* street_ = nullptr;  // our child
    double time_ = 0.0;
    double next_swing_ = 0.5;
    double cut_at_ = -1.0;  // when the last swing's cut lands; negative: none pending
    std::vector<glm::vec3> points_;
    int swings_ = 0;
};
