// Copies of a game in play: the demo copied in the middle of things plays on
// exactly as the original does, on services of its own, and outlives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "draw_text.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(LK_SOURCE_DIR) / "scenes" / "demo";
const fs::path kDemoTests = fs::path(LK_SOURCE_DIR) / "tests" / "demo";

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<ScriptLine> parse(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(parse_script(text, lines, error)) << error;
    return lines;
}

// Every file of a game's save folder, by name, with its bytes, once its saves are written.
std::map<std::string, std::string> files_of(HeadlessGame& game) {
    game.platform().storage().flush();
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(game.save_dir(), ec))
        if (e.is_regular_file()) out[e.path().filename().string()] = read_text(e.path());
    return out;
}

// A game and the player who plays it.
struct Player {
    std::unique_ptr<HeadlessGame> game;
    std::unique_ptr<Autoplay> autoplay;

    explicit Player(std::unique_ptr<HeadlessGame> g) : game(std::move(g)) {
        autoplay = std::make_unique<Autoplay>(*game, kDemo.string());
    }
    static Player start(PlatformKind kind) {
        HeadlessOptions o;
        o.kind = kind;
        auto g = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(g->load(kDemo.string(), &errors)) << (errors.empty() ? "" : errors[0].format());
        return Player(std::move(g));
    }
    Player copy() const {
        std::string why;
        auto c = game->copy(&why);
        EXPECT_TRUE(c) << why;
        return Player(std::move(c));
    }
    bool play(const std::vector<ScriptLine>& lines) {
        AutoplayResult r = autoplay->run(lines);
        EXPECT_TRUE(r.ok) << r.message;
        return r.ok;
    }
    bool play_text(const std::string& text) { return play(parse(text)); }
    World& world() { return game->world(); }
};

// The walkthrough with copies made along it: each step is a script line,
// or "copy" where a copy of the game is made.
struct Step {
    bool copy = false;
    ScriptLine line;
};

std::vector<Step> walkthrough_with_copies() {
    std::vector<ScriptLine> lines = parse(read_text(kDemo / "walkthrough.txt"));
    // At these lines, in the middle of something: a button held down, the
    // collected letter's flight and its timed calls, a gear pulsing while
    // selected, two gears trading places with the check pending, a gem held
    // on its slot, the slot's panel about to go, the end sequence on its way.
    // A click is copied while held, a drag while held and once it is done,
    // other lines once they are done.
    const std::vector<std::string> at = {
        "click inventory/sound",
        "click Bg1/obj1",
        "click zoom_container/zoom3/puzzle/b1",
        "click zoom_container/zoom3/puzzle/b7",
        "drag inventory/Boxes/#8/42 Bg3/board40/panel/42",
        "drag inventory/Boxes/#8/50 Bg3/board50",
    };
    const std::vector<std::string> held = {"click inventory/sound"};
    std::vector<Step> steps;
    auto add = [&](const std::string& text) { steps.push_back({false, parse(text)[0]}); };
    auto copy = [&] { steps.push_back({true, {}}); };
    size_t next = 0;
    for (ScriptLine& line : lines) {
        if (next == at.size() || line.text != at[next]) {
            steps.push_back({false, std::move(line)});
            continue;
        }
        ++next;
        if (line.words[0] == "drag") {
            add("press " + line.words[1]);
            add("move " + line.words[2]);
            add("frames 1");
            copy();
            add("frames 2");
            add("release");
            copy();
        } else if (std::find(held.begin(), held.end(), line.text) != held.end()) {
            add("press " + line.words[1]);
            copy();
            add("release");
        } else {
            steps.push_back({false, std::move(line)});
            copy();
        }
    }
    EXPECT_EQ(next, at.size()) << "a copy point is no longer in the walkthrough";
    return steps;
}

// How far a copy plays beside the original before it is let go; the first
// one plays to the end.
constexpr size_t kAlongside = 120;

TEST(GameCopy, CopiesMadeInPlayPlayOnAsTheOriginalDoes) {
    if (!fs::exists(kDemo / "walkthrough.txt")) GTEST_SKIP() << "no demo scene";
    const std::vector<Step> steps = walkthrough_with_copies();
    Player original = Player::start(PlatformKind::Desktop);
    struct Alongside {
        Player player;
        size_t left;
    };
    std::vector<Alongside> copies;
    int made = 0;
    for (const Step& step : steps) {
        if (step.copy) {
            copies.push_back({original.copy(), made++ == 0 ? steps.size() : kAlongside});
            ASSERT_TRUE(copies.back().player.game);
            continue;
        }
        ASSERT_TRUE(original.play(std::vector<ScriptLine>{step.line}));
        const std::string picture = draw_text(original.world());
        const std::vector<std::string> log = log_text(original.world());
        for (Alongside& c : copies) {
            if (c.left == 0) continue;
            --c.left;
            ASSERT_TRUE(c.player.play(std::vector<ScriptLine>{step.line})) << "copy " << &c - copies.data();
            ASSERT_EQ(draw_text(c.player.world()), picture) << "copy " << &c - copies.data() << ", line " << step.line.number;
            ASSERT_EQ(log_text(c.player.world()), log) << "copy " << &c - copies.data() << ", line " << step.line.number;
            if (c.left == 0 || &step == &steps.back()) {
                EXPECT_EQ(files_of(*c.player.game), files_of(*original.game))
                    << "copy " << &c - copies.data();
            }
        }
    }
    EXPECT_EQ(made, 8);
}

