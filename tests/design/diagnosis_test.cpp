// What check says, kept by node path for the panel: a node's findings with
// their severity, and the steps of the room shown with what each needs.
#include <gtest/gtest.h>

#include <algorithm>

#include "assembly/game_registry.h"
#include "design/diagnosis.h"
#include "design/edit_log.h"
#include "design/panel.h"
#include "design/scene_source.h"
#include "engine/scene_loader.h"
#include "platform/node.h"
#include "tools/starter_game.h"

namespace lk::design {
namespace {

// The starter game with its exit needing item 7, which nothing gives.
LoadedScene broken_starter() {
    std::string text = tools::format_scene(tools::starter_scene({}));
    auto p = text.find("\"hit_arr\": [5]");
    EXPECT_NE(p, std::string::npos);
    text.replace(p, 14, "\"hit_arr\": [7]");
    SceneFiles files;
    files.exists = [](const std::string&) { return true; };
    files.image_size = [](const std::string&, bool&) { return std::optional<ImageSize>(ImageSize{64, 64}); };
    auto r = load_scene_text(text, "game", "scene.json", game_registry(), files);
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    return std::move(*r.scene);
}

TEST(Diagnosis, KeepsFindingsAndStepsByPath) {
    LoadedScene scene = broken_starter();
    Diagnosis d = diagnose(game_registry(), *scene.root);
    auto it = std::find_if(d.findings.begin(), d.findings.end(),
                           [](const NodeFinding& f) { return f.message.find("needs item 7") != std::string::npos; });
    ASSERT_NE(it, d.findings.end());
    EXPECT_TRUE(it->error);
    EXPECT_GE(d.errors, 1);
    // The end page out of reach is told at the same target.
    auto here = d.findings_of(it->path);
    ASSERT_EQ(here.size(), 2u);
    EXPECT_NE(here[1]->message.find("end page can never be reached"), std::string::npos) << here[1]->message;
    // The exit's room holds the step that needs the item.
    std::string room = it->path.substr(0, it->path.find('/'));
    auto steps = d.steps_in(room);
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const StepLine* s) {
        return s->needs.find("item 7") != std::string::npos && !s->reachable;
    }));
    for (const StepLine* s : steps) EXPECT_TRUE(s->path == room || s->path.rfind(room + "/", 0) == 0) << s->path;

    // The panel of the exit: its finding in red, the room's steps below.
    SceneSource source;
    ASSERT_TRUE(source.build(tools::format_scene(tools::starter_scene({})), *scene.root)); // the same tree shape
    EditLog edits;
    PanelInput in;
    in.registry = &game_registry();
    in.selected = scene.root->find(it->path);
    in.source = &source;
    in.edits = &edits;
    in.diagnosis = &d;
    in.place = scene.root->find(room);
    std::vector<PanelLine> lines = panel_lines(in);
    auto line = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const PanelLine& l) { return l.text.find(text) != std::string::npos; });
    };
    ASSERT_NE(line("error: needs item 7"), lines.end());
    EXPECT_EQ(line("error: needs item 7")->tone, Tone::Error);
    ASSERT_NE(line("steps in " + room), lines.end());
    EXPECT_NE(line("(unreachable)"), lines.end());
}

TEST(Panel, WrapsAtSpacesAndCutsLongWords) {
    EXPECT_EQ(wrap_text("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(wrap_text("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(wrap_text("", 4), (std::vector<std::string>{""}));
}

} // namespace
} // namespace lk::design
