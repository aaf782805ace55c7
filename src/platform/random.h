#pragma once
// The engine's one source of randomness. Seedable, and the same sequence on
// every platform (no standard-library distributions, whose output differs
// between implementations).
#include <cstdint>

namespace lk {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { set_seed(seed); }
    void set_seed(std::uint64_t seed);

    std::uint32_t next_u32();
    // Uniform in [0, 1].
    float value();
    // Integer in [min, max); min when max <= min.
    int range(int min, int max_exclusive);
    // Float in [min, max].
    float range(float min, float max);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

} // namespace lk
