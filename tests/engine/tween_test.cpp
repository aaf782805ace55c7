/*
 * Drives tweens by fixed time steps and checks the values they write, the callbacks they fire and
 * when they leave the manager. One group advances a TweenManager by hand on a plain float; the
 * other ticks a whole World, so node transforms, sprites and destroyed targets take part. A
 * factory hands back a reference to which options are chained before the first step, because a new
 * tween reads its start and begins writing only when time is advanced. Callbacks append to a log
 * in the fixture, which shows their order as well as their number.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/world.h"

namespace lk {
namespace {

// A manager driving value tweens on a plain float.
struct TweenManagerTest : ::testing::Test {
    // Declared before m, which is built from it; members are initialised in declaration order.
    Random rng{1};
    TweenManager m{rng};
    // Lies outside the ranges the tests tween over, so a value that was never written can be told
    // from a start value.
    float x = -100;
    std::vector<std::string> log;

    TweenRef val(float from, float to, float dur) {
        return tw::value(m, from, to, dur, [this](float v) { x = v; });
    }
    std::function<void()> note(std::string what) {
        // Copies the text into the callback, which may run long after the caller's string is gone.
        return [this, what] { log.push_back(what); };
    }
};

// A world with one node under the root, ticked like the game does.
struct TweenWorldTest : ::testing::Test {
    // The process id in the path keeps test processes running side by side out of each other's
    // directory. It stands before w, which is built on its platform.
    HeadlessPlatform hp{(std::filesystem::temp_directory_path() /
                         ("lk-tween-" + std::to_string(::getpid()))).string()};
    World w{hp.platform()};
    Node* node = nullptr;
    std::vector<std::string> log;

    TweenWorldTest() {
        Node* root = w.set_root(std::make_unique<Node>("root"));
        // The world owns the root and the root owns this node, so the pointer is valid only until
        // the node is destroyed.
        node = root->add_child("thing");
    }
    void tick(double dt) { w.tick(dt); }
    void run(double seconds, double step) {
        // The small margin absorbs rounding. Ten steps of 0.1 add up to slightly less than 1,
        // which would otherwise cause an eleventh tick. A step longer than the whole time still
        // ticks once.
        for (double t = 0; t < seconds - 1e-9; t += step) w.tick(step);
    }
    std::function<void()> note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(TweenManagerTest, NothingIsWrittenBeforeTheFirstAdvanceAndAZeroStepStartsIt) {
    auto t = val(2, 4, 1);
    EXPECT_EQ(x, -100);
    m.advance(0);
    EXPECT_EQ(x, 2);
    EXPECT_TRUE(t->is_playing());
}

TEST_F(TweenManagerTest, ZeroAndNegativeDurationsLandOnTheEndAtTheFirstAdvance) {
    // A NaN duration compares false with everything, so it needs its own case; it must behave like
    // zero and not leave a tween that never ends.
    for (float dur : {0.0f, -3.0f, NAN}) {
        int completes = 0;
        val(0, 3, dur)->on_complete([&] { ++completes; });
        m.advance(1.0 / 60);
        EXPECT_EQ(x, 3) << dur;
        EXPECT_EQ(completes, 1) << dur;
        EXPECT_EQ(m.active_count(), 0u) << dur;
    }
}

TEST_F(TweenManagerTest, DefaultEaseIsOutQuad) {
    val(0, 1, 1);
    m.advance(0.5);
    // OutQuad at half time is 1 - (1 - 0.5)² = 0.75.
    EXPECT_FLOAT_EQ(x, 0.75f);
    // The first tween is still running and also writes x, 0.9375 at this step. The newer one
    // writes after it, so its 0.25 is what remains.
    auto lin = val(0, 1, 1);
    lin->set_ease(Ease::Linear);
    m.advance(0.25);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Covers the enum values from 0 up to OutElastic; a curve placed after that one would not be
    // checked here.
    for (int e = 0; e <= static_cast<int>(Ease::OutElastic); ++e) {
        EXPECT_EQ(ease_value(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_EQ(ease_value(static_cast<Ease>(e), 1), 1) << e;
        EXPECT_EQ(ease_value(static_cast<Ease>(e), NAN), 0) << e;
    }
    EXPECT_GT(ease_value(Ease::OutBack, 0.7f), 1.0f); // overshoots
    EXPECT_LT(ease_value(Ease::InBack, 0.2f), 0.0f);
}

TEST_F(TweenManagerTest, LoopsRestartOrRunBackAndForth) {
    struct Case {
        LoopType type;
        Ease ease;
        int loops;
        double at;
        float want;
    };
    // Each pass lasts 1 s, so at 1.25 the second pass is a quarter done. Restart gives 0.25 and
    // Yoyo has come back to 0.75. With OutQuad the way back eases that 0.75 to 1 - 0.25² = 0.9375,
    // whereas easing the return as a movement of its own would give 0.5625.
    const Case cases[] = {
        {LoopType::Restart, Ease::Linear, 3, 1.25, 0.25f},
        {LoopType::Restart, Ease::Linear, 3, 2.5, 0.5f},
        {LoopType::Yoyo, Ease::Linear, 3, 1.25, 0.75f},
        {LoopType::Yoyo, Ease::Linear, 3, 2.25, 0.25f},
        {LoopType::Yoyo, Ease::OutQuad, 3, 1.25, 0.9375f}, // the curve is retraced going back
        {LoopType::Restart, Ease::Linear, 2, 9, 1},        // past the end
        {LoopType::Yoyo, Ease::Linear, 2, 9, 0},           // an even Yoyo ends where it began
        {LoopType::Yoyo, Ease::Linear, 3, 9, 1},
    };
    for (const Case& c : cases) {
        int completes = 0;
        auto t = val(0, 1, 1);
        t->set_ease(c.ease).set_loops(c.loops, c.type).on_complete([&] { ++completes; });
        for (double done = 0; done < c.at - 1e-9; done += 0.25) m.advance(0.25);
        EXPECT_NEAR(x, c.want, 1e-5) << static_cast<int>(c.type) << " loops " << c.loops << " at " << c.at;
        // Completion is reported once for the whole set of loops, not once per pass. The total
        // length is the number of loops in seconds.
        EXPECT_EQ(completes, c.at > c.loops ? 1 : 0);
        // Cases that stop midway leave a running tween, which would go on writing x during the
        // next case.
        t->kill();
    }
}

TEST_F(TweenManagerTest, EndlessLoopsRunUntilKilled) {
    int completes = 0;
    auto t = val(0, 1, 0.5f);
    t->set_loops(-1, LoopType::Yoyo).set_ease(Ease::Linear).on_complete([&] { ++completes; });
    // 100 seconds in all, or 200 passes of 0.5 s, without a completion.
    for (int i = 0; i < 1000; ++i) m.advance(0.1);
    EXPECT_TRUE(t->is_playing());
    EXPECT_EQ(completes, 0);
    t->kill();
    // A fresh marker: any write after the kill would replace it.
    x = -1;
    m.advance(0.1);
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(t->is_active());
    EXPECT_EQ(m.active_count(), 0u);
}

TEST_F(TweenManagerTest, KillLeavesTheValueOrCompletesFirst) {
    auto a = val(0, 10, 1);
    a->set_ease(Ease::Linear).on_complete(note("a done")).on_kill(note("a killed"));
    m.advance(0.5);
    a->kill();
    EXPECT_EQ(x, 5);
    m.advance(1);
    EXPECT_EQ(x, 5);

    auto b = val(0, 10, 1);
    b->on_complete(note("b done")).on_kill(note("b killed"));
    m.advance(0.1);
    // Passing true writes the end value first, then fires on_complete and after it on_kill. The
    // plain kill above left x at 5 and fired only on_kill.
    b->kill(true);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"a killed", "b done", "b killed"}));

    // Completing one that never started still lands on its end.
    auto c = val(3, 7, 1);
    c->kill(true);
    EXPECT_EQ(x, 7);
}

TEST_F(TweenManagerTest, AutoKillRemovesWhileAKeptTweenCanRestart) {
    auto gone = val(0, 1, 0.5f);
    auto kept = tw::value(m, 0, 1, 0.5f, [](float) {});
    kept->set_auto_kill(false).set_ease(Ease::Linear).on_complete(note("kept done"));
    m.advance(1);
    EXPECT_FALSE(gone->is_active());
    EXPECT_TRUE(kept->is_active());
    EXPECT_TRUE(kept->is_complete());
    EXPECT_EQ(m.active_count(), 1u);

    // A tween that was removed cannot be revived: restart on it is accepted but does nothing.
    gone->restart();
    EXPECT_FALSE(gone->is_playing());
    kept->restart();
    EXPECT_TRUE(kept->is_playing());
    m.advance(0.25);
    EXPECT_FLOAT_EQ(kept->elapsed(), 0.25f);
    m.advance(0.25);
    // The second entry shows that the callbacks stay attached across a restart.
    EXPECT_EQ(log, (std::vector<std::string>{"kept done", "kept done"}));
}

TEST_F(TweenManagerTest, DelayRunsBeforeTheStartAndPauseHolds) {
    auto t = val(0, 1, 1);
    t->set_delay(0.5f).set_ease(Ease::Linear);
    m.advance(0.4);
    EXPECT_EQ(x, -100);
    m.advance(0.35); // 0.25 into the tween
    EXPECT_FLOAT_EQ(x, 0.25f);
    t->pause();
    // Time that passes during a pause is lost, not made up: after play the tween goes on from
    // 0.25.
    m.advance(5);
    EXPECT_FLOAT_EQ(x, 0.25f);
    t->play();
    m.advance(0.25);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(TweenManagerTest, RelativeEndsAtStartPlusValueAndNanIsIgnored) {
    // With relative set, the end value 3 is added to the start 2. The zero duration lets a zero
    // step reach the result, 5.
    val(2, 3, 0)->set_relative(true);
    m.advance(0);
    EXPECT_EQ(x, 5);
    val(2, NAN, 1);
    // Neither a NaN nor a negative step may disturb the clock. The NaN end value is not written
    // either, so after a full second x holds the start value 2.
    m.advance(NAN);
    m.advance(-1);
    m.advance(1);
    EXPECT_EQ(x, 2);
}

TEST_F(TweenManagerTest, CallbacksMayKillAndCreateTweensMidStep) {
    // Both are captured by reference while still empty. second has to be assigned before the first
    // advance, because the callback calls through it.
    TweenRef second;
    TweenRef spawned;
    auto first = val(0, 1, 0.1f);
    first->on_update([&] {
        second->kill(); // later in the list this very step
        if (!spawned) spawned = tw::value(m, 7, 8, 1, [&](float v) { log.push_back(std::to_string(v)); });
    });
    // The finished tween is about to be removed anyway, so this checks that a kill from inside its
    // own completion does no harm.
    first->on_complete([&] { first->kill(); });
    second = tw::value(m, 0, 1, 1, [&](float) { log.push_back("second ran"); });
    auto self_killer = tw::value(m, 0, 1, 1, [](float) {});
    self_killer->on_update([&] { self_killer->kill(); });

    // 0.2 s is longer than the 0.1 s tween, so its update, completion and removal all happen
    // within this one step, while the manager is going through its list.
    m.advance(0.2);
    EXPECT_TRUE(log.empty()) << "the spawned tween waits for the next advance; the killed one never runs";
    EXPECT_FALSE(first->is_active());
    EXPECT_FALSE(self_killer->is_active());
    // A zero step is enough to start the spawned tween, which writes its start value 7.
    m.advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{std::to_string(7.0f)}));
    EXPECT_EQ(m.active_count(), 1u);
}

TEST_F(TweenManagerTest, KillTargetReachesIntoSequencesAndFiresNothing) {
    int owner = 0, other = 0;
    auto t = tw::value(m, 0, 1, 1, [this](float v) { x = v; }, &owner);
    t->on_complete(note("t done")).on_kill(note("t killed"));
    auto s = tw::sequence(m);
    s->append(tw::value(m, 0, 1, 1, [&](float) { log.push_back("child ran"); }, &owner));
    s->append_callback(note("seq callback"));
    auto keep = tw::value(m, 0, 1, 10, [](float) {}, &other);
    EXPECT_TRUE(m.is_tweening(&owner));

    // Unlike kill, this fires neither on_complete nor on_kill. The owned child disappears from the
    // sequence, but the sequence itself has no such owner and still reaches its callback.
    m.kill_target(&owner);
    m.advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"seq callback"}));
    EXPECT_FALSE(t->is_active());
    EXPECT_FALSE(m.is_tweening(&owner));
    EXPECT_TRUE(keep->is_active());

    auto later = tw::value(m, 0, 1, 1, [](float) {}, &owner);
    later->on_complete(note("later done"));
    // With true the tween is completed before it goes, so on_complete runs. The result is the
    // number of tweens killed.
    EXPECT_EQ(m.kill_all_of(&owner, true), 1);
    EXPECT_EQ(log.back(), "later done");
}

TEST_F(TweenManagerTest, SequenceLoopsRewindItsTweens) {
    auto s = tw::sequence(m);
    s->append(val(0, 1, 1)).append_callback(note("end of pass"));
    s->set_loops(2, LoopType::Restart);
    m.advance(1.5);
    EXPECT_NEAR(x, 0.75f, 1e-6); // second pass, half way on OutQuad
    m.advance(10);
    EXPECT_EQ(x, 1);
    // The appended callback fires once in each of the two passes, even though the second pass
    // ended inside one long step.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(s->is_active());

    auto kept = tw::sequence(m);
    kept->append(val(5, 6, 1)).append_callback(note("kept end"));
    kept->set_auto_kill(false);
    m.advance(2);
    kept->restart();
    // Restarting a sequence rewinds its tweens at once: x is back at 5 before any further advance.
    EXPECT_EQ(x, 5);
    m.advance(2);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_TRUE(kept->is_complete());
    // With auto-kill off it would stay in the manager after completing, so it has to be removed by
    // hand.
    kept->kill();

    auto y = tw::sequence(m);
    // set_ease returns the tween itself by reference, while append needs the shared reference;
    // shared_from_this leads back to it.
    y->append(val(0, 1, 1)->set_ease(Ease::Linear).shared_from_this());
    y->set_loops(-1, LoopType::Yoyo);
    // A quarter into the second, backward pass, the child is at 0.75. One second later the third
    // pass runs forward again and is at 0.25.
    m.advance(1.25);
    EXPECT_FLOAT_EQ(x, 0.75f);
    m.advance(1);
    EXPECT_FLOAT_EQ(x, 0.25f);
    y->kill();
}

TEST_F(TweenManagerTest, TweensAddedToASequenceLeaveTheManagersList) {
    auto a = val(0, 1, 1);
    auto s = tw::sequence(m);
    // Appending hands a over to the sequence, so the manager counts one entry afterwards. Were it
    // still in both places, it would be advanced twice per step.
    s->append(a);
    m.advance(0);
    EXPECT_EQ(m.active_count(), 1u);
    EXPECT_FLOAT_EQ(s->duration(), 1.0f);
    a->pause(); // driven by the sequence only
    m.advance(1);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(m.active_count(), 0u);
}

TEST_F(TweenManagerTest, DelayCallWaitsThenCalls) {
    // The returned reference is dropped here; the manager keeps the pending call alive by itself.
    tw::delay_call(m, 0.5f, note("called"));
    m.advance(0.4);
    EXPECT_TRUE(log.empty());
    m.advance(0.1);
    EXPECT_EQ(log.size(), 1u);
    m.advance(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(TweenFactories, WithoutAManagerOrNodeTheyDoNothing) {
    bool called = false;
    // This overload is given no manager and finds none to use, and the loose node below belongs to
    // no world. With a driver, these zero durations would land at the first step.
    auto t = tw::value(0, 1, 0, [&](float) { called = true; });
    auto n = std::make_unique<Node>("loose");
    auto move = tw::move(n.get(), {1, 2, 3}, 0);
    auto shake = tw::shake_position(nullptr, 1, {1, 1, 1});
    EXPECT_FALSE(t->is_active());
    EXPECT_FALSE(move->is_active());
    EXPECT_FALSE(shake->is_active());
    // The factories return an inactive tween and not null, so callers can chain options without
    // checking.
    move->complete().restart().set_loops(3);
    EXPECT_EQ(n->local_position(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(called);
}

TEST_F(TweenWorldTest, StartValueIsReadAtTheFirstTickAfterTheDelay) {
    tw::local_move_x(node, 10, 1)->set_ease(Ease::Linear);
    tw::local_move_y(node, 10, 1)->set_ease(Ease::Linear).set_delay(0.5f);
    // Set after the tweens were made but before the first tick, so x runs from 6 to 10 and is at 7
    // after a quarter.
    node->set_local_position({6, 0, 0});
    tick(0.25);
    EXPECT_EQ(node->local_position(), (Vec3{7, 0, 0}));
    node->set_local_position({7, 4, 0}); // still in the delay
    tick(0.5);
    // 0.75 s have passed since creation. x is at 6 + 0.75 * 4 = 9. y started after its 0.5 s delay
    // from the new 4, so it is at 4 + 0.25 * 6 = 5.5.
    EXPECT_EQ(node->local_position(), (Vec3{9, 5.5f, 0}));
    tick(0.25);
    EXPECT_EQ(node->local_position().x, 10);
}

TEST_F(TweenWorldTest, OneAxisMovesLeaveTheOtherAxisToOthers) {
    node->set_local_position({1, 1, 0});
    tw::local_move_x(node, 5, 1)->set_ease(Ease::Linear);
    tw::local_move_y(node, -3, 0.5f)->set_ease(Ease::Linear);
    tw::scale(node, 2, 0);
    tick(0.5);
    EXPECT_EQ(node->local_position(), (Vec3{3, -3, 0}));
    EXPECT_EQ(node->local_scale(), (Vec3{2, 2, 2}));
    Node* child = node->add_child("child");
    // By the end of the tick the parent is at x 5 with scale 2, so world 0 corresponds to a local
    // x of (0 - 5) / 2 = -2.5.
    tw::move(child, {0, 0, 0}, 0); // world position, under a moved and scaled parent
    tick(1);
    EXPECT_NEAR(child->position().x, 0, 1e-6);
    EXPECT_NEAR(child->local_position().x, -2.5, 1e-6);
}

TEST_F(TweenWorldTest, RotationTakesTheShortestWay) {
    struct Case { float from, to, mid, end; };
    // 350 to 10 crosses 0 instead of going back through 180. From 90 to -90 both ways are equally
    // long, and the turn goes upward through 180 to 270. 0 to 720 is the same direction, so
    // nothing turns.
    const Case cases[] = {
        {350, 10, 0, 10},
        {10, 350, 0, 350},
        {0, 180, 90, 180},
        {90, -90, 180, 270},
        {0, 720, 0, 0},
    };
    for (const Case& c : cases) {
        node->set_local_rotation_z(c.from);
        tw::rotate_z(node, c.to, 1)->set_ease(Ease::Linear);
        tick(0.5);
        float mid = node->local_rotation().z;
        // Folds the angle to its distance from 0, because a middle of 0 may come out just below
        // 360 through rounding.
        EXPECT_NEAR(std::min(mid, 360 - mid), c.mid, 1e-3) << c.from << " -> " << c.to;
        tick(0.5);
        float end = node->local_rotation().z;
        EXPECT_NEAR(end, c.end, 1e-3) << c.from << " -> " << c.to;
        EXPECT_TRUE(end >= 0 && end < 360);
    }
    node->set_local_rotation_z(0);
    tw::rotate_z(node, 360, 1)->set_relative(true).set_ease(Ease::Linear); // relative spins all the way
    tick(0.5);
    EXPECT_NEAR(node->local_rotation().z, 180, 1e-3);
}

TEST_F(TweenWorldTest, SequenceKeepsOrderWhateverTheStepSize) {
    // A fine step, a coarse one that does not meet the joints, and one that swallows the whole
    // sequence.
    for (double step : {1.0 / 60, 0.3, 5.0}) {
        node->set_local_position({0, 0, 0});
        log.clear();
        float x_at_c1 = -1;
        auto s = tw::sequence();
        s->append(tw::local_move_x(node, 1, 0.5f)->set_ease(Ease::Linear).shared_from_this());
        s->join(tw::local_move_y(node, 2, 0.5f)->set_ease(Ease::Linear).shared_from_this());
        s->append_callback([&] { log.push_back("c1"); x_at_c1 = node->local_position().x; });
        s->append(tw::local_move_x(node, 3, 0.5f)->set_ease(Ease::Linear).shared_from_this());
        s->insert_callback(0.25f, note("i"));
        s->append_interval(0.5f);
        s->append_callback(note("c2"));
        // Before this the moves fill 0 to 1 s and the interval ends at 1.5 s, with callbacks at
        // 0.25, 0.5 and 1.5. The prepended interval shifts everything by 0.1, giving a length of
        // 1.6.
        s->prepend_interval(0.1f);
        s->on_complete(note("done"));
        EXPECT_FLOAT_EQ(s->duration(), 1.6f);
        run(5, step);
        EXPECT_EQ(log, (std::vector<std::string>{"i", "c1", "c2", "done"})) << step;
        // Even in a single 5 s step the first move has to be written to its end before c1 runs,
        // and the second must not have begun.
        EXPECT_EQ(x_at_c1, 1) << step;
        EXPECT_EQ(node->local_position(), (Vec3{3, 2, 0})) << step;
    }
    // The second move took its start where the first one ended.
    auto s = tw::sequence();
    s->append(tw::local_move_x(node, 5, 0.5f)->set_ease(Ease::Linear).shared_from_this());
    s->append(tw::local_move_x(node, 7, 0.5f)->set_ease(Ease::Linear).shared_from_this());
    node->set_local_position({1, 0, 0}); // before the first tick: the chain starts here
    tick(0.25);
    EXPECT_FLOAT_EQ(node->local_position().x, 3);
    // At 0.75 s the second move, from 5 to 7, is half done.
    tick(0.5);
    EXPECT_FLOAT_EQ(node->local_position().x, 6);
}

TEST_F(TweenWorldTest, ShakeEndsOnItsStartAndFollowsTheSeed) {
    auto shake_path = [&](std::uint64_t seed) {
        // Reseeding and resetting the position make the path depend on the seed alone, so equal
        // seeds can be compared exactly.
        w.random().set_seed(seed);
        node->set_local_position({2, 3, 0});
        tw::shake_position(node, 1, {0.5f, 0.25f, 0});
        std::vector<Vec3> path;
        // 70 ticks go past the 1 s shake, so the last entry is the resting position.
        for (int i = 0; i < 70; ++i) {
            tick(1.0 / 60);
            path.push_back(node->local_position());
        }
        return path;
    };
    auto a = shake_path(7);
    EXPECT_EQ(a.back(), (Vec3{2, 3, 0}));
    bool moved = false;
    for (Vec3 p : a) {
        EXPECT_LE(std::abs(p.x - 2), 0.5f + 1e-5);
        EXPECT_LE(std::abs(p.y - 3), 0.25f + 1e-5);
        // Without this a shake that never moved would pass the bounds above.
        moved = moved || std::abs(p.x - 2) > 0.05f;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(shake_path(7), a);
    EXPECT_NE(shake_path(8), a);
}

TEST_F(TweenWorldTest, DestroyedTargetsTakeTheirTweensAlong) {
    auto* sprite = node->add<SpriteRenderer>();
    Node* other = w.root()->add_child("other");
    auto move = tw::local_move(node, {5, 0, 0}, 1);
    move->on_complete(note("move done")).on_kill(note("move killed"));
    auto fade = tw::fade(sprite, 0, 1);
    auto s = tw::sequence();
    // The sequence's first child targets the node to be destroyed, while the joined one targets
    // another node and must run to its end.
    s->append(tw::local_move(node, {9, 9, 9}, 1));
    s->join(tw::local_move(other, {1, 0, 0}, 1)->set_ease(Ease::Linear).shared_from_this());
    s->append_callback(note("seq callback"));
    tick(0.5);
    node->destroy();
    tick(0.1);
    EXPECT_FALSE(move->is_active());
    EXPECT_FALSE(fade->is_active());
    EXPECT_TRUE(s->is_active()); // the rest of the sequence goes on
    run(1, 0.1);
    // Neither "move done" nor "move killed" is there: tweens dropped with their target fire no
    // callbacks.
    EXPECT_EQ(log, (std::vector<std::string>{"seq callback"}));
    EXPECT_FLOAT_EQ(other->local_position().x, 1);
}

TEST_F(TweenWorldTest, SpriteAlphaAndMaterialFloats) {
    auto* sprite = node->add<SpriteRenderer>();
    sprite->set_material("_Size", 2);
    tw::fade(sprite, 0, 1)->set_ease(Ease::Linear);
    tw::material_float(sprite, "_Size", 4, 1)->set_ease(Ease::Linear);
    // The material has no such value yet; the tween creates the entry.
    tw::material_float(sprite, "_New", 1, 0);
    tick(0.5);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.5f);
    EXPECT_FLOAT_EQ(sprite->material().at("_Size"), 3);
    EXPECT_EQ(sprite->material().at("_New"), 1);
}

TEST_F(TweenWorldTest, AnimationClipPlaysAndReplaysFromTheStart) {
    auto* sprite = node->add<SpriteRenderer>();
    auto* anim = node->add<Animation>();
    // A key holds its start, length, channel and end value. At 0.5 s the first scale has just
    // finished and the position is half way to 4. The rotation is half way to -90, which reads as
    // 315. Rotation and alpha take their value from the first component.
    anim->clip = {
        {0, 0.5f, Animation::Key::Scale, {2, 2, 1}},
        {0.5f, 0.5f, Animation::Key::Scale, {1, 1, 1}},
        {0, 1, Animation::Key::Position, {4, 0, 0}},
        {0.25f, 0.5f, Animation::Key::Rotation, {-90, 0, 0}},
        {0, 1, Animation::Key::Alpha, {0, 0, 0}},
    };
    EXPECT_FALSE(anim->is_playing());
    anim->play();
    EXPECT_TRUE(anim->is_playing());
    tick(0.5);
    EXPECT_EQ(node->local_scale(), (Vec3{2, 2, 1}));
    EXPECT_FLOAT_EQ(node->local_position().x, 2); // linear
    EXPECT_NEAR(node->local_rotation().z, 315, 1e-3);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.5f);

    anim->play(); // restarts: the old tweens must not fight the new ones
    // The clip's time begins again but its values do not: the position now runs from the 2 it had
    // reached to 4, so a quarter second gives 2.5.
    tick(0.25);
    EXPECT_FLOAT_EQ(node->local_position().x, 2.5f); // 2 -> 4 over one second
    // The whole clip counts as one entry in the manager, so a leftover from the first play would
    // make it two.
    EXPECT_EQ(w.tweens().active_count(), 1u);
    EXPECT_TRUE(anim->is_playing());
    run(1, 0.25);
    EXPECT_FALSE(anim->is_playing());
    EXPECT_EQ(node->local_position(), (Vec3{4, 0, 0}));
    EXPECT_EQ(node->local_scale(), (Vec3{1, 1, 1}));
    EXPECT_NEAR(node->local_rotation().z, 270, 1e-3);
    EXPECT_EQ(anim->plays, 2);
}

} // namespace
} // namespace lk
