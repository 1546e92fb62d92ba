/*
 * Offers one event to a tree's receivers until one marks it handled. route_input_to_tree()
 * collects handles first, then walks them backwards, while set_input_handled() and
 * is_input_handled() work on the top flag of a shared stack; outside a delivery the stack is empty
 * and they do nothing or return false.
 */
#include "engine/input/input_router.h"

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"
#include "engine/input/input_receiver.h"

namespace {

// Nested routing (a receiver that injects an event) keeps its own flag per level.
std::vector<bool>& handled_stack() {
    static std::vector<bool> stack;
    return stack;
}

// Lists a parent before its children, so the reverse walk reaches children first.
void collect(Node* node, std::vector<Handle<Node>>& out) {
    if (dynamic_cast<InputReceiver*>(node)) out.emplace_back(node);
    for (int i = 0; i < node->get_child_count(); ++i) collect(node->get_child(i), out);
}

}  // namespace

void set_input_handled() {
    auto& stack = handled_stack();
    if (!stack.empty()) stack.back() = true;
}

bool is_input_handled() {
    const auto& stack = handled_stack();
    return !stack.empty() && stack.back();
}

bool route_input_to_tree(SceneTree& tree, const InputEvent& event) {
    std::vector<Handle<Node>> order;
    collect(tree.get_root(), order);
    auto& stack = handled_stack();
    stack.push_back(false);
    for (auto it = order.rbegin(); it != order.rend() && !stack.back(); ++it) {
        Node* node = it->get();
        // Checked at delivery time, since an earlier receiver may have freed, queued or paused
        // this node.
        if (!node || node->is_queued_for_deletion() || !node->can_process()) continue;
        dynamic_cast<InputReceiver*>(node)->on_input(event);
    }
    const bool handled = stack.back();
    stack.pop_back();
    return handled;
}
