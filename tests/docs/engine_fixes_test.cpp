// The table "What the engine fixes" at the top of docs/designing-a-scene.md,
// row by row against the code: each row's values (the `quoted` parts) are
// compared with the engine's own tables and defaults, and where a row names
// a name shape, the starter game of `latchkey new` is changed to that shape
// and played or checked. A row without a check, or a check without its row,
// fails too, so the table cannot drift from the code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/save_data.h"
#include "engine/scene_loader.h"
#include "items/hit_script.h"
#include "items/inventory_script.h"
#include "items/object_collect.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "puzzles/number_lock.h"
#include "rooms/bg_enter.h"
#include "tools/new_folder.h"
#include "tools/starter_game.h"

namespace lk {
namespace {

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;
using Tokens = std::vector<std::string>;
using tools::StarterNumbers;

// One body row of the table: the trimmed first column selects the check by name, and the quoted
// values reach that check as a positional list, so their order in the document matters.
struct Row {
    std::string what;
    Tokens values; // the `quoted` parts of the second column, in order
};

// The rows of the table under "## What the engine fixes".
std::vector<Row> fixes_table() {
    // If the document can't be opened, the loop below never runs and the empty result trips the
    // first assertion of the test.
    std::ifstream in(std::string(LK_SOURCE_DIR) + "/docs/designing-a-scene.md");
    std::vector<Row> rows;
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        // Each second-level heading decides the flag anew, so the section ends at the next one. A
        // "### " heading doesn't match, because its third character is not a space, and so stays
        // inside the section.
        if (line.rfind("## ", 0) == 0) in_section = line == "## What the engine fixes";
        // A body row must begin with a bar and a space. A separator written "|---|" is passed over
        // for want of that space, and the header by its first word.
        if (!in_section || line.rfind("| ", 0) != 0 || line.rfind("| what ", 0) == 0) continue;
        std::vector<std::string> cells;
        // Dropping the leading bar makes cells[0] the first column: "| a | b |" splits into " a "
        // and " b ", with no empty cell at the end. A bar inside a quoted value would split its
        // cell as well.
        std::stringstream cells_in(line.substr(1));
        for (std::string cell; std::getline(cells_in, cell, '|');) cells.push_back(cell);
        if (cells.size() < 2) continue;
        Row r;
        r.what = std::regex_replace(cells[0], std::regex("^ +| +$"), "");
        // The group captures the text between two backquotes without the quotes. Only the second
        // column is searched, so quoted words in the other columns don't count as values.
        const std::regex quoted("`([^`]*)`");
        for (std::sregex_iterator it(cells[1].begin(), cells[1].end(), quoted), end; it != end; ++it)
            r.values.push_back((*it)[1]);
        rows.push_back(std::move(r));
    }
    return rows;
}

// stoi throws when the text doesn't start with a number, so a malformed table value fails the test
// instead of passing as 0.
int num(const std::string& s) { return std::stoi(s); }

// The starter's pictures and sounds for up to three rooms, written once; the
// scenes are built from the starter's JSON, changed by each check.
class Starter {
public:
    // The static local is filled on the first call and reused by later checks in the same process.
    // The random number in the name keeps runs at the same time out of each other's folder.
    static const std::string& folder() {
        static const std::string dir = [] {
            std::random_device rd;
            fs::path p = fs::temp_directory_path() / ("latchkey-fixes-" + std::to_string(rd()));
            tools::StarterOptions o;
            // Three is the largest room count a check asks of json(), so this one folder serves
            // the smaller scenes too.
            o.rooms = 3;
            std::string error;
            EXPECT_TRUE(tools::write_new_folder(p.string(), tools::starter_files(o), error)) << error;
            return p.string();
        }();
        return dir;
    }

    // Returns a new value on each call, so a check may edit its copy without touching another's.
    static J json(int rooms) {
        tools::StarterOptions o;
        o.rooms = rooms;
        return tools::starter_scene(o);
    }

    // The edited JSON is dumped to text and parsed again, so each change passes through the loader
    // as text. Pictures and sounds come from the shared folder.
    static LoadedScene load(const J& scene) {
        auto r = load_scene_text(scene.dump(), folder(), "scene.json", game_registry());
        EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
        return std::move(*r.scene);
    }

    static Findings findings(const LoadedScene& s) { return check_scene(game_registry(), *s.root); }

