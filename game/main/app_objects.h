// app_objects.h: make_app_objects, the one start-up function of the app-wide objects, each
// a child of the tree's root under its fixed name, in this order: Run, Voice, Fx, Juice,
// Sfx, Prewarm, then the telemetry node "Telemetry" (the sound bank looks `Voice` up when it
// enters, so Voice comes first; the telemetry's play watcher looks `Run` up when it starts).
// The game's entry point calls it before the main scene is added; scenario tests call the
// same function. An object whose name is already taken is left as it is. Main thread only.
#pragma once
#include <memory>

class Node;
class SceneTree;

void make_app_objects(SceneTree& tree);

// The game's shader programs begun (when a render server is up), the app-wide objects, the
// game's scenes registered (once) and the main scene "scenes/main" made: what the game starts
// with, and what scenario tests boot.
std::unique_ptr<Node> make_main_screen(SceneTree& tree);
