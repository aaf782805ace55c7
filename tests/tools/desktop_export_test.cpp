// `latchkey export desktop` end to end: the exported folder plays the demo
// from another working folder in an empty environment, every library it
// loads outside the system set is its own, and --tar packs it all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "tools/linked_libraries.h"
#include "tools/run_program.h"
#include "tools/system_libraries.h"

namespace lk {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(LK_SOURCE_DIR) / "scenes/demo";

// Copies the stream's buffer without asking for a size first. A file that cannot be opened gives
// an empty string.
std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder of its own per test, named with a space: the launcher must quote.
class Exported : public ::testing::Test {
protected:
    // Only the home and the working folder are created. out_ is just a name at this point, since
    // the export makes that folder itself.
    void SetUp() override {
        std::random_device rd;
        top_ = fs::temp_directory_path() / ("latchkey-export-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(top_ / "home");
        fs::create_directories(top_ / "elsewhere");
        out_ = top_ / "my game";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

    // Runs the real command as its own process. A failed ASSERT leaves only this method, not the
    // test that called it, so that test goes on to its own checks.
    void export_demo(bool tar) {
        std::vector<std::string> argv{LK_LATCHKEY, "export", "desktop", kDemo.string(), out_.string()};
        if (tar) argv.push_back("--tar");
        std::string out, error;
        ASSERT_TRUE(tools::run_program(argv, out, error)) << error;
    }

    // The exported launcher in an empty environment, from another folder.
    bool run_exported(const std::vector<std::string>& args, std::string& out, std::string& error,
                      const std::vector<std::string>& env = {}) {
        // env reads NAME=value arguments up to the first that is not one, so the extra variables
        // must come before the command.
        std::vector<std::string> argv{"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + (top_ / "home").string()};
        argv.insert(argv.end(), env.begin(), env.end());
        // The second "sh" becomes $0 and the working folder $1; after the shift, "$@" is the
        // launcher with its arguments. Passing paths this way keeps the space in "my game" out of
        // the shell text, and exec makes the launcher's exit status the one that run_program sees.
        argv.insert(argv.end(), {"sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", (top_ / "elsewhere").string(),
                                 (out_ / "play").string()});
        argv.insert(argv.end(), args.begin(), args.end());
        return tools::run_program(argv, out, error);
    }

    // Everything a test writes lies under top_, including the archive that --tar puts beside out_,
    // so removing top_ clears it all.
    fs::path top_, out_;
};

// Both scripts go into one file because the end page's checks need the game that the walkthrough
// has just finished. The newline between them keeps the last line of one from joining the first of
// the other. The script's path is absolute, as the launcher is started from another folder.
TEST_F(Exported, PlaysTheDemoWalkthroughToTheEndPage) {
    export_demo(false);
    // The walkthrough, then the desktop's checks of the end page.
    std::ofstream(top_ / "walkthrough.txt") << read_text(kDemo / "walkthrough.txt") << "\n"
                                            << read_text(fs::path(LK_SOURCE_DIR) / "tests/demo/ending-desktop.txt");
    std::string out, error;
    // Exit 0 only when every expectation held; a failure names the line.
    EXPECT_TRUE(run_exported({"autoplay", (top_ / "walkthrough.txt").string(), "--quiet"}, out, error))
        << error << out;
}

// Where each library the program loads was found, in `loaded`.
void expect_own_or_system(const std::vector<tools::LinkedLibrary>& loaded, const fs::path& lib_dir) {
    // The closing slash makes the prefix test match the folder itself, not a neighbour such as
    // "lib2".
    const std::string own = lib_dir.string() + "/";
    for (const auto& lib : loaded) {
        EXPECT_TRUE(lib.found) << lib.name << " not found";
        if (!tools::is_system_library(lib.name)) {
            EXPECT_EQ(lib.path.rfind(own, 0), 0u) << lib.name << " was loaded from " << lib.path;
        }
    }
}

// Looks twice: at what ldd resolves for the program file, then at what the loader reports during a
// real run, which also covers libraries opened later. ldd gets the program rather than the
// launcher, which is a script.
TEST_F(Exported, LoadsEveryLibraryOutsideTheSystemSetFromItsFolder) {
    export_demo(false);
    std::string out, error;
    ASSERT_TRUE(tools::run_program({"env", "-i", "PATH=/usr/bin:/bin", "ldd", (out_ / "latchkey").string()}, out, error))
        << error;
    auto linked = tools::parse_ldd(out);
    // An empty list would pass the loop without checking anything, so a minimum is required first;
    // the same holds for `loaded` below.
    ASSERT_GT(linked.size(), 3u);
    expect_own_or_system(linked, out_ / "lib");
    // The libraries loaded while it runs, dependencies of dependencies too.
    std::ofstream(top_ / "frame.txt") << "frames 1\n";
    // LD_DEBUG=libs makes the loader log its work, and LD_DEBUG_OUTPUT sends that to files named
    // "ld." plus the process id, which the loop below picks up by that prefix. The shells on the
    // way inherit the variables, so their libraries may be logged too.
    ASSERT_TRUE(run_exported({"autoplay", (top_ / "frame.txt").string(), "--quiet"}, out, error,
                             {"LD_DEBUG=libs", "LD_DEBUG_OUTPUT=" + (top_ / "ld").string()}))
        << error;
    std::vector<tools::LinkedLibrary> loaded;
    for (const auto& e : fs::directory_iterator(top_))
        if (e.path().filename().string().rfind("ld.", 0) == 0) {
            std::istringstream lines(read_text(e.path()));
            for (std::string line; std::getline(lines, line);)
                if (auto at = line.find("calling init: "); at != std::string::npos) {
                    // "calling init: " is 14 characters long and the rest of the line is the
                    // library's path. These lines name libraries that were really loaded, whereas
                    // the log's search lines also name places tried in vain.
                    std::string path = line.substr(at + 14);
                    loaded.push_back({fs::path(path).filename().string(), path, true});
                }
        }
    ASSERT_GT(loaded.size(), 3u);
    expect_own_or_system(loaded, out_ / "lib");
    // Nothing of the system set is bundled; what the game links for itself is.
    std::set<std::string> bundled;
    for (const auto& e : fs::directory_iterator(out_ / "lib")) {
        bundled.insert(e.path().filename().string());
        EXPECT_FALSE(tools::is_system_library(e.path().filename().string())) << e.path();
    }
#ifdef LK_HAVE_DESKTOP
    // Checked only in a build with the desktop back end, since another build need not link these
    // libraries.
    for (const char* lib : {"libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libSDL2_image-2.0.so.0", "libcurl.so.4",
                            "libjpeg.so.62"})
        EXPECT_TRUE(bundled.count(lib)) << lib;
#endif
}

TEST_F(Exported, TarHoldsTheLauncherProgramEntryAndScene) {
    export_demo(true);
    std::string listing, error;
    ASSERT_TRUE(tools::run_program({"tar", "-tzf", (top_ / "my game.tar.gz").string()}, listing, error)) << error;
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) names.insert(line);
    for (const char* want : {"my game/play", "my game/latchkey", "my game/com.example.latchkey.demo.desktop",
                             "my game/icon.png", "my game/scene/scene.json"})
        EXPECT_TRUE(names.count(want)) << want << " is not in the archive";
    // The whole folder, file for file.
    std::size_t files = 0;
    // Walks the folder and looks up each file in the listing, so a file left out of the archive is
    // named: lib/x in the folder must be "my game/lib/x" there. Directories are skipped because
    // tar lists them with a trailing slash.
    for (const auto& e : fs::recursive_directory_iterator(out_)) {
        if (!e.is_regular_file()) continue;
        ++files;
        EXPECT_TRUE(names.count("my game/" + e.path().lexically_relative(out_).generic_string())) << e.path();
    }
    // Guards against a nearly empty export, which the loop would accept.
    EXPECT_GT(files, 10u);
}

TEST_F(Exported, RefusesAFullFolderAndAFaultyScene) {
    struct Case {
        fs::path scene;
        bool fill_out;
        const char* message;
    };
    const Case cases[] = {
        {kDemo, true, "not empty"},
        {fs::path(LK_SOURCE_DIR) / "tests/data/broken", false, "the scene has faults"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Both cases use the same out_, so what the first one put there must go before the second,
        // which expects no folder at all.
        fs::remove_all(out_, ec);
        if (c.fill_out) {
            fs::create_directories(out_);
            std::ofstream(out_ / "notes.txt") << "a file of the designer's";
        }
        std::string out, error;
        EXPECT_FALSE(tools::run_program({LK_LATCHKEY, "export", "desktop", c.scene.string(), out_.string()}, out, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        if (c.fill_out) {
            EXPECT_EQ(read_text(out_ / "notes.txt"), "a file of the designer's");
            // A refused export must leave the folder as it was: the notes unchanged and still its
            // single entry.
            EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
        } else {
            EXPECT_FALSE(fs::exists(out_));
        }
    }
}

} // namespace
} // namespace lk
