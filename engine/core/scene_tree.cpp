/*
 * Drives the frame in fixed stages over lists that nodes join through on_node_entered and leave
 * through on_node_exiting. Callbacks run in these stages may add, remove or free nodes, so the
 * stages work on id snapshots, on counts taken up front or on swapped-out queues, and resolve an
 * id just before using it. Freeing queued nodes and erasing dead tweens come last, when the
 * earlier stages have finished their walks.
 */
#include "engine/core/scene_tree.h"

#include "engine/core/log.h"
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>

namespace {

// Deferred calls that keep queueing more would hang the frame; past this many rounds the
// rest waits for the next frame.
constexpr int max_deferred_rounds = 1000;

// Pre-order walk: a parent lands in the list before its children, and siblings keep their child
// order. A node that isn't processing is left out, but its children are still visited.
void collect_processing(Node* node, std::vector<Node*>& out) {
    if (node->is_processing()) out.push_back(node);
    for (int i = 0; i < node->get_child_count(); ++i) collect_processing(node->get_child(i), out);
}

}  // namespace

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) {
    // All members are constructed by the time this body runs, so entering the root can already use
    // the groups and the process list.
    root_->propagate_enter(this);
    root_->propagate_ready();
}

SceneTree::~SceneTree() {
    // The exit pass runs while nodes, tweens and timers all still exist, so exit hooks can reach
    // them. Deferred calls still queued after it are dropped without running.
    if (root_->tree_ != nullptr) root_->propagate_exit();
    deferred_.clear();
    root_.reset();
    tweens_.clear();
    timers_.clear();
}

bool SceneTree::add_app_object_node(std::unique_ptr<Node> object) {
    if (object == nullptr) return false;
    if (object->get_name().empty()) {
        log_warning(str_printf("SceneTree: app object of class %s has no name; dropped", object->get_class_name()));
        return false;
    }
    // Names must be unique under the root because get_app_object finds its object by name alone.
    if (root_->child_by_name(object->get_name()) != nullptr) {
        log_warning(str_printf("SceneTree: app object '%s' already exists; dropped", object->get_name().c_str()));
        return false;
    }
    root_->add_child(std::move(object));
    return true;
}

// NaN fails the > 0.0 test and infinity fails isfinite, so both become 0, as negative values do.
// At 0, scaled time stands still while real time goes on.
void SceneTree::set_time_scale(double scale) { time_scale_ = (scale > 0.0 && std::isfinite(scale)) ? scale : 0.0; }

void SceneTree::process_frame(double real_delta) {
    if (in_frame_) {
        log_warning("SceneTree: process_frame called from inside a frame; ignored");
        return;
    }
    in_frame_ = true;
    // Written as a negated comparison so that NaN is caught too; a single NaN added to the running
    // totals would stay in them for good.
    if (!(real_delta > 0.0) || !std::isfinite(real_delta)) real_delta = 0.0;
    ++frame_count_;
    real_delta_ = real_delta;
    // A real delta of 0.016 at scale 0.5 gives 0.008. The totals are updated before
    // process_started, so its listeners already see this frame's times.
    delta_ = real_delta * time_scale_;
    real_time_ += real_delta_;
    process_time_ += delta_;
    process_started.emit(delta_);
    process_nodes();
    process_timers();
    process_tweens();
    // Deferred calls run before the deletions, so they can still reach nodes queued for deletion
    // in this frame.
    flush_deferred();
    flush_deletes();
    in_frame_ = false;
}

void SceneTree::call_deferred(std::function<void()> fn) {
    if (fn) deferred_.push_back(std::move(fn));
}

std::vector<Node*> SceneTree::get_nodes_in_group(std::string_view group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? std::vector<Node*>{} : it->second;
}

Node* SceneTree::get_first_node_in_group(std::string_view group) const {
    auto it = groups_.find(group);
    return it == groups_.end() || it->second.empty() ? nullptr : it->second.front();
}

bool SceneTree::has_group(std::string_view group) const { return get_group_count(group) > 0; }

