// The camera, point queries, pointer routing (hover, press, drag, release,
// click, buttons) and trigger contacts.
#include <algorithm>
#include <memory>

#include "platform/draw_list.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

// Gives a miss a name too, so that hits and misses can be compared as strings and a failure prints
// both readably.
std::string name_of(const Node* n) { return n ? n->name() : "(none)"; }

// Which side of a contact hears of it first is not part of the contract.
std::vector<std::string> sorted(std::vector<std::string> v) {
    // Sorts its own copy, taken by value. Both sides of a comparison have to go through it.
    std::sort(v.begin(), v.end());
    return v;
}

// The view is 4.8 units high whatever the window, and the width follows its shape. At 800 x 480 a
// unit is 100 pixels, so pixel (600, 120) lies 200 right of and 120 above the centre: (2, 1.2). At
// 480 x 800 a unit is about 166.7 pixels and the half width 1.44. Screen y grows downwards, world
// y upwards.
TEST(Camera, MapsScreenPixelsToAnOrthographicViewAroundTheOrigin) {
    struct Case {
        int w, h;
        Vec2 px, world;
    } cases[] = {
        {800, 480, {0, 0}, {-4, 2.4f}},     {800, 480, {800, 480}, {4, -2.4f}}, {800, 480, {400, 240}, {0, 0}},
        {800, 480, {600, 120}, {2, 1.2f}},  {480, 800, {0, 0}, {-1.44f, 2.4f}}, {480, 800, {480, 400}, {1.44f, 0}},
    };
    for (auto& k : cases) {
        HeadlessPlatform hp(fresh_data_folder(), PlatformKind::Desktop, k.w, k.h);
        World w(hp.platform());
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h) + " at " + std::to_string(k.px.x) + "," +
                     std::to_string(k.px.y));
        EXPECT_FLOAT_EQ(w.camera().height, 4.8f);
        Vec2 got = w.camera().screen_to_world(k.px);
        EXPECT_NEAR(got.x, k.world.x, 1e-5f);
        EXPECT_NEAR(got.y, k.world.y, 1e-5f);
        // The way back must invert the first mapping. Its tolerance is wider because pixel values
        // run to 800, where a float holds fewer decimals than near 4.
        Vec2 back = w.camera().world_to_screen(k.world);
        EXPECT_NEAR(back.x, k.px.x, 1e-3f);
        EXPECT_NEAR(back.y, k.px.y, 1e-3f);
    }
}

using PointQuery = WorldTest;

// Asks one scene of overlapping boxes about many points, through both collider_at() and pick().
// Boxes are centred on their position and are 1 x 1 unless a size is given.
TEST_F(PointQuery, FindsTheTopMostLiveColliderAtThePoint) {
    // High comes first in tree order but sorts above; Late is after Low and
    // its child Kid in tree order, so on top of both.
    box("High", {1, 1}, {2, 2}, 5);
    // Covers -1 to 1 both ways, under High, Late and Kid. Kid reaches only from -0.5 to 0.5
    // across, so (0.8, -0.8) is left to Low.
    Node* low = box("Low", {0, 0}, {2, 2});
    box("Kid", {0, -0.5f}, {1, 1}, 0, low);
    box("Late", {-1, 1}, {2, 2});
    box("Spun", {3, 1.5f})->set_local_rotation_z(45);
    box("Wide", {-3, -1.5f})->set_local_scale({2, 0.5f, 1});
    Node* shifted = box("Shifted", {-3, 1.5f});
    // Moves the collider's centre to x = -2.5, so it spans -3 to -2: -2.1 hits it, while -3.3
    // misses although it is within half a unit of the node's position.
    shifted->get<BoxCollider>()->offset = {0.5f, 0};
    box("Off", {3, -1.5f})->get<BoxCollider>()->set_enabled(false);
    Node* hidden_parent = add("HiddenParent");
    box("Hidden", {3, -1.5f}, {1, 1}, 9, hidden_parent);
    // Hidden stays active itself and has order 9. It is out only through its parent, so the query
    // must look at activity in the whole hierarchy.
    hidden_parent->set_active(false);
    box("Flat", {1.5f, -2})->set_local_scale({0, 0, 1});
    Node* gone = box("Gone", {3.5f, -2});
    // No step follows, so the node is marked but not yet removed. (3.9, -2.3) lies within its box
    // and must find nothing all the same.
    gone->destroy();

    struct Case {
        Vec2 at;
        const char* want;
    } cases[] = {
        {{0.5f, 0.5f}, "High"},     // order beats tree order
        {{-0.5f, 0.5f}, "Late"},    // later in tree order
        {{0.2f, -0.5f}, "Kid"},     // a child is after its parent
        {{0.8f, -0.8f}, "Low"},
        {{3, 2.1f}, "Spun"},        // inside the diamond
        {{3.45f, 1.95f}, "(none)"}, // inside its bounds, outside the diamond
        {{-2.2f, -1.5f}, "Wide"},   // scaled out to 2 wide
        {{-3, -1.85f}, "(none)"},   // scaled down to 0.5 high
        {{-2.1f, 1.5f}, "Shifted"}, {{-3.3f, 1.5f}, "(none)"}, // collider offset
        {{3, -1.5f}, "(none)"},     // a disabled collider and an inactive node
        {{1.5f, -2}, "(none)"},     // scaled to nothing
        {{3.9f, -2.3f}, "(none)"},  // nowhere, and a node marked for destruction
    };
    for (auto& k : cases) {
        // Null when nothing is hit, which name_of() turns into "(none)".
        BoxCollider* c = world.collider_at(k.at);
        EXPECT_EQ(name_of(c ? c->node() : nullptr), k.want) << "at " << k.at.x << "," << k.at.y;
        EXPECT_EQ(name_of(world.pick(k.at)), k.want) << "at " << k.at.x << "," << k.at.y;
    }
}

