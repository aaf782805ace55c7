#pragma once
// A run of one of the test scenes under tests/data on the headless back end.
// The save folder outlives a run, so the next run loads what the last one
// saved; one autoplay run spans the calls to script() of a game run.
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

class SceneRun : public ::testing::Test {
protected:
    std::filesystem::path save_dir;
    std::unique_ptr<HeadlessGame> game;
    std::unique_ptr<Autoplay> play;

    void SetUp() override {
        std::random_device rd;
        save_dir = std::filesystem::temp_directory_path() / ("latchkey-rooms-" + std::to_string(rd()));
    }
    void TearDown() override {
        play.reset();
        game.reset();
        std::filesystem::remove_all(save_dir);
    }

    // Starts tests/data/<folder> afresh, as a new program start would.
    HeadlessGame& start(const std::string& folder, PlatformKind kind = PlatformKind::Desktop) {
        play.reset();
        game.reset();
        HeadlessOptions o;
        o.kind = kind;
        o.save_dir = save_dir.string();
        game = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(game->load(std::string(LK_TEST_DATA) + "/" + folder, &errors))
            << (errors.empty() ? "" : errors[0].format());
        game->step(2);
        play = std::make_unique<Autoplay>(*game, ".");
        // Saves are counted from here on, whatever start-up wrote.
        script("expect saves " + std::to_string(game->platform().storage().write_count()));
        return *game;
    }

    // Runs autoplay lines; fails the test on the first miss.
    void script(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(parse_script(text, lines, error)) << error;
        AutoplayResult r = play->run(lines);
        EXPECT_TRUE(r.ok) << r.message;
    }

    Node* node(const std::string& path) { return game->world().find(path); }
    Global* global() { return game->world().root()->get<Global>(); }
};

} // namespace lk::test
