// The world's count of drawing changes: every change to what is drawn moves
// it, so an unchanged count means an unchanged list (the window then neither
// builds nor compares the frame); and a list handed back as it was always
// equals one built anew. Each kind of change on its own, then every frame of
// the demo's walkthrough.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "draw_text.h"
#include "platform/tween.h"
#include "backends/headless/headless_platform.h"
#include "world_fixture.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;

// What the window compares of a list, copied out: each item's fields, and
// which picture at which generation (draw_text names pictures by file only).
std::string shown(const DrawList& list) {
    // Adds each texture's address to the text, so two pictures alike in size and pixels still read
    // as different: putting one picture(4, 4) in place of another counts as a change. Pointer and
    // generation are tested apart, as an item without a texture has a null pointer and prints
    // generation 0.
    std::ostringstream out;
    out << draw_text(list);
    for (const DrawItem& d : list.items) out << d.texture.get() << ':' << (d.texture ? d.texture->generation : 0) << ' ';
    return out.str();
}

// Makes an opaque white picture, four bytes to a pixel: 4 x 4 gives 64 bytes of 255. Each call
// returns a new object, which shown() tells apart by address.
TextureRef picture(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(static_cast<size_t>(w * h * 4), 255);
    return t;
}

// A small scene of every kind of drawing, one frame in.
struct Scene {
    // Declared before world, which is built from its platform and so must be destroyed first. The
    // same goes for root, which needs world. The raw pointers below are only handles: set_root
    // takes the tree over by unique_ptr.
    HeadlessPlatform hp{fresh_data_folder()};
    World world{hp.platform()};
    Node* root = world.set_root(std::make_unique<Node>("Root"));
    Node* group = nullptr;
    Node* sprite_node = nullptr;
    SpriteRenderer* sprite = nullptr;
    UIText* text = nullptr;
    RawImage* raw = nullptr;
    UIImage* image = nullptr;
    ParticleEffect* fx = nullptr;

    Scene() {
        group = add("group", root, {1, 0, 0});
        sprite_node = add("sprite", group, {0.5f, 0.5f, 0});
        sprite = sprite_node->add<SpriteRenderer>();
        sprite->set_size({40, 20});
        sprite->set_order(2);
        text = add("text", group)->add<UIText>();
        text->set_value("Hello");
        text->set_order(1);
        raw = add("raw")->add<RawImage>(); // raw and image tie on order 0: tree order decides
        raw->set_texture(picture(4, 4));
        raw->set_size({50, 50});
        image = add("image")->add<UIImage>();
        image->set_texture(picture(2, 2));
        image->set_size({30, 30});
        fx = add("burst")->add<ParticleEffect>();
        // Few and short-lived, so that the case for particles gone can outlast them in its 60
        // frames. Nothing is emitted until burst() is called.
        fx->count = 5;
        fx->set_lifetime(0.5f);
        step();
    }
    // Without a parent the node goes under root. The position is local, so a child of group is
    // also shifted by group's own {1, 0, 0}.
    Node* add(const std::string& name, Node* parent = nullptr, Vec3 at = {}) {
        Node* n = (parent ? parent : root)->add_child(name);
        n->set_local_position(at);
        return n;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.tick(kFrame);
    }
    // The control is drawn by the call itself and lasts for the frame: a step without another call
    // takes it off the list, which the case for the slider gone relies on.
    void slider(float value) { world.gui().horizontal_slider({10, 10, 100, 20}, value, 0, 1); }
    // play() alone puts no particle on the list. They are emitted by the tick that follows, hence
    // the step.
    void burst() {
        fx->play();
        step();
    }
};

