// The scene loader: what it builds, and every fault reported with its place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "assembly/game_registry.h"
#include "engine/probe.h"
#include "engine/scene_loader.h"
#include "platform/components.h"
#include "cpu_time.h"

namespace lk {
namespace {

// Builds scenes from short JSON texts and holds the loader to the tree it makes or to the exact
// findings it gives. A test passes a root node through scene(), which adds the format key the
// loader insists on, and then through load(), which reads the text under the name "scene.json"
// with the game's registry. The result carries a scene and a list of errors, so tests settle ok()
// or the error count before they follow pointers or index the list. Tests that need real files
// make a folder under the temporary directory and remove it at the end.
std::string scene(const std::string& root) {
    return R"({"format": "latchkey-scene-1", "root": )" + root + "}";
}

// With no folder given, a scene may not name files at all: the loader answers "files cannot be
// named here". Tests of images, sounds or fonts must therefore pass a folder, even if only ".".
SceneLoadResult load(const std::string& text, const std::string& folder = "") {
    return load_scene_text(text, folder, "scene.json", game_registry());
}

// The game section: its title names the window; a wrong type is a fault.
TEST(SceneLoader, ReadsTheGameSection) {
    auto r = load(R"({"format": "latchkey-scene-1",
        "game": {"app_id": "com.example.t", "title": "The Attic", "design_size": [640, 480]},
        "root": {"name": "Root"}})");
    // The message after << is built only when the assertion fails. It still tests for an empty
    // list, because indexing errors[0] would be undefined if ok() were false without any finding.
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    EXPECT_EQ(r.scene->game.app_id, "com.example.t");
    EXPECT_EQ(r.scene->game.title, "The Attic");
    EXPECT_EQ(r.scene->game.design_size.x, 640);
    auto untitled = load(scene(R"({"name": "Root"})"));
    ASSERT_TRUE(untitled.ok());
    EXPECT_EQ(untitled.scene->game.title, "");
    auto wrong = load(R"({"format": "latchkey-scene-1", "game": {"title": 7}, "root": {"name": "Root"}})");
    // Column 50 is the 7 itself, counted from 1: the text before it, up to and including "title":
    // and its space, is 49 characters. No node path stands in the message, since the game section
    // belongs to no node.
    ASSERT_EQ(wrong.errors.size(), 1u);
    EXPECT_EQ(wrong.errors[0].format(), "scene.json:1:50: expected a string, found a number");
}

// Uses the short forms next to the full ones: a single number for rotation or scale, true in place
// of a body's settings, and references between nodes. Components are checked for presence with
// ASSERT before their fields are read, since get() gives null where a node has none.
TEST(SceneLoader, BuildsNodesComponentsAndSettings) {
    auto r = load(scene(R"({"name": "Root", "scale": [0.01, 0.01, 1], "children": [
        {"name": "A", "position": [10, 20], "rotation": 30, "tag": "Finish", "active": false,
         "sprite": {"color": "#FF000080", "size": [200, 100], "order": 4, "material": {"_Size": 2}},
         "collider": {"trigger": true}, "body": true,
         "behaviours": [{"type": "Probe", "label": "a", "target": "B"}]},
        {"name": "B", "scale": 2, "text": {"value": "hi", "align": "left"},
         "button": {"on_click": [{"node": "A", "call": "Probe.ping_fun"}]}}]})"));
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    Node* root = r.scene->root.get();
    Node* a = root->find("A");
    // "#1" picks a child by its index from 0, so this is the second child, B, reached without its
    // name.
    Node* b = root->find("#1");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->active_self());
    EXPECT_EQ(a->tag(), "Finish");
    // A rotation written as one number turns the node about z.
    EXPECT_FLOAT_EQ(a->local_rotation().z, 30);
    auto* s = a->get<SpriteRenderer>();
    ASSERT_TRUE(s);
    // The last two hex digits are alpha: 80 is 128, so the value is 128 / 255, about 0.502.
    // Compared with a tolerance because the colour is not held as an exact decimal.
    EXPECT_NEAR(s->color().a, 128 / 255.0, 1e-6);
    EXPECT_EQ(s->order(), 4);
    EXPECT_FLOAT_EQ(s->material().at("_Size"), 2);
    // A collider without a size fits the sprite.
    auto* c = a->get<BoxCollider>();
    ASSERT_TRUE(c);
    // The sprite is 200 by 100 and the collider gives no size, so the fitted box is a hundredth of
    // that, 2 by 1.
    EXPECT_FLOAT_EQ(c->size.x, 2);
    EXPECT_FLOAT_EQ(c->size.y, 1);
    EXPECT_TRUE(c->trigger);
    EXPECT_TRUE(a->get<Body>());
    auto* probe = a->get<Probe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->label, "a");
    // A names B although B is written after it, so a reference can be settled only once the later
    // node exists. The path is taken from the root: B is a sibling of A and not below it.
    EXPECT_EQ(probe->target, b);
    // A scale written as one number applies to all three axes, z included.
    EXPECT_EQ(b->local_scale(), (Vec3{2, 2, 2}));
    auto* button = b->get<UIButton>();
    // Both the button and the count must hold before on_click[0] is touched, as indexing an empty
    // list would be undefined.
    ASSERT_TRUE(button && button->on_click.size() == 1);
    const UIButton::Binding& bind = button->on_click[0];
    EXPECT_EQ(bind.target, a);
    // The call is read once here, not at each click.
    EXPECT_TRUE(bind.resolved);
    EXPECT_EQ(bind.class_name, "Probe");
    EXPECT_EQ(bind.op_name, "ping_fun");
    EXPECT_EQ(bind.op, game_registry().find("Probe")->operation("ping_fun"));
}

