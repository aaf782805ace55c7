// Timed calls of registered operations and of methods: when they run, in
// which order, and what drops them.
#include <string>

#include "platform/tween.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

// Operations that note their name and the frame they ran in.
struct Clock : BehaviourOf<Clock> {
    // Timed calls find their operation by class and name, and a failed lookup is logged as
    // "Clock.nope".
    static constexpr const char* kClassName = "Clock";
    std::string from_update; // invoked with no delay from the next update

    void a() { note("a"); }
    void b() { note("b"); }
    void c() { note("c"); }
    void chain() {
        note("chain");
        // A zero delay asked for inside a timed call does not run in the same frame. Otherwise an
        // operation that rescheduled itself with 0 could keep one timer step going without end.
        invoke("a", 0);
    }
    void rearm() {
        note("rearm");
        // The guard holds only if the queue drops a call before running it. If the running call
        // still counted as pending, rearm would run once and then stop.
        if (!is_invoking("rearm")) invoke("rearm", 0.05);
    }
    void cancel_b() {
        note("cancel_b");
        cancel_invoke("b");
    }
    void rearm_typed() {
        note("rearm_typed");
        if (!is_invoking<&Clock::rearm_typed>()) invoke<&Clock::rearm_typed>(0.05);
    }
    void cancel_b_typed() {
        note("cancel_b_typed");
        cancel_invoke<&Clock::b>();
    }
    void chain_typed() {
        note("chain_typed");
        invoke<&Clock::a>(0);
    }
    void update() override {
        // Clearing the name after use makes this a one-shot: a test sets it once and gets one
        // call, although update runs in later frames too.
        if (from_update.empty()) return;
        invoke(from_update, 0);
        from_update.clear();
    }
    // Entries read as name@frame, for example "a@3", so one comparison checks both the order and
    // the frame.
    void note(const std::string& what) { log().info(what + "@" + std::to_string(world()->frame())); }
};

// A service's function that runs on the behaviour it is given.
void d(Clock& c) { c.note("d"); }

class Timers : public WorldTest {
protected:
    // rearm_typed, cancel_b_typed, chain_typed and the free function d are left out of the
    // registry on purpose. The typed tests rely on that to show that such calls need no registered
    // operation.
    Timers() {
        registry.add<Clock>()
            .op("a", &Clock::a)
            .op("b", &Clock::b)
            .op("c", &Clock::c)
            .op("chain", &Clock::chain)
            .op("rearm", &Clock::rearm)
            .op("cancel_b", &Clock::cancel_b);
        clock = add("Clock")->add<Clock>();
    }
    Clock* clock = nullptr;
};

TEST_F(Timers, RunInTheFirstFrameTheirDelayHasPassed) {
    // Scheduled out of order; frames are 1/60 s.
    for (double delay : {1.0, 0.05, 0.0, 0.02, 1.0 / 60}) clock->invoke("a", delay);
    // Frame 1 ends at 0.0167 s and takes the delays 0 and 1/60. Frame 2 (0.0333 s) takes 0.02 and
    // frame 3 (0.05 s) takes 0.05. The 1.0 call is left for frame 60.
    step(59);
    EXPECT_EQ(take_log(), (Lines{"a@1", "a@1", "a@2", "a@3"}));
    step();
    EXPECT_EQ(take_log(), (Lines{"a@60"}));
    step(60);
    EXPECT_EQ(take_log(), Lines{}) << "a one-shot call runs once";
}

TEST_F(Timers, DueOrderFirstThenSchedulingOrder) {
    clock->invoke("c", 0.02);
    clock->invoke("b", 0.03);
    clock->invoke("a", 0.02);
    // All three fall into frame 2, which reaches 0.0333 s. The due time sorts first, so b (0.03)
    // comes last although it was scheduled before a; c and a tie at 0.02 and keep their scheduling
    // order.
    step(2);
    EXPECT_EQ(take_log(), (Lines{"c@2", "a@2", "b@2"}));
}

TEST_F(Timers, ZeroDelayWaitsForTheNextFrameOnlyWhenScheduledByATimedCall) {
    clock->invoke("chain", 0);
    step(2);
    EXPECT_EQ(take_log(), (Lines{"chain@1", "a@2"}));

    // Updates run before the timer step of a frame, so a zero delay asked for in update is still
    // served in frame 3.
    clock->from_update = "b";
    step();
    EXPECT_EQ(take_log(), (Lines{"b@3"})) << "scheduled from an update: the same frame's timer step";
}

