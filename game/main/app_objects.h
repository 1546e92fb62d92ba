// app_objects.h: the one place the app-wide objects are made, at start-up, each under its
// fixed name at the root of the tree (`Fx`, `Juice`, ...). The game's entry calls it before
// the main scene; scenario tests call it too. Unit tests add only the objects they need.
// Call it once per tree: a name already taken keeps its object (add_app_object warns).
// Main thread only.
#pragma once

class SceneTree;

void make_app_objects(SceneTree& tree);
