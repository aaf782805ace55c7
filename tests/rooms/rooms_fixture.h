#pragma once
// A run of the rooms test scene (three rooms, the HUD arrows, hotspots and
// a zoom container) on the headless back end, with a save folder that
// outlives one run so a second run can resume the first one's save.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "core/game_registry.h"
#include "core/global.h"

namespace lk::test {

class RoomsScene : public ::testing::Test {
protected:
    std::filesystem::path save_dir;
    std::unique_ptr<HeadlessGame> game;

    void SetUp() override {
        std::random_device rd;
        save_dir = std::filesystem::temp_directory_path() / ("latchkey-rooms-" + std::to_string(rd()));
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(save_dir);
    }

    // Starts the scene afresh, as a new program start would, on the title screen.
    HeadlessGame& run(PlatformKind kind = PlatformKind::Desktop, int w = 800, int h = 480) {
        game.reset();
        HeadlessOptions o;
        o.kind = kind;
        o.save_dir = save_dir.string();
        o.screen_w = w;
        o.screen_h = h;
        game = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(game->load(std::string(LK_TEST_DATA) + "/rooms", &errors))
            << (errors.empty() ? "" : errors[0].format());
        game->step(2);
        return *game;
    }

    // Starts and enters the first room through the title screen.
    HeadlessGame& play(PlatformKind kind = PlatformKind::Desktop, int w = 800, int h = 480) {
        run(kind, w, h);
        script("click Title/Play_Page/Play\nframes 1");
        return *game;
    }

    // Runs autoplay lines against the running game; fails the test on the first miss.
    void script(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(parse_script(text, lines, error)) << error;
        Autoplay autoplay(*game, ".");
        AutoplayResult r = autoplay.run(lines);
        EXPECT_TRUE(r.ok) << r.message;
    }

    Global& global() { return *game->world().root()->get<Global>(); }
    Node* node(const char* path) { return game->world().find(path); }
    int saves() { return game->platform().storage().write_count(); }
    bool logged(const std::string& text) {
        for (auto& l : game->world().log().lines())
            if (l.text == text) return true;
        return false;
    }
};

} // namespace lk::test
