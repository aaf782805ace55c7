#pragma once
// A run of the core test scene on the headless back end, with a save folder
// that outlives one run so a second run can find the first one's save.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "core/game_registry.h"

namespace lk::test {

class CoreScene : public ::testing::Test {
protected:
    std::filesystem::path save_dir;
    std::unique_ptr<HeadlessGame> game;

    void SetUp() override {
        std::random_device rd;
        save_dir = std::filesystem::temp_directory_path() / ("latchkey-core-" + std::to_string(rd()));
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(save_dir);
    }

    // Starts the scene afresh, as a new program start would.
    HeadlessGame& run(PlatformKind kind = PlatformKind::Desktop, int w = 800, int h = 480) {
        game.reset();
        HeadlessOptions o;
        o.kind = kind;
        o.save_dir = save_dir.string();
        o.screen_w = w;
        o.screen_h = h;
        game = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(game->load(std::string(LK_TEST_DATA) + "/core", &errors))
            << (errors.empty() ? "" : errors[0].format());
        game->step(2); // start-up, then the title screen's start
        return *game;
    }

    // Runs autoplay lines against the running game; fails the test on the first miss.
    void script(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(parse_script(text, lines, error)) << error;
        Autoplay play(*game, ".");
        AutoplayResult r = play.run(lines);
        EXPECT_TRUE(r.ok) << r.message;
    }

    std::filesystem::path save_file() const { return save_dir / "teshgame_july49.txt"; }
};

} // namespace lk::test
