// Behaviour lifecycle hooks and the order of the steps inside one frame,
// asserted through the lines Probe writes.
#include <memory>

#include "platform/tween.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

using Lifecycle = WorldTest;

// Awake and enable run inside the call that adds the behaviour, before any frame. Start waits for
// the next step and comes ahead of the update of that same frame, and the step after it shows that
// start is not repeated.
TEST_F(Lifecycle, AddedToActiveNodeAwakesAndEnablesAtOnceThenStartsNextFrame) {
    Node* a = add("A");
    probe(a, true);
    EXPECT_EQ(take_log(), (Lines{"A awake", "A enable"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"A start", "A update"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"A update"}));
}

TEST_F(Lifecycle, AttachingASubtreeRunsHooksInTreeOrder) {
    auto p = std::make_unique<Node>("P");
    probe(p.get());
    Node* a = p->add_child("A");
    probe(a);
    probe(a->add_child("A1"));
    probe(p->add_child("B"));
    Node* hidden = p->add_child("Hidden");
    hidden->set_active(false);
    probe(hidden);
    EXPECT_EQ(take_log(), Lines{}) << "detached nodes run no hooks";

    // Ownership passes to the tree but the nodes stay where they are in memory, so the raw pointer
    // hidden is still valid below. The walk is depth first, and each behaviour gets its awake and
    // its enable before the next one is visited.
    root->add_child(std::move(p));
    EXPECT_EQ(take_log(), (Lines{"P awake", "P enable", "P/A awake", "P/A enable", "P/A/A1 awake", "P/A/A1 enable",
                                 "P/B awake", "P/B enable"}));
    EXPECT_FALSE(hidden->get<Probe>()->awoken());
}

// Hooks of a shown or hidden subtree run inside set_active(), parents before children.
TEST_F(Lifecycle, ShowingAndHidingRunsEnableHooksOfTheSubtreeAtOnce) {
    Node* p = add("P");
    p->set_active(false);
    Node* a = add("A", p);
    Node* b = add("B", a);
    Node* c = add("C", p);
    for (Node* n : {p, a, b, c}) probe(n, true);
    step();
    EXPECT_EQ(take_log(), Lines{}) << "behaviours on never-active nodes have not awoken";
    EXPECT_FALSE(b->get<Probe>()->awoken());

    p->set_active(true);
    EXPECT_EQ(take_log(), (Lines{"P awake", "P enable", "P/A awake", "P/A enable", "P/A/B awake", "P/A/B enable",
                                 "P/C awake", "P/C enable"}));
    // All pending starts run before the first update of the frame; they are not paired off
    // behaviour by behaviour.
    step();
    EXPECT_EQ(take_log(), (Lines{"P start", "P/A start", "P/A/B start", "P/C start", "P update", "P/A update",
                                 "P/A/B update", "P/C update"}));

    a->set_active(false);
    EXPECT_EQ(take_log(), (Lines{"P/A disable", "P/A/B disable"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"P update", "P/C update"}));

    // Back again: enable only; awake and start ran once for good.
    a->set_active(true);
    step();
    EXPECT_EQ(take_log(), (Lines{"P/A enable", "P/A/B enable", "P update", "P/A update", "P/A/B update", "P/C update"}));
}

// Awake depends on the node being active, while enable, start and update also need the behaviour
// itself to be enabled. P is switched off after its enable but before its first frame, so its
// start has to wait until it is switched on again.
TEST_F(Lifecycle, DisabledBehaviourAwakesButWaitsForItsEnable) {
    Node* a = add("A");
    auto* p = probe(a, true);
    take_log();
    p->set_enabled(false);
    step(2);
    EXPECT_EQ(take_log(), (Lines{"A disable"})) << "no start or update while disabled";

    auto q = std::make_unique<Probe>();
    q->label = "Q";
    // Disabled before it is attached, Q wakes on the active node but gets no enable. It stays
    // disabled, so the later frames log nothing for it.
    q->set_enabled(false);
    a->add_component(std::move(q));
    EXPECT_EQ(take_log(), (Lines{"Q awake"}));

    p->set_enabled(true);
    EXPECT_EQ(take_log(), (Lines{"A enable"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"A start", "A update"}));
}

TEST_F(Lifecycle, StartsRunInEnableOrderUpdatesInTreeOrder) {
    Node* b = add("B");
    // Index 0 puts A ahead of B in the tree although B was created first. B's probe is then added
    // first, so enable order is B, A while tree order is A, B, and the expected log tells the two
    // apart.
    Node* a = root->add_child(std::make_unique<Node>("A"), 0);
    probe(b, true);
    probe(a, true);
    take_log();
    step();
    EXPECT_EQ(take_log(), (Lines{"B start", "A start", "A update", "B update"}));

    // Moving B to the front changes the very next round of updates, so the update order has to
    // follow the current tree.
    b->set_sibling_index(0);
    step();
    EXPECT_EQ(take_log(), (Lines{"B update", "A update"}));
}

