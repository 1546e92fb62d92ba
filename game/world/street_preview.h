// street_preview.h: a small scene for looking at the street alone: the day world built from its
// prefab (a straight dacha street, the grass, the motes) under the day's sky at one progress (0
// morning, 0.6 the evening key, 1 late evening), and the walker from its prefab strolling down
// the footpath at a steady pace so that the chunks stream in; the frames are the walker's own
// view. Not part of the game: `buryanoboy --headless --grab 60:street.png -- --street-preview
// --progress 0.6 --theme river` (any user argument "--street-preview") shows it in place of the
// main scene; `--theme` sets the street's theme at once before the walk (dacha without one).
// The prefabs come from the tree's scene registry, registered here when the game has not.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

class DayWorld;
class DaySky;
class Street;
class WalkRig;

class StreetPreview : public Node {
public:
    static constexpr float walk_speed = 1.4f;  // metres a second along −z

    explicit StreetPreview(double progress = 0.0);
    const char* get_class_name() const override { return "StreetPreview"; }
    // The value after "--progress" (0 without one; a bad one warns and gives 0).
    static double progress_from_args(const std::vector<std::string>& args);
    // A preview at the arguments' --progress and --theme (an unknown theme warns, and the
    // street stays dacha).
    static std::unique_ptr<StreetPreview> from_args(const std::vector<std::string>& args);
    std::string theme;  // set at once when the preview enters the tree; empty keeps the start theme
    // Built when the preview enters the tree; nullptr before.
    DayWorld* get_world() const { return world_; }
    WalkRig* get_walker() const { return walker_; }
    Street* get_street() const;
    DaySky* get_sky() const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    double progress_ = 0.0;
    DayWorld* world_ = nullptr;  // our child
    WalkRig* walker_ = nullptr;  // the world's child
};
