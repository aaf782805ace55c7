// Two games in one process: each world owns its game state, so a game that
// takes turns with another plays exactly as it plays alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(LK_SOURCE_DIR) / "scenes" / "demo";

std::vector<ScriptLine> walkthrough() {
    std::ifstream in(kDemo / "walkthrough.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(parse_script(text.str(), lines, error)) << error;
    return lines;
}

// One game of the demo with its own save folder, its log kept as it goes.
struct Player {
    explicit Player(const fs::path& save) {
        HeadlessOptions o;
        o.save_dir = save.string();
        game = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(game->load(kDemo.string(), &errors)) << (errors.empty() ? "" : errors[0].format());
        autoplay = std::make_unique<Autoplay>(*game, kDemo.string());
        autoplay->on_log([this](const std::string& l) { log.push_back(l); });
    }
    void play(const std::vector<ScriptLine>& lines, std::size_t from, std::size_t to) {
        if (from >= to) return;
        AutoplayResult r = autoplay->run({lines.begin() + static_cast<std::ptrdiff_t>(from),
                                          lines.begin() + static_cast<std::ptrdiff_t>(to)});
        EXPECT_TRUE(r.ok) << r.message;
    }
    std::unique_ptr<HeadlessGame> game;
    std::unique_ptr<Autoplay> autoplay;
    std::vector<std::string> log;
};

class TwoGames : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("latchkey-two-games-" + std::to_string(rd()));
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(TwoGames, TakingTurnsEachPlaysTheWalkthroughAsAlone) {
    if (!fs::exists(kDemo / "walkthrough.txt")) GTEST_SKIP() << "no demo scene";
    const std::vector<ScriptLine> lines = walkthrough();
    ASSERT_GT(lines.size(), 100u);

    Player alone(root_ / "alone");
    alone.play(lines, 0, lines.size());
    ASSERT_FALSE(alone.log.empty());

    // The second game trails the first by a third of the walkthrough, so the
    // two stand in different rooms with different items while they alternate.
    Player first(root_ / "first"), second(root_ / "second");
    const std::size_t chunk = 7, lag = lines.size() / 3 / chunk * chunk;
    for (std::size_t at = 0; at < lines.size() + lag; at += chunk) {
        first.play(lines, at, std::min(at + chunk, lines.size()));
        if (at >= lag) second.play(lines, at - lag, std::min(at - lag + chunk, lines.size()));
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(first.log, alone.log);
    EXPECT_EQ(second.log, alone.log);
}

} // namespace
} // namespace lk::test
