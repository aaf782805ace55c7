// The reader of fetched JSON lists: a more-games list of 10,000 and of
// 100,000 entries. The second should cost about ten times the first.
#include <benchmark/benchmark.h>

#include <string>

#include "items/game_complete.h"
#include "util/json_helper.h"

namespace {

// Builds a JSON array of numbered entries in memory and times how long JsonHelper takes to turn it
// into Game objects. The text is made once per size, outside the timed loop, and zero entries
// would give "[]".
std::string more_games_body(int entries) {
    std::string body = "[";
    for (int i = 0; i < entries; ++i) {
        if (i) body += ",\n";
        const std::string n = std::to_string(i);
        body += R"({"Gameurl":"https://games.example/play/)" + n + R"(","IconUrl":"https://games.example/icons/)" +
                n + R"(.png","rating":4.5})";
    }
    return body + "]";
}

void fetched_list(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string body = more_games_body(entries);
    for (auto _ : state) {
        auto games = lk::JsonHelper::GetArray<lk::GameComplete::Game>(body);
        if (!games || games->size() != static_cast<std::size_t>(entries)) state.SkipWithError("list refused");
        benchmark::DoNotOptimize(games);
    }
    // Bytes are counted over all iterations, so the report shows a rate: if cost grows in step
    // with length, both sizes show about the same rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(fetched_list)->Name("fetched_list")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
