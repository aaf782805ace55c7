// Writing moves back into the scene text: only the value's text changes.
#include <gtest/gtest.h>

#include "assembly/game_registry.h"
#include "design/edit_log.h"
#include "design/scene_source.h"
#include "engine/scene_loader.h"

namespace lk::design {
namespace {

const char* kScene = R"({
  "format": "latchkey-scene-1",
  "root": {"name": "Root", "children": [
    {"name": "a", "position": [10, 20]},
    {"name": "b",
     "position": [1.5,  -2, 3]},
    {"name": "c"},
    {"name": "r{i}", "repeat": {"from": 1, "to": 2}, "position": [5, 5]},
    {"name": "d", "scale": 2},
    {
      "name": "e",
      "active": true
    },
    {"name":"f"}
  ]}
})";

// Keeps the node tree together with the source built from it, since edits name their target by
// node pointer. at() dereferences what find returns, so the path must exist.
struct Loaded {
    LoadedScene scene;
    SceneSource source;
    Node& at(const std::string& path) { return *scene.root->find(path); }
};

Loaded load(const std::string& text) {
    auto r = load_scene_text(text, "", "scene.json", game_registry());
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    Loaded l{std::move(*r.scene), {}};
    // Built from the tree in l, because r.scene has already been moved from.
    EXPECT_TRUE(l.source.build(text, *l.scene.root));
    return l;
}

// The text with `from` replaced by `to` once, where the test expects the change.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    // EXPECT does not stop the function, so a missing `from` arrives here as npos and replace
    // throws std::out_of_range.
    return text.replace(p, from.size(), to);
}

TEST(SceneSource, WritesOnlyTheValueText) {
    struct Case {
        const char* node;
        Field field;
        Vec3 value;
        const char* from;
        const char* to;
    };
    // Every row starts from the unchanged kScene, so the expected output differs from it in one
    // place only.
    const Case cases[] = {
        {"a", Field::Position, {12, 20, 0}, "[10, 20]", "[12, 20]"},
        {"a", Field::Position, {-3, 20.25f, 0}, "[10, 20]", "[-3, 20.25]"},
        // A third number and odd spacing stay as written.
        {"b", Field::Position, {2.5f, -2, 3}, "[1.5,  -2, 3]", "[2.5,  -2, 3]"},
        // Absent: inserted after the name, spaced as the name is.
        {"c", Field::Position, {3, 4, 0}, R"("name": "c")", R"("name": "c", "position": [3, 4])"},
        {"e", Field::Position, {7, 8, 0}, "\"name\": \"e\",\n", "\"name\": \"e\",\n      \"position\": [7, 8],\n"},
        {"f", Field::Position, {1, 0, 0}, R"("name":"f")", R"("name":"f", "position":[1, 0])"},
        // A single scale number stays one while its axes stay equal.
        {"d", Field::Scale, {2.5f, 2.5f, 2}, R"("scale": 2)", R"("scale": 2.5)"},
        {"d", Field::Scale, {3, 2, 2}, R"("scale": 2)", R"("scale": [3, 2])"},
    };
    Loaded l = load(kScene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // The new value comes from the edit, not from the node: nothing moves the node in l, yet
        // the text must show the new numbers.
        std::string out = l.source.write({{&l.at(c.node), c.field, c.value, std::nullopt, false}});
        EXPECT_EQ(out, replaced(kScene, c.from, c.to));
        // The written file loads, with the node where it was put.
        Loaded again = load(out);
        // Only x and y are compared below, as most rows write just two numbers.
        Vec3 got = c.field == Field::Position ? again.at(c.node).local_position() : again.at(c.node).local_scale();
        EXPECT_EQ(got.x, c.value.x);
        EXPECT_EQ(got.y, c.value.y);
    }
}

TEST(SceneSource, RefusesWhatTheFileDoesNotHoldAlone) {
    Loaded l = load(kScene);
    EXPECT_EQ(l.source.refusal(&l.at("a"), Field::Position), "");
    EXPECT_EQ(l.source.refusal(&l.at("c"), Field::Position), "");
    // r1 and r2 both come from the one repeat entry and share its [5, 5], so a new position
    // written there for r2 would move r1 too.
    std::string why = l.source.refusal(&l.at("r2"), Field::Position);
    EXPECT_NE(why.find("repeat at line 8"), std::string::npos) << why;
    // This node was never in the tree the source was built from, so it has no text to change.
    Node made("extra");
    EXPECT_NE(l.source.refusal(&made, Field::Position).find("made while the game runs"), std::string::npos);
    // A refused value is left alone and named; the others are written.
    std::vector<std::string> refused;
    // The refused edit comes first, which shows that it does not stop the one after it.
    std::string out = l.source.write({{&l.at("r1"), Field::Position, {9, 9, 0}, std::nullopt, false},
                                      {&l.at("a"), Field::Position, {11, 20, 0}, std::nullopt, false}},
                                     &refused);
    EXPECT_EQ(out, replaced(kScene, "[10, 20]", "[11, 20]"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].rfind("r1: its position comes from the repeat", 0), 0u) << refused[0];
}