    // Starts the scene headless and runs the script; the game stays for questions after.
    struct Run {
        std::unique_ptr<HeadlessGame> game;
        AutoplayResult result;
    };
    // Takes the scene by value and moves it into the game. A check that wants to look at nodes
    // after the play asks run.game->world() for them, as the slot check does.
    static Run play(LoadedScene scene, const std::string& script) {
        Run run;
        run.game = std::make_unique<HeadlessGame>(game_registry(), HeadlessOptions{});
        run.game->start(std::move(scene));
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_TRUE(parse_script(script, lines, error)) << error;
        // Autoplay lives only for this call, but the game it drives sits on the heap and is owned
        // by the returned Run, so nodes found in its world remain usable while that Run lives.
        Autoplay autoplay(*run.game, ".");
        run.result = autoplay.run(lines);
        return run;
    }
};

// Ends with a newline, so a check can append its own commands directly. It is a plain pointer,
// which is why the checks wrap it in std::string before adding literals.
const char* kNewGame = "wait 0.2\nclick Title/Play_Page/Play\nwait 0.3\n";

// The node at a path of a scene's JSON (names joined by '/').
J& json_node(J& scene, const std::string& path) {
    // The walk starts below the root, whose own name is not part of the path. The result refers
    // into the scene, so edits through it change the scene itself.
    J* n = &scene["root"];
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        J* next = nullptr;
        for (auto& c : (*n)["children"])
            if (c["name"] == part) next = &c;
        EXPECT_NE(next, nullptr) << path;
        // The expectation above doesn't stop the test, so the deepest node reached is returned to
        // keep the reference valid after a wrong path.
        if (!next) return *n;
        n = next;
    }
    return *n;
}

// A plain substring search. Callers put quotes around a name where a longer one could match by
// accident: "Bg1" without them would also be found in "Bg12".
bool any_finding_names(const Findings& f, const std::string& text) {
    for (const auto& x : f)
        if (x.message.find(text) != std::string::npos) return true;
    return false;
}

std::string all(const Findings& f) {
    std::string s;
    // A finding need not have a node; one without it is listed with an empty path.
    for (const auto& x : f) s += (x.node ? x.node->path() : std::string()) + ": " + x.message + "\n";
    return s;
}

// Renames the node at `path` of a freshly loaded starter and returns the findings.
Findings findings_without(int rooms, const std::string& path) {
    LoadedScene s = Starter::load(Starter::json(rooms));
    Node* n = s.root->find(path);
    EXPECT_NE(n, nullptr) << path;
    // Renaming, unlike removing, keeps the node's children and its place among its siblings, so
    // what is lost is the lookup by name. The guard is needed because the expectation above lets
    // the function go on.
    if (n) n->set_name(n->name() + "_renamed");
    return Starter::findings(s);
}

void expect_played(const Starter::Run& run) { EXPECT_TRUE(run.result.ok) << run.result.message; }

using Check = std::function<void(const Tokens&)>;

