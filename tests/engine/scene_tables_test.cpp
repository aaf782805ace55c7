// The tables of built-in keys and behaviour settings: the loader's messages
// for what they forbid, and the docs' tables of keys held to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    auto r = load_scene_text(R"({"format": "latchkey-scene-1", "root": {"name": "R", "children": [)" + node + "]}}",
                             "", "scene.json", game_registry());
    std::string out;
    for (auto& e : r.errors) out += (out.empty() ? "" : "\n") + e.format();
    return out;
}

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

TEST(SceneTables, UnknownKeysNameTheirComponent) {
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
    for (size_t i = 0; i < tables.size(); ++i)
        for (auto& r : tables[i]->rows) {
            EXPECT_FALSE(r.description.empty()) << tables[i]->name << "." << r.key;
            if (!r.initial.empty()) {
                EXPECT_FALSE(json::parse(r.initial, nullptr, false).is_discarded()) << tables[i]->name << "." << r.key;
            }
            if (r.table) tables.push_back(r.table);
        }
}

std::set<std::string> quoted(const std::string& s) {
    // Names in quotes, leaving out values (a quote right after ": ").
    std::set<std::string> out;
    static const std::regex re("(: )?\"([A-Za-z_.]+)\"");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
        if (!(*it)[1].matched) out.insert((*it)[2]);
    return out;
}

std::vector<std::string> lines_of(const std::string& file) {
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
        for (auto& k : r->table->rows) {
            keys.insert(std::string(k.key));
            if (k.table)
                for (auto& inner : k.table->rows) keys.insert(std::string(inner.key));
        }
        EXPECT_EQ(quoted(m[2]), keys) << "docs/scene-format.md, the keys of \"" << key << "\"";
    }
    std::set<std::string> all;
    for (auto& r : tbl::kNode.rows) all.insert(std::string(r.key));
    EXPECT_EQ(documented, all) << "docs/scene-format.md's node table";
}

TEST(SceneTables, SettingTablesOfTheDocsMatchTheClasses) {
    // A table headed "`Class` setting" lists every setting of the class, and
    // a class with such a table describes each of its settings.
    const BehaviourRegistry& reg = game_registry();
    int tables = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(LK_SOURCE_DIR) + "/docs")) {
        if (entry.path().extension() != ".md") continue;
        std::string file = entry.path().filename().string();
        const BehaviourClass* cls = nullptr;
        std::set<std::string> listed;
        auto finish = [&] {
            if (!cls) return;
            ++tables;
            std::set<std::string> settings;
            for (auto& s : cls->settings)
                if (s.read) {
                    settings.insert(s.name);
                    EXPECT_FALSE(s.description.empty()) << cls->name << "." << s.name << " has no description";
                }
            EXPECT_EQ(listed, settings) << "docs/" << file << ", the settings of " << cls->name;
            cls = nullptr;
            listed.clear();
        };
        static const std::regex header("^\\| `(\\w+)` setting \\|");
        for (auto& l : lines_of(file)) {
            std::smatch m;
            if (std::regex_search(l, m, header)) {
                finish();
                cls = reg.find(m[1].str());
                EXPECT_TRUE(cls) << "docs/" << file << " has a table of settings of unknown class " << m[1];
                continue;
            }
            if (!cls || l.rfind("|---", 0) == 0) continue;
            if (l.rfind("| ", 0) != 0) { finish(); continue; }
            std::string first = l.substr(2, l.find(" |", 2) - 2);
            static const std::regex name("`(\\w+)`");
            for (auto it = std::sregex_iterator(first.begin(), first.end(), name); it != std::sregex_iterator(); ++it)
                listed.insert((*it)[1]);
        }
        finish();
    }
    EXPECT_GE(tables, 5);
    // A class that describes one setting describes them all.
    for (auto& name : reg.names()) {
        const BehaviourClass* cls = reg.find(name);
        bool any = false;
        for (auto& s : cls->settings) any = any || (s.read && !s.description.empty());
        if (!any) continue;
        for (auto& s : cls->settings)
            if (s.read) {
                EXPECT_FALSE(s.description.empty()) << name << "." << s.name << " has no description";
            }
    }
}

} // namespace
} // namespace lk