// Both ends of a repeat are included: 2 to 4 makes slot2, slot3 and slot4, so child(2) carries the
// tag t4. The {i} of the inner repeat has to survive the outer substitution. If the outer one
// filled it in, slot3 would hold two nodes called item3 and the lookups of item0 and item1 would
// fail.
TEST(SceneLoader, RepeatNumbersCopiesAndKeepsNestedRepeatsApart) {
    auto r = load(scene(R"({"name": "Root", "children": [
        {"name": "slot{i}", "repeat": {"from": 2, "to": 4}, "tag": "t{i}",
         "children": [{"name": "item{i}", "repeat": {"from": 0, "to": 1}}]}]})"));
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    Node* root = r.scene->root.get();
    ASSERT_EQ(root->child_count(), 3);
    EXPECT_EQ(root->child(0)->name(), "slot2");
    EXPECT_EQ(root->child(2)->tag(), "t4");
    EXPECT_TRUE(root->find("slot3/item0"));
    EXPECT_TRUE(root->find("slot3/item1"));
}

// `latchkey check` places its findings by where each node was written;
// a game's start-up does not pay for looking the places up.
TEST(SceneLoader, NodeLocationsAreKeptOnlyWhenAsked) {
    std::string text = scene("{\"name\": \"Root\", \"children\": [\n  {\"name\": \"A\"}]}");
    // Keeping locations must be asked for through the last argument. load() leaves that argument
    // at its default, which is what the second half of this test relies on.
    auto kept = load_scene_text(text, "", "scene.json", game_registry(), {}, NodeLocations::keep);
    ASSERT_TRUE(kept.ok());
    Node* a = kept.scene->root->find("A");
    ASSERT_TRUE(a);
    // The map is keyed by the node's address, so an entry is of use only while the scene that owns
    // the node is alive.
    auto it = kept.scene->locations.find(a);
    ASSERT_NE(it, kept.scene->locations.end());
    EXPECT_EQ(it->second, (std::pair<int, int>{2, 3}));
    EXPECT_EQ(kept.scene->locations.size(), 2u);
    auto skipped = load(text);
    ASSERT_TRUE(skipped.ok());
    EXPECT_TRUE(skipped.scene->locations.empty());
}

