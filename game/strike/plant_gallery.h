// plant_gallery.h: a frame of plain stalks and kind looks for looking at the weed visuals with the driver:
//   buryanoboy --headless --frames 60 --grab 60:/tmp/plants.png -- --plant-gallery
// From the left: whole, cut at 40°, cracked (top hanging), notched, shaking.
#pragma once
#include <memory>

class Node;

std::unique_ptr<Node> make_plant_gallery();
// A nettle and two dandelions (yellow head, white head) cut in the first frames, seen from
// the walker's eye:  buryanoboy --headless --frames 40 --grab 30:/tmp/cut.png -- --cut-preview
std::unique_ptr<Node> make_cut_preview();
