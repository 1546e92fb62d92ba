// node_tree_test.cpp: lifecycle order, paths and lookup, processing order and pause, groups,
// deferred calls and frees at frame end, handles.
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Joins without `"literal" + string`, which trips a false -Wrestrict in g++ 12 at -O3.
std::string cat(const char* head, const std::string& tail) {
    std::string out(head);
    out += tail;
    return out;
}
[[maybe_unused]] std::string cat(const char* head, int tail) { return cat(head, std::to_string(tail)); }

enum class Hook { EnterTree, Ready, ExitTree, Process };

// One log is shared by all probes of a test, so entries keep the order of calls across nodes.
// Filtering by hook preserves that order.
struct HookLog {
    std::vector<std::pair<Hook, std::string>> entries;
    std::vector<std::string> names_for(Hook hook) const {
        std::vector<std::string> out;
        for (const auto& [h, name] : entries)
            if (h == hook) out.push_back(name);
        return out;
    }
};

// Records each hook it receives, with its own name, in a log it doesn't own. When the tree is
// destroyed its nodes still run their exit hooks, so a log has to be declared before the tree that
// uses it.
class Probe : public Node {
public:
    Probe(std::string name, HookLog* log) : Node(std::move(name)), log_(log) {}
    const char* get_class_name() const override { return "Probe"; }
    // Runs inside the tree's processing walk, right after the call is logged, which lets a test
    // change the tree in mid-frame.
    std::function<void()> on_process_extra;

protected:
    void on_enter_tree() override { note(Hook::EnterTree); }
    void on_ready() override { note(Hook::Ready); }
    void on_exit_tree() override { note(Hook::ExitTree); }
    void on_process(double) override {
        note(Hook::Process);
        if (on_process_extra) on_process_extra();
    }

private:
    void note(Hook hook) {
        if (log_ != nullptr) log_->entries.push_back({hook, get_name()});
    }
    HookLog* log_;  // may be null: a probe used only for its class
};

}  // namespace

TEST(NodeLifecycle, OrderAcrossABranchingTree) {
    HookLog log;  // outlives the tree: the exit hooks write to it
    SceneTree tree;
    auto top = std::make_unique<Probe>("top", &log);
    Probe* arm = top->make_child<Probe>("arm", &log);
    arm->make_child<Probe>("hand", &log);
    top->make_child<Probe>("leg", &log);
    // The four nodes were linked while detached, so this one call brings the whole branch in and
    // fires all their enter and ready hooks.
    Probe* raw_top = tree.get_root()->add_child(std::move(top));

    // Removal hands ownership back. Holding the result keeps the branch alive so that it can enter
    // a second time below.
    std::unique_ptr<Node> taken = tree.get_root()->remove_child(raw_top);
    struct Case {
        Hook hook;
        std::vector<std::string> expected;
    };
    // Enter goes parent first, ready goes children first so a parent can rely on finished
    // children, and exit is the exact reverse of enter.
    const Case cases[] = {
        {Hook::EnterTree, {"top", "arm", "hand", "leg"}},
        {Hook::Ready, {"hand", "arm", "leg", "top"}},
        {Hook::ExitTree, {"leg", "hand", "arm", "top"}},
    };
    for (const Case& c : cases) EXPECT_EQ(log.names_for(c.hook), c.expected) << static_cast<int>(c.hook);

    // Ready runs once: entering again only repeats enter.
    log.entries.clear();
    tree.get_root()->add_child(std::move(taken));
    EXPECT_EQ(log.names_for(Hook::EnterTree).size(), 4u);
    EXPECT_TRUE(log.names_for(Hook::Ready).empty());
}

TEST(NodeLifecycle, SignalsAndWatchersFireAroundTheHooks) {
    std::vector<std::string> log;  // outlives the tree
    SceneTree tree;
    tree.node_added.connect(nullptr, [&](Node* n) { log.push_back(cat("added ", n->get_name())); });
    tree.node_removed.connect(nullptr, [&](Node* n) { log.push_back(cat("removed ", n->get_name())); });
    Node* root = tree.get_root();
    root->child_entered_tree.connect(nullptr, [&](Node* n) { log.push_back(cat("child+ ", n->get_name())); });
    root->child_exiting_tree.connect(nullptr, [&](Node* n) { log.push_back(cat("child- ", n->get_name())); });
    // The branch is built and its signals connected before it joins the tree. Connecting
    // afterwards would miss both "entered A" and "ready A".
    auto a = std::make_unique<Node>("A");
    a->make_child<Node>("B");
    a->tree_entered.connect(nullptr, [&] { log.push_back("entered A"); });
    a->ready_signal.connect(nullptr, [&] { log.push_back("ready A"); });
    Node* raw = root->add_child(std::move(a));
    raw->queue_free();
    // The queued free is carried out at the end of this frame, and a zero delta is enough for
    // that.
    tree.process_frame(0.0);
    // On entry a node's own signal comes first, then the tree's, then the parent's, and only then
    // its children. Ready for A waits until B has entered. On the way out B leaves before A, and
    // the parent hears last.
    EXPECT_EQ(log, (std::vector<std::string>{"entered A", "added A", "child+ A", "added B", "ready A", "removed B",
                                             "removed A", "child- A"}));
}