TEST(SceneLoader, OptionalImagesAreLeftOutWhereMissing) {
    auto dir = std::filesystem::temp_directory_path() / "latchkey-loader-optional";
    std::filesystem::create_directories(dir);
    // The smallest PNG header the loader reads: signature and IHDR of 3 x 2.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the loader looks for them. Only pic2.png is written; copies 1 and 3 of the repeat
    // find no file.
    std::ofstream(dir / "pic2.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    auto r = load(scene(R"({"name": "Root", "children": [
        {"name": "n{i}", "repeat": {"from": 1, "to": 3}, "sprite": {"image": "pic{i}.png", "optional": true}}]})"),
                  dir.string());
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    Node* root = r.scene->root.get();
    // A missing optional image costs the node its sprite but not its existence: n1 is still found,
    // and the load has no errors.
    EXPECT_FALSE(root->find("n1")->get<SpriteRenderer>());
    auto* s = root->find("n2")->get<SpriteRenderer>();
    ASSERT_TRUE(s);
    // The sprite gives no size of its own, so it takes the 3 x 2 pixels read from the header.
    EXPECT_FLOAT_EQ(s->size().x, 3);
    EXPECT_FLOAT_EQ(s->size().y, 2);
    std::filesystem::remove_all(dir);
}

// Each broken scene gives exactly these findings, in order of their place.
TEST(SceneLoader, ReportsEveryFaultWithItsLocationAndNode) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // A wrong value is placed at the value and an unknown key at the key: "lable" starts in column
    // 87, while the bad "target" is placed at its value in column 97. The root's path is "."
    // whatever its name, and paths below it leave the root out. In the last case each copy is 11
    // nodes, a, x and nine below x, so 10000 copies would make 110000 and pass the cap.
    const Case cases[] = {
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\",}}",
         {"scene.json:1:53: syntax error while parsing object key - unexpected '}'; expected string literal"}},
        {"[1, 2]", {"scene.json:1:1: a scene must be a JSON object"}},
        {"{\"root\": {\"name\": \"R\"}}", {"scene.json:1:1: missing \"format\": \"latchkey-scene-1\""}},
        {"{\"format\": \"latchkey-scene-1\",\n \"root\": {\"name\": \"R\",\n  \"children\": [{\"name\": \"A\", \"scale\": \"big\"}]}}",
         {"scene.json:3:39: A: expected an array of 2 or 3 numbers"}},
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"behaviours\": [{\"type\": \"Probe\", \"lable\": \"x\"}]}}",
         {"scene.json:1:87: .: unknown setting \"lable\" of Probe"}},
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"behaviours\": [{\"type\": \"Nope\"}]}}",
         {"scene.json:1:78: .: unknown behaviour type \"Nope\""}},
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"behaviours\": [{\"type\": \"Probe\", \"target\": \"X/Y\"}]}}",
         {"scene.json:1:97: .: no node at \"X/Y\""}},
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"sprite\": {\"image\": \"../x.png\"}}}",
         {"scene.json:1:74: .: files cannot be named here"}},
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"children\": [{\"name\": \"c{i}\", \"repeat\": {\"from\": 0, \"to\": 99999}}]}}",
         {"scene.json:1:94: .: \"repeat\" makes more than 10000 copies"}},
        // Nested repeats multiply: the one that passes the node cap is left out, the rest is still checked.
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"children\": [{\"name\": \"a{i}\", \"repeat\": {\"from\": 1, \"to\": 10000}, "
         "\"children\": [{\"name\": \"b{i}\", \"repeat\": {\"from\": 1, \"to\": 10000}}]}, {\"name\": \"c\", \"tag\": 1}]}}",
         {"scene.json:1:160: a1/b1: \"repeat\" takes the scene past 100000 nodes",
          "scene.json:1:210: c: expected a string, found a number"}},
        // Passed by the plain children of the copies: the repeat around them is the one left out.
        {"{\"format\": \"latchkey-scene-1\", \"root\": {\"name\": \"R\", \"children\": [{\"name\": \"a{i}\", \"repeat\": {\"from\": 1, \"to\": 10000}, "
         "\"children\": [{\"name\": \"x\", \"children\": [{\"name\": \"y\"}, {\"name\": \"z\"}, {\"name\": \"w\"}, {\"name\": \"v\"}, "
         "{\"name\": \"u\"}, {\"name\": \"t\"}, {\"name\": \"s\"}, {\"name\": \"r\"}, {\"name\": \"q\"}]}]}]}}",
         {"scene.json:1:94: a1: \"repeat\" takes the scene past 100000 nodes"}},
    };
    for (auto& c : cases) {
        auto r = load(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        std::vector<std::string> got;
        // All findings are gathered and compared as one list, so an extra, missing or reordered
        // finding fails the case, not just a wrong first one.
        for (auto& e : r.errors) got.push_back(e.format());
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

// Without any repeat the file itself is too large a tree; with one, the copies' text can be.
TEST(SceneLoader, ScenesPastTheSizeCapsAreRefused) {
    std::string children = R"({"name": "n"})";
    // Each round doubles the list, joining it to itself with a comma: 1, 2, 4 and so on up to
    // 65536 leaves after 16 rounds. The siblings all share the name "n", which the loader lets
    // pass.
    for (int i = 0; i < 16; ++i) children = children + "," + children;
    // 2^16 leaves under each of two folders: past 100000 in the second.
    std::string text = scene(R"({"name": "R", "children": [{"name": "A", "children": [)" + children +
                             R"(]}, {"name": "B", "children": [)" + children + "]}]}");
    auto r = load(text);
    // Folder A, with 65536 leaves, still fits under the cap, so the node that passes it lies in B.
    // Exactly one error is wanted, although tens of thousands of nodes come after that one.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].node_path, "B/n");
    EXPECT_EQ(r.errors[0].message, "the scene has more than 100000 nodes");
    EXPECT_FALSE(r.scene);

    // Few nodes, but each copy carries 7 KB: 10000 of them pass 64 MiB.
    text = scene(R"({"name": "R", "children": [{"name": "c{i}", "repeat": {"from": 1, "to": 10000}, "tag": ")" +
                 std::string(7000, 't') + R"("}, {"name": "d", "tag": 1}]})");
    // 10000 copies of 7000 letters are 70000000 bytes, more than the 67108864 of 64 MiB, while the
    // node count stays near 10000. That way only the text cap can be the one that refuses the
    // scene.
    r = load(text);
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].format(), "scene.json:1:94: c1: \"repeat\" takes the scene past 64 MiB of node data");
    EXPECT_EQ(r.errors[1].node_path, "d"); // the rest is still checked

    // A faulty repeat inside builds nothing, but each copy around it copies its text.
    text = scene(R"({"name": "R", "children": [{"name": "c{i}", "repeat": {"from": 1, "to": 10000}, "children": [
        {"name": "e{i}", "repeat": {"from": 2, "to": 1}, "tag": ")" + std::string(7000, 't') + R"("}]}]})");
    r = load(text);
    // The inner range runs from 2 down to 1, yet it adds no finding of its own here: the refused
    // outer repeat is the only one told.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].format(), "scene.json:1:94: c1: \"repeat\" takes the scene past 64 MiB of node data");
}

