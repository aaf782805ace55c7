// The node tree: lookup, activity, transforms, re-parenting and clones.
#include <cmath>
#include <memory>

#include "world_fixture.h"

namespace lk::test {
namespace {

// Distance between two angles, the short way round.
float angle_gap(float a, float b) {
    // The result lies between 0 and 180. For 359.9 and 0 the plain difference is 359.9, but the
    // short way round is 0.1.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

void expect_near(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

using NodeTree = WorldTest;

TEST_F(NodeTree, FindsByNamePathAndIndex) {
    Node* a = add("A");
    Node* b = add("B", a);
    Node* c = add("C", b);
    // A's children are now B at index 0, this second B at 1 and, once it is added below, D at 2.
    Node* b2 = add("B", a); // same name: only reachable by index
    Node* x = add("X", b2);
    Node* d = add("D", a);
    Node* e = add("E");

    struct Case {
        const char* path;
        Node* want;
    } cases[] = {
        {"A", a},           {"A/B", b},         {"A/B/C", c},     {"A/#1", b2},       {"A/#1/X", x},
        {"A/#1/#0", x},     {"#0/#0/#0", c},    {"A/D", d},       {"E", e},           {".", root},
        {"", root},         {"missing", nullptr}, {"A/missing/C", nullptr}, {"A/#3", nullptr},
        {"A/#-1", nullptr}, {"A/#x", nullptr},  {"A/#1x", nullptr}, {"C", nullptr},
    };
    // A name matches direct children, so "C" alone finds nothing although A/B/C exists. An index
    // must be a whole, non-negative number within range: A has three children, so #3 is refused,
    // as are #-1, #x and #1x. An empty path and "." both give the root.
    for (auto& k : cases) EXPECT_EQ(world.find(k.path), k.want) << '"' << k.path << '"';

    EXPECT_EQ(a->find_child("B"), b) << "first match";
    EXPECT_EQ(a->find("B/C"), c) << "relative to the node";
    EXPECT_EQ(c->path(), "A/B/C");
    // Every node is found again from the path it reports.
    for (Node* n : {a, b, c, b2, x, d, e}) EXPECT_EQ(world.find(n->path_with_indexes()), n) << n->path_with_indexes();
    EXPECT_EQ(b2->path_with_indexes(), "A/#1");
}

TEST_F(NodeTree, ActiveInHierarchyNeedsEveryAncestorActive) {
    Node* p = add("P");
    Node* q = add("Q", p);
    Node* r = add("R", q);
    auto active = [&] { return std::vector<bool>{p->active_in_hierarchy(), q->active_in_hierarchy(), r->active_in_hierarchy()}; };

    EXPECT_EQ(active(), (std::vector<bool>{true, true, true}));
    p->set_active(false);
    EXPECT_EQ(active(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(q->active_self());
    // Q is switched off while its parent is already off, so nothing changes in the hierarchy yet.
    // It shows once P comes back: Q's own flag was kept, and R stays inactive below it.
    q->set_active(false);
    p->set_active(true);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false}));
    q->set_active(true);
    EXPECT_EQ(active(), (std::vector<bool>{true, true, true}));

    Node detached("Loose");
    EXPECT_TRUE(detached.active_self());
    EXPECT_FALSE(detached.active_in_hierarchy()) << "not in a world";
}

TEST_F(NodeTree, WorldIsParentTimesTranslateRotateScale) {
    Node* parent = add("Parent", nullptr, {2, 3, 1});
    parent->set_local_rotation_z(90);
    parent->set_local_scale({2, 2, 1});
    Node* child = add("Child", parent, {1, 0, 2});
    child->set_local_rotation_z(30);
    child->set_local_scale({1, 3, 1});

    // The child's offset (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by
    // (2, 3), which gives (2, 5). Depth is scaled and added without turning: 1 + 2 * 1 = 3.
    expect_near(child->position().xy(), {2, 5}, "position");
    EXPECT_NEAR(child->position().z, 3, 1e-5f);
    EXPECT_NEAR(child->rotation_z(), 120, 1e-3f);
    expect_near(child->lossy_scale().xy(), {2, 6}, "scale");
    // A point off the child's axis shows the order: scale, then rotate, then move.
    Vec2 far = child->local_to_world({0, 1.0f / 3});
    expect_near(far, {2 - std::sqrt(3.0f), 4}, "local_to_world");
    expect_near(child->world_to_local(far), {0, 1.0f / 3}, "world_to_local");

    // Moving the parent moves the child.
    parent->set_local_position({0, 0, 0});
    expect_near(child->position().xy(), {0, 2}, "after parent moved");
}

TEST_F(NodeTree, SettingWorldPositionConvertsThroughTheParent) {
    Node* parent = add("Parent", nullptr, {2, 3, 1});
    parent->set_local_rotation_z(90);
    parent->set_local_scale({2, 2, 2});
    Node* child = add("Child", parent);

    // Undoes the parent step by step: taking off (2, 3) leaves (-3, 1), turning back by 90 degrees
    // gives (1, 3), and halving gives (0.5, 1.5). Depth becomes (5 - 1) / 2 = 2.
    child->set_position({-1, 4, 5});
    expect_near(child->position().xy(), {-1, 4}, "world");
    EXPECT_NEAR(child->position().z, 5, 1e-5f);
    expect_near(child->local_position().xy(), {0.5f, 1.5f}, "local");
    EXPECT_NEAR(child->local_position().z, 2, 1e-5f);
}

TEST_F(NodeTree, RotationReadsBackInZeroTo360) {
    struct Case {
        float set, want;
    } cases[] = {{-90, 270}, {360, 0}, {725, 5}, {-720, 0}, {359.5f, 359.5f}, {-0.25f, 359.75f}, {90, 90}};
    Node* n = add("N");
    for (auto& k : cases) {
        n->set_local_rotation_z(k.set);
        float local = n->local_rotation().z, world_rot = n->rotation_z();
        EXPECT_NEAR(local, k.want, 1e-3f) << "set " << k.set;
        EXPECT_LE(0, world_rot) << "set " << k.set;
        EXPECT_LT(world_rot, 360) << "set " << k.set;
        // Near a full turn, rounding may give a value just under 360 where 0 is wanted. That is a
        // tiny error but a large plain difference, so the gap is measured round the circle.
        EXPECT_LT(angle_gap(world_rot, k.want), 1e-3f) << "set " << k.set;
    }
    Node* child = add("Child", n);
    n->set_local_rotation_z(300);
    child->set_local_rotation_z(100);
    // The turns add up to 400, which must read back as 40.
    EXPECT_NEAR(child->rotation_z(), 40, 1e-3f);
}

TEST_F(NodeTree, ReparentingKeepsTheWorldTransform) {
    struct Place {
        Vec3 at;
        float rot;
        Vec3 scale;
    };
    struct Case {
        const char* name;
        // From and To each scale x and y by the same amount, apart from the mirrored sign. A
        // turned child under unequal scales would become skewed, and no local position, rotation
        // and scale could reproduce that after the move.
        Place from, to;
    } cases[] = {
        {"translated", {{0, 0, 0}, 0, {1, 1, 1}}, {{3, -1, 0}, 0, {1, 1, 1}}},
        {"rotated and scaled", {{1, 1, 0}, 45, {2, 2, 1}}, {{-2, 0, 0}, -30, {0.5f, 0.5f, 1}}},
        {"depth", {{0, 0, 1}, 0, {1, 1, 1}}, {{0, 0, 2}, 180, {3, 3, 2}}},
        {"mirrored", {{0, 1, 0}, 10, {1, 1, 1}}, {{1, 0, 0}, 0, {-1, 1, 1}}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto place = [&](const char* name, const Place& p) {
            Node* n = add(name, nullptr, p.at);
            n->set_local_rotation_z(p.rot);
            n->set_local_scale(p.scale);
            return n;
        };
        Node* from = place("From", k.from);
        Node* to = place("To", k.to);
        Node* n = add("N", from, {1, 0.5f, 0.5f});
        n->set_local_rotation_z(20);
        n->set_local_scale({1.5f, 0.75f, 1});
        // Copied by value, because the node's matrix is worked out again under the new parent and
        // a reference could show the new numbers on both sides of the comparison.
        Affine before = n->world_matrix();
        float z = n->position().z;

        n->set_parent(to);
        EXPECT_EQ(n->parent(), to);
        const Affine& after = n->world_matrix();
        float got[] = {after.a, after.b, after.c, after.d, after.tx, after.ty};
        float want[] = {before.a, before.b, before.c, before.d, before.tx, before.ty};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "matrix entry " << i;
        EXPECT_NEAR(n->position().z, z, 1e-5f);

        // Clears the tree so that the next case can use the same names. N is under To by now and
        // goes with it.
        from->destroy();
        to->destroy();
        step();
    }
}

TEST_F(NodeTree, ReparentingRunsActivityHooks) {
    Node* off = add("Off");
    off->set_active(false);
    Node* n = add("N");
    probe(n);
    take_log();
    // With false the local position is kept and the world position is not preserved. The hook's
    // line already reads "Off/N", so it runs after the node has moved.
    n->set_parent(off, false);
    EXPECT_EQ(take_log(), (Lines{"Off/N disable"}));
    EXPECT_EQ(n->local_position(), (Vec3{0, 0, 0}));
    // Back under an active parent N gets an enable but no second awake, and it lands after Off as
    // the root's second child.
    n->set_parent(root);
    EXPECT_EQ(take_log(), (Lines{"N enable"}));
    EXPECT_EQ(root->child(1), n) << "appended";
}

TEST_F(NodeTree, CloneCopiesTheSubtreeAndRemapsInnerReferences) {
    Node* outside = add("Outside");
    Node* src = add("Src", nullptr, {1, 2, 0});
    src->set_tag("Door");
    src->set_local_rotation_z(30);
    src->set_local_scale({2, 1, 1});
    auto* sprite = src->add<SpriteRenderer>();
    sprite->set_color({1, 0, 0, 1});
    sprite->set_order(3);
    src->add<BoxCollider>()->size = {2, 1};
    Node* child = add("Child", src);
    Node* sleeper = add("Sleeper", src);
    sleeper->set_active(false);
    auto* top = probe(src);
    top->label = "top";
    // One reference points inside the subtree being cloned and the other, set below, points
    // outside it, because clone() must treat the two differently.
    top->target = child;
    auto* inner = probe(child);
    inner->label = "inner";
    inner->target = outside;
    // Lets the original wake and start first, so the check further down shows that the copy does
    // not take over that state.
    step();
    take_log();

    std::unique_ptr<Node> copy = src->clone();
    ASSERT_EQ(copy->child_count(), 2);
    Node* copy_child = copy->child(0);
    EXPECT_EQ(copy->world(), nullptr) << "detached until added";
    EXPECT_EQ(copy->name(), "Src");
    EXPECT_EQ(copy->tag(), "Door");
    EXPECT_EQ(copy->local_position(), src->local_position());
    EXPECT_NEAR(copy->local_rotation().z, 30, 1e-4f);
    EXPECT_EQ(copy->local_scale(), src->local_scale());
    EXPECT_EQ(copy_child->name(), "Child");
    EXPECT_FALSE(copy->child(1)->active_self());
    ASSERT_NE(copy->get<SpriteRenderer>(), nullptr);
    EXPECT_EQ(copy->get<SpriteRenderer>()->order(), 3);
    EXPECT_EQ(copy->get<BoxCollider>()->size, (Vec2{2, 1}));

    auto* copy_top = copy->get<Probe>();
    auto* copy_inner = copy_child->get<Probe>();
    ASSERT_TRUE(copy_top && copy_inner);
    EXPECT_NE(copy_top, top);
    EXPECT_EQ(copy_top->label, "top");
    EXPECT_EQ(copy_top->target, copy_child) << "inside the subtree: the copy";
    EXPECT_EQ(copy_inner->target, outside) << "outside the subtree: unchanged";
    EXPECT_FALSE(copy_top->awoken());
    EXPECT_EQ(take_log(), Lines{});

    // The copy is independent of the original.
    copy->set_name("Copy");
    copy->set_local_position({9, 9, 0});
    copy->get<SpriteRenderer>()->set_color({0, 0, 1, 1});
    copy->get<BoxCollider>()->size = {5, 5};
    copy_top->label = "copy";
    copy_child->set_name("CopyChild");
    EXPECT_EQ(src->name(), "Src");
    EXPECT_EQ(src->local_position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(sprite->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(src->get<BoxCollider>()->size, (Vec2{2, 1}));
    EXPECT_EQ(top->label, "top");
    EXPECT_EQ(child->name(), "Child");
    EXPECT_EQ(top->target, child);

    // Added to the world, the copy lives its own life.
    root->add_child(std::move(copy));
    EXPECT_EQ(take_log(), (Lines{"copy awake", "copy enable", "inner awake", "inner enable"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"copy start", "inner start"}));
    // Acts through the probe's target. Had the reference not been remapped, the original Child
    // would be hidden in place of the copied one.
    copy_top->hide_fun();
    EXPECT_FALSE(copy_child->active_self());
    EXPECT_TRUE(child->active_self());
}

} // namespace
} // namespace lk::test