TEST(NodeTree, NamesPathsAndLookup) {
    SceneTree tree;
    LogCapture capture;
    Node* main = tree.get_root()->make_child<Node>("Main");
    Node* hud = main->make_child<Node>("Hud");
    Node* dup = main->make_child<Node>("Hud");
    Node* bad = main->make_child<Node>("a/b");
    auto* probe = hud->make_child<Probe>("Deep", nullptr);
    (void)probe;
    // The second "Hud" gets a number because siblings must have distinct names for paths to work.
    // A slash separates path parts, so inside a name it becomes an underscore, with a warning.
    EXPECT_EQ(dup->get_name(), "Hud2");
    EXPECT_EQ(bad->get_name(), "a_b");
    EXPECT_EQ(capture.count_containing("Node: name 'a/b'"), 1);
    EXPECT_EQ(hud->get_path(), "/root/Main/Hud");

    struct Case {
        const Node* from;
        const char* path;
        const Node* expected;
    };
    // An absolute path has to begin with the root's own name, so "/Main" finds nothing. An empty
    // path is no node rather than the node itself, while a doubled slash is skipped. From hud,
    // "../../.." passes Main and the root and then runs out of parents, giving null.
    const Case cases[] = {
        {main, "Hud", hud},           {main, "Hud/Deep", probe},      {hud, "..", main},
        {hud, "../Hud2", dup},        {hud, "/root/Main/Hud2", dup},  {hud, ".", hud},
        {main, "Nope", nullptr},      {main, "/Main", nullptr},       {main, "", nullptr},
        {hud, "../../..", nullptr},   {main, "Hud//Deep", probe},
    };
    for (const Case& c : cases) EXPECT_EQ(c.from->get_node(c.path), c.expected) << c.path;

    EXPECT_EQ(tree.get_root()->find_child("Deep"), probe);
    // Passing false limits the search to direct children, and "Deep" sits further down.
    EXPECT_EQ(tree.get_root()->find_child("Deep", false), nullptr);
    EXPECT_EQ(tree.get_root()->find_child_of_type<Probe>(), probe);
    EXPECT_EQ(tree.get_root()->find_child_by_class("Probe"), probe);
    // The path resolves, but to a plain Node, so the typed lookup gives null instead of a wrongly
    // typed pointer.
    EXPECT_EQ(main->get_node_as<Probe>("Hud"), nullptr);
    EXPECT_EQ(main->get_node_as<Probe>("Hud/Deep"), probe);
}

TEST(NodeTree, AppObjectsByName) {
    SceneTree tree;
    LogCapture capture;
    auto* run = tree.add_app_object(std::make_unique<Probe>("Run", nullptr));
    EXPECT_EQ(tree.get_app_object<Probe>("Run"), run);
    EXPECT_EQ(tree.get_app_object<Probe>("Voice"), nullptr);
    // Ordinary children with a taken name are renamed, but an app object is refused with null,
    // because callers look it up by exactly that name.
    EXPECT_EQ(tree.add_app_object(std::make_unique<Node>("Run")), nullptr);  // name taken
    EXPECT_EQ(capture.count_containing("SceneTree: app object 'Run' already exists"), 1);
    EXPECT_EQ(run->get_path(), "/root/Run");
}

