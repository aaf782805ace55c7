// The scene-running fuzz target's seed corpus replayed (so it runs under the
// sanitizers in CI too), and the inputs it found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene_run.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kSource = std::string(LK_FUZZ_DIR) + "/..";

fuzz::RunResult run(const std::vector<std::uint8_t>& input) {
    static fuzz::SaveFolder saves;
    return fuzz::run_scene_input(input.data(), input.size(), kSource, saves.fresh());
}

TEST(FuzzSceneRun, EveryBaseSceneParses) {
    EXPECT_EQ(fuzz::base_scenes(kSource).size(), std::size(fuzz::kRunScenes));
}

// Seeds that change nothing load and play, so the corpus starts past the loader.
TEST(FuzzSceneRun, SeedsRunAndUnchangedScenesPlay) {
    int files = 0;
    for (auto& e : fs::directory_iterator(fs::path(LK_FUZZ_DIR) / "scene_run")) {
        auto input = read_bytes(e.path());
        fuzz::RunResult r = run(input);
        ++files;
        if (input.size() > 2 && input[2] % (fuzz::kMaxMutations + 1) == 0) {
            EXPECT_TRUE(r.loaded) << e.path();
            EXPECT_GT(r.frames, 60) << e.path();
        }
        EXPECT_LE(r.frames, fuzz::kMaxFrames) << e.path();
    }
    EXPECT_GE(files, static_cast<int>(std::size(fuzz::kRunScenes)));
}

// The same input plays the same way, whatever ran before it: the save
// folder is emptied between inputs and the game's randomness is seeded.
TEST(FuzzSceneRun, AnInputRepeatsExactly) {
    const char* names[] = {"doors_android.bin", "rooms_changed.bin"};
    std::vector<fuzz::RunResult> first, again;
    for (auto* out : {&first, &again})
        for (const char* name : names) out->push_back(run(read_bytes(fs::path(LK_FUZZ_DIR) / "scene_run" / name)));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_TRUE(first[i].loaded) << names[i];
        EXPECT_GT(first[i].saves, 0) << names[i]; // else a stale save could not show
        EXPECT_EQ(first[i].frames, again[i].frames) << names[i];
        EXPECT_EQ(first[i].log_digest, again[i].log_digest) << names[i];
    }
}

// Any bytes at all: bounded, no crash.
TEST(FuzzSceneRun, ArbitraryBytesAreBounded) {
    std::vector<std::uint8_t> input;
    for (int i = 0; i < 400; ++i) input.push_back(static_cast<std::uint8_t>(i * 97 + 13));
    for (std::size_t cut : {0u, 1u, 3u, 40u, 400u}) {
        std::vector<std::uint8_t> part(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_LE(run(part).frames, fuzz::kMaxFrames);
    }
}

} // namespace
} // namespace lk::test