TEST_F(PointQuery, TheTopMostHitIsTheLastOfItsPlaceToBeDrawn) {
    Node* a = box("A", {0, 0}, {2, 2}, 2);
    box("B", {0.5f, 0}, {2, 2}, 1);
    box("C", {0, 0.5f}, {2, 2}, 1);
    // A copy, not a reference, so the checks on it do not depend on later calls to draw_list().
    DrawList list = world.draw_list();
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items.back().node, a);
    EXPECT_EQ(world.pick({0.2f, 0.2f}), a);
    // Puts A below the other two. B and C tie on order 1, so C, later in the tree, is drawn last
    // and is also the one picked. The point (0.2, 0.2) lies in all three boxes.
    a->get<SpriteRenderer>()->set_order(0);
    EXPECT_EQ(world.draw_list().items.back().node->name(), "C");
    EXPECT_EQ(name_of(world.pick({0.2f, 0.2f})), "C");
}

using Pointer = WorldTest;

// Input given by press(), move_to() and release() takes effect in the next step(), which routes it
// to the nodes. The probes log each call, and take_log() returns the lines so far and empties the
// log.
TEST_F(Pointer, PressDragReleaseAndClickFrameByFrame) {
    Node* a = box("A", {-2, 0});
    probe(a);
    auto* pa = a->get<Probe>();
    probe(box("B", {2, 0}));
    step();
    // Drops what the probes logged while starting, so that the lists below hold pointer events
    // alone.
    take_log();

    press(a);
    step();
    EXPECT_EQ(take_log(), (Lines{"A enter", "A down"})) << "no drag in the press frame";
    EXPECT_EQ(world.pressed(), a);
    // Drags come once a frame while the button is held, even if the pointer rests.
    step(2);
    EXPECT_EQ(take_log(), (Lines{"A drag", "A drag"}));
    release(a);
    step();
    EXPECT_EQ(take_log(), (Lines{"A up", "A click"}));
    EXPECT_EQ(pa->clicks, 1);
    EXPECT_EQ(world.pressed(), nullptr);
    step();
    EXPECT_EQ(take_log(), Lines{});

    // Press and release within one frame: a click without drags.
    press(a);
    // Both events wait for the same step and are handled in order. There is no second enter, as
    // the pointer never left A.
    release(a);
    step();
    EXPECT_EQ(take_log(), (Lines{"A down", "A up", "A click"}));
}

TEST_F(Pointer, ReleaseGoesToThePressedNodeWhereverThePointerIs) {
    Node* a = box("A", {-2, 0});
    Node* b = box("B", {2, 0});
    probe(a);
    probe(b);
    step();
    take_log();

    press(a);
    step();
    // Hover and press part ways here: exit and enter follow the pointer to B, while the drag stays
    // with A.
    move_to(b->position().xy());
    step();
    EXPECT_EQ(take_log(), (Lines{"A enter", "A down", "A exit", "B enter", "A drag"}))
        << "drags follow the pressed node, not the one under the pointer";
    release(b);
    step();
    EXPECT_EQ(take_log(), (Lines{"A up"})) << "released elsewhere: no click, nothing for B";

    // Pressed on nothing, released on B: B hears nothing of it.
    press_at({0, 2});
    // The press at (0, 2) hits nothing, so no node is held and the release over B has no one to go
    // to. The exit and enter logged are only the pointer leaving B and coming back.
    step();
    release(b);
    step();
    EXPECT_EQ(take_log(), (Lines{"B exit", "B enter"}));

    // The pressed node moves away from under the pointer before the release.
    press(a);
    step();
    // A leaves before the release is routed. It still gets its up, since it is the pressed node,
    // but no click, because the node under the pointer is no longer A.
    a->set_local_position({0, -1.5f, 0});
    release_at({-2, 0});
    step();
    EXPECT_EQ(take_log(), (Lines{"B exit", "A enter", "A down", "A exit", "A up"}));
}

