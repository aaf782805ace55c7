// Fuzz target: mutated scenes loaded and played on the headless back end
// (see scene_run.h). The scenes are read from the source tree; saves go to
// a temporary folder of this process.
#include <cstdio>
#include <cstdlib>

#include "scene_run.h"

namespace {

struct Stats {
    long inputs = 0, loaded = 0, played = 0;
    // LK_FUZZ_STATS=1 prints how many inputs loaded and ran frames.
    ~Stats() {
        if (std::getenv("LK_FUZZ_STATS"))
            std::fprintf(stderr, "scene run: %ld inputs, %ld loaded, %ld ran frames\n", inputs, loaded, played);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Stats stats;
    static lk::fuzz::SaveFolder saves;
    lk::fuzz::RunResult r = lk::fuzz::run_scene_input(data, size, LK_SOURCE_DIR, saves.fresh());
    ++stats.inputs;
    stats.loaded += r.loaded;
    stats.played += r.frames > 0;
    return 0;
}
