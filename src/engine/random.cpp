/*
 * Produces a repeatable stream of 32-bit numbers from a seed, and maps it to floats and to
 * unbiased integers. Each draw goes through next_u32, so the order of calls decides what each
 * caller gets.
 */
#include "platform/random.h"

namespace lk {

// PCG32 (XSH RR): small state, good statistical quality, fully specified.
void Random::set_seed(std::uint64_t seed) {
    state_ = 0;
    // The increment has to be odd for the generator to reach its full period; seed 5 gives 11.
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += seed;
    next_u32();
}

std::uint32_t Random::next_u32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a rotation of 0 into a left shift of 0 instead of 32, which would be
    // undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

// Dividing by 2^32 - 1 makes 1.0 reachable, so the float range can return max itself.
float Random::value() { return static_cast<float>(next_u32() / 4294967295.0); }

int Random::range(int min, int max_exclusive) {
    // An empty or reversed range gives min and draws nothing, leaving the stream where it was.
    if (max_exclusive <= min) return min;
    // Widened first, because the span of the full int range does not fit in an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
    // Rejection keeps the draw unbiased.
    std::uint64_t limit = (0x100000000ull / span) * span;
    std::uint64_t r;
    // For span 10 the limit is 4294967290, so the top six values are drawn again; keeping them
    // would favour the results 0 to 5.
    do { r = next_u32(); } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

} // namespace lk
