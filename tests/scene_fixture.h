#pragma once
// A test scene from tests/data run on the headless back end. The save folder
// outlives a run, so the next run loads what the last one saved. Within a
// run, script() calls carry on from each other: an expectation looks after
// what the previous call's expectations matched.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/saves.h"
#include "platform/registry.h"

namespace lk::test {

// What check finds wrong with a scene's behaviours: its errors, without the
// warnings (a fixture without a sound table gets one) that tests of other
// checks do not look at.
inline Findings scene_errors(const Node& root) {
    Findings out;
    for (Finding& f : check_scene(game_registry(), root))
        if (f.severity == Severity::Error) out.push_back(std::move(f));
    return out;
}

class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(std::string folder) : folder_(std::move(folder)) {}

    std::filesystem::path save_dir;
    std::unique_ptr<HeadlessGame> game;
    std::unique_ptr<Autoplay> autoplay;

    void SetUp() override {
        std::random_device rd;
        save_dir = std::filesystem::temp_directory_path() / ("latchkey-" + folder_ + "-" + std::to_string(rd()));
    }
    void TearDown() override {
        autoplay.reset();
        game.reset();
        std::filesystem::remove_all(save_dir);
    }

    // A fresh program start, left on the title screen (start-up and the
    // title's own start have run).
    HeadlessGame& run(PlatformKind kind = PlatformKind::Desktop, int w = 800, int h = 480) {
        autoplay.reset();
        game.reset();
        HeadlessOptions o;
        o.kind = kind;
        o.save_dir = save_dir.string();
        o.screen_w = w;
        o.screen_h = h;
        game = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(game->load(std::string(LK_TEST_DATA) + "/" + folder_, &errors))
            << (errors.empty() ? "" : errors[0].format());
        game->step(2);
        autoplay = std::make_unique<Autoplay>(*game, ".");
        return *game;
    }
    // A new game from the title screen.
    HeadlessGame& play(PlatformKind kind = PlatformKind::Desktop, int w = 800, int h = 480) {
        run(kind, w, h);
        script("click Title/Play_Page/Play\nframes 1");
        return *game;
    }
    // The saved game, resumed from the title screen.
    HeadlessGame& resume(PlatformKind kind = PlatformKind::Desktop) {
        run(kind);
        script("click Title/Play_Page/Resume\nframes 1");
        return *game;
    }
    // Saves an inventory of the four empty entries and `items`, then resumes it.
    HeadlessGame& resume_with(const std::vector<int>& items) {
        run();
        gs().inv_arr = InvList::new_game();
        for (int v : items) gs().inv_arr.add(v);
        saves::save(global());
        return resume();
    }

    // Runs autoplay lines; fails the test on the first miss.
    void script(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(parse_script(text, lines, error)) << error;
        AutoplayResult r = autoplay->run(lines);
        EXPECT_TRUE(r.ok) << r.message;
    }

    Global& global() { return *game->world().root()->get<Global>(); }
    // The running game's state: the root's part, or a class's.
    GlobalState& gs() { return game->world().state().get<GlobalState>(); }
    template <class S>
    S& part() {
        return game->world().state().get<S>();
    }
    Node* node(const std::string& path) { return game->world().find(path); }
    int saves() { return game->platform().storage().write_count(); }
    bool logged(const std::string& text) {
        for (auto& l : game->world().log().lines())
            if (l.text == text) return true;
        return false;
    }
    void use_scene(std::string folder) { folder_ = std::move(folder); }

private:
    std::string folder_;
};

} // namespace lk::test