// The original's state, as far as a test can see it from outside.
struct Seen {
    std::string picture;
    std::vector<std::string> log;
    std::map<std::string, std::string> saves;
    int writes, sounds, opened, kit_events, requests, captures;
    bool operator==(const Seen&) const = default;
};

Seen seen(Player& p) {
    HeadlessPlatform& hp = p.game->platform();
    return {draw_text(p.world()),
            log_text(p.world()),
            files_of(*p.game),
            hp.storage().write_count(),
            static_cast<int>(hp.audio().events().size()),
            static_cast<int>(hp.url_opener().opened().size()),
            static_cast<int>(hp.kit().events().size()),
            static_cast<int>(hp.http().requests().size()),
            hp.screenshot().captures()};
}

TEST(GameCopy, TheCopyPlaysAloneAndOutlivesTheOriginal) {
    if (!fs::exists(kDemo / "walkthrough.txt")) GTEST_SKIP() << "no demo scene";
    const std::vector<ScriptLine> lines = parse(read_text(kDemo / "walkthrough.txt"));
    const auto half = lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2);
    Player original = Player::start(PlatformKind::Desktop);
    ASSERT_TRUE(original.play(std::vector<ScriptLine>(lines.begin(), half)));
    ASSERT_FALSE(files_of(*original.game).empty());
    const Seen before = seen(original);
    Player first = original.copy(), second = original.copy();
    ASSERT_NE(first.game->save_dir(), original.game->save_dir());
    EXPECT_EQ(files_of(*first.game), before.saves);

    // The first copy plays the game to its end: it saves, sounds, resets.
    ASSERT_TRUE(first.play(std::vector<ScriptLine>(half, lines.end())));
    EXPECT_GT(first.game->platform().storage().write_count(), before.writes);
    EXPECT_NE(files_of(*first.game), before.saves);
    EXPECT_TRUE(seen(original) == before) << "the original changed while only its copy played";

    // Without the original, the second copy plays the same game.
    original.autoplay.reset();
    original.game.reset();
    ASSERT_TRUE(second.play(std::vector<ScriptLine>(half, lines.end())));
    EXPECT_EQ(log_text(second.world()), log_text(first.world()));
    EXPECT_EQ(draw_text(second.world()), draw_text(first.world()));
    EXPECT_EQ(files_of(*second.game), files_of(*first.game));
}

// On Android the root is subscribed to the kit's rewarded events: the copy
// subscribes to its own kit, so a reward in the copy is the copy's alone.
TEST(GameCopy, AndroidRewardsReachOnlyTheGameThatEarnedThem) {
    if (!fs::exists(kDemo / "walkthrough.txt")) GTEST_SKIP() << "no demo scene";
    const std::string walkthrough = read_text(kDemo / "walkthrough.txt");
    const std::vector<ScriptLine> lines = parse(read_text(kDemoTests / "prelude-android.txt") + "\n" + walkthrough);
    Player original = Player::start(PlatformKind::Android);
    ASSERT_TRUE(original.play(std::vector<ScriptLine>(lines.begin(), lines.begin() + 40)));
    const Seen before = seen(original);
    Player copy = original.copy();
    EXPECT_EQ(copy.game->platform().kit().events().size(), original.game->platform().kit().events().size());
    EXPECT_EQ(copy.game->platform().kit().rewarded_subscribers(), 1);

    const std::string reward = R"(kit rewarded loaded
click inventory/Walkthrough
expect dialog "Watch Walkthrough"
kit answer 0
frames 2
expect ad rewarded
kit rewarded complete
frames 2
expect log "Rewarded ad has completed. The user should be rewarded now."
)";
    ASSERT_TRUE(copy.play_text(reward));
    EXPECT_EQ(copy.game->platform().url_opener().opened().size(), before.opened + 1u);
    EXPECT_TRUE(seen(original) == before) << "the copy's reward reached the original";
    EXPECT_EQ(original.game->platform().kit().rewarded_subscribers(), 1);
    // The original earns its own.
    ASSERT_TRUE(original.play_text(reward));
    EXPECT_EQ(copy.game->platform().url_opener().opened().size(), before.opened + 1u);
}

TEST(GameCopy, RefusesWhileSomethingWouldCallIntoTheOriginal) {
    if (!fs::exists(kDemo / "walkthrough.txt")) GTEST_SKIP() << "no demo scene";
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"kit rewarded loaded\nclick inventory/Walkthrough\n", "a kit dialog is open"},
        {"kit rewarded loaded\nclick inventory/Walkthrough\nkit answer 0\n", "a platform completion is pending"},
        {"call . GD_Main.Ita_Call\nframes 2\n", "a web page is open"},
    };
    for (const Case& c : cases) {
        Player p = Player::start(PlatformKind::Android);
        ASSERT_TRUE(p.play_text(read_text(kDemoTests / "prelude-android.txt") + "\nwait 0.2\nclick Title/Play_Page/Play\nwait 6\n" +
                           c.script));
        const Seen before = seen(p);
        std::string why;
        EXPECT_FALSE(p.game->copy(&why)) << c.script;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.script << ": " << why;
        EXPECT_TRUE(seen(p) == before) << c.script;
    }
    HeadlessGame idle(game_registry(), {});
    std::string why;
    EXPECT_FALSE(idle.copy(&why));
    EXPECT_EQ(why, "no scene is running");
}

} // namespace
} // namespace lk::test
