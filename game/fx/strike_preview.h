// strike_preview.h: the strike feedback seen from the walker's eye, for looking at it with the
// driver: a swing through a nettle and a burdock by the real slicer (its flashes, hitstop,
// shake and pollen), two sap drops at once, the burdock leaf from 1.0 s and the fluff veil
// from 3.5 s of real time:
//   buryanoboy --headless --frames 240 --grab 17:/tmp/flash.png --grab 100:/tmp/leaf.png
//     --grab 225:/tmp/veil.png -- --strike-preview      (one line)
#pragma once
#include <memory>

class Node;

std::unique_ptr<Node> make_strike_preview();