TEST(NodeTree, ProcessOrderPriorityAndPauseModes) {
    HookLog log;  // outlives the tree: the exit hooks write to it
    SceneTree tree;
    Node* root = tree.get_root();
    auto* a = root->make_child<Probe>("a", &log);
    auto* b = root->make_child<Probe>("b", &log);
    auto* b_child = b->make_child<Probe>("b_child", &log);
    auto* always = root->make_child<Probe>("always", &log);
    auto* off = root->make_child<Probe>("off", &log);
    // Processing is opt-in for each node, children included: b_child needs its own call.
    for (Probe* p : {a, b, b_child, always}) p->set_process(true);
    (void)off;  // never set_process: stays quiet
    // Larger priorities run later, so a goes last although it is the first child. The others keep
    // tree order.
    a->set_process_priority(5);
    always->set_process_mode(Node::ProcessMode::Always);

    tree.process_frame(0.016);
    EXPECT_EQ(log.names_for(Hook::Process), (std::vector<std::string>{"b", "b_child", "always", "a"}));

    struct Case {
        bool paused;
        Node::ProcessMode b_mode;
        std::vector<std::string> expected;
    };
    // The rows run in order on the same tree, each setting both the pause flag and b's mode.
    // Disabling b also silences b_child, which inherits from it, while "always" keeps running in
    // every row.
    const Case cases[] = {
        {true, Node::ProcessMode::Inherit, {"always"}},
        {true, Node::ProcessMode::Always, {"b", "b_child", "always"}},  // b_child inherits Always
        {false, Node::ProcessMode::Disabled, {"always", "a"}},
        {true, Node::ProcessMode::Pausable, {"always"}},
    };
    for (const Case& c : cases) {
        log.entries.clear();
        tree.set_paused(c.paused);
        b->set_process_mode(c.b_mode);
        tree.process_frame(0.016);
        EXPECT_EQ(log.names_for(Hook::Process), c.expected);
    }
}

TEST(NodeTree, TimeScaleAndDeltas) {
    SceneTree tree;
    tree.set_time_scale(0.5);
    tree.process_frame(0.1);
    // Half of 0.1 is 0.05. The real delta ignores the scale.
    EXPECT_DOUBLE_EQ(tree.get_delta(), 0.05);
    EXPECT_DOUBLE_EQ(tree.get_real_delta(), 0.1);
    // A negative scale is held at 0. The frame below still counts, making two, but adds nothing to
    // the process time of 0.05.
    tree.set_time_scale(-3.0);
    tree.process_frame(-1.0);  // bad input counts as 0
    EXPECT_EQ(tree.get_time_scale(), 0.0);
    EXPECT_DOUBLE_EQ(tree.get_process_time(), 0.05);
    EXPECT_EQ(tree.get_frame_count(), 2u);
}

TEST(NodeTree, QueueFreeAndDeferredRunAtFrameEndInOrder) {
    HookLog log;  // outlives the tree: the exit hooks write to it
    SceneTree tree;
    std::vector<std::string> order;
    auto* a = tree.get_root()->make_child<Probe>("a", &log);
    auto* b = tree.get_root()->make_child<Probe>("b", &log);
    // Handles don't own their nodes. They let the test ask whether a node still exists without
    // touching a pointer that may have been deleted.
    Handle<Node> ha(a), hb(b);
    a->set_process(true);
    b->set_process(true);
    // a frees b mid-walk: b must not be deleted (or processed) during the walk.
    a->on_process_extra = [&] {
        b->queue_free();
        tree.call_deferred([&] {
            // Deferred calls run before queued frees are carried out, so b is still there to be
            // seen.
            order.push_back(std::string("deferred1 b alive=") + (hb ? "yes" : "no"));
            // A call deferred from within a deferred call still runs in the same frame, after the
            // current one.
            tree.call_deferred([&] { order.push_back("deferred2"); });
        });
        a->on_process_extra = nullptr;
    };
    tree.process_frame(0.016);
    // b comes after a in the walk, so being queued is enough to leave it out of this frame.
    EXPECT_EQ(log.names_for(Hook::Process), (std::vector<std::string>{"a"}));
    EXPECT_EQ(order, (std::vector<std::string>{"deferred1 b alive=yes", "deferred2"}));
    EXPECT_FALSE(hb);
    EXPECT_TRUE(ha);
    // a has not left yet. It exits when the tree is destroyed, after this check.
    EXPECT_EQ(log.names_for(Hook::ExitTree), (std::vector<std::string>{"b"}));
}