int SceneTree::get_group_count(std::string_view group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 0 : static_cast<int>(it->second.size());
}

void SceneTree::call_group(std::string_view group, const std::function<void(Node*)>& fn) {
    auto it = groups_.find(group);
    if (it == groups_.end() || !fn) return;
    // fn may free nodes or change the group, which would invalidate a walk over the live member
    // list. Ids are collected first, and each is resolved and checked again for tree and group
    // just before its call.
    std::vector<ObjectId> ids;
    ids.reserve(it->second.size());
    for (Node* node : it->second) ids.push_back(node->get_instance_id());
    for (ObjectId id : ids) {
        Node* node = static_cast<Node*>(Object::from_instance_id(id));
        if (node != nullptr && node->tree_ == this && node->is_in_group(group)) fn(node);
    }
}

Tween* SceneTree::create_tween() { return make_tween(nullptr); }

SceneTreeTimer* SceneTree::create_timer(double seconds, bool process_always, bool ignore_time_scale) {
    auto timer = std::make_unique<SceneTreeTimer>();
    // Zero, negative, NaN and infinite times all become 0, which fires at the next timer pass that
    // pause doesn't hold back, even one with a delta of 0.
    timer->time_left_ = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    timer->process_always_ = process_always;
    timer->ignore_time_scale_ = ignore_time_scale;
    timers_.push_back(std::move(timer));
    return timers_.back().get();
}

void SceneTree::on_node_entered(Node* node) {
    for (const std::string& group : node->groups_) group_add(group, node);
    process_list_dirty_ = true;
    // A node already flagged for deletion when it enters is queued here, so the flag takes effect
    // at the next flush.
    if (node->queued_for_deletion_) queue_delete(node);
}

void SceneTree::on_node_exiting(Node* node) {
    for (const std::string& group : node->groups_) group_remove(group, node);
    if (node->bound_tweens_ > 0) kill_tweens_bound_to(node);
    process_list_dirty_ = true;
}

void SceneTree::group_add(const std::string& group, Node* node) { groups_[group].push_back(node); }

void SceneTree::group_remove(const std::string& group, Node* node) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    auto& members = it->second;
    // std::remove keeps the order of the remaining members, so get_first_node_in_group still
    // returns the earliest one to join.
    members.erase(std::remove(members.begin(), members.end(), node), members.end());
    // Empty groups are erased, which invalidates iterators to that entry.
    if (members.empty()) groups_.erase(it);
}

// Storing the id makes a node queued twice, or freed before the flush, harmless: its id then
// resolves to nullptr and is skipped.
void SceneTree::queue_delete(Node* node) { delete_queue_.push_back(node->get_instance_id()); }

Tween* SceneTree::make_tween(Node* bound) {
    tweens_.push_back(std::unique_ptr<Tween>(new Tween(this, bound)));
    return tweens_.back().get();
}

void SceneTree::kill_tweens_bound_to(Node* node) {
    for (auto& tween : tweens_)
        if (tween->has_bound_ && tween->bound_ == node->get_instance_id()) tween->kill();
}

void SceneTree::rebuild_process_list() {
    process_list_.clear();
    collect_processing(root_.get(), process_list_);
    // The sort must be stable so that equal priorities keep tree order: A, B, C with priorities 0,
    // -1, 0 run as B, A, C.
    std::stable_sort(process_list_.begin(), process_list_.end(),
                     [](const Node* a, const Node* b) { return a->process_priority_ < b->process_priority_; });
    process_list_dirty_ = false;
}

void SceneTree::process_nodes() {
    // Nodes that enter during the walk only mark the list dirty, so they first run in the next
    // frame.
    if (process_list_dirty_) rebuild_process_list();
    // Ids, not pointers: an on_process may free others (remove_child and drop) mid-walk.
    scratch_ids_.clear();
    for (Node* node : process_list_) scratch_ids_.push_back(node->get_instance_id());
    const std::vector<ObjectId> ids = std::move(scratch_ids_);
    for (ObjectId id : ids) {
        Node* node = static_cast<Node*>(Object::from_instance_id(id));
        // An earlier on_process may have freed this node, taken it out of the tree, switched its
        // processing off or queued it for deletion, so all of that is checked right before the
        // call.
        if (node == nullptr || node->tree_ != this || !node->process_ || node->queued_for_deletion_) continue;
        if (!node->can_process()) continue;
        node->on_process(delta_);
    }
    scratch_ids_ = std::move(ids);
}

