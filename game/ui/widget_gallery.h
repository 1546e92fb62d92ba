// widget_gallery.h: the game's interface kit on one page, for looking at it: a page column
// with headings, body text and buttons in every palette colour (one disabled), a tab row, a
// split of star rows beside the find icons with their names, and over it a charging and a
// ready charge ring and a live swipe trail. `buryanoboy --headless --widget-gallery --size
// 1920x1080 --grab 60:widgets.png` shows it. Main thread only.
#pragma once
#include <memory>

class Node;

std::unique_ptr<Node> make_widget_gallery();
