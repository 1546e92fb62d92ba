// scene_tree.h: SceneTree, the running tree: the root node, the frame step, pause and time
// scale, deferred calls, groups, tweens and one-shot timers, and the app-wide objects.
// One frame (process_frame): on_process of every processing node (priority, then tree order;
// pausable ones skipped while paused), then timers, then tweens, then deferred calls (in
// order, including ones queued by them), then the nodes queued for deletion.
// Time: the scaled delta is real_delta * time scale and is what on_process, timers and tweens
// get unless they ask for real time; get_process_time() sums the scaled deltas.
// App-wide objects (`Run`, `Voice`, `Fx`, ...) are children of the root under fixed names, made
// once at startup. The tree owns its tweens and timers; callers hold them as Handle<T> past the
// frame that made them. Main thread only.
#pragma once
#include "engine/core/node.h"
#include "engine/core/scene_registry.h"
#include "engine/core/signal.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <map>
#include <vector>

class Tween;

// A one-shot countdown made by SceneTree::create_timer; the tree frees it after `timeout`.
class SceneTreeTimer : public Object {
public:
    const char* get_class_name() const override { return "SceneTreeTimer"; }
    double get_time_left() const { return time_left_; }
    void set_time_left(double seconds) { time_left_ = seconds; }
    Signal<> timeout;

private:
    friend class SceneTree;
    double time_left_ = 0.0;
    bool process_always_ = false;
    bool ignore_time_scale_ = false;
};

class SceneTree {
public:
    SceneTree();
    // Takes the whole tree out (exit hooks run) and frees it.
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // The root, named "root": its path is "/root".
    Node* get_root() const { return root_.get(); }

    // --- app-wide objects ---
    // Adds under the root by the node's own name (which must be set); returns the node, or
    // nullptr with a warning when that name is taken (the node is then dropped).
    template <class T>
    T* add_app_object(std::unique_ptr<T> object) {
        T* raw = object.get();
        return add_app_object_node(std::unique_ptr<Node>(std::move(object))) ? raw : nullptr;
    }
    // nullptr when missing or of another type; callers skip what is missing.
    template <class T>
    T* get_app_object(std::string_view name) const {
        return dynamic_cast<T*>(root_->child_by_name(name));
    }

    // --- frame ---
    // One frame of `real_delta` seconds (negative counts as 0). Not re-entrant: a call from
    // inside a frame is ignored with a warning.
    void process_frame(double real_delta);
    void set_paused(bool paused) { paused_ = paused; }
    bool is_paused() const { return paused_; }
    // Global time scale (hitstop, slow motion); negative counts as 0.
    void set_time_scale(double scale);
    double get_time_scale() const { return time_scale_; }
    uint64_t get_frame_count() const { return frame_count_; }
    double get_process_time() const { return process_time_; }  // scaled seconds so far
    double get_real_time() const { return real_time_; }        // real seconds so far
    double get_delta() const { return delta_; }                // this frame's scaled delta
    double get_real_delta() const { return real_delta_; }      // this frame's real delta

    // Runs fn at the end of this frame (after processing), in queue order.
    void call_deferred(std::function<void()> fn);

    // --- groups ---
    // A copy of the members inside the tree, in the order they joined.
    std::vector<Node*> get_nodes_in_group(std::string_view group) const;
    Node* get_first_node_in_group(std::string_view group) const;
    bool has_group(std::string_view group) const;
    int get_group_count(std::string_view group) const;
    // Calls fn on each member of a snapshot; members destroyed or gone from the group by then
    // are skipped.
    void call_group(std::string_view group, const std::function<void(Node*)>& fn);

    // --- tweens and timers ---
    // An unbound tween (not tied to a node's pause or life). Owned by the tree.
    Tween* create_tween();
    // A one-shot timer; fires `timeout` after `seconds` (scaled unless ignore_time_scale).
    // process_always: keeps counting while paused.
    SceneTreeTimer* create_timer(double seconds, bool process_always = false, bool ignore_time_scale = false);
    int get_tween_count() const { return static_cast<int>(tweens_.size()); }

    SceneRegistry& get_scenes() { return scenes_; }

    // Watchers: every node entering (after its on_enter_tree) or leaving (after its on_exit_tree).
    Signal<Node*> node_added;
    Signal<Node*> node_removed;
    // Emitted at the start of each frame, before any node runs, with the scaled delta.
    Signal<double> process_started;

private:
    friend class Node;
    friend class Tween;

    bool add_app_object_node(std::unique_ptr<Node> object);
    void on_node_entered(Node* node);
    void on_node_exiting(Node* node);
    void group_add(const std::string& group, Node* node);
    void group_remove(const std::string& group, Node* node);
    void queue_delete(Node* node);
    Tween* make_tween(Node* bound);
    void kill_tweens_bound_to(Node* node);
    void rebuild_process_list();
    void process_nodes();
    void process_timers();
    void process_tweens();
    void flush_deferred();
    void flush_deletes();

    std::unique_ptr<Node> root_;
    bool paused_ = false;
    bool in_frame_ = false;
    double time_scale_ = 1.0;
    uint64_t frame_count_ = 0;
    double process_time_ = 0.0;
    double real_time_ = 0.0;
    double delta_ = 0.0;
    double real_delta_ = 0.0;

    std::vector<std::function<void()>> deferred_;
    std::vector<ObjectId> delete_queue_;
    std::map<std::string, std::vector<Node*>, std::less<>> groups_;
    std::vector<Node*> process_list_;  // rebuilt when dirty
    std::vector<ObjectId> scratch_ids_;
    bool process_list_dirty_ = true;
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<SceneTreeTimer>> timers_;
    SceneRegistry scenes_;
};
