// The demo's walkthrough played headless with its saves on the disk and on a
// tmpfs: the play's wall time (the ratio of the two is what saves cost the
// frames), the wait for the last save at the end, and how many saves reached
// the disk. The folders come from LK_BENCH_DISK_DIR and LK_BENCH_TMPFS_DIR
// (bench/walkthrough_saves.sh sets both).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// CPU time of the calling thread alone: the game's, not the writer's.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_WalkthroughSaves(benchmark::State& state) {
    const char* parent = std::getenv(state.range(0) == 0 ? "LK_BENCH_DISK_DIR" : "LK_BENCH_TMPFS_DIR");
    if (!parent || !*parent) {
        state.SkipWithError("set LK_BENCH_DISK_DIR and LK_BENCH_TMPFS_DIR (bench/walkthrough_saves.sh does)");
        return;
    }
    const fs::path scene = fs::path(LK_SOURCE_DIR) / "scenes/demo";
    std::vector<lk::ScriptLine> lines;
    std::string error;
    if (!lk::load_script((scene / "walkthrough.txt").string(), lines, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path save = fs::path(parent) / "latchkey-walkthrough-saves";
    double flush_ms = 0, game_cpu_ms = 0;
    int saves = 0, written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(save);
        lk::HeadlessOptions options;
        options.save_dir = save.string();
        lk::HeadlessGame game(lk::game_registry(), options);
        if (!game.load(scene.string(), nullptr)) {
            state.SkipWithError("the demo scene does not load");
            break;
        }
        lk::Autoplay play(game, scene.string());
        state.ResumeTiming();
        const double cpu0 = thread_cpu_ms();
        lk::AutoplayResult r = play.run(lines);
        game_cpu_ms = thread_cpu_ms() - cpu0;
        state.PauseTiming();
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        auto t0 = Clock::now();
        game.platform().storage().flush(); // what quitting waits for
        flush_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        saves = game.platform().storage().write_count();
        written = game.platform().storage().disk_writes();
        state.ResumeTiming();
    }
    fs::remove_all(save);
    state.counters["quit_flush_ms"] = flush_ms;
    state.counters["game_thread_cpu_ms"] = game_cpu_ms;
    state.counters["saves"] = saves;
    state.counters["disk_writes"] = written;
}
BENCHMARK(BM_WalkthroughSaves)->ArgName("tmpfs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace
