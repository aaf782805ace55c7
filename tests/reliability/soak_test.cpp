// The soak in its short form: random play on each platform kind. The scene
// is the demo game when it is there, else the richest test scenes; the
// environment can ask for a long run:
//   LK_SOAK_FRAMES=200000 LK_SOAK_SCENE=scenes/demo latchkey_tests --gtest_filter='Soak*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "reliability/soak.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;

int soak_frames() {
    const char* v = std::getenv("LK_SOAK_FRAMES");
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 20000;
}

// The demo game when it is there, else the test scenes with the most to do.
std::vector<std::string> soak_scenes() {
    if (const char* v = std::getenv("LK_SOAK_SCENE"); v && *v) return {v};
    fs::path demo = fs::path(LK_SOURCE_DIR) / "scenes" / "demo";
    if (fs::exists(demo / "scene.json")) return {demo.string()};
    std::vector<std::string> out;
    for (const char* name : {"items_panel", "items_use", "rooms", "puzzles", "puzzles_lock", "puzzles_empty",
                             "doors", "buttons"})
        out.push_back(std::string(LK_TEST_DATA) + "/" + name);
    return out;
}

class Soak : public ::testing::TestWithParam<PlatformKind> {
protected:
    void SetUp() override {
        std::random_device rd;
        save_root_ = fs::temp_directory_path() / ("latchkey-soak-" + std::to_string(rd()));
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(save_root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(save_root_, ec);
    }

    // Every scene at once, in one process, the frames shared out; each scene
    // with a save folder of its own. A single scene runs twice under two seeds,
    // so there are always two games side by side.
    void soak_all() {
        auto scenes = soak_scenes();
        if (scenes.size() == 1) scenes.push_back(scenes[0]);
        const int frames = soak_frames() / static_cast<int>(scenes.size());
        std::vector<SoakOptions> all;
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            SoakOptions o;
            o.scene = scenes[i];
            o.kind = GetParam();
            o.frames = frames;
            o.seed = 20261223 + i;
            o.save_dir = (save_root_ / std::to_string(i)).string();
            all.push_back(o);
        }
        std::vector<SoakReport> reports = run_soaks_side_by_side(all);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const SoakOptions& o = all[i];
            const SoakReport& r = reports[i];
            std::printf("[ soak ] %s %s: %d frames, %d actions, %d program starts, %d saves, %d game ends, "
                        "longest lock %d frames\n",
                        platform_kind_name(o.kind), fs::path(o.scene).filename().c_str(), r.frames, r.actions,
                        r.program_starts, r.saves, r.game_ends, r.longest_lock_frames);
            for (auto& f : r.failures) ADD_FAILURE() << f;
            EXPECT_GE(r.frames, frames);
        }
    }

    fs::path save_root_;
};

TEST_P(Soak, RandomPlayKeepsTheGameWhole) { soak_all(); }

INSTANTIATE_TEST_SUITE_P(Kinds, Soak,
                         ::testing::Values(PlatformKind::Desktop, PlatformKind::Android, PlatformKind::Web),
                         [](const ::testing::TestParamInfo<PlatformKind>& p) {
                             return std::string(platform_kind_name(p.param));
                         });

} // namespace
} // namespace lk::test
