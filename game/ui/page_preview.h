// page_preview.h: one of the menu pages over the street, filled from a sample profile, for
// looking at it: `buryanoboy --headless --size 1080x1920 --grab 60:title.png -- --page-preview
// title` (pages: title, quit, day_over, daily, pause, pause_home, shed_hero, shed_sticks,
// shed_shop, shed_morning). The sample is written into
// the app-wide `Run` of the preview run, which never loaded a profile and so never saves.
// Not part of the game. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

class Node;

// The preview named after "--page-preview" in `args` (title when the name is missing or
// unknown, after a warning for an unknown one).
std::unique_ptr<Node> make_page_preview(const std::vector<std::string>& args);
