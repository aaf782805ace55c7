// Copies of a running world: made between frames, they run on as the
// original does, share nothing with it, and refuse what cannot be copied.
#include <algorithm>
#include <functional>
#include <string>

#include "draw_text.h"
#include "platform/tween.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

// A behaviour with state the settings do not cover: a cached node, a tween
// it holds, a typed timed call, and a count of its own ticks.
struct Pacer : BehaviourOf<Pacer> {
    static constexpr const char* kClassName = "Pacer";
    Node* mover = nullptr; // setting
    int ticks = 0;

    void start() override {
        cached_ = mover;
        invoke_repeating<&Pacer::tick>(0.05, 0.1);
    }
    void tick() {
        ++ticks;
        log().info("tick " + std::to_string(ticks) + " at " + fmt_num(cached_->local_position().x) +
                   (spin_ && spin_->is_playing() ? " spinning" : ""));
        if (ticks == 3) spin_ = tw::rotate_z(cached_, 90, 0.5f);
    }
    void resume_copy(const Pacer& original, const CloneMap& map) {
        cached_ = original.cached_;
        Codec<Node*>::remap(cached_, map);
        spin_ = copy_of(original.spin_, map);
    }

    Node* cached_ = nullptr;
    TweenRef spin_;
};

std::string shown(World& w) { return draw_text(w); }
std::vector<std::string> lines_of(World& w) { return log_text(w); }

class CopiedWorld : public WorldTest {
protected:
    CopiedWorld() : hp_a(fresh_data_folder()), hp_b(fresh_data_folder()) {
        registry.add<Pacer>().setting("mover", &Pacer::mover);
    }

    // A scene in the middle of things: a move tween running, a repeating
    // typed call and a call by name pending, a node to be destroyed later,
    // particles in the air, a press held on a draggable node, a trigger
    // contact under way, and a hidden subtree whose behaviours never woke.
    void build_and_play() {
        world.random().set_seed(7);
        Node* mover = box("mover", {-2, 0});
        probe(mover);
        mover->add<ParticleEffect>()->count = 5;
        auto* pacer = add("pacer")->add<Pacer>();
        pacer->mover = mover;
        Node* drag = box("drag", {2, 1});
        probe(drag)->draggable = true;
        drag->add<Body>();
        Node* zone = box("zone", {2, -1}, {1, 3});
        zone->get<BoxCollider>()->trigger = true;
        probe(zone);
        Node* hidden = add("hidden");
        hidden->set_active(false);
        probe(box("inside", {0, 2}, {1, 1}, 0, hidden));
        Node* doomed = box("doomed", {0, -2});
        step(2);
        tw::move(mover, {2, 0, 0}, 1.0f);
        mover->get<ParticleEffect>()->play(); // draws from the random source
        tw::destroy_after(doomed, 0.4f);
        mover->get<Probe>()->invoke("ping_fun", 0.6);
        press(drag);
        step(20);
        move_to({2, 0.5f});
        step(1);
    }

public:
    using WorldTest::add;
    using WorldTest::box;
    using WorldTest::world;
    HeadlessPlatform hp_a, hp_b;
};

// The same input into both, frame after frame: what they show and log stays equal.
void run_together(World& a, World& b, int frames, const std::function<void(int, World&)>& input) {
    for (int f = 0; f < frames; ++f) {
        input(f, a);
        input(f, b);
        a.tick(kFrame);
        b.tick(kFrame);
        ASSERT_EQ(shown(a), shown(b)) << "frame " << f;
        ASSERT_EQ(lines_of(a), lines_of(b)) << "frame " << f;
    }
}

TEST_F(CopiedWorld, RunsOnAsTheOriginalDoes) {
    build_and_play();
    std::string why;
    auto copy = world.copy(hp_a.platform(), &why);
    ASSERT_TRUE(copy) << why;
    EXPECT_EQ(copy->time(), world.time());
    EXPECT_EQ(copy->frame(), world.frame());
    EXPECT_EQ(shown(*copy), shown(world));
    EXPECT_EQ(lines_of(*copy), lines_of(world));
    EXPECT_EQ(copy->pressed()->path(), "drag");
    ASSERT_FALSE(world.find("hidden/inside")->get<Probe>()->awoken());
    EXPECT_FALSE(copy->find("hidden/inside")->get<Probe>()->awoken()) << "a copy wakes nothing";
    // What it holds outside its settings points into the copy.
    const Pacer* pacer = copy->find("pacer")->get<Pacer>();
    EXPECT_TRUE(pacer->started());
    EXPECT_EQ(pacer->cached_, copy->find("mover"));
    ASSERT_TRUE(pacer->spin_);
    EXPECT_NE(pacer->spin_, world.find("pacer")->get<Pacer>()->spin_);
    EXPECT_TRUE(pacer->spin_->is_playing());
    EXPECT_EQ(pacer->spin_->target(), copy->find("mover"));

    const size_t before = world.log().lines().size();
    auto input = [this](int f, World& w) {
        Vec2 to{2, 0.5f + 0.2f * static_cast<float>(f)};
        if (f < 15) w.input().pointer_move(screen_at(to));
        if (f == 15) w.input().pointer_up(screen_at({2, -2.5f}));
        if (f == 40) w.input().pointer_down(screen_at({2, -1.5f}));
        if (f == 41) w.input().pointer_up(screen_at({2, -1.5f}));
        if (f == 50) w.find("mover")->get<ParticleEffect>()->play();
    };
    run_together(world, *copy, 90, input);
    Lines seen(world.log().lines().size() - before);
    for (size_t i = before; i < world.log().lines().size(); ++i) seen[i - before] = world.log().lines()[i].text;
    // The scene did the interesting things after the copy, in both.
    for (const char* line : {"mover ping", "zone trigger exit drag", "drag up", "zone click"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
    EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](auto& l) { return l.find("spinning") != std::string::npos; }),
              seen.end());
    EXPECT_FALSE(world.find("doomed"));
    EXPECT_FALSE(copy->find("doomed"));
    EXPECT_EQ(copy->random().next_u32(), world.random().next_u32());
}

