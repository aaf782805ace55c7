// The tables of built-in keys and behaviour settings: the loader's messages
// for what they forbid, and the docs' tables of keys held to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>

#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "engine/scene_tables.h"

namespace lk {
namespace {

namespace tbl = scene_table;

// Every fault of a scene holding the node, one a line.
std::string errors(const std::string& node) {
    // The wrapper puts 66 characters before the node, so a column in an expected message is 66
    // plus the column within the node's own text. In the first range case the 0 is character 61 of
    // the node, hence 1:127.
    auto r = load_scene_text(R"({"format": "latchkey-scene-1", "root": {"name": "R", "children": [)" + node + "]}}",
                             "", "scene.json", game_registry());
    std::string out;
    // The newline goes only between findings, so one finding compares equal to its bare text and a
    // clean load gives an empty string.
    for (auto& e : r.errors) out += (out.empty() ? "" : "\n") + e.format();
    return out;
}

// Tries both sides of each limit. The particle count includes its ends, so 0 and 10000 load while
// -1 and 10001 do not; pixels_per_unit excludes its end, so 0 fails and 0.001 loads.
TEST(SceneTables, RangesAreHeldWithTheirMessages) {
    struct Case {
        const char* node;
        const char* error; // empty: loads
    } cases[] = {
        {R"({"name": "A", "sprite": {"size": [1, 1], "pixels_per_unit": 0}})",
         "scene.json:1:127: A: must be greater than 0"},
        {R"({"name": "A", "sprite": {"size": [1, 1], "pixels_per_unit": -3}})",
         "scene.json:1:127: A: must be greater than 0"},
        {R"({"name": "A", "sprite": {"size": [1, 1], "pixels_per_unit": 0.001}})", ""},
        {R"({"name": "A", "particles": {"count": -1}})", "scene.json:1:104: A: must lie in 0 to 10000"},
        {R"({"name": "A", "particles": {"count": 10001}})", "scene.json:1:104: A: must lie in 0 to 10000"},
        {R"({"name": "A", "particles": {"count": 10000}})", ""},
        {R"({"name": "A", "particles": {"count": 0}})", ""},
    };
    for (auto& c : cases) EXPECT_EQ(errors(c.node), c.error) << c.node;
}

// A behaviour with a ranged setting beside plain ones.
struct Gauge : BehaviourOf<Gauge> {
    static constexpr const char* kClassName = "Gauge";
    // These starting values matter beyond the class: the schema shows what a new object holds as
    // the setting's default, which the test below checks for plain.
    int level = 3;
    float share = 0.5f;
    int plain = 0;
};

BehaviourRegistry gauge_registry() {
    BehaviourRegistry reg;
    // Each setting ties a JSON name to a field through a member pointer. between() includes both
    // ends, and above() leaves its limit out.
    reg.add<Gauge>()
        .setting("level", &Gauge::level, "a level", between(1, 9))
        .setting("share", &Gauge::share, "a share", above(0))
        .setting("plain", &Gauge::plain, "no range");
    return reg;
}

TEST(SceneTables, SettingRangesAreHeldByTheLoaderAndShownByTheSchema) {
    BehaviourRegistry reg = gauge_registry();
    auto load = [&](const std::string& settings) {
        auto r = load_scene_text(R"({"format": "latchkey-scene-1", "root": {"name": "R", "behaviours": [{"type": "Gauge", )" +
                                     settings + "}]}}",
                                 "", "scene.json", reg);
        std::string out;
        for (auto& e : r.errors) out += (out.empty() ? "" : "\n") + e.message;
        return out;
    };
    struct Case {
        const char* settings;
        const char* error; // empty: loads
    } cases[] = {
        {R"("level": 1, "share": 0.001, "plain": -5)", ""},
        {R"("level": 9)", ""},
        {R"("level": 0)", "Gauge: level: must lie in 1 to 9"},
        {R"("level": 10)", "Gauge: level: must lie in 1 to 9"},
        {R"("share": 0)", "Gauge: share: must be greater than 0"},
        {R"("share": -0.5)", "Gauge: share: must be greater than 0"},
        {R"("level": "x")", "Gauge: level: expected a whole number, found a string"},
    };
    for (auto& c : cases) EXPECT_EQ(load(c.settings), c.error) << c.settings;

    // Gauge is the only class in this registry, so it is the first alternative under oneOf. The
    // properties are copied out because the schema is a temporary that is gone after this
    // statement.
    json props = scene_schema(reg)["$defs"]["node"]["properties"]["behaviours"]["items"]["oneOf"][0]["properties"];
    EXPECT_EQ(props["level"]["minimum"], 1);
    EXPECT_EQ(props["level"]["maximum"], 9);
    EXPECT_EQ(props["level"]["description"], "a level");
    // An open limit must appear as exclusiveMinimum: a plain minimum of 0 would tell an editor
    // that 0 is allowed, while the loader refuses it.
    EXPECT_EQ(props["share"]["exclusiveMinimum"], 0);
    EXPECT_FALSE(props["share"].contains("maximum"));
    EXPECT_FALSE(props["plain"].contains("minimum") || props["plain"].contains("maximum"));
    EXPECT_EQ(props["plain"]["default"], 0);
}

// The game's identity: read as given, and an icon or loading screen that is
// no picture of the scene, or a colour that is not #RRGGBB, is a fault.
TEST(SceneTables, TheGameSectionsIdentityIsReadAndChecked) {
    // A real folder of test data, since the icon and loading cases need files that exist:
    // title.png as a picture and click.wav as a file that is not one.
    const std::string folder = std::string(LK_SOURCE_DIR) + "/tests/data/export";
    auto load = [&](const std::string& game) {
        return load_scene_text(R"({"format": "latchkey-scene-1", "game": {)" + game + R"(}, "root": {"name": "R"}})", folder,
                               "scene.json", game_registry());
    };
    auto ok = load(R"("title": "Room's <1>", "icon": "title.png", "loading": "#10a0FF", "save_bar": true)");
    ASSERT_TRUE(ok.ok()) << (ok.errors.empty() ? "" : ok.errors[0].format());
    EXPECT_EQ(ok.scene->game.title, "Room's <1>");
    EXPECT_EQ(ok.scene->game.icon, "title.png");
    EXPECT_EQ(ok.scene->game.loading, "#10a0FF");
    EXPECT_EQ(ok.scene->game.save_bar, std::optional<bool>(true));
    auto plain = load(R"("loading": "title.png")");
    ASSERT_TRUE(plain.ok());
    // An absent save_bar stays unset and does not turn into false, so code that reads it can tell
    // "not said" from "no".
    EXPECT_EQ(plain.scene->game.save_bar, std::nullopt);
    struct Case {
        const char* game;
        const char* error;
    } cases[] = {
        {R"("loading": "#12345")", "expected a colour \"#RRGGBB\" or a picture"},
        {R"("loading": "#10203040")", "expected a colour \"#RRGGBB\" or a picture"},
        {R"("loading": "nowhere.png")", "missing image \"nowhere.png\""},
        {R"("icon": "nowhere.png")", "missing image \"nowhere.png\""},
        {R"("icon": "click.wav")", "\"click.wav\" is not a PNG image"},
        {R"("icon": "../export/title.png")", ".."},
        {R"("save_bar": "yes")", ""},
        {R"("title": 3)", ""},
    };
    for (auto& c : cases) {
        auto r = load(c.game);
        ASSERT_FALSE(r.ok()) << c.game;
        EXPECT_NE(r.errors[0].format().find(c.error), std::string::npos) << c.game << ": " << r.errors[0].format();
        EXPECT_NE(r.errors[0].format().find("scene.json:1:"), std::string::npos) << r.errors[0].format();
    }
}

TEST(SceneTables, UnknownKeysNameTheirComponent) {
    // Takes the keys from the node table itself, so a new component is covered as soon as it has a
    // row. The message is searched for within all findings, as a component holding only a bogus
    // key may have other faults too.
    for (auto& r : tbl::kNode.rows) {
        if (r.kind != tbl::Kind::object || r.key == "repeat") continue;
        std::string node = R"({"name": "A", ")" + std::string(r.key) + R"(": {"bogus": 1}})";
        EXPECT_NE(errors(node).find("unknown key \"bogus\" in \"" + std::string(r.key) + "\""), std::string::npos)
            << errors(node);
    }
    EXPECT_NE(errors(R"({"name": "A", "bogus": 1})").find("unknown key \"bogus\" in a node"), std::string::npos);
}

TEST(SceneTables, EveryRowIsDescribedAndItsInitialValueIsJson) {
    std::vector<const tbl::Table*> tables{&tbl::kTop, &tbl::kGame, &tbl::kNode};
    // Counts by index because the loop appends the nested tables it meets, and growing a vector
    // invalidates its iterators. This reaches tables at any depth, and it ends only as long as no
    // table leads back to itself.
    for (size_t i = 0; i < tables.size(); ++i)
        for (auto& r : tables[i]->rows) {
            EXPECT_FALSE(r.description.empty()) << tables[i]->name << "." << r.key;
            if (!r.initial.empty()) {
                // Initial values are kept as JSON text, so each must parse by itself; a string
                // needs its quotes inside that text.
                EXPECT_FALSE(json::parse(r.initial, nullptr, false).is_discarded()) << tables[i]->name << "." << r.key;
            }
            if (r.table) tables.push_back(r.table);
        }
}

std::set<std::string> quoted(const std::string& s) {
    // Names in quotes, leaving out values (a quote right after ": ").
    std::set<std::string> out;
    // The optional ": " tells a value from a key. In "align": "left" the first match is align
    // without the prefix and is kept; the second takes the prefix along with left and is dropped.
    static const std::regex re("(: )?\"([A-Za-z_.]+)\"");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
        if (!(*it)[1].matched) out.insert((*it)[2]);
    return out;
}

std::vector<std::string> lines_of(const std::string& file) {
    // A file that cannot be opened gives no lines and no error, so callers have to notice an empty
    // result themselves.
    std::ifstream in(std::string(LK_SOURCE_DIR) + "/docs/" + file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(SceneTables, SceneFormatNodeTableListsEveryKey) {
    std::set<std::string> documented;
    bool in_table = false;
    for (auto& l : lines_of("scene-format.md")) {
        if (l.rfind("| key | value | default |", 0) == 0) { in_table = true; continue; }
        // Lines count only after the table's heading. The dashes below it are skipped, and the
        // first line that is not a key row ends the search, so later tables in the file are not
        // read.
        if (!in_table || l.rfind("|---", 0) == 0) continue;
        if (l.rfind("| `", 0) != 0) break;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(l, m, std::regex("^\\| `(\\w+)` \\| ([^|]*)")));
        std::string key = m[1];
        documented.insert(key);
        const tbl::Row* r = tbl::kNode.find(key);
        ASSERT_TRUE(r) << "docs/scene-format.md lists \"" << key << "\", which a node does not have";
        if (r->kind != tbl::Kind::object) continue;
        std::set<std::string> keys;
        // The docs cell names a component's keys together with those of tables one level further
        // in, so both go into one set. Sets are compared, so the order in the docs is free.
        for (auto& k : r->table->rows) {
            keys.insert(std::string(k.key));
            if (k.table)
                for (auto& inner : k.table->rows) keys.insert(std::string(inner.key));
        }
        EXPECT_EQ(quoted(m[2]), keys) << "docs/scene-format.md, the keys of \"" << key << "\"";
    }
    std::set<std::string> all;
    for (auto& r : tbl::kNode.rows) all.insert(std::string(r.key));
    // The loop caught documented keys that a node lacks; this catches the reverse, a key in the
    // table that the docs leave out.
    EXPECT_EQ(documented, all) << "docs/scene-format.md's node table";
}

// The initial values of a docs row, one per setting it names: "0" for all
// of them, or "180, 0" one each; "none" is a setting without a node.
std::vector<json> initial_values(const std::string& column, size_t names) {
    std::vector<json> out;
    // The whole cell is tried as one value first, so an array such as [1, 1] stays in one piece
    // and a lone 0 is given to every name in the row.
    json all = json::parse(column == "none" ? "null" : column, nullptr, false);
    if (!all.is_discarded()) return std::vector<json>(names, all);
    size_t from = 0;
    // For "180, 0" the first comma is at 3, which gives 180 and moves on to 5; no comma follows,
    // so 0 is the last piece. Cuts fall at every ", ", so values listed one each must not contain
    // that pair themselves.
    while (from <= column.size()) {
        size_t comma = column.find(", ", from);
        std::string piece = column.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        out.push_back(json::parse(piece == "none" ? "null" : piece, nullptr, false));
        if (comma == std::string::npos) break;
        from = comma + 2;
    }
    return out;
}

TEST(SceneTables, SettingTablesOfTheDocsMatchTheClasses) {
    // A table headed "`Class` setting" lists every setting of the class with
    // the value a new object holds.
    const BehaviourRegistry& reg = game_registry();
    int tables = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(LK_SOURCE_DIR) + "/docs")) {
        if (entry.path().extension() != ".md") continue;
        std::string file = entry.path().filename().string();
        const BehaviourClass* cls = nullptr;
        std::set<std::string> listed;
        std::map<std::string, json> initial;
        // Closes the table being read: compares it with the class and clears the state for the
        // next one. It runs at a new heading, at the first line that is no row and at the end of a
        // file, and does nothing when no table is open.
        auto finish = [&] {
            if (!cls) return;
            ++tables;
            std::set<std::string> settings;
            // A newly created object supplies the expected values, so the docs are held to what
            // the class really starts with. Settings without a read function are passed over.
            std::unique_ptr<Behaviour> fresh = cls->create();
            for (auto& s : cls->settings)
                if (s.read) {
                    settings.insert(s.name);
                    if (initial.count(s.name)) {
                        EXPECT_EQ(initial[s.name], s.write(*fresh))
                            << "docs/" << file << ", the initial value of " << cls->name << "." << s.name;
                    }
                }
            EXPECT_EQ(listed, settings) << "docs/" << file << ", the settings of " << cls->name;
            cls = nullptr;
            listed.clear();
            initial.clear();
        };
        static const std::regex header("^\\| `(\\w+)` setting \\|");
        for (auto& l : lines_of(file)) {
            std::smatch m;
            // Headings are tested before rows because they also begin with "| " and would
            // otherwise be read as a row of the table before. An unknown class leaves cls null, so
            // its rows are skipped after one failure.
            if (std::regex_search(l, m, header)) {
                finish();
                cls = reg.find(m[1].str());
                EXPECT_TRUE(cls) << "docs/" << file << " has a table of settings of unknown class " << m[1];
                continue;
            }
            if (!cls || l.rfind("|---", 0) == 0) continue;
            if (l.rfind("| ", 0) != 0) { finish(); continue; }
            std::smatch cells;
            static const std::regex row("^\\| ([^|]*) \\| ([^|]*) \\|");
            ASSERT_TRUE(std::regex_search(l, cells, row)) << "docs/" << file << ": " << l;
            std::string first = cells[1], column = cells[2];
            std::vector<std::string> names;
            static const std::regex name("`(\\w+)`");
            for (auto it = std::sregex_iterator(first.begin(), first.end(), name); it != std::sregex_iterator(); ++it)
                names.push_back((*it)[1]);
            std::vector<json> values = initial_values(column, names.size());
            EXPECT_EQ(values.size(), names.size()) << "docs/" << file << ": " << l;
            for (size_t i = 0; i < names.size(); ++i) {
                listed.insert(names[i]);
                // Guards the index when a row has fewer values than names. The count check above
                // has already reported that row, and its names still count as listed.
                if (i < values.size()) initial[names[i]] = values[i];
            }
        }
        finish();
    }
    // Keeps the test from passing on nothing: if the headings no longer matched the pattern, no
    // table would be read and no comparison would fail.
    EXPECT_GE(tables, 5);
}

TEST(SceneTables, EverySettingIsDescribed) {
    const BehaviourRegistry& reg = game_registry();
    int settings = 0;
    for (auto& name : reg.names())
        for (auto& s : reg.find(name)->settings)
            if (s.read) {
                ++settings;
                EXPECT_FALSE(s.description.empty()) << name << "." << s.name << " has no description";
            }
    // Shows that the loop saw a full registry; with few or no settings the checks above would pass
    // without proving much.
    EXPECT_GT(settings, 100);
}

} // namespace
} // namespace lk