// Errors of repeated copies are told once, and finding the new ones costs
// the same for every copy: 8 times the copies takes about 8 times as long.
TEST(SceneLoader, RepeatErrorsAreDeduplicatedInLinearTime) {
    // The misspelled "positon" gives the same message at the same place for each copy and must be
    // told once. The type becomes T1, T2 and so on, a different message each time, so 1000 copies
    // give 1001 errors.
    auto faulty = [](int copies) {
        return scene(R"({"name": "R", "children": [{"name": "c{i}", "repeat": {"from": 1, "to": )" +
                     std::to_string(copies) + R"(}, "positon": 1, "behaviours": [{"type": "T{i}"}]}]})");
    };
    auto best_time = [&](int copies) {
        // The text is made before the clock starts, so the time covers the load and not the
        // building of the string.
        std::string text = faulty(copies);
        return lk::test::fastest_cpu_seconds(5, [&] {
            auto r = load(text);
            // One unknown key for all, one unknown type per copy.
            EXPECT_EQ(r.errors.size(), static_cast<size_t>(copies) + 1);
        });
    };
    double small = best_time(1000), large = best_time(8000);
    // Time in step with the copies would give a ratio near 8, and time growing with their square
    // about 64. The limit of 40 lies between the two, with room for a noisy machine.
    EXPECT_LT(large / small, 40.0) << small << " s for 1000 copies, " << large << " s for 8000";
}

