// fx_preview.h: a frame of every burst kind and two floating words from the app-wide `Fx`,
// for looking at the effects with the driver:
//   buryanoboy --headless --frames 10 --grab 6:/tmp/fx.png -- --fx-preview
// From the left: juice (thrown sideways, as along a swing), leaves, fluff, pollen, sparks,
// dust and chips, each at strength 1 over its name; every burst fires again each 1.2 s.
#pragma once
#include <memory>

class Node;

std::unique_ptr<Node> make_fx_preview();
