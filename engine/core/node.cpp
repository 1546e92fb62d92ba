/*
 * Keeps sibling names, path lookup and child ownership, and runs the walks that call the enter,
 * ready and exit hooks. Attaching to a node inside the tree first enters the whole new subtree,
 * then readies it; detaching runs the exit walk before ownership is handed back. Hooks may change
 * the tree during these walks, so the walks copy child lists or recheck bounds, parents and tree
 * pointers as they go. Removing or moving a child, or changing a node's processing flag or
 * priority, marks the tree's process list dirty.
 */
#include "engine/core/node.h"

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

#include <algorithm>

namespace {

// Names may not hold path characters; "." and ".." would read as path steps.
std::string clean_name(std::string_view wanted) {
    std::string name(wanted);
    bool changed = false;
    for (char& ch : name)
        if (ch == '/' || ch == ':') {
            ch = '_';
            changed = true;
        }
    if (name == "." || name == "..") {
        name = "_";
        changed = true;
    }
    if (changed)
        log_warning(str_printf("Node: name '%.*s' has path characters; using '%s'", static_cast<int>(wanted.size()),
                               wanted.data(), name.c_str()));
    return name;
}

// Below this many children a scan beats hashing.
constexpr size_t name_index_threshold = 16;

std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Empty parts are dropped, so "A//B/" reads as A, B. The views point into the caller's
        // text and must not outlive it.
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

Node::Node() = default;

// An empty name stays empty until add_child_node fills in the class name; a virtual call here
// would still reach Node's own get_class_name.
Node::Node(std::string name) : name_(clean_name(name)) {}

Node::~Node() {
    // A node still in a tree here was dropped by its owner without leaving first (only the
    // tree itself does that, after running the exit hooks); children go last child first.
    while (!children_.empty()) {
        // The child is taken out of the list before it is destroyed, so children_ never holds a
        // node whose destructor is running.
        std::unique_ptr<Node> child = std::move(children_.back());
        children_.pop_back();
        child->parent_ = nullptr;
        child.reset();
    }
}

void Node::set_name(std::string_view name) {
    std::string cleaned = clean_name(name);
    if (cleaned.empty()) cleaned = get_class_name();
    // Passing this as the exception keeps a node that is given its own name from clashing with
    // itself and gaining a number.
    if (parent_ != nullptr) cleaned = parent_->unique_child_name(cleaned, this);
    if (parent_ != nullptr && parent_->name_index_ && cleaned != name_) {
        // The entry is keyed by the old name, so it has to go before name_ is overwritten.
        parent_->name_index_->erase(name_);
        parent_->name_index_->emplace(cleaned, this);
    }
    name_ = std::move(cleaned);
}

std::string Node::get_path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n != nullptr; n = n->parent_) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += '/';
        path += (*it)->name_;
    }
    return path;
}

Node* Node::child_by_name(std::string_view name) const {
    if (name_index_) {
        auto it = name_index_->find(std::string(name));
        return it == name_index_->end() ? nullptr : it->second;
    }
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

Node* Node::get_node(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* at = this;
    std::vector<std::string_view> parts = split_path(path);
    size_t first = 0;
    if (path.front() == '/') {
        if (tree_ == nullptr) return nullptr;
        at = tree_->get_root();
        // An absolute path must name the root first: "/root/A" splits into root and A, and the
        // walk then starts at index 1.
        if (parts.empty() || parts[0] != at->name_) return nullptr;
        first = 1;
    }
    for (size_t i = first; i < parts.size() && at != nullptr; ++i) {
        if (parts[i] == ".") continue;
        // Stepping above the topmost node gives null, which ends the loop and becomes the result.
        at = parts[i] == ".." ? at->parent_ : at->child_by_name(parts[i]);
    }
    return const_cast<Node*>(at);
}

Node* Node::find_child(std::string_view name, bool recursive) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        // Each child's subtree is searched before the next sibling, so a deeper match under the
        // first child beats a direct child further on.
        if (recursive)
            if (Node* hit = child->find_child(name, true)) return hit;
    }
    return nullptr;
}

Node* Node::find_child_by_class(std::string_view class_name, bool recursive) const {
    for (const auto& child : children_) {
        if (class_name == child->get_class_name()) return child.get();
        if (recursive)
            if (Node* hit = child->find_child_by_class(class_name, true)) return hit;
    }
    return nullptr;
}