// Each key must equal a row's trimmed first column to the letter. An ASSERT in a check returns
// from that lambda alone, so the other rows are still checked; it also guards the indexing of the
// values after it.
std::map<std::string, Check> checks() {
    std::map<std::string, Check> c;

    c["Flag numbers"] = [](const Tokens& v) {
        // The row gives the count, then the lowest and highest number. Were flag_count 100, it
        // would have to quote 100, 0 and 99.
        const int n = static_cast<int>(SaveData::flag_count);
        EXPECT_EQ(v, (Tokens{std::to_string(n), "0", std::to_string(n - 1)}));
    };

    c["The empty slot"] = [](const Tokens& v) {
        const int last = static_cast<int>(SaveData::flag_count) - 1;
        ASSERT_EQ(v, (Tokens{"0", "0", "iBox", "obj1", "obj" + std::to_string(last)}));
        EXPECT_EQ(Object_Collect::number_of(v[3]), 1);
        EXPECT_EQ(Object_Collect::number_of(v[4]), last);
        // 0 is the answer for a name outside the range, at both ends: one past the last flag and
        // obj0 itself. That is why no item can have the number 0.
        EXPECT_EQ(Object_Collect::number_of("obj" + std::to_string(last + 1)), 0);
        EXPECT_EQ(Object_Collect::number_of("obj0"), 0);
        // The slot template needs its child "0" too, so losing it must give a finding.
        EXPECT_FALSE(findings_without(1, "inventory/iBox/0").empty());
    };

    c["Items with close-ups"] = [](const Tokens& v) {
        const auto& rows = Inventory_Script::kInnerViews;
        Tokens want;
        // Entry 0 is skipped, since the index doubles as the number in the view's name. With three
        // entries the row reads: items of 1 and 2, inner1, inner2, zoom_container, then the seen
        // values of 1 and 2.
        for (std::size_t i = 1; i < rows.size(); ++i) want.push_back(std::to_string(rows[i].item));
        want.push_back("inner1");
        want.push_back("inner" + std::to_string(rows.size() - 1));
        want.push_back("zoom_container");
        for (std::size_t i = 1; i < rows.size(); ++i) want.push_back(std::to_string(rows[i].seen));
        EXPECT_EQ(v, want);
        // A slot template with a child for such an item needs its view.
        Findings f = findings_without(1, "zoom_container/inner1");
        EXPECT_TRUE(any_finding_names(f, "inner1")) << all(f);
    };

    c["Reusable items"] = [](const Tokens& v) {
        Tokens want;
        // Sets give the closing lists in ascending order with repeats dropped, whatever the order
        // of the engine's table.
        std::set<int> singles, indexes;
        for (const auto& r : Inventory_Script::kReusable) {
            // Each pair adds five values: the shared item, both names, then both indexes.
            for (const std::string& s : {std::to_string(r.first.item), std::string(r.first.name), std::string(r.second.name),
                                         std::to_string(r.first.index), std::to_string(r.second.index)})
                want.push_back(s);
            EXPECT_EQ(r.first.item, r.second.item);
            singles.insert(r.first.item);
            // The item's own number counts among the indexes. An item 3 with indexes 7 and 9 would
            // add 3, 7 and 9.
            indexes.insert({r.first.index, r.second.index, r.first.item});
        }
        for (int s : singles) want.push_back(std::to_string(s));
        for (int i : indexes) want.push_back(std::to_string(i));
        EXPECT_EQ(v, want);
        for (const auto& r : Inventory_Script::kReusable) {
            EXPECT_TRUE(HitScript::is_reusable_target(r.first.name));
            EXPECT_TRUE(HitScript::is_reusable_target(r.second.name));
        }
    };

    c["Nodes found by name"] = [](const Tokens& v) {
        // Two closing names and at least one path; this also keeps the end() - 2 below within the
        // list.
        ASSERT_GE(v.size(), 3u);
        // The last two are where the root's settings point, in the starter too.
        EXPECT_EQ(Tokens(v.end() - 2, v.end()), (Tokens{"inventory", "tween_mc"}));
        LoadedScene plain = Starter::load(Starter::json(2));
        // The untouched starter must give no findings, or those after a renaming would prove
        // nothing.
        EXPECT_TRUE(Starter::findings(plain).empty()) << all(Starter::findings(plain));
        const Global* g = plain.root->get<Global>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Boxes->parent()->name(), "inventory");
        EXPECT_EQ(g->tween_mc->name(), "tween_mc");
        // Written as i + 2 < size to leave out the last two values without an unsigned
        // subtraction.
        for (std::size_t i = 0; i + 2 < v.size(); ++i) {
            std::string path = v[i];
            // Fills each placeholder with a number that exists in the two-room starter, so "Bg<n>"
            // would become "Bg2". The search restarts until none is left, and it ends because
            // digits never contain a placeholder.
            for (auto [from, to] : std::vector<std::pair<std::string, int>>{
                     {"<N>", StarterNumbers::lock_view}, {"<i>", 1}, {"<k>", StarterNumbers::key_item}, {"<n>", 2}})
                for (std::size_t at; (at = path.find(from)) != std::string::npos;) path.replace(at, from.size(), std::to_string(to));
            // For a path without a slash, rfind gives npos and adding 1 wraps to 0, so the whole
            // text is the name.
            const std::string last = path.substr(path.rfind('/') + 1);
            Findings f = findings_without(2, path);
            // Findings name a node either in quotes or after a space, so both forms are accepted.
            EXPECT_TRUE(any_finding_names(f, "\"" + last + "\"") || any_finding_names(f, " " + last))
                << path << " renamed gave:\n" << all(f);
        }
    };

    c["Rooms"] = [](const Tokens& v) {
        ASSERT_EQ(v, (Tokens{"Bg<n>", "Canvas", "Bg1"}));
        LoadedScene s = Starter::load(Starter::json(2));
        // The Canvas setting must lead to the scene's root itself, not to a node below it.
        EXPECT_EQ(s.root->get<Global>()->Canvas, s.root.get());
        Findings f = findings_without(2, "Bg1");
        EXPECT_TRUE(any_finding_names(f, "\"Bg1\"")) << all(f);
        expect_played(Starter::play(Starter::load(Starter::json(2)),
                                    std::string(kNewGame) + "expect active Bg1\nexpect state current_bg 1\n"));
    };

    c["Hotspots and views"] = [](const Tokens& v) {
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0], "zoom<N>");
        EXPECT_EQ(v[2], "zoom_container");
        const std::string name = v[3];
        ASSERT_EQ(name.rfind("zoom", 0), 0u);
        // For a name such as "zoom12" this is 12, the number the log line is then expected to
        // carry.
        const int n = num(name.substr(4)); // from the fifth character
        const std::string hotspot = "Bg1/" + name, view = "zoom_container/" + name;
        LoadedScene s = Starter::load(Starter::json(1));
        s.root->find("Bg1/zoom1")->set_name(name);
        // Hotspot and view are renamed together, because the click finds its view by the shared
        // name; the second half below renames the hotspot alone and expects a finding.
        s.root->find("zoom_container/zoom1")->set_name(name);
        expect_played(Starter::play(std::move(s), std::string(kNewGame) + "click " + hotspot + "\nwait 0.1\nexpect log \"zoom_num" +
                                                      std::to_string(n) + "\"\nexpect active " + view + "\n"));
        // The hotspot's view is found by the same name.
        LoadedScene t = Starter::load(Starter::json(1));
        t.root->find("Bg1/zoom1")->set_name(name);
        EXPECT_TRUE(any_finding_names(Starter::findings(t), "\"" + name + "\""));
    };

    c["Collectibles"] = [](const Tokens& v) {
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0], "obj<k>");
        // For "obj5" this is 5. The node was built as the starter's key, so the state expected
        // below shows that the number is taken from the name.
        const int k = num(v[1].substr(3)); // from the fourth character
        LoadedScene s = Starter::load(Starter::json(1));
        Node* obj = s.root->find("Bg1/zoom1/object/obj" + std::to_string(StarterNumbers::key_item));
        ASSERT_NE(obj, nullptr);
        obj->set_name(v[1]);
        obj->set_parent(s.root->find("Bg1"), false); // out of the safe, to be taken at once
        // The first item taken lands in the last of five places, which is also the slot "#4" that
        // the picture check looks at.
        expect_played(Starter::play(std::move(s), std::string(kNewGame) + "click Bg1/" + v[1] +
                                                      "\nwait 1.1\nexpect state inv_arr 0,0,0,0," + std::to_string(k) +
                                                      "\nexpect state obj_arr[" + std::to_string(k) + "] true\n"));
    };

    c["Doors"] = [](const Tokens& v) {
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[2], "door_val");
        EXPECT_EQ(v[3], "door_arr");
        for (const std::string& name : {v[0], v[1]}) {
            SCOPED_TRACE(name);
            // The four letters may be any lowercase ones; the digits from the fifth character on
            // are the index into door_arr.
            ASSERT_TRUE(std::regex_match(name, std::regex("[a-z]{4}[0-9]+")));
            LoadedScene s = Starter::load(Starter::json(1));
            s.root->find("Bg1/door1")->set_name(name);
            expect_played(Starter::play(std::move(s), std::string(kNewGame) + "click Bg1/" + name +
                                                          "\nwait 0.2\nexpect state door_arr[" + name.substr(4) + "] true\n"));
        }
        // Three letters are not the shape.
        LoadedScene s = Starter::load(Starter::json(1));
        // "dor1" has only four characters, so nothing is left from the fifth on to be a number.
        s.root->find("Bg1/door1")->set_name("dor1");
        EXPECT_FALSE(Starter::findings(s).empty());
    };

    c["Targets"] = [](const Tokens& v) {
        ASSERT_EQ(v, (Tokens{"board", "board12", "Board_val"}));
        const std::string exit = "Bg1/board" + std::to_string(StarterNumbers::key_item);
        LoadedScene s = Starter::load(Starter::json(1));
        // The number stays and only the word changes, so the finding can come from nothing but the
        // missing "board".
        s.root->find(exit)->set_name("exit" + std::to_string(StarterNumbers::key_item));
        EXPECT_TRUE(any_finding_names(Starter::findings(s), "board")) << all(Starter::findings(s));
        LoadedScene t = Starter::load(Starter::json(1));
        // With "board12" the field must read 12, though the node was made for the key's number.
        t.root->find(exit)->set_name(v[1]);
        expect_played(Starter::play(std::move(t), std::string(kNewGame) + "expect field Bg1/" + v[1] + " HitScript.Board_val " +
                                                      v[1].substr(5) + "\n")); // from the sixth character
    };

    c["Jump arrows"] = [](const Tokens& v) {
        ASSERT_EQ(v.size(), 5u);
        EXPECT_EQ(v[0], "Bgmove");
        J scene = Starter::json(3);
        for (const std::string& arrow : {v[1], v[2]})
            EXPECT_EQ(json_node(scene, "inventory/" + arrow)["behaviours"][0]["type"], v[0]);
        const std::string jump = v[3];
        // The row should name room 2 or 3: the scene has three rooms and play begins in room 1,
        // where an arrow to 1 would show no change.
        const int room = num(jump.substr(3)); // from the fourth character
        EXPECT_EQ(v[4], "Bg" + std::to_string(room));
        // The starter has no such arrow, so one is added to the first room. The nested braces
        // after "behaviours" make a list holding one object; a pair fewer would make it an object.
        json_node(scene, "Bg1")["children"].push_back(
            {{"name", jump}, {"position", {0, -150}}, {"sprite", {{"color", "#FFFFFF"}, {"size", {40, 40}}, {"pixels_per_unit", 1}, {"order", 9}}},
             {"collider", J::object()}, {"behaviours", {{{"type", v[0]}}}}});
        expect_played(Starter::play(Starter::load(scene), std::string(kNewGame) + "click Bg1/" + jump +
                                                              "\nwait 0.3\nexpect state current_bg " + std::to_string(room) +
                                                              "\nexpect active " + v[4] + "\n"));
    };

    c["Slot and flight pictures"] = [](const Tokens& v) {
        ASSERT_EQ(v, (Tokens{"k", "iBox", "tween_mc", "0"}));
        const int k = StarterNumbers::key_item;
        const std::string ks = std::to_string(k);
        LoadedScene s = Starter::load(Starter::json(1));
        Node* obj = s.root->find("Bg1/zoom1/object/obj" + ks);
        obj->set_parent(s.root->find("Bg1"), false);
        Starter::Run run = Starter::play(std::move(s), std::string(kNewGame) + "click Bg1/obj" + ks + "\nwait 1.1\n");
        expect_played(run);
        // Looked up in the running game's world, since the scene was moved into it.
        Node* slot = run.game->world().find("inventory/Boxes/#4");
        ASSERT_NE(slot, nullptr);
        // The slot shows its child at the item's index, the one named with it.
        for (int i = 0; i < slot->child_count(); ++i) {
            EXPECT_EQ(slot->child(i)->name(), std::to_string(i));
            EXPECT_EQ(slot->child(i)->active_self(), i == k) << i;
        }
        // Each list must reach the collectible's number.
        EXPECT_FALSE(findings_without(2, "inventory/iBox/" + ks).empty());
        J scene = Starter::json(1);
        // Children are counted by position: the repeat then "effect" end before index k.
        json_node(scene, "tween_mc")["children"][0]["repeat"]["to"] = k - 2;
        Findings f = Starter::findings(Starter::load(scene));
        EXPECT_TRUE(any_finding_names(f, "picture child " + ks)) << all(f);
    };

    c["The sound table"] = [](const Tokens& v) {
        J scene = Starter::json(1);
        J& table = json_node(scene, "audio")["behaviours"][0]["sounds"];
        Tokens names;
        for (const auto& s : table) names.push_back(s["name"]);
        EXPECT_EQ(v, names);
        for (std::size_t i = 0; i < table.size(); ++i) {
            // Works on a fresh copy each time, so exactly one sound is missing per round and the
            // finding must name that one.
            J less = scene;
            J& t = json_node(less, "audio")["behaviours"][0]["sounds"];
            t.erase(i);
            EXPECT_TRUE(any_finding_names(Starter::findings(Starter::load(less)), "\"" + v[i] + "\"")) << v[i];
        }
    };

    c["A target's own sprite"] = [](const Tokens& v) {
        ASSERT_EQ(v, (Tokens{"sprite_render", "true"}));
        // The default has to be false, because the first round below leaves the setting out and
        // expects the sprite to be disabled.
        EXPECT_FALSE(HitScript{}.sprite_render);
        const std::string exit = "Bg1/board" + std::to_string(StarterNumbers::key_item);
        for (bool render : {false, true}) {
            J scene = Starter::json(1);
            J& b = json_node(scene, exit);
            b["sprite"] = {{"color", "#FF0000"}, {"size", {20, 20}}, {"pixels_per_unit", 1}, {"order", 3}};
            if (render) b["behaviours"][0]["sprite_render"] = true;
            expect_played(Starter::play(Starter::load(scene), std::string(kNewGame) + "expect sprite " + exit + " " +
                                                                  (render ? "enabled" : "disabled") + "\n"));
        }
    };

    c["Room arrows"] = [](const Tokens& v) {
        ASSERT_EQ(v.size(), 6u);
        // A default-constructed object holds the angles that apply when no setting changes them.
        const Bg_Enter d;
        EXPECT_EQ(v[2], "left_bg_rot");
        EXPECT_EQ(v[5], "right_bg_rot");
        EXPECT_EQ(num(v[1]), d.left_bg_rot);
        EXPECT_EQ(num(v[4]), d.right_bg_rot);
        // In a middle room both arrows show, turned as the table says.
        expect_played(Starter::play(Starter::load(Starter::json(3)),
                                    std::string(kNewGame) + "click inventory/right_arw\nwait 0.3\nexpect active inventory/" + v[0] +
                                        "\nexpect local inventory/" + v[0] + " rotation 0 0 " + v[1] + "\nexpect active inventory/" +
                                        v[3] + "\nexpect local inventory/" + v[3] + " rotation 0 0 " + v[4] + "\n"));
    };

    c["Presses on a lock"] = [](const Tokens& v) {
        ASSERT_EQ(v, (Tokens{"0.2", "Click_fun"}));
        const double gap = std::stod(v[0]);
        const std::string key = "zoom_container/zoom1/lock/b1";
        auto press_after = [&](double seconds) {
            return "wait " + std::to_string(seconds) + "\nclick " + key + "\n";
        };
        // A press just inside the gap is dropped, one just past it is taken.
        std::string script = std::string(kNewGame) + "click Bg1/zoom1\nwait 0.1\nclick " + key + "\n";
        // With a gap of 0.2 the second press comes after 0.15 and is dropped, so the key still
        // shows f1. The wait of 0.5 then outlasts the gap, so the next press is free to count.
        script += press_after(gap - 0.05) + "wait 0.5\nexpect active " + key + "/f1\nexpect inactive " + key + "/f2\n";
        // This press brings f2, and the one 0.25 later is taken as well and brings f3.
        script += "click " + key + "\n" + press_after(gap + 0.05) + "wait 0.5\nexpect active " + key + "/f3\n";
        Starter::Run run = Starter::play(Starter::load(Starter::json(1)), script);
        expect_played(run);
        EXPECT_NE(run.game->world().find(key)->behaviour(v[1]), nullptr);
    };

    c["Keys of a lock"] = [](const Tokens& v) {
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(num(v[0]), NumberLock::kValues);
    };

    return c;
}

TEST(EngineFixes, EveryRowHoldsInTheCode) {
    auto rows = fixes_table();
    ASSERT_FALSE(rows.empty()) << "no table under \"## What the engine fixes\"";
    auto all_checks = checks();
    std::set<std::string> seen;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Recorded before the lookup and the check, so a row whose check fails still counts as
        // present in the pass at the end.
        seen.insert(r.what);
        auto it = all_checks.find(r.what);
        // Unlike a failure inside a check, a missing one ends the whole test here: later rows and
        // the reverse pass don't run.
        ASSERT_NE(it, all_checks.end()) << "a row without a check: " << r.what;
        it->second(r.values);
    }
    for (const auto& [what, check] : all_checks) EXPECT_TRUE(seen.count(what)) << "a check without its row: " << what;
}

} // namespace
} // namespace lk