TEST(NodeTree, GroupsSnapshotAndFreeingInsideGroupLoop) {
    SceneTree tree;
    std::vector<Node*> weeds;
    for (int i = 0; i < 4; ++i) {
        Node* w = tree.get_root()->make_child<Node>(cat("w", std::to_string(i)));
        w->add_to_group("weeds");
        weeds.push_back(w);
    }
    Node* outside = nullptr;
    auto detached = std::make_unique<Node>("detached");
    detached->add_to_group("weeds");  // joins the tree's group only when it enters
    outside = detached.get();
    // The detached node belongs to the group by name only, so the count is 4 and not 5.
    EXPECT_EQ(tree.get_group_count("weeds"), 4);

    // A member that destroys a later member mid-loop: the later one is skipped, not touched.
    std::vector<std::string> visited;
    tree.call_group("weeds", [&](Node* n) {
        visited.push_back(n->get_name());
        // Resetting the returned pointer deletes w2 at once, unlike queue_free. From here on
        // weeds[2] must not be dereferenced.
        if (n == weeds[0]) tree.get_root()->remove_child(weeds[2]).reset();
        // w3 stays alive in the tree but is no longer a member, so the loop must skip it as well.
        // Membership therefore has to be checked again before each call.
        if (n == weeds[1]) weeds[3]->remove_from_group("weeds");
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"w0", "w1"}));
    EXPECT_EQ(tree.get_nodes_in_group("weeds"), (std::vector<Node*>{weeds[0], weeds[1]}));

    tree.get_root()->add_child(std::move(detached));
    // Two members are left after the loop, and the one that just entered makes three.
    EXPECT_EQ(tree.get_group_count("weeds"), 3);
    for (Node* n : tree.get_nodes_in_group("weeds")) n->queue_free();
    tree.process_frame(0.0);
    EXPECT_EQ(tree.get_group_count("weeds"), 0);
    (void)outside;
}

TEST(NodeTree, FreeingANodeFromItsOwnSignal) {
    SceneTree tree;
    Node* a = tree.get_root()->make_child<Node>("a");
    Node* b = tree.get_root()->make_child<Node>("b");
    Signal<> hit;
    int b_calls = 0;
    // The first argument ties a connection to its owner, and the connection ends when that node is
    // destroyed. Here a queues its own deletion while its callback is still running, which works
    // because the deletion waits for the frame to end.
    hit.connect(a, [&] { b->queue_free(); a->queue_free(); });
    hit.connect(b, [&] { ++b_calls; });  // still called: frees happen at frame end
    hit.emit();
    EXPECT_EQ(b_calls, 1);
    tree.process_frame(0.0);
    EXPECT_EQ(tree.get_root()->get_child_count(), 0);
    hit.emit();  // both owners gone: nothing runs, nothing dangles
    EXPECT_EQ(b_calls, 1);
    EXPECT_EQ(hit.connection_count(), 0u);
}

TEST(Handle, GoesStaleAndNeverResolvesToAReusedSlot) {
    auto first = std::make_unique<Node>("first");
    Handle<Node> h(first.get());
    EXPECT_EQ(h.get(), first.get());
    first.reset();
    EXPECT_FALSE(h);
    auto second = std::make_unique<Node>("second");  // likely takes the freed slot
    // Even if the second node occupies the same slot, the old handle must not resolve to it.
    // Otherwise code holding a stale handle would act on an unrelated node.
    EXPECT_EQ(h.get(), nullptr);
    Handle<Node> h2(second.get());
    EXPECT_NE(h, h2);
    h2.reset();
    EXPECT_FALSE(h2);
    EXPECT_EQ(Object::from_instance_id(null_object_id), nullptr);
}

namespace {

// Builds more tree from its own hooks, as scene scripts do.
class Builder : public Node {
public:
    using Node::Node;
    Node* made_on_enter = nullptr;
    Node* made_on_exit = nullptr;
    // Read once, in the ready hook, so it has effect only if set before the node first enters the
    // tree.
    bool free_on_ready = false;

protected:
    void on_enter_tree() override {
        // The null check keeps a second entry from making another child.
        if (made_on_enter == nullptr) made_on_enter = make_child<Node>("made");
    }
    void on_ready() override {
        if (free_on_ready) queue_free();
    }
    // This runs while the node is already being removed, the one moment when a new child must not
    // join the tree.
    void on_exit_tree() override { made_on_exit = make_child<Node>("late"); }
};

}  // namespace

