// The demo solved by `latchkey solve`'s search, start to end page, on one
// thread: counters `states` (distinct states), `save_states` (distinct save
// fields among them), `actions` (actions played on copies) and `clicks`.
#include <benchmark/benchmark.h>

#include <string>

#include "assembly/game_registry.h"
#include "solve/report.h"
#include "solve/search.h"

namespace {

void BM_SolveDemo(benchmark::State& state) {
    const std::string scene = std::string(LK_SOURCE_DIR) + "/scenes/demo";
    lk::solve::Figures f;
    for (auto _ : state) {
        lk::solve::SearchResult r = lk::solve::search(lk::game_registry(), scene, {});
        if (r.end < 0) state.SkipWithError("the demo was not solved");
        f = lk::solve::figures(r);
    }
    state.counters["states"] = static_cast<double>(f.states);
    state.counters["save_states"] = static_cast<double>(f.save_states);
    state.counters["actions"] = static_cast<double>(f.actions);
    state.counters["clicks"] = f.clicks + f.drags;
}
BENCHMARK(BM_SolveDemo)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
