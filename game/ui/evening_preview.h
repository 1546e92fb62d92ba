// evening_preview.h: the evening on its own, for looking at it: a story day 3 closed with two
// found sticks, finds and coins, a level gained, points and a skill pick to spend, played
// through the app-wide Run and Voice and turned to page N (--evening-page N, 0..4; default 0).
// `buryanoboy --headless --evening-preview --evening-page 3 --size 1080x1920 --grab 40:e.png`
// shows the summary on a phone held upright. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

class Node;

std::unique_ptr<Node> make_evening_preview(const std::vector<std::string>& user_args);