TEST(SceneLoader, FilesMustStayInsideTheSceneFolderAfterLinks) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "latchkey-loader-links";
    // The folder has a fixed name, so whatever an interrupted run left there must go first:
    // create_symlink throws when the link already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "scene");
    fs::create_directories(dir / "outside");
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    // The files outside hold the same bytes as the good picture. If a link to outside/pic.png were
    // followed, the image would load, so a refusal can come only from where the path leads.
    for (fs::path p : {dir / "scene" / "pic.png", dir / "outside" / "pic.png", dir / "outside" / "a.ogg",
                       dir / "outside" / "private.txt"})
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    // A relative target is resolved from the link's own folder, so alias.png stays inside. "same"
    // points back at its folder, which lets same/same/pic.png pass two links and still end at the
    // good file.
    fs::create_symlink("pic.png", dir / "scene" / "alias.png");
    fs::create_symlink(".", dir / "scene" / "same");
    fs::create_symlink(dir / "outside" / "pic.png", dir / "scene" / "out.png");
    fs::create_symlink(dir / "outside" / "a.ogg", dir / "scene" / "out.ogg");
    fs::create_symlink(dir / "outside", dir / "scene" / "dirlink");
    fs::create_symlink(dir / "outside" / "private.txt", dir / "scene" / "passwd");
    // Opening a pipe for reading blocks until something writes to it, and nothing here does. The
    // loader has to refuse it by its file type before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "scene" / "pipe.png").c_str(), 0600), 0);
    // The scene folder itself reached through a link.
    fs::create_symlink(dir / "scene", dir / "linked");
    struct Case {
        const char* component;
        std::string folder;
        std::string error; // "" when the file is fine
    } cases[] = {
        {R"("sprite": {"image": "alias.png"})", "scene", ""},
        {R"("sprite": {"image": "same/same/pic.png"})", "scene", ""},
        {R"("sprite": {"image": "alias.png"})", "linked", ""},
        {R"("sprite": {"image": "out.png"})", "scene", "file path leads out of the scene folder through a link: \"out.png\""},
        {R"("sprite": {"image": "dirlink/pic.png"})", "scene",
         "file path leads out of the scene folder through a link: \"dirlink/pic.png\""},
        {R"("sound": {"clip": "out.ogg"})", "scene", "file path leads out of the scene folder through a link: \"out.ogg\""},
        {R"("text": {"font": "passwd"})", "scene", "file path leads out of the scene folder through a link: \"passwd\""},
        {R"("sprite": {"image": "pic.png\u0000.txt"})", "scene", "file path holds a NUL character: \"pic.png\\u0000.txt\""},
        {R"("sprite": {"image": "pipe.png"})", "scene", "\"pipe.png\" is not a regular file"},
    };
    for (auto& c : cases) {
        auto r = load(scene(std::string(R"({"name": "R", )") + c.component + "}"), (dir / c.folder).string());
        std::vector<std::string> got;
        for (auto& e : r.errors) got.push_back(e.message);
        EXPECT_EQ(got, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.component << " in " << c.folder;
    }
    fs::remove_all(dir);
}