TEST(NodeTree, HooksMayChangeTheTree) {
    SceneTree tree;
    LogCapture capture;
    std::vector<std::string> readied;
    // This signal fires before the node becomes ready, so a listener added here still catches its
    // ready signal. The node owns the connection, so the captured pointer can't outlive it.
    tree.node_added.connect(nullptr, [&](Node* n) {
        n->ready_signal.connect(n, [&readied, n] { readied.push_back(n->get_name()); }, ConnectFlags::OneShot);
    });
    auto* b = tree.get_root()->make_child<Builder>("b");
    ASSERT_NE(b->made_on_enter, nullptr);
    EXPECT_TRUE(b->made_on_enter->is_inside_tree());
    EXPECT_TRUE(b->made_on_enter->is_ready());
    // "made" was created during b's enter hook and still became ready before its parent, the same
    // children-first order as for a child added beforehand.
    EXPECT_EQ(readied, (std::vector<std::string>{"made", "b"}));

    auto* doomed = tree.get_root()->make_child<Builder>("doomed");
    doomed->free_on_ready = true;  // too late for this entry: ready already ran
    // Built detached so that the flag is set before ready runs. With make_child, as for "doomed",
    // ready would already be over.
    auto later = std::make_unique<Builder>("later");
    later->free_on_ready = true;
    Handle<Node> h_later(tree.get_root()->add_child(std::move(later)));
    EXPECT_TRUE(h_later);  // queued, still there until the frame ends

    // Queued while outside the tree: goes at the end of the first frame after entering.
    auto loose = std::make_unique<Node>("loose");
    loose->queue_free();
    Handle<Node> h_loose(tree.get_root()->add_child(std::move(loose)));

    tree.get_root()->queue_free();  // the root stays
    tree.process_frame(0.016);
    EXPECT_FALSE(h_later);
    EXPECT_FALSE(h_loose);
    EXPECT_TRUE(Handle<Node>(doomed));
    EXPECT_EQ(capture.count_containing("SceneTree: the root can't be freed"), 1);
    EXPECT_EQ(tree.get_root()->get_path(), "/root");

    // A child added while its parent leaves stays out (it would keep a dead tree pointer).
    std::unique_ptr<Node> taken = tree.get_root()->remove_child(b);
    // b can still be read here because the pointer returned by the removal keeps it alive.
    ASSERT_NE(b->made_on_exit, nullptr);
    EXPECT_FALSE(b->made_on_exit->is_inside_tree());
    EXPECT_FALSE(b->made_on_enter->is_inside_tree());

    // A frame started from inside a frame is refused.
    auto* nested = tree.get_root()->make_child<Probe>("nested", nullptr);
    nested->set_process(true);
    nested->on_process_extra = [&] { tree.process_frame(1.0); };
    tree.process_frame(0.016);
    EXPECT_EQ(capture.count_containing("SceneTree: process_frame called from inside a frame"), 1);
    // The two outer calls count as frames. The nested one is refused before it can add a third.
    EXPECT_EQ(tree.get_frame_count(), 2u);
}

TEST(NodeTree, MoveChildReordersProcessing) {
    HookLog log;
    SceneTree tree;
    auto* a = tree.get_root()->make_child<Probe>("a", &log);
    auto* b = tree.get_root()->make_child<Probe>("b", &log);
    a->set_process(true);
    b->set_process(true);
    // With equal priorities, processing follows child order, so moving b to the front also makes
    // it run first.
    tree.get_root()->move_child(b, 0);
    EXPECT_EQ(b->get_index(), 0);
    // Negative indexes count from the end, -1 being the last child.
    EXPECT_EQ(tree.get_root()->get_child(-1), a);
    tree.process_frame(0.016);
    EXPECT_EQ(log.names_for(Hook::Process), (std::vector<std::string>{"b", "a"}));
}

TEST(NodeTree, ManySameNamedChildrenStayUniqueAndFindable) {
    SceneTree tree;
    Node* street = tree.get_root()->make_child<Node>("street");
    std::vector<Node*> weeds;
    for (int i = 0; i < 40; ++i) weeds.push_back(street->make_child<Node>("weed"));
    std::vector<std::string> names;
    for (Node* w : weeds) names.push_back(w->get_name());
    // std::unique only notices neighbouring duplicates, so the names have to be sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // Looking each node up by its own name shows that the name leads to that node and not to a
    // sibling.
    for (Node* w : weeds) EXPECT_EQ(street->get_node(w->get_name()), w);

    weeds[5]->set_name("weed");  // taken by weeds[0]: gets a fresh number
    EXPECT_NE(weeds[5]->get_name(), "weed");
    EXPECT_EQ(street->get_node(weeds[5]->get_name()), weeds[5]);
    weeds[7]->set_name("tall");
    EXPECT_EQ(street->get_node("tall"), weeds[7]);
    // Copied because the node, and the name stored in it, is destroyed on the next line.
    const std::string gone = weeds[9]->get_name();
    street->remove_child(weeds[9]).reset();
    EXPECT_EQ(street->get_node(gone), nullptr);
    EXPECT_EQ(street->make_child<Node>(gone)->get_name(), gone);  // the freed name is free again
}