// From its first update, puts a node with a Probe first in the tree, then
// asks what lies under a point (which looks at the fresh tree).
struct Inserter : BehaviourOf<Inserter> {
    static constexpr const char* kClassName = "Inserter";
    void update() override {
        log().info("Inserter update");
        if (done_) return;
        // Set before the tree is changed, so the node is inserted once however many updates
        // follow.
        done_ = true;
        auto n = std::make_unique<Node>("First");
        auto p = std::make_unique<Probe>();
        p->log_updates = true;
        n->add_component(std::move(p));
        node()->root()->add_child(std::move(n), 0);
        world()->pick({0, 0});
    }
    bool done_ = false;
};

TEST_F(Lifecycle, EachUpdateRunsOnceAFrameWhileTheTreeChanges) {
    probe(add("A"), true);
    add("B")->add<Inserter>();
    probe(add("C"), true);
    take_log();
    // Inserting First moves B from index 1 to 2 in the middle of the updates. A walk that simply
    // went on to index 2 would run B twice. First wakes and is enabled at once, but its start and
    // its first update belong to the next frame, even though it now leads the tree.
    step();
    EXPECT_EQ(take_log(), (Lines{"A start", "C start", "A update", "Inserter update", "First awake", "First enable",
                                 "C update"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"First start", "First update", "A update", "Inserter update", "C update"}));
}

// Shows a node from its update, once.
struct Shower : BehaviourOf<Shower> {
    static constexpr const char* kClassName = "Shower";
    // Not owned, and null until the test sets it, so the updates before that do nothing.
    Node* what = nullptr;
    void update() override {
        if (what && !what->active_self()) what->set_active(true);
    }
};

// Late comes after S in tree order, so its turn is still ahead when S shows it. It must be passed
// over in that frame, because otherwise an update would run before its start.
TEST_F(Lifecycle, EnabledDuringAFrameStartsNextFrameBeforeItsFirstUpdate) {
    auto* shower = add("S")->add<Shower>();
    Node* late = add("Late");
    late->set_active(false);
    probe(late, true);
    step();
    take_log();
    shower->what = late; // shown from an update, before Late's turn in tree order
    step();
    EXPECT_EQ(take_log(), (Lines{"Late awake", "Late enable"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"Late start", "Late update"}));
}

// The behaviour is enabled three times before its first frame, once on being added and twice
// again. Each enable would be a chance to queue another start, yet a single start may run.
TEST_F(Lifecycle, DisableAndReenableBeforeTheFirstFrameStartsOnce) {
    Node* a = add("A");
    auto* p = probe(a, true);
    a->set_active(false);
    a->set_active(true);
    p->set_enabled(false);
    p->set_enabled(true);
    step(2);
    EXPECT_EQ(take_log(), (Lines{"A awake", "A enable", "A disable", "A enable", "A disable", "A enable", "A start",
                                 "A update", "A update"}));
}

// Hides its own node from awake.
struct SelfHider : BehaviourOf<SelfHider> {
    static constexpr const char* kClassName = "SelfHider";
    // Runs while the node is still being woken, so the behaviours after this one and the child
    // nodes have not had their turn yet.
    void awake() override { node()->set_active(false); }
};

TEST_F(Lifecycle, AwakeThatHidesItsNodeStopsTheOtherBehavioursFromWaking) {
    auto n = std::make_unique<Node>("N");
    n->add<SelfHider>();
    probe(n.get());
    probe(n->add_child("Child"));
    Node* node = root->add_child(std::move(n));
    EXPECT_FALSE(node->active_in_hierarchy());
    EXPECT_EQ(take_log(), Lines{});
    EXPECT_FALSE(node->get<Probe>()->awoken());

    // Awake runs once in a behaviour's life, so SelfHider does not hide the node again. The node
    // stays active and the two probes get the hooks they missed.
    node->set_active(true);
    EXPECT_EQ(take_log(), (Lines{"N awake", "N enable", "N/Child awake", "N/Child enable"}));
}

// Adds a Probe to its own node when enabled.
struct Spawner : BehaviourOf<Spawner> {
    static constexpr const char* kClassName = "Spawner";
    void on_enable() override {
        // Without this check each later enable would add one more Probe.
        if (node()->get<Probe>()) return;
        auto p = std::make_unique<Probe>();
        p->label = "spawned";
        node()->add_component(std::move(p));
    }
};

TEST_F(Lifecycle, BehaviourAddedFromAnEnableHookRunsItsHooksOnce) {
    Node* n = add("N");
    n->set_active(false);
    n->add<Spawner>();
    // The Probe is added to the same node whose behaviours are being enabled at that moment. It
    // gets its hooks from being added to an active node, and the enabling under way must not run
    // them a second time.
    n->set_active(true);
    step();
    EXPECT_EQ(take_log(), (Lines{"spawned awake", "spawned enable", "spawned start"}));
}

