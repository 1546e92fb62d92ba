// street_preview.h: a small scene for looking at the street alone: the day world built from its
// prefab (a straight dacha street, the grass, the motes) under the day's sky at one progress (0
// morning, 0.6 the evening key, 1 late evening), and the walker from its prefab strolling down
// the footpath at a steady pace so that the chunks stream in; the frames are the walker's own
// view. Not part of the game: `buryanoboy --headless --grab 60:street.png -- --street-preview
// --progress 0.6 --theme river` (any user argument "--street-preview") shows it in place of the
// main scene; `--theme` sets the street's theme at once before the walk (dacha without one).
// `--village NODE` lays the shipped village map instead: the junction at that node and six chunks
// of every street leaving it, with the walker standing still on one of them (the south one when
// there is one; `--arm n|e|s|w` picks another) `--stand M` metres (8) before the junction's
// centre, looking toward it.
// The prefabs come from the tree's scene registry, registered here when the game has not.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/world/village_chunks.h"

class DayWorld;
class DaySky;
class Street;
class VillageMap;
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
    std::string village_node;  // a node of the shipped map to stand at; empty: the straight street
    std::string village_arm;   // the arm to stand on; empty: the south one, else the first
    float village_stand_m = 8.0f;  // from the walker to the junction's centre
    static constexpr int village_depth = 6;          // chunks shown along each street
    // The junction at `node` and up to `depth` chunks of every street leaving it (a street that
    // ends sooner brings the junction at its far end).
    static std::vector<ChunkPlacement> placements_around(const VillageMap& map, const Street& street,
                                                         const std::string& node, int depth);
    // Built when the preview enters the tree; nullptr before.
    DayWorld* get_world() const { return world_; }
    WalkRig* get_walker() const { return walker_; }
    Street* get_street() const;
    DaySky* get_sky() const;

    // Lays the shipped map around `node` and stands the walker before it (as --village does);
    // an unknown node warns and leaves the straight street. Only once the preview is in the tree.
    void stand_at_village(const std::string& node);

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    double progress_ = 0.0;
    DayWorld* world_ = nullptr;  // our child
    WalkRig* walker_ = nullptr;  // the world's child
};