TEST_F(Pointer, HoverFollowsThePointerAndNodesMovingUnderIt) {
    Node* a = box("A", {-2, 0});
    Node* b = box("B", {2, 0});
    probe(a);
    probe(b);
    step();
    take_log();

    move_to({-2, 0});
    step();
    move_to({2, 0});
    step();
    EXPECT_EQ(take_log(), (Lines{"A enter", "A exit", "B enter"}));
    move_to({0, 2});
    step();
    EXPECT_EQ(take_log(), (Lines{"B exit"}));

    // A still pointer: nodes coming and going under it change the hover.
    a->set_local_position({0, 2, 0});
    // The pointer has rested at (0, 2) since its last move, so the hover must be worked out anew
    // in each step and not only when the pointer moves.
    step();
    EXPECT_EQ(take_log(), (Lines{"A enter"}));
    EXPECT_EQ(world.hovered(), a);
    a->set_local_position({-2, 0, 0});
    step();
    EXPECT_EQ(take_log(), (Lines{"A exit"}));
    EXPECT_EQ(world.hovered(), nullptr);
}

using Buttons = WorldTest;

// A full click is a press and a release on the same button. It runs the bindings in the order they
// were added, each an operation named as text on a target node, and calls the listeners too.
TEST_F(Buttons, ClickFiresBindingsAndListenersOnlyForAFullClick) {
    Node* panel = add("Panel");
    probe(panel);
    Node* btn = box("Btn", {0, 0});
    auto* button = btn->add<UIButton>();
    // Switches the panel off before the second binding runs on it. The log below shows that an
    // inactive target is still called.
    button->on_click.push_back({panel, "Probe.hide_fun", nullptr});
    button->on_click.push_back({panel, "Probe.say_fun", "clicked"});
    int heard = 0;
    button->add_listener([&] { ++heard; });
    step();
    take_log();

    // Released off the button: nothing fires.
    press(btn);
    step();
    release_at({3, 2});
    step();
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(heard, 0);

    press(btn);
    step();
    release(btn);
    step();
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(take_log(), (Lines{"Panel disable", "Panel clicked"}));
    EXPECT_EQ(heard, 1);
    // Bindings made by code are read at their first click, then kept.
    EXPECT_TRUE(button->on_click[1].resolved);
    // The operation kept is the registry's own entry, found by the name after the dot.
    EXPECT_EQ(button->on_click[1].op, registry.find("Probe")->operation("say_fun"));

    // Press and release both land on the button, so only this flag keeps the click from reaching
    // the listener: heard stays at 1.
    button->interactable = false;
    press(btn);
    release(btn);
    step();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(Buttons, AButtonWithoutAColliderIsHitOnItsSprite) {
    Node* btn = add("Btn", nullptr, {1, 1, 0});
    // At 100 pixels to the unit this is 1 x 0.5 around (1, 1), so it ends at y = 1.25: the pick at
    // 1.2 hits and the one at 1.3 misses.
    btn->add<SpriteRenderer>()->set_size({100, 50});
    auto* button = btn->add<UIButton>();
    button->on_click.push_back({btn, "Missing.op", nullptr});
    int heard = 0;
    button->add_listener([&] { ++heard; });

    EXPECT_EQ(world.pick({1.4f, 1.2f}), btn);
    EXPECT_EQ(world.pick({1.4f, 1.3f}), nullptr);
    press(btn);
    release(btn);
    step();
    EXPECT_EQ(heard, 1) << "a broken binding does not stop the listeners";
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Missing"), std::string::npos) << errors()[0];
}

TEST_F(Buttons, AnUnknownOperationIsLoggedAtEachClickAndTheOtherBindingsRun) {
    Node* btn = box("Btn", {0, 0});
    probe(btn);
    auto* button = btn->add<UIButton>();
    // The broken binding comes first, so the ping after it shows that a failure does not end the
    // loop.
    button->on_click.push_back({btn, "Probe.nope_fun", nullptr});
    button->on_click.push_back({btn, "Probe.ping_fun", nullptr});
    step();
    take_log();
    // Two clicks, as a failed lookup must be reported again and not only the first time.
    for (int i = 0; i < 2; ++i) {
        press(btn);
        release(btn);
        step();
    }
    EXPECT_EQ(errors(), (Lines{"Trying to invoke Probe.nope_fun: no such operation",
                               "Trying to invoke Probe.nope_fun: no such operation"}));
    Lines log = take_log();
    // Counts the pings alone, since the probe on the button logs its pointer events to the same
    // list.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Btn ping"), 2);
}

using Triggers = WorldTest;

// At least one side must be a trigger and at least one must have a body, on the same node or split
// between the two. Two triggers without a body make no contact, nor do two bodies without a
// trigger. When there is contact, both sides are told.
TEST_F(Triggers, ContactNeedsATriggerAndABody) {
    struct Side {
        bool trigger, body;
    };
    struct Case {
        Side a, b;
        bool contact;
    } cases[] = {
        {{true, true}, {false, false}, true},  {{false, true}, {true, false}, true},
        {{false, false}, {true, true}, true},  {{true, true}, {true, true}, true},
        {{false, true}, {true, true}, true},   {{false, true}, {false, false}, false},
        {{false, true}, {false, true}, false}, {{true, false}, {true, false}, false},
    };
    int round = 0;
    for (auto& k : cases) {
        SCOPED_TRACE("case " + std::to_string(round++));
        auto make = [&](const char* name, Vec2 at, Side s) {
            Node* n = box(name, at);
            n->get<BoxCollider>()->trigger = s.trigger;
            if (s.body) n->add<Body>();
            probe(n);
            return n;
        };
        Node* a = make("A", {0, 0}, k.a);
        // Half a unit off both ways, so the two 1 x 1 boxes overlap by a quarter. Only the flags
        // decide whether that is a contact.
        Node* b = make("B", {0.5f, 0.5f}, k.b);
        take_log();
        step();
        Lines enters{"A start", "B start"};
        if (k.contact) enters.insert(enters.end(), {"A trigger enter B", "B trigger enter A"});
        EXPECT_EQ(sorted(take_log()), sorted(enters));
        step();
        EXPECT_EQ(take_log(), Lines{}) << "reported once, while the overlap lasts";
        b->set_local_position({3, 0, 0});
        step();
        EXPECT_EQ(sorted(take_log()), k.contact ? (Lines{"A trigger exit B", "B trigger exit A"}) : Lines{});
        // Removed, with a step to carry it out, so that the next round's A and B cannot touch
        // these. What the removal logs is dropped.
        a->destroy();
        b->destroy();
        step();
        take_log();
    }
}

TEST_F(Triggers, EnterAndExitFollowTheOverlap) {
    Node* a = box("A", {0, 0});
    a->add<Body>();
    a->get<BoxCollider>()->trigger = true;
    probe(a);
    Node* b = box("B", {3, 0});
    probe(b);
    step();
    take_log();

    // Each box reaches 0.5 from its centre, so at 0.9 they still overlap by 0.1 both ways.
    b->set_local_position({0.9f, 0.9f, 0});
    step();
    EXPECT_EQ(take_log(), (Lines{"A trigger enter B", "B trigger enter A"}));
    step();
    EXPECT_EQ(take_log(), Lines{});

    // Turned 45 degrees, B's bounds still overlap A but B itself does not.
    b->set_local_position({0.95f, 0.95f, 0});
    // The corners of the turned box reach about 0.707, so its bounds start near 0.24, inside A.
    // Its slanted side does not reach A's corner (0.5, 0.5): that is 0.45 + 0.45 = 0.9 from the
    // centre, more than 0.707. The test must therefore use the turned shape.
    b->set_local_rotation_z(45);
    step();
    EXPECT_EQ(take_log(), (Lines{"A trigger exit B", "B trigger exit A"}));
    b->set_local_rotation_z(0);
    step();
    EXPECT_EQ(take_log(), (Lines{"A trigger enter B", "B trigger enter A"}));

    // Switching the collider off ends the contact like moving away does: both nodes are still
    // active, so both hear the exit.
    b->get<BoxCollider>()->set_enabled(false);
    step();
    EXPECT_EQ(take_log(), (Lines{"A trigger exit B", "B trigger exit A"}));
    b->get<BoxCollider>()->set_enabled(true);
    step();
    take_log();

    // A hidden node leaves the contact; only the other side still hears it.
    b->set_active(false);
    step();
    EXPECT_EQ(take_log(), (Lines{"B disable", "A trigger exit B"}));
}

} // namespace
} // namespace lk::test