TEST_F(CopiedWorld, TheOriginalIsUntouchedByTheCopy) {
    build_and_play();
    std::string why;
    // A copy that stays idle: what the original would do without the other.
    auto twin = world.copy(hp_b.platform(), &why);
    ASSERT_TRUE(twin) << why;
    auto copy = world.copy(hp_a.platform(), &why);
    ASSERT_TRUE(copy) << why;
    const std::string picture = shown(world);
    const Lines log = lines_of(world);
    const double time = world.time();
    Node* mover = world.find("mover");
    const Vec3 at = mover->local_position();

    // Only the copy plays: it finishes the drag, moves and hides things.
    copy->input().pointer_up(screen_at({2, -2}));
    copy->find("mover")->set_active(false);
    copy->find("hidden")->set_active(true);
    copy->find("pacer")->get<Pacer>()->call("ping_fun"); // unknown here: an error in the copy's log
    for (int i = 0; i < 60; ++i) copy->tick(kFrame);
    copy->find("zone")->destroy();
    copy->tick(kFrame);

    EXPECT_EQ(shown(world), picture);
    EXPECT_EQ(lines_of(world), log);
    EXPECT_EQ(world.time(), time);
    EXPECT_EQ(mover->local_position(), at);
    EXPECT_TRUE(mover->active_self());
    EXPECT_EQ(world.pressed(), world.find("drag"));
    EXPECT_TRUE(world.tweens().is_tweening(mover));
    // And it plays on as the idle copy does.
    run_together(world, *twin, 60, [](int, World&) {});
}

// Destroying the original first: the copy holds nothing of it (run under
// AddressSanitizer this fails on any pointer left behind).
TEST_F(CopiedWorld, OutlivesItsOriginal) {
    build_and_play();
    std::string why;
    auto first = world.copy(hp_a.platform(), &why);
    ASSERT_TRUE(first) << why;
    auto second = first->copy(hp_b.platform(), &why);
    ASSERT_TRUE(second) << why;
    first.reset();
    run_together(world, *second, 90, [this](int f, World& w) {
        if (f == 10) w.input().pointer_up(screen_at({2, -1}));
        if (f == 30) w.input().pointer_down(screen_at({-1, 0}));
        if (f == 31) w.input().pointer_up(screen_at({-1, 0}));
    });
}

struct Stranger : BehaviourOf<Stranger> {
    static constexpr const char* kClassName = "Stranger";
};

struct Refusal {
    const char* name;
    std::function<void(CopiedWorld&)> make;
    const char* reason;
};

const Refusal kRefusals[] = {
    {"TweenCallback", [](CopiedWorld& t) { tw::scale(t.box("a", {0, 0}), 2, 1)->on_complete([] {}); },
     "a tween of node \"a\" has a callback of the game"},
    {"DelayedCall", [](CopiedWorld& t) { tw::delay_call(t.world.tweens(), 1, [] {}); },
     "a delayed call of a function of the game"},
    {"ValueTween", [](CopiedWorld& t) { tw::value(t.world.tweens(), 0, 1, 1, [](float) {}); },
     "sets its value through a function of the game"},
    {"SequenceCallback",
     [](CopiedWorld& t) {
         auto s = tw::sequence(t.world.tweens());
         s->append(tw::scale(t.box("b", {0, 0}), 2, 1));
         s->append_callback([] {});
     },
     "a sequence with a callback of the game"},
    {"ButtonListener", [](CopiedWorld& t) { t.box("c", {0, 0})->add<UIButton>()->add_listener([] {}); },
     "the button on node \"c\" has listeners"},
    {"PendingCompletion", [](CopiedWorld& t) { t.world.platform().completions->post([] {}); },
     "a platform completion is pending"},
    {"UnregisteredClass", [](CopiedWorld& t) { t.add("d")->add<Stranger>(); },
     "the behaviour Stranger on node \"d\" is of a class this build cannot copy"},
};

class CopyRefusal : public CopiedWorld, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CopyRefusal, SaysWhyAndLeavesTheOriginalAsItWas) {
    build_and_play();
    GetParam().make(*this);
    const std::string picture = shown(world);
    const Lines log = lines_of(world);
    std::string why;
    EXPECT_FALSE(world.copy(hp_a.platform(), &why));
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
    EXPECT_EQ(shown(world), picture);
    EXPECT_EQ(lines_of(world), log);
}

INSTANTIATE_TEST_SUITE_P(CopiedWorld, CopyRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// Tries to copy its world from inside a frame.
struct Copier : BehaviourOf<Copier> {
    static constexpr const char* kClassName = "Copier";
    Platform target;
    std::string why;
    bool made = true;
    void update() override { made = world()->copy(target, &why) != nullptr; }
};

TEST_F(CopiedWorld, RefusesDuringAFrame) {
    registry.add<Copier>();
    auto* c = add("copier")->add<Copier>();
    c->target = hp_a.platform();
    step(2);
    EXPECT_FALSE(c->made);
    EXPECT_EQ(c->why, "a frame is running: a world is copied between frames");
}

} // namespace
} // namespace lk::test