TEST_F(Timers, RepeatingCallsRunUntilCancelled) {
    clock->invoke_repeating("a", 0.05, 0.1);
    EXPECT_TRUE(clock->is_invoking("a"));
    EXPECT_FALSE(clock->is_invoking("b"));
    // The first run is due at 0.05 s, frame 3, and the interval of 0.1 s is six frames, which
    // gives 3, 9 and 15.
    step(15);
    EXPECT_EQ(take_log(), (Lines{"a@3", "a@9", "a@15"}));
    clock->cancel_invoke("a");
    EXPECT_FALSE(clock->is_invoking("a"));
    // Twelve more frames reach frame 27, where repeats at 21 and 27 would have shown up.
    step(12);
    EXPECT_EQ(take_log(), Lines{});

    clock->invoke("a", 0.02);
    clock->invoke_repeating("b", 0, 0.02);
    clock->cancel_invoke();
    step(3);
    EXPECT_EQ(take_log(), Lines{}) << "cancel_invoke() drops all of the behaviour's calls";
}

TEST_F(Timers, ACallThatRunsIsNoLongerPending) {
    // rearm schedules itself again only when it is not already pending.
    clock->invoke("rearm", 0);
    // Run in frame 1, rearm asks for 0.05 s, which is three frames, so it runs again in frames 4
    // and 7.
    step(7);
    EXPECT_EQ(take_log(), (Lines{"rearm@1", "rearm@4", "rearm@7"}));
}

TEST_F(Timers, ACallMayCancelAnotherOfTheSameBatch) {
    clock->invoke("cancel_b", 0.02);
    clock->invoke("b", 0.02);
    clock->invoke("a", 0.02);
    // All three are due in frame 2. cancel_b runs first and must still be able to remove b from
    // the calls about to run, without disturbing a behind it.
    step(3);
    EXPECT_EQ(take_log(), (Lines{"cancel_b@2", "a@2"}));
}

TEST_F(Timers, RunWhileHiddenAndAreDroppedWithTheirNode) {
    Node* hidden = clock->node();
    hidden->set_active(false);
    clock->invoke("a", 0.02);

    Node* doomed = add("Doomed");
    auto* other = doomed->add<Clock>();
    other->invoke("b", 0.1);
    auto* spare = add("Spare")->add<Clock>();
    spare->invoke("c", 0.1);
    auto tween = tw::move(doomed, {5, 0, 0}, 1);
    // The 0.1 s calls are due in frame 6. Destroying their owners after frame 2 and then stepping
    // to frame 10 shows that they were dropped and not just late.
    step(2);
    doomed->destroy();
    spare->destroy();
    step(8);
    EXPECT_EQ(take_log(), (Lines{"a@2"}));
    EXPECT_FALSE(tween->is_active()) << "tweens on a destroyed node go with it";
    EXPECT_FALSE(world.tweens().is_tweening(doomed));
}

TEST_F(Timers, UnknownOperationIsLoggedAndSkipped) {
    clock->invoke("nope", 0);
    clock->invoke("a", 0);
    step();
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Clock.nope"), std::string::npos) << errors()[0];
    EXPECT_EQ(take_log(), (Lines{"a@1"}));

    // Without a class table nothing can be looked up; still no crash.
    world.set_registry(nullptr);
    // The name cannot be resolved without a registry, so the call is skipped and no second error
    // is logged.
    clock->invoke("a", 0);
    step();
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(take_log(), Lines{});
}

// ---- typed calls: the same queue, order and drop rules as calls by name

TEST_F(Timers, TypedCallsRunOnceAfterTheirDelayInOneOrderWithCallsByName) {
    clock->invoke<&Clock::c>(0.02);
    clock->invoke("b", 0.02);
    clock->invoke<&Clock::a>(0.01);
    clock->invoke("a", 0.05);
    // Typed and named calls share one order: a at 0.01 in frame 1, then c and b, tied at 0.02, in
    // frame 2, and the named a in frame 3.
    step(4);
    EXPECT_EQ(take_log(), (Lines{"a@1", "c@2", "b@2", "a@3"}));
    step(60);
    EXPECT_EQ(take_log(), Lines{});

    clock->invoke<&Clock::chain_typed>(0);
    step(2);
    EXPECT_EQ(take_log(), (Lines{"chain_typed@65", "a@66"})) << "scheduled by a timed call: the next frame";
    EXPECT_TRUE(errors().empty()) << "a typed call needs no registered operation";
}

