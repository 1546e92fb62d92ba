// ui_gallery.h: the interface layer's example scene, built from its public headers only, in
// the order a page makes its calls: a layer, a backdrop, a column of panels (one with a polygon tail), buttons in each
// state, wrapped, cut and outlined Russian text, a picture and a control that draws every
// canvas primitive. `buryanoboy --headless --ui-gallery --grab 2:gallery.png` shows it.
// Main thread only.
#pragma once
#include <memory>
#include <string>

class Node;

// `res_root`: the resource root the font is read from (fonts/game.ttf).
std::unique_ptr<Node> make_ui_gallery(const std::string& res_root);
