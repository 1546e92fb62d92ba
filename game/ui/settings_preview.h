// settings_preview.h: the settings page alone, open on one of its views, for looking at it:
// `buryanoboy --headless --settings-preview [game|sound|screen|about|licence N] --size
// 1080x1920 --grab 30:settings.png`. It gives the page a run state of its own (no profile is
// read or written) with a few settings moved off their defaults. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

class Node;

// `args` are the user arguments; the word after --settings-preview picks the view.
std::unique_ptr<Node> make_settings_preview(const std::vector<std::string>& args);
