// stick_rig_preview.h: a scene for looking at the hands and the stick with the driver: the
// street preview's world with the walker standing still, and one scripted swing:
//   buryanoboy --headless --frames 60 --grab 38:/tmp/swing.png -- --stick-preview
//     [--swipe left|right|down|up] [--swing-at S] [--lefty] [--taped] [--stub] [--break-at S]
// The swipe runs across the view at the stick's reach (left: right to left, the default),
// starting at --swing-at seconds (0.5) with the day's lead 0.1 s and pass 0.07 s. Not part
// of the game: any user argument "--stick-preview" shows it in place of the main scene.
#pragma once
#include <string>
#include <vector>

#include "engine/core/node.h"

class StickRig;
class StreetPreview;

class StickRigPreview : public Node {
public:
    struct Options {
        std::string swipe = "left";
        double swing_at = 0.5;   // s
        double break_at = -1.0;  // s; negative: no break
        bool lefty = false;
        bool taped = false;
        bool stub = false;
    };
    // Options from the user arguments; a bad value warns "StickRigPreview: ..." and keeps
    // the default.
    static Options options_from_args(const std::vector<std::string>& args);

    explicit StickRigPreview(Options options);
    const char* get_class_name() const override { return "StickRigPreview"; }
    StickRig* get_rig() const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void swing_();

    Options options_;
    StreetPreview* street_ = nullptr;  // our child
    double time_ = 0.0;
    bool swung_ = false;
    bool broken_ = false;
};