std::vector<Node*> Node::find_children_by_class(std::string_view class_name, bool recursive) const {
    std::vector<Node*> found;
    for (const auto& child : children_) {
        if (class_name == child->get_class_name()) found.push_back(child.get());
        if (recursive) {
            std::vector<Node*> deeper = child->find_children_by_class(class_name, true);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
    }
    return found;
}

std::string Node::unique_child_name(std::string_view wanted, const Node* except) const {
    auto taken = [&](std::string_view name) {
        if (name_index_) {
            auto it = name_index_->find(std::string(name));
            return it != name_index_->end() && it->second != except;
        }
        for (const auto& child : children_)
            if (child.get() != except && child->name_ == name) return true;
        return false;
    };
    if (!taken(wanted)) return std::string(wanted);
    // One counter per parent keeps adding many same-named children linear (each try scans once).
    for (;;) {
        std::string candidate(wanted);
        // The counter starts at 1, is raised before use and is shared by all names: under a new
        // parent a second Weed becomes Weed2, a third Weed3, and a Rock that clashes next becomes
        // Rock4.
        candidate += std::to_string(++name_counter_);
        if (!taken(candidate)) return candidate;
    }
}

void Node::add_child_node(std::unique_ptr<Node> child) {
    assert(child != nullptr && "add_child: null child");
    assert(child->parent_ == nullptr && "add_child: the child already has a parent");
    assert(child.get() != this && !child->is_ancestor_of(this) && "add_child: would make a cycle");
    Node* raw = child.get();
    if (raw->name_.empty()) raw->name_ = raw->get_class_name();
    // Made unique before the child joins children_, so the scan can't meet the child itself.
    raw->name_ = unique_child_name(raw->name_, nullptr);
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (name_index_) {
        name_index_->emplace(raw->name_, raw);
    } else if (children_.size() >= name_index_threshold) {
        // Built when the sixteenth child arrives; that child is already in children_, so the loop
        // covers it too. The index is then kept even if the count falls.
        name_index_ = std::make_unique<std::unordered_map<std::string, Node*>>();
        for (const auto& c : children_) name_index_->emplace(c->name_, c.get());
    }
    if (tree_ != nullptr && !exiting_) {
        raw->propagate_enter(tree_);
        // The whole subtree has entered before any of it is readied. A hook may have detached raw
        // meanwhile, hence the check.
        if (raw->parent_ == this && raw->tree_ != nullptr) raw->propagate_ready();
    }
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    if (child == nullptr || child->parent_ != this) return nullptr;
    // Runs while the child is still attached, so its exit hooks can reach both parent and tree.
    if (child->tree_ != nullptr) child->propagate_exit();
    // The exit hooks may have moved it already.
    if (child->parent_ != this) return nullptr;
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    assert(it != children_.end());
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    if (name_index_) name_index_->erase(owned->name_);
    owned->parent_ = nullptr;
    if (tree_ != nullptr) tree_->process_list_dirty_ = true;
    return owned;
}

Node* Node::get_child(int index) const {
    const int count = get_child_count();
    // With 3 children, -1 becomes 2, while -4 becomes -1 and is refused below.
    if (index < 0) index += count;
    if (index < 0 || index >= count) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

void Node::move_child(Node* child, int index) {
    if (child == nullptr || child->parent_ != this) return;
    const int count = get_child_count();
    if (index < 0) index += count;
    // Unlike in get_child, an index out of range is pulled to the nearest end.
    index = std::clamp(index, 0, count - 1);
    const int from = child->get_index();
    if (from == index) return;
    std::unique_ptr<Node> owned = std::move(children_[static_cast<size_t>(from)]);
    children_.erase(children_.begin() + from);
    // The index is the final position, counted after the erase: moving A to 2 in A, B, C gives B,
    // C, A.
    children_.insert(children_.begin() + index, std::move(owned));
    if (tree_ != nullptr) tree_->process_list_dirty_ = true;
    children_reordered();
}

int Node::get_index() const {
    if (parent_ == nullptr) return -1;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return -1;
}

bool Node::is_ancestor_of(const Node* node) const {
    // Starts at the parent, so a node is not its own ancestor; add_child_node tests that case
    // separately.
    for (const Node* n = node ? node->parent_ : nullptr; n != nullptr; n = n->parent_)
        if (n == this) return true;
    return false;
}

void Node::queue_free() {
    if (queued_for_deletion_) return;
    queued_for_deletion_ = true;
    if (tree_ != nullptr) tree_->queue_delete(this);
}

void Node::set_process(bool enabled) {
    if (process_ == enabled) return;
    process_ = enabled;
    if (tree_ != nullptr) tree_->process_list_dirty_ = true;
}

void Node::set_process_priority(int priority) {
    if (process_priority_ == priority) return;
    process_priority_ = priority;
    if (tree_ != nullptr) tree_->process_list_dirty_ = true;
}

Node::ProcessMode Node::effective_process_mode() const {
    // The nearest explicit mode wins, so an Always node under a Disabled parent still counts as
    // Always.
    for (const Node* n = this; n != nullptr; n = n->parent_)
        if (n->process_mode_ != ProcessMode::Inherit) return n->process_mode_;
    return ProcessMode::Pausable;
}

bool Node::can_process() const {
    if (tree_ == nullptr) return false;
    switch (effective_process_mode()) {
        case ProcessMode::Always: return true;
        case ProcessMode::Disabled: return false;
        default: return !tree_->is_paused();
    }
}

void Node::add_to_group(std::string_view group) {
    if (group.empty() || is_in_group(group)) return;
    groups_.emplace_back(group);
    if (tree_ != nullptr) tree_->group_add(groups_.back(), this);
}

void Node::remove_from_group(std::string_view group) {
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end()) return;
    // The tree is told first, because the name passed to it is the string that the erase destroys.
    if (tree_ != nullptr) tree_->group_remove(*it, this);
    groups_.erase(it);
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

Tween* Node::create_tween() {
    if (tree_ == nullptr) {
        log_warning(str_printf("Node: create_tween on '%s' outside the tree", name_.c_str()));
        return nullptr;
    }
    return tree_->make_tween(this);
}

bool Node::defer_call(std::function<void()> fn) {
    // False tells the caller that fn was neither queued nor run.
    if (tree_ == nullptr) return false;
    tree_->call_deferred(std::move(fn));
    return true;
}

void Node::propagate_enter(SceneTree* tree) {
    tree_ = tree;
    tree->on_node_entered(this);
    enter_tree_internal();
    on_enter_tree();
    if (tree_ == nullptr) return;  // a hook took it out again
    tree_entered.emit();
    if (tree_ == nullptr) return;
    tree->node_added.emit(this);
    if (parent_ != nullptr) parent_->child_entered_tree.emit(this);
    // Children added or removed by the hooks above are handled by add/remove_child.
    std::vector<Node*> kids;
    kids.reserve(children_.size());
    for (const auto& child : children_) kids.push_back(child.get());
    // Children that add_child already brought in have their tree_ set and are skipped, so their
    // enter hooks don't run twice.
    for (Node* child : kids)
        if (tree_ != nullptr && child->parent_ == this && child->tree_ == nullptr) child->propagate_enter(tree);
}

void Node::propagate_ready() {
    std::vector<Node*> kids;
    kids.reserve(children_.size());
    for (const auto& child : children_) kids.push_back(child.get());
    // Runs even when this node is ready already: if it left and came back, children added in
    // between still need their first on_ready.
    for (Node* child : kids)
        if (child->parent_ == this && child->tree_ != nullptr) child->propagate_ready();
    if (ready_ || tree_ == nullptr) return;
    // Set before the hook, so a nested ready walk during on_ready can't run it again.
    ready_ = true;
    on_ready();
    ready_signal.emit();
}

void Node::propagate_exit() {
    SceneTree* tree = tree_;
    // Stops add_child_node from entering children that exit hooks attach to this node.
    exiting_ = true;
    for (size_t i = children_.size(); i-- > 0;) {
        // With 5 children, if the hooks at index 4 remove two, index 3 is past the end and the
        // walk resumes at 2.
        if (i >= children_.size()) continue;  // a hook removed several
        Node* child = children_[i].get();
        if (child->tree_ != nullptr) child->propagate_exit();
    }
    on_exit_tree();
    exit_tree_internal();
    tree_exiting.emit();
    tree->node_removed.emit(this);
    if (parent_ != nullptr) parent_->child_exiting_tree.emit(this);
    tree->on_node_exiting(this);
    // Cleared only now, so the hooks and signals above could still use the tree.
    tree_ = nullptr;
    exiting_ = false;
}
