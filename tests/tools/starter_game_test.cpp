// The starter game `latchkey new` writes, and the pieces that write it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "tools/new_folder.h"
#include "tools/png_writer.h"
#include "tools/starter_game.h"

namespace lk {
namespace {

namespace fs = std::filesystem;

// Gives a test its own path and deletes whatever is there when the object goes out of scope. The
// constructor only composes the name and creates nothing, so the folder is missing until
// write_new_folder or the test itself makes it.
class TempDir {
public:
    TempDir() {
        // Two random numbers in the name make it unlikely that test runs sharing the system's temp
        // directory collide.
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("latchkey-new-" + std::to_string(rd()) + std::to_string(rd()));
    }
    ~TempDir() {
        // The overload taking an error_code does not throw on a filesystem error, which matters
        // because an exception leaving a destructor ends the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    fs::path path_;
};

// Binary mode keeps the bytes exactly as written. A file that cannot be opened reads as empty
// text, so comparing with non-empty content also catches a missing file.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every size: no faults, and its own walkthrough wins it, within the files it wrote.
TEST(StarterGame, EverySizePassesCheckAndItsWalkthrough) {
    for (int rooms = tools::kMinRooms; rooms <= tools::kMaxRooms; ++rooms) {
        // Adds the room count to each failure message. A failed ASSERT leaves the whole test, so
        // the larger sizes are then not tried.
        SCOPED_TRACE(rooms);
        TempDir dir;
        tools::StarterOptions o;
        o.rooms = rooms;
        std::string error;
        ASSERT_TRUE(tools::write_new_folder(dir.str(), tools::starter_files(o), error)) << error;
        auto loaded = load_scene(dir.str(), game_registry());
        ASSERT_TRUE(loaded.ok()) << loaded.errors[0].format();
        // The scene has to be checked here, while loaded still owns it, because game.start below
        // takes it by move.
        Findings f = check_scene(game_registry(), *loaded.scene->root);
        for (const auto& x : f) ADD_FAILURE() << (x.node ? x.node->path() : "") << ": " << x.message;
        // One room a "Bg<n>", the arrows leading along the row and stopping at its ends.
        for (int n = 1; n <= rooms + 1; ++n)
            EXPECT_EQ(loaded.scene->root->find_child("Bg" + std::to_string(n)) != nullptr, n <= rooms) << n;

        HeadlessGame game(game_registry(), HeadlessOptions{});
        ASSERT_TRUE(game.start(std::move(*loaded.scene)));
        std::vector<ScriptLine> lines;
        ASSERT_TRUE(load_script((dir / "walkthrough.txt").string(), lines, error)) << error;
        Autoplay play(game, dir.str());
        AutoplayResult r = play.run(lines);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(game.world().find("GameComplete")->active_in_hierarchy());
        // Winning is not enough: a single log line at a level other than Plain fails that size.
        for (const auto& l : game.world().log().lines()) EXPECT_EQ(l.level, LogLevel::Plain) << l.text;
    }
}

// scene.json reads back as the tree it was made from, one node a line.
TEST(StarterGame, SceneTextIsTheTreeOneNodeALine) {
    tools::StarterOptions o;
    o.rooms = 3;
    const auto tree = tools::starter_scene(o);
    const std::string text = tools::format_scene(tree);
    // Both sides pass through the same parser, so the comparison covers content and ignores
    // spacing and key order.
    EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(tree.dump()));
    std::istringstream in(text);
    int names = 0;
    for (std::string line; std::getline(in, line);) {
        auto first = line.find("\"name\"");
        if (first == std::string::npos) continue;
        ++names;
        // A node's own line holds no second node; sound entries carry names too, all on the audio line.
        if (line.find("\"AudioManager\"") == std::string::npos) {
            EXPECT_EQ(line.find("\"name\"", first + 1), std::string::npos) << line;
        }
    }
    // Without a minimum count, text in which no line matched would pass the loop above unchecked.
    EXPECT_GT(names, 60);
    EXPECT_EQ(text.find(".0,"), std::string::npos) << "whole numbers are written as such";
}

TEST(StarterGame, AppIdFromTheFolderName) {
    // Letters become lower case, a run of other characters becomes one underscore, and none is
    // left at the end: "escape--room 2" gives escape_room_2, "My Game!" gives my_game. A leading
    // digit gets the prefix game_, and a name with nothing usable becomes game.
    const std::pair<const char*, const char*> cases[] = {
        {"mygame", "com.example.mygame"},     {"My Game!", "com.example.my_game"}, {"escape--room 2", "com.example.escape_room_2"},
        {"2048", "com.example.game_2048"},    {"", "com.example.game"},            {"__", "com.example.game"},
        {"caf\xc3\xa9", "com.example.caf"},
    };
    for (auto [name, id] : cases) EXPECT_EQ(tools::app_id_for(name), id) << name;
}

// Known answers of the PNG chunk check.
TEST(StarterGame, Crc32KnownAnswers) {
    EXPECT_EQ(tools::crc32(""), 0u);
    EXPECT_EQ(tools::crc32("123456789"), 0xCBF43926u);
    // An IEND chunk carries no data and the PNG checksum covers the type as well, so this is the
    // value that closes a PNG file.
    EXPECT_EQ(tools::crc32("IEND"), 0xAE426082u);
}

TEST(NewFolder, WritesOnlyPlainPathsAndNeverTwice) {
    // Each inner list is one complete call. The last holds two acceptable paths that are refused
    // only because they are equal.
    const std::vector<std::vector<tools::StarterFile>> refused = {
        {{"../out.txt", "x"}}, {{"/abs.txt", "x"}}, {{"a//b.txt", "x"}}, {{"a/./b.txt", "x"}}, {{"", "x"}},
        {{"same.txt", "1"}, {"same.txt", "2"}},
    };
    for (const auto& files : refused) {
        TempDir dir;
        std::string error;
        EXPECT_FALSE(tools::write_new_folder(dir.str(), files, error)) << files[0].path;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(dir / "../out.txt"));
    }
    TempDir dir;
    std::string error;
    ASSERT_TRUE(tools::write_new_folder(dir.str(), {{"a.txt", "A"}, {"sub/deeper/b.txt", "B"}}, error)) << error;
    EXPECT_EQ(read(dir / "a.txt"), "A");
    EXPECT_EQ(read(dir / "sub/deeper/b.txt"), "B");
    // Now it is not empty.
    EXPECT_NE(tools::refuse_new_folder(dir.str()), "");
    // The refusal must come before any writing, so c.txt may not appear beside the earlier files.
    EXPECT_FALSE(tools::write_new_folder(dir.str(), {{"c.txt", "C"}}, error));
    EXPECT_FALSE(fs::exists(dir / "c.txt"));
}

TEST(NewFolder, RefusesLinksFilesAndFullFolders) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "target");
    // The link leads to an empty folder, which would be acceptable by itself, so the refusal can
    // only come from the link.
    fs::create_symlink(dir / "target", dir / "link");
    std::ofstream(dir / "file") << "x";
    // An empty result means the folder may be used, even when its parent does not exist yet.
    EXPECT_EQ(tools::refuse_new_folder((dir / "missing/deeper").string()), "");
    EXPECT_EQ(tools::refuse_new_folder((dir / "empty").string()), "");
    EXPECT_NE(tools::refuse_new_folder((dir / "link").string()).find("is a link"), std::string::npos);
    EXPECT_NE(tools::refuse_new_folder((dir / "file").string()).find("not a folder"), std::string::npos);
    // The entries created above are what make this folder full.
    EXPECT_NE(tools::refuse_new_folder(dir.str()).find("not empty"), std::string::npos);
    std::string error;
    EXPECT_FALSE(tools::write_new_folder((dir / "link").string(), {{"a.txt", "A"}}, error));
    EXPECT_TRUE(fs::is_empty(dir / "target"));
}

} // namespace
} // namespace lk
