// The save file: encode and decode one save, and the whole crash-safe save
// (encode, temp file, fsync, rename, folder fsync) as the game does it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "platform/services/file_storage.h"

namespace {

// A save from the middle of a game: a few flags and a grown inventory.
lk::SaveData played_save() {
    lk::SaveData s;
    for (std::size_t i = 0; i < lk::SaveData::flag_count; i += 3) s.hit_arr[i] = s.seen_arr[i] = true;
    s.door_arr[7] = s.code_arr[12] = true;
    for (int i = 0; i < 5; ++i) s.inv_arr.add(100 + i);
    return s;
}

double p99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(s.size())));
    return s[std::max<std::size_t>(rank, 1) - 1];
}

void BM_EncodeSave(benchmark::State& state) {
    const lk::SaveData save;  // a new game, as the mono comparison encodes it
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = lk::encode_save(save);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeSave)->Unit(benchmark::kNanosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_DecodeSave(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = lk::encode_save(played_save());
    lk::SaveData out;
    std::string error;
    for (auto _ : state) {
        bool ok = lk::decode_save(bytes, out, error);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_DecodeSave)->Unit(benchmark::kNanosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// One save per repetition, so the statistics are over single saves.
struct BenchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("latchkey-save-bench-" + std::to_string(::getpid()));
    lk::FileStorage storage{path.string()};
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_SaveGameWrite(benchmark::State& state) {
    static BenchFolder folder;
    const lk::SaveData save = played_save();
    std::string error;
    for (auto _ : state) {
        if (!folder.storage.write_atomic("save.dat", lk::encode_save(save), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_SaveGameWrite)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(300)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);

} // namespace
