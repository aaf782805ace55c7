// The scene loader on repeats: copies that each bring a fault of their own
// (found and de-duplicated once per copy), and nested repeats that ask for
// far more nodes than a scene may have (refused by counting, before building).
#include <benchmark/benchmark.h>

#include <string>

#include "assembly/game_registry.h"
#include "engine/file_read.h"
#include "engine/json_source.h"
#include "engine/scene_loader.h"

namespace {

std::string repeated(const std::string& child) {
    return R"({"format": "latchkey-scene-1", "root": {"name": "R", "children": [)" + child + "]}}";
}

void faulty_copies(benchmark::State& state) {
    const std::string text = repeated(R"({"name": "c{i}", "repeat": {"from": 1, "to": )" +
                                      std::to_string(state.range(0)) +
                                      R"(}, "positon": 1, "behaviours": [{"type": "T{i}"}]})");
    for (auto _ : state) {
        auto r = lk::load_scene_text(text, "", "scene.json", lk::game_registry());
        benchmark::DoNotOptimize(r.errors.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(faulty_copies)->Name("repeat_faults")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void repeat_bomb(benchmark::State& state) {
    const std::string text = repeated(R"({"name": "a{i}", "repeat": {"from": 1, "to": 10000},
        "children": [{"name": "b{i}", "repeat": {"from": 1, "to": 10000}}]})");
    for (auto _ : state) {
        auto r = lk::load_scene_text(text, "", "scene.json", lk::game_registry());
        benchmark::DoNotOptimize(r.errors.data());
    }
}
BENCHMARK(repeat_bomb)->Name("repeat_bomb/100000000_nodes")->Unit(benchmark::kMicrosecond);

// The demo's scene.json read as a load without faults reads it (no
// positions), against the read with positions a faulty scene gets.
void demo_json(benchmark::State& state) {
    std::string text;
    lk::read_file(LK_SOURCE_DIR "/scenes/demo/scene.json", text, 64u << 20);
    const bool positions = state.range(0) != 0;
    for (auto _ : state) {
        lk::JsonError err;
        auto doc = positions ? lk::parse_json_with_positions(text, err) : lk::parse_json(text);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(demo_json)->Name("demo_json")->ArgName("positions")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The demo's whole scene load, its files looked up in the file system.
void demo_load(benchmark::State& state) {
    for (auto _ : state) {
        auto r = lk::load_scene(LK_SOURCE_DIR "/scenes/demo", lk::game_registry());
        if (!r.ok()) state.SkipWithError("the demo has faults");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(demo_load)->Name("demo_scene_load")->Unit(benchmark::kMicrosecond);

} // namespace
