// node.h: Node, the unit of the scene tree: a name, a parent, owned children, groups, a
// per-frame hook, and the lifecycle hooks.
// Ownership: a node owns its children (std::unique_ptr); add_child() takes one and returns a
// plain pointer. get_parent() and get_tree() are back-pointers, valid while attached.
// Lifecycle order: on_enter_tree parent before children; on_ready children before parent,
// once per node; on_exit_tree children before parent (last child first).
// Per node, entering runs: on_enter_tree, tree_entered, the tree's node_added, the parent's
// child_entered_tree, then the children. Leaving runs (after the children): on_exit_tree,
// tree_exiting, the tree's node_removed, the parent's child_exiting_tree.
// Removal: queue_free() deletes the node (and its subtree) at the end of the frame; never
// delete a node while the tree is walked. Processing is off until set_process(true).
// Main thread only. Left out: node duplication, packed-scene ownership, physics process.
#pragma once
#include "engine/core/object.h"
#include "engine/core/signal.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class SceneTree;
class Tween;

class Node : public Object {
public:
    // Inherit takes the parent's mode (the root counts as Pausable). Pausable stops while the
    // tree is paused; Always runs regardless; Disabled never processes.
    enum class ProcessMode { Inherit, Pausable, Always, Disabled };

    Node();
    explicit Node(std::string name);
    ~Node() override;

    const char* get_class_name() const override { return "Node"; }

    // --- names and paths ---
    // Names are unique among siblings: a taken name gets a number ("Weed2", then higher ones;
    // numbers are not reused). '/' and ':' and the names "." and ".." are not allowed (a
    // warning and a cleaned name).
    void set_name(std::string_view name);
    const std::string& get_name() const { return name_; }
    // "/root/Main/Hud" inside the tree; outside it, the same walk from the topmost ancestor.
    std::string get_path() const;
    // "A/B" (relative), "..", ".", "/root/A" (absolute, inside the tree). nullptr when missing.
    Node* get_node(std::string_view path) const;
    template <class T>
    T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node(path));
    }
    bool has_node(std::string_view path) const { return get_node(path) != nullptr; }
    // Depth-first, tree order; nullptr when missing.
    Node* find_child(std::string_view name, bool recursive = true) const;
    template <class T>
    T* find_child_of_type(bool recursive = true) const {
        for (const auto& child : children_) {
            if (T* hit = dynamic_cast<T*>(child.get())) return hit;
            if (recursive)
                if (T* hit = child->template find_child_of_type<T>(true)) return hit;
        }
        return nullptr;
    }
    // By get_class_name() (exact class, not subclasses); depth-first, tree order.
    Node* find_child_by_class(std::string_view class_name, bool recursive = true) const;
    std::vector<Node*> find_children_by_class(std::string_view class_name, bool recursive = true) const;

    // --- children ---
    // Takes ownership; the child must have no parent. Enters the tree now if this node is in it
    // (not while this node is leaving: a child added by an exit hook stays outside).
    template <class T>
    T* add_child(std::unique_ptr<T> child) {
        static_assert(std::is_base_of_v<Node, T>, "add_child takes nodes");
        T* raw = child.get();
        add_child_node(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    template <class T, class... A>
    T* make_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Detaches (running the exit hooks if in the tree) and hands ownership back; nullptr if
    // `child` is not a child of this node. Destroying the result while the tree is being walked
    // is unsafe: prefer queue_free.
    std::unique_ptr<Node> remove_child(Node* child);
    Node* get_parent() const { return parent_; }
    int get_child_count() const { return static_cast<int>(children_.size()); }
    Node* get_child(int index) const;  // negative counts from the end; nullptr out of range
    void move_child(Node* child, int index);
    int get_index() const;  // -1 without a parent
    bool is_ancestor_of(const Node* node) const;

    // --- lifetime ---
    // Deleted at the end of the current frame (or of the first frame after entering a tree).
    void queue_free();
    bool is_queued_for_deletion() const { return queued_for_deletion_; }

    // --- tree ---
    SceneTree* get_tree() const { return tree_; }
    bool is_inside_tree() const { return tree_ != nullptr; }
    bool is_ready() const { return ready_; }

    // Kinds that the interface's walks test for every node, set by their constructors (a
    // bit test in place of a dynamic_cast).
    static constexpr uint8_t kind_control = 1, kind_canvas_layer = 2;
    uint8_t get_node_kind() const { return node_kind_; }

    // --- processing ---
    void set_process(bool enabled);
    bool is_processing() const { return process_; }
    // Lower runs first; equal priorities keep tree order.
    void set_process_priority(int priority);
    int get_process_priority() const { return process_priority_; }
    void set_process_mode(ProcessMode mode) { process_mode_ = mode; }
    ProcessMode get_process_mode() const { return process_mode_; }
    // True when this node would run now: in the tree, not Disabled, and not held by the pause.
    bool can_process() const;

    // --- groups ---
    void add_to_group(std::string_view group);
    void remove_from_group(std::string_view group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string>& get_groups() const { return groups_; }

    // A tween bound to this node: it pauses with the node and is killed when the node leaves
    // the tree. Needs the node to be in the tree (nullptr and a warning otherwise). The tree
    // owns it; hold it as Handle<Tween> past the current frame.
    Tween* create_tween();

    // Queues fn on the tree's deferred calls (end of frame); outside the tree calls it now.
    bool defer_call(std::function<void()> fn) override;

    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> ready_signal;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;

protected:
    uint8_t node_kind_ = 0;
    virtual void on_enter_tree() {}
    virtual void on_ready() {}
    virtual void on_exit_tree() {}
    // `delta`: scaled seconds since the last frame (real seconds: get_tree()->get_real_delta()).
    virtual void on_process(double /*delta*/) {}
    // For engine base classes (Node3D, Control): run just before on_enter_tree and just after
    // on_exit_tree, so a subclass overriding those hooks can't skip the base's bookkeeping.
    virtual void enter_tree_internal() {}
    virtual void exit_tree_internal() {}
    // After move_child changed the order of this node's children.
    virtual void children_reordered() {}

private:
    friend class SceneTree;
    friend class Tween;

    void add_child_node(std::unique_ptr<Node> child);
    std::string unique_child_name(std::string_view wanted, const Node* except) const;
    Node* child_by_name(std::string_view name) const;
    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();
    ProcessMode effective_process_mode() const;

    std::string name_;
    Node* parent_ = nullptr;
    SceneTree* tree_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    // Children by name, kept once a node has many (a street of weeds): names stay unique and
    // lookups stay cheap without a scan.
    std::unique_ptr<std::unordered_map<std::string, Node*>> name_index_;
    std::vector<std::string> groups_;
    int process_priority_ = 0;
    ProcessMode process_mode_ = ProcessMode::Inherit;
    bool process_ = false;
    bool ready_ = false;
    bool queued_for_deletion_ = false;
    bool exiting_ = false;  // inside propagate_exit: children added now stay out of the tree
    mutable int name_counter_ = 1;  // suffix for the next clashing child name
    int bound_tweens_ = 0;  // tweens made by create_tween still alive (skip the scan when 0)
};
