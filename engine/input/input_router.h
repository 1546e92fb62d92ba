// input_router.h: delivers one input event to the tree's InputReceiver nodes (see
// input_receiver.h for the order and the handled flag). The App routes every event the
// Input object parses through here. Main thread only.
#pragma once

class SceneTree;
struct InputEvent;

// Returns true when a receiver handled the event.
bool route_input_to_tree(SceneTree& tree, const InputEvent& event);