// Files known from a list (the web page's): found by the list alone, in a
// folder the file system does not have, with the path's text still checked.
TEST(SceneLoader, ListedFilesAreCheckedByTheirPathsAlone) {
    const std::string folder = "/no-such-folder/latchkey-listed";
    // Records each path the loader asks about, from both callbacks, so a test can tell a lookup
    // that failed from one that never took place. The callbacks hold this list and the folder by
    // reference, so both must outlive the loads.
    std::vector<std::string> asked;
    SceneFiles files;
    files.listed = true;
    files.exists = [&](const std::string& path) {
        asked.push_back(path);
        return path == folder + "/a.ogg";
    };
    // The callback reports in two ways: missing is set on each call, and the size is returned only
    // for a picture that is there. Paths arrive with the scene folder already joined on, as the
    // comparison shows.
    files.image_size = [&](const std::string& path, bool& missing) -> std::optional<ImageSize> {
        asked.push_back(path);
        missing = path != folder + "/pics/a.png";
        if (missing) return std::nullopt;
        return ImageSize{3, 2};
    };
    struct Case {
        const char* component;
        std::string error; // "" when the file is fine
    } cases[] = {
        {R"("sprite": {"image": "pics/a.png"})", ""},
        {R"("sound": {"clip": "a.ogg"})", ""},
        {R"("sprite": {"image": "pics/b.png"})", "missing image \"pics/b.png\""},
        {R"("sprite": {"image": "../pics/a.png"})", "file path leaves the scene folder: \"../pics/a.png\""},
        {R"("sprite": {"image": "/pics/a.png"})", "file paths are relative to the scene folder: \"/pics/a.png\""},
        {R"("sprite": {"image": "pics/a.png\u0000.txt"})", "file path holds a NUL character: \"pics/a.png\\u0000.txt\""},
    };
    for (auto& c : cases) {
        asked.clear();
        auto r = load_scene_text(scene(std::string(R"({"name": "R", )") + c.component + "}"), folder, "scene.json",
                                 game_registry(), files);
        std::vector<std::string> got;
        for (auto& e : r.errors) got.push_back(e.message);
        // "pics/b.png" has a proper path and is simply not listed, so it costs one lookup and is
        // called missing. The messages that begin with "file path" come from the text alone and
        // must cost none, which the next check counts.
        EXPECT_EQ(got, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error}) << c.component;
        // A path refused by its text is not even looked up.
        EXPECT_EQ(asked.size(), c.error.find("file path") == std::string::npos ? 1u : 0u) << c.component;
        // The accepted sound case builds no sprite, so the size check is kept to sprite cases.
        if (c.error.empty() && std::string(c.component).find("sprite") != std::string::npos) {
            auto* sprite = r.scene->root->get<SpriteRenderer>();
            ASSERT_TRUE(sprite && sprite->texture()) << c.component;
            EXPECT_EQ(sprite->texture()->width, 3);
            EXPECT_EQ(sprite->size().y, 2);
        }
    }
}

TEST(SceneLoader, PathsMayNotLeaveTheSceneFolder) {
    // The folder is "." and not empty, so the path itself is judged. Nothing has to exist at
    // ../secret.png for the refusal.
    auto r = load(scene(R"({"name": "R", "sprite": {"image": "../secret.png"}})"), ".");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].message.find("leaves the scene folder"), std::string::npos);
}

TEST(SceneLoader, DeepNestingIsAnErrorNotACrash) {
    // 100000 brackets deep, a reader that calls itself for each level could run out of stack. The
    // loader must stop at a depth limit and return an ordinary error that speaks of nesting.
    std::string deep = scene(std::string(100000, '[') + std::string(100000, ']'));
    auto r = load(deep);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].message.find("nesting"), std::string::npos);
}

TEST(SceneLoader, SchemaFileIsUpToDate) {
    std::ifstream in(std::string(LK_SOURCE_DIR) + "/docs/scene.schema.json");
    ASSERT_TRUE(in) << "docs/scene.schema.json is missing";
    // With exceptions turned off, broken JSON gives a discarded value instead of a throw, so a
    // damaged file fails the comparison below and prints the hint on how to regenerate it.
    auto committed = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(committed, scene_schema(game_registry()))
        << "regenerate it: build/default/latchkey schema > docs/scene.schema.json";
}

} // namespace
} // namespace lk
