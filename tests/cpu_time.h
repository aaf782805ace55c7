#pragma once
// The fastest of `runs` calls of `work`, in this thread's CPU seconds: time
// the machine gives to other processes does not count, so ratios of two
// sizes hold on a loaded machine.
#include <time.h>

#include <algorithm>

namespace lk::test {

template <typename Work> double fastest_cpu_seconds(int runs, Work&& work) {
    auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        double start = now();
        work();
        best = std::min(best, now() - start);
    }
    return best;
}

} // namespace lk::test