// Runs each case in a scene of its own: bring it to its starting point, note count and list, make
// one change, then ask for the list again. The count must have moved, the drawn content must
// differ, and the list handed back must equal one built from nothing.
TEST(DrawTracking, EachKindOfChangeMovesTheCountAndTheListFollows) {
    using Step = std::function<void(Scene&)>;
    struct Case {
        const char* what;
        Step change;
        // Runs before the first count is taken, so what it changes cannot pass for the change
        // under test.
        Step before = nullptr; // brings the scene to where the change is made
    };
    // Most changes are checked with no step after them, so the setter itself has to move the
    // count. Cases that do step need time to pass: tweens, particles, the removal of a subtree and
    // the end of a gui frame.
    const std::vector<Case> cases{
        {"sprite colour", [](Scene& t) { t.sprite->set_color({1, 0, 0, 1}); }},
        {"sprite alpha", [](Scene& t) { t.sprite->set_alpha(0.25f); }},
        {"sprite order", [](Scene& t) { t.sprite->set_order(-3); }},
        {"sprite size", [](Scene& t) { t.sprite->set_size({10, 10}); }},
        {"sprite pivot", [](Scene& t) { t.sprite->set_pivot({0, 1}); }},
        {"sprite pixels per unit", [](Scene& t) { t.sprite->set_pixels_per_unit(50); }},
        {"sprite picture", [](Scene& t) { t.sprite->set_texture(picture(8, 8)); }},
        {"sprite blur", [](Scene& t) { t.sprite->set_material("_Size", 2); }},
        {"sprite switched off", [](Scene& t) { t.sprite->set_enabled(false); }},
        {"sprite switched on", [](Scene& t) { t.sprite->set_enabled(true); },
         [](Scene& t) { t.sprite->set_enabled(false); }},
        {"sprite destroyed", [](Scene& t) { t.sprite->destroy(); }},
        {"sprite added", [](Scene& t) { t.add("more")->add<SpriteRenderer>()->set_size({5, 5}); }},
        {"text value", [](Scene& t) { t.text->set_value("Bye"); }},
        {"text size", [](Scene& t) { t.text->set_font_size(12); }},
        {"text colour", [](Scene& t) { t.text->set_color({0, 0, 1, 1}); }},
        {"text alignment", [](Scene& t) { t.text->set_align("left"); }},
        {"text box", [](Scene& t) { t.text->set_box({100, 40}); }},
        {"text font", [](Scene& t) { t.text->set_font("other.ttf"); }},
        {"text order", [](Scene& t) { t.text->set_order(9); }},
        {"raw image picture", [](Scene& t) { t.raw->set_texture(picture(4, 4)); }},
        {"raw image size", [](Scene& t) { t.raw->set_size({10, 60}); }},
        {"raw image colour", [](Scene& t) { t.raw->set_color({1, 1, 0, 0.5f}); }},
        {"raw image order", [](Scene& t) { t.raw->set_order(7); }},
        {"image picture", [](Scene& t) { t.image->set_texture(nullptr); }},
        {"image size", [](Scene& t) { t.image->set_size({1, 2}); }},
        {"image colour", [](Scene& t) { t.image->set_color({0, 1, 0, 1}); }},
        {"image order", [](Scene& t) { t.image->set_order(-1); }},
        {"node moved", [](Scene& t) { t.sprite_node->set_local_position({2, 2, 0}); }},
        {"node turned", [](Scene& t) { t.sprite_node->set_local_rotation_z(30); }},
        {"node scaled", [](Scene& t) { t.sprite_node->set_local_scale({2, 1, 1}); }},
        {"parent moved", [](Scene& t) { t.group->set_position({-1, 0, 0}); }},
        {"node hidden", [](Scene& t) { t.sprite_node->set_active(false); }},
        {"parent hidden", [](Scene& t) { t.group->set_active(false); }},
        {"parent shown", [](Scene& t) { t.group->set_active(true); }, [](Scene& t) { t.group->set_active(false); }},
        {"node reparented", [](Scene& t) { t.sprite_node->set_parent(t.raw->node(), false); }},
        {"node reordered among ties", [](Scene& t) { t.image->node()->set_sibling_index(0); }},
        {"node destroyed", [](Scene& t) { t.sprite_node->destroy(); }},
        {"subtree removed", [](Scene& t) {
             // The case above checks a node that is only marked for destruction. Here the step
             // carries the removal out, and the list must be right after that too, with group's
             // sprite and text both gone.
             t.group->destroy();
             t.step();
         }},
        {"node added", [](Scene& t) { t.add("late", t.group)->add<UIText>()->set_value("late"); }},
        {"fade tween", [](Scene& t) {
             // Starting a tween changes nothing drawn yet. The five frames let it write alpha
             // values on the way to 0, and those writes have to move the count.
             tw::fade(t.sprite, 0, 1);
             t.step(5);
         }},
        {"move tween", [](Scene& t) {
             tw::local_move(t.group, {3, 0, 0}, 1);
             t.step(5);
         }},
        {"particles emitted", [](Scene& t) { t.burst(); }},
        {"particles moving", [](Scene& t) { t.step(); },
         [](Scene& t) {
             // Set before the burst so that the particles are emitted with a speed and the one
             // step under test moves them.
             t.fx->speed = 1;
             t.burst();
         }},
        {"particles gone", [](Scene& t) { t.step(60); }, [](Scene& t) { t.burst(); }},
        {"particles stopped", [](Scene& t) { t.fx->stop(); }, [](Scene& t) { t.burst(); }},
        {"particle colour while alive", [](Scene& t) { t.fx->set_color({1, 0, 0, 1}); }, [](Scene& t) { t.burst(); }},
        {"particle fade while alive", [](Scene& t) { t.fx->set_lifetime(5); },
         [](Scene& t) {
             // A particle's alpha is scaled by 1 - age, so at age 0 it is the same for any
             // lifetime and a new lifetime would change nothing drawn. The extra step gives the
             // fade something to act on.
             t.burst();
             t.step(); // a frame old: faded a little
         }},
        {"gui slider shown", [](Scene& t) { t.slider(0.5f); }},
        {"gui slider moved",
         [](Scene& t) {
             // Ends the frame that drew the slider at 0.5. Without it the call at 0.75 would come
             // in the same frame as the first, not replace it in the next.
             t.step();
             t.slider(0.75f);
         },
         [](Scene& t) { t.slider(0.5f); }},
        {"gui slider gone", [](Scene& t) { t.step(); }, [](Scene& t) { t.slider(0.5f); }},
        {"camera under a gui slider", [](Scene& t) { t.world.camera().height = 2; }, [](Scene& t) { t.slider(0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so no change carries over and the order of the table does not
        // matter.
        Scene t;
        if (c.before) c.before(t);
        const DrawList& list = t.world.draw_list();
        // Count and text are copied out before the change. The world may hand back the same list
        // object later, as the next test expects, and then the reference would show the new state
        // on both sides of the comparison.
        const std::uint64_t before = list.generation;
        const std::string was = shown(list);
        c.change(t);
        const DrawList& now = t.world.draw_list();
        // Written out before draw_list_rebuilt() is called below, so that the rebuild cannot touch
        // what is being compared with it.
        const std::string listed = shown(now);
        EXPECT_NE(now.generation, before);
        // Guards the table itself: a case whose change leaves the drawing as it was would prove
        // nothing about the count.
        EXPECT_NE(listed, was) << "the case changes nothing drawn";
        EXPECT_EQ(listed, shown(t.world.draw_list_rebuilt())) << "the list handed back is stale";
    }
}

// The other half of the promise: idle frames, equal values set again and changes to things not
// drawn must leave the count alone, or the window would build and compare frames for nothing.
TEST(DrawTracking, FramesThatChangeNothingDrawnKeepTheCountAndTheList) {
    Scene t;
    // Two ways of not being drawn: this component is enabled on an inactive node, while the next
    // one is disabled on an active node.
    auto* hidden = t.add("hidden")->add<RawImage>();
    hidden->set_size({10, 10});
    hidden->node()->set_active(false);
    auto* off = t.add("off")->add<SpriteRenderer>();
    off->set_enabled(false);
    // Adding the two nodes may itself move the count, so a frame passes before the count is noted.
    t.step();
    const DrawList& list = t.world.draw_list();
    const std::uint64_t at = list.generation;
    const std::string was = shown(list);
    t.step(10);
    // The same values set again, and changes to what nobody sees.
    t.sprite->set_color(t.sprite->color());
    // Setters have to compare with the value they hold. One that counted every call would fail
    // here though the picture stays the same.
    t.sprite->set_order(t.sprite->order());
    t.text->set_value("Hello");
    t.sprite_node->set_local_position(t.sprite_node->local_position());
    hidden->set_texture(picture(3, 3));
    hidden->node()->set_local_position({5, 5, 0});
    off->set_color({0, 0, 0, 1});
    t.fx->count = 100;                    // read when a burst is emitted
    t.fx->set_color({0, 0, 0, 1});        // no particle alive
    t.world.camera().height = 3;          // no control drawn: the window sees the camera itself
    t.step(3);
    // The same object with the same count: the world handed its list back without making another.
    EXPECT_EQ(&t.world.draw_list(), &list);
    EXPECT_EQ(t.world.draw_list().generation, at);
    // A standing count alone could also mean a missed change. The rebuilt list shows that nothing
    // drawn has really changed since the start.
    EXPECT_EQ(shown(t.world.draw_list_rebuilt()), was);
    // Shown at last, with what was set while hidden.
    hidden->node()->set_active(true);
    const DrawList& after = t.world.draw_list();
    EXPECT_NE(after.generation, at);
    EXPECT_EQ(shown(after), shown(t.world.draw_list_rebuilt()));
    // Looks for the picture set while the node was hidden. The comparison above would also pass if
    // both lists lacked it.
    bool found = false;
    for (const DrawItem& d : after.items) found |= d.texture.get() == hidden->texture().get();
    EXPECT_TRUE(found);
}

// LK_SOURCE_DIR is a macro set outside the code, so the demo is found whatever folder the test
// runs in.
const fs::path kDemo = fs::path(LK_SOURCE_DIR) / "scenes" / "demo";

// Every frame of the walkthrough: the list handed back equals one built anew,
// and where the count stands still, so does the list.
TEST(DrawTrackingWalkthrough, NoFrameOfTheDemoMissesAChange) {
    if (!fs::exists(kDemo / "walkthrough.txt")) GTEST_SKIP() << "no demo scene";
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(load_script((kDemo / "walkthrough.txt").string(), lines, error)) << error;
    HeadlessGame game(game_registry(), HeadlessOptions{});
    std::vector<SceneError> errors;
    ASSERT_TRUE(game.load(kDemo.string(), &errors)) << (errors.empty() ? "" : errors[0].format());
    std::string last;
    std::uint64_t last_generation = 0;
    int frames = 0, unchanged = 0, faults = 0;
    // Called as the game steps during play.run(). It captures the counters and strings by
    // reference, so they have to stay in scope until the run is over.
    game.on_step([&] {
        World& w = game.world();
        const DrawList& list = w.draw_list();
        const std::uint64_t generation = list.generation;
        // Copied to text before the rebuild on the next line, for the same reason as in the cases
        // above.
        const std::string listed = shown(list);
        const std::string fresh = shown(w.draw_list_rebuilt());
        ++frames;
        // One frame can add two faults, so a run that reaches this point with 3 may end with 5
        // reports. Returning early leaves last and last_generation behind, which does no harm:
        // faults never goes down, so no later frame is compared.
        if (faults > 3) return; // the first few say enough
        if (listed != fresh) {
            ++faults;
            ADD_FAILURE() << "frame " << w.frame() << ": the list handed back is stale";
        }
        if (generation == last_generation) {
            ++unchanged;
            // Compares the rebuilt list, not the one handed back. A stale list would equal the
            // previous frame's and hide the very change that the count missed.
            if (fresh != last) {
                ++faults;
                ADD_FAILURE() << "frame " << w.frame() << ": the list changed, the count did not";
            }
        }
        last = fresh;
        last_generation = generation;
    });
    Autoplay play(game, kDemo.string());
    AutoplayResult r = play.run(lines);
    EXPECT_TRUE(r.ok) << r.message;
    // The checks live in the callback, so a run that ended early or never stepped would pass
    // without testing much. This and the next line make sure that both comparisons had frames to
    // work on.
    EXPECT_GT(frames, 1000);
    EXPECT_GT(unchanged, 0) << "no frame of the walkthrough was left as it was";
    ::testing::Test::RecordProperty("unchanged_frames", unchanged);
    ::testing::Test::RecordProperty("frames", frames);
}

} // namespace
} // namespace lk::test
