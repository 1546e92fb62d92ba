// map_preview.h: a scene for looking at the village maps: the map page of one kind, or the
// HUD minimap drawn large, over a sample route planned on the shipped village map with a
// sample profile and two meetings. Not part of the game: `buryanoboy --headless --size
// 1080x1920 --frames 30 --grab 20:/tmp/map.png -- --map-preview [profile|preview|day|minimap]`
// shows it in place of the main scene (profile when the kind is missing or unknown).
#pragma once
#include <memory>
#include <string>
#include <vector>

class Node;

std::unique_ptr<Node> make_map_preview(const std::vector<std::string>& args);
