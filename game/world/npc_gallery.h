// npc_gallery.h: a frame of the neighbours for looking at them with the driver, at street
// distance: all nine kinds with their settings in three rows, facing a camera they look at,
//   buryanoboy --headless --frames 90 --grab 80:/tmp/npcs.png -- --npc-gallery
// or one kind on both sides of the road as the walker meets it (`--npc-gallery owner`), or
// all of them along the street preview's walk, under the day's light (`--npc-gallery street
// --progress 0.6`).
// The talkers speak a line and gesture, so lips and arms show. Not part of the game.
#pragma once
#include <memory>
#include <string>

#include "engine/core/node.h"

std::unique_ptr<Node> make_npc_gallery(const std::string& kind = {}, double progress = 0.0);

// The galleries' plain stage under `root`: a sun, a summer sky, a lawn with a sandy path along -z.
void add_gallery_stage(Node& root);