void SceneTree::process_timers() {
    // Timers created by a timeout listener go past this count and start counting next frame.
    // Indexing stays valid if the vector grows, and the timer itself doesn't move because it is
    // held by unique_ptr.
    const size_t count = timers_.size();
    bool any_fired = false;
    for (size_t i = 0; i < count; ++i) {
        SceneTreeTimer* timer = timers_[i].get();
        if (timer->time_left_ < 0.0) continue;  // fired already
        if (paused_ && !timer->process_always_) continue;
        // With 0.02 left and a delta of 0.016, 0.004 remains and the timer fires next frame; the
        // overshoot is discarded.
        timer->time_left_ -= timer->ignore_time_scale_ ? real_delta_ : delta_;
        if (timer->time_left_ <= 0.0) {
            // -1 marks the timer as fired before listeners run. A listener that sets a new
            // non-negative time clears the mark, so the sweep below keeps the timer.
            timer->time_left_ = -1.0;
            any_fired = true;
            timer->timeout.emit();
        }
    }
    if (any_fired)
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->time_left_ < 0.0; }),
                      timers_.end());
}

void SceneTree::process_tweens() {
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* tween = tweens_[i].get();
        if (tween->dead_ || !tween->running_) continue;
        if (tween->has_bound_) {
            Node* bound = static_cast<Node*>(Object::from_instance_id(tween->bound_));
            // A bound tween ends when its node is destroyed or leaves this tree. This comes before
            // the pause checks, so it happens even while paused.
            if (bound == nullptr || bound->tree_ != this) {
                tween->kill();
                continue;
            }
            // In Bound mode a tween follows its node's can_process(); with no node it follows the
            // tree's pause. Stop mode, below, halts on the tree's pause whatever the node may do.
            if (tween->pause_mode_ == Tween::PauseMode::Bound && !bound->can_process()) continue;
        } else if (tween->pause_mode_ == Tween::PauseMode::Bound && paused_) {
            continue;
        }
        if (tween->pause_mode_ == Tween::PauseMode::Stop && paused_) continue;
        tween->step(tween->ignore_time_scale_ ? real_delta_ : delta_);
    }
}

void SceneTree::flush_deferred() {
    for (int round = 0; !deferred_.empty(); ++round) {
        if (round == max_deferred_rounds) {
            log_warning("SceneTree: deferred calls keep queueing more; the rest runs next frame");
            return;
        }
        std::vector<std::function<void()>> calls;
        // Swapping leaves deferred_ empty for calls queued during this round, so the vector being
        // walked never grows; the new calls form the next round.
        calls.swap(deferred_);
        for (auto& call : calls) call();
    }
}

void SceneTree::flush_deletes() {
    // Exit hooks may queue more; those go in the same pass.
    while (!delete_queue_.empty()) {
        std::vector<ObjectId> ids;
        ids.swap(delete_queue_);
        for (ObjectId id : ids) {
            Node* node = static_cast<Node*>(Object::from_instance_id(id));
            if (node == nullptr) continue;  // went with an ancestor
            if (node == root_.get()) {
                log_warning("SceneTree: the root can't be freed");
                // Clearing the flag lets the root process again, since process_nodes skips flagged
                // nodes.
                node->queued_for_deletion_ = false;
                continue;
            }
            Node* parent = node->parent_;
            if (parent == nullptr) continue;  // taken out by remove_child: its new owner decides
            // remove_child hands over ownership, so the reset destroys the node here.
            std::unique_ptr<Node> owned = parent->remove_child(node);
            owned.reset();
        }
    }
    // Dead tweens stay in the list until this sweep, so get_tween_count() includes them up to the
    // end of the frame.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->dead_; }),
                  tweens_.end());
}
