// The fewest-moves search `latchkey check` runs once for each layout puzzle
// of a scene: here every layout of the demo, searched afresh each time.
#include <benchmark/benchmark.h>

#include <functional>

#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "platform/node.h"
#include "puzzles/empty_puzzles.h"
#include "puzzles/swap_puzzles.h"

namespace {

// Loads the demo once, collects the layouts of its swap and empty puzzles by walking the node
// tree, then times solving them all. The layouts are copied into two vectors first, so the timed
// loop does no tree walking.
void demo_layouts(benchmark::State& state) {
    auto demo = lk::load_scene(LK_SOURCE_DIR "/scenes/demo", lk::game_registry());
    if (!demo.ok()) {
        state.SkipWithError("the demo does not load");
        return;
    }
    std::vector<lk::SwapData> swaps;
    std::vector<lk::EmptyData> empties;
    // A std::function because the lambda calls itself: it captures its own name by reference.
    std::function<void(const lk::Node&)> walk = [&](const lk::Node& n) {
        for (const auto* p : n.get_all<lk::Swap_Puzzle>()) swaps.push_back(p->layout());
        for (const auto* p : n.get_all<lk::Empty_Puzzle>()) empties.push_back(p->layout());
        for (int i = 0; i < n.child_count(); ++i) walk(*n.child(i));
    };
    walk(*demo.scene->root);
    std::size_t visited = 0;
    for (auto _ : state) {
        // Reset on each pass, so the arrangements counter reports one pass over the layouts and
        // does not grow with the iteration count.
        visited = 0;
        for (const auto& d : swaps) visited += lk::swap_layout_solution(d).visited;
        for (const auto& d : empties) visited += lk::empty_layout_solution(d).visited;
    }
    state.counters["layouts"] = static_cast<double>(swaps.size() + empties.size());
    state.counters["arrangements"] = static_cast<double>(visited);
}
BENCHMARK(demo_layouts)->Unit(benchmark::kMillisecond);

} // namespace