TEST_F(Timers, TypedCancelAndLookupSeeOnlyThatMethod) {
    clock->invoke_repeating<&Clock::a>(0.05, 0.1);
    clock->invoke<&Clock::b>(0.05);
    clock->invoke("a", 0.05);
    EXPECT_TRUE(clock->is_invoking<&Clock::a>());
    EXPECT_FALSE(clock->is_invoking<&Clock::c>());
    clock->cancel_invoke("b");
    EXPECT_TRUE(clock->is_invoking<&Clock::b>()) << "a name cancels only calls by name";
    clock->cancel_invoke<&Clock::a>();
    EXPECT_FALSE(clock->is_invoking<&Clock::a>());
    EXPECT_TRUE(clock->is_invoking("a")) << "the call by name of the same operation stays";
    step(20);
    EXPECT_EQ(take_log(), (Lines{"b@3", "a@3"}));

    clock->invoke_repeating<&Clock::a>(0, 0.02);
    // Each repeat counts from the previous due time, not from the frame it ran in. Starting at
    // 20/60 s, the due times 0.333, 0.353 and 0.373 fall into frames 21, 22 and 23; counting from
    // frame 21's own time (0.35 + 0.02) would skip frame 22.
    step(3);
    EXPECT_EQ(take_log(), (Lines{"a@21", "a@22", "a@23"}));
    clock->invoke<&Clock::b>(0.02);
    clock->cancel_invoke();
    step(3);
    EXPECT_EQ(take_log(), Lines{}) << "cancel_invoke() drops the typed calls too";
}

TEST_F(Timers, ATypedCallThatRunsIsNoLongerPendingAndMayCancelItsBatch) {
    clock->invoke<&Clock::rearm_typed>(0);
    step(4);
    EXPECT_EQ(take_log(), (Lines{"rearm_typed@1", "rearm_typed@4"}));
    // The last run left a call pending for frame 7, which has to go before the next part reads the
    // log.
    clock->cancel_invoke<&Clock::rearm_typed>();

    clock->invoke<&Clock::cancel_b_typed>(0.02);
    clock->invoke<&Clock::b>(0.02);
    // The typed cancel removes only the typed b, so this call by name is the one that logs b@6.
    clock->invoke("b", 0.02);
    step(3);
    EXPECT_EQ(take_log(), (Lines{"cancel_b_typed@6", "b@6"}));
}

TEST_F(Timers, TypedCallsRunWhileHiddenAndAreDroppedWithTheirBehaviour) {
    clock->node()->set_active(false);
    clock->invoke<&Clock::a>(0.02);
    auto* gone = add("Gone")->add<Clock>();
    gone->invoke<&Clock::b>(0.1);
    Node* doomed = add("Doomed");
    doomed->add<Clock>()->invoke_repeating<&Clock::c>(0.1, 0.05);
    step(2);
    // Here destroy is called on the behaviour alone, and on the next line on a whole node; both
    // must drop the pending calls before frame 6.
    gone->destroy();
    doomed->destroy();
    step(10);
    EXPECT_EQ(take_log(), (Lines{"a@2"}));
}

TEST_F(Timers, TypedCallsOfAFunctionTakingTheBehaviourKeepTheirOwnIdentity) {
    clock->invoke<&d>(0.02);
    clock->invoke<&Clock::a>(0.02);
    EXPECT_TRUE(clock->is_invoking<&d>());
    EXPECT_FALSE(clock->is_invoking<&Clock::c>());
    EXPECT_FALSE(clock->is_invoking("d")) << "a typed call is no call by name";
    step(2);
    EXPECT_EQ(take_log(), (Lines{"d@2", "a@2"}));
    EXPECT_TRUE(errors().empty()) << "the function needs no registered operation";

    clock->invoke_repeating<&d>(0, 0.02);
    // Scheduled after frame 2, at 0.0333 s, this is due at 0.0533 s. Frame 3 ends at 0.05 s, so it
    // runs in frame 4.
    clock->invoke<&Clock::b>(0.02);
    clock->cancel_invoke<&d>();
    EXPECT_FALSE(clock->is_invoking<&d>());
    EXPECT_TRUE(clock->is_invoking<&Clock::b>());
    step(3);
    EXPECT_EQ(take_log(), (Lines{"b@4"}));
}

} // namespace
} // namespace lk::test