TEST(SceneSource, NumbersAsADesignerWritesThem) {
    // Negative zero loses its sign, and 0.1f prints as 0.1 although a float cannot hold that value
    // exactly.
    const std::pair<float, const char*> cases[] = {{0, "0"}, {-0.0f, "0"}, {12, "12"}, {-40, "-40"},
                                                   {0.5f, "0.5"}, {0.1f, "0.1"}, {1.25f, "1.25"}, {0.01f, "0.01"}};
    for (auto& [v, text] : cases) EXPECT_EQ(format_number(v), text);
}

// Moved, saved, moved back and saved again: the file's bytes come back,
// also where a key was added and where the numbers were spaced oddly.
TEST(EditLog, MovingBackRestoresTheBytes) {
    for (const char* path : {"a", "b", "c"}) {
        SCOPED_TRACE(path);
        Loaded l = load(kScene);
        EditLog log;
        Vec3 was = log.value(l.at(path), Field::Position, l.source);
        // The last argument picks the step of 10, so a goes from x 10 to 20.
        Vec3 to = nudged(was, 1, 0, true);
        log.record(l.at(path), Field::Position, was, to, l.source);
        std::string saved = l.source.write(log.to_write(*l.scene.root));
        log.written();
        EXPECT_NE(saved, kScene);
        // A second tree stands in for the reloaded game. The log was filled with nodes of the
        // first tree and must still match by path.
        Loaded after = load(saved);
        EXPECT_EQ(log.value(after.at(path), Field::Position, after.source).x, was.x + 10);
        auto undone = log.undo();
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->path, path);
        // The undo comes after written(), so the log has to yield an edit that reverses the saved
        // file. For c that means taking the added position key out again, because kScene has none.
        EXPECT_EQ(after.source.write(log.to_write(*after.scene.root)), kScene);
        EXPECT_FALSE(log.undo());
    }
}

TEST(EditLog, SnapsAndNudges) {
    struct Case {
        Vec3 from;
        Vec2 delta;
        bool free;
        Vec3 want;
    };
    // The sum is rounded, not the drag: 10.5 + 0.2 is 10.7 and gives 11, while rounding 0.2 alone
    // would leave 10.5. In the first row 12.4 gives 12 and 19.4 gives 19.
    const Case drags[] = {
        {{10, 20, 0}, {2.4f, -0.6f}, false, {12, 19, 0}},
        {{10.5f, 20, 3}, {0.2f, 0}, false, {11, 20, 3}}, // whole units, z kept
        {{10, 20, 0}, {2.4f, -0.6f}, true, {12.4f, 19.4f, 0}},
    };
    for (const Case& c : drags) {
        Vec3 got = dragged(c.from, c.delta, c.free);
        // Sums such as 10 + 2.4f are not exact in floats, so a few units in the last place are
        // allowed.
        EXPECT_FLOAT_EQ(got.x, c.want.x);
        EXPECT_FLOAT_EQ(got.y, c.want.y);
        EXPECT_FLOAT_EQ(got.z, c.want.z);
    }
    EXPECT_EQ(nudged({1, 2, 0}, 1, 0, false), (Vec3{2, 2, 0}));
    // The large step goes down from 2 by 10, to -8.
    EXPECT_EQ(nudged({1, 2, 0}, 0, -1, true), (Vec3{1, -8, 0}));
}

TEST(EditLog, UndoGoesBackOneMoveAtATime) {
    Loaded l = load(kScene);
    EditLog log;
    Node& a = l.at("a");
    // Each record is paired with an apply_delta of the same two values, so that log and node
    // agree. The second move starts at {11, 20, 0}, where the first one ended.
    log.record(a, Field::Position, {10, 20, 0}, {11, 20, 0}, l.source);
    apply_delta(a, Field::Position, {10, 20, 0}, {11, 20, 0});
    log.record(a, Field::Position, {11, 20, 0}, {11, 30, 0}, l.source);
    apply_delta(a, Field::Position, {11, 20, 0}, {11, 30, 0});
    EXPECT_EQ(a.local_position(), (Vec3{11, 30, 0}));
    auto c = log.undo();
    ASSERT_TRUE(c);
    // Swapping after and before turns the move round: y goes from 30 back to 20, and x stays at
    // 11.
    apply_delta(a, c->field, c->after, c->before);
    EXPECT_EQ(log.value(a, Field::Position, l.source), (Vec3{11, 20, 0}));
    EXPECT_EQ(a.local_position(), (Vec3{11, 20, 0}));
    // The first move, from x 10 to 11, is still there to undo.
    EXPECT_EQ(log.undo_depth(), 1u);
}

} // namespace
} // namespace lk::design