TEST_F(Lifecycle, DestroyRunsDisableThenDestroyAtTheEndOfTheFrame) {
    Node* a = add("A");
    probe(a, true);
    probe(add("B", a), true);
    Node* never = add("Never", a);
    never->set_active(false);
    probe(never);
    step();
    take_log();

    // Only marks the node: no hook runs here and lookups still find it. The next step runs the
    // updates first, then every disable in the subtree, then every destroy.
    a->destroy();
    EXPECT_EQ(world.find("A"), a) << "still there for the rest of the frame";
    EXPECT_EQ(take_log(), Lines{});
    step();
    EXPECT_EQ(take_log(), (Lines{"A update", "A/B update", "A disable", "A/B disable", "A destroy", "A/B destroy"}))
        << "updates still run in the frame of the destroy; never-awoken behaviours get no hooks";
    EXPECT_EQ(world.find("A"), nullptr);
    EXPECT_EQ(root->child_count(), 0);
}

TEST_F(Lifecycle, DestroyingABehaviourLeavesItsNode) {
    Node* a = add("A");
    auto* p = probe(a, true);
    step();
    take_log();
    p->destroy();
    // A marked behaviour disappears from get() at once, unlike a marked node, which world.find()
    // still returns until the end of the frame.
    EXPECT_EQ(a->get<Probe>(), nullptr) << "a marked component is no longer found";
    step();
    EXPECT_EQ(take_log(), (Lines{"A disable", "A destroy"}));
    EXPECT_TRUE(a->components().empty());
    step();
    EXPECT_EQ(take_log(), Lines{});
}

TEST_F(Lifecycle, ABehaviourDestroyedWithItsNodeGetsEachHookOnce) {
    // Behaviour and node are marked in either order, and the node twice when it goes first.
    // Repeated marks may not add a second disable or destroy.
    for (bool node_first : {false, true}) {
        SCOPED_TRACE(node_first ? "node first" : "behaviour first");
        Node* a = add("A");
        auto* p = probe(a);
        step();
        take_log();
        if (node_first) a->destroy();
        p->destroy();
        a->destroy();
        step();
        EXPECT_EQ(take_log(), (Lines{"A disable", "A destroy"}));
        EXPECT_EQ(root->child_count(), 0);
    }
}

// Takes other parts of its subtree down with it.
struct Doomsayer : BehaviourOf<Doomsayer> {
    static constexpr const char* kClassName = "Doomsayer";
    // First is destroyed while the subtree is being disabled, and Second together with the sprite
    // while it is being destroyed, so nodes and components that are already going down get marked
    // again.
    void on_disable() override {
        if (Node* c = node()->find_child("First")) c->destroy();
    }
    void on_destroy() override {
        if (Node* c = node()->find_child("Second")) c->destroy();
        if (auto* s = node()->get<SpriteRenderer>()) s->destroy();
    }
};

TEST_F(Lifecycle, HooksOfADyingNodeMayDestroyItsOwnSubtree) {
    Node* a = add("A");
    a->add<SpriteRenderer>();
    a->add<Doomsayer>();
    probe(add("First", a));
    probe(add("Second", a));
    Node* keep = add("Keep");
    probe(keep, true);
    step();
    take_log();
    a->destroy();
    step();
    // Each probe under A still gets one disable and one destroy, with both disables first. The
    // frame after that holds nothing but Keep's update, so nothing is left over from the nested
    // calls.
    EXPECT_EQ(take_log(), (Lines{"Keep update", "A/First disable", "A/Second disable", "A/First destroy",
                                 "A/Second destroy"}));
    EXPECT_EQ(world.find("A"), nullptr);
    step();
    EXPECT_EQ(take_log(), (Lines{"Keep update"}));
}

TEST_F(Lifecycle, FrameStepsRunInTheirDocumentedOrder) {
    // In one frame: a pending start, a press on P (which the pointer also
    // enters), P touching a trigger, P's update, a call due, a platform
    // completion, a tween, and a node marked for destruction.
    Node* p = box("P", {0, 0}, {1, 1}, 1); // drawn above the zone, so pressed
    p->add<Body>();
    auto* pp = probe(p, true);
    probe(add("Doomed"));
    // Lets P and Doomed have their start now, so that New, added after this frame, is the one
    // start still pending.
    step();
    box("Zone", {0.3f, 0})->get<BoxCollider>()->trigger = true;
    probe(add("New"));
    take_log();

    // The requests are made in a different order from the one they must run in. Doomed is marked
    // before the step begins and is still removed last, after the tween, so the log order comes
    // from the frame's own sequence.
    press(p);
    world.invoke(pp, "ping_fun", 0);
    world.platform().completions->post([this] { world.log().info("completion"); });
    tw::delay_call(world.tweens(), 0, [this] { world.log().info("tween"); });
    world.find("Doomed")->destroy();
    step();
    EXPECT_EQ(take_log(), (Lines{"New start", "P enter", "P down", "P trigger enter Zone", "P update", "P ping",
                                 "completion", "tween", "Doomed disable", "Doomed destroy"}));
}

} // namespace
} // namespace lk::test
